// coef slots of a downstream power-law rating (bc_code::power_law, D09):
// water surface = multiplier * Q^exponent + constant.
#pragma once

namespace zephra::power_law_slot {
inline constexpr int multiplier = 1;
inline constexpr int exponent = 2;
inline constexpr int constant = 3;
}  // namespace zephra::power_law_slot
