// Five-point systems on a block of the (section, tube) grid by Stone's
// strongly implicit procedure: an incomplete LU factorisation, then sweeps
// that correct the solution from the residual.
#pragma once

#include "sediment/grid.hpp"

namespace zephra {

// Solves ap phi(i,j) + ae phi(i+1,j) + aw phi(i-1,j) + an phi(i,j+1)
// + as phi(i,j-1) = q on i1..i2, j1..j2 from the guess phi, which is
// overwritten there.  Neighbours outside the block keep phi's values (zero
// beyond the arrays).  alpha is the cancellation parameter; rsm receives the
// last residual sum over the first.  Each sweep writes a trace line to
// unit 8.  status: 0 solved (also when the guess already satisfies the
// system, which ends the call at once); 1 when 1000 sweeps did not bring
// the residual ratio below 1e-4.
void sip2d(int i1, int i2, int j1, int j2, Grid<const double> ae, Grid<const double> aw,
           Grid<const double> an, Grid<const double> as, Grid<const double> ap,
           Grid<const double> q, Grid<double> phi, double alpha, double& rsm, int n1, int n2,
           int& status);

}  // namespace zephra
