// The slack of comparisons of model times, shared by the program and the
// vegetation library.
#pragma once

namespace zephra {

// Slack of the comparisons of model times with the times of table rows, of
// the output schedule and of calendar days (hours).  A model time is a sum
// of time steps and may fall short of a round time by rounding: ten steps
// of 0.1 h make 0.9999999999999999 h.
inline constexpr double time_slack = 1e-6;

}  // namespace zephra
