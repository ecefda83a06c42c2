/*
 * Picks the solver for one river's concentration system. With transverse flow and several tubes,
 * sip2d solves the coupled block. Otherwise thompson solves each tube's column independently.
 */
#include "sediment/tube_system.hpp"

#include <cstddef>
#include <span>

#include "hydraulics/thompson.hpp"
#include "model/err_sub.hpp"
#include "sediment/sip2d.hpp"

namespace zephra {

void solve_tube_system(std::string_view tag, std::string_view thompson_failed, int r, int first,
                       int last, int nt, bool transverse, Grid<const double> ae,
                       Grid<const double> aw, Grid<const double> an, Grid<const double> as,
                       Grid<const double> ap, Grid<const double> b, Grid<double> phi, int nxc,
                       int maxtube) {
    if (transverse && nt > 1) {
        double rsm = 0.0;
        int status = 0;
        // rsm returns the residual ratio that the warning prints.
        sip2d(first, last, 1, nt, ae, aw, an, as, ap, b, phi, 1.0, rsm, nxc, maxtube, status);
        if (status != 0)
            err_sub(tag, "the two-dimensional solve did not converge; residual ratio, river = ", 0,
                    2, rsm, r);
    } else if (last >= first) {
        // Each span covers a full column of nxc sections; thompson works only on first..last
        // within it.
        const std::size_t n = static_cast<std::size_t>(nxc);
        for (int j = 1; j <= nt; ++j) {
            int status = 0;
            thompson(std::span<const double>(aw.column(j), n),
                     std::span<const double>(ap.column(j), n),
                     std::span<const double>(ae.column(j), n),
                     std::span<const double>(b.column(j), n), std::span<double>(phi.column(j), n),
                     first, last, nxc, status);
            // Only status 2 is reported, so other nonzero statuses pass silently.
            if (status == 2) err_sub(tag, thompson_failed, -1);
        }
    }
}

}  // namespace zephra
