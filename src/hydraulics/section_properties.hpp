// Hydraulic properties of a cross section at a water surface and discharge.
//
// section_properties() fills the four hyd_prop records of a section: the
// left overbank, the right overbank, the main channel and the whole section
// (prop(1) to prop(4)).  Every solver calls it for every trial water
// surface, right after find_bottom() at the same elevation, so it allocates
// nothing and makes one pass over the points.
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Clears the computed values of a record: istat -1, areas, widths,
// perimeters, conveyance, flow values and centroid 0, alpha, beta and
// prop_fac 1.  Discharge, elevations and thalweg stay.
void init_prop(hyd_prop& p);

// Adds the record part into the record total: area-weighted centroid, sums
// of conveyance, widths, areas and perimeters, then hydraulic radius and
// depth and istat from the new total.
void add_prop(hyd_prop& total, const hyd_prop& part);

// Flow values of a record from its own q, conv, area and hydrad: friction
// slope, shear, shear velocity and velocity (istat 0); with no flow area
// only istat = -1.
void flow_prop(hyd_prop& p, double gamma_w, double rho_water);

// Properties of a section at z = prop(4).z and Q = prop(4).q.  The flags
// dry, dead, pdead, block are those of find_bottom() at the same z; the
// thalweg is taken from prop(4).zb, prop(4).sta_zb.  sta_left, sta_right
// limit the flow horizontally; wpm receives the wetted perimeter of each
// segment (element k - 1 for the segment from point k - 1 to point k,
// element 0 = 0).  All spans hold at least npt values; maxit is not used
// and status is always 0.
void section_properties(const xc_type& xc, hyd_prop4& prop, std::span<const double> bottom,
                        std::span<const double> crosloc, std::span<const point_flag> dry,
                        std::span<const point_flag> dead, std::span<const point_flag> pdead,
                        std::span<const point_flag> block, double sta_left, double sta_right,
                        std::span<double> wpm, std::span<const double> rr, double manning_k,
                        int maxit, int npt, int& status, int idebug);

}  // namespace zephra
