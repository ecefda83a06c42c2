// Steady flow through a group of rivers that share a flow split, solved at
// once: the discharge and the water surface of every section of the group
// by Newton iteration on one dense system (energy and continuity rows per
// reach, structure rows, junction rows), so that the split of the discharge
// among the rivers is part of the solution.
#pragma once

#include <cstdint>
#include <span>

#include "hydraulics/normal_depth.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/steadyflow_standardstep.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// rivers: the river numbers of the group, in the order that numbers the
// unknowns (two per section: discharge, then water surface).  On entry
// xc_prop holds every section's discharge (the inflow into the group is the
// sum of the first-section discharges of the rivers fed from outside it),
// thalweg and lateral inflow, and the last section's water surface of every
// river that leaves the group.  On return all four records of every section
// describe the solution.
//
// Convergence: the mean absolute Newton step below 0.001 (half of each step
// is applied).  In a group without internal conditions, a half step that
// removes less than a fifth of the residual restarts the iteration, once,
// from the standard-step profile of every river at the discharges reached,
// and full steps follow while they reduce the residual.  trials: the
// critical-depth searches of the present steady solution, or null.  status
// is raised to 1 (never lowered) when maxit systems do not converge or a
// dense solve fails.  An internal condition that has no
// steady relation, or a lateral weir in a steady run, ends the run.
//
// With idebug >= 2 one line per row of each system is written to the echo
// file (unit 2).  The dense work arrays are kept between calls and grow
// with the largest group; nothing is allocated inside the iteration.
void steadyflow_network(std::span<const std::int32_t> rivers, FArray<hyd_prop4, 1>& xc_prop,
                        double tt, const SectionGeometry& geo, const FArray<series_type, 1>& us_bc,
                        const FArray<series_type, 1>& ds_bc, FArray<series_type, 1>& in_bc,
                        const FArray<std::int32_t, 1>& xc_id, const FArray<std::int32_t, 1>& locriv,
                        const FArray<std::int32_t, 1>& nsta, int nriv, int isolve, double grav,
                        double conv_tol, int& status, CriticalTrials* trials = nullptr);

}  // namespace zephra
