// The bedrock profile of a section carried onto the section's bed points.
#pragma once

#include <cstdint>

#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// For every section with bedrock (l_rock) of rivers 1..nriv: the profile
// rock_sta/rock_z (nrock points) is interpolated linearly onto the points'
// stations crosloc(:, i), clamped to rock_z(1) before the first station and
// extended along the last interval beyond the last; afterwards rock_sta is
// the section's stations, rock_z one elevation per point (0 beyond npt(i))
// and nrock = npt(i).  nxc is not used.
void interpolate_bedrock_points(const FArray<double, 2>& crosloc,
                                FArray<bed_rock_record, 1>& bed_rock, int nriv,
                                const FArray<std::int32_t, 1>& nsta,
                                const FArray<std::int32_t, 1>& npt,
                                const FArray<std::int32_t, 1>& locriv, int nxc, int maxpts);

// interpolate_bedrock_points on the model state.
void interpolate_bedrock_points_of_state();

}  // namespace zephra
