// Radial-gate discharge in its three regimes, the opening from a series or
// an operating rule, and the upstream water surface of a given discharge.

#include "hydraulics/radial_gate.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "hydraulics/conditions.hpp"
#include "hydraulics/weir.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/gate_slots.hpp"
#include "model/model_state.hpp"

namespace zephra {

namespace {

// No flow is reported as a tiny discharge with large derivatives, so that
// no caller divides by a zero derivative.
constexpr double kNoFlowQ = 1e-10;
constexpr double kNoFlowD = 99999.0;

constexpr double kFullSubmergence = 0.8f;
constexpr double kPartSubmergence = 2.0 / 3.0;
// Effective heads below this are tapered towards zero.
constexpr double kTaperHead = 0.01f;
// The search for the upstream water surface of a discharge ends when the
// residual is within a millionth of the discharge, or when the bracket
// round the root is narrower than 0.1 mm; it takes at most 60 trials.
constexpr double kSearchRelTol = 1e-6;
constexpr double kSearchTolMetres = 1e-4;
constexpr int kMaxPasses = 60;
// Its first step is a quarter of the gate's height plus 50 m.
constexpr double kSearchReachMetres = 50.0;
// Passes of the steady search that bring the approach velocity to the one
// at the water surface found.
constexpr int kVelocityPasses = 10;

void no_flow(double& q, double& dq_dzu, double& dq_dzd) {
    q = kNoFlowQ;
    dq_dzu = kNoFlowD;
    dq_dzd = -kNoFlowD;
}

int lateral_flag(const FFixed<double, 180>& coef) { return static_cast<int>(coef(gate_slot::kind)); }

// Head above the sill: energy head for an inline gate, depth for a lateral
// one.
double sill_head(const FFixed<double, 180>& coef, double zu, double vu) {
    if (lateral_flag(coef) == 0) {
        const double e = zu + vu * vu / (2.0 * state().grav);
        return e - coef(gate_slot::invert);
    }
    return zu - coef(gate_slot::invert);
}

// Head term p = hh^e and its slope dp/dhh; below 0.01 the term is tapered
// by (hh/0.01)^e, which doubles its slope.  At zero head the slope is 0.
void head_term(double hh, double e, double& p, double& dp) {
    if (hh < kTaperHead) {
        p = std::pow(hh, e) * std::pow(hh / kTaperHead, e);
        dp = hh != 0.0 ? 2.0 * e * p / hh : 0.0;
    } else {
        p = std::pow(hh, e);
        dp = e * p / hh;
    }
}

// Discharge of the gate at opening b for the water surfaces zu, zd, in the
// regime the head above the sill gives.
void gate_flow(const FFixed<double, 180>& coef, double b, double zu, double zd, double vu,
               double vd, double& q, double& dq_dzu, double& dq_dzd) {
    const int lateral = lateral_flag(coef);
    const double inv = coef(gate_slot::invert);
    const double h = sill_head(coef, zu, vu);

    // An inline gate passes flow while its approach energy (inv + h) is
    // above the tailwater, so the flow falls to 0 as the tailwater rises to
    // that energy.
    if ((lateral == 0 && inv + h <= zd) || h <= 0.0) {
        no_flow(q, dq_dzu, dq_dzd);
        return;
    }

    if (h >= 1.25 * b) {
        // Orifice flow under the gate.
        if (zu <= inv + kNoFlowQ) {
            no_flow(q, dq_dzu, dq_dzd);
        } else {
            gate_q(coef, b, zu, zd, vu, q, dq_dzu, dq_dzd);
        }
    } else if (h <= b) {
        // Gate clear of the water: weir flow over the sill.
        weir_q(inv, coef(gate_slot::width), coef(gate_slot::weir_coef), zu, zd, vu, vd, q, dq_dzu,
               dq_dzd, lateral);
    } else {
        // Between the two: blend linearly in the head, w from 0 at h = b to
        // 1 at h = 1.25 b.  The derivatives are those of the blend itself:
        // each regime's partials (its returned values over their doubling)
        // weighted as the discharges, and the weight's own slope, dw/dzu =
        // 1/(0.25 b) with vu held fixed.
        const double w = (h - b) / (0.25 * b);
        double qo = 0.0, d1o = 0.0, d2o = 0.0, so = 1.0;
        const bool orifice_flows = zu > inv + kNoFlowQ;
        if (orifice_flows) so = gate_q(coef, b, zu, zd, vu, qo, d1o, d2o);
        double qw = 0.0, d1w = 0.0, d2w = 0.0;
        weir_q(inv, coef(gate_slot::width), coef(gate_slot::weir_coef), zu, zd, vu, vd, qw, d1w,
               d2w, lateral);
        if (!orifice_flows && !(qw > 0.0)) {
            no_flow(q, dq_dzu, dq_dzd);
            return;
        }
        if (!orifice_flows) qo = kNoFlowQ;
        q = (1.0 - w) * qw + w * qo;
        dq_dzu = (1.0 - w) * 0.5 * d1w + w * d1o / so + (qo - qw) / (0.25 * b);
        dq_dzd = (1.0 - w) * 0.5 * d2w + w * d2o / so;
    }
}

// Gate opening at time t: from the series, or from the operating rule
// driven by the upstream water surface zu.
double gate_opening(const FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
                    const FArray<double, 1>& ytab, int npts, double zu, double t) {
    if (npts > 0) {
        return bc_interp(std::span<const double>(ytab.data(), ytab.size()),
                         std::span<const double>(xtab.data(), xtab.size()), t, npts, 2);
    }

    const auto bounded = [&](double b) { return std::min(std::max(b, coef(gate_slot::rule_smallest)), coef(gate_slot::rule_largest));
    };
    const double t_start = state().t_start;
    if (t < t_start + 1e-10) return bounded(coef(gate_slot::rule_initial));

    // The rule integrates from its last evaluation.  A memory from the
    // run's start or before it (or none yet) holds the initial opening, so
    // the rule starts from that opening at the start time.
    double b_last = coef(gate_slot::last_opening);
    double t_last = coef(gate_slot::last_time);
    if (t_last < t_start + 1e-10) {
        b_last = bounded(coef(gate_slot::rule_initial));
        t_last = t_start;
    }
    const double minutes = (t - t_last) * 60.0;
    double b = b_last;
    if (zu > coef(gate_slot::rule_upper)) {
        b = b_last + minutes * coef(gate_slot::rule_open_rate);
    } else if (zu < coef(gate_slot::rule_lower)) {
        b = b_last - minutes * coef(gate_slot::rule_close_rate);
    }
    return bounded(b);
}

void store_state(FFixed<double, 180>& coef, double b, double zu, double t) {
    coef(gate_slot::last_opening) = b;
    coef(gate_slot::last_zu) = zu;
    coef(gate_slot::last_time) = t;
}

}  // namespace

double gate_q(const FFixed<double, 180>& coef, double b, double zu, double zd, double vu,
              double& q, double& dq_dzu, double& dq_dzd) {
    const double gcoef = coef(gate_slot::gcoef);
    const double wd = coef(gate_slot::width);
    const double inv = coef(gate_slot::invert);
    const double exp_h = coef(gate_slot::exp_head);
    const bool inline_gate = lateral_flag(coef) == 0;

    // Submergence ratio r, effective head term p and its slope dp.
    const double energy = inline_gate ? zu + vu * vu / (2.0 * state().grav) : zu;
    const double h = energy - inv;
    double r = 1.0, p = 0.0, dp = 0.0;
    const bool tiny_head = std::abs(h) < 1e-4;
    if (tiny_head) {
        p = h;
        dp = 1.0;
    } else {
        r = (zd - inv) / h;
        double hh = h;
        double e = exp_h;
        if (inline_gate) {
            if (r >= kFullSubmergence) {
                hh = energy - zd;
                e = 0.5;
            } else if (r >= kPartSubmergence) {
                hh = 3.0 * (energy - zd);
            }
        }
        head_term(hh, e, p, dp);
    }

    const double sqrt2g = state().sqrt2g;
    const double g = static_cast<int>(coef(gate_slot::form)) == 0
                         ? std::pow(coef(gate_slot::trunnion_height), coef(gate_slot::exp_trunnion)) *
                               std::pow(b, coef(gate_slot::exp_opening))
                         : b;
    if (inline_gate && r >= kFullSubmergence) {
        // Fully submerged orifice: area Wd*b whatever the gate form, the
        // square root of the fall, scaled by k so that it meets the partly
        // submerged form at the ratio 0.8 for the same head: k is that form's
        // discharge over this one's where the fall is h*(1 - 0.8).
        const double k_full = sqrt2g * wd * b * gcoef;
        double k = 1.0, dk_dzu = 0.0;
        if (!tiny_head) {
            const double fall = h * (1.0 - kFullSubmergence);
            double pp = 0.0, dpp = 0.0, pf = 0.0, dpf = 0.0;
            head_term(3.0 * fall, exp_h, pp, dpp);
            head_term(fall, 0.5, pf, dpf);
            const double k_part = sqrt2g * wd * gcoef * g * sub_fact(r, kPartSubmergence);
            const double full_at_limit = k_full * pf;
            if (full_at_limit > 0.0) {
                k = k_part * pp / full_at_limit;
                // d(fall)/dzu = 1 - 0.8 with vu held fixed.
                dk_dzu = (1.0 - kFullSubmergence) *
                         (k_part * dpp * 3.0 * pf - k_part * pp * dpf) / (k_full * pf * pf);
            } else {
                k = 0.0;
            }
        }
        q = k * p * k_full;
        dq_dzu = 2.0 * (k * dp + dk_dzu * p) * k_full;
        dq_dzd = -2.0 * k * dp * k_full;
        return 2.0;
    }
    if (inline_gate && r >= kPartSubmergence) {
        const double k = sqrt2g * wd * gcoef * g * sub_fact(r, kPartSubmergence);
        q = p * k;
        dq_dzu = 2.0 * dp * k;
        dq_dzd = -2.0 * dp * k;
        // The head 3*(E - zd) moves three times as fast as the fall.
        return 2.0 / 3.0;
    }
    const double k = sqrt2g * wd * gcoef * g;
    q = p * k;
    dq_dzu = dp * k;
    dq_dzd = 0.0;
    return 1.0;
}

void gateRadial(FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
                const FArray<double, 1>& ytab, int npts, double& zu, double zd, double vu,
                double vd, double t, double& q, double& dq_dzu, double& dq_dzd, int mode) {
    if (npts < 0) err_sub("gateRadial", "error in gate opening input", -1);

    const double b = gate_opening(coef, xtab, ytab, npts, zu, t);

    if (mode >= 2) {
        gate_flow(coef, b, zu, zd, vu, vd, q, dq_dzu, dq_dzd);
        store_state(coef, b, zu, t);
        return;
    }

    // Search for the upstream water surface that passes q, from the sill or
    // the tailwater, whichever is higher.
    const double q_target = q;
    zu = std::max(coef(gate_slot::invert), zd);
    double qc = 0.0;
    if (q_target <= kNoFlowQ) {
        // No flow: the water stands at the sill or the tailwater.
        gate_flow(coef, b, zu, zd, vu, vd, qc, dq_dzu, dq_dzd);
        store_state(coef, b, zu, t);
        return;
    }

    // March up from the lowest water surface in steps of a quarter of the
    // gate's height plus 50 m until the gate passes the discharge, then
    // halve the bracket round the root.  The water surface returned is the
    // last one tried, with its flow and derivatives: the lowest water
    // surface when it passes the discharge already.
    const bool si = state().l_si_units;
    const double z_tol = run_length(kSearchTolMetres, si);
    const double q_tol = std::max(kSearchRelTol * q_target, kNoFlowQ);
    const double step = (coef(gate_slot::trunnion_height) + run_length(kSearchReachMetres, si)) / 4.0;
    double lower = zu;
    double upper = zu;
    bool bracketed = false;
    for (int pass = 1;; ++pass) {
        if (pass > kMaxPasses) {
            err_sub("gateRadial", "steady flow wse did not converge", 0);
            break;
        }
        if (pass > 1) zu = bracketed ? 0.5 * (lower + upper) : zu + step;
        gate_flow(coef, b, zu, zd, vu, vd, qc, dq_dzu, dq_dzd);
        const double res = q_target - qc;
        if (std::abs(res) <= q_tol) break;
        if (res > 0.0) {
            lower = zu;
        } else {
            upper = zu;
            bracketed = true;
        }
        // A first trial that passes too much closes the bracket at once.
        if (bracketed && upper - lower < z_tol) break;
    }
    store_state(coef, b, zu, t);
}

}  // namespace zephra

// --- Relations with the flow solvers --------------------------------------------

namespace zephra {

namespace {

// An inline gate sets the upstream water surface that passes the reach's
// discharge; a lateral gate is left to the energy equation (and refused by
// the steady solution).  The approach velocity is the section's own at the
// water surface returned: the search starts from a still approach and is
// repeated with the velocity at its last answer until the answer moves by
// less than the search's tolerance, so that the solution does not depend on
// the section's previous state.
Relation gate_step(const StepStageCall& c) {
    series_type& bc = c.bc;
    const int flag = static_cast<int>(bc.coef(gate_slot::kind));
    if (const auto other = not_inline_relation(flag, c.isolve)) return *other;
    hyd_prop& U = c.u(4);
    const hyd_prop& D = c.d(4);
    const double z_tol = run_length(kSearchTolMetres, state().l_si_units);
    double vu = 0.0;
    for (int pass = 1; pass <= kVelocityPasses; ++pass) {
        const double z_before = U.z;
        double q = U.q, dq_dzu = 0.0, dq_dzd = 0.0;
        gateRadial(bc.coef, bc.xtab, bc.ytab, bc.npts, U.z, D.z, vu, D.vel, c.tt, q, dq_dzu,
                   dq_dzd, 1);
        if (pass > 1 && std::abs(U.z - z_before) < z_tol) break;
        c.geo.evaluate(c.i, c.u);
        vu = U.vel;
    }
    return Relation::applied;
}

// The upstream water surface that passes the reach's discharge under the
// gate against the tailwater.
Relation gate_network(const NetworkRowCall& c, NetworkRow& row) {
    series_type& bc = c.bc;
    const int flag = static_cast<int>(bc.coef(gate_slot::kind));
    if (const auto other = not_inline_relation(flag, c.isolve)) return *other;
    double zs = c.A.z, q = c.A.q, dq_dzu = 0.0, dq_dzd = 0.0;
    gateRadial(bc.coef, bc.xtab, bc.ytab, bc.npts, zs, c.B.z, c.A.vel, c.B.vel, c.tt, q, dq_dzu,
               dq_dzd, 1);
    row.b = c.A.z - zs;
    return Relation::applied;
}

// The gate works on a copy of its slots, which go back into the record that
// keeps its state.  A lateral gate withdraws its discharge beside the river.
void gate_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const series_type& rec = c.rec;
    const hyd_prop& pu = c.g.xc_prop(c.i - 1)(4);
    const hyd_prop& pd = c.g.xc_prop(c.i)(4);
    double zu = pu.z;
    row.qb = pd.q;
    on_slot_copy(c, [&](FFixed<double, 180>& coef) {
        gateRadial(coef, rec.xtab, rec.ytab, rec.npts, zu, pd.z, c.w.V(c.i - 1), c.w.V(c.i),
                   c.g.tt - c.g.dt, row.qb, row.d1, row.d2, c.g.isolve);
    });
    // Per unit of area; no width, no finite slope.
    row.d1 = pu.topw > 0.0 ? row.d1 / pu.topw : 0.0;
    row.d2 = pd.topw > 0.0 ? row.d2 / pd.topw : 0.0;
    row.lateral = static_cast<int>(rec.coef(gate_slot::kind)) == 1;
}

}  // namespace

const ConditionRelations radial_gate_relations{.step_stage = gate_step,
                                               .network_row = gate_network,
                                               .unsteady_row = gate_unsteady};

}  // namespace zephra
