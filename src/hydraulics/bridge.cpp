#include "hydraulics/bridge.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "hydraulics/conditions.hpp"
#include "model/bridge_slots.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Areas, widths and heads not above this count as zero.
constexpr double tiny = 1e-10;

// 1/x, or 0 for a quantity that counts as zero (a dry side contributes no
// derivative term instead of an infinite one).
double inv(double x) { return x > tiny ? 1.0 / x : 0.0; }

// Converting the overflow coefficient from English to SI units.  The law
// Q = C L H^1.5 gives, in feet, Q_ft = C_us L_ft H_ft^1.5 (C_us in ft^0.5/s).
// With L_ft = L_m / 0.3048, H_ft = H_m / 0.3048 and Q_m = 0.3048^3 Q_ft:
//   Q_m = C_us 0.3048^3 / 0.3048^2.5 L_m H_m^1.5 = C_us sqrt(0.3048) L_m H_m^1.5,
// so C_si = sqrt(0.3048) C_us (about C_us / 1.81).  The factor is
// sqrt(g_SI / g_US) for one physical gravity (9.80665 m/s^2 = 32.174 ft/s^2).
// The head inside the coefficient law (H^0.015) is taken in feet as well.
constexpr double foot = 0.3048;
const double si_weir_factor = std::sqrt(foot);

// Wetted area of the opening below the level zr: trapezoids of the table's
// rows, partly filled up to zr; above the top row the full opening.  Only
// rows 1..npts are read.
double opening_area(const FArray<double, 1>& xtab, const FArray<double, 1>& ytab, int npts,
                    double zr) {
    double area = 0.0;
    for (int k = 1; k <= npts - 1; ++k) {
        if (xtab(k) > zr) break;
        const double dz = std::max(0.0, std::min(xtab(k + 1) - xtab(k), zr - xtab(k)));
        area += 0.5 * (ytab(k) + ytab(k + 1)) * dz;
    }
    return area;
}

// Reduction of a weir's discharge by the tailwater: r is the downstream over
// the upstream head on the crest.
double submergence_factor(double r) {
    if (r <= 0.76f) return 1.0;
    const double e = r - 0.76f;
    if (r <= 0.96f) return 1.0 - e * e * e * (10.0 + 133.0 * (r - 0.78f));
    return 1.0 - e * e * e * (34.0 + 400.0 * (r - 0.96f));
}

}  // namespace

void bridge(const FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
            const FArray<double, 1>& ytab, int npts, double zu, double Au, double Ru, double Tu,
            double Sfu, double zd, double Ad, double Rd, double Td, double Sfd, double Lr,
            double f, double& q, double& dq_dAu, double& dq_dAd, int idebug) {
    const ModelState& s = state();

    // The opening fills up to the downstream water surface once that
    // reaches the opening, else to the upstream one.
    double Ao = 0.0;
    if (npts >= 2) {
        const double zr = zd > xtab(1) + tiny ? zd : zu;
        Ao = opening_area(xtab, ytab, npts, zr);
    }

    if (Ao > 0.0) {
        const double inv_Au = inv(Au);
        const double inv_Tu = inv(Tu);
        const double inv_Td = inv(Td);

        // Coefficient of the pressure flow, reduced as the upstream water
        // rises above the top of the opening; it never turns negative.
        const double x = (zu - xtab(npts)) * Tu * inv_Au;
        double Cq = coef(bridge_slot::pressure_coef);
        if (x > 0.09f) Cq = std::max(0.0, coef(bridge_slot::pressure_coef) * (1.09f - x));

        // Energy difference across the bridge.
        const double Vu = q * inv_Au;
        const double dH = zu - zd - 0.5 * (Sfu + Sfd) * Lr * f + Vu * Vu / (2.0 * s.grav);

        // Root of the energy difference, linear near zero.  For dH <= 0
        // there is no flow; its derivative mirrors the positive side so it
        // stays bounded by 1/eps instead of growing without bound at dH = 0.
        const double eps = 0.2f * s.grav / 32.2f;
        double root = 0.0;
        double droot = 0.0;
        if (dH > eps * eps) {
            root = std::sqrt(dH);
            droot = 0.5 / root;
        } else if (dH > 0.0) {
            root = dH / eps;
            droot = 1.0 / eps;
        } else {
            droot = -dH > eps * eps ? 0.5 / std::sqrt(-dH) : 1.0 / eps;
        }

        q = s.sqrt2g * f * Ao * Cq * root;

        // Derivatives with the coefficient and the opening area held fixed.
        const double P = s.sqrt2g * f * Ao * Cq * droot;
        dq_dAu = P * (inv_Tu + (5.0 - 4.0 * Ru * inv_Tu) * (Sfu * Lr * f * inv_Au) / 3.0 -
                      Vu * Vu * inv_Au / s.grav);
        dq_dAd = P * (-inv_Td + (5.0 - 4.0 * Rd * inv_Td) * (Sfd * Lr * f * inv(Ad)) / 3.0);

        // Overflow sections: broad-crested weirs over the deck and the
        // approaches, each only when its crest elevation is positive.
        for (int sec = 0; sec < bridge_slot::overflow_sections; ++sec) {
            const double zc = coef(bridge_slot::overflow_crest(sec));
            const double L = coef(bridge_slot::overflow_length(sec));
            const double W = coef(bridge_slot::overflow_breadth(sec));
            if (zc <= 0.0) continue;
            const double h = zu - zc;
            const double xw = h / W;
            if (!(xw > 0.0)) continue;
            const double S = submergence_factor((zd - zc) / h);
            double Cw;
            if (xw <= 0.15f) {
                const double h_ft = s.l_si_units ? h / foot : h;
                Cw = 3.02f * std::pow(h_ft, static_cast<double>(0.015f));
            } else {
                Cw = 3.06f + 0.27f * (xw - 0.15f);
            }
            if (s.l_si_units) Cw *= si_weir_factor;
            const double sqrt_h = std::sqrt(h);
            q += f * L * Cw * S * h * sqrt_h;
            // d(q)/d(zu) = 1.5 f L Cw S sqrt(h), and dAu = Tu dzu.
            dq_dAu += 1.5 * f * L * Cw * S * sqrt_h * inv_Tu;
        }
    }

    if (idebug > 0) units().write_list(2, "exit  BRIDGE");
}

double bridge_search_top(std::span<const double> bottom, int npt) {
    double top = std::numeric_limits<double>::lowest();
    for (int k = 1; k <= npt; ++k) top = std::max(top, bottom[static_cast<std::size_t>(k - 1)]);
    return top + 40.0;
}

}  // namespace zephra

// --- Relations with the flow solvers --------------------------------------------

namespace zephra {

namespace {

// Bisection on the discharge the bridge passes at the trial upstream water
// surface.
Relation bridge_step(const StepStageCall& c) {
    series_type& bc = c.bc;
    const SectionGeometry& geo = c.geo;
    const int i = c.i;
    hyd_prop4& u = c.u;
    hyd_prop& U = u(4);
    const hyd_prop& D = c.d(4);
    double hi = bridge_search_top(column(geo.bottom, i), geo.npt(i));
    double lo = U.zc;
    double z = U.zc + 2.0;
    bool converged = false;
    for (int it = 1; it <= geo.maxit; ++it) {
        U.z = z;
        geo.evaluate(i, u);
        double qb = U.q, dq_dau = 0.0, dq_dad = 0.0;
        bridge(bc.coef, bc.xtab, bc.ytab, bc.npts, z, U.area, U.hydrad, U.topw, U.fslope, D.z,
               D.area, D.hydrad, D.topw, D.fslope, geo.xc(i).len_ch, 1.0, qb, dq_dau, dq_dad,
               geo.idebug);
        if (qb > U.q)
            hi = z;
        else
            lo = z;
        const double z_new = (lo + hi) / 2.0;
        converged = std::abs(z_new - z) < c.conv_tol;
        z = z_new;
        if (converged) break;
    }
    if (!converged) {
        err_sub(c.tag, "wse did not converge at brigde: xc =", 0, 1, static_cast<double>(i));
        c.status = 1;
    }
    U.z = z;
    return Relation::applied;
}

// The bridge's discharge at the two water surfaces against the discharge
// of the reach, scaled to a water-surface change by the bridge's rate
// dQ/dz_A = D_up T_A.
Relation bridge_network(const NetworkRowCall& c, NetworkRow& row) {
    series_type& bc = c.bc;
    const hyd_prop& A = c.A;
    const hyd_prop& B = c.B;
    double qs = A.q, d_up = 0.0, d_down = 0.0;
    bridge(bc.coef, bc.xtab, bc.ytab, bc.npts, A.z, A.area, A.hydrad, A.topw, A.fslope, B.z,
           B.area, B.hydrad, B.topw, B.fslope, c.geo.xc(c.k).len_ch, 1.0, qs, d_up, d_down,
           c.geo.idebug);
    const double rate = d_up * A.topw;
    if (std::abs(rate) > 1e-10) {
        row.b = (qs - A.q) / rate;
        row.q_coef = -1.0 / rate;
        row.zd_coef = d_down * B.topw / rate;
        row.has_q = row.has_zd = true;
    } else {
        row.b = 0.0;
    }
    return Relation::applied;
}

// Tailwater from the section after the structure's downstream section,
// within the river.
void bridge_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const UnsteadyRowArgs& g = c.g;
    const int i = c.i;
    const int d = std::min(i + 1, c.l);
    const hyd_prop& pu = g.xc_prop(i - 1)(4);
    const hyd_prop& pd = g.xc_prop(d)(4);
    const double qi = g.xc_prop(i)(4).q;
    auto slope = [qi](const hyd_prop& p) {
        if (p.conv <= 1e-10) return 0.0;
        const double x = qi / p.conv;
        return x * x;
    };
    row.qb = qi;
    bridge(c.rec.coef, c.rec.xtab, c.rec.ytab, c.rec.npts, pu.z, pu.area, pu.hydrad, pu.topw,
           slope(pu), pd.z, pd.area, pd.hydrad, pd.topw, slope(pd), g.geo.xc(i).len_ch, c.s,
           row.qb, row.d1, row.d2, g.geo.idebug);
}

}  // namespace

const ConditionRelations bridge_relations{.step_stage = bridge_step,
                                          .network_row = bridge_network,
                                          .unsteady_row = bridge_unsteady};

}  // namespace zephra
