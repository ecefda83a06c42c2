// Non-equilibrium factors of one stream tube: the suspended fraction, the
// sediment-to-water velocity ratio and the ratio of depth-averaged to
// near-bed concentration of every size class.
#pragma once

#include <span>

#include "model/hyd_prop.hpp"

namespace zephra {

// From the tube's hydraulic radius, shear velocity and velocity (sign
// ignored), the top-layer fractions pn and solids fractions eta, the fall
// velocities ws, the total concentration conc_total and the critical
// Shields number theta_crit of the transport stage.  Cohesive classes
// (d <= d_cohesive_max), classes that do not settle and a flow at rest keep
// 1 in all three ratios.  trace_count > 0 writes one trace line on the
// echo file.  Arrays: one value per class (nf).
void getbeta(std::span<double> frac_susp, std::span<double> vel_ratio,
             std::span<double> conc_ratio, std::span<const double> pn,
             std::span<const double> eta, std::span<const double> ws, double conc_total,
             std::span<const double> d, double hydrad, double ustar, double vel,
             double theta_crit, int nf, int trace_count);

// getbeta for tube j of section i on the model state: pn_tube, eta_tube,
// the total of pconc, the tube's record P; vel_ratio goes to rel_sed_conc
// and conc_ratio to rel_sed_vel of the tube, frac_susp (nf) to the caller.
void getbeta_of_state(int i, int j, const hyd_prop& P, std::span<const double> ws,
                      std::span<double> frac_susp, int idebug);

}  // namespace zephra
