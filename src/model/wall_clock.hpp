// Wall-clock readings and the elapsed time between two of them.
#pragma once

#include <array>

namespace zephra {

// Year, month, day, offset from universal time in minutes, hour, minute,
// second, millisecond of the local time.
using ClockReading = std::array<int, 8>;

ClockReading wall_clock();

// Elapsed minutes from earlier to later: the true difference of the two
// instants (each taken with its own offset from universal time), so that a
// run across a month or year end still gets its real length.
void time_diff(const ClockReading& later, const ClockReading& earlier, double& minutes);

}  // namespace zephra
