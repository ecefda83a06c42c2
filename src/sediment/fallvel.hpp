// Settling velocity of every size class in every stream tube of every
// cross section.
#pragma once

#include <cstdint>

#include "model/model_state.hpp"

namespace zephra {

// Non-cohesive classes (d >= d_cohesive_max): the closed formula in the
// dimensionless grain diameter with the hindered-settling factor
// max(1 - Cv, 0.01)^2.5 of the tube's total concentration Cv.  Cohesive
// classes (d <= d_cohesive_max): the section's settling table fv_conc /
// fv_vel (kg/m3 against mm/s), interpolated in log-log space at
// 1000 sg Cv.  ws (nxc, maxtube, nf) in model units per second; nu_water
// and rho_water are set per river from temp_riv (nriv).  A table that is
// not positive with ascending concentrations ends the run, checked for
// every section of a river that has cohesive classes.
void fallvel(int nf, FArray<double, 3>& ws, const FArray<double, 1>& d,
             const FArray<double, 1>& temp_riv, const FArray<sed_parm_record, 1>& sed_parm,
             int nriv, const FArray<std::int32_t, 1>& nsta, int nxc,
             const FArray<std::int32_t, 1>& nstube, int maxtube,
             const FArray<std::int32_t, 1>& locriv, const FArray<double, 3>& conc, int idebug,
             bool l_si_units);

// fallvel on the model state's arrays; ws and temp_riv are the sediment
// step's.
void fallvel_of_state(FArray<double, 3>& ws, const FArray<double, 1>& temp_riv, int idebug);

}  // namespace zephra
