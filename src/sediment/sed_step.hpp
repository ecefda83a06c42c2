// The sediment step: one sediment sub-step of the time loop.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

inline constexpr std::int32_t kSedStepFailed = 3;

// One sub-step of dts hours at tt from the hydraulic state of the step
// (xc_prop) and of the previous step (pxc_prop): updates the sediment and
// bed state and fills the two momentum arrays of the sediment-laden flow
// (nxc each).  Failures of its routines are warnings; sed_status is 0, or
// kSedStepFailed when the routing of a class failed, and the time loop then
// repeats the flow step's sediment with shorter sub-steps.
void ssolve(FArray<double, 1>& sed_mom1, FArray<double, 1>& sed_mom2,
            const FArray<hyd_prop4, 1>& xc_prop, const FArray<hyd_prop4, 1>& pxc_prop, double dts,
            double tt, std::int32_t istep, std::int32_t& sed_status, std::int32_t idebug,
            std::int32_t out_done);

// The sediment and bed state that one flow step's sediment sub-steps change
// (concentrations, bed layers, points, budgets, the step's own arrays),
// saved before them and put back when they have to be repeated.
void save_sediment_state();
void restore_sediment_state();

}  // namespace zephra
