// The rows of the unsteady discharge-correction system that are not
// momentum equations: the upstream and downstream condition of every river,
// the row of every internal structure and the rows that tie rivers together
// at junctions.
//
// A condition row at slot i states Q_i + dQ_i = Qb + D1*dA_(i-1) + D2*dA_i,
// with the area changes linearised by the continuity coefficients of the
// step (dA_k = R_k + a_k*dQ_k + b_k*dQ_(k+1)).  At a junction, the river
// with the largest number holds the flow balance and every other river ties
// the water surface of its junction section to that river's.
#pragma once

#include <cstdint>

#include "hydraulics/section_geometry.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/sparse_lu.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Work storage of one unsteady step, per slot unless noted.  Sized once for
// the model and reused by every step.
struct UnsteadyWork {
    FArray<double, 1> a, b, R;        // continuity: dA_i = R_i + a_i dQ_i + b_i dQ_(i+1)
    FArray<double, 1> fr2;            // squared Froude number
    FArray<double, 1> dK;             // conveyance slope dK/dA
    FArray<double, 1> F, V;           // momentum flux and its velocity
    FArray<double, 1> FQi, FQj;       // flux derivatives with respect to the face discharges
    FArray<double, 1> FAi, FAm, FAj;  // ... and to the areas of the section and its neighbours
    FArray<double, 1> sf;             // friction slope of the reach ending at the slot
    FArray<double, 1> qlat_struct;    // lateral structure outflow (negative: withdrawal)
    FArray<double, 1> xloc, qlat;     // section locations and lateral inflows for lateralf
    FArray<double, 1> held, dA;       // water a section holds at the step's start, its change
    FArray<std::int32_t, 1> flag;     // 1: a condition row, no momentum row
    FArray<double, 2> al;             // (nxc, 2) lower factor of the band solver
    FArray<std::int32_t, 1> indx;     // (nxc) pivots of the band solver
    SparseLU lu;                      // factorisation of a network's system
    int size = 0;

    // Sizes every array for nxc slots (a no-op when already so sized).
    void reserve(int nxc);
    // Zeroes the per-step arrays.
    void clear();
};

// Everything the row builder reads and writes besides the work storage.
struct UnsteadyRowArgs {
    const SectionGeometry& geo;  // the sections and their point arrays
    FArray<hyd_prop4, 1>& xc_prop;
    const FArray<series_type, 1>& us_bc;
    FArray<series_type, 1>& ds_bc;
    const FArray<series_type, 1>& ds_bc2;
    const FArray<series_type, 1>& ds_bc3;
    FArray<series_type, 1>& in_bc;
    const FArray<std::int32_t, 1>& xc_id;
    const FArray<std::int32_t, 1>& locriv;
    const FArray<std::int32_t, 1>& nsta;
    SparseMatrix& qmat;
    FArray<double, 1>& qrhs;
    int nriv;
    double tt;  // hours, start of the step
    double dt;  // hours
    int start_julday;
    int isolve;
    double grav;
    double conv_tol;
    bool l_si_units;
};

// Fills the condition rows of every river into qmat and qrhs, flags them in
// w.flag, applies lateral gate withdrawals to w.R and w.qlat_struct, and
// writes the run-time state of gates and breaches back into in_bc.  A stage
// condition refreshes the critical elevation of its section and may set
// status to 1.  Fatal for condition types not available in unsteady flow.
void build_condition_rows(const UnsteadyRowArgs& g, UnsteadyWork& w, int& status);

// Entry k of the river list of junction record rec, at the upstream or the
// downstream end of river r, signed as the junction rows read it: positive,
// a river whose downstream end is at the junction; negative, one that
// starts there.  At a downstream end a river listed as a positive number
// whose own upstream end is a junction naming r as an inflow starts there.
int junction_entry(const series_type& rec, int k, int r, bool upstream_end,
                   const FArray<series_type, 1>& us_bc);

// The discharge of the power-law outlet z = pa*Q^pb + pc at the water surface
// z_ref, and its derivative with respect to the area of a section of top
// width b_ref; the derivative is 0 where its formula has no finite value
// (no depth over pc, or no width).
void power_law_outlet(double pa, double pb, double pc, double z_ref, double b_ref, double& qb,
                      double& d1);

}  // namespace zephra
