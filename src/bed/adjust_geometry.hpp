// The geometry step of a sediment sub-step: the bed volume changes of the
// stream tubes turned into new elevations of the section points.
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

// On a working copy of bottom: each river with minimize(r) > 0 goes through
// minimization with its own routing status routing_status[r − 1] (0 for
// every river when the span is empty); every other river gets
// vertical_adjust in mode 0 for each section and tube, each call with a
// status of its own, a call that leaves volume unplaced being reported as
// " failure of vertical_adjust sub, time and xc = " (tt in hours, section)
// and the step going on.  The copy then replaces bottom, from which the
// next flow step computes the section properties.  zact, dvol_bed (nxc,
// maxtube); frac_main (nxc).
void adjust_geometry_of_state(double tt, const FArray<hyd_prop4, 1>& xc_prop,
                              const FArray<double, 2>& zact, const FArray<double, 2>& dvol_bed,
                              FArray<double, 1>& frac_main,
                              std::span<const std::int32_t> routing_status, int idebug = 0);

}  // namespace zephra
