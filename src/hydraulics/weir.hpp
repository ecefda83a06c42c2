// Flow over a weir crest between two adjacent cross sections.
//
// weir_q() gives the discharge over the crest for given upstream and
// downstream water surfaces, with its derivatives (the unsteady solver and
// the radial gate's weir regime use it); weir_z() gives the upstream water
// surface that passes a given discharge (the steady solvers use it).  The
// discharge form is q = C*L*h*sqrt(H - crest), i.e. C*L*h^1.5 for a still
// approach, so the coefficient C carries length^0.5/time in the unit system
// of the run.  Neither routine keeps state or allocates.
//
// The coef slots of a weir record are named in model/weir_slots.hpp.
#pragma once

namespace zephra {

// zc: crest elevation; c1, c2: the two factors of C*L (either order);
// zu, zd: upstream and downstream water surfaces; vu: mean velocity of the
// upstream section (vd is not used).  iflag 0: inline weir (velocity head
// added, submerged flow above a ratio of 2/3, no flow unless zu > zd);
// 1: lateral weir (head zu, always free flow, spills whatever the
// tailwater); any other value: head zu, free flow, no flow unless zu > zd.
// Out: q and its derivatives with respect to zu and zd, both returned at
// twice their value (vu held fixed).  Reads grav of the model state.
void weir_q(double zc, double c1, double c2, double zu, double zd, double vu, double vd,
            double& q, double& dq_dzu, double& dq_dzd, int iflag);

// The upstream water surface zu that passes q over the crest zc against the
// downstream water surface zd (no velocity head; vd is not used).  Free flow
// unless iflag is 0 and the tailwater submerges the free-flow estimate by
// more than 2/3, in which case q = c1*c2*(zd - zc)*sqrt(zu - zd) is solved
// by averaged fixed-point updates (at most 60; then the warning "wse did not
// converge" and the last estimate).  q below 1e-10 gives zu = zd.
void weir_z(double zc, double c1, double c2, double& zu, double zd, double vd, double q,
            int iflag);

// Submergence reduction factor of the submerged formulas: 1 for every
// ratio and limit (no reduction).
double sub_fact(double ratio, double limit);

}  // namespace zephra
