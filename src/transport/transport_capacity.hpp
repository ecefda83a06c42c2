// Transport capacity of every size class for one stream tube: the equation
// that the river's keyword selects, the grain shear it is given, and the
// limit of the total against the maximum concentration.
//
// A capacity is a volumetric concentration (volume of sediment per volume of
// water) that the flow would carry if the whole bed surface were of that
// class; the tube's total is the sum weighted by the bed-surface fractions.
// Arrays hold one value per class, finest first (element k - 1 is class k).
// Model units: metres in SI, feet otherwise; class limits in millimetres.
#pragma once

#include <span>
#include <string_view>

#include "model/hyd_prop.hpp"

namespace zephra {

// Capacity of each of the nf classes of one tube with the equation named by
// the keyword ised (blank-padded to 8 characters, compared case-sensitively).
// coef: the river's equation coefficients (c1..c3 read); frac: bed-surface
// fractions; dru, drl: class limits (mm); d: class diameters; w: fall
// velocities; eta: solids fractions of the top layer; rv: ratio of
// depth-averaged to near-bed concentration; R, V, A, B, S, nu, Q: hydraulic
// radius, |velocity|, area, top width, |friction slope|, viscosity and
// |discharge| of the tube; prev_conc: the tube's concentrations of the
// previous step.  Every element of cap is written.  An unknown keyword, and
// "BROWNLIE" with SI units, end the run.  Allocates nothing.
void transport_capacity(std::string_view ised, int nf, std::span<const double> coef,
                        std::span<const double> frac, std::span<const double> dru,
                        std::span<const double> drl, std::span<const double> d,
                        std::span<const double> w, std::span<const double> eta,
                        std::span<const double> rv, double R, double V, double A, double B,
                        double S, double nu, double Q, std::span<const double> prev_conc,
                        std::span<double> cap, bool l_si_units);

// transport_capacity for tube j of section i of river r on the model state:
// the river's keyword and coefficients, the tube's bed-surface fractions
// (pn_tube), solids fractions (eta_tube), concentration ratios
// (rel_sed_vel) and previous concentrations (pconc), the size classes,
// nu_water and the tube's hydraulic record P (magnitudes of velocity, slope
// and discharge); ws: the tube's fall velocities (nf).  cap receives nf
// values.  Work storage is sized on the first call for a class count and
// reused after that.
void transport_capacity_of_state(int r, int i, int j, const hyd_prop& P,
                                 std::span<const double> ws, std::span<double> cap);

// Grain (skin) shear stress by Einstein's partition of the hydraulic radius:
// R' solves V = 2.5 sqrt(g R' S) ln(12.27 R' / ks) by relaxed passes, kept
// at or below R; the result is gamma_w S R'.  R or V not above 1e-10 gives
// 0.  Passes that do not settle within 50 warn through err_sub (once per
// run) and stop after 60 with the last value.
double einstein_stress(double ks, double R, double V, double S);



// Internal: true once the warning with this key was written in this run;
// marks it written.  Keys: see the routines that warn.
bool transport_warned_once(int key);

}  // namespace zephra
