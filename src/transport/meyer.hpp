// Meyer-Peter Mueller bed-load capacity in the form of Wong and Parker.
//
// meyer() turns the flow of one stream tube into a transport capacity per
// size class, as a volumetric concentration (volume of sediment per volume
// of water).  The dam breach uses it with one class to erode a
// non-cohesive embankment.
#pragma once

#include <span>

namespace zephra {

// nf classes of diameters d (model length unit); Q discharge, R hydraulic
// radius (or flow depth), B width and S slope of the tube.  qs (at least nf
// values, element k - 1 for class k) is cleared, then every class at least
// as coarse as d_cohesive_max whose Shields number R S / ((sg - 1) d)
// exceeds 0.0495 gets
//   qs = 3.97 (theta - 0.0495)^1.5 sqrt((sg - 1) grav d^3) B / Q.
// A discharge not above 1e-10 carries nothing.  Reads sg, grav and
// d_cohesive_max of the model state; allocates nothing, reports nothing.
void meyer(int nf, std::span<const double> d, double Q, double R, double B, double S,
           std::span<double> qs);

}  // namespace zephra
