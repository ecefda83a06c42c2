// Consolidation of cohesive bed layers: the compaction gained since the
// previous cohesive-properties update applied to the layer stacks and the
// bed.
#pragma once

#include <cstdint>
#include <string>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// For the main tube j of each river (2 with more than one tube, else 1) and
// each of its sections: every layer but the bottom one takes the solids
// fraction increment deta_consol (nxc, maxtube, maxlay, nf) into eta and
// keeps its solid volume, so it thins by the ratio of its solid contents;
// the interior wet points of the section (dry flag clear) sink by the
// total thinning, and vol_consol (nxc, maxtube) takes the bulk volume lost,
// over the tube's top width (prop_tube topw + topw_dead) and the control
// length.  In rivers whose iactive is "FIXED" the active layer is refilled
// to its thickness from layer 2, at most what layer 2 holds (a larger need
// is reported and the active layer stays thinner by the difference), and
// the point stacks zlayn, etan take the change.  Other tubes are untouched.
void consolidation(int nriv, const FArray<std::int32_t, 1>& nstube,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& locriv,
                   FArray<double, 4>& pn, FArray<double, 3>& zlay, FArray<double, 4>& eta,
                   const FArray<double, 4>& deta_consol, FArray<double, 3>& zlayn,
                   FArray<double, 4>& etan, int nxc, int maxtube, int maxlay,
                   const FArray<std::int32_t, 1>& nlay, int nf, FArray<double, 2>& bottom,
                   const FArray<std::int32_t, 1>& npt, int maxpts, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop, 2>& prop_tube, const FArray<point_flag, 2>& dry,
                   FArray<double, 2>& vol_consol, int idebug,
                   const FArray<std::string, 1>& iactive);

// consolidation on the model state; the sediment step's deta_consol,
// prop_tube and vol_consol.
void consolidation_of_state(const FArray<double, 4>& deta_consol,
                            const FArray<hyd_prop, 2>& prop_tube, FArray<double, 2>& vol_consol,
                            int idebug = 0);

}  // namespace zephra
