#include "hydraulics/find_bottom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zephra {

namespace {

inline bool between(double s, double lo, double hi) { return lo <= s && s <= hi; }

}  // namespace

void find_bottom(int /*i*/, int npt, double z, std::span<const double> bottom,
                 std::span<const double> crosloc, double& sta_zb, double& zb,
                 int /*floodplain_option*/, const xc_type& xc, std::span<point_flag> dead,
                 std::span<point_flag> pdead, std::span<point_flag> dry, std::span<point_flag> block,
                 std::span<point_flag> fixed_e, std::span<point_flag> fixed_d, double crosmin,
                 double crosmax, double crosmin2, double crosmax2, double botmin, double botmax) {
    const std::size_t n = npt > 0 ? static_cast<std::size_t>(npt) : 0;

    for (std::size_t p = 0; p < n; ++p) {
        const double bed = bottom[p];
        const double sta = crosloc[p];
        dead[p] = 0;
        pdead[p] = 0;
        block[p] = 0;
        dry[p] = bed > z;
        fixed_e[p] = bed < botmin + 0.0001 || sta <= crosmin || sta >= crosmax;
        fixed_d[p] = bed >= botmax || sta <= crosmin2 || sta >= crosmax2;

        // Behind a levee that the water has not reached: dry.
        for (int j = 1; j <= xc.nlevee; ++j)
            if (between(sta, xc.levee_1(j), xc.levee_2(j)) && xc.levee_3(j) > z) dry[p] = 1;

        // Blocked areas above the bed: fixed; dry while their top is above
        // the water, else their top replaces the bed.
        for (int j = 1; j <= xc.nblock; ++j) {
            if (!between(sta, xc.block_1(j), xc.block_2(j)) || !(xc.block_3(j) > bed)) continue;
            fixed_e[p] = 1;
            fixed_d[p] = 1;
            if (xc.block_3(j) > z)
                dry[p] = 1;
            else
                block[p] = j;
        }

        for (int j = 1; j <= xc.ndead; ++j)
            if (between(sta, xc.dead_1(j), xc.dead_2(j)) && xc.dead_3(j) > z) dead[p] = 1;

        // Permanently ineffective areas: like ineffective ones below their
        // elevation; above it they carry flow over their flat top.
        for (int j = 1; j <= xc.npdead; ++j) {
            if (!between(sta, xc.pdead_1(j), xc.pdead_2(j))) continue;
            if (xc.pdead_3(j) > z) {
                dead[p] = 1;
                continue;
            }
            pdead[p] = j;
            if (xc.pdead_3(j) > bed) fixed_e[p] = 1;
        }

        // Riprap (the XRX zones) fixes the bed both ways.
        for (int j = 1; j <= xc.nriprap; ++j) {
            if (between(sta, xc.riprap_1(j), xc.riprap_2(j))) {
                fixed_e[p] = 1;
                fixed_d[p] = 1;
            }
        }
    }

    // Thalweg: the lowest point with effective flow; points level with it
    // (within 1e-10) share it, and its station is their mean.
    double low = n > 0 ? bottom[0] + 1e7 : 1e7;
    double sta_sum = 0.0;
    int count = 0;
    for (std::size_t p = 0; p < n; ++p) {
        if (dead[p] || dry[p] || block[p] != 0) continue;
        if (bottom[p] < low) {
            low = bottom[p];
            sta_sum = crosloc[p];
            count = 1;
        } else if (std::abs(bottom[p] - low) <= 1e-10) {
            sta_sum += crosloc[p];
            ++count;
        }
    }
    if (count > 0) {
        zb = low;
        sta_zb = sta_sum / count;
        return;
    }

    // No effective point: the lowest bed of all, midway between the banks.
    zb = std::numeric_limits<double>::max();
    for (std::size_t p = 0; p < n; ++p) zb = std::min(zb, bottom[p]);
    const auto bank = [&](int k) {
        return k >= 1 && k <= npt ? crosloc[static_cast<std::size_t>(k - 1)] : 0.0;
    };
    sta_zb = (bank(xc.lob_point) + bank(xc.rob_point)) / 2.0;
}

}  // namespace zephra
