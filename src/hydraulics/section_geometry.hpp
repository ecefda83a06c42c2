// The geometry of the model as the flow solvers evaluate it, section by
// section, at trial water surfaces.
#pragma once

#include <cmath>
#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// The geometry of the model that every trial water surface of the steady
// and unsteady solvers evaluates: the point arrays (sections in their second dimension),
// the flags that find_bottom() sets, the limits of each section and the
// first stream tube's plane of wpm.
struct SectionGeometry {
    const FArray<xc_type, 1>& xc;
    const FArray<double, 2>& crosloc;
    const FArray<double, 2>& bottom;
    const FArray<double, 2>& rr;
    FArray<double, 3>& wpm;
    FArray<point_flag, 2>& dead;
    FArray<point_flag, 2>& pdead;
    FArray<point_flag, 2>& dry;
    FArray<point_flag, 2>& block;
    FArray<point_flag, 2>& fixed_e;
    FArray<point_flag, 2>& fixed_d;
    const FArray<double, 1>& crosmin;
    const FArray<double, 1>& crosmax;
    const FArray<double, 1>& crosmin2;
    const FArray<double, 1>& crosmax2;
    const FArray<double, 1>& botmin;
    const FArray<double, 1>& botmax;
    const FArray<std::int32_t, 1>& npt;
    int floodplain_option;
    double manning_k;
    int maxit;
    int idebug;

    // The geometry of the model state's arrays, with the solver's iteration
    // limit and debug level.
    static SectionGeometry of_state(ModelState& s, int maxit, int idebug);

    // Lowest point and wetted intervals of section i at p(4).z: the point
    // flags of the section and p(4).zb, p(4).sta_zb.
    void locate(int i, hyd_prop4& p) const;
    // locate(), then the four records of p at p(4).z and p(4).q.
    void evaluate(int i, hyd_prop4& p) const;
};

// The control length with which unsteady continuity divides a section's
// inflow: the control lengths of its parts weighted by their conveyances,
// the channel's when the section is dry.
inline double control_length(const xc_type& x, const hyd_prop4& p) {
    if (p(4).istat == -1 || p(4).conv <= 1e-10) return x.cvlen_ch;
    return (p(1).conv * x.cvlen_l + p(2).conv * x.cvlen_r + p(3).conv * x.cvlen_ch) / p(4).conv;
}

// The flow area at which a discharge q passes a section of top width b at
// critical flow, (q^2 b / g)^(1/3).  A section an outflow or a withdrawal
// draws below it cannot pass the water arriving (the friction of the
// drained section chokes it), and the unsteady solution breaks down.
inline double critical_flow_area(double q, double top_width, double grav) {
    return std::cbrt(q * q * top_width / grav);
}

}  // namespace zephra
