/*
 * Turns the bed volume changes of the stream tubes into new point elevations on a working copy of
 * bottom held in run scratch. Rivers with minimize(r) > 0 go through minimization, all others
 * through vertical_adjust for each section and tube. The whole copy is then written back over
 * bottom, so s.bottom keeps its old elevations while every river is processed.
 */
#include "bed/adjust_geometry.hpp"

#include <algorithm>
#include <new>

#include "bed/minimization.hpp"
#include "bed/vertical_adjust.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {
struct GeometryWork {
    FArray<double, 2> bottom_adj;  // (maxpts, nxc)
};
}  // namespace

void adjust_geometry_of_state(double tt, const FArray<hyd_prop4, 1>& xc_prop,
                              const FArray<double, 2>& zact, const FArray<double, 2>& dvol_bed,
                              FArray<double, 1>& frac_main,
                              std::span<const std::int32_t> routing_status, int idebug) {
    ModelState& s = state();
    FArray<double, 2>& adj = run_scratch().area<GeometryWork>().bottom_adj;
    // Reallocated only when absent or when maxpts or nxc changed, so the scratch array is reused
    // from one sub-step to the next.
    if (!adj.allocated() || adj.extent(1) != s.maxpts || adj.extent(2) != s.nxc) {
        try {
            adj.allocate(s.maxpts, s.nxc);
        } catch (const std::bad_alloc&) {
            err_sub("ssolve", "could not allocate memory", -1);
        }
    }
    std::copy(s.bottom.begin(), s.bottom.end(), adj.begin());
    for (int r = 1; r <= s.nriv; ++r) {
        if (s.minimize(r) > 0) {
            // The river's own routing status: a warning elsewhere in the
            // sub-step must not end the run here.
            const std::int32_t status =
                static_cast<std::size_t>(r) <= routing_status.size() ? routing_status[r - 1] : 0;
            minimization(s.minimize(r), zact, adj, dvol_bed, frac_main, xc_prop, s.bed_rock, r,
                         status, idebug);
            continue;
        }
        // River r's sections are locriv(r) .. locriv(r) + nsta(r) − 1; locriv 5 and nsta 3 give
        // sections 5, 6 and 7.
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i)
            for (int j = 1; j <= s.nstube(r); ++j) {
                // Reset before each call, so a failure is reported for its own section and does
                // not carry into the next tube.
                std::int32_t status = 0;
                vertical_adjust_of_state(r, i, j, 0, xc_prop(i), column(adj, i), zact, dvol_bed,
                                         frac_main, status, idebug);
                if (status != 0)
                    err_sub("ssolve", " failure of vertical_adjust sub, time and xc = ", 0, 2, tt,
                            double(i));
            }
    }
    std::copy(adj.begin(), adj.end(), s.bottom.begin());
}

}  // namespace zephra
