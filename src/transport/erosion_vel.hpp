// Erosion and deposition coefficients of one stream tube, and the critical
// shear stresses and consolidation of cohesive bed layers.
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"

namespace zephra {

// Erosion (ero) and deposition (dep) coefficients, length per second, of
// every class of one tube.  Cohesive classes (finer than d_cohesive_max):
// Krone deposition below tau_dep_full and tau_dep_part, Partheniades
// surface and mass erosion above tau_ero_surf and tau_ero_mass of sp.
// Other classes: the non-equilibrium exchange of an adaptation length mixing
// the bed-load length len_bed and a suspended-load length, with an
// entrainment floor when the class scours.  When the top layer holds more
// cohesive material than ER_LIM, non-cohesive erosion is limited to what the
// eroding cohesive matrix releases.  Arrays: one value per class (nf).
// A cohesive class without fine classes in the input ends the run.
void erosion_vel(std::span<const double> conc, std::span<const double> ws,
                 std::span<const double> cap, std::span<const double> pn,
                 std::span<const double> eta, std::span<const double> rel,
                 std::span<const double> frac_susp, std::span<const double> d,
                 std::span<double> ero, std::span<double> dep, double len_bed,
                 const sed_parm_record& sp, double tau, double q, double area, double topw,
                 double dts, int nf, int n_cohesive, int has_fines, int sed_method,
                 bool l_si_units);

// erosion_vel for tube j of section i on the model state: its conc,
// pn_tube, eta_tube, rel_sed_conc, the size classes and sed_parm(i) with
// the tube's own critical stresses; P the tube's hydraulic record, ws, cap
// and frac_susp the tube's class vectors, dts the sub-step in seconds.
void erosion_vel_of_state(int i, int j, const hyd_prop& P, std::span<const double> ws,
                          std::span<const double> cap, std::span<const double> frac_susp,
                          std::span<double> ero, std::span<double> dep, double dts);

// Critical stresses of cohesive erosion from the wet bulk density of the
// cohesive part of each tube's top layer, for rivers whose cohesive
// erosion record gives them as functions of density (ity_sess, ity_ser);
// each tube keeps its own in tau_ero_surf_tube and tau_ero_mass_tube
// (nxc, maxtube), and sed_parm gets the main channel's (tube 1 of one, tube 2
// of three).  Rivers without that form copy their sections' input values
// into every tube.  More than 48 h after the last update (the clock starts
// at the run's start time), consol_inc receives the consolidation increment
// of eta of every cohesive class and layer, and consol_flag is 1.
void critical_cohesive(const FArray<double, 4>& eta, const FArray<std::int32_t, 1>& ity_sess,
                       const FArray<std::int32_t, 1>& ity_ser, FArray<double, 4>& consol_inc,
                       FArray<sed_parm_record, 1>& sed_parm,
                       FArray<double, 2>& tau_ero_surf_tube, FArray<double, 2>& tau_ero_mass_tube,
                       double tt, int nf, int n_cohesive, const FArray<std::int32_t, 1>& locriv,
                       const FArray<std::int32_t, 1>& nsta, int nriv,
                       const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& nlay,
                       int maxtube, int nxc, int maxlay, bool l_si_units,
                       std::int32_t& consol_flag);

// The time of the last consolidation increments (hours from the start of
// the run once started), kept in the run's work areas.
struct ConsolidationClock {
    bool started = false;
    double last_update = 0.0;
};

// critical_cohesive on the model state's arrays; consol_inc (nxc, maxtube,
// maxlay, nf) is the caller's.
void critical_cohesive_of_state(double tt, FArray<double, 4>& consol_inc,
                                std::int32_t& consol_flag);



}  // namespace zephra
