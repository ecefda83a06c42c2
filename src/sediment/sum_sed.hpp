// The sediment budgets of the run, added to after every sediment sub-step.
#pragma once

#include "sediment/sed_step_work.hpp"

namespace zephra {

// Adds the sub-step's inflow, outflow and lateral volumes per river, tube
// and class, the bed-material and bulk volume changes per section and tube,
// the bank erosion, the compaction and the sediment weight passed, to the
// budgets of the model state, and sets the capacity load (pcti_load, tons
// per day) of every section, tube and class.  dts in hours, dts_sec in
// seconds.
void sum_sed(const SedStepWork& w, double dts, double dts_sec);

}  // namespace zephra
