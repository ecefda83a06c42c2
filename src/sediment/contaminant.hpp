// Transport of dissolved substances: for every river and substance an
// implicit advection-dispersion step on the grid of cross sections and
// stream tubes, fed by the upstream series of the river and the lateral
// series of its sources of type 5.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

// Advances conc_tox of the model state over dt hours, evaluating the series
// at tt.  pxc_prop and xc_prop are the section records (nxc) at the start
// and the end of the step.  The first call of a run (tox_first false)
// starts every river at its upstream concentration and then marks the
// first call done.  A lateral outflow takes the substance out at the
// concentration of the flow.  istat is 0 on return.  A river with other
// than 1 or 3 tubes, or a failed tridiagonal solve, ends the run.
void contaminant(const FArray<hyd_prop4, 1>& pxc_prop, const FArray<hyd_prop4, 1>& xc_prop,
                 double dt, double tt, std::int32_t& istat, int idebug);

}  // namespace zephra
