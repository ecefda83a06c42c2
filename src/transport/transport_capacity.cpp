// Transport-capacity dispatcher: the keyword table, the inline total-load
// and sand equations, the grain-shear partition and the concentration limit.
#include "transport/transport_capacity.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "console/console.hpp"
#include "model/run_scratch.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"
#include "transport/erosion_vel.hpp"
#include "transport/meyer.hpp"
#include "transport/tube_columns.hpp"
#include "transport/transport_equations.hpp"

namespace zephra {

namespace {

// Warnings given once per run ("did not converge" of the fixed-pass loops).
struct TransportWarnings {
    // One flag per key, read and set by transport_warned_once; einstein_stress uses key 0 and
    // suspended_ref key 1.
    std::array<bool, 4> warned{};
};

using Span = std::span<const double>;

// The equations of the table.
enum class Eq {
    // Several keywords share one value; none marks a keyword that matches no entry of kTable.
    engelund, laursen, ackers, brownlie, yang, yangy, meyer, meyers, parker, parkert,
    parker_mix, wilcock, wilcockt, wilcock_mix, gaeuman, gaeumant, gaeuman_mix, wu, hyper,
    parkerh, none
};

struct Entry {
    const char* keyword;
    Eq eq;
};

// In the order of comparison.
constexpr Entry kTable[] = {
    {"ENGELUND", Eq::engelund}, {"LAURSEN", Eq::laursen},    {"LAURSENM", Eq::laursen},
    {"ACKERS", Eq::ackers},     {"ACKERSR", Eq::ackers},     {"BROWNLIE", Eq::brownlie},
    {"YANG73", Eq::yang},       {"YANG79", Eq::yang},        {"YANGY", Eq::yangy},
    {"MEYER", Eq::meyer},       {"MEYERS", Eq::meyers},      {"PARKER", Eq::parker},
    {"PARKERT", Eq::parkert},   {"PARKERC", Eq::parker_mix}, {"PARKERA", Eq::parker_mix},
    {"PARKER1", Eq::parker_mix}, {"PARKER2", Eq::parker_mix}, {"PARKER3", Eq::parker_mix},
    {"PARKER4", Eq::parker_mix}, {"WILCOCK", Eq::wilcock},   {"WILCOCKT", Eq::wilcockt},
    {"WILCOCKC", Eq::wilcock_mix}, {"WILCOCK1", Eq::wilcock_mix},
    {"WILCOCK2", Eq::wilcock_mix}, {"WILCOCK3", Eq::wilcock_mix},
    {"WILCOCK4", Eq::wilcock_mix}, {"GAEUMAN", Eq::gaeuman}, {"GAEUMANT", Eq::gaeumant},
    {"GAEUMANC", Eq::gaeuman_mix}, {"GAEUMAN1", Eq::gaeuman_mix},
    {"GAEUMAN2", Eq::gaeuman_mix}, {"GAEUMAN3", Eq::gaeuman_mix},
    {"GAEUMAN4", Eq::gaeuman_mix}, {"WU", Eq::wu},           {"HYPER", Eq::hyper},
    {"PARKERH", Eq::parkerh},
};

// Linear scan in kTable order; the first entry that keyword_is accepts decides.
Eq find_equation(std::string_view ised) {
    for (const Entry& e : kTable)
        if (keyword_is(ised, e.keyword)) return e.eq;
    return Eq::none;
}

// Everything the inline equations read, in model units.
struct Flow {
    // D is the mean depth A / B, filled in by transport_capacity.
    double R, V, A, B, S, nu, Q, D;
};

void engelund(const Flow& f, int nf, Span d, std::span<double> cap) {
    // A tiny V or Q would blow up the friction factor and the division by Q, so the capacities
    // keep the zeros the caller wrote.
    if (f.V <= 1e-10 || f.Q <= 1e-10) return;
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    const double tau = s.gamma_w * f.R * f.S;
    if (!(tau > 0.0)) return;  // no shear: nothing moves
    // Friction factor tau / (rho V^2 / 2).
    const double fric = tau / (0.5 * s.rho_water * f.V * f.V);
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di <= s.d_cohesive_max) continue;
        const double theta = tau / (s.gamma_w * sub * di);
        const double phi = 0.1f * std::pow(theta, 2.5) / fric;
        // The dimensionless rate times sqrt((sg - 1) g d^3) is a volume rate per unit width;
        // dividing by Q / B turns it into a concentration.
        cap[i] = phi * std::sqrt(sub * s.grav * di * di * di) * f.B / f.Q;
    }
}

void laursen(bool modified, const Flow& f, int nf, Span frac, Span dru, Span drl, Span d, Span w,
             double c1, double c2, bool si, std::span<double> cap) {
    const ModelState& s = state();
    const double ustar = std::sqrt(s.grav * f.R * f.S);
    const double tau0 = s.gamma_w * f.R * f.S;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, si);
    const double a = modified ? 8.0 : 6.9f, b = modified ? 0.15f : 0.085f;
    const double kk = modified ? 0.6f : 0.37f, e = modified ? 3.1f : 3.8f;
    // Grain shear from the velocity and d50 / R, never above the total shear tau0.
    const double tau_grain = std::min(
        s.rho_water * f.V * f.V / 58.0 * std::pow(d50 / f.R, static_cast<double>(0.3333333f)),
        tau0);
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di <= s.d_cohesive_max) continue;
        const double X = ustar / w[i];
        const double x = std::log(X);
        const double F = std::exp(0.25 * x + 2.25 + a * (1.0 - std::exp(-b * X)) -
                                  kk * std::exp(-(x - e) * (x - e)));
        const double r = di * ustar / (11.6f * f.nu);
        // For r <= 0.1, theta_c moves linearly from c1 at r = 0.1 to 0.016 at r = 0.03; e.g. r =
        // 0.03 gives exactly 0.016.
        const double theta_c = r > 0.1f ? c1 : c1 + (0.016f - c1) * (0.1f - r) / 0.07f;
        // With c2 > 0, the factor (d50 / di)^c2 raises the threshold of classes finer than d50 and
        // lowers it for coarser ones.
        const double tau_c = s.gamma_w * (s.sg - 1.0) * di * theta_c * std::pow(d50 / di, c2);
        const double excess = std::max(tau_grain / tau_c - 1.0, 0.0);
        if (excess > 0.0)
            cap[i] = 0.01f * F * std::pow(di / f.R, static_cast<double>(1.166667f)) * excess / s.sg;
    }
}

void brownlie(const Flow& f, int nf, Span frac, Span dru, Span drl, Span d, bool si,
              std::span<double> cap) {
    // A non-positive width or radius leaves all capacities at zero.
    if (!(f.B > 0.0) || !(f.R > 0.0)) return;
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, si);
    const double d84 = percentile_diameter(nf, frac, 0.84f, dru, drl, si);
    const double d16 = percentile_diameter(nf, frac, 0.16f, dru, drl, si);
    // Geometric spread; e.g. d84 / d50 = d50 / d16 = 2 gives sqrt(2), about 1.41.
    const double sigma = std::sqrt(0.5 * (d84 / d50 + d50 / d16));
    const double Fg = f.V / std::sqrt(sub * s.grav * d50);
    const double Rg = std::sqrt(sub * s.grav * d50 * d50 * d50) / f.nu;
    const double Y = std::pow(Rg, -0.6f);
    const double tau_o = 0.22f * Y + 0.06f * std::pow(10.0, -7.7f * Y);
    // Threshold grain Froude number; no class moves unless Fg exceeds it.
    const double Fgo = 4.596f * std::pow(tau_o, 0.5293f) /
                       (std::pow(f.S, 0.1405f) * std::pow(sigma, 0.1606f));
    if (!(Fg > Fgo)) return;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (d[i] <= s.d_cohesive_max) continue;
        // Parts per million by weight, divided by 1e6 and sg to give a volume fraction.
        cap[i] = 9022.0 * std::pow(Fg - Fgo, 1.978f) * std::pow(f.S, 0.6601f) *
                 std::pow(d[i] / f.R, 0.3301f) / s.sg / 1e6;
    }
}

// Yang's critical velocity ratio Vcr / w at the shear Reynolds number Re.
double yang_k(double Re, double re_top) {
    // Piecewise in Re: constant up to 1.2, logarithmic up to re_top, constant above.
    if (Re <= 1.2f) return 131.0;
    if (Re <= re_top) return 2.5 / (std::log10(Re) - 0.06f) + 0.66f;
    return 2.05f;
}

struct YangSet {
    double a0, a1, a2, b0, b1, b2;
    bool critical;  // Y carries the critical term - K S
};

void yang(int variant, const Flow& f, int nf, Span d, Span w, Span prev, std::span<double> cap) {
    // variant 0: YANG73, 1: YANG79, 2: YANGY
    const ModelState& s = state();
    double nu = f.nu, G = 1.0;
    // YANGY: the previous concentrations raise the viscosity and set G from the mixture density m;
    // e.g. Cs = 0 gives m = 1 and G = 1 / (sg - 1). Other variants keep nu and G = 1.
    if (variant == 2) {
        double Cs = 0.0;
        for (int k = 0; k < nf; ++k) Cs += prev[static_cast<std::size_t>(k)];
        const double m = 1.0 + (s.sg - 1.0) * Cs;
        nu = f.nu * std::exp(5.06f * Cs) / m;
        G = m / (s.sg - m);
    }
    // YANGY uses 72.2 as a double, the other variants its float rounding.
    const double re_top = variant == 2 ? 72.2 : static_cast<double>(72.2f);
    const double ustar = std::sqrt(s.grav * f.R * f.S);
    const double VS = f.V * f.S;
    const YangSet gravel = variant == 2
        ? YangSet{4.988f, 0.114f, 3.608f, 1.374f, 0.019f, 0.605f, true}
        : YangSet{6.681f, 0.633f, 4.816f, 2.784f, 0.305f, 0.282f, true};
    // YANG73's sand set subtracts the critical term K S; the sand set of YANG79 and YANGY does
    // not.
    const YangSet sand = variant == 0
        ? YangSet{5.435f, 0.286f, 0.457f, 1.799f, 0.409f, 0.314f, true}
        : YangSet{5.165f, 0.153f, 0.297f, 1.780f, 0.360f, 0.480f, false};
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di < s.d_cohesive_max) continue;
        const double K = yang_k(di * ustar / nu, re_top);
        const double L1 = std::log10(w[i] * di / nu), L2 = std::log10(ustar / w[i]);
        // Classes at or above d_sand_max take the gravel set.
        const YangSet& c = di >= s.d_sand_max ? gravel : sand;
        const double Y = G * VS / w[i] - (c.critical ? K * f.S : 0.0);
        // log10 needs Y > 0; a class whose unit stream power does not exceed its critical value
        // keeps zero.
        if (!(Y > 0.0)) continue;
        const double logct =
            c.a0 - c.a1 * L1 - c.a2 * L2 + (c.b0 - c.b1 * L1 - c.b2 * L2) * std::log10(Y);
        const double Ct = std::pow(10.0, logct);
        cap[i] = variant == 2 ? Ct * 1e-6 / s.sg : Ct / (1e6 * s.sg);
    }
}

// meyer fills every class first; cohesive classes are then zeroed and sand classes replaced by the
// power law, while coarser classes keep meyer's result.
void meyers(const Flow& f, int nf, Span d, std::span<double> cap) {
    const ModelState& s = state();
    const double sub = s.sg - 1.0;
    meyer(nf, d, f.Q, f.R, f.B, f.S, cap);
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double di = d[i];
        if (di <= s.d_cohesive_max) {
            cap[i] = 0.0;
        } else if (di <= s.d_sand_max) {
            const double theta = f.R * f.S / (sub * di);
            cap[i] = 0.05f * f.V * f.B * std::sqrt(di) * std::pow(theta, 1.5) /
                     (std::sqrt(s.grav * sub) * f.A);
        }
    }
}

void hyper(const Flow& f, int nf, Span frac, Span dru, Span drl, Span w, Span eta, Span rv,
           Span prev, double c1, double c2, bool si, std::span<double> cap) {
    const ModelState& s = state();
    double M = 0.0, Cs = 0.0;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // M sums frac eta rv; it bounds both the effective concentration and the total capacity
        // below.
        M += frac[i] * eta[i] * rv[i];
        Cs += prev[i];
    }
    const double Ce = std::max(0.0, std::min(Cs, M));
    // Relative submerged density in the mixture: Ce = 0 gives sg - 1, and a larger Ce lowers it.
    const double delta = s.sg / (1.0 + (s.sg - 1.0) * Ce) - 1.0;
    const double d50 = percentile_diameter(nf, frac, 0.5, dru, drl, si);
    // max(12 d50, D) keeps the log argument at least 2, and max(d50, D) keeps depths below d50
    // from shrinking the divisor.
    const double X = (0.0022f + Cs) * f.V * f.V * f.V *
                     std::log(std::max(12.0 * d50, f.D) / (6.0 * d50)) /
                     (0.4 * s.grav * delta * std::max(d50, f.D));
    double total = 0.0;
    for (int k = 0; k < nf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        cap[i] = c1 * std::pow(X / w[i], c2);
        total += frac[i] * cap[i];
    }
    // If the weighted total exceeds M, every class is divided by the same ratio; e.g. a total of
    // 2M halves each capacity.
    const double r = total / M;
    if (r > 1.0)
        for (int k = 0; k < nf; ++k) cap[static_cast<std::size_t>(k)] /= r;
}

// Prints the message, flushes the units and ends the run; never returns.
[[noreturn]] void brownlie_refused() {
    screen_line(fio::list_write("brownlie not working for metric"));
    units().flush_all();
    terminate_run(1);
}

}  // namespace

// Returns the previous flag and sets it, so only the first caller for a key sees false and writes
// its warning; key must lie in 0..3.
bool transport_warned_once(int key) {
    std::array<bool, 4>& warned = run_scratch().area<TransportWarnings>().warned;
    const auto k = static_cast<std::size_t>(key);
    const bool was = warned[k];
    warned[k] = true;
    return was;
}

double einstein_stress(double ks, double R, double V, double S) {
    if (!(R > 1e-10) || !(V > 1e-10)) return 0.0;
    const ModelState& s = state();
    double rp = 0.9 * R;
    for (int pass = 1; pass <= 60; ++pass) {
        // Shear velocity that makes the log law with roughness ks carry V at the current R'; est
        // is the R' this shear implies.
        const double u = V / (2.5 * std::log(12.27 * rp / ks));
        const double est = u * u / (s.grav * S);
        // Relaxed 0.7 new / 0.3 old and capped at R, so the grain shear never exceeds the total
        // shear.
        const double next = std::min(R, 0.7 * est + 0.3 * rp);
        const double change = std::abs(rp - next) / R;
        rp = next;
        if (change < 1e-4) break;
        // The warning comes at pass 50 while the loop runs on to 60; key 0 limits it to one per
        // run.
        if (pass == 50 && !transport_warned_once(0))
            err_sub("einstein_stress", "did not converge", 0);
    }
    return s.gamma_w * S * rp;
}

void transport_capacity(std::string_view ised, int nf, Span coef, Span frac, Span dru, Span drl,
                        Span d, Span w, Span eta, Span rv, double R, double V, double A,
                        double B, double S, double nu, double Q, Span prev_conc,
                        std::span<double> cap, bool l_si_units) {
    const Eq eq = find_equation(ised);
    // err_sub at level -1; the header states that an unknown keyword ends the run.
    if (eq == Eq::none) err_sub("transport_capacity", "wrong ised", -1);
    if (eq == Eq::brownlie && l_si_units) brownlie_refused();

    const ModelState& s = state();
    const Flow f{R, V, A, B, S, nu, Q, A / B};
    const double c1 = coef[0], c2 = coef[1], c3 = coef[2];
    const double tau_total = s.gamma_w * R * S;
    // Grain shear from einstein_stress with roughness twice the p-th percentile diameter: D90 for
    // the Parker forms, D65 for Wilcock and Gaeuman.
    auto grain = [&](double p) {
        return einstein_stress(2.0 * percentile_diameter(nf, frac, p, dru, drl, l_si_units), R, V,
                               S);
    };
    // Zero-filled first: each equation writes only the classes it moves, so skipped classes report
    // zero.
    std::fill(cap.begin(), cap.end(), 0.0);
    switch (eq) {
        case Eq::engelund: engelund(f, nf, d, cap); break;
        case Eq::laursen:
            // LAURSEN and LAURSENM share Eq::laursen; the keyword picks the coefficient set, and
            // for Yang YANG79 picks variant 1 and YANG73 variant 0.
            laursen(keyword_is(ised, "LAURSENM"), f, nf, frac, dru, drl, d, w, c1, c2, l_si_units,
                    cap);
            break;
        case Eq::ackers:
            ackers(ised, frac, d, dru, drl, V, f.D, R, S, c2, nu, cap, nf, l_si_units);
            break;
        case Eq::brownlie: brownlie(f, nf, frac, dru, drl, d, l_si_units, cap); break;
        case Eq::yang: yang(keyword_is(ised, "YANG79") ? 1 : 0, f, nf, d, w, prev_conc, cap); break;
        case Eq::yangy: yang(2, f, nf, d, w, prev_conc, cap); break;
        case Eq::meyer: meyer(nf, d, Q, R, B, S, cap); break;
        case Eq::meyers: meyers(f, nf, d, cap); break;
        case Eq::parker:
            // The surface-based forms take grain shear; PARKERT, WILCOCKT and GAEUMANT take the
            // total depth-slope shear.
            parker(frac, dru, drl, d, grain(0.9), B, Q, c1, c2, cap, nf, l_si_units);
            break;
        case Eq::parkert:
            parker(frac, dru, drl, d, tau_total, B, Q, c1, c2, cap, nf, l_si_units);
            break;
        case Eq::parker_mix:
            enghans_parker(ised, nf, dru, drl, frac, d, V, R, Q, B, S, grain(0.9), c1, c2, c3,
                           cap, l_si_units);
            break;
        case Eq::wilcock: wilcock(nf, frac, d, Q, B, grain(0.65), c1, c2, cap); break;
        case Eq::wilcockt: wilcock(nf, frac, d, Q, B, tau_total, c1, c2, cap); break;
        case Eq::wilcock_mix:
            enghans_wilcock(ised, nf, frac, d, V, grain(0.65), R, B, S, Q, c1, c2, cap);
            break;
        case Eq::gaeuman: gaeuman(nf, frac, d, Q, B, grain(0.65), c1, c2, cap); break;
        case Eq::gaeumant: gaeuman(nf, frac, d, Q, B, tau_total, c1, c2, cap); break;
        case Eq::gaeuman_mix:
            enghans_gaeuman(ised, nf, frac, d, V, grain(0.65), R, B, S, Q, c1, c2, cap);
            break;
        case Eq::wu:
            wu_mixture(nf, dru, drl, frac, w, d, V, S, R, A, B, tau_total, c1, c2, cap);
            break;
        case Eq::hyper:
            hyper(f, nf, frac, dru, drl, w, eta, rv, prev_conc, c1, c2, l_si_units, cap);
            break;
        case Eq::parkerh: {
            double Cs = 0.0;
            // PARKERH passes the summed previous concentration of all classes.
            for (int k = 0; k < nf; ++k) Cs += prev_conc[static_cast<std::size_t>(k)];
            parker_high(frac, dru, drl, d, tau_total, B, Q, c1, c2, c3, Cs, eta, cap, nf,
                        l_si_units);
            break;
        }
        case Eq::none: break;
    }

    // The weighted total may not exceed 0.99 conc_max; the class ratios stay.
    double total = 0.0;
    for (int k = 0; k < nf; ++k)
        total += frac[static_cast<std::size_t>(k)] * cap[static_cast<std::size_t>(k)];
    const double ratio = total / (0.99 * s.conc_max);
    // Scales every class by one ratio so the total lands exactly on 0.99 conc_max; e.g. a total of
    // 0.2 with conc_max 0.1 gives a ratio of about 2.02.
    if (ratio > 1.0)
        for (int k = 0; k < nf; ++k) cap[static_cast<std::size_t>(k)] /= ratio;
}

namespace {

// Only declared; it serves as the template argument that selects this routine's storage in
// tube_columns.
struct TubeVectors;  // owner of the class vectors of transport_capacity_of_state

}  // namespace

void transport_capacity_of_state(int r, int i, int j, const hyd_prop& P,
                                 std::span<const double> ws, std::span<double> cap) {
    ModelState& s = state();
    const int nf = s.nf;
    // The fifth column holds the 10 coefficients of the equation.
    TubeColumns<TubeVectors>& t = tube_columns<TubeVectors>(std::max(nf, 10), 5);
    auto frac = t.column(1, nf), eta = t.column(2, nf), rv = t.column(3, nf),
         prev = t.column(4, nf), coef = t.column(5, 10);
    // Model-state accessors number classes from 1; the columns are 0-based.
    for (int m = 1; m <= nf; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        frac[k] = s.pn_tube(i, j, m);
        eta[k] = s.eta_tube(i, j, m);
        rv[k] = s.rel_sed_vel(i, j, m);
        prev[k] = s.pconc(i, j, m);
    }
    for (int c = 1; c <= 10; ++c) coef[static_cast<std::size_t>(c - 1)] = s.eq_coef(c, r);
    const auto n = static_cast<std::size_t>(nf);
    // Views of nf consecutive class values starting at class 1.
    Span dru{&s.dru(1), n}, drl{&s.drl(1), n}, d{&s.d(1), n};
    // Velocity, slope and discharge enter as magnitudes, so the flow direction does not change the
    // capacity.
    transport_capacity(s.ised(r), nf, coef, frac, dru, drl, d, ws.first(n), eta, rv, P.hydrad,
                       std::abs(P.vel), P.area, P.topw, std::abs(P.fslope), s.nu_water,
                       std::abs(P.q), prev, cap.first(n), s.l_si_units);
}

}  // namespace zephra
