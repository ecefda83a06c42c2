// Vertical adjustment of the points of a cross section by one stream
// tube's bed volume change.
#pragma once

#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Spreads the bed volume change dvol_bed of tube j (erosion positive) over
// the movable points of the whole section, changing bottom_adj: uniformly
// (adj_mode 0) or in proportion to each point's height above a reference
// level below the thalweg prop(4).zb set by wfrac (adj_mode 1).  No point
// is lowered by more than zact in the call; the volume this holds back is
// spread again over the free points, in at most 15 passes.  Movable: for
// erosion not dry, fixed_e, on exposed rock (br.on_rock) or dead; for
// deposition not dry, fixed_d or dead.  In the middle tube (j = first_tube
// + 1 at lob_point, j = last_tube − 1 at rob_point) the bank points do not
// move.  frac_main: the share of the change between the bank points.
// status: 0, or 1 when part of the volume stayed unplaced (it is lost to
// the geometry).  Another adj_mode with a volume to place ends the run.
// Columns: the section's points (maxpts values each).
void vertical_adjust(const hyd_prop4& prop, const xc_type& xc, std::span<const point_flag> dry,
                     std::span<const point_flag> fixed_e, std::span<const point_flag> fixed_d,
                     const bed_rock_record& br, std::span<const point_flag> dead,
                     std::span<const double> crosloc, std::span<double> bottom_adj, double zact,
                     double dvol_bed, double wfrac, double& frac_main, int npt, int j,
                     int first_tube, int last_tube, std::int32_t& status, int maxpts, int idebug,
                     int adj_mode);

// vertical_adjust of section i, tube j of river r on the model state, the
// tubes of the river being 1..nstube(r): the section's column of
// bottom_adj (maxpts values), zact(i, j), dvol_bed(i, j) and frac_main(i).
void vertical_adjust_of_state(int r, int i, int j, int adj_mode, const hyd_prop4& prop,
                              std::span<double> bottom_adj, const FArray<double, 2>& zact,
                              const FArray<double, 2>& dvol_bed, FArray<double, 1>& frac_main,
                              std::int32_t& status, int idebug = 0);

}  // namespace zephra
