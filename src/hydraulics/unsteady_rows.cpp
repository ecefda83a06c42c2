// Condition rows of the unsteady solver: river ends, junctions and internal
// structures.

#include "hydraulics/unsteady_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hydraulics/conditions.hpp"
#include "model/bc_codes.hpp"
#include "model/err_sub.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "unsteady_flow";

// Whole-section record of a slot.
inline hyd_prop& whole(FArray<hyd_prop4, 1>& prop, int i) { return prop(i)(4); }

// Where a row sits and what it is tied to.
enum class Position { upstream, downstream, internal };

}  // namespace

void UnsteadyWork::reserve(int nxc) {
    if (size == nxc && a.allocated()) return;
    const int n = std::max(nxc, 1);
    for (auto* v : {&a, &b, &R, &fr2, &dK, &F, &V, &FQi, &FQj, &FAi, &FAm, &FAj, &sf, &qlat_struct,
                    &xloc, &qlat, &held, &dA})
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

int junction_entry(const series_type& rec, int k, int r, bool upstream_end,
                   const FArray<series_type, 1>& us_bc) {
    const int e = rec.jriv(k);
    if (!upstream_end && e > 0 && e != r) {
        const series_type& up = us_bc(e);
        if (up.bc_type == bc_code::junction)
            for (int m = 1; m <= up.npts; ++m)
                if (up.jriv(m) == r) return -e;
    }
    return e;
}

namespace {

// Junction row at the upstream end (row f) or the downstream end (row l + 1)
// of river r: the flow balance when r has the largest number of the rivers
// listed, else the tie of r's junction section to that river's.
void junction_row(const UnsteadyRowArgs& g, UnsteadyWork& w, const series_type& rec, int r, int i,
                  bool upstream_end) {
    auto outlet = [&](int river) { return g.locriv(river) + g.nsta(river); };
    auto first = [&](int river) { return g.locriv(river); };
    auto q = [&](int slot) { return whole(g.xc_prop, slot).q; };

    auto entry = [&](int k) { return junction_entry(rec, k, r, upstream_end, g.us_bc); };
    // The junction section of a river at the junction, signed as an entry.
    auto section_of = [&](int e) { return e > 0 ? outlet(e) - 1 : first(-e); };
    const int own = upstream_end ? -r : r;

    // A river cut off from the junction gives it nothing and takes nothing
    // from it, and the other rivers share the junction: one that flows out
    // of the junction whose first section's bed stands above the water of
    // the other rivers' junction sections (the highest of the wet ones),
    // and one that flows in whose last section has drained above it.  Tied
    // to the junction's water instead, its section would be drawn below its
    // bed, letting out water it does not hold.
    auto cut_off = [&](int e) {
        const hyd_prop& p = whole(g.xc_prop, section_of(e));
        if (e > 0 && p.istat != -1) return false;
        bool wet = false;
        double level = 0.0;
        auto look = [&](int o) {
            if (o == 0 || o == e) return;
            const hyd_prop& po = whole(g.xc_prop, section_of(o));
            if (po.istat == -1) return;
            level = wet ? std::max(level, po.z) : po.z;
            wet = true;
        };
        look(own);
        for (int k = 1; k <= rec.npts; ++k) look(entry(k));
        return wet && level <= p.zb;
    };
    if (cut_off(own)) {
        g.qmat(i, i) = 1.0;
        g.qrhs(i) = -q(i);
        return;
    }

    int rmax = r;
    for (int k = 1; k <= rec.npts; ++k) {
        const int e = entry(k);
        if (std::abs(e) > std::abs(rmax) && !(e != 0 && cut_off(e))) rmax = e;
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
            if (rec.bc_type == bc_code::junction) {
                junction_row(g, w, rec, r, i, pos == Position::upstream);
                continue;
            }
            const ConditionRelations& rel = relations(rec.bc_type);
            UnsteadyRow row;
            if (rel.unsteady_row)
                rel.unsteady_row({g, w, rec, state_rec, r, i, f, l, pos == Position::upstream, z_ref,
                                  b_ref, s, t_e, dts, status},
                                 row);
            else
                err_sub(kTag, "no such boundary condition available", -1);
            const double qb = row.qb, d1 = row.d1, d2 = row.d2;
            const bool lateral_gate = row.lateral;

            if (lateral_gate) {
                // The gate withdraws its discharge beside the river: the reach
                // keeps its momentum row and loses the water.
                w.R(i - 1) -= dts / g.geo.xc(i - 1).cvlen_ch * qb;
                w.qlat_struct(i - 1) = -qb;
                w.flag(i) = 0;
                continue;
            }

            const double qi = whole(g.xc_prop, i).q;
            g.qmat(i, i) = 1.0 - row.dq;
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
