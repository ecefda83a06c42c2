/*
 * Marks the bedrock points of a section where the rock is exposed: within the tolerance of the bed
 * and at a point that is open to flow. Every flag is cleared first; npt and z are ignored.
 */
#include "bed/find_bedrock.hpp"

#include <cstddef>

namespace zephra {

void find_bedrock(int npt, double z, std::span<const double> bottom,
                  std::span<const point_flag> dry, std::span<const point_flag> dead,
                  std::span<const point_flag> pdead, std::span<const point_flag> block,
                  bed_rock_record& br) {
    (void)npt;
    (void)z;
    br.on_rock.fill(false);
    const int n = static_cast<int>(br.nrock);
    // Stops at nrock or at on_rock's extent, whichever is smaller; the spans are read at index j −
    // 1.
    for (int j = 1; j <= n && j <= br.on_rock.extent(1); ++j) {
        const std::size_t k = static_cast<std::size_t>(j - 1);
        // The tolerance is the single-precision 0.01 of the model.
        const bool below = br.rock_z(j) + 0.010000000474974513 > bottom[k];
        // Open means the lowest dry and dead bits are clear and neither pdead nor block is
        // positive.
        const bool open = (dry[k] & 1) == 0 && (dead[k] & 1) == 0 && pdead[k] <= 0 && block[k] <= 0;
        if (below && open) br.on_rock(j) = true;
    }
}

void find_bedrock_of_state(int i, double z) {
    ModelState& s = state();
    find_bedrock(s.npt(i), z, column(s.bottom, i), column(s.dry, i), column(s.dead, i),
                 column(s.pdead, i), column(s.block, i), s.bed_rock(i));
}

}  // namespace zephra
