// Point weights of a stream tube and the erodible band of a section.
#include "transport/erosion_width.hpp"

#include <cmath>
#include <cstddef>

#include "model/hyd_prop.hpp"

namespace zephra {

void erosion_width(std::span<const double> sta, std::span<point_flag> flag, double sta_lo,
                   double sta_hi, double width, std::span<double> wt, double sta_c, int np) {
    if (np <= 0) return;
    const auto last = static_cast<std::size_t>(np - 1);
    auto inside = [&](std::size_t k) {
        return sta[k] >= sta_lo && (k == last ? sta[k] <= sta_hi : sta[k] < sta_hi);
    };
    // In place, ascending: point k reads the segments k and k + 1 (1-based),
    // which later points do not need.
    for (std::size_t k = 0; k <= last; ++k) {
        double w = 0.0;
        if (inside(k)) {
            if (np == 1) w = 0.0;
            else if (k == 0) w = 0.5 * wt[1];
            else if (k == last) w = 0.5 * wt[k];
            else w = 0.5 * (wt[k] + wt[k + 1]);
        }
        wt[k] = w;
    }

    // The band's marks are recomputed on the tube's own points at every call.
    for (std::size_t k = 0; k <= last; ++k)
        if (inside(k) && flag[k] == -1) flag[k] = 0;
    if (sta[last] - sta[0] <= width) return;
    double a = sta_c - 0.5 * width, b = sta_c + 0.5 * width;
    if (sta[0] > a) {
        a = sta[0];
        b = sta[0] + width;
    } else if (b > sta[last]) {
        b = sta[last];
        a = b - width;
    }
    for (std::size_t k = 0; k <= last; ++k)
        if (inside(k) && flag[k] == 0 && (sta[k] < a || sta[k] > b)) flag[k] = -1;
}

double erodible_width(int i, double Q) {
    const sed_parm_record& p = state().sed_parm(i);
    if (p.er_width_a > 1e-10 && std::abs(Q) > 1e-10)
        return p.er_width_a * std::pow(std::abs(Q), p.er_width_b);
    return 1.0e10;
}

void erosion_width_of_state(int i, int j, double sta_lo, double sta_hi, double sta_c, double Q) {
    ModelState& s = state();
    const int np = s.npt(i);
    const auto n = static_cast<std::size_t>(np);
    erosion_width(column(s.crosloc, i).first(n), column(s.fixed_e, i).first(n), sta_lo, sta_hi,
                  erodible_width(i, Q), std::span<double>(&s.wpm(1, i, j), n), sta_c, np);
}

}  // namespace zephra
