// Standard-step backwater computation through one river: the steady water
// surface of every section from the last (downstream) section up to the
// first, by the energy equation between neighbouring sections, or from the
// internal condition (stage or rating table, weir, radial gate, bridge, dam
// breach table) that lies between a section and the next.
#pragma once

#include <cstdint>

#include "hydraulics/section_geometry.hpp"
#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Friction slope between the whole-section records u (upstream) and d:
// with both slopes above 2.3e-308 the smaller of (2 Qu / (Ku + Kd))^2 and
// their geometric mean, otherwise the larger of the two.
double ave_friction_slope(const hyd_prop& u, const hyd_prop& d);

// Solves sections last down to first of one river.  On entry xc_prop holds
// every section's discharge, critical elevation and thalweg, and the last
// section's water surface from the downstream condition; on return all four
// records of every section describe its solved water surface.
//
// istep: 0 on the initial solution (a flow-series internal condition is
// then an ordinary section).  isolve 0 or 1 iterates by Newton and secant
// steps (bisection after 20), 2 to 8 by bisection.  status is raised to 1
// (never lowered) when a section or a bridge search does not converge in
// maxit steps.  Refused internal conditions and a lateral weir or gate in a
// steady run end the run through err_sub.
void steadyflow_standardstep(int istep, int first, int last, FArray<hyd_prop4, 1>& xc_prop,
                             double tt, const SectionGeometry& geo,
                             const FArray<std::int32_t, 1>& xc_id, FArray<series_type, 1>& in_bc,
                             int isolve, double grav, double conv_tol, int& status);

}  // namespace zephra
