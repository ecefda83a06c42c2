// Split of a total sediment load into size classes by a gradation table
// over water discharge.
#pragma once

namespace zephra {

// Load of each class (out(1..nf) as out[0..nf-1]) for the total load at
// water discharge q.  The table has n rows, discharges qic[0..n-1] in
// ascending order and class fractions frac(k, m) at frac[(k-1) + (m-1)*ld].
// The fractions are those of the first row whose discharge is at or above
// q, interpolated linearly in q from the row before it; the first row's
// when it already is, the last row's when no row reaches q.  With idebug
// above 0 the entry and exit are traced on the echo file.
void inflow(double q, double total, const double* qic, const double* frac, double* out, int nf,
            int n, int ld, int idebug);

}  // namespace zephra
