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

// Level to which the opening fills.  With the tailwater at or below the
// opening's bottom z1 it is the upstream water surface.  Once the tailwater
// rises into the opening the level falls from there by half the
// tailwater's rise, and from a tailwater of 2/3 of the head on z1 (where
// the two meet) it is the tailwater itself: the level moves continuously
// with the tailwater, and the pressure flow falls as the tailwater rises.
// dzr_dzu, dzr_dzd: its slopes (0 and 0 where it is the upstream water
// surface, whose area slope the derivatives leave out).
double opening_level(double z1, double zu, double zd, double& dzr_dzu, double& dzr_dzd) {
    dzr_dzu = 0.0;
    dzr_dzd = 0.0;
    if (!(zd > z1 + tiny)) return zu;
    const double falling = zu - 0.5 * (zd - z1);
    if (zd >= falling) {
        dzr_dzd = 1.0;
        return zd;
    }
    dzr_dzu = 1.0;
    dzr_dzd = -0.5;
    return falling;
}

// Reduction of a weir's discharge by the tailwater, and its slope dS/dr: r
// is the downstream over the upstream head on the crest.  Above 0.96 the
// empirical curve is tapered linearly to 0 at r = 1 (the curve itself is
// still 0.31 there and reaches 0 only near 1.02, passing flow over a crest
// against a tailwater above the headwater); 0 from r = 1 on.
double submergence_factor(double r, double& dS_dr) {
    dS_dr = 0.0;
    if (r <= 0.76f) return 1.0;
    if (r >= 1.0) return 0.0;
    const double e = r - 0.76f;
    if (r <= 0.96f) {
        const double m = 10.0 + 133.0 * (r - 0.78f);
        dS_dr = -3.0 * e * e * m - 133.0 * e * e * e;
        return 1.0 - e * e * e * m;
    }
    const double m = 34.0 + 400.0 * (r - 0.96f);
    const double curve = 1.0 - e * e * e * m;
    const double curve_slope = -3.0 * e * e * m - 400.0 * e * e * e;
    const double band = 1.0 - static_cast<double>(0.96f);
    const double taper = (1.0 - r) / band;
    dS_dr = curve_slope * taper - curve / band;
    return curve * taper;
}

}  // namespace

double opening_area(const FArray<double, 1>& xtab, const FArray<double, 1>& ytab, int npts,
                    double zr, double& width) {
    double area = 0.0;
    width = 0.0;
    for (int k = 1; k <= npts - 1; ++k) {
        if (xtab(k) > zr) break;
        const double rise = xtab(k + 1) - xtab(k);
        const double wet = zr - xtab(k);
        if (zr < xtab(k + 1) && rise > 0.0)
            width = ytab(k) + (ytab(k + 1) - ytab(k)) * wet / rise;
        if (wet < rise) {
            // Partly filled (so zr < xtab(k + 1), and width is that at zr):
            // the trapezoid up to zr.
            area += 0.5 * (ytab(k) + width) * wet;
        } else {
            area += 0.5 * (ytab(k) + ytab(k + 1)) * std::max(0.0, rise);
        }
    }
    return area;
}

void bridge(const FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
            const FArray<double, 1>& ytab, int npts, double zu, double Au, double Ru, double Tu,
            double Sfu, double zd, double Ad, double Rd, double Td, double Sfd, double Lr,
            double f, double& q, double& dq_dAu, double& dq_dAd, int idebug, double* dq_dH) {
    const ModelState& s = state();
    const double inv_Au = inv(Au);
    const double inv_Tu = inv(Tu);
    const double inv_Td = inv(Td);

    // Wetted opening: the level of opening_level, its area and the width
    // there.
    double Ao = 0.0, width = 0.0, dzr_dzu = 0.0, dzr_dzd = 0.0;
    if (npts >= 2) {
        const double zr = opening_level(xtab(1), zu, zd, dzr_dzu, dzr_dzd);
        Ao = opening_area(xtab, ytab, npts, zr, width);
    }

    // Pressure flow through the opening; none while it holds no water.
    const double q_in = q;
    q = 0.0;
    dq_dAu = 0.0;
    dq_dAd = 0.0;
    if (dq_dH) *dq_dH = 0.0;
    if (Ao > 0.0) {
        // Coefficient of the pressure flow, reduced as the upstream water
        // rises above the top of the opening; it never turns negative.
        const double x = (zu - xtab(npts)) * Tu * inv_Au;
        const double cp = coef(bridge_slot::pressure_coef);
        double Cq = cp;
        double dCq_dAu = 0.0;  // with the top width held fixed, dx/dAu = (1 - x)/Au
        if (x > 0.09f) {
            Cq = std::max(0.0, cp * (1.09f - x));
            if (Cq > 0.0) dCq_dAu = -cp * (1.0 - x) * inv_Au;
        }

        // Energy difference across the bridge.
        const double Vu = q_in * inv_Au;
        const double dH = zu - zd - 0.5 * (Sfu + Sfd) * Lr * f + Vu * Vu / (2.0 * s.grav);

        // Root of the energy difference, linear below eps^2.  eps carries the
        // square root of a length, 0.2 ft^0.5 (0.110 m^0.5): the same band in
        // either unit system.  For dH <= 0 there is no flow; its derivative
        // mirrors the positive side so it stays bounded by 1/eps instead of
        // growing without bound at dH = 0.
        const double eps = 0.2f * std::sqrt(s.grav / 32.2f);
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

        // Derivatives through the energy difference; then the coefficient's
        // slope, and the opening area's where the tailwater sets its level.
        const double P = s.sqrt2g * f * Ao * Cq * droot;
        if (dq_dH) *dq_dH = P;
        dq_dAu = P * (inv_Tu + (5.0 - 4.0 * Ru * inv_Tu) * (Sfu * Lr * f * inv_Au) / 3.0 -
                      Vu * Vu * inv_Au / s.grav);
        dq_dAd = P * (-inv_Td + (5.0 - 4.0 * Rd * inv_Td) * (Sfd * Lr * f * inv(Ad)) / 3.0);
        if (dCq_dAu != 0.0) dq_dAu += s.sqrt2g * f * Ao * root * dCq_dAu;
        if (dzr_dzu != 0.0 || dzr_dzd != 0.0) {
            const double per_area = s.sqrt2g * f * Cq * root * width;
            dq_dAu += per_area * dzr_dzu * inv_Tu;
            dq_dAd += per_area * dzr_dzd * inv_Td;
        }
    }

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
        const double r = (zd - zc) / h;
        double dS_dr = 0.0;
        const double S = submergence_factor(r, dS_dr);
        double Cw, dCw_dh;
        if (xw <= 0.15f) {
            const double h_ft = s.l_si_units ? h / foot : h;
            Cw = 3.02f * std::pow(h_ft, static_cast<double>(0.015f));
            dCw_dh = static_cast<double>(0.015f) * Cw / h;
        } else {
            Cw = 3.06f + 0.27f * (xw - 0.15f);
            dCw_dh = static_cast<double>(0.27f) / W;
        }
        if (s.l_si_units) {
            Cw *= si_weir_factor;
            dCw_dh *= si_weir_factor;
        }
        const double sqrt_h = std::sqrt(h);
        const double flow = f * L * Cw * S * h * sqrt_h;
        q += flow;
        // d/dzu and d/dzd of the overflow (dr/dzu = -r/h, dr/dzd = 1/h),
        // per unit of area through each side's top width.
        const double dzu = f * L * h * sqrt_h * (dCw_dh * S - Cw * dS_dr * r / h) + 1.5 * flow / h;
        const double dzd = f * L * Cw * dS_dr * sqrt_h;
        dq_dAu += dzu * inv_Tu;
        dq_dAd += dzd * inv_Td;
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

// The row couples sections i - 1 and i: the headwater is that of section
// i - 1 and the tailwater that of section i, as in the steady solvers.
void bridge_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const UnsteadyRowArgs& g = c.g;
    const int i = c.i;
    const hyd_prop& pu = g.xc_prop(i - 1)(4);
    const hyd_prop& pd = g.xc_prop(i)(4);
    const double qi = g.xc_prop(i)(4).q;
    auto slope = [qi](const hyd_prop& p) {
        if (p.conv <= 1e-10) return 0.0;
        const double x = qi / p.conv;
        return x * x;
    };
    row.qb = qi;
    double dq_dH = 0.0;
    const double Lr = g.geo.xc(i - 1).len_ch;  // the reach from section i - 1 to i
    bridge(c.rec.coef, c.rec.xtab, c.rec.ytab, c.rec.npts, pu.z, pu.area, pu.hydrad, pu.topw,
           slope(pu), pd.z, pd.area, pd.hydrad, pd.topw, slope(pd), Lr, c.s, row.qb, row.d1,
           row.d2, g.geo.idebug, &dq_dH);
    // The friction slopes and the approach velocity head move with the
    // row's own discharge: d/dQ of (Q/Au)^2/2g - (Sfu + Sfd) Lr s/2.  The row
    // takes that slope in: the pressure flow of a wide opening is so steep
    // against the energy difference that, held explicit, it swings from
    // step to step about the flow around the bridge.
    auto per_q = [qi](const hyd_prop& p) { return p.conv > 1e-10 ? qi / (p.conv * p.conv) : 0.0; };
    const double dvh = pu.area > 1e-10 ? qi / (g.grav * pu.area * pu.area) : 0.0;
    row.dq = dq_dH * (dvh - Lr * c.s * (per_q(pu) + per_q(pd)));
}

}  // namespace

const ConditionRelations bridge_relations{.step_stage = bridge_step,
                                          .network_row = bridge_network,
                                          .unsteady_row = bridge_unsteady};

}  // namespace zephra
