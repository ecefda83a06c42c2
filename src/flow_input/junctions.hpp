// The junctions of a network, checked once every river's end conditions
// are read: the rivers that meet at a junction must name each other alike
// in their U00 and D00 lists, or water would vanish (or appear) there.
#pragma once

#include "support/farray.hpp"

namespace zephra {

// Refuses (fatal report, tag "read_flow") the first junction whose lists
// disagree, naming the junction's rivers, the river at fault and the lines
// of the records involved.  up_line(r) and down_line(r) are the lines of
// river r's U00 and D00 records, or of its UFB and DFB records where that
// end is no junction.
//
// What the solvers need, and so what is checked, junction by junction:
// - every river named is at the junction with the end its sign gives
//   (positive: its downstream end, negative: its upstream end), and that
//   end is a junction;
// - at least one river flows in and one flows out, no river does both;
// - every river flowing in has a smaller number than every river flowing
//   out (the discharge of a river is summed before the rivers below it);
// - the U00 list of each river flowing out names every other river there,
//   each once;
// - the D00 list of each river flowing in names every river flowing out;
//   it may name the other rivers flowing in, and may give a river flowing
//   out as a positive number when that river's U00 names it as flowing in.
void check_junctions(const FArray<int, 1>& up_line, const FArray<int, 1>& down_line);

}  // namespace zephra
