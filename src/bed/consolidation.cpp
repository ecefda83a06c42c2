/*
 * Applies the compaction of cohesive layers to the main tube of every river, working on copies of
 * eta and zlay (etaNew, zcon) kept in run scratch. The first pass thins each layer above the
 * bottom one so its solid volume stays the same, lowers the wet interior points and records the
 * lost volume. The second pass, for FIXED rivers only, refills the active layer from layer 2
 * through mergestation and updates the point stacks from the per-point changes dzn. The copies are
 * written back only after both passes, because the refill reads the thicknesses and fractions that
 * the first pass produced.
 */
#include "bed/consolidation.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "bed/mergestation.hpp"
#include "bed/work_array.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
// Kept for the run once sized: the point thickness changes dzn (maxpts, nxc,
// maxlay), the compacted solids fractions etaNew (nxc, maxtube, maxlay, nf),
// the compacted tube thicknesses and their changes (nxc, maxtube, maxlay),
// and one class vector per side of the active-layer refill.
struct ConsolidationWork {
    FArray<double, 3> dzn;
    FArray<double, 4> etaNew;
    FArray<double, 3> zcon, dZ;
    std::vector<double> p1, e1, p2, e2;
};

// Reallocates only when the array is unallocated or any extent differs from the wanted one; the
// extents are taken in the order given, e.g. (maxpts, nxc, maxlay) for dzn.
template <class A, class... R>
void size_array(A& a, std::string_view what, R... r) {
    const int want[] = {r...};
    bool same = a.allocated();
    for (std::size_t d = 0; d < sizeof...(R) && same; ++d)
        same = a.extent(static_cast<int>(d) + 1) == want[d];
    if (!same) allocate_or_stop("consolidation", what, [&] { a.allocate(r...); });
}
}  // namespace

void consolidation(int nriv, const FArray<std::int32_t, 1>& nstube,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& locriv,
                   FArray<double, 4>& pn, FArray<double, 3>& zlay, FArray<double, 4>& eta,
                   const FArray<double, 4>& deta_consol, FArray<double, 3>& zlayn,
                   FArray<double, 4>& etan, int nxc, int maxtube, int maxlay,
                   const FArray<std::int32_t, 1>& nlay, int nf, FArray<double, 2>& bottom,
                   const FArray<std::int32_t, 1>& npt, int maxpts, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop, 2>& prop_tube, const FArray<point_flag, 2>& dry,
                   FArray<double, 2>& vol_consol, int idebug,
                   const FArray<std::string, 1>& iactive) {
    if (idebug > 0) units().write_list(2, "entry CONSOLIDATION");
    ConsolidationWork& wk = run_scratch().area<ConsolidationWork>();
    size_array(wk.dzn, "dzn array", maxpts, nxc, maxlay);
    size_array(wk.etaNew, "etaNew array", nxc, maxtube, maxlay, nf);
    size_array(wk.zcon, "work arrays", nxc, maxtube, maxlay);
    size_array(wk.dZ, "work arrays", nxc, maxtube, maxlay);
    // A negative nf gives empty class vectors.
    const std::size_t ncls = static_cast<std::size_t>(std::max(nf, 0));
    for (std::vector<double>* v : {&wk.p1, &wk.e1, &wk.p2, &wk.e2})
        size_work(*v, ncls, "consolidation", "work arrays");
    FArray<double, 3>&dzn = wk.dzn, &zcon = wk.zcon, &dZ = wk.dZ;
    FArray<double, 4>& etaNew = wk.etaNew;

    // Starting from eta means that every entry the passes leave alone, such as other tubes and the
    // bottom layer, is copied back unchanged.
    std::copy(eta.begin(), eta.end(), etaNew.begin());
    std::copy(zlay.begin(), zlay.end(), zcon.begin());
    // Zeroed each call, so entries the loops skip add nothing and vol_consol stays 0 outside the
    // main tubes.
    dZ.fill(0.0);
    dzn.fill(0.0);
    vol_consol.fill(0.0);

    // Compaction of every layer but the bottom one of the main tube.
    for (int r = 1; r <= nriv; ++r) {
        const int j = nstube(r) > 1 ? 2 : 1;
        // Exact comparison with the eight-character, blank-padded text; an unpadded "FIXED" would
        // not match.
        const bool fixed = iactive(r) == "FIXED   ";
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            double total = 0.0;
            // Stops at nlay(i) − 1, so the bottom layer is never compacted.
            for (int k = 1; k <= nlay(i) - 1; ++k) {
                double s_old = 0.0, s_new = 0.0;
                for (int m = 1; m <= nf; ++m) {
                    etaNew(i, j, k, m) = eta(i, j, k, m) + deta_consol(i, j, k, m);
                    s_old += pn(i, j, k, m) * eta(i, j, k, m);
                    s_new += pn(i, j, k, m) * etaNew(i, j, k, m);
                }
                // The thickness times the solid content is held constant: zlay 0.2, s_old 0.5 and
                // s_new 0.625 give zcon 0.16 and dZ −0.04. With s_new ≤ 0, zcon keeps its copied
                // zlay and dZ is 0.
                if (s_new > 0.0) zcon(i, j, k) = zlay(i, j, k) * s_old / s_new;
                dZ(i, j, k) = zcon(i, j, k) - zlay(i, j, k);
                total += dZ(i, j, k);
            }
            // Only interior points move; the first and the last point of the section keep their
            // elevation.
            for (int p = 2; p <= npt(i) - 1; ++p) {
                // Points with the lowest dry bit set keep their elevation and stack.
                if (dry(p, i) & 1) continue;
                bottom(p, i) += total;
                for (int k = 1; k <= nlay(i) - 1; ++k) dzn(p, i, k) = dZ(i, j, k);
                // Under any other method than FIXED the point's own layers
                // take the compaction too, or the next tube averages would
                // bring back the old thicknesses and densities under the
                // lowered bed.  (FIXED refills its active layer below.)
                if (fixed) continue;
                for (int k = 1; k <= nlay(i) - 1; ++k) {
                    // Clamped at 0 so a thin point layer never gets a negative thickness.
                    zlayn(p, i, k) = std::max(0.0, zlayn(p, i, k) + dZ(i, j, k));
                    for (int m = 1; m <= nf; ++m) etan(p, i, k, m) = etaNew(i, j, k, m);
                }
            }
            // Positive when the tube compacted: total −0.04, cvlen_ch 100, widths summing to 20
            // and cos_skew 1 give 80.
            vol_consol(i, j) = -total * xc(i).cvlen_ch *
                               (prop_tube(i, j).topw + prop_tube(i, j).topw_dead) * xc(i).cos_skew;
        }
    }

    // An active layer of fixed thickness is refilled from layer 2.
    for (int r = 1; r <= nriv; ++r) {
        if (iactive(r) != "FIXED   ") continue;
        const int j = nstube(r) > 1 ? 2 : 1;
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            const double dz1 = dZ(i, j, 1);
            // Growth of the active layer beyond 1e-10 is reported with code −1; a change within
            // ±1e-10 counts as none.
            if (dz1 > 1e-10) err_sub("consolidation", "cannot increase thickness, i =", -1, 1, i);
            if (dz1 >= -1e-10) continue;
            const double need = -dz1;
            // Layer 2 gives at most what it holds, so no thickness falls
            // below zero.
            const double refill = std::min(need, std::max(0.0, zcon(i, j, 2)));
            bool failed = refill < need;
            if (refill > 0.0) {
                // Layer 2 fills the first class vectors as the side that gives material, and layer
                // 1 fills the second as the receiving side that mergestation overwrites.
                for (int m = 1; m <= nf; ++m) {
                    const std::size_t c = std::size_t(m - 1);
                    wk.p1[c] = pn(i, j, 2, m);
                    wk.e1[c] = etaNew(i, j, 2, m);
                    wk.p2[c] = pn(i, j, 1, m);
                    wk.e2[c] = etaNew(i, j, 1, m);
                }
                int ierr = 0;
                mergestation(refill, ClassCVec(wk.p1.data(), 1), ClassCVec(wk.e1.data(), 1),
                             zcon(i, j, 1), ClassVec{wk.p2.data(), 1}, ClassVec{wk.e2.data(), 1},
                             nf, ierr);
                // mergestation reports an error when the merged thickness is at most 1e-10.
                if (ierr != 0) failed = true;
                for (int m = 1; m <= nf; ++m) {
                    pn(i, j, 1, m) = wk.p2[std::size_t(m - 1)];
                    etaNew(i, j, 1, m) = wk.e2[std::size_t(m - 1)];
                }
            }
            if (failed) err_sub("consolidation", "could not merge layers at station i", 0, 1, i);
            zcon(i, j, 2) -= refill;
            const double share = refill / need;  // 1 unless layer 2 ran short
            // Unlike the first pass, every wet point of the section takes part, including the
            // first and the last.
            for (int p = 1; p <= npt(i); ++p) {
                if (dry(p, i) & 1) continue;
                // Every layer's fractions, not just the two merged ones, are copied from the tube.
                for (int k = 1; k <= maxlay; ++k)
                    for (int m = 1; m <= nf; ++m) etan(p, i, k, m) = etaNew(i, j, k, m);
                if (nlay(i) > 2) {
                    // The part of layer 1's compaction that was refilled goes to layer 2 instead.
                    // With share 0.6 and dzn −0.05, layer 1 loses 0.02 and layer 2 loses 0.03 plus
                    // its own change. With two or fewer layers, both thicknesses are left as they
                    // are.
                    zlayn(p, i, 1) += dzn(p, i, 1) * (1.0 - share);
                    zlayn(p, i, 2) =
                        std::max(0.0, zlayn(p, i, 2) + dzn(p, i, 1) * share + dzn(p, i, 2));
                }
                // The remaining compacted layers take their changes directly.
                for (int k = 3; k <= nlay(i) - 1; ++k) zlayn(p, i, k) += dzn(p, i, k);
            }
        }
    }

    std::copy(zcon.begin(), zcon.end(), zlay.begin());
    std::copy(etaNew.begin(), etaNew.end(), eta.begin());
}

void consolidation_of_state(const FArray<double, 4>& deta_consol,
                            const FArray<hyd_prop, 2>& prop_tube, FArray<double, 2>& vol_consol,
                            int idebug) {
    ModelState& s = state();
    consolidation(s.nriv, s.nstube, s.nsta, s.locriv, s.pn, s.zlay, s.eta, deta_consol, s.zlayn,
                  s.etan, s.nxc, s.maxtube, s.maxlay, s.nlay, s.nf, s.bottom, s.npt, s.maxpts, s.xc,
                  prop_tube, s.dry, vol_consol, idebug, s.iactive);
}

}  // namespace zephra
