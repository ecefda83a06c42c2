// Time series at the cross sections chosen for plotting: one line per
// output time on the time-series file (out_units entry 12, unit 32 in a run).
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

// Appends one line to the time-series file: tt, then for each of the first
// nplot_xs entries s of plot_xs the discharge and water surface of the
// whole section (xc_prop(s)(4)), zba(s), the total suspended concentration
// of tube 1 and the concentration of each size class (mg/l).
//
// istep is the time loop's step counter: 0 at the initial outputs, when the
// header and the column line are written first.  When the chosen sections
// differ from those of the previous line, a new column line naming them is
// written before the data line, so every column stays labelled by the
// section it holds.  out_units holds the 13 result units (element 0 is
// entry 1); the line goes to entry 12, which is flushed.  istep0, dt,
// ras_unit, out_flag and idebug are accepted for the common argument list
// of the output routines and not read.
void output_xc_veg(std::int32_t istep0, std::int32_t istep, double tt, double dt,
                   std::span<const int> out_units, int ras_unit,
                   const FArray<hyd_prop4, 1>& xc_prop, const FArray<std::int32_t, 1>& plot_xs,
                   std::int32_t out_flag, std::int32_t idebug);

}  // namespace zephra
