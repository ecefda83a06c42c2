/*
 * Lowers the exposed bedrock of every rock section by a per-tube erosion rate over one sub-step,
 * and returns the eroded rock to transport. A section's points are walked from left to right with
 * a running tube index. A tube's rate is computed when the walk enters that tube and is applied as
 * a depth to each point flagged on_rock. The depth lowers both the bottom and the rock surface, is
 * summed as volume into rock_eros, and is added to qbank of tube 1 as a per-class rate by
 * rock_frac. qbank is added to and never cleared here.
 */
#include "bed/scour_bedrock.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "bed/work_array.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
struct ScourWork {
    std::vector<double> w, e, release;  // point width, erosion depth, class rate
};

// Lowering rate (length per second) of exposed rock under tube record P.
double rock_erosion_rate(const bed_rock_record& br, const hyd_prop& P,
                         const FArray<double, 3>& fall_vel, const FArray<double, 3>& conc,
                         const FArray<double, 3>& rel_sed_vel, int i, int t, int nf) {
    const ModelState& s = state();
    double rate = 0.0;
    // Shear part, which is zero unless tau exceeds a positive tau_crit. Example: tau 15 and
    // tau_crit 10 give vel*shear_coef*0.5.
    if (br.tau_crit > 1e-10 && P.tau > br.tau_crit)
        rate = P.vel * br.shear_coef * (P.tau / br.tau_crit - 1.0);
    if (br.abr_str > 1e-10 && br.abr_div > 1e-10) {
        // Shear velocity sqrt(tau/rho_water), with its square held above 1e-10.
        const double u = std::sqrt(std::max(1e-10, P.tau / s.rho_water));
        double sum = 0.0;
        for (int m = 1; m <= nf; ++m) {
            // Each class's fall velocity is capped at the shear velocity before it is cubed. The
            // concentration is divided by the relative sediment velocity only when that velocity
            // is positive.
            const double v = std::min(fall_vel(i, t, m), u);
            double c = conc(i, t, m);
            if (rel_sed_vel(i, t, m) > 1e-10) c /= rel_sed_vel(i, t, m);
            sum += P.q * v * v * v * c;
        }
        // Abrasion part, added to the shear part; it is skipped unless abr_str and abr_div both
        // exceed 1e-10.
        rate += s.rho_water * s.sg * br.abr_mult * sum / br.abr_div / (br.abr_str * br.abr_str);
    }
    return rate;
}
}  // namespace

void scour_bedrock(FArray<double, 3>& qbank, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop, 2>& prop_tube, const FArray<double, 2>& crosloc,
                   FArray<double, 2>& bottom, FArray<bed_rock_record, 1>& bed_rock,
                   const FArray<point_flag, 2>& /*dry*/, const FArray<double, 3>& /*wpm*/,
                   const FArray<point_flag, 2>& /*fixed_e*/, const FArray<double, 1>& /*d*/,
                   const FArray<double, 3>& fall_vel, const FArray<double, 3>& conc,
                   const FArray<double, 3>& rel_sed_vel, double dts_sec,
                   const FArray<std::int32_t, 1>& npt, std::int32_t& status,
                   const FArray<double, 2>& tube_edge, const FArray<std::int32_t, 1>& nsta,
                   const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& locriv,
                   int nf, int nxc, int maxtube, int maxpts, int nriv, int /*unused*/, int idebug) {
    (void)nxc;
    (void)maxtube;
    if (idebug > 0) units().write_list(2, "entry scour_bedrock");
    ScourWork& wk = run_scratch().area<ScourWork>();
    // One past maxpts for 1-based indexing; nf + 1 serves the same purpose for the classes.
    const std::size_t np = static_cast<std::size_t>(maxpts) + 1;
    size_work(wk.w, np, "scour_bedrock", "work arrays");
    size_work(wk.e, np, "scour_bedrock", "work arrays");
    size_work(wk.release, static_cast<std::size_t>(nf) + 1, "scour_bedrock", "work arrays");
    std::vector<double>& w = wk.w;
    std::vector<double>& E = wk.e;
    std::vector<double>& release = wk.release;

    for (int r = 1; r <= nriv; ++r) {
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            bed_rock_record& br = bed_rock(i);
            if (!br.l_rock) continue;
            const int n = npt(i);
            std::fill(w.begin(), w.end(), 0.0);
            std::fill(E.begin(), E.end(), 0.0);
            std::fill(release.begin(), release.end(), 0.0);
            // Interior points only, so the end points keep width 0 and release no volume.
            for (int j = 2; j <= n - 1; ++j)
                w[std::size_t(j)] = (crosloc(j + 1, i) - crosloc(j - 1, i)) / 2.0;

            const int nrock = static_cast<int>(br.nrock);
            int t = 0;
            double depth = 0.0;
            // The walk runs over points 2 to nrock - 1 of the rock table; every other point keeps
            // E at 0.
            for (int j = 2; j <= nrock - 1; ++j) {
                bool entered = false;
                if (t == 0) {
                    t = 1;
                    entered = true;
                } else if (crosloc(j, i) >= tube_edge(i, t + 1) && t < nstube(r)) {
                    ++t;
                    entered = true;
                }
                // The rate is evaluated once per tube, when the walk enters that tube, and is
                // reused for that tube's later points.
                if (entered)
                    depth = rock_erosion_rate(br, prop_tube(i, t), fall_vel, conc, rel_sed_vel, i,
                                              t, nf) *
                            dts_sec;
                if (br.on_rock(j)) E[std::size_t(j)] = depth;
            }

            // E is zero away from the eroded points, so lowering all maxpts points changes only
            // those. rock_z is lowered only within its own extent.
            for (int j = 1; j <= maxpts; ++j) bottom(j, i) -= E[std::size_t(j)];
            for (int j = 1; j <= br.rock_z.extent(1) && j <= maxpts; ++j)
                br.rock_z(j) -= E[std::size_t(j)];

            for (int j = 2; j <= n - 1; ++j) {
                const double v =
                    xc(i).cos_skew * xc(i).cvlen_ch * E[std::size_t(j)] * w[std::size_t(j)];
                // rock_eros keeps summing eroded volume across calls: cos_skew times reach length
                // times depth times point width.
                br.rock_eros += v;
                for (int m = 1; m <= nf; ++m)
                    release[std::size_t(m)] += br.rock_frac(m) * v / dts_sec;
            }
            // Rock material always enters the section's first tube.
            for (int m = 1; m <= nf; ++m) qbank(i, 1, m) += release[std::size_t(m)];
        }
    }
    // status is 0 on every return.
    status = 0;
    if (idebug > 0) units().write_list(2, "exit  scour_bedrock");
}

void scour_bedrock_of_state(FArray<double, 3>& qbank, const FArray<hyd_prop, 2>& prop_tube,
                            const FArray<double, 3>& fall_vel, const FArray<double, 2>& tube_edge,
                            double dts_sec, std::int32_t& status, int idebug) {
    ModelState& s = state();
    scour_bedrock(qbank, s.xc, prop_tube, s.crosloc, s.bottom, s.bed_rock, s.dry, s.wpm, s.fixed_e,
                  s.d, fall_vel, s.conc, s.rel_sed_vel, dts_sec, s.npt, status, tube_edge, s.nsta,
                  s.nstube, s.locriv, s.nf, s.nxc, s.maxtube, s.maxpts, s.nriv, 0, idebug);
}

}  // namespace zephra
