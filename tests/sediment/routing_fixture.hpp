// A small model of one or two rivers for the routing tests: uniform
// sections 100 m apart, stream tubes of 10 m3/s and 20 m top width, size
// classes of 1, 2, 3 ... mm with equal fractions in the bed, and the
// sediment step's arrays sized for it.
#pragma once

#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/model_state.hpp"
#include "sediment/sediment_arrays.hpp"

namespace zephra_test {

class RoutingFixture : public RunFilesFixture {
protected:
    RoutingFixture() : RunFilesFixture("routing", Files::errors) {}

    // Rivers of the given section counts, nt tubes each, nf classes.
    void build(const std::vector<int>& sections, int nt, int nf) {
        int nxc = 0;
        for (int n : sections) nxc += n;
        const int nriv = static_cast<int>(sections.size());
        allocate_model({.nriv = nriv, .nxc = nxc, .maxpts = 2, .maxtube = nt, .maxnts = 3,
                        .nibc_total = 2, .maxlay = 1, .nf = nf});
        si_units();
        zephra::ModelState& s = zephra::state();
        s.sg = 2.65, s.conc_max = 0.15, s.d_cohesive_max = 0.0000625;
        s.isolve = 2, s.sed_method = 2;
        int i0 = 1;
        for (int r = 1; r <= nriv; ++r) {
            s.locriv(r) = i0, s.nsta(r) = sections[r - 1], s.nstube(r) = nt;
            for (int k = 0; k < sections[r - 1]; ++k) {
                zephra::xc_type& x = s.xc(i0 + k);
                x.len_ch = x.cvlen_ch = 100.0;
                x.xt = 1000.0 * r + 100.0 * (sections[r - 1] - 1 - k);  // falling downstream
            }
            i0 += sections[r - 1];
        }
        for (int m = 1; m <= nf; ++m) s.d(m) = 0.001 * m;
        a.size_for(s);
        for (int i = 1; i <= nxc; ++i) {
            for (int j = 1; j <= nt; ++j) {
                zephra::hyd_prop& P = a.tube_prop(i, j);
                P.q = 10.0, P.topw = 20.0, P.area = 20.0, P.hdepth = 1.0, P.vel = 0.5;
                a.ptube_prop(i, j) = P;
                a.width_tube(i, j) = a.width_ero(i, j) = a.width_dep(i, j) = 20.0;
                a.active_thick(i, j) = 1.0;
                for (int m = 1; m <= nf; ++m) {
                    s.pn_tube(i, j, m) = 1.0 / nf;
                    s.eta_tube(i, j, m) = 0.6;
                    s.rel_sed_vel(i, j, m) = s.rel_sed_conc(i, j, m) = 1.0;
                }
            }
            for (int m = 1; m <= nf; ++m) s.eta_i(i, m) = 0.5;
        }
    }

    zephra::SedimentArrays a;
};

}  // namespace zephra_test
