// Transverse exchange among the stream tubes of a river's cross sections:
// the share of each tube's discharge pushed sideways by the secondary flow
// of a bend and by the transverse slope of the bed.
#pragma once

#include <cstdint>

#include "support/farray.hpp"

namespace zephra {

// z, y (maxpts, nxc) point elevations and stations; w (maxpts, nxc,
// maxtube) point weights per tube; a, kc, p, g, f, q (nxc, maxtube) tube
// area, conveyance, wetted perimeter, divisor, reduction fraction and
// discharge; rb, cx (nxc) bend radius and exchange coefficient; skip
// (nxc, maxtube) leaves a tube out; d the grain diameter.  qt (nxc,
// maxtube) receives the exchange of each tube, positive toward the next
// tube, for the sections of river r (zero elsewhere).
void transverse(const FArray<double, 2>& z, const FArray<double, 2>& y,
                const FArray<double, 3>& w, const FArray<double, 2>& a,
                const FArray<double, 2>& kc, const FArray<double, 2>& p,
                const FArray<double, 2>& g, const FArray<double, 2>& f,
                const FArray<double, 1>& rb, const FArray<double, 2>& q, FArray<double, 2>& qt,
                const FArray<bool, 2>& skip, const FArray<double, 1>& cx, double d,
                const FArray<std::int32_t, 1>& npt, int maxpts,
                const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& nsta,
                int r, int nxc, int maxtube, const FArray<std::int32_t, 1>& locriv, int idebug);

}  // namespace zephra
