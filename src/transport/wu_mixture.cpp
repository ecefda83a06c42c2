// Wu, Wang and Jia's (2000) fractional bed-load and suspended-load capacity
// of non-uniform sediment.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/model_state.hpp"
#include "transport/diam.hpp"
#include "transport/transport_equations.hpp"

namespace zephra {

namespace {

// Exposed over hidden share of class k among the n classes.
double hiding_ratio(int n, std::span<const double> sizes, std::span<const double> fractions,
                    int k) {
    // Each class j adds pj dj/(dk+dj) to the hidden share and pj dk/(dk+dj) to the exposed share;
    // e.g. dk=1 and dj=3 at 0.5 each give hidden 0.625, exposed 0.375, ratio 0.6.
    const double dk = sizes[static_cast<std::size_t>(k)];
    double hidden = 0.0, exposed = 0.0;
    for (int j = 0; j < n; ++j) {
        const double dj = sizes[static_cast<std::size_t>(j)];
        const double pj = fractions[static_cast<std::size_t>(j)];
        hidden += pj * dj / (dk + dj);
        exposed += pj * dk / (dk + dj);
    }
    return exposed / hidden;
}

}  // namespace

void hiding_exposure_wu(int n, std::span<const double> sizes, std::span<const double> fractions,
                        std::span<double> ratio) {
    // Entries past n stay zero.
    std::fill(ratio.begin(), ratio.end(), 0.0);
    for (int k = 0; k < n; ++k)
        ratio[static_cast<std::size_t>(k)] = hiding_ratio(n, sizes, fractions, k);
}

void wu_mixture(int nf, std::span<const double> dru, std::span<const double> drl,
                std::span<const double> p, std::span<const double> omega,
                std::span<const double> d, double V, double S, double R, double A, double B,
                double tau, double c1, double c2, std::span<double> cap) {
    std::fill(cap.begin(), cap.end(), 0.0);
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    // Grain roughness from D50 in metres in both unit systems; manning_k
    // makes the total roughness metric too.
    const double d50 = diam(nf, p, 0.5, dru, drl) * 0.001;
    const double n_grain = 0.05 * std::pow(d50, static_cast<double>(1.0f / 6.0f));
    const double n_total = s.manning_k * std::pow(R, 2.0 / 3.0) * std::sqrt(S) / V;
    // f is the grain share of the shear, (n_grain/n_total)^1.5, held to at most 1; it scales only
    // the bed-load excess.
    const double f = std::pow(std::min(1.0, n_grain / n_total), 1.5);
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double dk = d[i];
        // Classes finer than d_cohesive_max keep the zero set above.
        if (dk < s.d_cohesive_max) continue;
        // A ratio of 0.6 with c2=0.6 gives h≈1.36, raising that class's threshold.
        const double h = std::pow(hiding_ratio(nf, d, p, k), -c2);
        const double tau_c = c1 * s.gamma_w * sub * dk * h;
        const double r = tau / tau_c;
        double rate = 0.0;
        if (f * r > 1.0) rate = 0.0053f * std::pow(f * r - 1.0, 2.2f);
        // Suspended load uses the full stress ratio and the velocity over the class fall velocity
        // omega.
        if (r > 1.0) rate += 2.62e-5f * std::pow((r - 1.0) * V / omega[i], 1.74f);
        // Multiplying by sqrt((sg-1) g dk^3) gives transport per unit width; times B over the
        // discharge V·A gives a volumetric concentration.
        cap[i] = rate * std::sqrt(sub * s.grav * dk * dk * dk) * B / (V * A);
    }
}

}  // namespace zephra
