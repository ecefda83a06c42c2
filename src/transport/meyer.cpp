/*
 * Fills qs with a Meyer-Peter Mueller bed-load concentration for each class of one tube, reading
 * sg, grav and d_cohesive_max from the model state.
 */
#include "transport/meyer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/model_state.hpp"

namespace zephra {

void meyer(int nf, std::span<const double> d, double Q, double R, double B, double S,
           std::span<double> qs) {
    // The whole span is cleared, not only nf values, so classes that are skipped keep 0.
    std::fill(qs.begin(), qs.end(), 0.0);
    if (Q <= 1e-10) return;

    const ModelState& s = state();
    const double sub = s.sg - 1.0;  // submerged specific gravity
    for (int k = 1; k <= nf; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const double dk = d[i];
        if (dk < s.d_cohesive_max) continue;
        const double excess = R * S / (sub * dk) - 0.0495;
        if (excess <= 0.0) continue;
        const double qb = 3.97 * std::pow(excess, 1.5) * std::sqrt(sub * s.grav * dk * dk * dk);
        qs[i] = qb * B / Q;
    }
}

}  // namespace zephra
