/*
 * Allocates every sediment working array for the extents of the given model state: the
 * section-by-tube hydraulics, the widths, one array per size class, the per-river inflow and
 * outflow arrays indexed by tube, class and river, and the per-section lengths; it then resets
 * sr_out.
 */
#include "sediment/sediment_arrays.hpp"

namespace zephra {

void SedimentArrays::size_for(const ModelState& s) {
    const int nxc = s.nxc, nt = s.maxtube, nf = s.nf, nriv = s.nriv;
    tube_prop.allocate(nxc, nt);
    ptube_prop.allocate(nxc, nt);
    for (FArray<double, 3>* a : {&lat_sed, &bank_sed, &ero_rate, &dep_vel, &cap_conc, &dvol_mat,
                                 &dvol_bulk, &long_disp, &trans_disp, &trans_flux})
        a->allocate(nxc, nt, nf);
    for (FArray<double, 2>* a : {&width_tube, &width_ero, &width_dep, &active_thick,
                                 &dvol_mat_tube, &dvol_bulk_tube, &q_tube, &area_old, &area_new,
                                 &width_t, &solid_frac})
        a->allocate(nxc, nt);
    istat.allocate(nxc, nt);
    load_us.allocate(nt, nf, nriv);
    ds_vol.allocate(nt, nf, nriv);
    len_ch.allocate(nxc);
    cvlen_ch.allocate(nxc);
    load_us_class.allocate(nt, nriv);
    vol_out.allocate(nt, nriv);
    sr_out = 0.0;
}

}  // namespace zephra
