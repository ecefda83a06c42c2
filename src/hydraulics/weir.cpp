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

}  // namespace

double sub_fact(double /*ratio*/, double /*limit*/) { return 1.0; }

void weir_q(double zc, double c1, double c2, double zu, double zd, double vu, double /*vd*/,
            double& q, double& dq_dzu, double& dq_dzd, int iflag) {
    // Energy level of the approach: the velocity head counts only inline.
    const double h_energy = iflag == 0 ? zu + vu * vu / (2.0 * state().grav) : zu;

    // A lateral weir spills whatever the tailwater; the others need a fall.
    if ((iflag != 1 && zu <= zd) || h_energy <= zc) {
        q = 0.0;
        dq_dzu = 0.0;
        dq_dzd = 0.0;
        return;
    }

    // Submergence ratio of the water surfaces.  With zu on the crest the
    // tailwater lies below it, so the ratio is taken as free flow.
    const double hu = zu - zc;
    const bool submerged = iflag == 0 && hu != 0.0 && (zd - zc) / hu > kSubmergedRatio;

    if (submerged) {
        const double hd = zd - zc;
        const double dh = h_energy - zd;
        q = c1 * c2 * hd * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        dq_dzu = 0.5 * q / d;
        dq_dzd = q / hd - 0.5 * q / d;
    } else {
        const double dh = h_energy - zc;
        q = c1 * c2 * hu * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        // With zu exactly on the crest (energy above it from the velocity
        // head) q is 0 and the 1/hu term has no value: the derivative is 0.
        dq_dzu = hu != 0.0 ? q * (1.0 / hu + 0.5 / d) : 0.0;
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

    // Submerged: q = C*L*(zd - zc)*sqrt(z - zd), by averaged updates from the
    // free-flow estimate.
    const double hd = zd - zc;
    for (int it = 1; it <= kMaxIter; ++it) {
        const double ratio = q / (cl * hd);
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

// Free overfall at a river's end: critical flow over the crest.
Relation weir_downstream(const DownstreamStageCall& c, double& zd) {
    const series_type& dsr = c.bc;
    zd = dsr.coef(weir_slot::crest) +
         std::pow(c.q / ((2.0 / 3.0) * std::sqrt(c.grav + c.grav) *
                         dsr.coef(weir_slot::coefficient) * dsr.coef(weir_slot::length)),
                  2.0 / 3.0);
    return Relation::applied;
}

void weir_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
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
