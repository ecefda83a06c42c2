// What the sediment step keeps from sub-step to sub-step, beside the model
// state: the routing's arrays and the step's own.  One object per run, in
// the run's work areas; it is sized on the first sub-step.
#pragma once

#include <cstdint>

#include "model/model_state.hpp"
#include "sediment/sediment_arrays.hpp"
#include "support/farray.hpp"

namespace zephra {

struct SedStepWork {
    // Tube records, capacities and rates, routing results, upstream loads
    // and outflows (see SedimentArrays).
    SedimentArrays a;
    FArray<double, 2> tube_sta;          // (nxc, maxtube + 1): tube edges
    FArray<double, 2> wpm_fp;            // (maxpts, nxc): first tube's weights
    FArray<double, 2> active_thick_old;  // (nxc, maxtube): nominal active layer
    FArray<double, 2> consol_change;     // (nxc, maxtube): bulk volume of compaction
    FArray<double, 2> dz_solid;          // (nxc, maxtube): layer bookkeeping scratch
    FArray<double, 3> thick_work;        // (nxc, maxtube, nf)

    // Arrays of one sub-step, sized once.
    FArray<double, 1> temp_riv;     // (nriv)
    FArray<double, 3> ws;           // (nxc, maxtube, nf): settling velocities
    FArray<double, 1> cap;          // (nf)
    FArray<double, 2> qsed_us;      // (nf, nriv): upstream load of each class
    FArray<double, 1> main_frac;    // (nxc)
    FArray<double, 4> consol_inc;   // (nxc, maxtube, maxlay, nf)
    FArray<double, 2> cap_load;     // (maxtube, nf): capacity loads of the tubes
    FArray<double, 2> vec;          // (nf, 5): class vectors of one tube
    std::int32_t consol_flag = 0;

    bool sized = false;

    // Sizes every array for the extents of s, all zero.
    void size_for(const ModelState& s);
};

// Bulk volume (solids and pores) of a solids volume at a solids fraction;
// a fraction that is not positive counts the volume as solid.
inline double bulk_volume(double solids, double eta) { return eta > 1e-10 ? solids / eta : solids; }

}  // namespace zephra
