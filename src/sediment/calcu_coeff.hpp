// Coefficients of one implicit step of the advection-diffusion equation of
// one transported quantity on the grid of cross sections i and stream tubes
// j of every river:
//   ap C(i,j) + ae C(i+1,j) + aw C(i-1,j) + an C(i,j+1) + as C(i,j-1) = b.
// Finite volumes of length cvlen_ch; the advective flux of a face is
// weighted upwind (sed_method 2), flux-limited (3) or central (other).
#pragma once

#include <cstdint>

#include "sediment/grid.hpp"
#include "support/farray.hpp"

namespace zephra {

// Grids are (nxc, maxtube); len_ch, cvlen_ch and xc_id (nxc); load_us
// (maxtube, nriv).  Only the cells of the rivers are assembled; all six
// outputs are zeroed first.  time_wt is the implicit weight theta.
void calcuCoeff(Grid<double> ap, Grid<double> ae, Grid<double> aw, Grid<double> an,
                Grid<double> as, Grid<double> b, Grid<const double> cp,
                Grid<const double> flux_x, Grid<const double> flux_y,
                Grid<const double> diff_x, Grid<const double> diff_y,
                Grid<const double> area_old, Grid<const double> area_new,
                Grid<const double> width_t, Grid<const std::int32_t> istat,
                const FArray<double, 1>& len_ch, const FArray<double, 1>& cvlen_ch,
                const FArray<std::int32_t, 1>& xc_id, const FArray<double, 2>& load_us,
                double time_wt, const FArray<std::int32_t, 1>& nsta, int nxc,
                const FArray<std::int32_t, 1>& nstube, int maxtube,
                const FArray<std::int32_t, 1>& locriv, int nriv, double dts,
                const FArray<std::int32_t, 1>& transverse_flow,
                const FArray<std::int32_t, 1>& transverse_diffusion, int sed_method, int isolve);

}  // namespace zephra
