// The wet part of a segment of a cross section below a water surface: what
// tests that work a section's area or conveyance out by hand share.
#pragma once

#include <utility>

namespace zephra_test {

// The part of the segment between points a and b (station, height above
// the bed) below the water surface z, the bed at zb: its end stations and
// depths.
struct WetPart {
    double x1, x2, d1, d2;
};

// Fills w with the wet part; false where the segment is dry.
inline bool wet_part(const std::pair<double, double>& a, const std::pair<double, double>& b,
                     double zb, double z, WetPart& w) {
    w = {a.first, b.first, z - (zb + a.second), z - (zb + b.second)};
    if (w.d1 <= 0.0 && w.d2 <= 0.0) return false;
    if (w.d1 < 0.0) {
        w.x1 += (w.x2 - w.x1) * -w.d1 / (w.d2 - w.d1);
        w.d1 = 0.0;
    } else if (w.d2 < 0.0) {
        w.x2 -= (w.x2 - w.x1) * -w.d2 / (w.d1 - w.d2);
        w.d2 = 0.0;
    }
    return true;
}

}  // namespace zephra_test
