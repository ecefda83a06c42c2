// Parker's (1990) surface-based gravel transport, its mixture with the
// Engelund-Hansen sand load, and its form for sediment-laden flow.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/model_state.hpp"
#include "transport/diam.hpp"
#include "transport/transport_equations.hpp"

namespace zephra {

bool keyword_is(std::string_view ised, std::string_view entry) {
    // Compares eight characters, padding the shorter string with blanks, so "PARKER" equals
    // "PARKER  " and characters past the eighth are ignored.
    for (std::size_t k = 0; k < 8; ++k) {
        const char a = k < ised.size() ? ised[k] : ' ';
        const char b = k < entry.size() ? entry[k] : ' ';
        if (a != b) return false;
    }
    return true;
}

// Builds the prefix (at most seven characters) plus one suffix from "1234C", blank-padded to
// eight. It returns the suffix's 1-based position: "PARKER3" gives 3, "PARKERC" gives 5, and no
// match gives 0.
int mixture_rule(std::string_view ised, std::string_view prefix) {
    constexpr std::string_view suffixes = "1234C";
    char key[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const std::size_t n = std::min<std::size_t>(prefix.size(), 7);
    std::copy_n(prefix.begin(), n, key);
    for (std::size_t k = 0; k < suffixes.size(); ++k) {
        key[n] = suffixes[k];
        if (keyword_is(ised, std::string_view(key, 8))) return static_cast<int>(k) + 1;
    }
    return 0;
}

double percentile_diameter(int nf, std::span<const double> frac, double p,
                           std::span<const double> dru, std::span<const double> drl,
                           bool l_si_units) {
    double dm = diam(nf, frac, p, dru, drl) * 0.001f;
    if (!l_si_units) dm *= 3.28f;
    return dm;
}

// The function has three pieces: power 14.2 up to phi = 1, an exponential blend up to 1.59, and (1
// - 0.853/phi)^4.5 above that. phi at or below 0.01 gives 0, and the lower two pieces meet at
// 0.00018268 at phi = 1.
double gg_parker(double phi) {
    if (phi > 1.59) return std::pow(1.0 - 0.853f / phi, 4.5);
    if (phi > 1.0) {
        const double x = phi - 1.0;
        return 0.00018268f * std::exp(x * (14.2f - 9.28f * x));
    }
    if (phi > 0.01) return 0.00018268f * std::pow(phi, 14.2f);
    return 0.0;
}

namespace {

// Shields stress of class di over Parker's reference c1 (di/D50)^-c2.
double parker_phi(double tau, double gamma_sub, double di, double d50, double c1, double c2) {
    return tau / (gamma_sub * di) / c1 / std::pow(di / d50, -c2);
}

}  // namespace

void parker(std::span<const double> frac, std::span<const double> dru,
            std::span<const double> drl, std::span<const double> d, double tau, double B,
            double Q, double c1, double c2, std::span<double> cap, int nf, bool l_si_units) {
    // cap is cleared in full and cohesive classes keep 0. d50 comes from the frac distribution.
    std::fill(cap.begin(), cap.end(), 0.0);
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, l_si_units);
    // Volume rate per unit width W* u*^3 / ((s - 1) g), over Q / B.
    const double scale =
        11.93f * std::sqrt(s.grav) * std::pow(tau / s.gamma_w, 1.5) / sub * B / Q;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (d[i] < s.d_cohesive_max) continue;
        cap[i] = gg_parker(parker_phi(tau, s.gamma_w * sub, d[i], d50, c1, c2)) * scale;
    }
}

void enghans_parker(std::string_view ised, int nf, std::span<const double> dru,
                    std::span<const double> drl, std::span<const double> frac,
                    std::span<const double> d, double V, double R, double Q, double B, double S,
                    double tau, double c1, double c2, double c3, std::span<double> cap,
                    bool l_si_units) {
    std::fill(cap.begin(), cap.end(), 0.0);
    if (!(tau > 0.0)) return;  // no grain shear: nothing moves
    const ModelState& s = state();
    const double sub = s.sg - 1.0, L = s.d_sand_max;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, l_si_units);
    // E is the sand rate, scaled by c3 and by (gamma_w R S / tau)^1.5; Ei = E / di is its value
    // for class i.
    const double E =
        0.05 * V * V * c3 * std::pow(s.gamma_w * R * S / tau, 1.5) / (s.grav * sub);
    double Fs = 0.0;
    // Fs is the share of the surface in classes up to d_sand_max.
    for (int k = 0; k < nf; ++k)
        if (d[static_cast<std::size_t>(k)] <= L) Fs += frac[static_cast<std::size_t>(k)];

    // Rule 6 ("PARKERA") gives sand Ei reduced by a logistic factor of Fs, and gravel Parker's
    // rate P. Rules 1..5 go to mixture_rate with the sand and fine-mixture flags.
    int rule = mixture_rule(ised, "PARKER");  // 1..4, 5 = C, 6 = A
    if (rule == 0 && keyword_is(ised, "PARKERA")) rule = 6;

    const double scale = std::sqrt(s.grav) * std::pow(tau / s.gamma_w, 1.5) / sub * B / Q;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di < s.d_cohesive_max) continue;
        const double G = gg_parker(parker_phi(tau, s.gamma_w * sub, di, d50, c1, c2));
        const double P = 11.933f * G;
        const double Ei = E / di;
        // C is G times the larger of 11.933 and Ei.
        const double C = G * std::max(11.933, Ei);
        const bool sand = di < L, fine_mix = d50 < L;
        double rate = 0.0;
        if (rule == 6) {
            if (sand) {
                const double f = 1.0 / (1.0 + std::exp(-9.53f * (Fs + 0.391f)));
                rate = Ei * std::pow(f, 1.5);
            } else {
                rate = P;
            }
        } else {
            rate = mixture_rate(rule, sand, fine_mix, Ei, P, C);
        }
        cap[i] = rate * scale;
    }
}

void parker_high(std::span<const double> frac, std::span<const double> dru,
                 std::span<const double> drl, std::span<const double> d, double tau, double B,
                 double Q, double c1, double c2, double c3, double Cs,
                 std::span<const double> eta, std::span<double> cap, int nf, bool l_si_units) {
    std::fill(cap.begin(), cap.end(), 0.0);
    const ModelState& s = state();
    // Cb is the bed packing, the surface fractions weighted by solids fraction; c is Cs clipped to
    // 0..Cb.
    double Cb = 0.0;
    for (int k = 0; k < nf; ++k)
        Cb += frac[static_cast<std::size_t>(k)] * eta[static_cast<std::size_t>(k)];
    // A bed without solids has no packing to limit against, and a mixture
    // of concentration 1 has no water to carry it: nothing moves.
    if (!(Cb > 0.0)) return;
    const double c = std::max(0.0, std::min(Cs, Cb));
    if (!(c < 1.0)) return;
    const double sub = s.sg - 1.0;
    // delta is the grain's relative submerged weight in a mixture of density 1 + (sg - 1) c.
    // Example: sg = 2.65 and c = 0.2 give 2.65 / 1.33 - 1, about 0.99.
    const double delta = s.sg / (1.0 + sub * c) - 1.0;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, l_si_units);
    const double scale = 11.93f * std::sqrt(s.grav) *
                         std::pow((1.0 + sub * c) * tau / s.gamma_w, 1.5) / delta * c3 * B /
                         (Q * (1.0 - c));
    double total = 0.0;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (d[i] < s.d_cohesive_max) continue;
        cap[i] = gg_parker(parker_phi(tau, s.gamma_w * delta, d[i], d50, c1, c2)) * scale;
        total += frac[i] * cap[i];
    }
    // When the fraction-weighted total exceeds Cb, all capacities are divided by the same ratio.
    // Example: a total of 1.5 Cb divides each capacity by 1.5.
    const double r = total / Cb;
    if (r > 1.0)
        for (int k = 0; k < nf; ++k) cap[static_cast<std::size_t>(k)] /= r;
}

}  // namespace zephra
