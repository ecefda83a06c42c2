// Outflow of an embankment dam and the growth of its breach.
//
// dam_break() is called once per time step for each dam-breach condition.
// It returns the discharge of the dam's other outlets (a table against the
// upstream water surface) plus the flow over the crest and through the
// breach, with its derivatives; then it tests whether the breach starts and
// grows the breach for the next step, linearly in time, along a sine in
// time, or by erosion of the embankment (with headcut migration and an
// inner zone of other material).  The outflow uses the breach as it was at
// the start of the call; the growth shows from the next call.
//
// Slots of coef (lengths in the model unit, times in hours):
//   1 final bottom width Bf          2 final bottom elevation zf
//   3 initial bottom elevation z0    4, 5 side slopes (their mean is used)
//   6 overflow coefficient Cd        7 beach_mechanism: 0 none, 1 water
//   surface, 2 unit discharge, 3 time     8 trigger value   9 trigger duration
//   10 breaching_rate_type: 1 linear, 2 sine, 3 erosion
//   11 formation time Tf (rate types 1, 2)
//   12 crest width Wc   13 downstream slope sd   14 upstream slope su
//   15 Manning n   16 dam_cohesive_flag (0 bed load, 1 excess shear)
//   17 critical shear   18 erodibility (length/s per unit excess shear)
//   19 grain diameter (mm)   20 headcut switch   21 headcut coefficient
//   22 headcut threshold
//   23 inner-zone top width   24 inner-zone slope   25 kept, not used
//   26..33 inner-zone values of slots 15..22
// Run-time state:
//   41 trigger timer   42 -1 waiting, 1 breaching   43 breach start time
//   44 bottom width B   45 bottom elevation zb   46 headcut advance X
//   47 headcut height   48 cumulative eroded depth (<= 0)   49 eroded length
// The table: xtab elevation (ascending), ytab outlet discharge, ytab2 width
// of the crest's overflow section, rows 1..npts.
#pragma once

#include "support/farray.hpp"

namespace zephra {

// zu, Au, Tu: upstream water surface, flow area and top width; zd, Ad, Td
// the same downstream.  q, dq_dAu, dq_dAd (out): the outflow and its
// derivatives with respect to Au and Ad.  dt: time step (hours); t: time at
// the start of the step (hours); isi: SI units.  Reads grav, sqrt2g,
// manning_k, gamma_w, conc_max, sg and d_cohesive_max of the model state.
// An unknown mechanism, rate type or cohesive flag ends the run through
// err_sub.  With idebug > 0 writes "exit  dam_break" to the echo file.
void dam_break(FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
               const FArray<double, 1>& ytab, const FArray<double, 1>& ytab2, int npts, double zu,
               double Au, double Tu, double zd, double Ad, double Td, double& q, double& dq_dAu,
               double& dq_dAd, double dt, double t, int idebug, bool isi);

}  // namespace zephra
