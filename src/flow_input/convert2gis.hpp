// Map coordinates of the points of a cross section, placed along the
// section's cut line (the polyline along which it was surveyed).
#pragma once

#include <span>

namespace zephra {

// Metres in one US survey foot (1200/3937) as the single-precision value
// the cut-line units have always been converted with.
inline constexpr double gis_survey_foot = static_cast<double>(0.3048006f);

// Places the npt points of a section, at stations crosloc, on the cut line
// of n vertices (x, y) and writes their map coordinates into x_gis, y_gis.
//
// A point lies at its chainage crosloc(p) - crosloc(1) along the cut line,
// measured by the cumulative length of the segments, so the first point
// sits on the first vertex and points beyond a bend stay on the line.
// Points beyond the last vertex are placed on the prolongation of the last
// segment, a negative chainage on the backward prolongation of the first.
// Segment lengths are brought into the run's length unit (l_si_units:
// metres, else feet) from the unit of the vertices (l_ysl8: metres, else US
// survey feet); the coordinates stay in the unit of the vertices.
//
// Fewer than 2 vertices end the run.  A segment of zero length is skipped
// with a warning; when every segment has zero length the points take the
// last vertex, with a further warning.
void convert2gis(int npt, int n, std::span<const double> crosloc, std::span<const double> x,
                 std::span<const double> y, std::span<double> x_gis, std::span<double> y_gis,
                 bool l_si_units, bool l_ysl8);

}  // namespace zephra
