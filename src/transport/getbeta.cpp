// Non-equilibrium factors: Rouse number, velocity ratios and Peclet number
// of an exponential concentration profile per size class.
#include "transport/getbeta.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/model_state.hpp"
#include "support/units.hpp"
#include "transport/tube_columns.hpp"

namespace zephra {

void getbeta(std::span<double> frac_susp, std::span<double> vel_ratio,
             std::span<double> conc_ratio, std::span<const double> pn,
             std::span<const double> eta, std::span<const double> ws, double conc_total,
             std::span<const double> d, double hydrad, double ustar, double vel,
             double theta_crit, int nf, int trace_count) {
    const ModelState& s = state();
    const auto n = static_cast<std::size_t>(nf);
    // Each ratio starts at 1, which cohesive classes, non-settling classes and a tube at rest
    // keep.
    std::fill_n(frac_susp.begin(), n, 1.0);
    std::fill_n(vel_ratio.begin(), n, 1.0);
    std::fill_n(conc_ratio.begin(), n, 1.0);
    const double kappa = 0.4, nu = s.nu_water, sg = s.sg, g = s.grav;
    // The radius is floored at 0.001 for the viscous corrections. u_e adds nu / (kappa R) to ustar
    // and U_e adds nu / R to the speed, so neither is zero in still water.
    const double R = std::max(0.001, hydrad);
    const double u_e = ustar + nu / (kappa * R);
    const double U_e = std::abs(vel) + nu / R;
    double S = 0.0;
    for (std::size_t m = 0; m < n; ++m) S += pn[m] * eta[m];
    // Ct is the smaller of conc_total and a fixed fraction of the bed solids S. mu_r = (1 -
    // Ct/S)^(-2.5 S), or 1 for a bed without solids.
    const double Ct = std::min(0.949999988079071 * S, conc_total);
    const double mu_r = S > 0.0 ? std::pow(1.0 - Ct / S, -2.5 * S) : 1.0;

    if (ustar > 1e-10 && std::abs(vel) > 1e-10 && hydrad > 1e-10) {
        // F is ustar^2 over g theta_crit times the grain's submerged weight in the mixture, so T =
        // F / d below is the transport stage of class m.
        const double F = ustar * ustar / (g * theta_crit * (sg - (1.0 + (sg - 1.0) * Ct)));
        for (std::size_t m = 0; m < n; ++m) {
            if (ws[m] <= 1e-10 || d[m] <= s.d_cohesive_max) continue;
            const double eps =
                0.10000000149011612 * hydrad * ustar / ((1.0 - Ct) * (1.0 - Ct)) + nu +
                1.7999999523162842 * ustar * ustar *
                    (1.0 + Ct * (7.599999904632568 * mu_r + 1.0 / ((1.0 - Ct) * sg))) * ws[m] /
                    (g * (sg - 1.0));
            // The Peclet number is clamped to 0.01..100. conc_ratio is (1 - e^-P) / P, but not
            // below min(1, 2d/R); P = 2 gives 0.865 / 2 = 0.43.
            const double P = std::clamp(hydrad * ws[m] / eps, 0.01, 100.0);
            conc_ratio[m] = std::max(std::min(1.0, 2.0 * d[m] / R), (1.0 - std::exp(-P)) / P);
            const double vs = 1.0 + (ustar / (kappa * U_e)) *
                                        (1.0 - std::exp(2.700000047683716 *
                                                        std::min(0.95, kappa * ws[m] / u_e)));
            const double T = F / d[m];
            const double vb = 1.100000023841858 * std::sqrt((sg - 1.0) * g * d[m]) *
                              std::pow(T, 0.6700000166893005) *
                              (1.0 - std::exp(-std::min(20.0, 5.0 * T))) / U_e;
            // The larger of the bed-load estimate vb and the suspended estimate vs (at least
            // 0.05), capped at 1.
            vel_ratio[m] = std::min(1.0, std::max(vb, std::max(vs, 0.05)));
            // Z is the Rouse number, limited to 20 inside exp. frac_susp = 2.5 e^-Z, capped at 1,
            // so Z below about 0.92 counts as fully suspended.
            const double Z = ws[m] / (kappa * u_e);
            frac_susp[m] = std::min(1.0, 2.5 * std::exp(-std::min(20.0, Z)));
        }
    }
    if (trace_count > 0) units().write_list(2, "exit  GETBETA---many times");
}

namespace {
struct GetbetaVectors;  // owner of the class vectors of getbeta_of_state
}  // namespace

void getbeta_of_state(int i, int j, const hyd_prop& P, std::span<const double> ws,
                      std::span<double> frac_susp, int idebug) {
    ModelState& s = state();
    const int nf = s.nf;
    TubeColumns<GetbetaVectors>& v = tube_columns<GetbetaVectors>(nf, 4);
    const auto n = static_cast<std::size_t>(nf);
    std::span<double> pn = v.column(1, nf), eta = v.column(2, nf), vr = v.column(3, nf),
                      cr = v.column(4, nf);
    double conc_total = 0.0;
    for (int m = 1; m <= nf; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        pn[k] = s.pn_tube(i, j, m);
        eta[k] = s.eta_tube(i, j, m);
        conc_total += s.pconc(i, j, m);
    }
    getbeta(frac_susp, vr, cr, pn, eta, ws, conc_total, std::span<const double>(&s.d(1), n),
            P.hydrad, P.ustar, P.vel, static_cast<double>(0.03f), nf, idebug + 2 - i - j);
    for (int m = 1; m <= nf; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        s.rel_sed_conc(i, j, m) = vr[k];
        s.rel_sed_vel(i, j, m) = cr[k];
    }
}

}  // namespace zephra
