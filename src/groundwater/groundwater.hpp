// The groundwater model: water or groundwater elevation under every point of
// every section, run before the vegetation library in each step.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// The first call (gw_first 0) reads "groundwater.txt" (echo "gw_err.dat",
// and "gw_out.dat" created empty), sets gw_zone, puts z_gw at the water
// surface and z_cap at the fringe above it; later calls advance the levels
// over the time since the last advancing call.
// gw_first: 0 before the first call, kept by the model afterwards.  wpm: the
// model-state array (maxpts, nxc, maxtube), of which the first tube is read.
// Fills z_gw (water or groundwater elevation of each point), z_cap (that
// elevation plus the capillary fringe), both maxpts x nxc, and gw_zone
// (groundwater zone of each section).
void ground_water(bool l_si_units, std::int32_t& gw_first, int nriv,
                  const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                  const FArray<std::int32_t, 1>& locriv, const FArray<xc_type, 1>& xc,
                  const FArray<hyd_prop4, 1>& xc_prop, double tt,
                  const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                  const FArray<double, 3>& wpm, const FArray<point_flag, 2>& dry,
                  FArray<double, 2>& z_gw, FArray<double, 2>& z_cap,
                  FArray<std::int32_t, 1>& gw_zone);

// Forgets what the model kept from earlier calls (a run's scratch forgets it
// too) and closes its files.
void ground_water_reset();

}  // namespace zephra
