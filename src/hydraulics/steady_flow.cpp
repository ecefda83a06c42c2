#include "hydraulics/steady_flow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "hydraulics/conditions.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/normal_depth.hpp"
#include "hydraulics/steadyflow_network.hpp"
#include "hydraulics/steadyflow_standardstep.hpp"
#include "model/bc_codes.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "steady_flow";

// Tables of the grouping, built once per run, and the per-section work
// arrays of a pass, sized to the model once.
struct DriverState {
    FArray<std::int32_t, 2> network;
    FArray<std::int32_t, 1> network_count;
    FArray<double, 1> q_prev;
    FArray<double, 1> qlat_prev;  // lateral inflow of the previous solution
    FArray<double, 1> qlat;
    FArray<double, 1> xt;
    CriticalTrials trials;  // critical-depth searches of the present solution
    std::vector<unsigned char> inflow_lost;  // rivers whose lost inflow was reported

    void reserve(int nxc) {
        if (q_prev.allocated() && q_prev.extent(1) == nxc) return;
        q_prev.allocate(nxc);
        qlat_prev.allocate(nxc);
        qlat.allocate(nxc);
        xt.allocate(nxc);
    }
};

DriverState& driver() { return run_scratch().area<DriverState>(); }

// A step that leaves the rivers dry carries no water.  The upstream
// discharge of river r, when it brings water at the time (a flow condition
// above 0; a river fed by a junction brings none of its own), is lost: it
// is reported once for the run, with that time.  River 1 counts too: its
// discharge, below YTM item 3, may still be above 0.  Allocates nothing.
void upstream_into_dry_river(int r, const series_type& us, double tt) {
    DriverState& ds = driver();
    const auto at = static_cast<std::size_t>(r - 1);
    if (at >= ds.inflow_lost.size() || ds.inflow_lost[at] != 0) return;
    if (us.bc_type != bc_code::flow) return;
    const double q = time_interp(us.ytab.data(), us.xtab.data(), tt, us.npts, 1);
    if (!(q > 0.0)) return;
    ds.inflow_lost[at] = 1;
    err_sub(kTag,
            "the upstream discharge of river " + std::to_string(r) +
                " brings water into the river while it is left dry (the upstream discharge of "
                "river 1 is below YTM item 3); that water is not carried and is lost, and so is "
                "the sediment it brings; first time (h) =",
            0, 1, tt);
}

// Entries of a junction list; any other kind of record has none.
std::span<const std::int32_t> junction_list(const series_type& bc) {
    if (bc.bc_type != bc_code::junction || !bc.jriv.allocated()) return {};
    const int n = std::clamp(bc.npts, 0, bc.jriv.extent(1));
    return {bc.jriv.data(), static_cast<std::size_t>(n)};
}

// The rivers that start at the downstream junction of river k.
std::vector<int> downstream_rivers(const FArray<series_type, 1>& ds_bc, int k, int nriv) {
    std::vector<int> d;
    for (const int e : junction_list(ds_bc(k)))
        if (e < 0 && -e <= nriv) d.push_back(-e);
    return d;
}

// Groups every river and fills the tables.  A river's column is written
// when its own turn comes and again by every later river whose group holds
// it, so the last writer stands.
void build_groups(const FArray<series_type, 1>& us_bc, const FArray<series_type, 1>& ds_bc,
                  int nriv) {
    std::vector<std::vector<int>> groups(static_cast<std::size_t>(nriv) + 1);
    for (int i = 1; i <= nriv; ++i) {
        std::vector<int> list{i};
        if (us_bc(i).bc_type == bc_code::junction && ds_bc(i).bc_type == bc_code::junction)
            for (const int e : junction_list(us_bc(i)))
                if (e < 0 && -e <= nriv && !isincluded(-e, list)) list.push_back(-e);
        findnetwork(list, ds_bc, nriv);
        groups[static_cast<std::size_t>(i)] = list;
        if (list.size() >= 2)
            for (const int m : list) groups[static_cast<std::size_t>(m)] = list;
    }
    std::size_t rows = 1;
    for (const auto& g : groups) rows = std::max(rows, g.size());

    DriverState& s = driver();
    try {
        s.network.allocate(static_cast<int>(rows), nriv);
        s.network_count.allocate(nriv);
    } catch (const std::bad_alloc&) {
        err_sub(kTag, " could not allocate memory for network array", -1);
    }
    for (int r = 1; r <= nriv; ++r) {
        const auto& g = groups[static_cast<std::size_t>(r)];
        s.network_count(r) = static_cast<std::int32_t>(g.size());
        for (std::size_t j = 0; j < g.size(); ++j) s.network(static_cast<int>(j) + 1, r) = g[j];
    }
}

}  // namespace

const FArray<std::int32_t, 2>& network() { return driver().network; }
const FArray<std::int32_t, 1>& network_count() { return driver().network_count; }

bool isincluded(int k, std::span<const int> list) {
    return std::find(list.begin(), list.end(), k) != list.end();
}

int comparedownsteamriver(std::span<const int> a, std::span<const int> b) {
    if (a.empty()) return 3;
    if (std::all_of(a.begin(), a.end(), [&](int r) { return isincluded(r, b); })) return 0;
    const int a_min = *std::min_element(a.begin(), a.end());
    const int a_max = *std::max_element(a.begin(), a.end());
    if (b.empty() || a_min > *std::max_element(b.begin(), b.end())) return 1;
    if (a_max < *std::min_element(b.begin(), b.end())) return 2;
    return 3;
}

void findnetwork(std::vector<int>& list, const FArray<series_type, 1>& ds_bc, int nriv) {
    std::vector<std::vector<int>> down(static_cast<std::size_t>(nriv) + 1);
    for (int k = 1; k <= nriv; ++k) down[static_cast<std::size_t>(k)] = downstream_rivers(ds_bc, k, nriv);
    const auto d_of = [&](int r) -> const std::vector<int>& {
        static const std::vector<int> none;
        return r >= 1 && r <= nriv ? down[static_cast<std::size_t>(r)] : none;
    };

    std::vector<int> open = list;
    std::vector<int> closed;
    // Moves the river at position idx of the open list to the closed list
    // and takes in its downstream rivers.  A river enters the open list at
    // most once, so the scan ends.
    const auto move = [&](std::size_t idx) {
        const int moved = open[idx];
        closed.push_back(moved);
        open[idx] = open.back();
        open.pop_back();
        for (const int s : d_of(moved))
            if (!isincluded(s, open) && !isincluded(s, closed)) open.push_back(s);
    };

    bool again = true;
    while (again) {
        again = false;
        for (std::size_t p = 0; p + 1 < open.size() && !again; ++p) {
            for (std::size_t q = p + 1; q < open.size(); ++q) {
                const int c = comparedownsteamriver(d_of(open[p]), d_of(open[q]));
                if (c == 0) continue;
                move(c == 1 ? q : p);
                again = true;
                break;
            }
        }
    }

    list = closed;
    list.insert(list.end(), open.begin(), open.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void steady_flow(const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& xc_prop, int istep,
                 double tt, double ytm_r3, int isolve, bool l_unsteady,
                 const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                 const FArray<double, 2>& rr, FArray<double, 3>& wpm,
                 FArray<point_flag, 2>& dead, FArray<point_flag, 2>& pdead,
                 FArray<point_flag, 2>& dry, FArray<point_flag, 2>& block,
                 FArray<point_flag, 2>& fixed_e, FArray<point_flag, 2>& fixed_d,
                 const FArray<double, 1>& crosmin, const FArray<double, 1>& crosmax,
                 const FArray<double, 1>& crosmin2, const FArray<double, 1>& crosmax2,
                 const FArray<double, 1>& botmin, const FArray<double, 1>& botmax,
                 const FArray<series_type, 1>& us_bc, const FArray<series_type, 1>& ds_bc,
                 FArray<series_type, 1>& in_bc, const FArray<std::int32_t, 1>& xc_id,
                 const FArray<double, 3>& st3, const FArray<double, 3>& t3,
                 const FArray<std::int32_t, 2>& nqf, const FArray<std::int32_t, 1>& nkqf,
                 const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf,
                 const FArray<std::int32_t, 1>& locriv, int nxc, int maxnts, int maxpts,
                 int nibc_total, [[maybe_unused]] int maxarea, int nriv,
                 const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                 double grav, double conv_tol, int floodplain_option, int& status, int idebug,
                 double manning_k, int maxit) {
    if (idebug > 0) units().write_list(2, "entry STEADY_FLOW");
    status = 0;

    DriverState& ds = driver();
    ds.reserve(nxc);
    ds.trials.reset(nxc);
    for (int i = 1; i <= nxc; ++i) {
        ds.q_prev(i) = xc_prop(i)(4).q;
        ds.qlat_prev(i) = xc_prop(i)(4).qlatf;
        xc_prop(i)(4).q = 0.0;
    }

    if (!ds.network.allocated()) build_groups(us_bc, ds_bc, nriv);
    if (ds.inflow_lost.size() != static_cast<std::size_t>(std::max(nriv, 0)))
        ds.inflow_lost.assign(static_cast<std::size_t>(std::max(nriv, 0)), 0);

    // Lateral inflow of every section at the time.
    for (int i = 1; i <= nxc; ++i) ds.xt(i) = xc(i).xt;
    lateralf(tt, idebug, nriv, st3, t3, nqf, nkqf,
             std::span<const double>(ds.xt.data(), static_cast<std::size_t>(nxc)), x1qf, x2qf,
             std::span<double>(ds.qlat.data(), static_cast<std::size_t>(nxc)), locriv, nsta,
             maxnts, nibc_total, nxc, isolve);
    for (int i = 1; i <= nxc; ++i) xc_prop(i)(4).qlatf = ds.qlat(i);

    const SectionGeometry geo{.xc = xc,
                             .crosloc = crosloc,
                             .bottom = bottom,
                             .rr = rr,
                             .wpm = wpm,
                             .dead = dead,
                             .pdead = pdead,
                             .dry = dry,
                             .block = block,
                             .fixed_e = fixed_e,
                             .fixed_d = fixed_d,
                             .crosmin = crosmin,
                             .crosmax = crosmax,
                             .crosmin2 = crosmin2,
                             .crosmax2 = crosmax2,
                             .botmin = botmin,
                             .botmax = botmax,
                             .npt = npt,
                             .floodplain_option = floodplain_option,
                             .manning_k = manning_k,
                             .maxit = maxit,
                             .idebug = idebug};

    // Discharges, from the first river down: each river's inflow is known
    // once the rivers that feed it have theirs.
    const double q_floor = ytm_r3 + static_cast<double>(1e-6f);
    for (int r = 1; r <= nriv; ++r) {
        const int f = locriv(r);
        const int l = f + nsta(r) - 1;
        const series_type& us = us_bc(r);
        if (us.bc_type == bc_code::stage)
            err_sub(kTag, " given upstream wse is not allowed with steady flow", -1);
        if (us.bc_type == bc_code::flow) {
            const double qus = time_interp(us.ytab.data(), us.xtab.data(), tt, us.npts, 1);
            if ((qus < ytm_r3 || qus < 1e-10) && istep > 0 && r == 1) {
                // Dry reach: no river flows in this step.  Each section lies
                // at its lowest point and shows what it holds there, as a
                // drained section does (never a water surface below its
                // thalweg, nor the values of the last step that flowed).
                // Water that arrives is not carried: steady_flow_of_state
                // reports what the run loses.
                status = -1;
                for (int i = 1; i <= nxc; ++i) {
                    if (npt(i) < 1) continue;  // a spare slot
                    double zmin = std::numeric_limits<double>::max();
                    for (int k = 1; k <= npt(i); ++k) zmin = std::min(zmin, bottom(k, i));
                    hyd_prop4 u = xc_prop(i);
                    u(4).z = zmin;
                    geo.evaluate(i, u);
                    if (u(4).zb > u(4).z) {
                        u(4).z = u(4).zb;
                        geo.evaluate(i, u);
                    }
                    xc_prop(i) = u;
                    for (int k = 1; k <= npt(i) && k <= maxpts; ++k) wpm(k, i, 1) = 0.0;
                }
                return;
            }
            xc_prop(f)(4).q = qus;
        }

        // The share of a junction's inflow: equal on the initial call and
        // after a step without inflow, the previous split otherwise.  The
        // previous share is the first section's discharge without its own
        // lateral inflow, which is added anew below (counting it in the
        // share would add it once more at every step).
        double share = 0.0;
        if (us.bc_type == bc_code::junction) {
            double q_in = 0.0, q_in_prev = 0.0;
            int m = 1;
            for (const int e : junction_list(us)) {
                if (e > 0 && e <= nriv) {
                    const int lk = locriv(e) + nsta(e) - 1;
                    q_in += xc_prop(lk)(4).q;
                    q_in_prev += ds.q_prev(lk);
                } else if (e <= 0) {
                    ++m;
                }
            }
            share = (istep == 0 || std::abs(q_in_prev) <= 1e-10)
                        ? q_in / m
                        : q_in * (ds.q_prev(f) - ds.qlat_prev(f)) / q_in_prev;
        }

        // Each section passes on what reaches it plus its lateral inflow,
        // kept here without the junction's share, which every section gets
        // after; from the second section on the discharge falls no lower
        // than 1e-10.  A withdrawal takes no more than the river brings,
        // the share included: where it would take more, the section keeps
        // 1e-10, the rest is reported as not taken, and the section's
        // lateral inflow is what was taken (so that the results balance
        // and the junction's next share is what it passed).
        for (int k = f; k <= l; ++k) {
            const double ql = xc_prop(k)(4).qlatf;
            const double u = (k == f ? xc_prop(f)(4).q : xc_prop(k - 1)(4).q) + ql;
            double qk = u;
            if (u + share < 0.0 && ql < 0.0) {
                const double short_q = std::min(-ql, -(u + share));
                if (short_q > 1e-10) withdrawal_not_met(k, short_q, 0.0);
                qk = 1e-10 - share;
                xc_prop(k)(4).qlatf = ql + (qk - u);
            } else if (k > f) {
                // Below a junction a withdrawal may draw on the share.
                qk = std::max(u, u < 0.0 && share > 0.0 ? 1e-10 - share : 1e-10);
            }
            xc_prop(k)(4).q = qk;
        }
        if (us.bc_type == bc_code::junction)
            for (int k = f; k <= l; ++k) xc_prop(k)(4).q += share;

        if (istep == 0)
            for (int k = f; k <= l; ++k) xc_prop(k)(4).q = std::max(xc_prop(k)(4).q, q_floor);
    }
    for (int i = 1; i <= nxc; ++i) xc_prop(i)(4).istat = std::abs(xc_prop(i)(4).q) > 1e-10 ? 0 : -1;

    // Critical and normal elevations; every section starts just above its
    // critical elevation.  A failed search marks the pass as failed.
    for (int r = 1; r <= nriv; ++r) {
        const int f = locriv(r);
        const int l = f + nsta(r) - 1;
        int st = 0;
        critical_depth1(f, l, true, crosloc, bottom, npt, crosmin, crosmax, crosmin2, crosmax2,
                        botmin, botmax, xc, xc_prop, grav, conv_tol, floodplain_option, maxit, st,
                        idebug, &ds.trials);
        if (st != 0) status = 1;
        for (int k = f; k <= l; ++k) xc_prop(k)(4).zn = xc_prop(k)(4).zc;
        st = 0;
        normal_depth1(f, l, l_unsteady, crosloc, bottom, rr, npt, crosmin, crosmax, crosmin2,
                      crosmax2, botmin, botmax, xc, xc_prop, conv_tol, manning_k, maxit, st,
                      idebug);
        if (st != 0) status = 1;
        for (int k = f; k <= l; ++k) xc_prop(k)(4).z = xc_prop(k)(4).zc + 1e-10;
    }

    // Downstream water surface and solution, from the last river up.
    for (int r = nriv; r >= 1; --r) {
        const int f = locriv(r);
        const int l = f + nsta(r) - 1;
        hyd_prop& pl = xc_prop(l)(4);
        const double q = pl.q;
        const series_type& dsr = ds_bc(r);
        double zd = 0.0;
        if (dsr.bc_type == bc_code::junction) {
            int k = 0;
            for (const int e : junction_list(dsr)) k = std::max(k, std::abs(e));
            if (k < 1 || k > nriv)
                err_sub(kTag, " downstream junction lists no river to take its water surface from, river =", -1, 1,
                        static_cast<double>(r));
            zd = xc_prop(locriv(k))(4).z;
        } else {
            const ConditionRelations& rel = relations(dsr.bc_type);
            const Relation out =
                rel.downstream_stage
                    ? rel.downstream_stage({dsr, q, tt, grav, isolve, xc(l).z_init}, zd)
                    : Relation::unavailable;
            if (out == Relation::steady_refused)
                err_sub(kTag,
                        "cannot specify flow b.c. at downstream point for steady flow "
                        "simulations",
                        -1);
            if (out == Relation::unavailable)
                err_sub(kTag,
                        "this downstream b.c. option is not operable for steady flow, "
                        "exiting.....",
                        -1, 1, static_cast<double>(dsr.bc_type));
        }
        if (pl.zb > zd) {
            err_sub(kTag,
                    "downstream WSE is lower than thalweg elevation, setting to critical depth, "
                    "time = ",
                    0, 1, tt);
            zd = pl.zc;
        }
        pl.z = std::max(zd, pl.zc);

        const int ut = us_bc(r).bc_type;
        const int count = ds.network_count(r);
        if (ut == 1 || ut == 2 || (ut == 0 && count == 1)) {
            steadyflow_standardstep(istep, f, l, xc_prop, tt, geo, xc_id, in_bc, isolve, grav,
                                    conv_tol, status);
        } else if (ut == 0 && count >= 2 && ds.network(1, r) == r) {
            steadyflow_network(std::span<const std::int32_t>(ds.network.ptr(1, r),
                                                             static_cast<std::size_t>(count)),
                               xc_prop, tt, geo, us_bc, ds_bc, in_bc, xc_id, locriv, nsta, nriv,
                               isolve, grav, conv_tol, status, &ds.trials);
        }
    }

    if (idebug > 0) units().write_list(2, "exit  STEADY_FLOW");
}

void steady_flow_of_state(FArray<hyd_prop4, 1>& xc_prop, int istep, double tt, int& status,
                          int idebug, int maxit) {
    ModelState& s = state();
    steady_flow(s.xc, xc_prop, istep, tt, s.ytm_r3, s.isolve, s.l_unsteady, s.crosloc, s.bottom,
                s.rr, s.wpm, s.dead, s.pdead, s.dry, s.block, s.fixed_e, s.fixed_d, s.crosmin,
                s.crosmax, s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.us_bc, s.ds_bc, s.in_bc,
                s.xc_id, s.st3, s.t3, s.nqf, s.nkqf, s.x1qf, s.x2qf, s.locriv, s.nxc, s.maxnts,
                s.maxpts, s.nibc_total, s.maxarea, s.nriv, s.nsta, s.npt, s.grav, s.conv_tol,
                s.floodplain_option, status, idebug, s.manning_k, maxit);
    // A step that leaves the rivers dry carries none of the water that
    // arrives: each upstream discharge and each lateral that brings water
    // is reported once for the run.  Only the run's own solution reports;
    // a rating curve's solution moves none of the run's water.
    if (status == -1)
        for (int r = 1; r <= s.nriv; ++r) {
            upstream_into_dry_river(r, s.us_bc(r), tt);
            lateral_into_dry_river(r);
        }
}

}  // namespace zephra
