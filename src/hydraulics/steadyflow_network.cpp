#include "hydraulics/steadyflow_network.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "console/console.hpp"
#include "hydraulics/conditions.hpp"
#include "hydraulics/normal_depth.hpp"
#include "hydraulics/sparse_lu.hpp"
#include "model/bc_codes.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "steadyflow_network";
constexpr double tiny = 1e-10;

// Work storage of the solver, kept between calls: the sparse system and its
// factorisation sized for the largest group seen, and the per-river tables
// sized for nriv.
struct NetworkScratch {
    SparseMatrix a;
    SparseLU lu;
    FArray<double, 1> b, x;
    FArray<std::int32_t, 1> lead, ioff, member, outlet;
    FArray<double, 1> zfix;

    void reserve(int n, int nriv) {
        if (!a.allocated() || a.order() < n) {
            a.resize(n);
            b.allocate(n);
            x.allocate(n);
        }
        if (!lead.allocated() || lead.extent(1) != nriv) {
            lead.allocate(nriv);
            ioff.allocate(nriv);
            member.allocate(nriv);
            outlet.allocate(nriv);
            zfix.allocate(nriv);
        }
    }
};

NetworkScratch& scratch() { return run_scratch().area<NetworkScratch>(); }

// Entries of a junction list; any other kind of record has none.
std::span<const std::int32_t> junction_list(const series_type& bc) {
    if (bc.bc_type != bc_code::junction || !bc.jriv.allocated()) return {};
    const int n = std::clamp(bc.npts, 0, bc.jriv.extent(1));
    return {bc.jriv.data(), static_cast<std::size_t>(n)};
}

double safe_div(double num, double den) { return std::abs(den) > tiny ? num / den : 0.0; }

// alpha V^2 of a record, the square formed first.
double alpha_v2(const hyd_prop& p) { return p.alpha * (p.vel * p.vel); }

// Everything one iteration needs to form its rows.
struct System {
    FArray<hyd_prop4, 1>& prop;
    const SectionGeometry& geo;
    const FArray<series_type, 1>& us_bc;
    const FArray<series_type, 1>& ds_bc;
    FArray<series_type, 1>& in_bc;
    const FArray<std::int32_t, 1>& xc_id;
    const FArray<std::int32_t, 1>& locriv;
    const FArray<std::int32_t, 1>& nsta;
    NetworkScratch& w;
    int nriv;
    int isolve;
    double grav;
    double tt;
    bool trace;

    const hyd_prop& whole(int k) const { return prop(k)(4); }
    bool in_group(int r) const { return r >= 1 && r <= nriv && w.member(r) != 0; }
    // Positions of the discharge of river r's first and last sections.
    int q_first(int r) const { return w.ioff(r) + 1; }
    int q_last(int r) const { return w.ioff(r) + 2 * nsta(r) - 1; }

    void add(int row, int col, double v) const { w.a(row, col) += v; }

    // E_A - E_B for sections ka, kb whose discharges sit at qa, qb.
    void equal_energy(int row, int ka, int qa, int kb, int qb) const {
        const hyd_prop& A = whole(ka);
        const hyd_prop& B = whole(kb);
        w.b(row) = (A.z - B.z) + (alpha_v2(A) - alpha_v2(B)) * (0.5 / grav);
        const double fr_a = safe_div(alpha_v2(A) * A.topw, grav * A.area);
        const double fr_b = safe_div(alpha_v2(B) * B.topw, grav * B.area);
        add(row, qa, safe_div(A.alpha * A.vel, grav * A.area));
        add(row, qa + 1, 1.0 - fr_a);
        add(row, qb, -safe_div(B.alpha * B.vel, grav * B.area));
        add(row, qb + 1, fr_b - 1.0);
    }

    // Energy equation of the reach from section k (discharge at m) to k + 1.
    void energy(int row, int k, int m) const {
        const xc_type& xa = geo.xc(k);
        const hyd_prop4& pa = prop(k);
        const hyd_prop4& pb = prop(k + 1);
        const hyd_prop& A = pa(4);
        const hyd_prop& B = pb(4);
        const double q_sum = A.q + B.q;
        const double lw = std::abs(q_sum) > tiny
                              ? (xa.len_ch * (pa(3).q + pb(3).q) + xa.len_l * (pa(1).q + pb(1).q) +
                                 xa.len_r * (pa(2).q + pb(2).q)) /
                                    q_sum
                              : xa.len_ch;
        const double dh = (alpha_v2(B) - alpha_v2(A)) / (2.0 * grav);
        const double ce = dh < 0.0 ? xa.cexp : xa.ccon;
        const double sigma = dh < 0.0 ? -1.0 : 1.0;
        const double closs = geo.xc(k + 1).closs;
        w.b(row) = (B.z - A.z) + dh + lw * (A.fslope + B.fslope) / 2.0 + ce * std::abs(dh) +
                   closs * B.alpha * (B.vel * B.vel) / (2.0 * grav);

        // Rate of change of the conveyance with depth over the conveyance.
        const auto dlnk = [](const hyd_prop& p) {
            const double y = p.z - p.zb;
            if (p.area <= tiny || p.wetper <= tiny || p.hydrad <= tiny || y <= tiny)
                return safe_div(p.topw, p.area);
            const double r = (p.topw - p.area / y) / (2.0 * y);
            const double dr = p.topw / p.wetper -
                              2.0 * p.area * std::sqrt(1.0 + r * r) / (p.wetper * p.wetper);
            return p.topw / p.area + (2.0 / 3.0) * dr / p.hydrad;
        };
        const double ka2 = A.conv * A.conv;
        const double kb2 = B.conv * B.conv;
        const double s_a = safe_div(A.q * std::abs(A.q), ka2);
        const double s_b = safe_div(B.q * std::abs(B.q), kb2);
        const double fr_a = safe_div(alpha_v2(A) * A.topw, grav * A.area);
        const double fr_b = safe_div(alpha_v2(B) * B.topw, grav * B.area);
        const double c = 1.0 + ce * sigma;
        add(row, m,
            safe_div(lw * std::abs(A.q), ka2) - safe_div(c * A.alpha * A.vel, grav * A.area));
        add(row, m + 1, -1.0 - lw * s_a * dlnk(A) + c * fr_a);
        add(row, m + 2,
            safe_div(lw * std::abs(B.q), kb2) +
                safe_div((c + closs) * B.alpha * B.vel, grav * B.area));
        add(row, m + 3, 1.0 - lw * s_b * dlnk(B) - c * fr_b);
    }

    // Row of the internal condition between section k (discharge at m) and
    // k + 1.  False when the condition has no relation of its own here and
    // the reach takes the energy row.
    bool structure(int row, int k, int m) const {
        series_type& bc = in_bc(xc_id(k));
        const ConditionRelations& rel = relations(bc.bc_type);
        NetworkRow nr;
        const Relation out = rel.network_row
                                 ? rel.network_row({k, whole(k), whole(k + 1), bc, tt, isolve, geo}, nr)
                                 : Relation::unavailable;
        if (out == Relation::steady_refused)
            err_sub(kTag, " lateral weir not working for steady flow solution", -1);
        if (out == Relation::unavailable) {
            err_sub(kTag, " no such internal b.c.", -1);
            return false;
        }
        if (out != Relation::applied) return false;
        w.b(row) = nr.b;
        if (nr.has_q) add(row, m, nr.q_coef);
        if (nr.has_zd) add(row, m + 3, nr.zd_coef);
        add(row, m + 1, nr.z_coef);
        return true;
    }

    // Upstream-end row of river r, the idx-th river of the list.
    void upstream(int r, int idx) const {
        const int row = w.ioff(r) + 1;
        const int f = locriv(r);
        const auto ul = junction_list(us_bc(r));
        if (idx == 0 || w.lead(r) == 1) {
            // Continuity: the first river closes on the inflow into the
            // group, a leading river on the inflows into its junction.
            double res = whole(f).q;
            add(row, row, 1.0);
            for (const int e : ul) {
                if (e == 0) {
                    if (idx != 0) screen_line("error in steady_flow: u/s BC");
                    continue;
                }
                const int s = e < 0 ? -e : e;
                if (s > nriv) continue;
                if (e < 0) {
                    res += whole(locriv(s)).q;
                    if (in_group(s)) add(row, q_first(s), 1.0);
                } else if (idx != 0) {
                    res -= whole(locriv(s) + nsta(s) - 1).q;
                    if (in_group(s)) add(row, q_last(s), -1.0);
                }
            }
            if (idx == 0) res -= qin;
            w.b(row) = res;
            if (trace) {
                if (idx == 0)
                    units().write_list(2, "u/s1 bc i=", r, 1, 1, f);
                else
                    units().write_list(2, "u/s2 bc i=", r, row, q_first(r), f);
            }
            return;
        }
        // Equal energy with the leading river of the same junction.
        for (const int e : ul) {
            if (e < 0 && in_group(-e) && w.lead(-e) == 1) {
                equal_energy(row, f, q_first(r), locriv(-e), q_first(-e));
                return;
            }
        }
    }

    // The river of the group whose first section river r's last section
    // meets: the leading river of r's downstream junction, else the last
    // river of the list that starts there, else the first of the group.
    int next_river(int r) const {
        const auto dl = junction_list(ds_bc(r));
        for (const int e : dl)
            if (e < 0 && in_group(-e) && w.lead(-e) == 1) return -e;
        if (!dl.empty() && dl.back() < 0 && in_group(-dl.back())) return -dl.back();
        for (const int e : dl)
            if (e < 0 && in_group(-e)) return -e;
        return 0;
    }

    // Downstream-end row of river r.
    void downstream(int r) const {
        const int row = w.ioff(r) + 2 * nsta(r);
        const int l = locriv(r) + nsta(r) - 1;
        if (w.outlet(r) != 0) {
            w.b(row) = whole(l).z - w.zfix(r);
            add(row, row, 1.0);
            if (trace) units().write_list(2, "d/s1 bc i=", row, l);
            return;
        }
        const int s = next_river(r);
        equal_energy(row, l, row - 1, locriv(s), q_first(s));
        if (trace) units().write_list(2, "d/s2 bc i=", r, row, w.ioff(s) + 2, l);
    }

    double qin = 0.0;
};

// Backwater profile of every river of the group at its present discharges,
// the rivers taken from the last of the list up, each from the fixed water
// surface of an outlet or the first section of the river it flows into;
// every section's records left evaluated at its new water surface.
void restart_profiles(const System& sys, std::span<const std::int32_t> rivers,
                      FArray<hyd_prop4, 1>& xc_prop, double tt, const SectionGeometry& geo,
                      const FArray<std::int32_t, 1>& xc_id, FArray<series_type, 1>& in_bc,
                      double grav, double conv_tol) {
    for (auto it = rivers.rbegin(); it != rivers.rend(); ++it) {
        const int r = *it;
        const int f = sys.locriv(r);
        const int l = f + sys.nsta(r) - 1;
        hyd_prop& pl = xc_prop(l)(4);
        if (sys.w.outlet(r) != 0) {
            pl.z = sys.w.zfix(r);
        } else {
            const int s = sys.next_river(r);
            if (s != 0) pl.z = std::max(xc_prop(sys.locriv(s))(4).z, pl.zc);
        }
        int st = 0;
        steadyflow_standardstep(1, f, l, xc_prop, tt, geo, xc_id, in_bc, 1, grav, conv_tol, st);
    }
}

}  // namespace

void steadyflow_network(std::span<const std::int32_t> rivers, FArray<hyd_prop4, 1>& xc_prop,
                        double tt, const SectionGeometry& geo, const FArray<series_type, 1>& us_bc,
                        const FArray<series_type, 1>& ds_bc, FArray<series_type, 1>& in_bc,
                        const FArray<std::int32_t, 1>& xc_id, const FArray<std::int32_t, 1>& locriv,
                        const FArray<std::int32_t, 1>& nsta, int nriv, int isolve, double grav,
                        double conv_tol, int& status, CriticalTrials* trials) {
    const int idebug = geo.idebug;
    if (idebug > 0) {
        screen_line(" entry STEADYFLOW_NETWORK");
        units().write_list(2, "entry STEADYFLOW_NETWORK");
    }

    int n = 0;
    for (const int r : rivers) n += 2 * nsta(r);

    NetworkScratch& w = scratch();
    try {
        w.reserve(n, nriv);
    } catch (const std::bad_alloc&) {
        err_sub(kTag, " could not allocate memory for arrays in steadyflow_network", -1);
    }

    System sys{xc_prop, geo,  us_bc, ds_bc, in_bc, xc_id, locriv, nsta,
               w,       nriv, isolve, grav, tt,   idebug >= 2};

    // Positions, leading rivers of their junctions, inflow and outlets.
    w.lead.fill(0);
    w.member.fill(0);
    w.outlet.fill(0);
    int r_min = nriv + 1, r_max = 0;
    for (const int r : rivers) {
        w.member(r) = 1;
        r_min = std::min(r_min, r);
        r_max = std::max(r_max, r);
    }
    int off = 0;
    for (const int r : rivers) {
        w.ioff(r) = off;
        off += 2 * nsta(r);
        const auto ul = junction_list(us_bc(r));
        w.lead(r) = 1;
        for (const int e : ul)
            if (e < 0 && -e <= nriv && w.lead(-e) == 1) w.lead(r) = 0;
        if (ul.empty() || *std::max_element(ul.begin(), ul.end()) < r_min)
            sys.qin += xc_prop(locriv(r))(4).q;

        // A river leaves the group when its downstream record is not a
        // junction, or its junction leads only to rivers outside the group.
        const auto dl = junction_list(ds_bc(r));
        bool leaves = dl.empty() || *std::min_element(dl.begin(), dl.end()) < -r_max;
        if (!leaves) {
            leaves = true;
            for (const int e : dl)
                if (e < 0 && sys.in_group(-e)) leaves = false;
        }
        if (leaves) {
            w.outlet(r) = 1;
            w.zfix(r) = xc_prop(locriv(r) + nsta(r) - 1)(4).z;
        }
    }

    // Whether every reach of the group is a plain channel (no internal
    // condition), which the recovery below needs.
    bool plain = true;
    for (const int r : rivers)
        for (int k = locriv(r); k < locriv(r) + nsta(r) - 1; ++k)
            if (xc_id(k) != 0) plain = false;

    const double tol = static_cast<double>(0.001f);
    const double z_start = static_cast<double>(0.1f);
    bool failed = false;
    double err = 1e10;
    // Recovery of a stalled iteration (see below).  fresh: the records
    // already hold the properties of the present state.
    bool restarted = false;
    bool fresh = false;
    double step = 0.5;
    double res_prev = 0.0;
    for (int it = 1;; ++it) {
        // Properties of every section at the current discharges (already
        // in place right after a restart, which changes no discharge).
        for (const int r : rivers) {
            if (fresh) break;
            const int f = locriv(r);
            const int l = f + nsta(r) - 1;
            int st = 0;
            critical_depth1(f, l, true, geo.crosloc, geo.bottom, geo.npt, geo.crosmin, geo.crosmax,
                            geo.crosmin2, geo.crosmax2, geo.botmin, geo.botmax, geo.xc, xc_prop,
                            grav, conv_tol, geo.floodplain_option, geo.maxit, st, idebug, trials);
            if (st != 0) failed = true;
            if (it == 1) {
                for (int k = f; k <= l; ++k) xc_prop(k)(4).z = xc_prop(k)(4).zc + z_start;
                if (w.outlet(r) != 0) xc_prop(l)(4).z = w.zfix(r);
            }
            for (int k = f; k <= l; ++k) geo.evaluate(k, xc_prop(k));
        }
        fresh = false;
        if (err < tol) break;

        w.a.zero();
        w.b.fill(0.0);
        w.x.fill(0.0);

        for (std::size_t idx = 0; idx < rivers.size(); ++idx) {
            const int r = rivers[idx];
            const int f = locriv(r);
            const int l = f + nsta(r) - 1;
            sys.upstream(r, static_cast<int>(idx));
            for (int k = f; k < l; ++k) {
                const int m = w.ioff(r) + 2 * (k - f) + 1;
                const bool is_structure = xc_id(k) != 0 && sys.structure(m + 1, k, m);
                if (!is_structure) {
                    sys.energy(m + 1, k, m);
                    if (sys.trace) units().write_list(2, "internal i=", m + 1, "E", k);
                }
                w.b(m + 2) = xc_prop(k + 1)(4).q - xc_prop(k)(4).q - xc_prop(k + 1)(4).qlatf;
                sys.add(m + 2, m, -1.0);
                sys.add(m + 2, m + 2, 1.0);
                if (sys.trace) units().write_list(2, "internal i=", m + 2, "C", k);
            }
            sys.downstream(r);
        }

        double res = 0.0;
        for (int j = 1; j <= n; ++j) {
            res += std::abs(w.b(j));
            w.b(j) = -w.b(j);
        }
        // From its start just above critical, the iteration on long rivers
        // can stall near the energy minimum, where the linearised energy
        // rows push sections down to critical step after step and the
        // subcritical profile advances by about a section per pass: it then
        // needs more passes than it is allowed, or ends on a mean step
        // below the tolerance with sections still centimetres off.  When a
        // half step removes less than a fifth of the residual (the sum of
        // |F|; a half Newton step should remove half of it) in a group of
        // plain channels, restart, once, from the standard-step profile of
        // every river at the present discharges, and go on with full steps
        // while they reduce the residual.
        if (plain && !restarted && it >= 2 && res > 0.8 * res_prev) {
            restart_profiles(sys, rivers, xc_prop, tt, geo, xc_id, in_bc, grav, conv_tol);
            restarted = true;
            fresh = true;
            step = 1.0;
            res_prev = std::numeric_limits<double>::max();
            err = 1e10;
            if (it >= geo.maxit) {
                err_sub(kTag, " hydraulics did not converge, it =", 0, 1, static_cast<double>(n));
                failed = true;
                break;
            }
            continue;
        }
        if (restarted && step == 1.0 && res >= res_prev) step = 0.5;
        res_prev = res;
        int st = 0;
        w.lu.solve(w.a, w.b, w.x, n, st);
        if (st != 0) {
            err_sub(kTag, " sparse solve failed", 0);
            failed = true;
        }

        // Half of the Newton step; no water surface below the thalweg or
        // the critical elevation.
        double sum = 0.0;
        for (const int r : rivers) {
            const int f = locriv(r);
            for (int k = f; k < f + nsta(r); ++k) {
                const int m = w.ioff(r) + 2 * (k - f) + 1;
                hyd_prop& p = xc_prop(k)(4);
                p.q += step * w.x(m);
                p.z = std::max(p.zb, std::max(p.z + step * w.x(m + 1), p.zc));
                sum += std::abs(w.x(m));
                sum += std::abs(w.x(m + 1));
            }
        }
        err = sum / n;

        if (it >= geo.maxit) {
            err_sub(kTag, " hydraulics did not converge, it =", 0, 1, static_cast<double>(n));
            failed = true;
            break;
        }
    }
    if (failed) status = 1;

    if (idebug > 0) {
        screen_line(" exit  STEADYFLOW_NETWORK");
        units().write_list(2, "exit  STEADYFLOW_NETWORK");
    }
}

}  // namespace zephra
