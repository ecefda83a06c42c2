// Flow under a radial (or vertical) gate between two adjacent cross
// sections: orifice flow while the water is well above the opening, weir
// flow over the sill when the gate is clear of the water, and a linear blend
// between the two.
//
// The coef slots of a gate record (coefficients, operating rule, state of
// the last evaluation) are named in model/gate_slots.hpp.
#pragma once

#include "support/farray.hpp"

namespace zephra {

// mode >= 2 (evaluation): q (out) is the discharge for the water surfaces
// zu and zd, with its derivatives with respect to each.
// mode < 2 (search): zu (out) is the upstream water surface that passes q
// (in, unchanged) against zd, the last trial, with its derivatives: within
// 1e-6 of q, or within 0.1 mm of the root.  The trials start at max(Inv, zd),
// which is returned when it passes q already (a target of at most 1e-10, no
// flow, included), and march up in steps of (H + 50 m)/4 until the gate
// passes q, then halve the bracket.  60 trials without convergence give the
// warning "steady flow wse did not converge" and the last trial.
//
// The opening at time t (hours) comes from the series (linear, held at its
// ends) or, with npts 0, from the operating rule: the initial opening up to
// the run's start time, then the last opening moved at the rates while the
// upstream water surface on entry is outside the triggers, limited to the
// smallest and largest opening.  Every return stores the opening, zu and t
// in the gate_slot::last_* slots.  No flow is reported as q = 1e-10 with derivatives 99999
// and -99999.  vu: upstream velocity; vd is handed to weir_q.  Reads grav,
// sqrt2g, t_start and l_si_units of the model state; npts < 0 is fatal
// ("error in gate opening input").  Allocates nothing.
void gateRadial(FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
                const FArray<double, 1>& ytab, int npts, double& zu, double zd, double vu,
                double vd, double t, double& q, double& dq_dzu, double& dq_dzd, int mode);

// Orifice flow under an opening b of the gate of coef at the water surfaces
// zu, zd (upstream velocity vu): fully submerged from a tailwater ratio of
// 0.8 (head E - zd, exponent 0.5, area Wd*b, scaled to meet the partly
// submerged form at 0.8), partly submerged from 2/3 (head 3*(E - zd)), free
// below; a lateral gate is always free.  The submerged derivatives are
// returned at twice the head term's slope.  Returns the factor between the
// returned derivatives and the partials of q: 2 fully submerged, 2/3 partly
// submerged (whose head moves three times as fast as the fall), 1 free.
// The caller ensures flow (zu above the sill); at zero head the derivatives
// are 0.
double gate_q(const FFixed<double, 180>& coef, double b, double zu, double zd, double vu,
            double& q, double& dq_dzu, double& dq_dzd);

}  // namespace zephra
