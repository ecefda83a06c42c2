/*
 * Tries every combination of per-tube adjustment modes on each section of one river and keeps one
 * combination per section. The combinations are bit patterns held in the mode table g, which is
 * built once per call. Each trial starts from the section's current elevations and main-channel
 * share, runs vertical_adjust tube by tube on that copy, and records each tube's status. The
 * slopes of the section and its neighbours then give one prescribed pattern. The trial whose row
 * of g matches it is copied back into bottom_adj and frac_main.
 */
#include "bed/minimization.hpp"

#include <algorithm>
#include <cstddef>
#include <new>
#include <span>
#include <vector>

#include "bed/vertical_adjust.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
// Trials of one section: elevations (maxpts per combination), status per
// combination and tube, main-channel share per combination; the mode table
// (combination, tube) and the prescribed pattern per tube.
struct MinimizationWork {
    // Laid out combination-major: trial elevations start at (k-1)*maxpts, and statuses and modes
    // at (k-1)*nt + (t-1).
    std::vector<double> z, frac;
    std::vector<std::int32_t> stat, g, p;
};
}  // namespace

void minimization(int minimize_type, const FArray<double, 2>& zact, FArray<double, 2>& bottom_adj,
                  const FArray<double, 2>& dvol_bed, FArray<double, 1>& frac_main,
                  const FArray<hyd_prop4, 1>& xc_prop, const FArray<bed_rock_record, 1>& bed_rock,
                  int r, std::int32_t status, int idebug) {
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "ENTRY MINIMIZATION");
    const int first = s.locriv(r), last = s.locriv(r) + s.nsta(r) - 1;
    if (s.nsta(r) > 0 && status != 0)
        err_sub("minimzation", " failure of geometery adjustment", -1);
    if (minimize_type != 1) err_sub("minimzation", " no such minimzation supported", -1);

    const int N = s.nstube(r);
    const bool floodplains = s.floodplain_option == 1 || s.floodplain_option == 3;
    const int Nfree = floodplains ? N - 2 : N;
    // There are 2^Nfree combinations. With Nfree outside 0..31, K is 0 and every section is passed
    // over. Example: four tubes with floodplains give Nfree 2 and K 4.
    const int K = Nfree >= 0 && Nfree <= 31 ? 1 << Nfree : 0;
    const int maxpts = s.maxpts;
    const std::size_t np = static_cast<std::size_t>(maxpts);
    const std::size_t nt = static_cast<std::size_t>(std::max(N, 1));

    MinimizationWork& wk = run_scratch().area<MinimizationWork>();
    bool failed = false;
    try {
        const std::size_t k = static_cast<std::size_t>(K);
        // The vectors only grow, so an earlier, larger river can leave them bigger than this one
        // needs.
        if (wk.z.size() < k * np) wk.z.resize(k * np);
        if (wk.frac.size() < k) wk.frac.resize(k);
        if (wk.stat.size() < k * nt) wk.stat.resize(k * nt);
        if (wk.g.size() < k * nt) wk.g.resize(k * nt);
        if (wk.p.size() < nt) wk.p.resize(nt);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        err_sub("minimization", "could not allocate memory", -1);
        terminate_run();
    }
    // g(k, t): -1 uniform, +1 by height; the floodplain tubes are uniform.
    auto g = [&](int k, int t) -> std::int32_t& {
        return wk.g[std::size_t(k - 1) * nt + std::size_t(t - 1)];
    };
    for (int k = 1; k <= K; ++k)
        for (int t = 1; t <= N; ++t) {
            const int bit = floodplains ? t - 2 : t - 1;
            const bool fixed = floodplains && (t == 1 || t == N);
            // Bit number bit of k-1 gives a free tube's mode. Example: floodplains, N 4, k 3. Here
            // k-1 is binary 10, so tube 2 (bit 0) gets -1 and tube 3 (bit 1) gets +1, while tubes
            // 1 and 4 stay -1.
            g(k, t) = !fixed && bit >= 0 && ((k - 1) >> bit & 1) ? 1 : -1;
        }

    for (int i = first; i <= last; ++i) {
        const hyd_prop4& prop = xc_prop(i);
        const bool dry = prop(4).istat == -1;
        std::span<double> current = column(bottom_adj, i);
        for (int k = 1; k <= K; ++k) {
            std::span<double> trial(&wk.z[std::size_t(k - 1) * np], np);
            std::copy(current.begin(), current.end(), trial.begin());
            wk.frac[std::size_t(k - 1)] = frac_main(i);
            // The tubes run in order on the same trial elevations and share frac, so each tube
            // sees what the earlier tubes of this combination changed.
            for (int t = 1; t <= N; ++t) {
                std::int32_t& st = wk.stat[std::size_t(k - 1) * nt + std::size_t(t - 1)];
                st = 0;
                // A dry section keeps status 0 and an untouched copy in every trial.
                if (dry) continue;
                double frac = wk.frac[std::size_t(k - 1)];
                const ModelState& c = s;
                vertical_adjust(prop, c.xc(i), column(c.dry, i), column(c.fixed_e, i),
                                column(c.fixed_d, i), bed_rock(i), column(c.dead, i),
                                column(c.crosloc, i), trial, zact(i, t), dvol_bed(i, t), c.wfrac(r),
                                frac, c.npt(i), t, 1, N, st, maxpts, idebug, g(k, t) == 1 ? 1 : 0);
                wk.frac[std::size_t(k - 1)] = frac;
            }
        }
        if (dry || K == 0) continue;

        // Slope of the neighbours: reach-length weighted between two, the
        // one neighbour at a river end, the section's own in a lone section.
        const double F = prop(4).fslope;
        double T = F;
        if (first == last)
            T = F;
        else if (i == first)
            T = xc_prop(i + 1)(4).fslope;
        else if (i == last)
            T = xc_prop(i - 1)(4).fslope;
        else {
            const double la = s.xc(i).len_ch, lb = s.xc(i - 1).len_ch;
            // Each neighbour is weighted by a reach length: the downstream one by this section's
            // len_ch, the upstream one by its own. Example: la 100, lb 300 and slopes 0.002 and
            // 0.001 give (0.2 + 0.3) / 400 = 0.00125.
            T = (xc_prop(i + 1)(4).fslope * la + xc_prop(i - 1)(4).fslope * lb) / (la + lb);
        }
        for (int t = 1; t <= N; ++t) {
            std::int32_t& p = wk.p[std::size_t(t - 1)];
            // A dvol_bed of exactly zero takes the first rule. When F equals T, both rules give
            // -1.
            if (floodplains && (t == 1 || t == N))
                p = -1;
            else if (dvol_bed(i, t) >= 0.0)
                p = F >= T ? -1 : 1;
            else
                p = F > T ? 1 : -1;
        }
        int chosen = 0;
        // Each free-tube pattern appears in exactly one row of g, so the search stops at that row.
        for (int k = 1; k <= K && chosen == 0; ++k) {
            bool match = true;
            for (int t = 1; t <= N; ++t) match = match && g(k, t) == wk.p[std::size_t(t - 1)];
            if (match) chosen = k;
        }
        if (chosen == 0) continue;
        const std::span<const double> kept(&wk.z[std::size_t(chosen - 1) * np], np);
        std::copy(kept.begin(), kept.end(), current.begin());
        frac_main(i) = wk.frac[std::size_t(chosen - 1)];
        for (int t = 1; t <= N; ++t) {
            const std::int32_t st = wk.stat[std::size_t(chosen - 1) * nt + std::size_t(t - 1)];
            if (st == 0) continue;
            // Level 0 reports a warning. A non-zero status is labelled a depth failure for a
            // uniform tube and a width failure for a by-height tube, with the section index and
            // the status.
            err_sub("minimzation",
                    g(chosen, t) == -1 ? " depth adjust failed at station, at station: "
                                       : " width adjust failed at station, at station: ",
                    0, 2, double(i), double(st));
        }
    }
    if (idebug > 0) units().write_list(2, "EXIT  MINIMIZATION");
}

}  // namespace zephra
