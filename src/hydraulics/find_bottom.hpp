// What the water does at each point of a cross section at a water-surface
// elevation, and the lowest point that carries effective flow.
//
// find_bottom() classifies every point (dry, ineffective, permanently
// ineffective, on a submerged blocked area) for section_properties(), marks
// the points whose bed must not be lowered or raised, and finds the thalweg.
// It allocates nothing; every output is rewritten at each call.
#pragma once

#include <span>

#include "model/model_state.hpp"

namespace zephra {

// i and floodplain_option are not used.  The per-point spans hold at least
// npt values (element k - 1 is point k).  The limits are the section's
// channel-adjustment limits.  sta_zb, zb: the thalweg (out).
void find_bottom(int i, int npt, double z, std::span<const double> bottom,
                 std::span<const double> crosloc, double& sta_zb, double& zb,
                 int floodplain_option, const xc_type& xc, std::span<point_flag> dead,
                 std::span<point_flag> pdead, std::span<point_flag> dry, std::span<point_flag> block,
                 std::span<point_flag> fixed_e, std::span<point_flag> fixed_d, double crosmin,
                 double crosmax, double crosmin2, double crosmax2, double botmin, double botmax);

}  // namespace zephra
