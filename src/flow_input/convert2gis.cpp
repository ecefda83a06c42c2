#include "flow_input/convert2gis.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "model/err_sub.hpp"

namespace zephra {

namespace {
constexpr const char* kTag = "convert2gis";
constexpr const char* kNotFound = "could not find GIS coordinates for cross section";
}  // namespace

void convert2gis(int npt, int n, std::span<const double> crosloc, std::span<const double> x,
                 std::span<const double> y, std::span<double> x_gis, std::span<double> y_gis,
                 bool l_si_units, bool l_ysl8) {
    if (n < 2) {
        err_sub(kTag,
                "ERROR in convert2gis subroutine: less than 2 coordinates for GIS cut line in "
                "record XSL",
                -1);
        return;
    }
    const auto nv = static_cast<std::size_t>(n);
    const auto np = static_cast<std::size_t>(npt < 0 ? 0 : npt);

    // Segment k runs from vertex k-1 to vertex k (0-based); its length in
    // the run's unit and the chainage of its start.  Zero-length segments
    // keep length 0 and are never used for placing.
    std::vector<double> len(nv, 0.0);
    std::vector<double> start(nv, 0.0);
    std::size_t first = 0, last = 0;  // first and last usable segments, 0 when none
    double chain = 0.0;
    for (std::size_t k = 1; k < nv; ++k) {
        start[k] = chain;
        const double dx = x[k] - x[k - 1];
        const double dy = y[k] - y[k - 1];
        double length = std::sqrt(dx * dx + dy * dy);
        if (length < 1e-10) {
            err_sub(kTag, kNotFound, 0);
            continue;
        }
        if (l_si_units && !l_ysl8) length *= gis_survey_foot;
        if (l_ysl8 && !l_si_units) length /= gis_survey_foot;
        len[k] = length;
        chain += length;
        if (first == 0) first = k;
        last = k;
    }

    if (last == 0) {
        // No usable segment: every point takes the last vertex.
        err_sub(kTag, kNotFound, 0);
        for (std::size_t p = 0; p < np; ++p) {
            x_gis[p] = x[nv - 1];
            y_gis[p] = y[nv - 1];
        }
        return;
    }

    for (std::size_t p = 0; p < np; ++p) {
        const double c = crosloc[p] - crosloc[0];
        std::size_t k = last;  // beyond the end: prolongation of the last segment
        if (c < 0.0) {
            k = first;
        } else {
            for (std::size_t s = first; s <= last; ++s) {
                if (len[s] > 0.0 && c <= start[s] + len[s]) {
                    k = s;
                    break;
                }
            }
        }
        const double f = (c - start[k]) / len[k];
        x_gis[p] = (1.0 - f) * x[k - 1] + f * x[k];
        y_gis[p] = (1.0 - f) * y[k - 1] + f * y[k];
    }
}

}  // namespace zephra
