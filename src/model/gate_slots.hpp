// coef slots of a radial (or vertical) gate record (bc_code::radial_gate,
// I08 and I8B).  The opening series, when given, is in xtab (hours) and
// ytab (opening), rows 1..npts; with npts 0 the operating rule applies.
#pragma once

namespace zephra::gate_slot {
inline constexpr int gcoef = 1;            // GCoef, gate discharge coefficient
inline constexpr int width = 2;            // Wd, gate width
inline constexpr int trunnion_height = 3;  // H
inline constexpr int invert = 4;           // Inv, sill elevation
inline constexpr int exp_trunnion = 5;     // Exp_T
inline constexpr int exp_opening = 6;      // Exp_O
inline constexpr int exp_head = 7;         // Exp_H
inline constexpr int weir_coef = 8;        // WCoef of the weir-flow regime
// Weir kind, truncated to an integer, as weir_slot::kind: 0 inline gate; any
// other value no velocity head and no submergence, and 1 a lateral gate
// that withdraws its discharge beside the river.
inline constexpr int kind = 9;
// Formula switch, truncated to an integer: 0 radial (H^Exp_T * b^Exp_O),
// any other value vertical (b).
inline constexpr int form = 10;
// Operating rule (npts 0).
inline constexpr int rule_upper = 11;       // opens while the water is above it
inline constexpr int rule_lower = 12;       // closes while the water is below it
inline constexpr int rule_open_rate = 13;   // per minute
inline constexpr int rule_close_rate = 14;  // per minute
inline constexpr int rule_largest = 15;     // largest opening
inline constexpr int rule_smallest = 16;    // smallest opening
inline constexpr int rule_initial = 17;     // opening at the start of the run
// Run-time state of the last evaluation.
inline constexpr int last_opening = 21;
inline constexpr int last_zu = 22;    // upstream water surface
inline constexpr int last_time = 23;  // hours
}  // namespace zephra::gate_slot
