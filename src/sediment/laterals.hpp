// Lateral sources of sediment (laterals) and of dissolved substances
// (lateralt): each source's load series is read at the model time, spread
// evenly along its reach and given to each cross section for the part of the
// reach inside the section's control interval (from the midpoint with the
// next section down to the midpoint with the previous one up).  What lies
// beyond the first or last section of the river is lost; the first time a
// source is found reaching out there, a warning naming the river and the
// source goes to the error file (once per source for the run).
#pragma once

#include <span>

namespace zephra {

// qlats (nxc, nf) of the model state from the loaded sources (type other
// than 0) of every river.  x[i - 1] is the location of slot i.  With idebug
// 3 or more, one line per section goes to the bed-fraction result file
// (unit 28).
void laterals(double tt, int idebug, std::span<const double> x);

// qlatt (nxc, ncontam) of the model state from the dissolved-substance
// series st5 of the sources of type 5.
void lateralt(double tt, int idebug, std::span<const double> x);

// laterals with the locations of the model state's cross sections.
void laterals_of_state(double tt, int idebug);

}  // namespace zephra
