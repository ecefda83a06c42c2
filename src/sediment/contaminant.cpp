/*
 * Advances every dissolved substance by one implicit step. Each river's section records are copied
 * into per-tube grids of discharge, area, top width and status, and a longitudinal dispersion grid
 * is filled. Upstream and lateral loads are shared among the tubes by discharge. Then, for each
 * substance, calcuCoeff assembles the five-point system, the lateral loads and outflow sinks are
 * added, and solve_tube_system overwrites that substance's slice of conc_tox river by river. The
 * work arrays live in the run scratch and are reallocated only when their extents change, so any
 * grid written only in part is zeroed first.
 */
#include "sediment/contaminant.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "console/console.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "sediment/calcu_coeff.hpp"
#include "sediment/grid.hpp"
#include "sediment/laterals.hpp"
#include "sediment/tube_system.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

struct ContaminantScratch {
    FArray<hyd_prop, 2> old_prop, new_prop;                            // (nxc, maxtube)
    FArray<double, 2> Q, Dl, Dt, zero, cp, ap, ae, aw, an, as, b, sink;  // (nxc, maxtube)
    FArray<double, 2> area_old, area_new, width_t;                     // (nxc, maxtube)
    FArray<std::int32_t, 2> stat;                                      // (nxc, maxtube)
    FArray<double, 3> U;                                               // (maxtube, ncontam, nriv)
    FArray<double, 3> W;                                               // (nxc, maxtube, ncontam)
    FArray<double, 2> load;                                            // (maxtube, nriv)
    FArray<double, 1> L, x, len_ch, cvlen_ch;
};

// Floor for every discharge used as a divisor, and the least shear velocity times depth that still
// gives dispersion.
constexpr double kTiny = 1e-10;

}  // namespace

void contaminant(const FArray<hyd_prop4, 1>& pxc_prop, const FArray<hyd_prop4, 1>& xc_prop,
                 double dt, double tt, std::int32_t& istat, int idebug) {
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry contaminant");
    const int nxc = s.nxc, maxtube = s.maxtube, nc = s.ncontam, nriv = s.nriv;
    ContaminantScratch& w = run_scratch().area<ContaminantScratch>();
    size_once(w.old_prop, nxc, maxtube);
    size_once(w.new_prop, nxc, maxtube);
    for (FArray<double, 2>* a : {&w.Q, &w.Dl, &w.Dt, &w.zero, &w.cp, &w.ap, &w.ae, &w.aw, &w.an,
                                 &w.as, &w.b, &w.sink, &w.area_old, &w.area_new, &w.width_t})
        size_once(*a, nxc, maxtube);
    size_once(w.stat, nxc, maxtube);
    size_once(w.U, maxtube, std::max(nc, 0), nriv);
    size_once(w.W, nxc, maxtube, std::max(nc, 0));
    size_once(w.load, maxtube, nriv);
    size_once(w.L, std::max(nc, 0));
    for (FArray<double, 1>* a : {&w.x, &w.len_ch, &w.cvlen_ch}) size_once(*a, nxc);

    // Tube records from the sub-section or total records.
    for (int r = 1; r <= nriv; ++r) {
        const int first = s.locriv(r), last = first + s.nsta(r) - 1;
        const int nt = s.nstube(r);
        // err_sub with -1 ends the run, so the copy below only ever sees 1 or 3 tubes.
        if (nt != 1 && nt != 3)
            err_sub("contaminant", " must have 1 or 3 sub channels for sediment routing", -1);
        for (int i = first; i <= last; ++i) {
            if (nt == 1) {
                // Part 4 is also the record whose q serves below as the section total.
                const int part = s.floodplain_option == 2 ? 3 : 4;
                w.old_prop(i, 1) = pxc_prop(i)(part);
                w.new_prop(i, 1) = xc_prop(i)(part);
            } else {
                // The order is not 1, 2, 3: tube 2 takes part 3 and tube 3 takes part 2.
                const int parts[3] = {1, 3, 2};
                for (int j = 1; j <= 3; ++j) {
                    w.old_prop(i, j) = pxc_prop(i)(parts[j - 1]);
                    w.new_prop(i, j) = xc_prop(i)(parts[j - 1]);
                }
            }
        }
    }
    // zero goes to calcuCoeff as the transverse flux, and Dt as the transverse diffusion, so
    // neither has a transverse term; sink must start at 0 because only sections with an outflow
    // set it.
    for (FArray<double, 2>* a : {&w.Q, &w.Dl, &w.Dt, &w.zero, &w.sink}) a->fill(0.0);
    for (int j = 1; j <= maxtube; ++j) {
        for (int i = 1; i <= nxc; ++i) {
            w.Q(i, j) = w.new_prop(i, j).q;
            w.area_old(i, j) = w.old_prop(i, j).area;
            w.area_new(i, j) = w.new_prop(i, j).area;
            w.width_t(i, j) = w.new_prop(i, j).topw;
            w.stat(i, j) = w.new_prop(i, j).istat;
        }
    }
    // dt is in hours: 0.5 h gives 1800 s.
    const double dts = 3600.0 * dt;

    // Longitudinal dispersion by Fischer's form; none where the tube has no
    // depth or no shear velocity.  No tube has a transverse coefficient of
    // its own, so the transverse one stays 0.
    for (int r = 1; r <= nriv; ++r) {
        if (s.longitudinal_diffusion(r) == 0) continue;
        const int first = s.locriv(r), last = first + s.nsta(r) - 1;
        for (int i = first; i <= last; ++i) {
            for (int j = 1; j <= s.nstube(r); ++j) {
                const hyd_prop& P = w.new_prop(i, j);
                const double uh = P.ustar * P.hdepth;
                // uh above kTiny also guarantees a non-zero hdepth, so the division by it on the
                // next line is defined.
                if (P.area > 0.0 && uh > kTiny) {
                    const double qh = P.q / P.hdepth;
                    // With q = 10, hdepth = 2 and ustar = 0.1: qh = 5, uh = 0.2, so Dl = 125 times
                    // long_diff.
                    w.Dl(i, j) = s.sed_parm(i).long_diff * qh * qh / uh;
                }
            }
        }
    }

    // Upstream loads, shared among the tubes by discharge.
    for (int r = 1; r <= nriv; ++r) {
        const int first = s.locriv(r), last = first + s.nsta(r) - 1;
        // Reset for each river, so a river whose boundary is not of type 5 gets only the message
        // and an upstream load of zero.
        for (int m = 1; m <= nc; ++m) w.L(m) = 0.0;
        if (s.kut(r) == 5) {
            const std::size_t rows = static_cast<std::size_t>(std::max(s.maxnts, 0));
            for (int m = 1; m <= nc; ++m)
                w.L(m) = time_interp(std::span<const double>(&s.qti(1, m, r), rows),
                                     std::span<const double>(&s.ttoxin(1, r), rows), tt,
                                     s.ntt(r), s.sed_method);
        } else {
            screen_line(fio::list_write("in contaminant: improper upstream bounary condition"));
        }
        // Tube share of the upstream load: with L = 30, tube discharges 2, 6, 2 and a total of 10,
        // U = 6, 18, 6.
        const double qtot = std::max(kTiny, xc_prop(first)(4).q);
        for (int j = 1; j <= s.nstube(r); ++j) {
            for (int m = 1; m <= nc; ++m) {
                w.U(j, m, r) = w.L(m) * w.Q(first, j) / qtot;
                // On the first call every section of the river starts at U/Q(first, j), which is
                // L/qtot in each tube (3 in the example above).
                if (s.tox_first == 0)
                    for (int i = first; i <= last; ++i)
                        s.conc_tox(i, j, m) = w.U(j, m, r) / std::max(kTiny, w.Q(first, j));
            }
        }
    }

    for (int i = 1; i <= nxc; ++i) {
        w.x(i) = s.xc(i).xt;
        w.len_ch(i) = s.xc(i).len_ch;
        w.cvlen_ch(i) = s.xc(i).cvlen_ch;
    }
    // Fills qlatt (nxc, ncontam) of the state at these locations; the share loop below reads it,
    // so this call must come first.
    lateralt(tt, idebug, std::span<const double>(w.x.data(), static_cast<std::size_t>(nxc)));

    // Lateral loads, shared among the tubes by discharge; a lateral outflow
    // takes the substance out at the tube's concentration.
    for (int r = 1; r <= nriv; ++r) {
        const int first = s.locriv(r), last = first + s.nsta(r) - 1;
        for (int i = first; i <= last; ++i) {
            const double qt = std::max(kTiny, xc_prop(i)(4).q);
            const double ql = xc_prop(i)(4).qlatf;
            for (int j = 1; j <= s.nstube(r); ++j) {
                const double share = w.Q(i, j) / qt;
                for (int m = 1; m <= nc; ++m) w.W(i, j, m) = s.qlatt(i, m) * share;
                // The outflow is shared like the load: ql = -4 with share 0.2 gives 0.8, which is
                // later added to ap.
                if (ql < 0.0) w.sink(i, j) = -ql * share;
            }
        }
    }

    for (int m = 1; m <= nc; ++m) {
        for (int j = 1; j <= maxtube; ++j)
            for (int i = 1; i <= nxc; ++i) w.cp(i, j) = s.conc_tox(i, j, m);
        for (int r = 1; r <= nriv; ++r)
            for (int j = 1; j <= maxtube; ++j) w.load(j, r) = w.U(j, m, r);
        // s.yst_r2 goes in as the implicit weight, and w.load holds this substance's upstream
        // loads. calcuCoeff zeroes all six outputs, which is why the lateral terms are added only
        // after it returns.
        calcuCoeff(grid(w.ap), grid(w.ae), grid(w.aw), grid(w.an), grid(w.as), grid(w.b),
                   grid(w.cp), grid(w.Q), grid(w.zero), grid(w.Dl), grid(w.Dt), grid(w.area_old),
                   grid(w.area_new), grid(w.width_t), grid(w.stat), w.len_ch, w.cvlen_ch, s.xc_id,
                   w.load, s.yst_r2, s.nsta, nxc, s.nstube, maxtube, s.locriv, nriv, dts,
                   s.transverse_flow, s.transverse_diffusion, s.sed_method, s.isolve);
        // A view into conc_tox for substance m; the solve writes into it, and the next call's cp
        // starts from these values.
        const Grid<double> C = slice(s.conc_tox, m);
        for (int r = 1; r <= nriv; ++r) {
            const int first = s.locriv(r), last = first + s.nsta(r) - 1;
            const int nt = s.nstube(r);
            for (int i = first; i <= last; ++i) {
                for (int j = 1; j <= nt; ++j) {
                    // Lateral load enters the right side; the outflow enters ap, so it removes
                    // substance at the tube's new concentration.
                    w.b(i, j) += w.W(i, j, m);
                    w.ap(i, j) += w.sink(i, j);
                }
            }
            // Each river is solved separately over its own sections and tubes; the transverse_flow
            // flag of the river is passed to the solve.
            solve_tube_system("contaminant", "thompson failed", r, first, last, nt,
                              s.transverse_flow(r) != 0, grid(w.ae), grid(w.aw), grid(w.an),
                              grid(w.as), grid(w.ap), grid(w.b), C, nxc, maxtube);
        }
    }
    // Later calls keep conc_tox rather than resetting it to the upstream concentration.
    s.tox_first = 1;
    istat = 0;
    if (idebug > 0) units().write_list(2, "exit  contaminant");
}

}  // namespace zephra
