// Weir discharge, its derivatives, and the upstream water surface of a
// given discharge.

#include "hydraulics/weir.hpp"

#include <algorithm>
#include <cmath>

#include "hydraulics/conditions.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/weir_slots.hpp"

namespace zephra {

namespace {

// Tailwater-to-headwater ratio above which an inline weir is submerged.
constexpr double kSubmergedRatio = 2.0 / 3.0;
// Smallest energy head of the derivatives' 0.5/head term.
constexpr double kMinHead = 0.01f;
// Water-surface tolerance of the submerged iteration of weir_z.
constexpr double kZTol = 1e-4f;
constexpr int kMaxIter = 60;
// Factor of the submerged form for a still approach, 3*sqrt(3)/2.
const double kStillSubmergedFactor = 1.5 * std::sqrt(3.0);

// Factor on the submerged form that makes it meet the free form at the
// submergence limit r = 2/3 for the same upstream water surface and
// approach: the free discharge hu*sqrt(hu + hv) over the submerged one
// (2/3)*hu*sqrt(hu/3 + hv) at that limit, hv the velocity head.  It is
// 3*sqrt(3)/2 for a still approach, and its slope with respect to zu (vu
// held fixed) comes back in dk_dzu.
double submerged_factor(double hu, double hv, double& dk_dzu) {
    const double e = hu + hv;
    const double f = hu / 3.0 + hv;
    const double k = 1.5 * std::sqrt(e / f);
    dk_dzu = 0.5 * k * (1.0 / e - 1.0 / (3.0 * f));
    return k;
}

}  // namespace

double sub_fact(double /*ratio*/, double /*limit*/) { return 1.0; }

void weir_q(double zc, double c1, double c2, double zu, double zd, double vu, double /*vd*/,
            double& q, double& dq_dzu, double& dq_dzd, int iflag) {
    // Energy level of the approach: the velocity head counts only inline.
    const double h_energy = iflag == 0 ? zu + vu * vu / (2.0 * state().grav) : zu;

    // No flow while the water surface is not above the crest.  An inline
    // weir passes flow while its approach energy is above the tailwater, so
    // the flow falls to 0 as the tailwater rises to that energy; a lateral
    // weir spills whatever the tailwater.
    const bool no_fall = iflag == 0 ? h_energy <= zd : (iflag != 1 && zu <= zd);
    if (no_fall || zu <= zc) {
        q = 0.0;
        dq_dzu = 0.0;
        dq_dzd = 0.0;
        return;
    }

    // Submergence ratio of the water surfaces.
    const double hu = zu - zc;
    const bool submerged = iflag == 0 && (zd - zc) / hu > kSubmergedRatio;

    if (submerged) {
        // The submerged form, scaled to meet the free form at the limit.
        const double hd = zd - zc;
        const double dh = h_energy - zd;
        double dk = 0.0;
        const double k = submerged_factor(hu, h_energy - zu, dk);
        q = k * c1 * c2 * hd * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        dq_dzu = 0.5 * q / d + q * dk / k;
        dq_dzd = q / hd - 0.5 * q / d;
    } else {
        const double dh = h_energy - zc;
        q = c1 * c2 * hu * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        dq_dzu = q * (1.0 / hu + 0.5 / d);
        dq_dzd = 0.0;
    }

    // The solvers take the derivatives at twice their value.
    dq_dzu *= 2.0;
    dq_dzd *= 2.0;
}

void weir_z(double zc, double c1, double c2, double& zu, double zd, double /*vd*/, double q,
            int iflag) {
    if (q < 1e-10) {
        zu = zd;
        return;
    }

    // Free flow without velocity head.
    const double cl = c1 * c2;
    double z = zc + std::pow(q / cl, 2.0 / 3.0);
    if (iflag != 0 || (zd - zc) / (z - zc) <= kSubmergedRatio) {
        zu = z;
        return;
    }

    // Submerged: q = k*C*L*(zd - zc)*sqrt(z - zd), k the factor of a still
    // approach, by averaged updates from the free-flow estimate.
    const double hd = zd - zc;
    const double k = kStillSubmergedFactor;
    for (int it = 1; it <= kMaxIter; ++it) {
        const double ratio = q / (k * cl * hd);
        const double z_new = zd + ratio * ratio;
        const double d = std::abs(z_new - z);
        z = (z + z_new) / 2.0;
        if (d <= kZTol) {
            zu = z;
            return;
        }
    }
    err_sub("weir", "wse did not converge", 0);
    zu = z;
}

}  // namespace zephra

// --- Relations with the flow solvers --------------------------------------------

namespace zephra {

namespace {

// An inline weir sets the upstream water surface that passes the reach's
// discharge; a lateral weir is left to the energy equation (and refused by
// the steady solution).
Relation weir_step(const StepStageCall& c) {
    series_type& bc = c.bc;
    const int flag = static_cast<int>(bc.coef(weir_slot::kind));
    if (const auto other = not_inline_relation(flag, c.isolve)) return *other;
    hyd_prop& U = c.u(4);
    const hyd_prop& D = c.d(4);
    weir_z(bc.coef(weir_slot::crest), bc.coef(weir_slot::coefficient),
           bc.coef(weir_slot::length), U.z, D.z, D.vel, U.q, flag);
    return Relation::applied;
}

Relation weir_network(const NetworkRowCall& c, NetworkRow& row) {
    series_type& bc = c.bc;
    const int flag = static_cast<int>(bc.coef(weir_slot::kind));
    if (const auto other = not_inline_relation(flag, c.isolve)) return *other;
    double zs = c.A.z;
    weir_z(bc.coef(weir_slot::crest), bc.coef(weir_slot::coefficient),
           bc.coef(weir_slot::length), zs, c.B.z, c.B.vel, c.A.q, flag);
    row.b = c.A.z - zs;
    return Relation::applied;
}

// The law of a weir at a river's end, a free overfall q = K h^1.5 with
// K = (2/3) sqrt(2g) Cd L and h the head on the crest: K of the record w.
double overfall_factor(const series_type& w, double grav) {
    return (2.0 / 3.0) * std::sqrt(grav + grav) * w.coef(weir_slot::coefficient) *
           w.coef(weir_slot::length);
}

// Free overfall at a river's end: critical flow over the crest.
Relation weir_downstream(const DownstreamStageCall& c, double& zd) {
    const series_type& dsr = c.bc;
    zd = dsr.coef(weir_slot::crest) + std::pow(c.q / overfall_factor(dsr, c.grav), 2.0 / 3.0);
    return Relation::applied;
}

// A weir at a river's end: the free overfall of weir_downstream, its
// discharge at the water surface of the last section, the same law as the
// steady solution's.
void weir_outlet(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const series_type& rec = c.rec;
    const double h = c.z_ref - rec.coef(weir_slot::crest);
    if (!(h > 0.0)) return;
    row.qb = overfall_factor(rec, c.g.grav) * h * std::sqrt(h);
    // dq/dz = 1.5 q/h, per unit of area through the top width.
    if (c.b_ref > 0.0) row.d1 = 1.5 * row.qb / h / c.b_ref;
}

void weir_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    if (c.i == c.l + 1) {
        weir_outlet(c, row);
        return;
    }
    const series_type& rec = c.rec;
    const hyd_prop& pu = c.g.xc_prop(c.i - 1)(4);
    const hyd_prop& pd = c.g.xc_prop(c.i)(4);
    weir_q(rec.coef(weir_slot::crest), rec.coef(weir_slot::coefficient),
           rec.coef(weir_slot::length), pu.z, pd.z, c.w.V(c.i - 1), c.w.V(c.i), row.qb, row.d1,
           row.d2, static_cast<int>(rec.coef(weir_slot::kind)));
    if (pu.topw > 0.0) row.d1 = c.s * row.d1 / pu.topw;
    if (pd.topw > 0.0) row.d2 = c.s * row.d2 / pd.topw;
}

}  // namespace

const ConditionRelations weir_relations{.step_stage = weir_step,
                                        .network_row = weir_network,
                                        .downstream_stage = weir_downstream,
                                        .unsteady_row = weir_unsteady};

}  // namespace zephra
