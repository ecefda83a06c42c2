// Blending of two cross-section profiles between matching breakpoints.
#pragma once

#include <cstdint>
#include <span>

namespace zephra {

// Merges the point profile of section A (weight r) with that of section B
// (weight 1 - r) into one profile.  Point k of a profile is element k - 1 of
// its span.  Breakpoint j of A (bp_a[j-1], a point index of A) pairs with
// breakpoint j of B; between two consecutive breakpoints every interior point
// of either section is carried over to the other by proportional station
// and blended, in ascending station order, dropping points that fall within
// ((1 - r) dB + r dA) * tol of a point already taken.  Points before the first
// or after the last breakpoint are left out.
//
// The first maxpts entries of sta_out and z_out are cleared, then the first
// count_out of them hold the merged stations and values.  The same call with
// another per-point quantity in place of the elevations blends that
// quantity at the same merged points.
//
// A segment whose two breakpoints lie at the same station maps every point
// onto that breakpoint.  A breakpoint index outside the profiles, a merged
// profile of more than maxpts points, or output spans shorter than maxpts
// end the run.
void interpolate_section(double r, std::span<const double> sta_a, std::span<const double> sta_b,
                         std::span<double> sta_out, std::span<const double> z_a,
                         std::span<const double> z_b, std::span<double> z_out, int& count_out,
                         int nbp, std::span<const std::int32_t> bp_a,
                         std::span<const std::int32_t> bp_b, double tol, int maxpts);

}  // namespace zephra
