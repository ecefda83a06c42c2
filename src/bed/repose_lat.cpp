/*
 * Applies bank failure by the angle of repose to the sections of every river, on the steps that
 * yst_i4 selects. For each section it measures each neighbouring pair's slope from the elevations
 * at entry, picks the allowed slope by the water surface of the pair's tube, and accumulates in dz
 * how far each upper point must drop. The bottoms are lowered only after all pairs are done, so
 * one pair's failure never changes another pair's slope. The dropped volume then becomes a
 * per-class supply rate added to qbank of the main tube.
 */
#include "bed/repose_lat.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "bed/work_array.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
struct ReposeWork {
    std::vector<double> dy, sl, dz, z0, supply;  // per point; supply per class
};
}  // namespace

void repose_lat(FArray<double, 3>& qbank, const FArray<bed_rock_record, 1>& bed_rock,
                const FArray<double, 4>& eta, const FArray<double, 4>& pn,
                const FArray<hyd_prop, 2>& prop_tube, const FArray<double, 2>& crosloc,
                FArray<double, 2>& bottom, const FArray<double, 1>& botmin,
                FArray<point_flag, 2>& fixed_e, const FArray<double, 3>& zlay,
                FArray<double, 2>& wid_ero, const FArray<double, 2>& tube_edge,
                const FArray<xc_type, 1>& xc, const FArray<sed_parm_record, 1>& sed_parm,
                double dts_sec, const FArray<std::int32_t, 1>& npt, std::int32_t& status,
                const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
                const FArray<std::int32_t, 1>& locriv, int nf, const FArray<std::int32_t, 1>& nlay,
                int nxc, int maxtube, int maxpts, int maxlay, int nriv, int yst_i4, int istep,
                int idebug) {
    (void)nlay;
    (void)nxc;
    (void)maxtube;
    (void)maxlay;
    if (idebug > 0) units().write_list(2, "entry REPOSE");
    status = 0;
    qbank.fill(0.0);
    // qbank stays cleared on skipped steps. Example: yst_i4 3 runs steps 1, 4, 7 and so on.
    if (yst_i4 == 0 || (istep - 1) % yst_i4 != 0) {
        if (idebug > 0) units().write_list(2, "exit  REPOSE");
        return;
    }
    ReposeWork& wk = run_scratch().area<ReposeWork>();
    // Sized past maxpts so that the 1-based point indices fit.
    const std::size_t np = static_cast<std::size_t>(maxpts) + 2;
    for (std::vector<double>* v : {&wk.dy, &wk.sl, &wk.dz, &wk.z0})
        size_work(*v, np, "repose_lat", "work arrays");
    size_work(wk.supply, static_cast<std::size_t>(nf) + 1, "repose_lat", "work arrays");
    std::vector<double>&dy = wk.dy, &sl = wk.sl, &dz = wk.dz, &z0 = wk.z0;

    for (int r = 1; r <= nriv; ++r) {
        const int main_tube = nstube(r) >= 2 ? 2 : 1;
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            const int n = npt(i);
            if (n < 2) continue;
            const bed_rock_record& br = bed_rock(i);
            // Sections without bedrock have no rock limit.
            const bool rock = br.l_rock && br.rock_z.extent(1) >= n;
            const double tan_dry = std::tan(sed_parm(i).repose_dry);
            const double tan_wet = std::tan(sed_parm(i).repose_wet);
            for (int k = 1; k <= n; ++k) {
                const std::size_t u = std::size_t(k);
                // Half the distance between the neighbours, one-sided at the ends. Example: points
                // at 0, 2 and 5 give widths 1, 2.5 and 1.5.
                dy[u] = 0.5 * (crosloc(std::min(k + 1, n), i) - crosloc(std::max(k - 1, 1), i));
                z0[u] = bottom(k, i);
                dz[u] = 0.0;
            }
            // The slope magnitude is capped at 60. The spacing is held above 1e-10, so coincident
            // points give either 0 or the cap.
            for (int k = 1; k <= n - 1; ++k)
                sl[std::size_t(k)] =
                    std::min(60.0, std::fabs(bottom(k + 1, i) - bottom(k, i)) /
                                       std::max(1e-10, crosloc(k + 1, i) - crosloc(k, i)));

            int t = 1;
            for (int k = 1; k <= n - 1; ++k) {
                // The tube advances by at most one per pair, when the left point reaches the next
                // tube limit, and never past the last tube.
                if (crosloc(k, i) >= tube_edge(i, t + 1) && t < nstube(r)) ++t;
                const double Z = prop_tube(i, t).z;
                const double za = z0[std::size_t(k)], zb = z0[std::size_t(k + 1)];
                double a;
                // The dry angle applies when both points are above the tube's surface and the wet
                // angle when both are below. The smaller tangent applies when the pair straddles
                // or touches the surface.
                if (za > Z && zb > Z)
                    a = tan_dry;
                else if (za < Z && zb < Z)
                    a = tan_wet;
                else
                    a = std::min(tan_dry, tan_wet);
                const double slope = sl[std::size_t(k)];
                // Allows a small tolerance above the tangent; a NaN slope also skips the pair.
                if (!(slope > a + 9.99999974737875e-06)) continue;
                // Excess height over the allowed rise. Example: spacing 2, slope 0.8 and tangent
                // 0.5 give a rise of 1.6 against 1.0 allowed, so e is 0.6.
                double e = (crosloc(k + 1, i) - crosloc(k, i)) * (slope - a);
                const int up = za > zb ? k : k + 1;
                const std::size_t uu = std::size_t(up);
                // The limits count every lowering the upper point has taken,
                // so a point failing in both its pairs never cuts below the
                // rock or the floor.
                if (rock) e = std::min(e, z0[uu] - dz[uu] - br.rock_z(up));
                e = std::min(e, z0[uu] - dz[uu] - botmin(i));
                const bool left_on_rock = br.on_rock.extent(1) >= k && br.on_rock(k);
                if (!left_on_rock && e > 0.0) {
                    // The drop is capped at half the top layer's thickness for each pair. Both
                    // pairs of a point can add to its drop.
                    e = std::min(e, 0.5 * zlay(i, t, 1));
                    dz[uu] += e;
                }
            }

            for (int k = 1; k <= n; ++k) bottom(k, i) -= dz[std::size_t(k)];
            std::fill(wk.supply.begin(), wk.supply.end(), 0.0);
            for (int k = 1; k <= n; ++k) {
                // Only points with bit 1 of fixed_e clear are newly fixed, so a point that is
                // already fixed does not take its width from wid_ero again.
                if (bottom(k, i) < botmin(i) && (fixed_e(k, i) & 1) == 0) {
                    fixed_e(k, i) = -1;
                    wid_ero(i, main_tube) -= dy[std::size_t(k)];
                }
                // Lowered volume per second: reach length times drop times point width, divided by
                // dts_sec. Example: 100, 0.2, 1.5 and 60 give 0.5.
                const double v = xc(i).cvlen_ch * dz[std::size_t(k)] * dy[std::size_t(k)] / dts_sec;
                for (int m = 1; m <= nf; ++m)
                    wk.supply[std::size_t(m)] +=
                        v * eta(i, main_tube, 1, m) * pn(i, main_tube, 1, m);
            }
            for (int m = 1; m <= nf; ++m) qbank(i, main_tube, m) += wk.supply[std::size_t(m)];
        }
    }
    if (idebug > 0) units().write_list(2, "exit  REPOSE");
}

void repose_lat_of_state(FArray<double, 3>& qbank, const FArray<hyd_prop, 2>& prop_tube,
                         FArray<double, 2>& wid_ero, const FArray<double, 2>& tube_edge,
                         double dts_sec, int istep, std::int32_t& status, int idebug) {
    ModelState& s = state();
    repose_lat(qbank, s.bed_rock, s.eta, s.pn, prop_tube, s.crosloc, s.bottom, s.botmin, s.fixed_e,
               s.zlay, wid_ero, tube_edge, s.xc, s.sed_parm, dts_sec, s.npt, status, s.nsta,
               s.nstube, s.locriv, s.nf, s.nlay, s.nxc, s.maxtube, s.maxpts, s.maxlay, s.nriv,
               s.yst_i4, istep, idebug);
}

}  // namespace zephra
