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
// The coef slots of a breach record (geometry, trigger, growth, embankment
// and inner-zone materials, run-time state) are named in
// model/breach_slots.hpp; the table is xtab (elevation, ascending), ytab
// (outlet discharge) and ytab2 (width of the crest's overflow section).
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
