// Momentum source of sediment-laden flow at every cross section, from the
// relative density 1 + (sg - 1) x of a water-sediment mixture of solids
// volume concentration x: a pressure part from the change of concentration
// along the reach and an exchange part from the bed change.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "sediment/sediment_arrays.hpp"
#include "support/farray.hpp"

namespace zephra {

// mom_src (nxc) is written at the sections 3 .. nsta - 1 of every river
// whose tube 1 is wet there and upstream (0 elsewhere); mom_aux (nxc) is
// cleared.  Tube 1 of conc, eta_tube, tube_prop and dvol_mat_tube is read;
// pn_tube, cvlen, dts, nstube and maxtube are not.
void sediment_momentum(FArray<double, 1>& mom_src, FArray<double, 1>& mom_aux,
                       const FArray<double, 3>& conc, const FArray<double, 3>& pn_tube,
                       const FArray<hyd_prop, 2>& tube_prop,
                       const FArray<double, 2>& dvol_mat_tube, const FArray<double, 3>& eta_tube,
                       const FArray<double, 1>& cvlen, double dts, int nriv,
                       const FArray<std::int32_t, 1>& nsta, int nxc,
                       const FArray<std::int32_t, 1>& locriv,
                       const FArray<std::int32_t, 1>& nstube, int maxtube, int nf, int idebug);

// sediment_momentum on the model state and the sediment step's arrays.
void sediment_momentum_of_state(FArray<double, 1>& mom_src, FArray<double, 1>& mom_aux,
                                SedimentArrays& a, double dts, int idebug);

}  // namespace zephra
