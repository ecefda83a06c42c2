// The transport equations that transport_capacity calls: Ackers-White,
// Parker's surface-based gravel equation and the sand-gravel mixture rules,
// Wilcock-Crowe, Gaeuman, Wu-Wang-Jia and Parker for sediment-laden flow.
//
// Every routine first clears cap, then gives each class it covers the
// capacity (volumetric concentration) of a bed wholly of that class; the
// dispatcher applies the bed fractions and the concentration limit.  Arrays
// hold one value per class, finest first (element k - 1 is class k); d in
// model units, dru and drl in millimetres.  tau is a bed shear stress
// (N/m2 or lb/ft2).  They read sg, grav, gamma_w, d_cohesive_max and
// d_sand_max of the model state, and allocate nothing.
#pragma once

#include <span>
#include <string_view>

namespace zephra {

// --- Ackers-White ----------------------------------------------------------

struct AckersCoefficients {
    double n, m, A, C;
};

// n, m, A and C of the 1973 set (revised = false, "ACKERS") or the revised
// set ("ACKERSR") at the dimensionless grain size Dgr, before the cap of m.
AckersCoefficients ackers_coefficients(bool revised, double Dgr);

// Ackers-White concentration by volume per class; h hydraulic depth, c2 the
// hiding exponent on the threshold, nu the viscosity.  A class whose grain
// size is ten times the depth or more carries nothing.
void ackers(std::string_view ised, std::span<const double> frac, std::span<const double> d,
            std::span<const double> dru, std::span<const double> drl, double V, double h,
            double R, double S, double c2, double nu, std::span<double> cap, int nf,
            bool l_si_units);

// --- Parker (1990) and the mixture rules ----------------------------------

// Parker's G(phi) divided by 11.933.
double gg_parker(double phi);

void parker(std::span<const double> frac, std::span<const double> dru,
            std::span<const double> drl, std::span<const double> d, double tau, double B,
            double Q, double c1, double c2, std::span<double> cap, int nf, bool l_si_units);

// Engelund-Hansen for sand with Parker for gravel, by the mixture rule of
// the keyword ("PARKER1".."PARKER4", "PARKERC", "PARKERA").  Zero grain
// shear carries nothing.
void enghans_parker(std::string_view ised, int nf, std::span<const double> dru,
                    std::span<const double> drl, std::span<const double> frac,
                    std::span<const double> d, double V, double R, double Q, double B, double S,
                    double tau, double c1, double c2, double c3, std::span<double> cap,
                    bool l_si_units);

// Parker for flow already carrying the total concentration Cs; eta: solids
// fractions of the bed surface.  A bed without solids, or a mixture
// concentration of 1, carries nothing.
void parker_high(std::span<const double> frac, std::span<const double> dru,
                 std::span<const double> drl, std::span<const double> d, double tau, double B,
                 double Q, double c1, double c2, double c3, double Cs,
                 std::span<const double> eta, std::span<double> cap, int nf, bool l_si_units);

// --- Wilcock-Crowe and Gaeuman ---------------------------------------------

// Wilcock-Crowe W*(phi) divided by 14.
double gg_wilcock(double phi);

// exp(sum f ln size) clamped to [sizes(1), sizes(n)]; a result not above
// 1e-10 warns and gives 0.
double find_geo_mean(int n, std::span<const double> sizes, std::span<const double> fractions);

// Spread sum f (log2(size / Dg))^2, at least 0.5.
double find_sig_g(int n, std::span<const double> sizes, std::span<const double> fractions,
                  double Dg);

void wilcock(int nf, std::span<const double> frac, std::span<const double> d, double Q, double B,
             double tau, double c1, double c2, std::span<double> cap);
void enghans_wilcock(std::string_view ised, int nf, std::span<const double> frac,
                     std::span<const double> d, double V, double tau, double R, double B,
                     double S, double Q, double c1, double c2, std::span<double> cap);
void gaeuman(int nf, std::span<const double> frac, std::span<const double> d, double Q, double B,
             double tau, double c1, double c2, std::span<double> cap);
void enghans_gaeuman(std::string_view ised, int nf, std::span<const double> frac,
                     std::span<const double> d, double V, double tau, double R, double B,
                     double S, double Q, double c1, double c2, std::span<double> cap);

// --- Wu, Wang and Jia (2000) -----------------------------------------------

// ratio(k) = exposed / hidden share of class k among all n classes.
void hiding_exposure_wu(int n, std::span<const double> sizes, std::span<const double> fractions,
                        std::span<double> ratio);

void wu_mixture(int nf, std::span<const double> dru, std::span<const double> drl,
                std::span<const double> p, std::span<const double> omega,
                std::span<const double> d, double V, double S, double R, double A, double B,
                double tau, double c1, double c2, std::span<double> cap);

// --- Shared helpers ----------------------------------------------------------

// Blank-padded, case-sensitive comparison of a keyword with a table entry
// (both taken to 8 characters).
bool keyword_is(std::string_view ised, std::string_view entry);

// The sand-gravel mixture rule that ised names among the keywords prefix
// followed by 1, 2, 3, 4 or C: 1 to 5 in that order, 0 for none of them.
int mixture_rule(std::string_view ised, std::string_view prefix);

// The rate of one class by mixture rule 1 to 5: the sand rate Ei or the
// gravel rate, as the rule picks by whether the class is sand and whether
// the mixture is fine, or (rule 5) the combined rate; 0 for any other rule.
inline double mixture_rate(int rule, bool sand, bool fine_mix, double Ei, double gravel,
                           double combined) {
    switch (rule) {
        case 1: return fine_mix ? Ei : gravel;
        case 2: return (sand || fine_mix) ? Ei : gravel;
        case 3: return !sand ? gravel : (fine_mix ? Ei : combined);
        case 4: return sand ? Ei : gravel;
        case 5: return combined;
        default: return 0.0;
    }
}

// A percentile diameter of the bed surface (diam, mm) in model length
// units: times 0.001, and times 3.28 in English units.
double percentile_diameter(int nf, std::span<const double> frac, double p,
                           std::span<const double> dru, std::span<const double> drl,
                           bool l_si_units);

}  // namespace zephra
