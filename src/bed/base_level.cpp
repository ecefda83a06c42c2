// Base-level change and dredging.  Every section rises or falls at its own
// rate per year: whenever more than 24 hours have passed since the last
// change, the change for the time elapsed is added to its points, its
// bedrock, and the elevations of the boundary conditions at it or at its
// river's downstream end.  At each of its dredging times a section is cut
// down to a trapezoidal channel, one time per call.
#include "bed/base_level.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {

constexpr std::string_view kTag = "base_level_adjust";
constexpr double kGate = 24.0;            // hours that must be exceeded
constexpr double kHoursPerYear = 8766.0;  // 365.25 days
constexpr double kSmallestSlope = 1.0e-10;
constexpr double kNoCut = 1.0e10;

// What the routine keeps from call to call within a run.
struct BaseLevelState {
    double t_last = 0.0;                  // time of the last change, hours
    FArray<std::int32_t, 1> dredge_done;  // dredging events carried out, per slot
};

void raise_all(FArray<double, 1>& a, double dz) {
    for (double& v : a) v += dz;
}

// Shifts the elevation data of internal condition k by dz.
void shift_internal(series_type& bc, int k, double dz) {
    switch (bc.bc_type) {
        case 0:   // junction
        case 2:   // flow series
        case 5:   // normal depth: no elevation data
        case 6:   // bridge
        case 13:  // dam breach
            return;
        case 1:  // stage series
        case 3:  // rating table
            raise_all(bc.ytab, dz);
            return;
        case 4:  // weir crest
            bc.coef(1) += dz;
            return;
        case 8:  // radial gate sill
            bc.coef(4) += dz;
            return;
        default:
            err_sub(kTag, "no such internal b.c.: id =  ", -1, 1, static_cast<double>(k));
    }
}

// Shifts the elevation data of river r's downstream condition by dz.
void shift_downstream(series_type& bc, series_type& bc2, double dz) {
    switch (bc.bc_type) {
        case 0:   // junction
        case 2:   // flow series
        case 13:
            return;
        case 1:  // stage series
        case 3:  // rating table
            raise_all(bc.ytab, dz);
            return;
        case 4:  // weir crest
            bc.coef(1) += dz;
            return;
        case 9:  // power-law rating: the additive elevation
            bc.coef(3) += dz;
            return;
        case 11:  // controlled outlet: stages of the maximum rating curve
            raise_all(bc2.ytab, dz);
            return;
        case 12:  // reservoir: the stage limits and the stages of its ratings
            raise_all(bc.ytab, dz);
            raise_all(bc.ytab2, dz);
            raise_all(bc2.xtab, dz);
            return;
        default:
            err_sub(kTag, "no such ds b.c. ", -1);
    }
}

}  // namespace

void base_level(std::int32_t& bl_state, int nriv, int nxc, int /*nibc_total*/,
                const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& locriv,
                const FArray<std::int32_t, 1>& npt, int maxpts, double tt, double t_start,
                FArray<double, 2>& crosloc, FArray<double, 2>& bottom,
                const FArray<double, 1>& base_rate, FArray<bed_rock_type, 1>& bed_rock,
                FArray<dredge_record, 1>& dredge, FArray<series_type, 1>& ds_bc,
                FArray<series_type, 1>& ds_bc2, FArray<series_type, 1>& in_bc,
                const FArray<std::int32_t, 1>& xc_id) {
    BaseLevelState& st = run_scratch().area<BaseLevelState>();
    if (bl_state == 0) {
        bl_state = -1;
        st.t_last = t_start;
        allocate_or_stop(kTag, "arrays", [&] { st.dredge_done.allocate(std::max(nxc, 0)); });
        st.dredge_done.fill(0);
    }

    // Base-level change for the time since the last one.
    if (tt - st.t_last > kGate) {
        const double elapsed = tt - st.t_last;
        st.t_last = tt;
        for (int r = 1; r <= nriv; ++r) {
            double dz = 0.0;
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                dz = elapsed / kHoursPerYear * base_rate(i);
                for (int p = 1; p <= maxpts; ++p) bottom(p, i) += dz;
                if (bed_rock(i).l_rock) raise_all(bed_rock(i).rock_z, dz);
                const int k = xc_id(i);
                if (k > 0) shift_internal(in_bc(k), k, dz);
            }
            shift_downstream(ds_bc(r), ds_bc2(r), dz);
        }
    }

    // Dredging that is due: one event per section and call.
    for (int r = 1; r <= nriv; ++r)
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            const dredge_record& d = dredge(i);
            std::int32_t& done = st.dredge_done(i);
            if (!d.l_dredge || done >= d.ndredge || !(tt > d.dredge_t(done + 1))) continue;
            ++done;
            const double half = 0.5 * d.dredge_width;
            for (int p = 1; p <= npt(i); ++p) {
                const double dist = std::abs(crosloc(p, i) - d.dredge_sta);
                double cut = kNoCut;
                if (dist <= half)
                    cut = d.dredge_z;
                else if (d.dredge_slope > kSmallestSlope)
                    cut = d.dredge_z + (dist - half) / d.dredge_slope;
                bottom(p, i) = std::min(bottom(p, i), cut);
            }
        }
}

void base_level_of_state(std::int32_t& bl_state, double tt) {
    ModelState& s = state();
    base_level(bl_state, s.nriv, s.nxc, s.nibc_total, s.nsta, s.locriv, s.npt, s.maxpts, tt,
               s.t_start, s.crosloc, s.bottom, s.base_rate, s.bed_rock, s.dredge, s.ds_bc,
               s.ds_bc2, s.in_bc, s.xc_id);
}

}  // namespace zephra
