/*
 * For each section with bedrock, resamples the rock profile onto the section's point stations,
 * then replaces rock_sta and rock_z with per-point arrays of length maxpts and sets nrock to npt.
 * The new profile is built in a scratch vector first, because the rock arrays it is read from are
 * overwritten afterwards.
 */
#include "bed/interpolate_bedrock_points.hpp"

#include <cstddef>
#include <vector>

#include "bed/work_array.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {
// The new per-point profile of one section before it replaces the old one.
struct BedrockProfileWork {
    std::vector<double> z;
};
}  // namespace

void interpolate_bedrock_points(const FArray<double, 2>& crosloc,
                                FArray<bed_rock_record, 1>& bed_rock, int nriv,
                                const FArray<std::int32_t, 1>& nsta,
                                const FArray<std::int32_t, 1>& npt,
                                const FArray<std::int32_t, 1>& locriv, int nxc, int maxpts) {
    (void)nxc;
    std::vector<double>& work = run_scratch().area<BedrockProfileWork>().z;
    for (int r = 1; r <= nriv; ++r) {
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            bed_rock_record& br = bed_rock(i);
            if (!br.l_rock) continue;
            // maxpts + 1 slots so that points 1..maxpts index the vector directly; slot 0 is
            // unused.
            size_work(work, static_cast<std::size_t>(maxpts) + 1, "interpolate_bedrock_points",
                      "work arrays");
            const int nrock = static_cast<int>(br.nrock);
            const int n = npt(i);
            if (nrock >= 1) {
                // k only moves forward from point to point, so with increasing stations the
                // profile is swept once.
                int k = 1;
                for (int j = 1; j <= n; ++j) {
                    const double x = crosloc(j, i);
                    while (k < nrock && br.rock_sta(k) < x) ++k;
                    // Rock stations 0 and 10 at elevations 5 and 7 with x = 4 give k 2, k0 1, w
                    // 0.4 and 5.8. At k = 1, w is 0, so rock_z(1) is used; past the last station,
                    // w > 1 extrapolates.
                    const int k0 = k > 1 ? k - 1 : 1;
                    const double ds = br.rock_sta(k) - br.rock_sta(k0);
                    // A zero-length interval takes rock_z(k0).
                    const double w = ds > 1e-10 ? (x - br.rock_sta(k0)) / ds : 0.0;
                    work[static_cast<std::size_t>(j)] =
                        (1.0 - w) * br.rock_z(k0) + w * br.rock_z(k);
                }
            }
            // Reallocated only when the extent is not maxpts.
            if (br.rock_sta.extent(1) != maxpts) br.rock_sta.allocate(maxpts);
            if (br.rock_z.extent(1) != maxpts) br.rock_z.allocate(maxpts);
            for (int j = 1; j <= maxpts; ++j) {
                br.rock_sta(j) = crosloc(j, i);
                // A section without rock points (nrock 0) gets all zeros.
                br.rock_z(j) = j <= n && nrock >= 1 ? work[static_cast<std::size_t>(j)] : 0.0;
            }
            br.nrock = n;
        }
    }
}

void interpolate_bedrock_points_of_state() {
    ModelState& s = state();
    interpolate_bedrock_points(s.crosloc, s.bed_rock, s.nriv, s.nsta, s.npt, s.locriv, s.nxc,
                               s.maxpts);
}

}  // namespace zephra
