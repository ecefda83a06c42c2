// Exposure of the bedrock at the bed points of one section.
#pragma once

#include <span>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"

namespace zephra {

// Sets on_rock of br for each of its nrock points: true where the bed
// (bottom) lies less than 0.01 above the rock and the point is neither dry,
// dead, permanently dead nor blocked; false elsewhere.  npt and z (the
// water surface) are not used.  The columns are those of the section.
void find_bedrock(int npt, double z, std::span<const double> bottom,
                  std::span<const point_flag> dry, std::span<const point_flag> dead,
                  std::span<const point_flag> pdead, std::span<const point_flag> block,
                  bed_rock_record& br);

// find_bedrock of section i on the model state at the water surface z.
void find_bedrock_of_state(int i, double z);

}  // namespace zephra
