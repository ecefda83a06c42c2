// Erosion of exposed bedrock by excess shear and by the abrasion of the
// moving sediment.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// For every section with bedrock: each interior point on exposed rock is
// lowered, bed and rock together, by the depth its stream tube erodes in
// dts_sec seconds, E = (vel·shear_coef·(tau/tau_crit − 1) + abrasion)·dts_sec
// from the tube's record of prop_tube (nxc, maxtube); the rock volume
// removed accumulates in rock_eros and enters qbank (nxc, maxtube, nf) of
// tube 1 as a solids rate split by rock_frac.  tube_edge (nxc, maxtube + 1):
// the tube limits.  fall_vel, conc, rel_sed_vel (nxc, maxtube, nf) feed the
// abrasion term.  dry, wpm, fixed_e, d and unused are not read.  status is
// always 0.
void scour_bedrock(FArray<double, 3>& qbank, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop, 2>& prop_tube, const FArray<double, 2>& crosloc,
                   FArray<double, 2>& bottom, FArray<bed_rock_record, 1>& bed_rock,
                   const FArray<point_flag, 2>& dry, const FArray<double, 3>& wpm,
                   const FArray<point_flag, 2>& fixed_e, const FArray<double, 1>& d,
                   const FArray<double, 3>& fall_vel, const FArray<double, 3>& conc,
                   const FArray<double, 3>& rel_sed_vel, double dts_sec,
                   const FArray<std::int32_t, 1>& npt, std::int32_t& status,
                   const FArray<double, 2>& tube_edge, const FArray<std::int32_t, 1>& nsta,
                   const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& locriv,
                   int nf, int nxc, int maxtube, int maxpts, int nriv, int unused, int idebug);

// scour_bedrock on the model state; the sediment step's qbank, prop_tube,
// fall_vel and tube_edge and the sub-step in seconds.
void scour_bedrock_of_state(FArray<double, 3>& qbank, const FArray<hyd_prop, 2>& prop_tube,
                            const FArray<double, 3>& fall_vel, const FArray<double, 2>& tube_edge,
                            double dts_sec, std::int32_t& status, int idebug = 0);

}  // namespace zephra
