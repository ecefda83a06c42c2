/*
 * Places one stream tube's bed volume change on the points of a cross section by raising or
 * lowering bottom_adj. The work vectors are persistent scratch from the run's work areas, resized
 * and zeroed on each call by size_work, and indexed by point number while the section columns are
 * zero-based. Movable points and their widths are found first. Each pass then computes an
 * increment per point, caps the total lowering at zact, measures the volume placed so far and
 * carries the remainder into the next pass. The summed change dz is added to bottom_adj only after
 * the last pass.
 */
#include "bed/vertical_adjust.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "bed/work_array.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
// Per-point work of one call: scaled stations, point weights, tube weights,
// movable flags, reference heights, increment of the pass, total change.
struct VerticalAdjustWork {
    std::vector<double> s, dy, w, m, h, inc, dz;
};

bool set(point_flag f) { return (f & 1) != 0; }
}  // namespace

void vertical_adjust(const hyd_prop4& prop, const xc_type& xc, std::span<const point_flag> dry,
                     std::span<const point_flag> fixed_e, std::span<const point_flag> fixed_d,
                     const bed_rock_record& br, std::span<const point_flag> dead,
                     std::span<const double> crosloc, std::span<double> bottom_adj, double zact,
                     double dvol_bed, double wfrac, double& frac_main, int npt, int j,
                     int first_tube, int last_tube, std::int32_t& status, int maxpts, int idebug,
                     int adj_mode) {
    if (idebug > 0) units().write_list(2, "entry VERTICAL_ADJUST---many times");
    status = 0;
    // The area persists from call to call; size_work zeroes the first maxpts+1 elements of each
    // vector, so m, dy, h, inc and dz start at zero, and points never found movable keep m = 0 and
    // dy = 0.
    VerticalAdjustWork& wk = run_scratch().area<VerticalAdjustWork>();
    // One element more than maxpts, so work index k can run from 1 to maxpts with element 0
    // unused.
    const std::size_t np = static_cast<std::size_t>(maxpts) + 1;
    for (std::vector<double>* v : {&wk.s, &wk.dy, &wk.w, &wk.m, &wk.h, &wk.inc, &wk.dz})
        size_work(*v, np, "vertical_adjust", "work arrays");
    std::vector<double>&s = wk.s, &dy = wk.dy, &w = wk.w, &m = wk.m, &h = wk.h, &inc = wk.inc,
    &dz = wk.dz;
    // Point k of a column is element k - 1; of a work array element k.
    auto pt = [](int k) { return static_cast<std::size_t>(k - 1); };
    auto at = [](int k) { return static_cast<std::size_t>(k); };

    for (int k = 1; k <= maxpts; ++k) {
        w[at(k)] = 1.0;
        s[at(k)] = crosloc[pt(k)] * xc.cos_skew;
    }
    const double V0 = dvol_bed;
    const int n = std::min(npt, maxpts);
    // A volume under 1e-10, or a section without points, returns with status 0, bottom_adj
    // untouched and frac_main not assigned.
    if (std::fabs(V0) < 1e-10 || n < 1) return;

    const bool erosion = V0 > 0.0;
    for (int k = 1; k <= n; ++k) {
        const bool on_rock = br.on_rock.extent(1) >= k && br.on_rock(k);
        const bool movable =
            erosion ? !set(dry[pt(k)]) && !set(fixed_e[pt(k)]) && !on_rock && !set(dead[pt(k)])
                    : !set(dry[pt(k)]) && !set(fixed_d[pt(k)]) && !set(dead[pt(k)]);
        if (movable) {
            m[at(k)] = 1.0;
            // The half-span width uses stations already scaled by cos_skew, with neighbours
            // clamped to 1..n; only movable points get a nonzero width.
            dy[at(k)] = 0.5 * (s[at(std::min(k + 1, n))] - s[at(std::max(k - 1, 1))]);
        }
        // A bank point gets weight 0 only in the tube just inside the first or last tube.
        if ((k == xc.lob_point && j == first_tube + 1) || (k == xc.rob_point && j == last_tube - 1))
            w[at(k)] = 0.0;
    }

    double d_max = 0.0;
    // d_max is the greatest depth below the water level prop(4).z over all points 1..n, movable or
    // not.
    if (adj_mode == 1)
        for (int k = 1; k <= n; ++k) d_max = std::max(d_max, prop(4).z - bottom_adj[pt(k)]);

    double W = 0.0;
    for (int k = 1; k <= n; ++k) W += dy[at(k)];
    if (W < 1e-10) return;

    const double L = xc.cvlen_ch;
    double S = 0.0;
    if (adj_mode == 1) {
        // Example: zb 10, d_max 2 and wfrac 0.25 put the reference at 8.5; S is then the volume of
        // the weighted points above that level.
        const double z_ref = prop(4).zb - (1.0 - wfrac) * d_max;
        for (int k = 1; k <= n; ++k) {
            h[at(k)] = bottom_adj[pt(k)] - z_ref;
            S += h[at(k)] * L * dy[at(k)] * w[at(k)];
        }
    }

    frac_main = 0.0;
    // R is the volume still to be placed, with the sign flipped, so erosion (V0 > 0) lowers the
    // bed.
    double R = -V0;
    const int lo = std::max(xc.lob_point, 1), hi = std::min(xc.rob_point, n);
    // Passes stop after 15, or once the remainder is under 1e-9 of V0.
    for (int pass = 1; pass <= 15 && !(std::fabs(R / V0) < 1e-9); ++pass) {
        for (int k = 1; k <= n; ++k) {
            if (!(dy[at(k)] > 1e-10)) continue;
            if (adj_mode == 0 || (adj_mode == 1 && S == 0.0)) {
                // Mode 1 with every point at the reference level has no
                // heights to weigh by: the change is spread uniformly.
                inc[at(k)] = R / (W * L) * w[at(k)] * m[at(k)];
            } else if (adj_mode == 1) {
                inc[at(k)] = std::min(1.0, R / S) * h[at(k)] * w[at(k)] * m[at(k)];
            } else {
                err_sub("vertical_adjust",
                        " failure of vertical_adjust, no such width adjustment allowed", -1);
            }
        }
        // The cap applies to the running total, so a point already lowered by zact takes no more,
        // and the volume it refuses stays in R for the next pass.
        for (int k = 1; k <= maxpts; ++k) dz[at(k)] = std::max(dz[at(k)] + inc[at(k)], -zact);
        double V = 0.0, V_main = 0.0;
        for (int k = 1; k <= n; ++k) {
            // Each point's share is L times dz times its half-span width; V_main counts only
            // points from lob_point to rob_point.
            const double part =
                0.5 * L * dz[at(k)] * (s[at(std::min(k + 1, n))] - s[at(std::max(k - 1, 1))]);
            V += part;
            if (k >= lo && k <= hi) V_main += part;
        }
        frac_main = V_main;
        R = -(V + V0);
    }

    // bottom_adj changes once, by the summed dz of all passes.
    for (int k = 1; k <= maxpts; ++k) bottom_adj[pt(k)] += dz[at(k)];
    if (std::fabs(V0) > 1e-10) frac_main = std::fabs(frac_main / V0);
    // status becomes 1 when, after the last pass, more than 1e-9 of V0 is still unplaced.
    if (std::fabs(R / V0) > 1e-9 && std::fabs(V0) > 1e-9) status = 1;
}

// Treats the river's tubes as 1..nstube(r), so the bank points are held in tubes 2 and
// nstube(r)-1.
void vertical_adjust_of_state(int r, int i, int j, int adj_mode, const hyd_prop4& prop,
                              std::span<double> bottom_adj, const FArray<double, 2>& zact,
                              const FArray<double, 2>& dvol_bed, FArray<double, 1>& frac_main,
                              std::int32_t& status, int idebug) {
    ModelState& s = state();
    vertical_adjust(prop, s.xc(i), column(s.dry, i), column(s.fixed_e, i), column(s.fixed_d, i),
                    s.bed_rock(i), column(s.dead, i), column(s.crosloc, i), bottom_adj, zact(i, j),
                    dvol_bed(i, j), s.wfrac(r), frac_main(i), s.npt(i), j, 1, s.nstube(r), status,
                    s.maxpts, idebug, adj_mode);
}

}  // namespace zephra
