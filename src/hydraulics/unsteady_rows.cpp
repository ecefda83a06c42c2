// Condition rows of the unsteady solver: river ends, junctions and internal
// structures.

#include "hydraulics/unsteady_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hydraulics/bridge.hpp"
#include "hydraulics/dam_break.hpp"
#include "hydraulics/normal_depth.hpp"
#include "hydraulics/radial_gate.hpp"
#include "hydraulics/reservoir.hpp"
#include "hydraulics/weir.hpp"
#include "model/bc_codes.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/gate_slots.hpp"
#include "model/power_law_slots.hpp"
#include "model/weir_slots.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "unsteady_flow";
// Top width below which a rating's slope is not divided by it (single
// precision, as the model holds it).
constexpr double kMinRatingWidth = 0.001f;

// Linear lookup of a series column against another at p.
double lookup(const FArray<double, 1>& values, const FArray<double, 1>& abscissas, double p,
              int n) {
    return bc_interp(values.data(), abscissas.data(), p, n, 2);
}

// Whole-section record of a slot.
inline hyd_prop& whole(FArray<hyd_prop4, 1>& prop, int i) { return prop(i)(4); }

// Where a row sits and what it is tied to.
enum class Position { upstream, downstream, internal };

}  // namespace

void UnsteadyWork::reserve(int nxc) {
    if (size == nxc && a.allocated()) return;
    const int n = std::max(nxc, 1);
    for (auto* v : {&a, &b, &R, &fr2, &dK, &F, &V, &FQi, &FQj, &FAi, &FAm, &FAj, &sf, &qlat_struct,
                    &xloc, &qlat})
        v->allocate(n);
    flag.allocate(n);
    al.allocate(n, 2);
    indx.allocate(n);
    size = nxc;
}

void UnsteadyWork::clear() {
    for (auto* v : {&a, &b, &R, &fr2, &dK, &F, &V, &FQi, &FQj, &FAi, &FAm, &FAj, &sf, &qlat_struct})
        v->fill(0.0);
    flag.fill(0);
}

void power_law_outlet(double pa, double pb, double pc, double z_ref, double b_ref, double& qb,
                      double& d1) {
    qb = 0.0;
    d1 = 0.0;
    if (!(z_ref > pc && pa > 1e-10)) return;
    const double h = (z_ref - pc) / pa;
    qb = std::pow(h, 1.0 / pb);
    // dQ/dz = h^(1/pb - 1) / (pb*pa), per unit of area through the width;
    // with no depth or no width the slope has no finite value: 0.
    if (h > 0.0 && b_ref > 0.0 && pb != 0.0) d1 = std::pow(h, 1.0 / pb - 1.0) / (pb * pa) / b_ref;
}

namespace {

// Stage condition: the discharge that brings section m to the stage s_t
// within the step, the stage held at least at the section's critical
// elevation.  At the upstream end the stage is fed by the inflow, elsewhere
// it is drained by the outflow.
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

// Junction row at the upstream end (row f) or the downstream end (row l + 1)
// of river r: the flow balance when r has the largest number of the rivers
// listed, else the tie of r's junction section to that river's.
void junction_row(const UnsteadyRowArgs& g, UnsteadyWork& w, const series_type& rec, int r, int i,
                  bool upstream_end) {
    auto outlet = [&](int river) { return g.locriv(river) + g.nsta(river); };
    auto first = [&](int river) { return g.locriv(river); };
    auto q = [&](int slot) { return whole(g.xc_prop, slot).q; };

    // Entry k of the list as signed by the convention of the rows: at a
    // downstream end a river that starts there is negative.  A river listed
    // there as a positive number whose own upstream end is a junction naming
    // r as an inflow also starts there.
    auto entry = [&](int k) {
        const int e = rec.jriv(k);
        if (!upstream_end && e > 0 && e != r) {
            const series_type& up = g.us_bc(e);
            if (up.bc_type == bc_code::junction)
                for (int m = 1; m <= up.npts; ++m)
                    if (up.jriv(m) == r) return -e;
        }
        return e;
    };

    int rmax = r;
    for (int k = 1; k <= rec.npts; ++k) {
        const int e = entry(k);
        if (std::abs(e) > std::abs(rmax)) rmax = e;
    }

    if (rmax == r) {
        // Flow balance: its right-hand side is minus the present imbalance,
        // so the corrected discharges balance exactly.
        double sum = q(i);
        g.qmat(i, i) = 1.0;
        for (int k = 1; k <= rec.npts; ++k) {
            const int e = entry(k);
            if (e > 0) {
                const double c = upstream_end ? -1.0 : 1.0;
                g.qmat(i, outlet(e)) += c;
                sum += c * q(outlet(e));
            } else if (e < 0) {
                const double c = upstream_end ? 1.0 : -1.0;
                g.qmat(i, first(-e)) += c;
                sum += c * q(first(-e));
            }
        }
        g.qrhs(i) = -sum;
        return;
    }

    // Equal water surfaces at the two junction sections after the step.
    const int j0 = upstream_end ? first(r) : outlet(r) - 1;
    const int jp = rmax > 0 ? outlet(rmax) - 1 : first(-rmax);
    const hyd_prop& p0 = whole(g.xc_prop, j0);
    const hyd_prop& pj = whole(g.xc_prop, jp);
    auto span_width = [&](int s) { return g.geo.crosloc(g.geo.npt(s), s) - g.geo.crosloc(1, s); };
    const double w0 = p0.istat == -1 ? span_width(j0) : p0.topw + p0.topw_dead;
    const double wj = pj.topw > 0.0 ? pj.topw + pj.topw_dead : span_width(jp);
    g.qmat(i, j0) += w.a(j0) / w0;
    g.qmat(i, j0 + 1) += w.b(j0) / w0;
    g.qmat(i, jp) -= w.a(jp) / wj;
    g.qmat(i, jp + 1) -= w.b(jp) / wj;
    g.qrhs(i) = -w.R(j0) / w0 + w.R(jp) / wj + (pj.z - p0.z);
}

}  // namespace

void build_condition_rows(const UnsteadyRowArgs& g, UnsteadyWork& w, int& status) {
    const double dts = 3600.0 * g.dt;
    const double t_e = g.tt - g.dt / 2.0;
    FFixed<double, 180> coef{};

    for (int r = 1; r <= g.nriv; ++r) {
        const int f = g.locriv(r);
        const int l = f + g.nsta(r) - 1;
        for (int i = f; i <= l + 1; ++i) {
            Position pos;
            int k = 0;
            if (i == f) {
                pos = Position::upstream;
            } else if (i == l + 1) {
                pos = Position::downstream;
            } else if (g.xc_id(i - 1) > 0) {
                pos = Position::internal;
                k = g.xc_id(i - 1);
            } else {
                continue;
            }
            // The record read, and the one that keeps a structure's state.
            series_type* state_rec = pos == Position::downstream ? &g.ds_bc(r)
                                     : pos == Position::internal ? &g.in_bc(k)
                                                                 : nullptr;
            const series_type& rec = state_rec ? *state_rec : g.us_bc(r);
            w.flag(i) = 1;
            const int ref =
                pos == Position::upstream ? f : (pos == Position::downstream ? l : i - 1);
            const hyd_prop& pref = whole(g.xc_prop, ref);
            const double z_ref = pref.z;
            const double b_ref = pref.topw;
            // Direction of the flow arriving at the row.
            const double s = (i > f && whole(g.xc_prop, i - 1).q < 0.0) ? -1.0 : 1.0;
            double qb = 0.0, d1 = 0.0, d2 = 0.0;
            bool lateral_gate = false;

            switch (rec.bc_type) {
                case bc_code::junction:
                    junction_row(g, w, rec, r, i, pos == Position::upstream);
                    continue;
                case bc_code::stage: {
                    const double s_t = lookup(rec.ytab, rec.xtab, t_e, rec.npts);
                    qb = stage_discharge(g, std::max(i - 1, f), s_t, pos == Position::upstream, dts,
                                         status);
                    break;
                }
                case bc_code::flow:
                    qb = lookup(rec.ytab, rec.xtab, t_e, rec.npts);
                    break;
                case bc_code::rating_table:
                    qb = lookup(rec.xtab, rec.ytab, z_ref, rec.npts);
                    if (b_ref > kMinRatingWidth)
                        d1 = (lookup(rec.xtab, rec.ytab, z_ref + 0.01, rec.npts) -
                              lookup(rec.xtab, rec.ytab, z_ref - 0.01, rec.npts)) /
                             (0.02 * b_ref);
                    else
                        d1 = 1.0;
                    break;
                case bc_code::weir: {
                    const hyd_prop& pu = whole(g.xc_prop, i - 1);
                    const hyd_prop& pd = whole(g.xc_prop, i);
                    weir_q(rec.coef(weir_slot::crest), rec.coef(weir_slot::coefficient),
                           rec.coef(weir_slot::length), pu.z, pd.z, w.V(i - 1), w.V(i), qb, d1, d2,
                           static_cast<int>(rec.coef(weir_slot::kind)));
                    if (pu.topw > 0.0) d1 = s * d1 / pu.topw;
                    if (pd.topw > 0.0) d2 = s * d2 / pd.topw;
                    break;
                }
                case bc_code::normal_depth:
                    err_sub(kTag, "normal depth boundary condition not available for unsteady flow",
                            -1);
                    break;
                case bc_code::bridge: {
                    // Tailwater from the section after the structure's downstream
                    // section, within the river.
                    const int d = std::min(i + 1, l);
                    const hyd_prop& pu = whole(g.xc_prop, i - 1);
                    const hyd_prop& pd = whole(g.xc_prop, d);
                    const double qi = whole(g.xc_prop, i).q;
                    auto slope = [qi](const hyd_prop& p) {
                        if (p.conv <= 1e-10) return 0.0;
                        const double x = qi / p.conv;
                        return x * x;
                    };
                    qb = qi;
                    bridge(rec.coef, rec.xtab, rec.ytab, rec.npts, pu.z, pu.area, pu.hydrad,
                           pu.topw, slope(pu), pd.z, pd.area, pd.hydrad, pd.topw, slope(pd),
                           g.geo.xc(i).len_ch, s, qb, d1, d2, g.geo.idebug);
                    break;
                }
                case bc_code::culvert:
                    err_sub(kTag, "culvert boundary condition not available", -1);
                    break;
                case bc_code::radial_gate: {
                    const hyd_prop& pu = whole(g.xc_prop, i - 1);
                    const hyd_prop& pd = whole(g.xc_prop, i);
                    for (int c = 1; c <= coef_slots_in_use; ++c) coef(c) = rec.coef(c);
                    double zu = pu.z;
                    qb = pd.q;
                    gateRadial(coef, rec.xtab, rec.ytab, rec.npts, zu, pd.z, w.V(i - 1), w.V(i),
                               g.tt - g.dt, qb, d1, d2, g.isolve);
                    if (state_rec)
                        for (int c = 1; c <= coef_slots_in_use; ++c) state_rec->coef(c) = coef(c);
                    // Per unit of area; no width, no finite slope.
                    d1 = pu.topw > 0.0 ? d1 / pu.topw : 0.0;
                    d2 = pd.topw > 0.0 ? d2 / pd.topw : 0.0;
                    lateral_gate = static_cast<int>(rec.coef(gate_slot::kind)) == 1;
                    break;
                }
                case bc_code::power_law:
                    power_law_outlet(rec.coef(power_law_slot::multiplier),
                                     rec.coef(power_law_slot::exponent),
                                     rec.coef(power_law_slot::constant), z_ref, b_ref, qb, d1);
                    break;
                case bc_code::controlled_outlet:
                    controlled_outlet(t_e, rec, g.ds_bc2(r), z_ref, b_ref, qb, d1);
                    break;
                case bc_code::reservoir: {
                    const hyd_prop& pl = whole(g.xc_prop, l);
                    qb = whole(g.xc_prop, l + 1).q;
                    double du = 0.0, dd = 0.0;
                    // The control length of the last section: the outlet slot
                    // shares it as read, but the section interpolation leaves a
                    // moved outlet slot without lengths.
                    reservoircalculation(g.start_julday, g.tt, dts, g.us_bc(r), g.ds_bc(r),
                                         g.ds_bc2(r), g.ds_bc3(r), g.geo.xc(l).cvlen_ch, pl.z, pl.area,
                                         pl.topw, pl.q, qb, du, dd, g.geo.idebug);
                    break;
                }
                case bc_code::dam_breach: {
                    const hyd_prop& pu = whole(g.xc_prop, i - 1);
                    const hyd_prop& pd = whole(g.xc_prop, i);
                    for (int c = 1; c <= coef_slots_in_use; ++c) coef(c) = rec.coef(c);
                    dam_break(coef, rec.xtab, rec.ytab, rec.ytab2, rec.npts, pu.z, pu.area, pu.topw,
                              pd.z, pd.area, pd.topw, qb, d1, d2, g.dt, g.tt, g.geo.idebug,
                              g.l_si_units);
                    if (state_rec)
                        for (int c = 1; c <= coef_slots_in_use; ++c) state_rec->coef(c) = coef(c);
                    break;
                }
                default:
                    err_sub(kTag, "no such boundary condition available", -1);
                    break;
            }

            if (lateral_gate) {
                // The gate withdraws its discharge beside the river: the reach
                // keeps its momentum row and loses the water.
                w.R(i - 1) -= dts / g.geo.xc(i - 1).cvlen_ch * qb;
                w.qlat_struct(i - 1) = -qb;
                w.flag(i) = 0;
                continue;
            }

            const double qi = whole(g.xc_prop, i).q;
            g.qmat(i, i) = 1.0;
            g.qrhs(i) = qb - qi;
            if (i > f) {
                g.qrhs(i) += d1 * w.R(i - 1);
                g.qmat(i, i) -= d1 * w.b(i - 1);
                g.qmat(i, i - 1) -= d1 * w.a(i - 1);
            }
            if (i <= l) {
                g.qrhs(i) += d2 * w.R(i);
                g.qmat(i, i) -= d2 * w.a(i);
                g.qmat(i, i + 1) -= d2 * w.b(i);
            }
        }
    }
}

}  // namespace zephra
