// The result files of a run: one block per output time on each of the
// eleven tabular files (units 21 to 31 in a run).
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

// Appends one block to each of the eleven result files: profile, geometry
// (when due), volume, material volume and mass balance (out_units entries 1
// to 5), then the six sediment files (entries 6 to 11).  out_units holds
// the 13 result units (element 0 is entry 1).  Nothing is written and no
// state changes unless out_flag is above 0.
//
// Every writing call also updates zba, the mean bed elevation of each main
// channel; the call with nstep = 0 first records the initial geometry
// (npt0, zb0, bottom0, crosloc0) and writes the header lines of every file.
// Only the whole-section record xc_prop(i)(4) is read.  z_gw, istep0, dt,
// ras_unit, plot_xs and idebug are accepted for the common argument list of
// the output routines and not read.  Units 1 to 5 are flushed at the end,
// so a run that stops later leaves whole blocks behind.
void outputt_veg(const FArray<double, 2>& z_gw, std::int32_t istep0, std::int32_t nstep, double tt,
                 double dt, std::span<const int> out_units, int ras_unit,
                 const FArray<hyd_prop4, 1>& xc_prop, const FArray<std::int32_t, 1>& plot_xs,
                 std::int32_t out_flag, std::int32_t idebug);

}  // namespace zephra
