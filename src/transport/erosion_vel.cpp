// Erosion and deposition coefficients, and critical shear stresses and
// consolidation increments of cohesive layers.
#include "transport/erosion_vel.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "console/console.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"
#include "transport/tube_columns.hpp"

namespace zephra {

namespace {

// Model time (h) of the last consolidation update: the run's start time
// until the first update.
double& cc_last_update() {
    // The clock lives in the run's scratch area, so it persists across calls within one run. The
    // first access seeds it with the run's start time, so the first consolidation update waits
    // until more than 48 h of model time have passed since the start.
    ConsolidationClock& c = run_scratch().area<ConsolidationClock>();
    if (!c.started) {
        c.last_update = state().t_start;
        c.started = true;
    }
    return c.last_update;
}

struct ErosionVectors;  // owner of the class vectors of erosion_vel_of_state

// Declared never to return, so erosion_vel relies on screen_fatal to end the run when a cohesive
// class appears while has_fines is not 1.
[[noreturn]] void no_clay_transport() {
    const std::string lines[2] = {fio::list_write("no such clay transport"),
                                  fio::list_write("exiting....")};
    screen_fatal(lines);
}

}  // namespace

void erosion_vel(std::span<const double> conc, std::span<const double> ws,
                 std::span<const double> cap, std::span<const double> pn,
                 std::span<const double> eta, std::span<const double> rel,
                 std::span<const double> frac_susp, std::span<const double> d,
                 std::span<double> ero, std::span<double> dep, double len_bed,
                 const sed_parm_record& sp, double tau, double q, double area, double topw,
                 double dts, int nf, int n_cohesive, int has_fines, int sed_method,
                 bool l_si_units) {
    const ModelState& s = state();
    const auto n = static_cast<std::size_t>(nf);
    // Both outputs are cleared first, so an early return (top width or area below 1e-10) and a
    // cohesive class whose stress falls in no branch below both report no exchange.
    std::fill_n(ero.begin(), n, 0.0);
    std::fill_n(dep.begin(), n, 0.0);
    if (topw < 1e-10 || area < 1e-10) return;

    // The stress is floored at 1e-10, so a zero or negative tau gives a small positive shear
    // velocity instead of a NaN from the root.
    const double ustar = std::sqrt(std::max(tau, 1e-10) / s.rho_water);
    // Mean depth is area / topw, and unit discharge is |q| / topw; the sign of q is dropped, so
    // the coefficients do not depend on flow direction.
    const double h = area / topw;
    const double qu = std::abs(q) / topw;
    // S1 is the solids content of the top layer (share pn times solids fraction eta, summed) and
    // S2 the total concentration. Ct is the smaller of S2 and a fixed fraction of S1, and om = 1 -
    // Ct divides the entrainment term below.
    double S1 = 0.0, S2 = 0.0;
    for (std::size_t m = 0; m < n; ++m) {
        S1 += pn[m] * eta[m];
        S2 += conc[m];
    }
    const double Ct = std::min(0.949999988079071 * S1, S2);
    const double om = 1.0 - Ct;
    // Erosion rates are weights per area and hour; over the specific weight
    // of the grains they become volumes, and in SI units grav turns the
    // kilograms of the rate constants into newtons.
    const double to_volume = 1.0 / 3600.0 / (s.sg * s.gamma_w) * (l_si_units ? s.grav : 1.0);

    for (std::size_t m = 0; m < n; ++m) {
        // Cohesive thresholds are tested in order: below tau_dep_full gives full deposition, below
        // tau_dep_part partial deposition, above tau_ero_mass mass erosion, and above tau_ero_surf
        // surface erosion. Example: tau_dep_full = 0.1 and tau = 0.05 give dep = 0.5 ws.
        if (d[m] < s.d_cohesive_max) {
            if (has_fines != 1) no_clay_transport();
            if (tau < sp.tau_dep_full) {
                dep[m] = ws[m] * std::max(0.0, 1.0 - tau / std::max(1e-7, sp.tau_dep_full));
            } else if (tau < sp.tau_dep_part) {
                const double Cs = std::max(1e-10, S2);
                // Partial deposition falls to 0 once S2 is at or below conc_eq_part scaled by 1 /
                // (sg 1000). The 1e-10 floor keeps the division finite in clear water.
                const double f = std::max(0.0, 1.0 - (sp.conc_eq_part / s.sg / 1000.0) / Cs);
                dep[m] = (1.0 - tau / std::max(1e-7, sp.tau_dep_part)) * ws[m] * f;
            } else if (tau > sp.tau_ero_mass) {
                // A zero mass-erosion threshold is floored like the
                // deposition thresholds, so the relative excess stays finite.
                ero[m] = ((tau - sp.tau_ero_mass) * sp.ero_rate_mass /
                              std::max(1e-7, sp.tau_ero_mass) +
                          sp.ero_rate_surf) *
                         to_volume;
            } else if (tau > sp.tau_ero_surf) {
                // Surface erosion rises linearly from 0 at tau_ero_surf to ero_rate_surf at
                // tau_ero_mass, where the mass branch starts from that same value. Halfway between
                // the two stresses gives half of ero_rate_surf before to_volume.
                ero[m] = (tau - sp.tau_ero_surf) * sp.ero_rate_surf /
                         (sp.tau_ero_mass - sp.tau_ero_surf) * to_volume;
            }
            // Cohesive classes skip the non-cohesive exchange below.
            continue;
        }
        // A class scours when its capacity, weighted by its top-layer share pn, exceeds its
        // concentration scaled by rel, and only in a tube that carries flow.
        const bool scours = pn[m] * cap[m] > rel[m] * conc[m] && qu > 1e-10;
        double x = 0.0, a = sp.ALPHAD;
        if (scours) {
            // Entrainment rate E is a turbulent term in ustar enhanced by 1 / om^2, plus a
            // settling term in ws over the larger of twice the grain size and the depth. x is E
            // capped at 0.5 h / dts.
            const double E =
                0.07000000029802322 * ustar / (om * om) +
                (1.0 + Ct * (1.0 / (om * s.sg) + 8.0)) * 1.5 * ustar * ustar * ws[m] /
                    (s.grav * (s.sg - 1.0)) / std::max(2.0 * d[m], h);
            x = std::min(0.5 * h / dts, E);
            // Scouring classes use ALPHAS instead of ALPHAD, both in the suspended length and in
            // the entrainment floor.
            a = sp.ALPHAS;
        }
        // The bed-load share travels the larger of d and len_bed, and the suspended share qu / (a
        // ws), which keeps at least 0.001. Example: frac_susp = 0.5, len_bed = 2, qu = 1, a = 1,
        // ws = 0.01 give L = 1 + 50 = 51 and dep = ero = 1/51.
        double L = (1.0 - frac_susp[m]) * std::max(d[m], len_bed) +
                   std::max(0.001, frac_susp[m]) * qu / (a * ws[m]);
        L = std::max(L, 1e-10);
        dep[m] = qu / L;
        ero[m] = qu / L;
        // For a scouring class ero is raised to at least x frac_susp a. ero is then scaled by cap,
        // while dep is scaled by rel only when sed_method is above 1.
        if (scours) ero[m] = std::max(ero[m], x * frac_susp[m] * a);
        ero[m] *= cap[m];
        if (sed_method > 1) dep[m] *= rel[m];
    }

    // The cohesive limit applies only with fines and when the cohesive share Fc of the top layer
    // exceeds ER_LIM.
    if (has_fines <= 0) return;
    double Fc = 0.0;
    for (std::size_t m = 0; m < n; ++m)
        if (d[m] < s.d_cohesive_max) Fc += pn[m];
    if (Fc <= sp.ER_LIM) return;
    // The first n_cohesive classes (clamped to 0..nf) give the pn-weighted mean erosion Ec. For
    // each later class, Ec plus its deposition dep conc, divided by its share pn, caps its
    // erosion. Example: Ec = 0.002, dep conc = 0 and pn = 0.4 cap ero at 0.005.
    const auto nc = static_cast<std::size_t>(std::clamp(n_cohesive, 0, nf));
    double num = 0.0, den = 0.0;
    for (std::size_t m = 0; m < nc; ++m) {
        num += pn[m] * ero[m];
        den += pn[m];
    }
    // No cohesive material among the first classes: it releases nothing.
    const double Ec = den > 0.0 ? num / den : 0.0;
    for (std::size_t m = nc; m < n; ++m)
        ero[m] = std::min(ero[m], (dep[m] * conc[m] + Ec) / std::max(pn[m], 1e-10));
}

// Gathers the tube's class vectors from the state, replaces the section's critical stresses with
// the tube's own, and passes the depth times sat_item5 as len_bed.
void erosion_vel_of_state(int i, int j, const hyd_prop& P, std::span<const double> ws,
                          std::span<const double> cap, std::span<const double> frac_susp,
                          std::span<double> ero, std::span<double> dep, double dts) {
    ModelState& s = state();
    const int nf = s.nf;
    // Class vectors of the tube, gathered without allocating.
    TubeColumns<ErosionVectors>& v = tube_columns<ErosionVectors>(nf, 4);
    const auto n = static_cast<std::size_t>(nf);
    std::span<double> conc = v.column(1, nf), pn = v.column(2, nf), eta = v.column(3, nf),
                      rel = v.column(4, nf);
    // State accessors count classes from 1 and the spans from 0, hence k = m - 1.
    for (int m = 1; m <= nf; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        conc[k] = s.conc(i, j, m);
        pn[k] = s.pn_tube(i, j, m);
        eta[k] = s.eta_tube(i, j, m);
        rel[k] = s.rel_sed_conc(i, j, m);
    }
    // A copy, so setting the tube's stresses leaves sed_parm(i) of the state unchanged.
    sed_parm_record sp = s.sed_parm(i);
    sp.tau_ero_surf = s.tau_ero_surf_tube(i, j);
    sp.tau_ero_mass = s.tau_ero_mass_tube(i, j);
    // The diameters are read as nf contiguous values starting at d(1).
    erosion_vel(conc, ws, cap, pn, eta, rel, frac_susp, std::span<const double>(&s.d(1), n), ero,
                dep, P.hdepth * sp.sat_item5, sp, P.tau, P.q, P.area, P.topw, dts, nf,
                s.n_cohesive, s.has_fines, s.sed_method, s.l_si_units);
}

void critical_cohesive(const FArray<double, 4>& eta, const FArray<std::int32_t, 1>& ity_sess,
                       const FArray<std::int32_t, 1>& ity_ser, FArray<double, 4>& consol_inc,
                       FArray<sed_parm_record, 1>& sed_parm,
                       FArray<double, 2>& tau_ero_surf_tube, FArray<double, 2>& tau_ero_mass_tube,
                       double tt, int nf, int n_cohesive, const FArray<std::int32_t, 1>& locriv,
                       const FArray<std::int32_t, 1>& nsta, int nriv,
                       const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& nlay,
                       int maxtube, int nxc, int maxlay, bool l_si_units,
                       std::int32_t& consol_flag) {
    (void)nf;
    (void)nxc;
    (void)maxlay;
    const ModelState& s = state();
    // The flag and increments are reset on every call, so a call that does not reach the update
    // reports no consolidation.
    consol_flag = 0;
    consol_inc.fill(0.0);
    // Without cohesive classes every critical stress, in the records and in both tube arrays,
    // becomes 1. The call then returns before the consolidation clock is read.
    if (n_cohesive <= 0) {
        for (sed_parm_record& p : sed_parm) p.tau_ero_surf = p.tau_ero_mass = 1.0;
        tau_ero_surf_tube.fill(1.0);
        tau_ero_mass_tube.fill(1.0);
        return;
    }

    for (int r = 1; r <= nriv; ++r) {
        // Sections of river r run from locriv(r) to locriv(r) + nsta(r) - 1. Tubes beyond maxtube
        // are ignored, and the main channel is tube 2 when there are at least three tubes,
        // otherwise tube 1.
        const int first = locriv(r), last = locriv(r) + nsta(r) - 1;
        const int ntube = std::min(nstube(r), maxtube);
        const int main_tube = ntube >= 3 ? 2 : 1;
        for (int j = 1; j <= ntube; ++j) {
            for (int i = first; i <= last; ++i) {
                sed_parm_record& p = sed_parm(i);
                const double* c = p.cer_coef.v.data();
                // Start from the section record, so a river with neither flag set to 1 copies
                // these values unchanged into every tube.
                double surf = p.tau_ero_surf, mass = p.tau_ero_mass;
                if (ity_sess(r) == 1 || ity_ser(r) == 1) {
                    // Wet bulk density of the cohesive part of the top layer.
                    double eta_mean = 0.0;
                    // eta_mean averages the cohesive solids fractions of layer 1, and rho mixes
                    // grain and water by it. Example: sg = 2.65, rho_water = 1000 and eta_mean =
                    // 0.5 give 1325 + 500 = 1825, or 1.825 in SI.
                    for (int m = 1; m <= n_cohesive; ++m) eta_mean += eta(i, j, 1, m);
                    eta_mean /= n_cohesive;
                    double rho = s.sg * s.rho_water * eta_mean + (1.0 - eta_mean) * s.rho_water;
                    rho = l_si_units ? rho / 1000.0 : rho * 32.16;
                    if (ity_sess(r) == 1)
                        surf = c[0] * std::pow(std::max(1e-5, rho - c[3]), c[1]) + c[2];
                    // The mass stress is linear in rho but kept just above the surface stress,
                    // which keeps the divisor tau_ero_mass - tau_ero_surf of erosion_vel positive.
                    if (ity_ser(r) == 1)
                        mass = std::max(surf + 9.999999747378752e-06, c[4] * rho + c[5]);
                }
                tau_ero_surf_tube(i, j) = surf;
                tau_ero_mass_tube(i, j) = mass;
            }
        }
        // The section's record keeps the main channel's values (after all
        // tubes, so that the other tubes read the input values above).
        for (int i = first; i <= last && ntube > 0; ++i) {
            sed_parm(i).tau_ero_surf = tau_ero_surf_tube(i, main_tube);
            sed_parm(i).tau_ero_mass = tau_ero_mass_tube(i, main_tube);
        }
    }

    // The update runs only when more than 48 h have passed; the negated test also skips a NaN tt.
    // The clock moves to tt before the increments, so the next update comes at least 48 h later.
    double& last_update = cc_last_update();
    if (!(tt - last_update > 48.0)) return;
    consol_flag = 1;
    const double dt = tt - last_update;
    last_update = tt;
    for (int r = 1; r <= nriv; ++r) {
        const int ntube = std::min(nstube(r), maxtube);
        for (int j = 1; j <= ntube; ++j)
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                const sed_parm_record& p = sed_parm(i);
                for (int k = 1; k <= nlay(i); ++k)
                    for (int m = 1; m <= n_cohesive; ++m) {
                        // Each cohesive solids fraction moves toward etaC_f, never past it and
                        // never down. Example: gap 0.1, consol_rate 0.001 and dt 50 give
                        // min(0.005, 0.1) = 0.005; an eta already above etaC_f gives 0.
                        const double gap = p.etaC_f - eta(i, j, k, m);
                        consol_inc(i, j, k, m) =
                            std::max(0.0, std::min(dt * p.consol_rate * gap, gap));
                    }
            }
    }
}

void critical_cohesive_of_state(double tt, FArray<double, 4>& consol_inc,
                                std::int32_t& consol_flag) {
    ModelState& s = state();
    // The state's sed_parm and tube stress arrays are updated in place.
    critical_cohesive(s.eta, s.ity_sess, s.ity_ser, consol_inc, s.sed_parm, s.tau_ero_surf_tube,
                      s.tau_ero_mass_tube, tt, s.nf, s.n_cohesive, s.locriv, s.nsta, s.nriv,
                      s.nstube, s.nlay, s.maxtube, s.nxc, s.maxlay, s.l_si_units, consol_flag);
}

}  // namespace zephra
