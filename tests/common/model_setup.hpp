// Setting up a model state by hand, for tests and benchmarks: its sizes,
// the constants of either unit system and channel-adjustment limits that
// fix nothing; and the calls of the section routines and the flow solvers
// on the state's own arrays, as the time loop makes them.
#pragma once

#include <span>

#include "hydraulics/find_bottom.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/steady_flow.hpp"
#include "hydraulics/unsteady_flow.hpp"
#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra_test {

// The sizes of a model state; what is not named stays 0.
struct ModelSizes {
    int nriv = 0, nxc = 0, maxpts = 0, maxarea = 0, maxnbp = 0, maxtube = 0, maxnts = 0,
        nibc_total = 0, maxlay = 0, nf = 0, ncontam = 0;
};

// Sets the sizes of s, nothing else.
inline void set_sizes(zephra::ModelState& s, const ModelSizes& z) {
    s.nriv = z.nriv;
    s.nxc = z.nxc;
    s.maxpts = z.maxpts;
    s.maxarea = z.maxarea;
    s.maxnbp = z.maxnbp;
    s.maxtube = z.maxtube;
    s.maxnts = z.maxnts;
    s.nibc_total = z.nibc_total;
    s.maxlay = z.maxlay;
    s.nf = z.nf;
    s.ncontam = z.ncontam;
}

// Sets the sizes of the state and allocates its arrays.
inline void allocate_model(const ModelSizes& z) {
    set_sizes(zephra::state(), z);
    zephra::allocate_arrays();
}

// The constants of the English (ft, s) and the SI unit systems.
inline void english_units() {
    auto& s = zephra::state();
    s.l_si_units = false;
    s.grav = 32.2;
    s.manning_k = 1.486;
    s.gamma_w = 62.4269;
    s.rho_water = 62.4269 / 32.2;
}

inline void si_units() {
    auto& s = zephra::state();
    s.l_si_units = true;
    s.grav = 9.81;
    s.manning_k = 1.0;
    s.gamma_w = 9810.0;
    s.rho_water = 1000.0;
}

// Channel-adjustment limits of slot i that fix nothing.
inline void no_channel_limits(int i) {
    auto& s = zephra::state();
    s.crosmin(i) = s.crosmin2(i) = s.botmin(i) = -1e30;
    s.crosmax(i) = s.crosmax2(i) = s.botmax(i) = 1e30;
}

// find_bottom of slot i at the water surface z: the point flags of the
// section and p(4).zb, p(4).sta_zb.
inline void find_bottom_at(int i, double z, zephra::hyd_prop4& p) {
    using zephra::column;
    zephra::ModelState& s = zephra::state();
    find_bottom(i, s.npt(i), z, column(s.bottom, i), column(s.crosloc, i), p(4).sta_zb, p(4).zb,
                s.floodplain_option, s.xc(i), column(s.dead, i), column(s.pdead, i),
                column(s.dry, i), column(s.block, i), column(s.fixed_e, i), column(s.fixed_d, i),
                s.crosmin(i), s.crosmax(i), s.crosmin2(i), s.crosmax2(i), s.botmin(i),
                s.botmax(i));
}

// section_properties of slot i at p(4).z (after find_bottom_at).
inline void section_properties_at(int i, zephra::hyd_prop4& p, int& status, int idebug = 0) {
    using zephra::column;
    zephra::ModelState& s = zephra::state();
    const int n = s.npt(i);
    const std::span<double> wpm(&s.wpm(1, i, 1), static_cast<std::size_t>(s.maxpts));
    section_properties(s.xc(i), p, column(s.bottom, i), column(s.crosloc, i), column(s.dry, i),
                       column(s.dead, i), column(s.pdead, i), column(s.block, i), s.crosloc(1, i),
                       s.crosloc(n, i), wpm, column(s.rr, i), s.manning_k, 60, n, status, idebug);
}

// The arrays of the time loop that the unsteady solver works on, one entry
// per slot.
struct UnsteadyArrays {
    zephra::FArray<zephra::hyd_prop4, 1> xc_prop, pxc_prop;
    zephra::FArray<double, 1> sedmom_1, sedmom_2;

    void allocate(int nxc) {
        xc_prop.allocate(nxc);
        pxc_prop.allocate(nxc);
        sedmom_1.allocate(nxc);
        sedmom_2.allocate(nxc);
    }
};

// One step of the unsteady solver on the state's model from tt to tt + dt.
inline void unsteady_flow_of_state(UnsteadyArrays& a, double tt, double dt, int& status,
                                   int idebug = 0) {
    zephra::unsteady_flow_of_state(a.sedmom_1, a.sedmom_2, a.xc_prop, a.pxc_prop, 0, tt, dt, status,
                                   idebug, 60);
}

}  // namespace zephra_test
