// The per-tube working arrays of the sediment step, which the routing
// schemes read and write: sized once for the model state's extents, kept
// by the sediment step from sub-step to sub-step.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

struct SedimentArrays {
    // Hydraulics of every stream tube, this sub-step and the previous one
    // (nxc, maxtube).
    FArray<hyd_prop, 2> tube_prop;
    FArray<hyd_prop, 2> ptube_prop;
    // (nxc, maxtube, nf)
    FArray<double, 3> lat_sed, bank_sed, ero_rate, dep_vel, cap_conc;
    FArray<double, 3> dvol_mat, dvol_bulk;
    FArray<double, 3> long_disp, trans_disp, trans_flux;
    // (nxc, maxtube)
    FArray<double, 2> width_tube, width_ero, width_dep, active_thick;
    FArray<double, 2> dvol_mat_tube, dvol_bulk_tube;
    // (maxtube, nf, nriv): inflow at each river's first section (volume per
    // second) and volume leaving its last section in the sub-step.
    FArray<double, 3> load_us, ds_vol;
    double sr_out = 0.0;

    // Contiguous copies that the advection-diffusion step of one class takes.
    FArray<double, 2> q_tube, area_old, area_new, width_t, solid_frac;  // (nxc, maxtube)
    FArray<std::int32_t, 2> istat;                                      // (nxc, maxtube)
    FArray<double, 1> len_ch, cvlen_ch;                                 // (nxc)
    FArray<double, 2> load_us_class, vol_out;                           // (maxtube, nriv)

    // Allocates every array for the extents of s (all zero).
    void size_for(const ModelState& s);
};

}  // namespace zephra
