// Exner routing of the suspended sediment (sediment method 1): each river is
// marched from its first to its last section; at each section the
// concentration leaving the reach follows from exponential adaptation to
// the capacity (settling classes) or from a plain balance (the others), and
// the change of load along the reach is what the bed gave or took.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "sediment/sediment_arrays.hpp"
#include "support/farray.hpp"

namespace zephra {

// Arrays (nxc, maxtube, nf) unless noted; the routine reads conc_max and
// d_cohesive_max of the model state.  conc, lat_sed, ero_rate and cap_conc
// are in and out; dvol_*, ds_vol (maxtube, nf, nriv) and sr_out are out.
// trans_flux, trans_disp and yst_r2 are not read.  It reports nothing and
// never fails.
void steady_routing(
    FArray<double, 3>& conc, const FArray<double, 3>& pn_tube, const FArray<double, 2>& eta_i,
    const FArray<hyd_prop, 2>& tube_prop, const FArray<double, 3>& trans_flux,
    const FArray<double, 3>& trans_disp, FArray<double, 3>& lat_sed,
    const FArray<double, 3>& bank_sed, FArray<double, 3>& ero_rate,
    const FArray<double, 3>& dep_vel, FArray<double, 3>& cap_conc, FArray<double, 3>& dvol_bulk,
    FArray<double, 2>& dvol_bulk_tube, FArray<double, 3>& dvol_mat,
    FArray<double, 2>& dvol_mat_tube, const FArray<double, 3>& eta_tube,
    const FArray<double, 3>& rel_sed_vel, const FArray<double, 2>& width_tube,
    const FArray<double, 2>& width_ero, const FArray<double, 2>& width_dep,
    const FArray<double, 2>& active_thick, const FArray<xc_type, 1>& xc,
    const FArray<std::int32_t, 1>& nkqs, const FArray<std::int32_t, 2>& typeqs,
    const FArray<double, 2>& x1qs, const FArray<double, 2>& x2qs,
    const FArray<double, 3>& load_us, FArray<double, 3>& ds_vol, double yst_r2,
    const FArray<std::int32_t, 1>& nsta, int nxc, const FArray<std::int32_t, 1>& nstube,
    int maxtube, int nibc_total, int nf, int n_cohesive, const FArray<std::int32_t, 1>& locriv,
    int nriv, double dts, const FArray<double, 1>& d, int floodplain_option,
    const FArray<std::int32_t, 1>& transverse_flow,
    const FArray<std::int32_t, 1>& transverse_diffusion, double& sr_out, int idebug);

// steady_routing on the model state and the sediment step's arrays.
void steady_routing_of_state(SedimentArrays& a, double dts, int idebug);

}  // namespace zephra
