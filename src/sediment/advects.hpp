// Unsteady advection-diffusion of the suspended sediment of one size class
// over one sediment sub-step (sediment methods 2 and 3): an implicit step on
// every river, erosion from the bed as a source and deposition as a sink,
// with the erosion rate limited where one step would take more than half of
// the class out of a cell's active layer (repeated up to 60 passes).
#pragma once

#include <cstdint>

#include "sediment/grid.hpp"
#include "sediment/sediment_arrays.hpp"
#include "support/farray.hpp"

namespace zephra {

// Class slices and (nxc, maxtube) grids as named; len_ch, cvlen_ch, xc_id
// (nxc); load_us and vol_out (maxtube, nriv).  conc is the result (only the
// rivers' cells are written) and the start of a two-dimensional solve;
// ero_rate is lowered in place where the limiter acts; dvol_mat is the net
// solids volume taken from (positive) or laid on (negative) each wet cell's
// bed.  A dry cell exchanges nothing with its bed.  change receives the
// largest change of concentration in the last pass.  adv_status: 0, or 1
// when the limiter still acted in the 60th pass.  A failed tridiagonal solve
// ends the run; a two-dimensional solve that does not converge is a
// warning.  width_tube, rel_sed_vel and nf are not read.
void advects(Grid<double> conc, Grid<const double> pconc, Grid<const double> pn_tube,
             Grid<const double> solid_frac, Grid<const double> active_thick,
             Grid<const double> q_tube, Grid<const double> trans_flux,
             Grid<const double> long_disp, Grid<const double> trans_disp,
             Grid<const double> rel_sed_conc, Grid<const double> rel_sed_vel,
             Grid<const double> lat_sed, Grid<const double> bank_sed, Grid<double> ero_rate,
             Grid<const double> dep_vel, Grid<const double> area_old,
             Grid<const double> area_new, Grid<const double> width_t,
             Grid<const double> width_tube, Grid<const double> width_ero,
             Grid<const double> width_dep, Grid<const std::int32_t> istat,
             const FArray<double, 1>& len_ch, const FArray<double, 1>& cvlen_ch,
             const FArray<double, 2>& load_us, Grid<double> dvol_mat, FArray<double, 2>& vol_out,
             const FArray<std::int32_t, 1>& xc_id, const FArray<std::int32_t, 1>& nsta, int nxc,
             const FArray<std::int32_t, 1>& nstube, int maxtube,
             const FArray<std::int32_t, 1>& locriv, int nriv, int nf, double dts,
             const FArray<std::int32_t, 1>& transverse_flow,
             const FArray<std::int32_t, 1>& transverse_diffusion, int sed_method, int isolve,
             double& change, int& adv_status);

// advects of class m on the model state and the sediment step's arrays:
// fills the contiguous copies of a (tube discharges, areas, widths and
// status from tube_prop and ptube_prop, the reach and control lengths, the
// top layer's solids fraction, the class's upstream load), calls advects and
// stores vol_out as the class's slice of ds_vol.
void advects_of_state(int m, SedimentArrays& a, double dts, double& change, int& adv_status);

}  // namespace zephra
