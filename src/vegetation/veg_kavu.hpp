// The program's side of the KAVU vegetation library: the call of its entry
// point once per step, after the groundwater model.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// The 28 arguments of the library's entry point, in its order.  veg_first is
// 0 before the first call and set by the library; the library may overwrite
// rr (the Manning n of every point).  wpm is the model-state array (maxpts,
// nxc, maxtube), of which the first tube is handed over.
void MAIN_VEG_KAVU(bool l_si_units, std::int32_t& veg_first, int nriv, int nxc, int maxpts,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                   const FArray<std::int32_t, 1>& locriv, const FArray<double, 2>& loc_rr,
                   const FArray<double, 2>& sect_rr, const FArray<std::int32_t, 1>& num_rr,
                   double tt, int start_julday, double start_hour, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop4, 1>& xc_prop, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, FArray<double, 2>& rr,
                   const FArray<double, 3>& wpm, const FArray<double, 2>& velk,
                   const FArray<double, 2>& z_gw, const FArray<double, 2>& z_cap,
                   const FArray<std::int32_t, 1>& gw_zone, const FArray<double, 2>& x_gis,
                   const FArray<double, 2>& y_gis, const FArray<std::int32_t, 1>& plot_xs,
                   int nplot_xs);

}  // namespace zephra
