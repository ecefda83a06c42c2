// Base-level change and dredging: slow changes of the river geometry that
// the input prescribes, applied once per time step.
#pragma once

#include <cstdint>

#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// bl_state: 0 before the first call, kept by the routine afterwards.  tt:
// the time of the step (hours).  Shifts the points, bedrock and boundary
// elevations of each section by its base_rate for the time elapsed when more
// than 24 h have passed since the last change, and cuts the dredged channels
// that are due.
void base_level(std::int32_t& bl_state, int nriv, int nxc, int nibc_total,
                const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& locriv,
                const FArray<std::int32_t, 1>& npt, int maxpts, double tt, double t_start,
                FArray<double, 2>& crosloc, FArray<double, 2>& bottom,
                const FArray<double, 1>& base_rate, FArray<bed_rock_type, 1>& bed_rock,
                FArray<dredge_record, 1>& dredge, FArray<series_type, 1>& ds_bc,
                FArray<series_type, 1>& ds_bc2, FArray<series_type, 1>& in_bc,
                const FArray<std::int32_t, 1>& xc_id);

// The same on the model state's own arrays, as the time loop calls it.
void base_level_of_state(std::int32_t& bl_state, double tt);

}  // namespace zephra
