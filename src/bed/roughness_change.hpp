// Manning roughness of the section points from the gradation of the bed
// surface.
#pragma once

#include <cstdint>
#include <string>

#include "support/farray.hpp"

namespace zephra {

// For every river whose method is not "FIXED   " ("D50     ", "D84     "
// or "D90     " pick the percentile 0.5, 0.84 or 0.9; anything else ends the
// run), every tube and section: d, the percentile diameter of the tube's
// surface fractions (nxc, maxtube, nf) between the class limits dlower and
// dupper (mm), gives n = 0.039417 (d factor(r) / 1000)^(1/6), and every
// point k with lower(i) < k <= upper(i) and k <= npt(i) gets the larger of
// n and its roughness at the first call.  The last tube's value stands.
// unused1 and unused2 are not read.
void roughness_change(double unused1, double unused2, int nriv, const FArray<std::int32_t, 1>& nsta,
                      const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& locriv,
                      int nxc, int maxtube, int maxpts, int nf, const FArray<std::int32_t, 1>& npt,
                      const FArray<std::string, 1>& method, const FArray<double, 1>& factor,
                      const FArray<double, 1>& dlower, const FArray<double, 1>& dupper,
                      FArray<double, 2>& rr, const FArray<double, 3>& frac,
                      const FArray<std::int32_t, 1>& lower, const FArray<std::int32_t, 1>& upper);

}  // namespace zephra
