/*
 * Both public routines run distribute. For each river and each source that passes a type filter,
 * it reads every class series at tt, turns it into a load per unit length of the source's reach,
 * warns once if the reach leaves the river's sections, and lets spread add each section's part
 * into the output. laterals writes qlats from st4 for every source of type other than 0, and
 * lateralt writes qlatt from st5 for type 5 only. laterals_of_state supplies the section
 * locations. Warning marks and the load vector persist in the run scratch.
 */
#include "sediment/laterals.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "sediment/grid.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Per-run warning marks of the sources (one per source and river, for
// each of the two families) and the class-load vector.
struct LateralSourceScratch {
    // Indexed (k - 1) + (r - 1) nibc_total, and cleared only when that count changes, so a warning
    // is given at most once per source for as long as the counts stay the same.
    std::vector<unsigned char> warned_sed, warned_tox;
    FArray<double, 1> load;
    FArray<double, 1> x;  // locations for laterals_of_state
};

// Spreads the loads per unit length L(1..n) of the reach [xlo, xhi] over the
// sections first..last (locations x) into out(i, 1..n).
void spread(std::span<const double> x, int first, int last, double xlo, double xhi,
            const FArray<double, 1>& L, int n, FArray<double, 2>& out, std::string_view tag) {
    // Lengths are taken as absolute values, so the order of the subtracted locations does not
    // change the sign of the load.
    auto add = [&](int i, double len) {
        for (int m = 1; m <= n; ++m) out(i, m) += std::abs(len) * L(m);
    };
    // The part of the reach from xlo up to top, with top in the upper half
    // (xm, a] of the interval [b, a] between sections i and i + 1: above xm
    // it goes to section i, below xm (down to b) to section i + 1.  False
    // when xlo lies above a.
    auto add_from_upper_half = [&](int i, double top, double a, double b, double xm) {
        if (xm < xlo && xlo <= a) {
            add(i, top - xlo);
        } else if (b < xlo && xlo <= xm) {
            add(i, top - xm);
            add(i + 1, xm - xlo);
        } else if (xlo <= b) {
            add(i, top - xm);
            add(i + 1, xm - b);
        } else {
            return false;
        }
        return true;
    };
    // The branches expect the location to fall from section i (a) to section i + 1 (b). With a =
    // 100, b = 80 (xm = 90) and a reach from 85 to 95: 95 lies in the upper half, 85 below xm, so
    // sections i and i + 1 get 5 each.
    for (int i = first; i <= last - 1; ++i) {
        const double a = x[static_cast<std::size_t>(i - 1)];
        const double b = x[static_cast<std::size_t>(i)];
        const double xm = (a + b) / 2;
        if (xm < xhi && xhi <= a) {
            if (!add_from_upper_half(i, xhi, a, b, xm))
                err_sub(tag, "could not locate lateral sediment inflow, x1", 0);
        } else if (b < xhi && xhi <= xm) {
            if (b < xlo && xlo <= xm) {
                add(i + 1, xhi - xlo);
            } else if (xlo <= b) {
                add(i + 1, xhi - b);
            } else {
                err_sub(tag, "could not locate lateral sediment inflow, x2", 0);
            }
        } else if (a <= xhi && xlo <= a) {
            if (!add_from_upper_half(i, a, a, b, xm)) {
                screen_line(fio::list_write(a, b, xm, xhi, xlo));
                err_sub(tag, "could not locate lateral sediment inflow, x3", 0);
            }
        }
    }
}

// The distribution of one family: sources of every river whose type
// passes, series columns series(row, class, k, r), into out (nxc, n).
template <class Take>
void distribute(double tt, std::span<const double> x, const FArray<double, 4>& series, int n,
                FArray<double, 2>& out, std::vector<unsigned char>& warned, Take take,
                std::string_view tag) {
    // A point source, or any reach shorter than this, is widened to this length so the division by
    // the extent stays finite.
    constexpr double kMinExtent = 0.1f;
    const ModelState& s = state();
    LateralSourceScratch& w = run_scratch().area<LateralSourceScratch>();
    size_once(w.load, std::max(n, 0));
    const std::size_t nflags = static_cast<std::size_t>(std::max(s.nibc_total, 0)) *
                               static_cast<std::size_t>(std::max(s.nriv, 0));
    if (warned.size() != nflags) warned.assign(nflags, 0);
    // spread accumulates with +=, so the output must start from zero on every call.
    out.fill(0.0);
    const std::size_t rows = static_cast<std::size_t>(std::max(s.maxnts, 0));
    for (int r = 1; r <= s.nriv; ++r) {
        const int first = s.locriv(r);
        const int last = first + s.nsta(r) - 1;
        if (last < first) continue;
        for (int k = 1; k <= s.nkqs(r); ++k) {
            if (!take(s.typeqs(k, r))) continue;
            const std::span<const double> times(&s.t4(1, k, r), rows);
            for (int m = 1; m <= n; ++m) {
                const std::span<const double> loads(&series(1, m, k, r), rows);
                w.load(m) = time_interp(loads, times, tt, s.nqs(k, r), s.isolve);
            }
            double xhi = std::max(s.x1qs(k, r), s.x2qs(k, r));
            const double xlo = std::min(s.x1qs(k, r), s.x2qs(k, r));
            if (xhi - xlo < kMinExtent) xhi = xlo + kMinExtent;
            // Load per unit length: a load of 10 over the reach 40..60 gives 0.5, so a section
            // whose interval covers 5 of it gets 2.5.
            for (int m = 1; m <= n; ++m) w.load(m) /= xhi - xlo;

            unsigned char& mark = warned[static_cast<std::size_t>(k - 1) +
                                         static_cast<std::size_t>(r - 1) * s.nibc_total];
            const double xa = x[static_cast<std::size_t>(first - 1)];
            const double xb = x[static_cast<std::size_t>(last - 1)];
            // Both ends are compared with the minimum and maximum of the first and last locations,
            // so the check holds for either order of locations.
            if (mark == 0 && (xhi > std::max(xa, xb) || xlo < std::min(xa, xb))) {
                mark = 1;
                err_sub(tag,
                        "lateral source " + std::to_string(k) + " of river " + std::to_string(r) +
                            " reaches beyond the cross sections of the river; the load outside "
                            "them is not applied",
                        0);
            }
            spread(x, first, last, xlo, xhi, w.load, n, out, tag);
        }
    }
}

}  // namespace

void laterals(double tt, int idebug, std::span<const double> x) {
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry LATERALS");
    LateralSourceScratch& w = run_scratch().area<LateralSourceScratch>();
    distribute(tt, x, s.st4, s.nf, s.qlats, w.warned_sed, [](int type) { return type != 0; },
               "laterals");
    if (idebug >= 3) {
        for (int r = 1; r <= s.nriv; ++r)
            for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
                std::vector<double> row;
                for (int m = 1; m <= s.nf; ++m) row.push_back(s.qlats(i, m));
                // One line per section: its number followed by the class loads.
                units().write(28, "(I3,11E10.3)", i, row);
            }
    }
    if (idebug > 0) units().write_list(2, "exit  LATERALS");
}

void lateralt(double tt, int idebug, std::span<const double> x) {
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry LATERALT");
    LateralSourceScratch& w = run_scratch().area<LateralSourceScratch>();
    // Only sources of type 5 carry dissolved-substance series.
    distribute(tt, x, s.st5, s.ncontam, s.qlatt, w.warned_tox, [](int type) { return type == 5; },
               "lateralt");
    if (idebug >= 3) {
        for (int r = 1; r <= s.nriv; ++r) {
            for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
                // The lateralt line starts with the time tt, ahead of the substance loads.
                std::vector<double> row{tt};
                for (int m = 1; m <= s.ncontam; ++m) row.push_back(s.qlatt(i, m));
                units().write(28, "(I3,11E10.3)", i, row);
            }
        }
    }
    if (idebug > 0) units().write_list(2, "exit  LATERALT");
}

void laterals_of_state(double tt, int idebug) {
    ModelState& s = state();
    LateralSourceScratch& w = run_scratch().area<LateralSourceScratch>();
    // The locations are copied again on every call, so they follow any change in the sections' xt.
    size_once(w.x, s.nxc);
    for (int i = 1; i <= s.nxc; ++i) w.x(i) = s.xc(i).xt;
    laterals(tt, idebug, std::span<const double>(w.x.data(), static_cast<std::size_t>(s.nxc)));
}

}  // namespace zephra
