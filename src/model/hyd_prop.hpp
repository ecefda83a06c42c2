// Hydraulic properties of the parts of a cross section, the record every
// subsystem reads of the flow, and the per-section column view of the
// per-point arrays.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace zephra
