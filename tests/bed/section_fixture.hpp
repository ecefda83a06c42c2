// A small model of one river with its sections, points, tubes and layers,
// and the sediment step's per-tube arrays, for the bed-evolution tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"

namespace zephra_test {

class SectionFixture : public RunFilesFixture {
protected:
    SectionFixture() : RunFilesFixture("bed2") {}

    // One river of nsec sections of npts points each (stations 0, dx, ...,
    // flat bed at 0), ntube tubes, nlay layers, nf classes; control and
    // reach lengths 100, no skew, no channel limits, SI units.
    void river(int nsec, int npts, int ntube = 1, int nlay = 3, int nf = 1, double dx = 10.0) {
        allocate_model({.nriv = 1,
                        .nxc = nsec,
                        .maxpts = npts,
                        .maxtube = ntube,
                        .maxlay = std::max(nlay, 3),
                        .nf = nf});
        si_units();
        zephra::ModelState& s = zephra::state();
        s.sg = 2.65;
        s.locriv(1) = 1, s.nsta(1) = nsec, s.nstube(1) = ntube;
        s.iactive(1) = "DMAX    ";
        s.wfrac(1) = 1.0;
        for (int i = 1; i <= nsec; ++i) {
            s.npt(i) = npts;
            s.nlay(i) = nlay;
            s.xc(i).cvlen_ch = 100.0;
            s.xc(i).len_ch = 100.0;
            s.xc(i).cos_skew = 1.0;
            s.xc(i).lob_point = 1;
            s.xc(i).rob_point = npts;
            no_channel_limits(i);
            for (int k = 1; k <= npts; ++k) s.crosloc(k, i) = (k - 1) * dx;
        }
        prop_tube.allocate(nsec, ntube);
        tube_edge.allocate(nsec, ntube + 1);
        qbank.allocate(nsec, ntube, nf);
        wid_ero.allocate(nsec, ntube);
        zact.allocate(nsec, ntube);
        dvol_bed.allocate(nsec, ntube);
        frac_main.allocate(nsec);
        xc_prop.allocate(nsec);
        for (int i = 1; i <= nsec; ++i) {
            for (int t = 1; t <= ntube + 1; ++t) tube_edge(i, t) = 1e30;
            tube_edge(i, 1) = -1e30;
        }
    }

    // Report lines of the error file (its two heading lines dropped).
    std::vector<std::string> errors() {
        auto all = lines_of("t_ERR.DAT");
        if (all.size() >= 2) all.erase(all.begin(), all.begin() + 2);
        return all;
    }
    bool reported(const std::string& text) {
        for (const std::string& l : errors())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    zephra::FArray<zephra::hyd_prop, 2> prop_tube;
    zephra::FArray<double, 2> tube_edge, wid_ero, zact, dvol_bed;
    zephra::FArray<double, 3> qbank;
    zephra::FArray<double, 1> frac_main;
    zephra::FArray<zephra::hyd_prop4, 1> xc_prop;
};

}  // namespace zephra_test
