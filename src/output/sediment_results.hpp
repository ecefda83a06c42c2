// The six sediment result files of each output call: concentration,
// bed layer, bed fraction, porosity, sediment load and transport capacity
// (out_units entries 6 to 11, units 26 to 31 in a run).
#pragma once

#include <cstdint>
#include <span>

namespace zephra {

// Appends one block to each of the six files, in the order concentration,
// bed layer, bed fraction, porosity, sediment load, capacity.  nstep is
// the caller's count of completed time steps: with nstep = 0 each file gets
// its header lines right before its first data lines.  tt is the model time
// in hours.  out_units holds the 13 result units in the order of the
// result-file list (entries 1 .. 13, element 0 is entry 1); entries 6 to 11
// are written.  Reads the model state only; the six units are flushed at
// the end so a run that stops later leaves complete blocks.
void write_sediment_results(std::int32_t nstep, double tt, std::span<const int> out_units);

}  // namespace zephra
