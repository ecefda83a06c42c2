// Interpolation of the intermediate cross sections.
#pragma once

#include "support/farray.hpp"

namespace zephra {

// Runs once after the input readers: completes the breakpoint lists of the
// sections as read, renumbers the section slots so that each section is
// followed by the intermediate sections its nxm asks for, moves every
// per-section quantity to the new slots, fills the intermediate slots by
// blending their two neighbouring sections, and recomputes for every
// section the bed fractions of the stream tubes and the reach and control
// lengths.  Reads and writes the model state; inconsistent counts end the
// run through err_sub (tag "xc_interpolate").
void xc_interpolate();

// a(k) = r * a(i) + (1 - r) * a(j) over the section slots.  n, the number of
// slots, is not used.
void insertx(FArray<double, 1>& a, double r, int i, int j, int k, int n);

// The same for one field of a record array viewed across the slots, e.g.
// insertx(s.xc, &xc_type::cexp, r, a, b, i, s.nxc).
template <class Rec>
void insertx(FArray<Rec, 1>& recs, double Rec::*field, double r, int i, int j, int k,
             [[maybe_unused]] int n) {
    recs(k).*field = r * (recs(i).*field) + (1.0 - r) * (recs(j).*field);
}

}  // namespace zephra
