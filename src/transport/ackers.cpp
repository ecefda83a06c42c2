// Ackers-White total load, 1973 and revised coefficient sets.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/model_state.hpp"
#include "transport/transport_equations.hpp"

namespace zephra {

// Below a dimensionless grain size of 60 the coefficients follow the fitted curves in log10(Dgr),
// e.g. Dgr = 10 gives n = 0.44, A ≈ 0.213 and, revised, m ≈ 2.35; otherwise one fixed set is
// returned, differing between the two sets in one value only.
AckersCoefficients ackers_coefficients(bool revised, double Dgr) {
    if (Dgr > 1e-10 && Dgr < 60.0) {
        const double lg = std::log10(Dgr);
        AckersCoefficients c{};
        c.n = 1.0 - 0.56f * lg;
        c.A = 0.23f / std::sqrt(Dgr) + 0.14f;
        if (revised) {
            c.m = 6.83f / Dgr + 1.67f;
            c.C = std::pow(10.0, lg * (2.79f - 0.98f * lg) - 3.46f);
        } else {
            c.m = 9.66f / Dgr + 1.34f;
            c.C = std::pow(10.0, lg * (2.86f - lg) - 3.53f);
        }
        return c;
    }
    return {0.0, revised ? static_cast<double>(1.78f) : 1.5, 0.17f, 0.025f};
}

void ackers(std::string_view ised, std::span<const double> frac, std::span<const double> d,
            std::span<const double> dru, std::span<const double> drl, double V, double h,
            double R, double S, double c2, double nu, std::span<double> cap, int nf,
            bool l_si_units) {
    // Zeroing first leaves a capacity of 0 for every class that is skipped or left by the early
    // return.
    std::fill(cap.begin(), cap.end(), 0.0);
    const ModelState& s = state();
    const double g = s.grav, sub = s.sg - 1.0;
    const bool revised = keyword_is(ised, "ACKERSR");
    const double ustar = std::sqrt(g * R * S);
    // The negated test also stops a NaN shear velocity, from a negative R times S.
    if (!(ustar > 0.0)) return;  // no shear: nothing moves, whatever the grain size
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, l_si_units);
    // Times a grain diameter, this cube root gives its dimensionless grain size Dgr.
    const double dgr_factor = std::pow(g * sub / (nu * nu), static_cast<double>(1.0f / 3.0f));
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        // Classes up to the cohesive limit keep a capacity of 0.
        if (di <= s.d_cohesive_max) continue;
        // The mobility's log law needs a depth above a tenth of the grain.
        const double log_depth = std::log10(10.0 * h / di);
        if (!(log_depth > 0.0)) continue;
        AckersCoefficients c = ackers_coefficients(revised, di * dgr_factor);
        c.m = std::min(5.0, c.m);
        // With c2 > 0, a class finer than d50 gets a higher threshold, so it is hidden among the
        // coarser grains.
        const double Ai = c.A * std::pow(d50 / di, c2);
        const double Fgr = std::pow(ustar, c.n) / std::sqrt(g * sub * di) *
                           std::pow(V / (5.657f * log_depth), 1.0 - c.n);
        // Capacity is only nonzero where mobility Fgr exceeds the threshold Ai.
        const double x = Fgr / Ai - 1.0;
        if (x > 1e-10) cap[i] = c.C * std::pow(x, c.m) * (di / h) * std::pow(V / ustar, c.n);
    }
}

}  // namespace zephra
