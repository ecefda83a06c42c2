// Width and depth minimization: the choice, tube by tube, between deepening
// and widening a section by the slope of its neighbours.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// The geometry step of river r: for each of its sections, vertical_adjust
// is run for every combination of modes over the river's tubes (mode 0
// uniform, mode 1 by height; the floodplain tubes 1 and nstube(r) of
// floodplain options 1 and 3 always uniform), and the section keeps the
// combination its slopes prescribe: a tube that erodes deepens (mode 0)
// where the section's friction slope is at least its neighbours', widens
// otherwise; a tube that fills widens where the slope is steeper, fills
// uniformly otherwise.  The neighbours' slope is the reach-length weighted
// mean of the two neighbours, the single neighbour at a river end, and the
// section's own slope in a river of one section.  bottom_adj (maxpts, nxc):
// the working elevations; zact, dvol_bed (nxc, maxtube); frac_main (nxc)
// takes the share of the chosen combination.  status: the routing status of
// this river in the sub-step, read only: non-zero ends the run, as does a
// minimize_type other than 1.  Dry sections are left alone.  A chosen
// adjustment that left volume unplaced is reported as a warning.
void minimization(int minimize_type, const FArray<double, 2>& zact, FArray<double, 2>& bottom_adj,
                  const FArray<double, 2>& dvol_bed, FArray<double, 1>& frac_main,
                  const FArray<hyd_prop4, 1>& xc_prop, const FArray<bed_rock_record, 1>& bed_rock,
                  int r, std::int32_t status, int idebug);

}  // namespace zephra
