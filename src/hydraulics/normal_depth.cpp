#include "hydraulics/normal_depth.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hydraulics/find_bottom.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Per-point work arrays of the two searches, sized at first use to the
// largest section seen (at least maxpts) and kept for the run.
struct SearchScratch {
    FArray<point_flag, 1> dry, dead, pdead, block, fixed_e, fixed_d;
    FArray<double, 1> wpm, rr;

    void reserve(int n) {
        if (dry.allocated() && dry.extent(1) >= n) return;
        const int m = std::max({n, state().maxpts, 1});
        for (auto* f : {&dry, &dead, &pdead, &block, &fixed_e, &fixed_d}) f->allocate(m);
        wpm.allocate(m);
        rr.allocate(m);
    }
};

SearchScratch& scratch(int n) {
    SearchScratch& s = run_scratch().area<SearchScratch>();
    s.reserve(n);
    return s;
}

template <class T>
std::span<T> first_n(FArray<T, 1>& a, int n) {
    return {a.data(), static_cast<std::size_t>(std::max(n, 0))};
}

// The bed at a station raised to every levee, blocked, ineffective and
// permanently ineffective area over it.
double modified_bed(const xc_type& x, double sta, double bed) {
    const auto over = [sta](double lo, double hi) { return lo <= sta && sta <= hi; };
    for (int j = 1; j <= x.nlevee; ++j)
        if (over(x.levee_1(j), x.levee_2(j))) bed = std::max(bed, x.levee_3(j));
    for (int j = 1; j <= x.nblock; ++j)
        if (over(x.block_1(j), x.block_2(j))) bed = std::max(bed, x.block_3(j));
    for (int j = 1; j <= x.ndead; ++j)
        if (over(x.dead_1(j), x.dead_2(j))) bed = std::max(bed, x.dead_3(j));
    for (int j = 1; j <= x.npdead; ++j)
        if (over(x.pdead_1(j), x.pdead_2(j))) bed = std::max(bed, x.pdead_3(j));
    return bed;
}

// Starting bracket of a search: zlo the lowest modified bed of points
// lo..hi (the largest double when that range is empty), zhi the higher of
// zlo + 1 and the highest modified bed of the section.
void start_bracket(const xc_type& x, std::span<const double> sta, std::span<const double> bed,
                   int n, int lo, int hi, double& zlo, double& zhi) {
    zlo = std::numeric_limits<double>::max();
    double top = -std::numeric_limits<double>::max();
    for (int k = 1; k <= n; ++k) {
        const auto p = static_cast<std::size_t>(k - 1);
        const double m = modified_bed(x, sta[p], bed[p]);
        if (k >= lo && k <= hi) zlo = std::min(zlo, m);
        top = std::max(top, m);
    }
    zhi = std::max(zlo + 1.0, top);
}

// One trial of a search: the section at elevation z into the working
// records w, with find_bottom's thalweg going to sta_zb, zb.
struct Trial {
    int i;
    int n;
    const xc_type& x;
    std::span<const double> sta, bed, rr;
    double crosmin, crosmax, crosmin2, crosmax2, botmin, botmax;
    double manning_k;
    int floodplain_option, maxit, idebug;
    SearchScratch& w;

    void operator()(double z, hyd_prop4& prop, double& sta_zb, double& zb) const {
        prop(4).z = z;
        find_bottom(i, n, z, bed, sta, sta_zb, zb, floodplain_option, x, first_n(w.dead, n),
                    first_n(w.pdead, n), first_n(w.dry, n), first_n(w.block, n),
                    first_n(w.fixed_e, n), first_n(w.fixed_d, n), crosmin, crosmax, crosmin2,
                    crosmax2, botmin, botmax);
        int st = 0;
        const auto nn = static_cast<std::size_t>(n);
        section_properties(x, prop, bed, sta, first_n(w.dry, n), first_n(w.dead, n),
                           first_n(w.pdead, n), first_n(w.block, n), sta[0], sta[nn - 1],
                           first_n(w.wpm, n), rr, manning_k, maxit, n, st, idebug);
    }
};

}  // namespace

void normal_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, const FArray<double, 2>& rr,
                   const FArray<std::int32_t, 1>& npt, const FArray<double, 1>& crosmin,
                   const FArray<double, 1>& crosmax, const FArray<double, 1>& crosmin2,
                   const FArray<double, 1>& crosmax2, const FArray<double, 1>& botmin,
                   const FArray<double, 1>& botmax, const FArray<xc_type, 1>& xc,
                   FArray<hyd_prop4, 1>& prop, double conv_tol, double manning_k, int maxit,
                   int& status, int idebug) {
    if (idebug > 0) units().write_list(2, "entry NORMAL_DEPTH1");
    status = 0;
    const double s_min = static_cast<double>(1e-6f);
    const double s_max = 0.2;

    for (int i = all_sections ? first : last; i <= last; ++i) {
        const xc_type& x = xc(i);
        const int n = npt(i);
        if (n < 1) continue;
        SearchScratch& w = scratch(n);
        const Trial trial{i,          n,          x,           column(crosloc, i), column(bottom, i),
                          column(rr, i), crosmin(i), crosmax(i), crosmin2(i),      crosmax2(i),
                          botmin(i),  botmax(i),  manning_k,   0,                 maxit,
                          idebug,     w};

        // Bed slope from the thalweg drop to the next section, or from the
        // previous one at the last section.  A river of one section has no
        // drop to measure and is treated as flat (the lowest slope).
        const auto slope = [&](double zb_own) {
            double s = 0.0;
            if (i < last) {
                if (x.len_ch > 0.0) s = (zb_own - prop(i + 1)(4).zb) / x.len_ch;
            } else if (i > first) {
                if (xc(i - 1).len_ch > 0.0) s = (prop(i - 1)(4).zb - zb_own) / xc(i - 1).len_ch;
            }
            return std::clamp(s, s_min, s_max);
        };

        double zlo, zhi;
        start_bracket(x, trial.sta, trial.bed, n, x.lob_point, x.rob_point, zlo, zhi);

        hyd_prop4 wp = prop(i);
        const double q = wp(4).q;
        const auto warn = [&] {
            err_sub("normal_depth1", "normal depth did not converge at xc, i = ", 0, 1,
                    static_cast<double>(i));
            status = 1;
        };

        // Bracket: raise the trial until the section carries Q at the slope.
        // The thalweg of these trials is left in the stored record.
        const double s_start = slope(prop(i)(4).zb);
        for (int it = 1; it <= maxit; ++it) {
            trial(zhi, wp, prop(i)(4).sta_zb, prop(i)(4).zb);
            if (wp(4).conv * std::sqrt(s_start) >= q) break;
            zhi += 2.0;
            if (it == maxit) warn();
        }

        // Bisection, with the slope from each trial's own thalweg.
        double z = zhi;
        bool done = false;
        for (int it = 1; it <= maxit; ++it) {
            trial(z, wp, wp(4).sta_zb, wp(4).zb);
            if (wp(4).conv * std::sqrt(slope(wp(4).zb)) - q <= 0.0)
                zlo = z;
            else
                zhi = z;
            const double zmid = (zlo + zhi) / 2.0;
            done = std::abs(zmid - z) < conv_tol;
            z = zmid;
            if (done) break;
        }
        if (!done) warn();

        prop(i)(4).zn = z;
        prop(i)(4).an = wp(4).area;
    }
    if (idebug > 0) units().write_list(2, "exit  NORMAL_DEPTH1");
}

void CriticalTrials::reset(int nxc) {
    if (!count_.allocated() || count_.extent(1) != nxc) {
        entries_.allocate(capacity, nxc);
        count_.allocate(nxc);
        results_.allocate(nxc);
    }
    count_.fill(0);
    for (int i = 1; i <= nxc; ++i) results_(i).valid = false;
}

void critical_depth1(int first, int last, bool all_sections, const FArray<double, 2>& crosloc,
                     const FArray<double, 2>& bottom, const FArray<std::int32_t, 1>& npt,
                     const FArray<double, 1>& crosmin, const FArray<double, 1>& crosmax,
                     const FArray<double, 1>& crosmin2, const FArray<double, 1>& crosmax2,
                     const FArray<double, 1>& botmin, const FArray<double, 1>& botmax,
                     const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& prop, double grav,
                     double conv_tol, int floodplain_option, int maxit, int& status,
                     int idebug, CriticalTrials* trials) {
    if (idebug > 0) units().write_list(2, "entry CRITICAL_DEPTH1");
    status = 0;
    constexpr double eps = 2.220446049250313e-16;

    for (int i = last; i >= (all_sections ? first : last); --i) {
        const xc_type& x = xc(i);
        const int n = npt(i);
        if (n < 1) continue;
        if (trials) {
            if (const CriticalTrials::Result* r = trials->result(i, prop(i)(4).q)) {
                prop(i)(4).zc = r->zc;
                prop(i)(4).ac = r->ac;
                prop(i)(4).zb = r->zb;
                continue;
            }
        }
        SearchScratch& w = scratch(n);
        // The Froude number needs no conveyance: any n will do.
        std::fill_n(w.rr.data(), n, 0.02);
        const Trial trial{i,           n,           x,           column(crosloc, i),
                          column(bottom, i), first_n(w.rr, n), crosmin(i), crosmax(i),
                          crosmin2(i), crosmax2(i), botmin(i),   botmax(i),
                          1.0,         floodplain_option, maxit,   idebug,
                          w};

        double zlo, zhi;
        if (floodplain_option < 1)
            start_bracket(x, trial.sta, trial.bed, n, 1, n, zlo, zhi);
        else
            start_bracket(x, trial.sta, trial.bed, n, x.lob_point, x.rob_point, zlo, zhi);

        hyd_prop4 wp = prop(i);
        // A trial replayed from the section's last path sets only what the
        // search reads: area, top width and thalweg.
        int step = 0;
        const auto evaluate = [&](double z) {
            if (trials) {
                if (const CriticalTrials::Entry* e = trials->find(i, step, z)) {
                    wp(4).area = e->area;
                    wp(4).topw = e->topw;
                    wp(4).zb = e->zb;
                    ++step;
                    return;
                }
            }
            trial(z, wp, wp(4).sta_zb, wp(4).zb);
            if (trials) trials->store(i, step, {z, wp(4).area, wp(4).topw, wp(4).zb});
            ++step;
        };
        const auto froude = [&] {
            const double q = wp(4).q, a = wp(4).area, t = wp(4).topw;
            return (q / a) / std::sqrt(a * grav / t);
        };
        // The discharges for which the decisions so far come out the same
        // (a positive discharge and a search without warnings only).
        CriticalTrials::Result known{0.0, std::numeric_limits<double>::infinity(), 0.0, 0.0, 0.0,
                                     trials != nullptr && wp(4).q > 0.0};
        const auto decided = [&](bool above) {
            const double a = wp(4).area, t = wp(4).topw;
            const double qc = a * std::sqrt(a * grav / t);
            if (!(qc >= 0.0))
                known.valid = false;
            else if (above)
                known.q_lo = std::max(known.q_lo, qc);
            else
                known.q_hi = std::min(known.q_hi, qc);
        };

        // Bracket: raise the trial until the flow there is not supercritical.
        for (int it = 1; it <= maxit; ++it) {
            evaluate(zhi);
            if (wp(4).area < 1e-10) {
                zhi += 2.0;
                continue;
            }
            const bool sub = froude() - 1.0 <= 0.0;
            decided(!sub);
            if (sub) break;
            zhi += 2.0;
            if (it == maxit) {
                known.valid = false;
                err_sub("critical_depth1",
                        "could not find max wse for critical depth computations at xc, i = ", 0, 1,
                        static_cast<double>(i));
                status = 1;
            }
        }

        // Bisection between the low end and the bracket.
        double z = zhi;
        bool done = false;
        for (int it = 1; it <= maxit; ++it) {
            evaluate(z);
            if (wp(4).area <= eps || wp(4).topw <= eps)
                zlo = z + 1.0;
            else if (froude() - 1.0 >= 0.0) {
                decided(true);
                zlo = z;
            } else {
                decided(false);
                zhi = z;
            }
            const double zmid = (zlo + zhi) / 2.0;
            done = std::abs(zmid - z) < conv_tol;
            z = zmid;
            if (done) break;
        }
        if (!done)
            err_sub("critical_depth1", "critical depth did not converge at xc, i = ", -1, 1,
                    static_cast<double>(i));

        prop(i)(4).zc = z;
        prop(i)(4).ac = wp(4).area;
        prop(i)(4).zb = wp(4).zb;
        if (known.valid && done) {
            known.zc = z;
            known.ac = wp(4).area;
            known.zb = wp(4).zb;
            trials->keep(i, known);
        }
    }
    if (idebug > 0) units().write_list(2, "exit  CRITICAL_DEPTH1");
}

}  // namespace zephra
