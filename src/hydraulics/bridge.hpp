// Flow through a bridge opening and over its deck.
//
// bridge() treats the opening as an orifice driven by the energy difference
// between the sections on either side, and adds the flow over up to two
// overflow sections (broad-crested weirs with a submergence reduction).  It
// returns the discharge and its derivatives with respect to the upstream and
// downstream flow areas, keeps no state and allocates nothing.
//
// The coef slots of a bridge record are named in model/bridge_slots.hpp;
// the opening table is xtab (elevation, ascending) and ytab (width), rows
// 1..npts, xtab(npts) being the top of the opening.
#pragma once

#include <span>

#include "support/farray.hpp"

namespace zephra {

// zu, Au, Ru, Tu, Sfu: upstream water surface, flow area, hydraulic radius,
// top width and friction slope; zd, Ad, Rd, Td, Sfd the same downstream.
// Lr: reach length of the friction loss.  f: direction factor (+1, or -1
// for reverse flow).  q: in, the discharge arriving (approach velocity);
// out, the discharge through and over the bridge.  An opening that holds no
// water passes no pressure flow.  The opening fills to the upstream water
// surface while the tailwater is below its bottom, to the tailwater once
// that stands at 2/3 of the head on the bottom, and in between to a level
// that falls from the one to the other by half the tailwater's rise.  The
// derivatives are those of the returned discharge, but that the opening
// area filled to the upstream water surface and the top widths are held
// fixed, and that an energy difference of 0 or below (no pressure flow)
// keeps a bounded slope.
//
// dq_dH (when given): the slope of the pressure flow against the energy
// difference, through which a caller whose friction slopes and approach
// discharge move with its own unknown discharge takes that dependence.
//
// The overflow coefficients are those of English units (ft^0.5/s); in a run
// in SI units they are converted.  Reads grav, sqrt2g and l_si_units of the
// model state.  With idebug > 0 writes "exit  BRIDGE" to the echo file.
void bridge(const FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
            const FArray<double, 1>& ytab, int npts, double zu, double Au, double Ru, double Tu,
            double Sfu, double zd, double Ad, double Rd, double Td, double Sfd, double Lr,
            double f, double& q, double& dq_dAu, double& dq_dAd, int idebug,
            double* dq_dH = nullptr);

// Wetted area of the opening below the level zr: the width of the table's
// rows 1..npts interpolated linearly in elevation between rows and
// integrated up to zr (each segment a trapezoid, the one holding zr filled
// up to it); above the top row the full opening, below the lowest none.
// width (out) is the opening's width at zr, the area's slope (0 below the
// lowest row and above the top).
double opening_area(const FArray<double, 1>& xtab, const FArray<double, 1>& ytab, int npts,
                    double zr, double& width);

// Upper end of the bracket of the upstream water-surface search at a bridge:
// 40 above the highest of the section's npt points (bottom holds at least
// npt values, element k - 1 for point k).  Slots beyond npt are not read.
double bridge_search_top(std::span<const double> bottom, int npt);

}  // namespace zephra
