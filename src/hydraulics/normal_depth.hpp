// Normal and critical water-surface elevations of the sections of a stretch
// of river, for the discharge stored in each whole-section record.
//
// Both searches raise a trial elevation in steps of 2 from the top of the
// section until it brackets the answer, then bisect, evaluating each trial
// with find_bottom() and section_properties() on a working copy of the
// section's records.  normal_depth1() stores prop(4).zn and prop(4).an
// (and leaves the thalweg of its bracketing trials in prop(4).zb, sta_zb);
// critical_depth1() stores prop(4).zc, prop(4).ac and prop(4).zb.
#pragma once

#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Sections first..last in that order (all_sections true) or only last.
// The arrays are the model-state arrays of the same names (sections in the
// second dimension of the point arrays); prop holds the four records of
// every section.  status: 0, or 1 after a warning "normal depth did not
// converge at xc, i = ".
void normal_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, const FArray<double, 2>& rr,
                   const FArray<std::int32_t, 1>& npt, const FArray<double, 1>& crosmin,
                   const FArray<double, 1>& crosmax, const FArray<double, 1>& crosmin2,
                   const FArray<double, 1>& crosmax2, const FArray<double, 1>& botmin,
                   const FArray<double, 1>& botmax, const FArray<xc_type, 1>& xc,
                   FArray<hyd_prop4, 1>& prop, double conv_tol, double manning_k, int maxit,
                   int& status, int idebug);

// Sections last down to first (all_sections true) or only last.  The
// Froude number uses n = 0.02 at every point and a Manning factor of 1.
// floodplain_option below 1 starts the bracket's low end at the lowest
// point of the whole section instead of the main channel.  status: 0, or 1
// after the warning that no bracket was found; no convergence of the
// bisection ends the run.
void critical_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                     const FArray<double, 2>& bottom, const FArray<std::int32_t, 1>& npt,
                     const FArray<double, 1>& crosmin, const FArray<double, 1>& crosmax,
                     const FArray<double, 1>& crosmin2, const FArray<double, 1>& crosmax2,
                     const FArray<double, 1>& botmin, const FArray<double, 1>& botmax,
                     const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& prop, double grav,
                     double conv_tol, int floodplain_option, int maxit, int& status, int idebug);

}  // namespace zephra
