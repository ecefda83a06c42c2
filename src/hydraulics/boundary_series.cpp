// Relations of the series conditions with the flow solvers: stage series,
// flow series, rating table, power-law rating, and the normal-depth and
// culvert types that the solvers refuse.

#include <algorithm>
#include <cmath>
#include <span>

#include "hydraulics/conditions.hpp"
#include "hydraulics/normal_depth.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/power_law_slots.hpp"

namespace zephra {

namespace {

// Tag of the unsteady solver's reports.
constexpr const char* kUnsteadyTag = "unsteady_flow";
// Top width below which a rating's slope is not divided by it (single
// precision, as the model holds it).
constexpr double kMinRatingWidth = 0.001f;

// Linear lookup of a series column against another at p.
double lookup(const FArray<double, 1>& values, const FArray<double, 1>& abscissas, double p,
              int n) {
    return bc_interp(values.data(), abscissas.data(), p, n, 2);
}

// Linear lookup of a series in time at t, a jump that opens it taken from
// its time on as any other.
double series_at(const series_type& bc, double t) {
    return time_interp_at(bc.ytab.data(), bc.xtab.data(), t, bc.npts, 2);
}

// Unsteady stage condition: the discharge that brings section m to the
// stage s_t within the step, the stage held at least at the section's
// critical elevation.  At the upstream end the stage is fed by the inflow,
// elsewhere it is drained by the outflow.
double stage_discharge(const UnsteadyRowArgs& g, int m, double s_t, bool upstream_end, double dts,
                       int& status) {
    hyd_prop4 copy = g.xc_prop(m);
    critical_depth1(m, m, false, g.geo.crosloc, g.geo.bottom, g.geo.npt, g.geo.crosmin, g.geo.crosmax, g.geo.crosmin2,
                    g.geo.crosmax2, g.geo.botmin, g.geo.botmax, g.geo.xc, g.xc_prop, g.grav, g.conv_tol,
                    g.geo.floodplain_option, g.geo.maxit, status, g.geo.idebug);
    s_t = std::max(copy(4).zc, s_t);
    copy(4).z = s_t;
    const int n = g.geo.npt(m);
    int st = 0;
    section_properties(
        g.geo.xc(m), copy, column(g.geo.bottom, m), column(g.geo.crosloc, m), column(g.geo.dry, m),
        column(g.geo.dead, m), column(g.geo.pdead, m), column(g.geo.block, m), g.geo.crosloc(1, m), g.geo.crosloc(n, m),
        std::span<double>(&g.geo.wpm(1, m, 1), static_cast<std::size_t>(g.geo.wpm.extent(1))),
        column(g.geo.rr, m), g.geo.manning_k, g.geo.maxit, n, st, g.geo.idebug);
    const hyd_prop& cur = g.xc_prop(m)(4);
    const double dA = (copy(4).area + copy(4).area_dead) - (cur.area + cur.area_dead);
    if (copy(4).istat == -1) return 0.0;
    const double cw = std::sqrt(g.grav * copy(4).area / copy(4).topw);
    const double lc = g.geo.xc(m).cvlen_ch;
    const double rate = dA / std::max(1.0 / cw, dts / lc);
    return upstream_end ? cur.q + rate : cur.q - rate;
}

// --- Stage series -------------------------------------------------------------

Relation stage_step(const StepStageCall& c) {
    const series_type& bc = c.bc;
    c.u(4).z = time_interp(bc.ytab.data(), bc.xtab.data(), c.tt, bc.npts, c.isolve);
    return Relation::applied;
}

Relation stage_network(const NetworkRowCall& c, NetworkRow& row) {
    const series_type& bc = c.bc;
    row.b = c.A.z - series_at(bc, c.tt);
    return Relation::applied;
}

Relation stage_downstream(const DownstreamStageCall& c, double& zd) {
    zd = time_interp(c.bc.ytab.data(), c.bc.xtab.data(), c.tt, c.bc.npts, 1);
    return Relation::applied;
}

void stage_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const double s_t = series_at(c.rec, c.t_e);
    row.qb = stage_discharge(c.g, std::max(c.i - 1, c.f), s_t, c.upstream_end, c.dts, c.status);
}

// --- Flow series ----------------------------------------------------------------

// Inside a river a flow series takes part only in the initial solution,
// where the energy equation holds.
Relation flow_step(const StepStageCall& c) {
    return c.istep == 0 ? Relation::energy : Relation::unavailable;
}

void flow_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    row.qb = series_at(c.rec, c.t_e);
}

// --- Rating table ---------------------------------------------------------------

Relation rating_step(const StepStageCall& c) {
    const series_type& bc = c.bc;
    c.u(4).z = bc_interp(bc.ytab.data(), bc.xtab.data(), c.u(4).q, bc.npts, 2);
    return Relation::applied;
}

Relation rating_network(const NetworkRowCall& c, NetworkRow& row) {
    const series_type& bc = c.bc;
    row.b = c.A.z - bc_interp(bc.ytab.data(), bc.xtab.data(), c.A.q, bc.npts, 2);
    return Relation::applied;
}

Relation rating_downstream(const DownstreamStageCall& c, double& zd) {
    zd = bc_interp(c.bc.ytab.data(), c.bc.xtab.data(), c.q, c.bc.npts, 2);
    return Relation::applied;
}

void rating_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const series_type& rec = c.rec;
    row.qb = lookup(rec.xtab, rec.ytab, c.z_ref, rec.npts);
    if (c.b_ref > kMinRatingWidth)
        row.d1 = (lookup(rec.xtab, rec.ytab, c.z_ref + 0.01, rec.npts) -
                  lookup(rec.xtab, rec.ytab, c.z_ref - 0.01, rec.npts)) /
                 (0.02 * c.b_ref);
    else
        row.d1 = 1.0;
}

// --- Power-law rating -----------------------------------------------------------

Relation power_law_downstream(const DownstreamStageCall& c, double& zd) {
    const series_type& dsr = c.bc;
    zd = dsr.coef(power_law_slot::multiplier) * std::pow(c.q, dsr.coef(power_law_slot::exponent)) +
         dsr.coef(power_law_slot::constant);
    return Relation::applied;
}

void power_law_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    power_law_outlet(c.rec.coef(power_law_slot::multiplier),
                     c.rec.coef(power_law_slot::exponent),
                     c.rec.coef(power_law_slot::constant), c.z_ref, c.b_ref, row.qb, row.d1);
}

// --- Refused in unsteady flow -------------------------------------------------

void normal_depth_unsteady(const UnsteadyRowCall&, UnsteadyRow&) {
    err_sub(kUnsteadyTag, "normal depth boundary condition not available for unsteady flow", -1);
}

void culvert_unsteady(const UnsteadyRowCall&, UnsteadyRow&) {
    err_sub(kUnsteadyTag, "culvert boundary condition not available", -1);
}

}  // namespace

Relation fixed_flow_downstream_stage(const DownstreamStageCall& c, double& zd) {
    if (c.isolve <= 1) return Relation::steady_refused;
    zd = c.z_init;
    return Relation::applied;
}

const ConditionRelations stage_relations{.step_stage = stage_step,
                                         .network_row = stage_network,
                                         .downstream_stage = stage_downstream,
                                         .unsteady_row = stage_unsteady};
const ConditionRelations flow_relations{.step_stage = flow_step,
                                        .downstream_stage = fixed_flow_downstream_stage,
                                        .unsteady_row = flow_unsteady};
const ConditionRelations rating_table_relations{.step_stage = rating_step,
                                                .network_row = rating_network,
                                                .downstream_stage = rating_downstream,
                                                .unsteady_row = rating_unsteady};
const ConditionRelations normal_depth_relations{.unsteady_row = normal_depth_unsteady};
const ConditionRelations culvert_relations{.unsteady_row = culvert_unsteady};
const ConditionRelations power_law_relations{.downstream_stage = power_law_downstream,
                                             .unsteady_row = power_law_unsteady};

}  // namespace zephra
