// Solution of the concentration system of one river on the (section, tube)
// grid, as calcuCoeff builds it.
#pragma once

#include <string_view>

#include "sediment/grid.hpp"

namespace zephra {

// Solves the system of river r (sections first..last, tubes 1..nt) into
// phi, which holds the guess.  With transverse flow over more than one tube
// the whole block by sip2d (a solve that does not converge is reported as a
// warning with the residual ratio), otherwise each tube's tridiagonal
// system by thompson (a failure ends the run with thompson_failed).  tag
// names the caller in the reports.
void solve_tube_system(std::string_view tag, std::string_view thompson_failed, int r, int first,
                       int last, int nt, bool transverse, Grid<const double> ae,
                       Grid<const double> aw, Grid<const double> an, Grid<const double> as,
                       Grid<const double> ap, Grid<const double> b, Grid<double> phi, int nxc,
                       int maxtube);

}  // namespace zephra
