// Wilcock-Crowe (2003) surface-based transport and Gaeuman's form of it,
// each alone and mixed with the Engelund-Hansen sand load.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "transport/transport_equations.hpp"

namespace zephra {

double gg_wilcock(double phi) {
    if (phi > 1.35) return std::pow(1.0 - 0.894f / std::sqrt(phi), 4.5);
    if (phi > 0.01f) return static_cast<double>(0.002f / 14.0f) * std::pow(phi, 7.5);
    return 0.0;
}

double find_geo_mean(int n, std::span<const double> sizes, std::span<const double> fractions) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        sum += fractions[i] * std::log(sizes[i]);
    }
    double dm = std::exp(sum);
    dm = std::min(sizes[static_cast<std::size_t>(n - 1)], std::max(sizes[0], dm));
    if (!(dm > 1e-10)) {
        err_sub("find_geo_mean", " Error in dmean computation", 0);
        dm = 0.0;
    }
    return dm;
}

double find_sig_g(int n, std::span<const double> sizes, std::span<const double> fractions,
                  double Dg) {
    const double ln2 = 0.6931471824645996;  // ln 2 in single precision
    double sigma = 0.0;
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double l2 = std::log(sizes[i] / Dg) / ln2;
        sigma += fractions[i] * l2 * l2;
    }
    if (sigma < 0.5) sigma = 0.5;  // a sum that is not a number stays so
    if (!(sigma > 1e-10)) {
        err_sub("find_sig_g", "Error in sig_g computation", 0);
        sigma = 0.5;
    }
    return sigma;
}

namespace {

// The class size at which the cumulative (normalised) fraction reaches one
// half, or the coarsest class: the mixture size when the geometric mean
// cannot be formed.
double median_class_size(int nf, std::span<const double> frac, std::span<const double> d) {
    double total = 0.0;
    for (int k = 0; k < nf; ++k) total += frac[static_cast<std::size_t>(k)];
    double c = 0.0;
    for (int k = 0; k < nf; ++k) {
        c += frac[static_cast<std::size_t>(k)] / total;
        if (c >= 0.5) return d[static_cast<std::size_t>(k)];
    }
    return d[static_cast<std::size_t>(nf - 1)];
}

// The reference of one mixture: its size Dm, the mixture reference Shields
// stress and the form of the hiding exponent.
struct Reference {
    double Dm = 0.0;     // representative size of the mixture rules
    double tau_rm = 0.0; // reference Shields stress of the mixture
    double b_num = 0.0;  // 1 - c2
    double b_off = 0.0;  // offset of the hiding transition
    double b_div = 1.0;  // di / (b_div Dm) in the transition
    bool usable = false;
};

Reference wilcock_reference(int nf, std::span<const double> frac, std::span<const double> d,
                            double c1, double c2) {
    const ModelState& s = state();
    Reference ref;
    ref.Dm = find_geo_mean(nf, d, frac);
    if (ref.Dm <= 0.0) ref.Dm = median_class_size(nf, frac, d);
    double Fs = 0.0;
    for (int k = 0; k < nf; ++k)
        if (d[static_cast<std::size_t>(k)] <= s.d_sand_max) Fs += frac[static_cast<std::size_t>(k)];
    ref.tau_rm = c1 + 0.015 * std::exp(-20.0 * Fs);
    ref.b_num = 1.0 - c2;
    ref.b_off = 1.5f;
    ref.b_div = 1.0;
    ref.usable = ref.Dm > 0.0;
    return ref;
}

Reference gaeuman_reference(int nf, std::span<const double> frac, std::span<const double> d,
                            double c1, double c2) {
    Reference ref;
    ref.Dm = find_geo_mean(nf, d, frac);
    if (ref.Dm <= 0.0) ref.Dm = median_class_size(nf, frac, d);
    const double sigma = find_sig_g(nf, d, frac, ref.Dm);
    ref.tau_rm = c1 + 0.022f / (1.0 + std::exp(7.1f * (sigma - 1.66f)));
    ref.b_num = 1.0 - c2;
    ref.b_off = 1.9f;
    ref.b_div = 3.0;
    ref.usable = ref.Dm > 0.0;
    return ref;
}

// Shields stress of class di over its reference stress.
double class_phi(const Reference& ref, double tau, double gamma_sub, double di) {
    const double b = ref.b_num / (1.0 + std::exp(ref.b_off - di / (ref.b_div * ref.Dm)));
    const double tau_ri = ref.tau_rm * std::pow(di / ref.Dm, b - 1.0);
    return tau / (gamma_sub * di) / tau_ri;
}

void surface_based(const Reference& ref, int nf, std::span<const double> d, double Q, double B,
                   double tau, std::span<double> cap) {
    std::fill(cap.begin(), cap.end(), 0.0);
    if (!ref.usable) return;
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    const double scale = std::sqrt(s.grav) * std::pow(tau / s.gamma_w, 1.5) / sub * B / Q;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (d[i] < s.d_cohesive_max) continue;
        cap[i] = 14.0 * gg_wilcock(class_phi(ref, tau, s.gamma_w * sub, d[i])) * scale;
    }
}

// The mixture rules 1 to 4 and C with the Wilcock-Crowe function; prefix
// "WILCOCK" or "GAEUMAN" names the keywords.
void mixture(const Reference& ref, std::string_view ised, std::string_view prefix, int nf,
             std::span<const double> d, double V, double tau, double R, double B, double S,
             double Q, std::span<double> cap) {
    std::fill(cap.begin(), cap.end(), 0.0);
    if (!(tau > 0.0) || !ref.usable) return;  // no grain shear: nothing moves
    const ModelState& s = state();
    const double sub = s.sg - 1.0, L = s.d_sand_max;
    const double E = 0.05 * V * V * std::pow(s.gamma_w * R * S / tau, 1.5) / (s.grav * sub);
    const int rule = mixture_rule(ised, prefix);
    const double scale = std::sqrt(s.grav) * std::pow(tau / s.gamma_w, 1.5) / sub * B / Q;
    const bool fine_mix = ref.Dm < L;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di < s.d_cohesive_max) continue;
        const double G = gg_wilcock(class_phi(ref, tau, s.gamma_w * sub, di));
        const double W = 14.0 * G;
        const double Ei = E / di;
        const double C = G * std::max(14.0, Ei);
        const bool sand = di < L;
        cap[i] = mixture_rate(rule, sand, fine_mix, Ei, W, C) * scale;
    }
}

}  // namespace

void wilcock(int nf, std::span<const double> frac, std::span<const double> d, double Q, double B,
             double tau, double c1, double c2, std::span<double> cap) {
    surface_based(wilcock_reference(nf, frac, d, c1, c2), nf, d, Q, B, tau, cap);
}

void enghans_wilcock(std::string_view ised, int nf, std::span<const double> frac,
                     std::span<const double> d, double V, double tau, double R, double B,
                     double S, double Q, double c1, double c2, std::span<double> cap) {
    mixture(wilcock_reference(nf, frac, d, c1, c2), ised, "WILCOCK", nf, d, V, tau, R, B, S, Q,
            cap);
}

void gaeuman(int nf, std::span<const double> frac, std::span<const double> d, double Q, double B,
             double tau, double c1, double c2, std::span<double> cap) {
    surface_based(gaeuman_reference(nf, frac, d, c1, c2), nf, d, Q, B, tau, cap);
}

void enghans_gaeuman(std::string_view ised, int nf, std::span<const double> frac,
                     std::span<const double> d, double V, double tau, double R, double B,
                     double S, double Q, double c1, double c2, std::span<double> cap) {
    mixture(gaeuman_reference(nf, frac, d, c1, c2), ised, "GAEUMAN", nf, d, V, tau, R, B, S, Q,
            cap);
}

}  // namespace zephra
