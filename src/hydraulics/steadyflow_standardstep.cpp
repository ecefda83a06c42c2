/*
 * Solves one river's steady water surface section by section, from the last section upstream, each
 * against the section just solved below it. A section takes its surface from an internal
 * condition's stage relation, or else from the energy equation with expansion, contraction and
 * friction losses. Newton and secant steps drive that residual to zero, with bisection as the
 * fallback. Every trial surface is kept at or above the critical elevation and re-evaluates the
 * section's geometry.
 */
#include "hydraulics/steadyflow_standardstep.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "hydraulics/conditions.hpp"
#include "model/err_sub.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "steadyflow_standardstep";

// Velocity head of a whole-section record.
double velocity_head(const hyd_prop& p, double grav) {
    return p.alpha * (p.vel * p.vel) * 0.5 / grav;
}

}  // namespace

// Both slopes must be positive for the conveyance form: Qu = 100 and Ku = Kd = 1000 give 0.1^2 =
// 0.01, while Su = 0.01 and Sd = 0.04 give a geometric mean of 0.02, so the result is 0.01.
double ave_friction_slope(const hyd_prop& u, const hyd_prop& d) {
    if (u.fslope > 2.3e-308 && d.fslope > 2.3e-308) {
        const double k = 2.0 * u.q / (u.conv + d.conv);
        return std::min(k * k, std::sqrt(u.fslope * d.fslope));
    }
    return std::max(u.fslope, d.fslope);
}

namespace {

// The upstream water surface that an internal condition sets for section
// i, into u(4).z.  False when the section is an ordinary one (the energy
// equation applies).
bool internal_condition(int i, int id, int istep, hyd_prop4& u, const hyd_prop4& d, double tt,
                        const SectionGeometry& geo, series_type& bc, int isolve, double conv_tol,
                        int& status) {
    // A condition type without a stage relation counts as unavailable, so it ends the run just as
    // an unknown id does.
    const ConditionRelations& rel = relations(bc.bc_type);
    const Relation out =
        rel.step_stage ? rel.step_stage({i, istep, u, d, tt, geo, bc, isolve, conv_tol, kTag, status})
                       : Relation::unavailable;
    if (out == Relation::steady_refused)
        err_sub(kTag, "lateral weir not working for steady flow solution", -1);
    if (out == Relation::unavailable)
        err_sub(kTag, "no such internal b.c.: id =  ", -1, 1, static_cast<double>(id));
    return out == Relation::applied;
}

}  // namespace

void steadyflow_standardstep(int istep, int first, int last, FArray<hyd_prop4, 1>& xc_prop,
                             double tt, const SectionGeometry& geo,
                             const FArray<std::int32_t, 1>& xc_id, FArray<series_type, 1>& in_bc,
                             int isolve, double grav, double conv_tol, int& status) {
    if (geo.idebug > 0) units().write_list(2, "entry STEADYFLOW_STANDARDSTEP");
    if (isolve < 0 || isolve > 8)
        err_sub(kTag, "flow solution method not available: isolve=", -1, 1,
                static_cast<double>(isolve));

    // These are single-precision constants widened to double: 5/3 scales the friction term of the
    // Newton slope, and 0.01 is the smallest slope magnitude used as a divisor.
    const double five_thirds = static_cast<double>(5.0f / 3.0f);
    const double j_min = static_cast<double>(0.01f);

    // d starts as the last section, whose surface comes from the downstream condition; afterwards
    // each d is the section solved just before.
    hyd_prop4 d = xc_prop(last);
    for (int i = last; i >= first; --i) {
        hyd_prop4 u = xc_prop(i);
        hyd_prop& U = u(4);

        // A section without flow lies dry at its thalweg, and shows what
        // it holds there.
        if (U.istat == -1) {
            U.z = U.zb;
            geo.evaluate(i, u);
            xc_prop(i) = u;
            continue;
        }
        if (i < last) d = xc_prop(i + 1);
        const hyd_prop& D = d(4);

        // The bisection range runs from the critical elevation up to ten depths above the thalweg.
        // Away from the outlet the first guess repeats the downstream depth: a depth of 2 over a
        // thalweg of 10.5 gives a guess of 12.5 and an upper bound of 30.5.
        double lo = U.zc;
        double hi = U.zb + 10.0 * std::max(U.z - U.zb, 0.0);
        if (i < last) {
            const double h_d = D.z - D.zb;
            U.z = std::max(U.zc, U.zb + h_d);
            hi = U.zb + 10.0 * h_d;
        }

        bool fixed = false;
        const int id = xc_id(i);
        if (id >= 1) {
            fixed = internal_condition(i, id, istep, u, d, tt, geo, in_bc(id), isolve, conv_tol,
                                       status);
            U.z = std::max(U.z, U.zc);
        }

        geo.evaluate(i, u);

        if (!fixed && i < last) {
            const xc_type& x = geo.xc(i);
            int method = isolve;
            int count = 1;
            bool pushed = false;
            double z = U.z, z_prev = z, f_prev = 0.0;
            for (;;) {
                const double hv_u = velocity_head(U, grav);
                const double hv_d = velocity_head(D, grav);
                const double dh = hv_u - hv_d;
                // A velocity head that falls downstream takes the expansion coefficient, and one
                // that rises takes the contraction coefficient. zlow, the downstream surface less
                // these head terms, is the floor for every trial.
                const double ce = dh > 0.0 ? x.cexp : x.ccon;
                const double m = dh - x.closs * hv_u - ce * std::abs(dh);
                const double zlow = D.z - m;
                const double q_sum = U.q + D.q;
                // The reach length is weighted by the discharge in records 1, 2 and 3 at both
                // sections, paired with len_l, len_r and len_ch; with no net flow it is the
                // channel length.
                const double len =
                    std::abs(q_sum) > 1e-10
                        ? ((u(3).q + d(3).q) * x.len_ch + (u(1).q + d(1).q) * x.len_l +
                           (u(2).q + d(2).q) * x.len_r) /
                              q_sum
                        : x.len_ch;
                const double sf = ave_friction_slope(U, D);
                const double f = U.z - D.z + m - len * sf;

                double dz;
                if (method <= 1) {
                    // The Newton slope is used on the first step and after a clamp, because the
                    // clamped point no longer pairs with the previous one for a secant.
                    if (count == 1 || pushed) {
                        const double s = dh < 0.0 ? -1.0 : 1.0;
                        double jac = 1.0;
                        if (U.area > 1e-10)
                            jac = 1.0 + five_thirds * (U.topw / U.area) * U.fslope * x.len_ch +
                                  U.alpha * (U.vel * U.vel) * U.topw * (ce * s - 1.0 + x.closs) /
                                      (U.area * grav);
                        dz = std::abs(jac) <= j_min ? -f : -f / jac;
                    } else {
                        const double df = f - f_prev;
                        dz = std::abs(df) <= conv_tol ? -f : -f * (z - z_prev) / df;
                    }
                } else {
                    // A positive residual means the surface is too high, so it becomes the upper
                    // bound.
                    if (f > 0.0)
                        hi = z;
                    else
                        lo = z;
                    dz = (lo + hi) / 2.0 - z;
                }

                double z_new = z + dz;
                pushed = z_new < zlow || z_new < U.zc;
                z_new = std::max({z_new, zlow, U.zc});
                const bool converged = std::abs(z_new - z) < conv_tol;
                z_prev = z;
                f_prev = f;
                z = z_new;

                bool stop = converged;
                if (!converged) {
                    // After 20 Newton or secant steps, bisection restarts from the lower bound
                    // with a fresh count and its own maxit steps. Reaching maxit warns, raises
                    // status and keeps the last surface.
                    if (count > 20 && method <= 1) {
                        method = 2;
                        z = lo;
                        count = 0;
                    } else if (count >= geo.maxit) {
                        err_sub(kTag, "section did not converge: tt, i = ", 0, 2, tt,
                                static_cast<double>(i));
                        status = 1;
                        stop = true;
                    }
                }
                ++count;
                U.z = z;
                // The section is evaluated on every trial, including the last, so the stored
                // record matches z.
                geo.evaluate(i, u);
                if (stop) break;
            }
        }
        xc_prop(i) = u;
    }
    if (geo.idebug > 0) units().write_list(2, "exit  STEADYFLOW_STANDARDSTEP");
}

}  // namespace zephra
