// Bank failure by the angle of repose.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Clears qbank (nxc, maxtube, nf); then, in time steps istep with
// (istep − 1) divisible by yst_i4 (never when yst_i4 is 0), lowers the upper
// point of every pair of neighbouring bed points steeper than the tangent
// of the angle of repose (repose_dry above the tube's water surface,
// repose_wet below, the gentler one across it) by the excess height, at
// most half the active layer zlay(i, t, 1) per pair, and never below the
// rock (sections with bedrock) nor botmin over all its lowerings.  Pairs
// whose left point is on exposed rock do not fail.  The failed volume enters
// qbank of the river's main tube (2 with two or more tubes, else 1) as a
// solids rate by the fractions of that tube's active layer.  A point driven
// below botmin becomes fixed_e and its width leaves wid_ero (nxc, maxtube)
// of the main tube.  prop_tube (nxc, maxtube): the tubes' records (z);
// tube_edge (nxc, maxtube + 1): the tube limits.  status is always 0.
void repose_lat(FArray<double, 3>& qbank, const FArray<bed_rock_record, 1>& bed_rock,
                const FArray<double, 4>& eta, const FArray<double, 4>& pn,
                const FArray<hyd_prop, 2>& prop_tube, const FArray<double, 2>& crosloc,
                FArray<double, 2>& bottom, const FArray<double, 1>& botmin,
                FArray<point_flag, 2>& fixed_e, const FArray<double, 3>& zlay,
                FArray<double, 2>& wid_ero, const FArray<double, 2>& tube_edge,
                const FArray<xc_type, 1>& xc, const FArray<sed_parm_record, 1>& sed_parm,
                double dts_sec, const FArray<std::int32_t, 1>& npt, std::int32_t& status,
                const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
                const FArray<std::int32_t, 1>& locriv, int nf, const FArray<std::int32_t, 1>& nlay,
                int nxc, int maxtube, int maxpts, int maxlay, int nriv, int yst_i4, int istep,
                int idebug);

// repose_lat on the model state; the sediment step's qbank, prop_tube,
// wid_ero and tube_edge, the sub-step in seconds and the time step istep.
void repose_lat_of_state(FArray<double, 3>& qbank, const FArray<hyd_prop, 2>& prop_tube,
                         FArray<double, 2>& wid_ero, const FArray<double, 2>& tube_edge,
                         double dts_sec, int istep, std::int32_t& status, int idebug = 0);

}  // namespace zephra
