// coef slots of a reservoir-operation record (bc_code::reservoir, ds_bc).
// The run-time state lives beyond the three input constants, so every
// reservoir of a run is operated on its own.
#pragma once

namespace zephra::reservoir_slot {
// Input constants.
inline constexpr int rate = 1;   // largest change of the release per hour
inline constexpr int vs = 2;     // storage volume to fill, Vs
inline constexpr int third = 3;  // read, not used
// Run-time state.
inline constexpr int started = 11;  // 1 once the state below is set up
inline constexpr int fill = 12;     // fill-start time F, hours from the model start
inline constexpr int hold = 13;     // 1: release the minimum inside the pool band
inline constexpr int newrow = 14;   // 1: a forecast row arrived and is not yet used
inline constexpr int krow = 15;     // last forecast row reached (0: none)
}  // namespace zephra::reservoir_slot
