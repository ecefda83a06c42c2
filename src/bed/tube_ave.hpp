// The active layer of every section and stream tube, and the tube stacks
// averaged over the bed points of each section.
#pragma once

#include <cstdint>
#include <string>

#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Once per sediment sub-step: the nominal active-layer thickness of every
// section and tube by its river's method ("FIXED": sed_parm%active_coef;
// "DMAX": active_coef times d(nf); any other ends the run), the tube stacks
// zlay, pn, eta as the means of the point stacks weighted by the point
// widths (erodible points, else wet points, else all points), the
// available active thickness zact (the nominal one limited to the mean
// erodible depth), the active-layer gradation pn_tube, eta_tube and the
// wetted, erodible and depositional widths of each tube.  Under "FIXED" the
// top-layer thickness of every point of the river's sections is reset to
// the fixed thickness.  wpm is not read.
void tube_ave(FArray<double, 3>& zlayn, FArray<double, 3>& zlay, const FArray<double, 4>& pnn_mass,
              FArray<double, 4>& pn, const FArray<double, 4>& etan, FArray<double, 4>& eta,
              const FArray<double, 3>& wpm, const FArray<double, 2>& crosloc,
              const FArray<double, 2>& bottom, const FArray<double, 1>& botmin,
              FArray<double, 2>& zact, FArray<double, 3>& eta_tube, FArray<double, 3>& pn_tube,
              FArray<double, 2>& zact_nom, FArray<double, 2>& wid_wet, FArray<double, 2>& wid_ero,
              FArray<double, 2>& wid_dep, const FArray<xc_type, 1>& xc,
              const FArray<sed_parm_record, 1>& sed_parm, const FArray<point_flag, 2>& fixed_e,
              const FArray<point_flag, 2>& fixed_d, const FArray<bed_rock_type, 1>& bed_rock,
              const FArray<double, 1>& d, const FArray<point_flag, 2>& dead,
              const FArray<point_flag, 2>& dry, const FArray<std::int32_t, 1>& npt,
              const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube, int nxc,
              int maxpts, int maxtube, int maxlay, const FArray<std::int32_t, 1>& nlay, int nf,
              const FArray<std::int32_t, 1>& locriv, int nriv,
              const FArray<std::string, 1>& iactive, int idebug);

// tube_ave on the model state; zact, zact_nom and the three widths
// (nxc, maxtube) are the sediment step's.
void tube_ave_of_state(FArray<double, 2>& zact, FArray<double, 2>& zact_nom,
                       FArray<double, 2>& wid_wet, FArray<double, 2>& wid_ero,
                       FArray<double, 2>& wid_dep, int idebug);

// The nominal active-layer thickness alone, into zact_nom (section, tube):
// "FIXED" takes the element of thick, "DMAX" d(nf) times coef(i).
void active_layer(FArray<double, 2>& zact_nom, const FArray<double, 2>& thick,
                  const FArray<double, 1>& coef, const FArray<double, 1>& d, int nf,
                  const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
                  const FArray<std::int32_t, 1>& locriv, int nriv,
                  const FArray<std::string, 1>& iactive, int idebug);

}  // namespace zephra
