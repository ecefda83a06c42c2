// Implicit unsteady flow of a river network, one time step per call (flow
// methods 2 to 4).
//
// The scheme is time-weighted by theta and linearised once per step: the
// unknown of every slot is its discharge correction, continuity ties the
// change of each section's flow area to the corrections of its two faces,
// and each reach between two sections gives one momentum row.  The rows of
// the river ends, junctions and internal structures come from
// build_condition_rows() (unsteady_rows.hpp).  A single river is solved in
// band form, a network by the sparse LU (sparse_lu.hpp); then the
// discharges are corrected and each section's water surface is searched
// so that its area matches continuity.
//
// Slots: the sections of river r are locriv(r) .. locriv(r) + nsta(r) - 1,
// upstream to downstream, followed by the river's outlet slot, whose
// discharge is the river's outflow.
#pragma once

#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "hydraulics/sparse_lu.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Storage of the solver, sized at the first call and kept for the run.
namespace unsteady_flow_mod {
struct Storage {
    SparseMatrix qmat;       // (nxc, nxc) coefficients, row by slot
    FArray<double, 1> qrhs;  // (nxc) right-hand side, then the corrections
    FArray<double, 1> qsol;  // (nxc) solution vector of the network solve
};
Storage& storage();
}  // namespace unsteady_flow_mod

// Advances xc_prop by one step of dt hours from the state at tt (hours, the
// start of the step); pxc_prop receives the state at the start of the step.
//
// sedmom_1, sedmom_2: momentum terms of sediment-laden flow (not read).
// istep and ytm_r3 are not read.  wpm: its first tube slice receives the
// wetted perimeter of each segment.  ds_bc and in_bc carry the run-time
// state of reservoirs, gates and breaches in their coef slots.  maxit: the
// iteration limit of the water-surface search (60).
//
// status (out): 0 the step succeeded; 1 non-fatal failure (a failed
// critical-depth search of a stage condition while the corrections stayed
// large).  Fatal conditions (an unknown method, a condition type not
// available in unsteady flow, a system that could not be solved, a
// diverged solution) end the run through err_sub.  The first call takes
// q_init / z_init of the sections that give them.  Once sized, a step
// allocates nothing.
void unsteady_flow(const FArray<double, 1>& sedmom_1, const FArray<double, 1>& sedmom_2,
                   const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& xc_prop,
                   FArray<hyd_prop4, 1>& pxc_prop, int istep, double tt, int start_julday,
                   double ytm_r3, double theta, double dt, int isolve,
                   const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                   const FArray<double, 2>& rr, FArray<double, 3>& wpm, FArray<point_flag, 2>& dead,
                   FArray<point_flag, 2>& pdead, FArray<point_flag, 2>& dry,
                   FArray<point_flag, 2>& block, FArray<point_flag, 2>& fixed_e,
                   FArray<point_flag, 2>& fixed_d, const FArray<double, 1>& crosmin,
                   const FArray<double, 1>& crosmax, const FArray<double, 1>& crosmin2,
                   const FArray<double, 1>& crosmax2, const FArray<double, 1>& botmin,
                   const FArray<double, 1>& botmax, const FArray<series_type, 1>& us_bc,
                   FArray<series_type, 1>& ds_bc, const FArray<series_type, 1>& ds_bc2,
                   const FArray<series_type, 1>& ds_bc3, FArray<series_type, 1>& in_bc,
                   const FArray<std::int32_t, 1>& xc_id, const FArray<double, 3>& st3,
                   const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
                   const FArray<std::int32_t, 1>& nkqf, const FArray<double, 2>& x1qf,
                   const FArray<double, 2>& x2qf, const FArray<std::int32_t, 1>& locriv, int nxc,
                   int maxnts, int maxpts, int nibc_total, int maxarea, int nriv,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                   double grav, double conv_tol, int floodplain_option, int& status, int idebug,
                   double manning_k, int maxit, bool l_si_units);

// unsteady_flow on the model state's arrays, switches and constants: one
// step of dt hours from tt.
void unsteady_flow_of_state(const FArray<double, 1>& sedmom_1, const FArray<double, 1>& sedmom_2,
                            FArray<hyd_prop4, 1>& xc_prop, FArray<hyd_prop4, 1>& pxc_prop,
                            int istep, double tt, double dt, int& status, int idebug, int maxit);

// The momentum flux of one section for method isolve (2 centred, 3
// upwind-diffused, 4 upwind-weighted) and its derivatives with respect to
// the discharges Q_i, Q_j of its two faces and the areas of the section (A_i)
// and of its upstream (A_m) and downstream (A_j) neighbours.  qi, qj, ai and
// am, aj are current values, qpi, qpj, api those of the start of the step;
// fr2i the squared Froude number of the section; theta1 = 1 - theta; beta
// its momentum coefficient.  Another method ends the run ("no such flow
// solver").
void flux(int isolve, double qi, double qj, double qpi, double qpj, double ai, double api,
          double am, double aj, double fr2i, double theta, double theta1, double beta, double& f,
          double& v, double& f_qi, double& f_qj, double& f_ai, double& f_am, double& f_aj);


}  // namespace zephra
