// The bed-layer update after a sediment sub-step: the erosion and deposition
// of every section and stream tube applied to the tube stack and then to
// the stacks of the tube's bed points, with the layer thicknesses held
// between a minimum and a maximum.
#pragma once

#include <cstdint>
#include <string>

#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Once per sediment sub-step, after the routing.  For river r, tube j and
// section i: the class thickness changes dz(m) = dvol_class / (cvlen_ch x
// width) (the erodible width under net erosion, the depositional width
// under net deposition; erosion positive) and their bulk sum dzb (each
// class over its eta_tube) change the tube stack by the river's method:
// "FIXED" keeps an active layer of thickness zact, refilled from layer 2 on
// erosion and passing deposits above the nominal thickness into layer 2;
// "DMAX" takes each class from the layers within the active depth, puts a
// pure deposit on top as a new layer, and removes thin, splits thick and
// limits the number of layers.  Tmin and Tmax are lay_min_coef and
// lay_max_coef times zact_nom.  The bed points of the tube (those whose
// station lies between the tube's edges tube_edge(i, j) and
// tube_edge(i, j + 1); the outer tubes also take the points beyond the
// section's outer edges) then receive the tube's layers: under "FIXED" the
// points free to erode (or to take a deposit) its upper layers; under
// "DMAX" the active points its whole stack, while the other points keep
// their material and have their layers fitted to the tube's.
// dts_sec, pn_exch, dz_solid, wid_wet, wpm, yst_r2 and idebug are not read.
// Failures are warnings, but for a thin layer that cannot be filled, a
// point stack that cannot be fitted, and work storage that cannot be had,
// which end the run.
void thicknessAdjust(double dts_sec, int nriv, const FArray<std::int32_t, 1>& nsta,
                     const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& locriv,
                     FArray<double, 3>& zlay, FArray<double, 4>& pn, FArray<double, 4>& eta,
                     const FArray<double, 2>& eta_i, const FArray<double, 3>& pn_exch,
                     const FArray<double, 3>& dvol_class, const FArray<double, 2>& dvol_net,
                     const FArray<double, 2>& dz_solid, FArray<double, 4>& pnn_mass,
                     FArray<double, 3>& zlayn, FArray<double, 4>& etan,
                     const FArray<double, 2>& zact, const FArray<double, 3>& pn_tube,
                     const FArray<double, 3>& eta_tube, const FArray<double, 2>& zact_nom,
                     const FArray<double, 1>& cvlen_ch, const FArray<double, 2>& wid_ero,
                     const FArray<double, 2>& wid_dep, const FArray<double, 2>& wid_wet,
                     const FArray<double, 3>& wpm, const FArray<point_flag, 2>& dead,
                     const FArray<point_flag, 2>& dry, const FArray<point_flag, 2>& fixed_e,
                     const FArray<point_flag, 2>& fixed_d, const FArray<bed_rock_type, 1>& bed_rock,
                     double yst_r2, double lay_min_coef, double lay_max_coef, int nxc, int maxtube,
                     int maxpts, int maxlay, FArray<std::int32_t, 1>& nlay, int nf,
                     const FArray<std::int32_t, 1>& npt, int idebug,
                     const FArray<std::string, 1>& iactive, const FArray<double, 2>& crosloc,
                     const FArray<double, 2>& tube_edge);

// thicknessAdjust on the model state (lay_min_coef and lay_max_coef are
// yst_r5 and yst_r6); the other arrays are the sediment step's:
// dvol_class, pn_exch (nxc, maxtube, nf), dvol_net, dz_solid, zact,
// zact_nom and the widths (nxc, maxtube), tube_edge (nxc, maxtube + 1).
void thicknessAdjust_of_state(double dts_sec, const FArray<double, 3>& pn_exch,
                              const FArray<double, 3>& dvol_class,
                              const FArray<double, 2>& dvol_net, const FArray<double, 2>& dz_solid,
                              const FArray<double, 2>& zact, const FArray<double, 2>& zact_nom,
                              const FArray<double, 2>& wid_ero, const FArray<double, 2>& wid_dep,
                              const FArray<double, 2>& wid_wet, const FArray<double, 2>& tube_edge,
                              int idebug);

}  // namespace zephra
