// coef slots of a bridge record (bc_code::bridge, I06).  The opening table
// is in xtab (elevation, ascending) and ytab (width).
#pragma once

namespace zephra::bridge_slot {
inline constexpr int pressure_coef = 1;  // discharge coefficient of pressure flow
// The two overflow sections (sec 0 and 1) over the deck, three slots each:
// crest elevation (0 or less: no section), crest length and breadth.
inline constexpr int overflow_sections = 2;
constexpr int overflow_crest(int sec) { return 2 + 3 * sec; }
constexpr int overflow_length(int sec) { return 3 + 3 * sec; }
constexpr int overflow_breadth(int sec) { return 4 + 3 * sec; }
}  // namespace zephra::bridge_slot
