// Rating curves: at each result-file time the time loop solves one steady
// profile per requested flow (YCP records) and writes every section of the
// rivers that asked for it to the rating-curve file (unit 33 in a run).
//
// Run m gives each river with rating-curve stations a flow condition of one
// row, its discharge at its first station, and enters the increase of
// discharge from one station to the next as a constant lateral inflow over
// the last 0.1 length units before the next station.  A river without
// stations keeps its own upstream condition and laterals, so the network
// still has all its inflows; no lines are written for it.  The downstream
// and internal conditions are the model's own.
#pragma once

#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Upstream records and lateral tables of the rating-curve runs; they take the
// places of us_bc, nkqf, nqf, x1qf, x2qf, t3 and st3.
struct RatingCurveArrays {
    FArray<series_type, 1> us_bc_tmp;  // (nriv), xtab and ytab of maxnts rows, jriv of nriv
    FArray<std::int32_t, 1> nkqf_tmp;  // (nriv)
    FArray<std::int32_t, 2> nqf_tmp;   // (nlat, nriv)
    FArray<double, 2> x1qf_tmp;        // (nlat, nriv)
    FArray<double, 2> x2qf_tmp;        // (nlat, nriv)
    FArray<double, 3> t3_tmp;          // (maxnts, nlat, nriv)
    FArray<double, 3> st3_tmp;         // (maxnts, nlat, nriv)
    FArray<hyd_prop4, 1> xc_prop_tmp;  // (nxc) the solutions of the runs
    // Laterals per river: nibc_total, or more when a river has more
    // rating-curve stations than that (one lateral per station after the
    // first).
    int nlat = 0;
};

// Sizes the arrays from the model state (every field of a new record 0).
void allocate_rating_arrays(RatingCurveArrays& a);

// Number of rating-curve runs: the largest number of flows of any river
// with stations (0 when no river has YCP records).
int rating_curve_runs();

// True when river r takes part in run m (it has stations and at least m
// flows).
bool rating_river_in_run(int r, int m);

// Fills the upstream records and laterals of run m (1-based).
void fill_rating_run(RatingCurveArrays& a, int m);

// The 14 header lines of the rating-curve file.
void write_rating_header(int unit);

// Every run at the start of the step at tt: the steady solution, then one
// line per section of each river taking part.  The runs are solved in
// a.xc_prop_tmp, starting from a copy of xc_prop, which they leave as it is:
// the step's own flow solution starts from the step's state, not from the
// last rating-curve profile (a junction would otherwise split the step's
// flow by the rating run's discharges, and an unsteady step would start
// from a steady profile).  A run whose steady solution reports a failure is
// not written; a warning naming the time and the run goes to the error file
// instead.
void rating_curves(RatingCurveArrays& a, const FArray<hyd_prop4, 1>& xc_prop, double tt,
                   int unit, int idebug);

}  // namespace zephra
