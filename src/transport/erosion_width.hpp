// Lateral point weights of one stream tube and the marks of the points
// outside the erodible band of a section.
#pragma once

#include <span>

#include "model/model_state.hpp"

namespace zephra {

// sta: stations of the np points (ascending); wt: on entry element k
// (k >= 2, element k - 1 of the span) the weight of the segment between
// points k - 1 and k, on exit the weight of each point inside the tube
// [sta_lo, sta_hi) (the last point also at sta_hi), 0 outside.  flag: the
// per-point flags of the section; the tube's points that lie outside the
// band of the given width centred on sta_c (shifted to stay inside the
// section) are marked -1, and marks that an earlier call left on the
// tube's points are cleared first, so that the marks follow the current
// band of each tube; flags of other values (fixed by the input) stay.
void erosion_width(std::span<const double> sta, std::span<point_flag> flag, double sta_lo,
                   double sta_hi, double width, std::span<double> wt, double sta_c, int np);

// The erodible width a |Q|^b of section i from its er_width_a and
// er_width_b and the section's total discharge Q; 1e10 (no band) when a or
// |Q| is not above 1e-10.
double erodible_width(int i, double Q);

// erosion_width for tube j of section i on the model state (crosloc,
// fixed_e, wpm, npt), between the stations sta_lo and sta_hi of the tube,
// centred on the tube's sta_c, with the section's total discharge Q.
void erosion_width_of_state(int i, int j, double sta_lo, double sta_hi, double sta_c, double Q);

}  // namespace zephra
