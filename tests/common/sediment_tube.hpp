// A model state of one river, one cross section and one stream tube with a
// sand-gravel bed of nf classes, for the tests and benchmarks of the
// capacity, erosion and settling routines.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"

namespace zephra_test {

struct SedimentTube {
    zephra::hyd_prop P;        // the tube's hydraulic record
    std::vector<double> ws;    // fall velocities (nf)
    std::vector<double> cap;   // capacities (nf)
    std::vector<double> frac_susp, ero, dep;  // (nf)
};

// Classes doubling in size from 0.125-0.25 mm, equal fractions in the bed,
// a gravel-bed river of 2 m depth in SI units; the keyword ised with the
// coefficients c1..c3.
inline SedimentTube build_sediment_tube(int nf, const std::string& ised, double c1, double c2,
                                        double c3) {
    allocate_model({.nriv = 1, .nxc = 1, .maxpts = 2, .maxtube = 1, .maxlay = 1, .nf = nf});
    si_units();
    zephra::ModelState& s = zephra::state();
    s.sg = 2.65;
    s.nu_water = 1e-6;
    s.d_cohesive_max = 0.0000625;
    s.d_sand_max = 0.002;
    s.conc_max = 0.15;
    s.has_fines = 0;
    s.sed_method = 2;
    s.locriv(1) = 1, s.nsta(1) = 1, s.nstube(1) = 1, s.nlay(1) = 1;
    s.ised(1) = (ised + "        ").substr(0, 8);
    s.eq_coef(1, 1) = c1, s.eq_coef(2, 1) = c2, s.eq_coef(3, 1) = c3;
    zephra::sed_parm_record& p = s.sed_parm(1);
    p.ALPHAD = 0.5, p.ALPHAS = 1.0, p.sat_item5 = 3.0, p.ER_LIM = 1.0;
    SedimentTube t;
    double lower = 0.125;
    for (int m = 1; m <= nf; ++m, lower *= 2.0) {
        s.drl(m) = lower;
        s.dru(m) = 2.0 * lower;
        const double d = std::sqrt(2.0) * lower * 0.001;
        s.d(m) = d;
        const double dstar = d * std::cbrt(1.65 * 9.81 / 1e-12);
        t.ws.push_back(1e-6 / d * std::pow(std::sqrt(25.0 + 1.2 * dstar * dstar) - 5.0, 1.5));
        s.pn_tube(1, 1, m) = 1.0 / nf;
        s.eta_tube(1, 1, m) = 0.6;
        s.rel_sed_vel(1, 1, m) = 1.0;
        s.rel_sed_conc(1, 1, m) = 1.0;
        s.pconc(1, 1, m) = s.conc(1, 1, m) = 1e-5;
    }
    t.P.q = 180.0, t.P.area = 60.0, t.P.topw = 30.0, t.P.wetper = 33.0;
    t.P.hydrad = t.P.area / t.P.wetper, t.P.hdepth = t.P.area / t.P.topw;
    t.P.vel = t.P.q / t.P.area, t.P.fslope = 0.002;
    t.P.tau = s.gamma_w * t.P.hydrad * t.P.fslope;
    t.P.ustar = std::sqrt(t.P.tau / s.rho_water);
    t.cap.assign(static_cast<std::size_t>(nf), 0.0);
    t.frac_susp = t.ero = t.dep = t.cap;
    return t;
}

}  // namespace zephra_test
