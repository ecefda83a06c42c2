// The bed-layer update after a sediment sub-step: set-up of each section
// and tube, and the "FIXED" method.
#include "bed/thicknessAdjust.hpp"

#include <algorithm>
#include <cmath>

#include "bed/thicknessAdjust_parts.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace thickness_detail {

// Applies the "FIXED" update to tube j of section i, with a.i, a.j, a.dzb and the per-class
// changes a.w.dz (erosion positive) set by thicknessAdjust beforehand. It rebuilds the
// active-layer composition, trades material with layer 2, keeps the layers from 2 to nl - 1
// between Tmin and Tmax, then copies the upper layers to the tube's free points.
void fixed_update(AdjustCall& a) {
    const int i = a.i, j = a.j, nf = a.nf, nl = a.nlay(i);
    const double zact = a.zact(i, j);
    FArray<double, 1>& dz = a.w.dz;
    FArray<double, 1>& p = a.w.p;
    FArray<double, 1>& e = a.w.e;
    FArray<double, 1>& c = a.w.c;

    // The active layer after the exchange of the sub-step.
    double S = 0.0;
    // S is the solids fraction of the tube's active layer, the sum over classes of pn_tube times
    // eta_tube.
    for (int m = 1; m <= nf; ++m) S += a.pn_tube(i, j, m) * a.eta_tube(i, j, m);
    double K = 0.0;
    for (int m = 1; m <= nf; ++m) {
        // c(m) is the class's remaining solids after the exchange; a deposit (dz < 0) adds to it.
        // For example, zact 0.1, S 0.6, pn 0.5 and dz -0.01 give 0.03 + 0.01 = 0.04.
        c(m) = std::max(zact * S * a.pn_tube(i, j, m) - dz(m), 0.0);
        e(m) = a.eta_tube(i, j, m);
        // Under deposition eta is blended, with old material weighted by its solids and the
        // deposit carrying eta_i. With the numbers above, e = (0.03·eta_tube + 0.01·eta_i) / 0.04,
        // a 3:1 weighting.
        if (dz(m) < 0.0 && c(m) > 1e-10)
            e(m) = (S * zact * a.eta_tube(i, j, m) * a.pn_tube(i, j, m) - dz(m) * a.eta_i(i, m)) /
                   c(m);
        K += c(m);
    }
    // If every class is used up (K about 0), the old tube fractions are kept so p still sums to
    // one.
    for (int m = 1; m <= nf; ++m) p(m) = K > 1e-10 ? c(m) / K : a.pn_tube(i, j, m);
    // za is the active thickness left after the exchange; erosion thins it and is clipped at zero.
    double za = std::max(zact - a.dzb, 0.0);

    int ierr = 0;
    double dzb = a.dzb;
    // Both thresholds of 1e-10 leave tiny changes of either sign untouched.
    if (dzb > 1e-10) {
        // Erosion refills the active layer from layer 2.
        const double lim = 0.95f * a.zlay(i, j, 2);
        // The refill is capped at 95% of layer 2 with a warning. The capped value then leaves za
        // short of zact, which the check below reports.
        if (dzb > lim) {
            err_sub("thicknessAdjust", "erosion larger than 2nd layer: xc, erosion thickness : ", 0,
                    2, i, dzb);
            dzb = lim;
        }
        if (dzb > 1e-10) {
            // Moves dzb of layer 2 material into the active layer, so za should climb back to
            // zact. For example, zact 0.1 and dzb 0.02 give za 0.08, which returns to 0.1.
            mergestation(dzb, class_slice(a.pn, i, j, 2), class_slice(a.eta, i, j, 2), za, vec(p),
                         vec(e), nf, ierr);
            if (ierr != 0)
                err_sub("thicknessAdjust",
                        " could not merge  2nd layer with active layer: xc, erosion thickness:", 0,
                        2, i, dzb);
            if (std::abs(za - zact) > 0.001f)
                err_sub("thicknessAdjust",
                        "could not recover active layer thickness: xc, erosion thickness : ", 0, 2,
                        i, dzb);
            // When layer 2 is the bottom layer (nl == 2), its thickness is not reduced.
            if (nl > 2) a.zlay(i, j, 2) -= dzb;
        }
    } else if (dzb < -1e-10) {
        // A deposit beyond the nominal thickness passes into layer 2.
        const double d = -dzb;
        // Only when the active layer exceeds its nominal thickness, and a layer exists below layer
        // 2, is the deposit (composition p) merged into layer 2.
        if (za > a.zact_nom(i, j) && d > 1e-10 && nl > 2) {
            mergestation(d, vec(p), class_slice(a.eta, i, j, 1), a.zlay(i, j, 2),
                         class_slice(a.pn, i, j, 2), class_slice(a.eta, i, j, 2), nf, ierr);
            if (ierr != 0)
                err_sub("thicknessAdjust",
                        " could not merge active layer with 2nd layer: xc, erosion thickness:", 0,
                        2, i, dzb);
        }
    }
    // Layer 1 takes the new composition on every branch; its thickness zlay(i, j, 1) is not
    // written here.
    for (int m = 1; m <= nf; ++m) {
        a.pn(i, j, 1, m) = p(m);
        a.eta(i, j, 1, m) = e(m);
    }

    // Thick layers give their excess to the layer below.
    for (int k = 2; k <= nl - 1; ++k) {
        // Layer k keeps Tmax - 0.5·Tmin and passes the rest down. With Tmin 0.02, Tmax 0.2 and a
        // layer of 0.25, x is 0.06 and 0.19 remains. The bottom layer is never checked.
        if (a.zlay(i, j, k) > a.Tmax) {
            const double x = a.zlay(i, j, k) - a.Tmax + 0.5 * a.Tmin;
            mergestation(x, class_slice(a.pn, i, j, k), class_slice(a.eta, i, j, k),
                         a.zlay(i, j, k + 1), class_slice(a.pn, i, j, k + 1),
                         class_slice(a.eta, i, j, k + 1), nf, ierr);
            if (ierr != 0)
                err_sub("ThicknessAdjust",
                        " could not transfer material out of thick layer:  i, n = ", 0, 2, i, k);
            a.zlay(i, j, k) -= x;
        }
    }

    // Thin layers take from the layer below, in passes until one is clean.
    int passes = 0;
    // Repeats while the last transfer in a pass succeeded. It stops when a pass finds no thin
    // layer (pass_flag stays 1) or a merge fails.
    for (;;) {
        ++passes;
        int pass_flag = 1;
        for (int k = nl - 1; k >= 2; --k) {
            if (a.zlay(i, j, k) < a.Tmin) {
                // The layer is filled to 1.1·Tmin but takes no more than 90% of the layer below.
                // For example, Tmin 0.02 and a layer of 0.01 give x = 0.012.
                const double x =
                    std::min(a.Tmin + 0.1f * a.Tmin - a.zlay(i, j, k), 0.9f * a.zlay(i, j, k + 1));
                mergestation(x, class_slice(a.pn, i, j, k + 1), class_slice(a.eta, i, j, k + 1),
                             a.zlay(i, j, k), class_slice(a.pn, i, j, k),
                             class_slice(a.eta, i, j, k), nf, ierr);
                pass_flag = ierr;
                if (ierr != 0)
                    err_sub("ThicknessAdjust",
                            " could not transfer material into thin layer: xc, layer:", 0, 2, i, k);
                // The bottom layer gives material without being thinned.
                if (k + 1 < nl) a.zlay(i, j, k + 1) -= x;
            }
        }
        // More than 2·nl passes that still moved material end the run, since the error level is
        // -1.
        if (passes > 2 * nl && pass_flag != 1)
            err_sub("ThicknessAdjust",
                    " exceeded iterations when checking for minimum thickness, xc = ", -1, 1, i);
        if (pass_flag != 0) break;
    }

    // The tube's points free to take the change receive its upper layers;
    // their bottom layer keeps its own values.
    for (int k = 1; k <= a.npt(i); ++k) {
        if (!in_tube(a, k)) continue;
        if (flag_set(a.dry(k, i)) || flag_set(a.dead(k, i))) continue;
        // Zero change counts as erosion here, and dzb is the possibly capped value.
        if (dzb >= 0.0) {
            if (flag_set(a.fixed_e(k, i)) || a.bed_rock(i).on_rock(k)) continue;
        } else if (flag_set(a.fixed_d(k, i))) {
            continue;
        }
        for (int n = 1; n <= nl - 1; ++n) {
            a.zlayn(k, i, n) = a.zlay(i, j, n);
            for (int m = 1; m <= nf; ++m) {
                a.pnn_mass(k, i, n, m) = a.pn(i, j, n, m);
                a.etan(k, i, n, m) = a.eta(i, j, n, m);
            }
        }
    }
}

// Sized once per run; without it no layer can be updated.
AdjustWork& adjust_work(int maxpts, int nxc, int maxlay, int nf) {
    // The work area persists in run_scratch and is reallocated only when its sizes change.
    // Negative sizes become zero, and allocate_or_stop ends the run on failure.
    AdjustWork* work = nullptr;
    allocate_or_stop("thicknessAdjust", "nlay_pts array", [&] {
        AdjustWork& w = run_scratch().area<AdjustWork>();
        const int np = std::max(maxpts, 0), nx = std::max(nxc, 0), nc = std::max(nf, 0);
        if (!w.nlay_pts.allocated() || w.nlay_pts.extent(1) != np || w.nlay_pts.extent(2) != nx)
            w.nlay_pts.allocate(np, nx);
        // The eight class vectors are always resized together, so checking dz alone covers all of
        // them.
        if (!w.dz.allocated() || w.dz.extent(1) != nc)
            for (FArray<double, 1>* v : {&w.dz, &w.p, &w.e, &w.c, &w.T, &w.t, &w.M, &w.q})
                v->allocate(nc);
        w.stack.size(std::max(maxlay, 0), nc);
        if (!w.cvlen.allocated() || w.cvlen.extent(1) != nx) w.cvlen.allocate(nx);
        work = &w;
    });
    return *work;
}

}  // namespace thickness_detail

namespace {

using thickness_detail::adjust_work;
using thickness_detail::AdjustCall;
using thickness_detail::AdjustWork;

}  // namespace

// Visits every river, tube and section in that order. The sections of river r run from locriv(r)
// through locriv(r) + nsta(r) - 1.
void thicknessAdjust(double /*dts_sec*/, int nriv, const FArray<std::int32_t, 1>& nsta,
                     const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& locriv,
                     FArray<double, 3>& zlay, FArray<double, 4>& pn, FArray<double, 4>& eta,
                     const FArray<double, 2>& eta_i, const FArray<double, 3>& /*pn_exch*/,
                     const FArray<double, 3>& dvol_class, const FArray<double, 2>& dvol_net,
                     const FArray<double, 2>& /*dz_solid*/, FArray<double, 4>& pnn_mass,
                     FArray<double, 3>& zlayn, FArray<double, 4>& etan,
                     const FArray<double, 2>& zact, const FArray<double, 3>& pn_tube,
                     const FArray<double, 3>& eta_tube, const FArray<double, 2>& zact_nom,
                     const FArray<double, 1>& cvlen_ch, const FArray<double, 2>& wid_ero,
                     const FArray<double, 2>& wid_dep, const FArray<double, 2>& /*wid_wet*/,
                     const FArray<double, 3>& /*wpm*/, const FArray<point_flag, 2>& dead,
                     const FArray<point_flag, 2>& dry, const FArray<point_flag, 2>& fixed_e,
                     const FArray<point_flag, 2>& fixed_d, const FArray<bed_rock_type, 1>& bed_rock,
                     double /*yst_r2*/, double lay_min_coef, double lay_max_coef, int nxc,
                     int /*maxtube*/, int maxpts, int maxlay, FArray<std::int32_t, 1>& nlay, int nf,
                     const FArray<std::int32_t, 1>& npt, int /*idebug*/,
                     const FArray<std::string, 1>& iactive, const FArray<double, 2>& crosloc,
                     const FArray<double, 2>& tube_edge) {
    AdjustWork& w = adjust_work(maxpts, nxc, maxlay, nf);
    AdjustCall a{zlay,     pn,      eta,      eta_i,    dvol_class, pnn_mass, zlayn,   etan,
                 zact,     pn_tube, eta_tube, zact_nom, dead,       dry,      fixed_e, fixed_d,
                 bed_rock, nlay,    npt,      crosloc,  tube_edge,  maxlay,   nf,      w};

    for (int r = 1; r <= nriv; ++r) {
        a.ntube = nstube(r);
        for (int j = 1; j <= nstube(r); ++j) {
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                a.i = i;
                a.j = j;
                a.Tmin = lay_min_coef * zact_nom(i, j);
                a.Tmax = lay_max_coef * zact_nom(i, j);
                // Each call resets every point's layer count to the section's. The "DMAX" fitting
                // starts from these counts.
                for (int k = 1; k <= maxpts; ++k) w.nlay_pts(k, i) = nlay(i);

                double width = 0.0;
                // The erodible width applies under net erosion and the depositional width under
                // net deposition. With no net change the width is zero, so every dz is zero.
                if (dvol_net(i, j) > 0.0)
                    width = wid_ero(i, j);
                else if (dvol_net(i, j) < 0.0)
                    width = wid_dep(i, j);
                a.dzb = 0.0;
                for (int m = 1; m <= nf; ++m) {
                    // For example, dvol_class 2 over cvlen_ch 100 and width 10 gives dz 0.002.
                    // With eta_tube 0.6, dzb gains 0.0033.
                    w.dz(m) = width > 1e-10 ? dvol_class(i, j, m) / (cvlen_ch(i) * width) : 0.0;
                    // A class without exchange adds nothing, whatever its
                    // solids fraction.
                    if (w.dz(m) != 0.0) a.dzb += w.dz(m) / eta_tube(i, j, m);
                }
                // A tube without an active layer is skipped, though its dz values have already
                // been computed.
                if (zact(i, j) < 1e-10) continue;

                // The names are compared padded to eight characters. Any other value ends the run
                // through err_sub with level -1.
                if (iactive(r) == "FIXED   ")
                    thickness_detail::fixed_update(a);
                else if (iactive(r) == "DMAX    ")
                    thickness_detail::dmax_update(a);
                else
                    err_sub("thicknessAdjust", " improper mixing type selected", -1);
            }
        }
    }
}

void thicknessAdjust_of_state(double dts_sec, const FArray<double, 3>& pn_exch,
                              const FArray<double, 3>& dvol_class,
                              const FArray<double, 2>& dvol_net, const FArray<double, 2>& dz_solid,
                              const FArray<double, 2>& zact, const FArray<double, 2>& zact_nom,
                              const FArray<double, 2>& wid_ero, const FArray<double, 2>& wid_dep,
                              const FArray<double, 2>& wid_wet, const FArray<double, 2>& tube_edge,
                              int idebug) {
    // Takes the arrays from the global model state and passes yst_r5 and yst_r6 as lay_min_coef
    // and lay_max_coef.
    ModelState& s = state();
    // The control lengths of the sections as one array.
    FArray<double, 1>& cvlen = adjust_work(s.maxpts, s.nxc, s.maxlay, s.nf).cvlen;
    for (int i = 1; i <= s.nxc; ++i) cvlen(i) = s.xc(i).cvlen_ch;
    thicknessAdjust(dts_sec, s.nriv, s.nsta, s.nstube, s.locriv, s.zlay, s.pn, s.eta, s.eta_i,
                    pn_exch, dvol_class, dvol_net, dz_solid, s.pnn_mass, s.zlayn, s.etan, zact,
                    s.pn_tube, s.eta_tube, zact_nom, cvlen, wid_ero, wid_dep, wid_wet, s.wpm,
                    s.dead, s.dry, s.fixed_e, s.fixed_d, s.bed_rock, s.yst_r2, s.yst_r5, s.yst_r6,
                    s.nxc, s.maxtube, s.maxpts, s.maxlay, s.nlay, s.nf, s.npt, idebug, s.iactive,
                    s.crosloc, tube_edge);
}

}  // namespace zephra
