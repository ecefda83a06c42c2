// Normal and critical water-surface elevations of the sections of a stretch
// of river, for the discharge stored in each whole-section record.
//
// Both searches raise a trial elevation in steps of 2 from the top of the
// section until it brackets the answer, then bisect, evaluating each trial
// with find_bottom() and section_properties() on a working copy of the
// section's records.  normal_depth1() stores prop(4).zn and prop(4).an
// (and leaves the thalweg of its bracketing trials in prop(4).zb, sta_zb);
// critical_depth1() stores prop(4).zc, prop(4).ac and prop(4).zb.
#pragma once

#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Sections first..last in that order (all_sections true) or only last.
// The arrays are the model-state arrays of the same names (sections in the
// second dimension of the point arrays); prop holds the four records of
// every section.  status: 0, or 1 after a warning "normal depth did not
// converge at xc, i = ".
void normal_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, const FArray<double, 2>& rr,
                   const FArray<std::int32_t, 1>& npt, const FArray<double, 1>& crosmin,
                   const FArray<double, 1>& crosmax, const FArray<double, 1>& crosmin2,
                   const FArray<double, 1>& crosmax2, const FArray<double, 1>& botmin,
                   const FArray<double, 1>& botmax, const FArray<xc_type, 1>& xc,
                   FArray<hyd_prop4, 1>& prop, double conv_tol, double manning_k, int maxit,
                   int& status, int idebug);

// The critical-depth searches of one steady solution, kept per section.
// The trials of a search depend on the discharge only through the sign of
// Fr - 1 at each trial elevation, that is through which side of the
// critical discharge a Ac^(3/2) (g / T)^(1/2) of the trial the discharge
// lies on; area, top width and thalweg of a trial depend on the elevation
// alone.  So a later search of the section at a discharge strictly between
// the nearest critical discharges of the last search's trials (with a
// margin far above round-off) has the last result; otherwise it replays the
// part of the last path it shares (the same trial elevations) instead of
// evaluating the section again.  The results are bit for bit those of a
// search without it.  Valid only while the geometry stays the same: the
// owner clears it at the start of each solution.  Sized once; a path longer
// than the capacity is evaluated beyond it.
class CriticalTrials {
public:
    static constexpr int capacity = 24;

    // Sizes for nxc sections (keeping the storage when it fits) and forgets
    // every path.
    void reset(int nxc);

    struct Entry {
        double z, area, topw, zb;
    };
    // The j-th (0-based) trial of section i's last path when it was at z.
    const Entry* find(int i, int j, double z) const {
        if (i < 1 || i > count_.extent(1) || j >= count_(i)) return nullptr;
        const Entry& e = entries_(j + 1, i);
        return e.z == z ? &e : nullptr;
    }
    // Records the j-th trial of section i, dropping the later ones.
    void store(int i, int j, const Entry& e) {
        if (i < 1 || i > count_.extent(1) || j >= capacity || j > count_(i)) return;
        entries_(j + 1, i) = e;
        count_(i) = j + 1;
    }

    // The result of a search of section i, and the discharges between which
    // every decision of the search comes out the same.
    struct Result {
        double q_lo, q_hi, zc, ac, zb;
        bool valid;
    };
    const Result* result(int i, double q) const {
        if (i < 1 || i > results_.extent(1)) return nullptr;
        const Result& r = results_(i);
        constexpr double margin = 1e-10;
        return r.valid && q > r.q_lo * (1.0 + margin) && q < r.q_hi * (1.0 - margin) ? &r
                                                                                     : nullptr;
    }
    void keep(int i, const Result& r) {
        if (i >= 1 && i <= results_.extent(1)) results_(i) = r;
    }

private:
    FArray<Entry, 2> entries_;
    FArray<std::int32_t, 1> count_;
    FArray<Result, 1> results_;
};

// Sections last down to first (all_sections true) or only last.  The
// Froude number uses n = 0.02 at every point and a Manning factor of 1.
// floodplain_option below 1 starts the bracket's low end at the lowest
// point of the whole section instead of the main channel.  status: 0, or 1
// after the warning that no bracket was found; no convergence of the
// bisection ends the run.
void critical_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                     const FArray<double, 2>& bottom, const FArray<std::int32_t, 1>& npt,
                     const FArray<double, 1>& crosmin, const FArray<double, 1>& crosmax,
                     const FArray<double, 1>& crosmin2, const FArray<double, 1>& crosmax2,
                     const FArray<double, 1>& botmin, const FArray<double, 1>& botmax,
                     const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& prop, double grav,
                     double conv_tol, int floodplain_option, int maxit, int& status, int idebug,
                     CriticalTrials* trials = nullptr);

}  // namespace zephra
