// HEC-RAS geometry export: the current geometry of every river written as a
// HEC-RAS plain-text geometry file, so the changed channel can be opened in
// that program.
#pragma once

#include <cstdint>

#include "model/wall_clock.hpp"

namespace zephra {

// Rewinds the open unit `unit` (41 in a run) and writes the whole geometry
// file for time tt (hours): the header, then per river one river/reach block
// (its own river/reach pair when the file holds several rivers) followed by
// one block per cross section (river station, stations and elevations,
// roughness zones, levees, ineffective and blocked areas, bank stations,
// expansion/contraction coefficients) and, after a section carrying a
// radial gate of the radial form, an inline-gate node.  The caller opens
// and closes the unit.  With idebug above 0 the entry and exit are traced
// on the echo file (unit 2).  The wall clock is read once per file for the
// "Node Last Edited Time=" lines.
void outputras_veg(double tt, int unit, std::int32_t idebug);

// Same, with the clock reading given (year, month, day, UTC offset, hour,
// minute, second, millisecond), so the file is reproducible.
void outputras_veg(double tt, int unit, std::int32_t idebug, const ClockReading& now);

}  // namespace zephra
