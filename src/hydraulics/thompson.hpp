// Tridiagonal systems by the Thomas algorithm (elimination and back
// substitution without pivoting), for the suspended-load step of the
// sediment routing and the groundwater model.
#pragma once

#include <span>

namespace zephra {

// Solves rows i1..i2 of
//   a(j) x(j-1) + b(j) x(j) + c(j) x(j+1) = r(j)
// (a(i1) and c(i2) unused).  Row j is element j - 1 of each span, so a caller
// may pass sections that start at its first row with i1 = 1.  Only
// x(i1..i2) is written; r is not changed.  n is the length of the
// elimination-factor table the caller vouches for (at least i2); the table
// is scratch storage of this module, grown once and reused.
// status: 0 solved; 2 when a pivot after the first row falls below 2.3e-308
// in magnitude (x is then incomplete and must not be used).  The first
// pivot b(i1) is not tested.  An empty range (i2 < i1) does nothing.
void thompson(std::span<const double> a, std::span<const double> b, std::span<const double> c,
              std::span<const double> r, std::span<double> x, int i1, int i2, int n,
              int& status);

}  // namespace zephra
