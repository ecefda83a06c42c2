// A small river for the bed-layer tests: one river of nxc sections of np
// points (stations 0, 10, 20, ...), nt stream tubes of equal share, a layer
// capacity and nf size classes, on a clean model state with the error file
// open; the sediment step's arrays that the layer update takes; and the
// class contents of the stacks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bed/thicknessAdjust.hpp"
#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/model_state.hpp"

namespace zephra_test {

class BedFixture : public RunFilesFixture {
protected:
    BedFixture() : RunFilesFixture("bed", Files::errors) {}

    // The river and its arrays: every point wet and free, every solids
    // fraction 0.6, the control length L and the widths W of every tube.
    void build(int nxc, int np, int nt, int maxlay, int nf, const std::string& method, int nlay,
               double L = 100.0, double W = 20.0) {
        ModelSizes z;
        z.nriv = 1, z.nxc = nxc, z.maxpts = np, z.maxtube = nt, z.maxlay = maxlay, z.nf = nf;
        z.maxarea = 1, z.maxnbp = 1, z.maxnts = 1, z.nibc_total = 1, z.ncontam = 1;
        allocate_model(z);
        auto& s = zephra::state();
        s.nsta(1) = nxc;
        s.locriv(1) = 1;
        s.nstube(1) = nt;
        s.iactive(1) = (method + "        ").substr(0, 8);
        const bool fixed = method == "FIXED";
        s.yst_r5 = fixed ? 0.1 : 0.01;
        s.yst_r6 = fixed ? 10.0 : 2.0;
        for (int i = 1; i <= nxc; ++i) {
            s.npt(i) = np;
            s.nlay(i) = nlay;
            s.xc(i).cvlen_ch = L;
            s.xc(i).cos_skew = 1.0;
            for (int k = 1; k <= np; ++k) s.crosloc(k, i) = 10.0 * (k - 1);
            for (int m = 1; m <= nf; ++m) s.eta_i(i, m) = 0.6;
        }
        dvol_class.allocate(nxc, nt, nf);
        pn_exch.allocate(nxc, nt, nf);
        dvol_net.allocate(nxc, nt);
        dz_solid.allocate(nxc, nt);
        zact.allocate(nxc, nt);
        zact_nom.allocate(nxc, nt);
        wid_ero.allocate(nxc, nt);
        wid_dep.allocate(nxc, nt);
        wid_wet.allocate(nxc, nt);
        tube_edge.allocate(nxc, nt + 1);
        const double span = 10.0 * (np - 1);
        for (int i = 1; i <= nxc; ++i)
            for (int j = 1; j <= nt + 1; ++j) tube_edge(i, j) = span * (j - 1) / nt;
        wid_ero = W;
        wid_dep = W;
        wid_wet = W;
    }

    // Layer k of tube j of section i: thickness z, fractions p, solids 0.6.
    void tube_layer(int i, int j, int k, double z, const std::vector<double>& p) {
        auto& s = zephra::state();
        s.zlay(i, j, k) = z;
        for (int m = 1; m <= s.nf; ++m) {
            s.pn(i, j, k, m) = p[m - 1];
            s.eta(i, j, k, m) = 0.6;
        }
    }
    void point_layer(int pt, int i, int k, double z, const std::vector<double>& p) {
        auto& s = zephra::state();
        s.zlayn(pt, i, k) = z;
        for (int m = 1; m <= s.nf; ++m) {
            s.pnn_mass(pt, i, k, m) = p[m - 1];
            s.etan(pt, i, k, m) = 0.6;
        }
    }
    // The active layer of the tube is its layer 1 (as the averaging gives).
    void active_from_top(int i, int j, double za, double za_nom) {
        auto& s = zephra::state();
        zact(i, j) = za;
        zact_nom(i, j) = za_nom;
        for (int m = 1; m <= s.nf; ++m) {
            s.pn_tube(i, j, m) = s.pn(i, j, 1, m);
            s.eta_tube(i, j, m) = s.eta(i, j, 1, m);
        }
    }
    // Exchange of the sub-step: solid volume per class, erosion positive.
    void exchange(int i, int j, const std::vector<double>& vol) {
        double net = 0.0;
        for (std::size_t m = 0; m < vol.size(); ++m) {
            dvol_class(i, j, static_cast<int>(m) + 1) = vol[m];
            net += vol[m];
        }
        dvol_net(i, j) = net;
    }

    void adjust() {
        zephra::thicknessAdjust_of_state(60.0, pn_exch, dvol_class, dvol_net, dz_solid, zact,
                                         zact_nom, wid_ero, wid_dep, wid_wet, tube_edge, 0);
    }

    // Solid content of class m per unit area in the tube stack (layers 1 to
    // nlay), and its total thickness.
    static double tube_content(int i, int j, int m) {
        auto& s = zephra::state();
        double c = 0.0;
        for (int k = 1; k <= s.nlay(i); ++k) {
            double S = 0.0;
            for (int n = 1; n <= s.nf; ++n) S += s.pn(i, j, k, n) * s.eta(i, j, k, n);
            c += s.zlay(i, j, k) * S * s.pn(i, j, k, m);
        }
        return c;
    }
    static double tube_thickness(int i, int j) {
        auto& s = zephra::state();
        double t = 0.0;
        for (int k = 1; k <= s.nlay(i); ++k) t += s.zlay(i, j, k);
        return t;
    }

    zephra::FArray<double, 3> dvol_class, pn_exch;
    zephra::FArray<double, 2> dvol_net, dz_solid, zact, zact_nom, wid_ero, wid_dep, wid_wet,
        tube_edge;
};

}  // namespace zephra_test
