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

#include "run/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Hydraulic properties of one part of a cross section (feet or metres,
// seconds).
struct hyd_prop {
    std::int32_t istat = 0;  // 0 with a flow area above 1e-10, else -1
    double q = 0.0;          // discharge of the part
    double qlatf = 0.0;      // lateral inflow
    double z = 0.0;          // water-surface elevation
    double zc = 0.0;         // critical water-surface elevation
    double zn = 0.0;         // normal water-surface elevation
    double ac = 0.0;         // flow area at critical depth
    double an = 0.0;         // flow area at normal depth
    double conv = 0.0;       // conveyance
    double hydrad = 0.0;     // hydraulic radius area/wetper
    double hdepth = 0.0;     // hydraulic depth area/topw
    double vel = 0.0;        // mean velocity q/area
    double topw = 0.0;       // top width of the effective flow
    double topw_dead = 0.0;  // top width of ineffective segments
    double tau = 0.0;        // bed shear stress
    double ustar = 0.0;      // shear velocity
    double fslope = 0.0;     // friction slope (q/conv)^2
    double area = 0.0;       // effective flow area
    double area_dead = 0.0;  // ineffective flow area
    double wetper = 0.0;     // wetted perimeter of the effective flow
    double alpha = 0.0;      // energy (velocity-distribution) coefficient
    double beta = 0.0;       // momentum coefficient
    double sta_cent = 0.0;   // station of the centroid of the effective area
    double z_cent = 0.0;     // elevation of the centroid of the effective area
    double zb = 0.0;         // thalweg elevation
    double sta_zb = 0.0;     // thalweg station
    double prop_fac = 0.0;   // factor, always 1
};

// The four records of a cross section: prop(1) left overbank, prop(2) right
// overbank, prop(3) main channel, prop(4) whole section.
using hyd_prop4 = FFixed<hyd_prop, 4>;

// Column j of a per-point array (maxpts x nxc) as a span of its extent(1)
// values; element k - 1 is point k.
template <class T>
std::span<T> column(FArray<T, 2>& a, int j) {
    if (a.extent(1) == 0) return {};
    return {&a(a.lbound(1), j), static_cast<std::size_t>(a.extent(1))};
}
template <class T>
std::span<const T> column(const FArray<T, 2>& a, int j) {
    if (a.extent(1) == 0) return {};
    return {&a(a.lbound(1), j), static_cast<std::size_t>(a.extent(1))};
}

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
