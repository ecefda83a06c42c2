// coef slots of a dam-breach record (bc_code::dam_breach: I13, IBT, IBS,
// IBZ), lengths in the model unit, times in hours.  The outflow table is in
// xtab (elevation, ascending), ytab (outlet discharge) and ytab2 (width of
// the overflow section), rows 1..npts.
#pragma once

namespace zephra::breach_slot {
inline constexpr int final_width = 1;    // Bf
inline constexpr int final_bottom = 2;   // zf
inline constexpr int start_bottom = 3;   // z0, bottom when the breach starts
inline constexpr int side_slope_1 = 4;   // the mean of the two is used
inline constexpr int side_slope_2 = 5;
inline constexpr int discharge_coef = 6; // Cd of the flow over the dam
// Trigger (beach_mechanism), truncated: 0 none, 1 water surface, 2 unit
// discharge, 3 time; its threshold and, for 1 and 2, its duration.
inline constexpr int mechanism = 7;
inline constexpr int trigger_value = 8;
inline constexpr int trigger_hours = 9;
// Growth (breaching_rate_type), truncated: 1 linear, 2 sine, 3 erosion.
inline constexpr int rate_type = 10;
inline constexpr int formation_time = 11;  // Tf of rate types 1 and 2
// Embankment of rate type 3.
inline constexpr int crest_width = 12;  // Wc
inline constexpr int ds_slope = 13;     // sd, horizontal per unit rise
inline constexpr int us_slope = 14;     // su
// Eroding material, eight slots from `material` (embankment) or
// `core_material` (inner zone): Manning n, then the offsets below.
inline constexpr int material = 15;
inline constexpr int core_material = 26;
inline constexpr int off_cohesive = 1;         // dam_cohesive_flag: 0 bed load, 1 excess shear
inline constexpr int off_critical_shear = 2;
inline constexpr int off_erodibility = 3;      // length/s per unit excess shear
inline constexpr int off_grain_mm = 4;         // grain diameter, mm
inline constexpr int off_headcut = 5;          // headcut switch (1: on)
inline constexpr int off_headcut_coef = 6;
inline constexpr int off_headcut_threshold = 7;
inline constexpr int headcut = material + off_headcut;            // 20
inline constexpr int core_headcut = core_material + off_headcut;  // 31
// Inner zone (IBZ): top width and downstream slope; slot 25 is read, not used.
inline constexpr int core_width = 23;
inline constexpr int core_slope = 24;
inline constexpr int core_unused = 25;
// Run-time state.
inline constexpr int timer = 41;       // hours the trigger has held
inline constexpr int breaching = 42;   // -1 waiting, 1 breaching
inline constexpr int start_time = 43;  // hours
inline constexpr int width = 44;       // bottom width B
inline constexpr int bottom = 45;      // bottom elevation zb
inline constexpr int headcut_advance = 46;  // X
inline constexpr int headcut_height = 47;
inline constexpr int eroded_depth = 48;   // cumulative, <= 0
inline constexpr int eroded_length = 49;
// Slots the reader clears before the inner zone and the state.
inline constexpr int cleared_first = 23;
inline constexpr int cleared_last = 60;
}  // namespace zephra::breach_slot
