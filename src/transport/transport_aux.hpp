// Numerical helpers of the transport module and two transport functions
// that the capacity equations do not use.
#pragma once

#include <span>

namespace zephra {

// ln Gamma(x) by Lanczos' six-term approximation; x <= 0 ends the run.
double LnofGamma(double x);

// a and b agree to machine precision (relative to a).
bool equals(double a, double b);

// erf(x) through the regularized incomplete gamma function P(1/2, x^2).
double errorf(double x);

// Parker's (1990) strain factor omega of the surface-based gravel
// equation at the mixture's phi and the spread sigma (phi units).
double parker_strain_function(double phi, double sigma);

// Cui's variant of the Wilcock-Crowe function, divided by 14.
double gg_wilcock_cui(double phi);

// Suspended load of each non-cohesive class of 8 mm or finer from a
// vertical profile of the flow on 100 levels: a logarithmic velocity
// profile whose bed shear is iterated to carry the mean velocity, a
// parabolic mixing coefficient, a Rouse-type concentration profile above a
// reference level at the reference concentration of the class's excess
// shear.  frac, dru, drl (mm), d (model units), ws: per class; A, B, Q, R,
// S: the flow; load (nf) receives each class's concentration (0 for classes
// not treated), tau the bed shear stress.  A profile that does not settle
// in 60 passes warns once per run.
void suspended_ref(std::span<const double> frac, std::span<const double> dru,
                   std::span<const double> drl, std::span<const double> d,
                   std::span<const double> ws, int nf, double nu, double R, double A, double B,
                   double Q, double S, bool l_si_units, std::span<double> load, double& tau);

}  // namespace zephra
