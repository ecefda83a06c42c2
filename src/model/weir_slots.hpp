// coef slots of a weir record: an internal weir (bc_code::weir in in_bc, I04)
// and a downstream weir (ds_bc, D04, slots 1 to 3 only).
#pragma once

namespace zephra::weir_slot {
inline constexpr int crest = 1;        // crest elevation
inline constexpr int coefficient = 2;  // weir coefficient C
inline constexpr int length = 3;       // crest length L (only C*L is used)
// Weir kind, truncated to an integer: 0 inline weir (velocity head,
// submergence), 1 lateral weir (spills beside the river).
inline constexpr int kind = 4;
}  // namespace zephra::weir_slot
