// Steady water-surface profile of the whole river network.
//
// steady_flow() fills the discharge of every section from the upstream
// conditions, the junctions and the lateral inflows, fixes the water surface
// at the downstream end of every river from its downstream condition, and
// solves the rivers from the last to the first: a river alone by the
// standard step, a group of rivers that share a flow split at once by the
// network solver.  On its first call it sorts the rivers into such groups
// (findnetwork); the grouping is kept for the whole run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// One steady profile at time tt (hours) into xc_prop (nxc records of four).
// istep: 0 for the initial solution of a run, 1 or more afterwards (and for
// the rating-curve runs).  ytm_r3: the minimum discharge.  isolve: the flow
// method; l_unsteady: true when isolve >= 2 (normal depth of every section).
// wpm: the model-state array (maxpts, nxc, maxtube); only its first tube's
// plane is used.  us_bc, ds_bc (nriv), in_bc (nibc_total): the boundary
// records (in_bc keeps the run-time state of gates).  st3, t3, nqf, nkqf,
// x1qf, x2qf: the lateral-inflow tables.
//
// status (out): 0 solved; -1 river 1 is dry (after the initial call its
// upstream discharge is below ytm_r3); 1 a depth search or a solver failed
// somewhere in the pass.  Refused conditions (upstream stage, a flow
// condition or an inoperable type downstream, an empty downstream junction
// list, an internal condition that has no steady relation) end the run
// through err_sub.
void steady_flow(const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& xc_prop, int istep,
                 double tt, double ytm_r3, int isolve, bool l_unsteady,
                 const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                 const FArray<double, 2>& rr, FArray<double, 3>& wpm,
                 FArray<point_flag, 2>& dead, FArray<point_flag, 2>& pdead,
                 FArray<point_flag, 2>& dry, FArray<point_flag, 2>& block,
                 FArray<point_flag, 2>& fixed_e, FArray<point_flag, 2>& fixed_d,
                 const FArray<double, 1>& crosmin, const FArray<double, 1>& crosmax,
                 const FArray<double, 1>& crosmin2, const FArray<double, 1>& crosmax2,
                 const FArray<double, 1>& botmin, const FArray<double, 1>& botmax,
                 const FArray<series_type, 1>& us_bc, const FArray<series_type, 1>& ds_bc,
                 FArray<series_type, 1>& in_bc, const FArray<std::int32_t, 1>& xc_id,
                 const FArray<double, 3>& st3, const FArray<double, 3>& t3,
                 const FArray<std::int32_t, 2>& nqf, const FArray<std::int32_t, 1>& nkqf,
                 const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf,
                 const FArray<std::int32_t, 1>& locriv, int nxc, int maxnts, int maxpts,
                 int nibc_total, int maxarea, int nriv, const FArray<std::int32_t, 1>& nsta,
                 const FArray<std::int32_t, 1>& npt, double grav, double conv_tol,
                 int floodplain_option, int& status, int idebug, double manning_k, int maxit);

// steady_flow on the model state's arrays and switches (the run's isolve).
// A step that leaves the rivers dry (status -1) reports, once each for the
// run, every upstream discharge and every lateral inflow whose water it
// loses.
void steady_flow_of_state(FArray<hyd_prop4, 1>& xc_prop, int istep, double tt, int& status,
                          int idebug = 0, int maxit = 60);

// --- Grouping of rivers into junction networks ------------------------------

// Group tables built by the first call of steady_flow: network()(j, r),
// j = 1..network_count()(r), the rivers of river r's group, ascending
// (a count of 1: the river is solved alone).  network() has as many rows as
// the largest group.
const FArray<std::int32_t, 2>& network();
const FArray<std::int32_t, 1>& network_count();


// 0 when every river of a is in b; else 1 when every river of a is above
// every river of b (an empty b counts as below every river); else 2 when
// every river of a is below every river of b; else 3.  An empty a gives 3.
int comparedownsteamriver(std::span<const int> a, std::span<const int> b);

// True when river k is in the list.
bool isincluded(int k, std::span<const int> list);

// Replaces list (whose first river is the one being grouped) by its group,
// ascending.  Rivers move from an open to a closed list while their
// downstream rivers (the negative entries of a junction downstream record)
// differ, and the open list takes in the downstream rivers of each river it
// loses.  ds_bc: the downstream records of rivers 1..nriv.
void findnetwork(std::vector<int>& list, const FArray<series_type, 1>& ds_bc, int nriv);

}  // namespace zephra
