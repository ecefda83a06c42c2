#include "run/rating_curves.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "hydraulics/steady_flow.hpp"
#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Length of the stretch before a station over which the increase of
// discharge enters (feet or metres).
constexpr double kLateralLength = 0.1f;

// Runs `alloc`; a failure is a warning, as for every array of the time loop.
template <class F>
void allocate_or_warn(const char* tag, const char* text, F&& alloc) {
    // Only std::bad_alloc is caught and turned into a level-0 warning; any other exception from
    // alloc passes on to the caller.
    try {
        alloc();
    } catch (const std::bad_alloc&) {
        err_sub(tag, text, 0);
    }
}

// Copies record `from` into `to` without changing the sizes of to's columns.
void copy_series(series_type& to, const series_type& from) {
    // Scalars are assigned, but each column takes only the first min(to, from) elements, so the
    // sizes given by allocate_rating_arrays are kept and longer source columns are cut: with
    // maxnts 5 and a source of 8 rows, 5 rows are copied.
    to.bc_type = from.bc_type;
    to.npts = from.npts;
    to.xloc = from.xloc;
    to.coef = from.coef;
    auto copy_column = [](FArray<double, 1>& t, const FArray<double, 1>& f) {
        const std::size_t n = std::min(t.size(), f.size());
        std::copy_n(f.begin(), n, t.begin());
    };
    copy_column(to.xtab, from.xtab);
    copy_column(to.ytab, from.ytab);
    const std::size_t n = std::min(to.jriv.size(), from.jriv.size());
    std::copy_n(from.jriv.begin(), n, to.jriv.begin());
}

}  // namespace

void allocate_rating_arrays(RatingCurveArrays& a) {
    const ModelState& s = state();
    // Negative counts become 0 and maxnts at least 1, so every allocate call below gets a usable
    // extent.
    const int nriv = std::max(s.nriv, 0);
    const int maxnts = std::max(s.maxnts, 1);
    int nlat = std::max(s.nibc_total, 0);
    // nlat must hold both the model's laterals and one lateral per rating-curve station after the
    // first, for every river: nibc_total 2 and a river with 5 stations give nlat 4.
    for (int r = 1; r <= nriv; ++r) nlat = std::max(nlat, s.num_station_rating_curve(r) - 1);
    a.nlat = nlat;

    allocate_or_warn("Time_loop", "ERROR allocating memory for us_bc array",
                     [&] { a.us_bc_tmp.allocate(nriv); });
    // The columns are sized per record after the record array; if that allocation failed, the loop
    // finds no records to size.
    allocate_or_warn("Time_loop", "ERROR allocating memory for us_bc_tmp array", [&] {
        for (auto& bc : a.us_bc_tmp) {
            bc.xtab.allocate(maxnts);
            bc.ytab.allocate(maxnts);
            bc.jriv.allocate(nriv);
        }
    });
    allocate_or_warn("allocate_arrays", "ERROR allocating memory for nkqf_tmp array",
                     [&] { a.nkqf_tmp.allocate(nriv); });
    allocate_or_warn("allocate_arrays", "ERROR allocating memory for nqf array",
                     [&] { a.nqf_tmp.allocate(nlat, nriv); });
    allocate_or_warn("allocate_arrays", "ERROR allocating memory for x1qf,x2qf array", [&] {
        a.x1qf_tmp.allocate(nlat, nriv);
        a.x2qf_tmp.allocate(nlat, nriv);
    });
    allocate_or_warn("allocate_arrays", "ERROR allocating memory for t3 array",
                     [&] { a.t3_tmp.allocate(maxnts, nlat, nriv); });
    allocate_or_warn("allocate_arrays", "ERROR allocating memory for st3 array",
                     [&] { a.st3_tmp.allocate(maxnts, nlat, nriv); });
    allocate_or_warn("Time_loop", "ERROR allocating memory for xc_prop array",
                     [&] { a.xc_prop_tmp.allocate(std::max(s.nxc, 0)); });
}

// Runs are numbered 1 to n, and a river with fewer flows drops out of the later runs: flows of 3
// and 5 give 5 runs, with the first river only in runs 1 to 3.
int rating_curve_runs() {
    const ModelState& s = state();
    int n = 0;
    for (int r = 1; r <= s.nriv; ++r)
        if (s.num_station_rating_curve(r) > 0) n = std::max(n, s.num_flows_rating_curve(r));
    return n;
}

bool rating_river_in_run(int r, int m) {
    const ModelState& s = state();
    return s.num_station_rating_curve(r) > 0 && m <= s.num_flows_rating_curve(r);
}

void fill_rating_run(RatingCurveArrays& a, int m) {
    const ModelState& s = state();
    for (int r = 1; r <= s.nriv; ++r) {
        // Rivers outside run m get their own upstream record and laterals, so the steady solve
        // still sees every inflow of the network; the copies use the model's nkqf and maxnts
        // within the copies' extents.
        if (!rating_river_in_run(r, m)) {
            // The river's own inflows.
            copy_series(a.us_bc_tmp(r), s.us_bc(r));
            a.nkqf_tmp(r) = s.nkqf(r);
            for (int k = 1; k <= s.nkqf(r); ++k) {
                a.nqf_tmp(k, r) = s.nqf(k, r);
                a.x1qf_tmp(k, r) = s.x1qf(k, r);
                a.x2qf_tmp(k, r) = s.x2qf(k, r);
                for (int row = 1; row <= s.maxnts; ++row) {
                    a.t3_tmp(row, k, r) = s.t3(row, k, r);
                    a.st3_tmp(row, k, r) = s.st3(row, k, r);
                }
            }
            continue;
        }
        // N stations give N-1 laterals. Lateral j enters between station j+1 less kLateralLength
        // and station j+1, and it carries the step from flow j to flow j+1 as one row at time 0.
        // For example, flows 100, 140 and 180 at stations 1 to 3 give an inflow of 100 and
        // laterals of 40 and 40.
        a.nkqf_tmp(r) = s.num_station_rating_curve(r) - 1;
        for (int j = 1; j <= a.nkqf_tmp(r); ++j) {
            a.nqf_tmp(j, r) = 1;
            a.x1qf_tmp(j, r) = s.rating_curve_station(j + 1, r) - kLateralLength;
            a.x2qf_tmp(j, r) = s.rating_curve_station(j + 1, r);
            a.t3_tmp(1, j, r) = 0.0;
            a.st3_tmp(1, j, r) =
                s.rating_curve_flows(j + 1, m, r) - s.rating_curve_flows(j, m, r);
        }
        // The upstream record becomes a one-row flow condition, so the river's inflow for run m is
        // its first station's flow.
        series_type& us = a.us_bc_tmp(r);
        us.bc_type = bc_code::flow;
        us.npts = 1;
        us.xtab(1) = 0.0;
        us.ytab(1) = s.rating_curve_flows(1, m, r);
    }
}

void write_rating_header(int unit) {
    static const char* const kHeader[14] = {
        "# TITLE= \"Rating Curves\"",
        "# t         = time(hr)",
        "# riv       = river number",
        "# xcid      = identification string for cross section",
        "# xc        = cross section number",
        "# xt        = cross section location (ft or m)",
        "# q         = discharge (cfs or m^3/s)",
        "# zb        = current thalweg elevation (ft or m)",
        "# z         = current water surface elevation (ft or m)",
        "# fslope    = friction slope (-)",
        "# topw      = top width (ft or m)",
        "# hydrad    = hydraulic radius (ft or m)",
        "# vel       = average velocity for xc (ft/s or m/s)",
        " t,riv,xcid,xc,xt,q,zb,z,fslope,topw,hydrad,vel"};
    // The header lines are written in table order, with the column line last.
    for (const char* line : kHeader) units().write_line(unit, line);
}

void rating_curves(RatingCurveArrays& a, const FArray<hyd_prop4, 1>& xc_prop, double tt,
                   int unit, int idebug) {
    ModelState& s = state();
    // xc_prop is copied once, before the first run, so each later run starts from the previous
    // run's solution in xc_prop_tmp, and xc_prop itself is only read.
    const int runs = rating_curve_runs();
    if (runs > 0) std::copy(xc_prop.begin(), xc_prop.end(), a.xc_prop_tmp.begin());
    for (int m = 1; m <= runs; ++m) {
        fill_rating_run(a, m);
        int flow_status = 0;
        // The temporary arrays stand in for the upstream records and the lateral tables, and
        // a.nlat is passed as their lateral extent.
        steady_flow(s.xc, a.xc_prop_tmp, 1, 0.0, s.ytm_r3, 1, s.l_unsteady, s.crosloc, s.bottom, s.rr,
                    s.wpm, s.dead, s.pdead, s.dry, s.block, s.fixed_e, s.fixed_d, s.crosmin,
                    s.crosmax, s.crosmin2, s.crosmax2, s.botmin, s.botmax, a.us_bc_tmp, s.ds_bc,
                    s.in_bc, s.xc_id, a.st3_tmp, a.t3_tmp, a.nqf_tmp, a.nkqf_tmp, a.x1qf_tmp,
                    a.x2qf_tmp, s.locriv, s.nxc, s.maxnts, s.maxpts, a.nlat, s.maxarea, s.nriv,
                    s.nsta, s.npt, s.grav, s.conv_tol, s.floodplain_option, flow_status, idebug,
                    s.manning_k, 60);
        // A failed run gives a level-0 warning carrying tt and m, and its profile stays in
        // xc_prop_tmp as the start of the next run.
        if (flow_status != 0) {
            err_sub("time_loop",
                    "rating curve run failed, not written; time (hr) and run number: ", 0, 2, tt,
                    static_cast<double>(m));
            continue;
        }
        for (int r = 1; r <= s.nriv; ++r) {
            if (!rating_river_in_run(r, m)) continue;
            // River r holds sections locriv(r) to locriv(r)+nsta(r)-1, and the xc column is the
            // 1-based position within the river; element 4 is the whole-section record.
            const int first = s.locriv(r);
            for (int i = first; i <= first + s.nsta(r) - 1; ++i) {
                const hyd_prop& p = a.xc_prop_tmp(i)(4);
                // xcid is cut to 10 characters to match the a10 field.
                units().write(unit, "(1x,g16.9,1x,i3,1x,a10,1x,i5,8(1x,g16.9))", tt, r,
                              std::string_view(s.xc(i).xcid).substr(0, 10), i - first + 1,
                              s.xc(i).xt, p.q, p.zb, p.z, p.fslope, p.topw, p.hydrad, p.vel);
            }
        }
    }
    units().flush_soon(unit);
}

}  // namespace zephra
