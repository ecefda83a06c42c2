// The sediment that enters each river: upstream boundary loads, the loads
// arriving at junctions, their shares among the stream tubes, the lateral
// sources per tube, and what the lateral outflow of a structure takes away.
#pragma once

#include "model/hyd_prop.hpp"
#include "sediment/sed_step_work.hpp"
#include "support/farray.hpp"

namespace zephra {

// First sub-step of the run: the boundary loads of every river, the sums
// at junctions and the initial concentration of every section with flow
// (load over discharge, in every tube).
void initial_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, double tt, int idebug);

// Every sub-step, after the capacities: the load entering each river per
// tube and class (w.a.load_us) by the river's sediment boundary type.
void upstream_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, double tt, int idebug);

// The lateral sources of every section (qlats) shared among its tubes by
// conveyance (w.a.lat_sed).
void lateral_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop);

// River r: a weir or radial gate with its lateral flag set removes, at its
// section, the sediment that the lateral outflow carries.
void structure_sinks(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, int r);

}  // namespace zephra
