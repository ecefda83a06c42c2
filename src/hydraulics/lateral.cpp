#include "hydraulics/lateral.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Laterals already warned about for reaching beyond their river's sections,
// one flag per (lateral, river); sized for the model at the first call.
struct LateralWarnings {
    std::vector<unsigned char> flags;
    int laterals = 0;
    int rivers = 0;

    unsigned char& warned(int k, int r) {
        return flags[static_cast<std::size_t>(k - 1) +
                     static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(laterals)];
    }

    void size(int nibc_total, int nriv) {
        if (nibc_total == laterals && nriv == rivers) return;
        laterals = std::max(nibc_total, 0);
        rivers = std::max(nriv, 0);
        flags.assign(static_cast<std::size_t>(laterals) * static_cast<std::size_t>(rivers), 0);
    }
};

}  // namespace

void lateralf(double tt, int idebug, int nriv, const FArray<double, 3>& st3,
              const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
              const FArray<std::int32_t, 1>& nkqf, std::span<const double> xloc,
              const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf,
              std::span<double> qlat, const FArray<std::int32_t, 1>& locriv,
              const FArray<std::int32_t, 1>& nsta, int maxnts, int nibc_total, int nxc, int mode) {
    constexpr double kMinExtent = 0.1f;
    if (idebug > 0) units().write_list(2, "entry LATERALF");
    LateralWarnings& warnings = run_scratch().area<LateralWarnings>();
    warnings.size(nibc_total, nriv);

    auto loc = [&](int i) { return xloc[static_cast<std::size_t>(i - 1)]; };
    auto add = [&](int i, double v) { qlat[static_cast<std::size_t>(i - 1)] += v; };

    for (int i = 1; i <= nxc; ++i) qlat[static_cast<std::size_t>(i - 1)] = 0.0;

    const std::size_t rows = static_cast<std::size_t>(std::max(maxnts, 0));
    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = first + nsta(r) - 1;
        for (int k = 1; k <= nkqf(r); ++k) {
            const std::span<const double> times(&t3(1, k, r), rows);
            const std::span<const double> flows(&st3(1, k, r), rows);
            const double q = time_interp(flows, times, tt, nqf(k, r), mode);

            double xup = std::max(x1qf(k, r), x2qf(k, r));
            const double xdn = std::min(x1qf(k, r), x2qf(k, r));
            if (xup - xdn < kMinExtent) xup = xdn + kMinExtent;
            const double qpl = q / (xup - xdn);

            // The share beyond the first or last section is lost: say so
            // once for this lateral.
            if (warnings.warned(k, r) == 0) {
                const bool outside = nsta(r) < 2 ||
                                     xup > std::max(loc(first), loc(last)) ||
                                     xdn < std::min(loc(first), loc(last));
                if (outside) {
                    warnings.warned(k, r) = 1;
                    err_sub("lateralf",
                            "lateral inflow " + std::to_string(k) + " of river " +
                                std::to_string(r) +
                                " reaches beyond the cross sections of the river; the inflow "
                                "outside them is not applied",
                            0);
                }
            }

            // Half-reach rule over every reach i, i + 1 of the river.  The
            // rule is stated for locations that fall downstream (xa, the
            // upper section's, the larger); a river whose locations rise
            // downstream gets the same split with the two sections taken
            // in the order of their locations.
            for (int i = first; i <= last - 1; ++i) {
                const bool falling = loc(i) >= loc(i + 1);
                const int ia = falling ? i : i + 1;  // section at the larger location
                const int ib = falling ? i + 1 : i;
                const double xa = loc(ia);
                const double xb = loc(ib);
                const double xm = (xa + xb) * 0.5;
                if (xm < xup && xup <= xa) {
                    // Upper end in the upper half of the reach.
                    if (xm < xdn && xdn <= xa) {
                        add(ia, qpl * std::abs(xup - xdn));
                    } else if (xb < xdn && xdn <= xm) {
                        add(ia, qpl * std::abs(xup - xm));
                        add(ib, qpl * std::abs(xm - xdn));
                    } else if (xdn <= xb) {
                        add(ia, qpl * std::abs(xup - xm));
                        add(ib, qpl * std::abs(xm - xb));
                    } else {
                        err_sub("lateralf", "could not locate lateral inflow, x1", 0);
                    }
                } else if (xb < xup && xup <= xm) {
                    // Upper end in the lower half.
                    if (xb < xdn && xdn <= xm) {
                        add(ib, qpl * std::abs(xup - xdn));
                    } else if (xdn <= xb) {
                        add(ib, qpl * std::abs(xup - xb));
                    } else {
                        err_sub("lateralf", "could not locate lateral inflow, x2", 0);
                    }
                } else if (xup >= xa && xdn <= xa) {
                    // The extent covers the upper section.
                    if (xm < xdn && xdn <= xa) {
                        add(ia, qpl * std::abs(xa - xdn));
                    } else if (xb < xdn && xdn <= xm) {
                        add(ia, qpl * std::abs(xa - xm));
                        add(ib, qpl * std::abs(xm - xdn));
                    } else if (xdn <= xb) {
                        add(ia, qpl * std::abs(xa - xm));
                        add(ib, qpl * std::abs(xm - xb));
                    } else {
                        err_sub("lateralf", "could not locate lateral inflow, x3", 0);
                    }
                }
            }
        }
    }
    if (idebug > 0) units().write_list(2, "exit  LATERALF");
}

}  // namespace zephra
