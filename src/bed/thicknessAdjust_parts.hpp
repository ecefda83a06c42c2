// What the two methods of the bed-layer update share: the arrays of one
// call, the work storage of the run and the values of the section and tube
// being updated.
#pragma once

#include <cstdint>

#include "bed/mergestation.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra::thickness_detail {

// Work storage, sized on the first call of a run and kept in its work areas.
struct AdjustWork {
    FArray<std::int32_t, 2> nlay_pts;  // (maxpts, nxc): layer count of each point
    FArray<double, 1> dz, p, e, c;     // (nf)
    FArray<double, 1> T, t, M, q;      // (nf)
    BedStack stack;                    // a tube's or point's stack being worked on
    FArray<double, 1> cvlen;           // (nxc): control lengths, for the call helper
};

// The run's work storage, sized for these extents; storage that cannot be
// had ends the run.
AdjustWork& adjust_work(int maxpts, int nxc, int maxlay, int nf);

struct AdjustCall {
    FArray<double, 3>& zlay;
    FArray<double, 4>& pn;
    FArray<double, 4>& eta;
    const FArray<double, 2>& eta_i;
    const FArray<double, 3>& dvol_class;
    FArray<double, 4>& pnn_mass;
    FArray<double, 3>& zlayn;
    FArray<double, 4>& etan;
    const FArray<double, 2>& zact;
    const FArray<double, 3>& pn_tube;
    const FArray<double, 3>& eta_tube;
    const FArray<double, 2>& zact_nom;
    const FArray<point_flag, 2>& dead;
    const FArray<point_flag, 2>& dry;
    const FArray<point_flag, 2>& fixed_e;
    const FArray<point_flag, 2>& fixed_d;
    const FArray<bed_rock_type, 1>& bed_rock;
    FArray<std::int32_t, 1>& nlay;
    const FArray<std::int32_t, 1>& npt;
    const FArray<double, 2>& crosloc;
    const FArray<double, 2>& tube_edge;
    int maxlay, nf;
    AdjustWork& w;

    // The section and tube being updated.
    int i = 0, j = 0, ntube = 1;
    double Tmin = 0.0, Tmax = 0.0, dzb = 0.0;
};

inline bool flag_set(point_flag f) { return (f & 1) != 0; }

// Whether point k of the section lies in the tube being updated.
inline bool in_tube(const AdjustCall& a, int k) {
    const double x = a.crosloc(k, a.i);
    return (a.j == 1 || x >= a.tube_edge(a.i, a.j)) &&
           (a.j == a.ntube || x < a.tube_edge(a.i, a.j + 1));
}

void fixed_update(AdjustCall& a);
void dmax_update(AdjustCall& a);

}  // namespace zephra::thickness_detail
