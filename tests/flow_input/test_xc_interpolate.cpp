// Intermediate cross sections: renumbering, moving, blending, and the
// lengths and bed fractions of every section.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow_input/input_fixture.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"

namespace {

using zephra::state;
using zephra_test::expect_stop;

// One section as the flow reader stores it.
struct Sec {
    std::string id;
    double xt = 0.0;
    int nxm = 0;
    std::vector<double> sta, z;
    int lob = 1, rob = 1;
    std::vector<int> bpu, bpd;
    double len_l = 0.0, len_r = 0.0;
};

std::string padded(const std::string& id) { return id + std::string(30 - id.size(), ' '); }

class XcInterpolate : public zephra_test::InputFixture {
protected:
    // Sizes the state for the rivers as the counting pass would (two size
    // classes, two bed layers, one stream tube), allocates it and stores the
    // sections in their slots as read.
    void build(const std::vector<std::vector<Sec>>& rivers) {
        auto& s = state();
        s.nriv = static_cast<int>(rivers.size());
        int points = 2, nbp = 5, slots = 0;
        bool any = false;
        for (const auto& river : rivers) {
            for (const Sec& c : river) {
                slots += 1 + c.nxm;
                any = any || c.nxm > 0;
                points = std::max(points, static_cast<int>(c.sta.size()));
                nbp = std::max(
                    {nbp, static_cast<int>(c.bpu.size()) + 2, static_cast<int>(c.bpd.size()) + 2});
            }
        }
        s.nxc = slots + s.nriv;
        s.maxpts = any ? 2 * points + 4 : points + 2;
        s.maxnbp = nbp;
        s.maxarea = 2;
        s.maxtube = 1;
        s.maxnts = 3;
        s.maxlay = 2;
        s.nf = 2;
        zephra::allocate_arrays();
        s.nlay.fill(2);
        int first = 1;
        for (int r = 1; r <= s.nriv; ++r) {
            const auto& river = rivers[static_cast<std::size_t>(r - 1)];
            s.locriv(r) = first;
            s.nsta(r) = static_cast<int>(river.size());
            s.nstube(r) = 1;
            for (std::size_t j = 0; j < river.size(); ++j)
                store(river[j], first + static_cast<int>(j));
            first += s.nsta(r) + 1;
        }
    }

    static void store(const Sec& c, int i) {
        auto& s = state();
        auto& x = s.xc(i);
        x.xcid = padded(c.id);
        x.xt = c.xt;
        x.len_l = c.len_l;
        x.len_r = c.len_r;
        x.lob_point = c.lob;
        x.rob_point = c.rob;
        x.cos_skew = 1.0;
        s.nxm(i) = c.nxm;
        s.npt(i) = static_cast<int>(c.sta.size());
        for (std::size_t k = 0; k < c.sta.size(); ++k) {
            const int p = static_cast<int>(k) + 1;
            s.crosloc(p, i) = c.sta[k];
            s.bottom(p, i) = c.z[k];
            s.rr(p, i) = 0.03;
            s.x_gis(p, i) = 100.0 * i + p;
            s.y_gis(p, i) = -100.0 * i - p;
        }
        x.nbpu = static_cast<int>(c.bpu.size());
        for (int k = 1; k <= x.nbpu; ++k) x.bpu(k) = c.bpu[static_cast<std::size_t>(k - 1)];
        x.nbpd = static_cast<int>(c.bpd.size());
        for (int k = 1; k <= x.nbpd; ++k) x.bpd(k) = c.bpd[static_cast<std::size_t>(k - 1)];
        s.num_rr(i) = 1;
        s.loc_rr(1, i) = c.sta.front();
        s.sect_rr(1, i) = 0.03;
        s.n_cut(i) = 2;
        s.loc_cut(1, i) = 1.0 * i;
        s.loc_cut(2, i) = 2.0 * i;
    }

    // Two rivers.  River 1: A (3 points) with three intermediate sections
    // before B (4 points), breakpoints at the ends only.  River 2: C, D and
    // E on the same five stations with default breakpoints, one
    // intermediate section after C.  Slots as read: A 1, B 2, C 4, D 5, E 6;
    // afterwards A 1, B 5, C 7, D 9, E 10.
    void build_two_rivers() {
        const std::vector<double> five = {0, 10, 20, 30, 40};
        build({{{"A", 0, 3, {0, 10, 20}, {10, 0, 10}, 1, 3, {}, {1, 3}, 400, 200},
                {"B", 400, 0, {0, 6, 18, 24}, {12, 2, 2, 12}, 2, 3, {1, 4}, {}, 50, 50}},
               {{"C", 1000, 1, five, {6, 2, 1, 2, 6}, 2, 4, {}, {}, 1000, 1000},
                {"D", 2000, 0, five, {8, 4, 3, 4, 8}, 2, 4, {}, {}, 1000, 800},
                {"E", 3000, 0, five, {7, 3, 2, 3, 7}, 2, 4, {}, {}, 10, 10}}});
    }
};

// ---------------------------------------------------------------------------

TEST_F(XcInterpolate, WithoutIntermediateSectionsSectionsStayAndAreCompleted) {
    const std::vector<double> four = {0, 10, 20, 30};
    build({{{"A", 0, 0, four, {5, 1, 1, 5}, 2, 3, {}, {}, 100, 80},
            {"B", 100, 0, four, {5, 2, 1, 5}, 2, 3, {}, {2, 3}, 150, 120},
            {"C", 250, 0, four, {5, 2, 1, 5}, 2, 3, {1, 3}, {}, 0, 0}},
           {{"D", 0, 0, four, {5, 1, 1, 5}, 2, 3, {}, {}, 500, 500},
            {"E", 500, 0, four, {5, 1, 1, 5}, 2, 3, {}, {}, 500, 500}}});
    auto& s = state();
    // Differing list counts are no obstacle without intermediate sections.
    s.xc(1).nlevee = 1;
    s.num_rr(2) = 2;
    // Bed fractions come from the first point of each layer and class.
    s.pnn_mass(1, 2, 1, 2) = 0.7;
    s.pnn_mass(2, 2, 1, 2) = 0.1;
    s.pnn_mass(1, 2, 2, 1) = 0.4;
    const auto crosloc = s.crosloc;
    const auto bottom = s.bottom;

    zephra::xc_interpolate();

    EXPECT_EQ(s.nsta(1), 3);
    EXPECT_EQ(s.nsta(2), 2);
    EXPECT_EQ(s.locriv(1), 1);
    EXPECT_EQ(s.locriv(2), 5);
    const int locxc[] = {1, 2, 3, 0, 5, 6, 0};
    const char* idxc[] = {"   1", "   2", "   3", "####", "   1", "   2", "####"};
    const char* ids[] = {"A", "B", "C", "", "D", "E", ""};
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.locxc(i), locxc[i - 1]);
        EXPECT_EQ(s.idxc(i), idxc[i - 1]);
        EXPECT_EQ(s.xc(i).xcid, padded(ids[i - 1]));
    }
    for (std::size_t k = 0; k < crosloc.size(); ++k) {
        EXPECT_EQ(s.crosloc.data()[k], crosloc.data()[k]);
        EXPECT_EQ(s.bottom.data()[k], bottom.data()[k]);
    }

    // Breakpoints: an empty list becomes first point, left bank, thalweg
    // (the first lowest point), right bank, last point; a given list gets
    // the first and the last point added where they are missing.
    struct Expect {
        int slot;
        std::vector<int> bpu, bpd;
    };
    const Expect lists[] = {{1, {1, 2, 2, 3, 4}, {1, 2, 2, 3, 4}},
                            {2, {1, 2, 3, 3, 4}, {1, 2, 3, 4}},
                            {3, {1, 3, 4}, {1, 2, 3, 3, 4}}};
    for (const Expect& e : lists) {
        SCOPED_TRACE(e.slot);
        const auto& x = s.xc(e.slot);
        ASSERT_EQ(x.nbpu, static_cast<int>(e.bpu.size()));
        ASSERT_EQ(x.nbpd, static_cast<int>(e.bpd.size()));
        for (int k = 1; k <= x.nbpu; ++k) EXPECT_EQ(x.bpu(k), e.bpu[k - 1]);
        for (int k = 1; k <= x.nbpd; ++k) EXPECT_EQ(x.bpd(k), e.bpd[k - 1]);
    }

    // Lengths of river 1 (0, 100, 250): the last reach length is half.
    const double len_ch[] = {100, 150, 75}, cvlen_ch[] = {50, 125, 75};
    const double cvlen_l[] = {50, 125, 75}, cvlen_r[] = {40, 100, 60};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(s.xc(i).len_ch, len_ch[i - 1]);
        EXPECT_DOUBLE_EQ(s.xc(i).cvlen_ch, cvlen_ch[i - 1]);
        EXPECT_DOUBLE_EQ(s.xc(i).cvlen_l, cvlen_l[i - 1]);
        EXPECT_DOUBLE_EQ(s.xc(i).cvlen_r, cvlen_r[i - 1]);
    }
    EXPECT_DOUBLE_EQ(s.xc(6).len_ch, 250);

    EXPECT_DOUBLE_EQ(s.pn(2, 1, 1, 2), 0.7);
    EXPECT_DOUBLE_EQ(s.pn_tube(2, 1, 2), 0.7);
    EXPECT_DOUBLE_EQ(s.pn(2, 1, 2, 1), 0.4);
    EXPECT_DOUBLE_EQ(s.pn_tube(2, 1, 1), 0.0);  // the top layer only
}

TEST_F(XcInterpolate, RenumbersMovesAndLabelsSections) {
    build_two_rivers();
    auto& s = state();
    s.xc_id(4) = 1;  // C
    s.xc_id(6) = 2;  // E
    s.dredge(4).l_dredge = true;
    s.dredge(5).l_dredge = true;
    s.crosmin(6) = -42.0;

    zephra::xc_interpolate();

    EXPECT_EQ(s.nsta(1), 5);
    EXPECT_EQ(s.nsta(2), 4);
    EXPECT_EQ(s.locriv(1), 1);
    EXPECT_EQ(s.locriv(2), 7);  // locriv(1) + nsta(1) + 1
    const int locxc[] = {1, 5, 0, 7, 9, 10, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(s.locxc(i), locxc[i - 1]) << i;

    const char* idxc[] = {"   1", "####", "####", "####", "   2", "####",
                          "   1", "####", "   2", "   3", "####"};
    const char* ids[] = {"A", "interp", "interp", "interp", "B",    nullptr,
                         "C", "interp", "D",      "E",      nullptr};
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.idxc(i), idxc[i - 1]);
        if (ids[i - 1]) {
            EXPECT_EQ(s.xc(i).xcid, padded(ids[i - 1]));
        }
    }

    // Quantities moved with their sections.
    const int xc_id[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 2};
    for (int i = 1; i <= 10; ++i) {
        if (i == 6) continue;  // a spare slot, not written
        EXPECT_EQ(s.xc_id(i), xc_id[i - 1]) << i;
    }
    EXPECT_DOUBLE_EQ(s.x_gis(3, 7), 403.0);  // C, read in slot 4
    EXPECT_DOUBLE_EQ(s.y_gis(5, 10), -605.0);
    EXPECT_EQ(s.n_cut(7), 2);
    EXPECT_DOUBLE_EQ(s.loc_cut(2, 7), 8.0);
    EXPECT_DOUBLE_EQ(s.crosmin(10), -42.0);
    EXPECT_TRUE(s.dredge(7).l_dredge);
    EXPECT_TRUE(s.dredge(9).l_dredge);
    EXPECT_EQ(s.npt(5), 4);
    EXPECT_DOUBLE_EQ(s.crosloc(4, 5), 24.0);

    // Intermediate sections: no map coordinates, cut line, breakpoints,
    // internal boundary or dredging of their own.
    for (int i : {2, 3, 4, 8}) {
        SCOPED_TRACE(i);
        for (int k = 1; k <= s.maxpts; ++k) {
            EXPECT_EQ(s.x_gis(k, i), -9999.0);
            EXPECT_EQ(s.y_gis(k, i), -9999.0);
            EXPECT_EQ(s.loc_cut(k, i), -9999.0);
            EXPECT_EQ(s.loc_cut_y(k, i), -9999.0);
        }
        EXPECT_EQ(s.n_cut(i), 0);
        EXPECT_EQ(s.xc(i).nbpu, 0);
        EXPECT_EQ(s.xc(i).nbpd, 0);
        for (int k = 1; k <= s.maxnbp; ++k) EXPECT_EQ(s.xc(i).bpu(k) + s.xc(i).bpd(k), 2);
        EXPECT_FALSE(s.dredge(i).l_dredge);
    }
}

TEST_F(XcInterpolate, BuildsIntermediateProfilesBetweenBreakpoints) {
    build_two_rivers();
    auto& s = state();
    const double rr_a[] = {0.02, 0.04, 0.02};
    for (int k = 1; k <= 3; ++k) s.rr(k, 1) = rr_a[k - 1];
    for (int k = 1; k <= 4; ++k) s.rr(k, 2) = 0.06;

    zephra::xc_interpolate();

    // Three sections between 0 and 400, one between 1000 and 2000.
    const std::pair<int, double> xt[] = {{2, 100}, {3, 200}, {4, 300}, {8, 1500}};
    for (auto [i, x] : xt) EXPECT_DOUBLE_EQ(s.xc(i).xt, x) << i;

    // The middle one of A and B (r = 0.5): B's interior points at 6 and 18
    // map to 5 and 15 in A, A's point at 10 maps to 12 in B.
    for (int i : {2, 3, 4}) EXPECT_EQ(s.npt(i), 5) << i;
    const double sta[] = {0, 5.5, 11, 16.5, 22}, z[] = {11, 3.5, 1, 3.5, 11};
    const double rr[] = {0.04, 0.045, 0.05, 0.045, 0.04};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(s.crosloc(k, 3), sta[k - 1]) << k;
        EXPECT_DOUBLE_EQ(s.bottom(k, 3), z[k - 1]) << k;
        EXPECT_NEAR(s.rr(k, 3), rr[k - 1], 1e-15) << k;
    }
    for (int k = 6; k <= s.maxpts; ++k) {
        EXPECT_EQ(s.crosloc(k, 3), 0.0);
        EXPECT_EQ(s.bottom(k, 3), 0.0);
    }
    // Banks: left 0.5 * 0 + 0.5 * 6 = 3 is nearest to 5.5, right
    // 0.5 * 20 + 0.5 * 18 = 19 nearest to 16.5.
    EXPECT_EQ(s.xc(3).lob_point, 2);
    EXPECT_EQ(s.xc(3).rob_point, 4);

    // C and D share their stations: the profile keeps them.
    ASSERT_EQ(s.npt(8), 5);
    const double z8[] = {7, 3, 2, 3, 7};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(s.crosloc(k, 8), 10.0 * (k - 1));
        EXPECT_DOUBLE_EQ(s.bottom(k, 8), z8[k - 1]);
    }
    EXPECT_EQ(s.xc(8).lob_point, 2);
    EXPECT_EQ(s.xc(8).rob_point, 4);
}

TEST_F(XcInterpolate, BlendsSectionValuesAndBedState) {
    build_two_rivers();
    auto& s = state();
    // A (slot 1) and B (slot 2): the weight follows the slot.
    s.base_rate(2) = 4.0;
    s.num_rr(1) = s.num_rr(2) = 2;
    s.loc_rr(2, 1) = 10.0;
    s.sect_rr(2, 1) = 0.04;
    s.loc_rr(2, 2) = 12.0;
    s.sect_rr(2, 2) = 0.06;
    s.xc(1).nlevee = s.xc(2).nlevee = 1;
    s.xc(1).levee_1(1) = 2, s.xc(1).levee_2(1) = 4, s.xc(1).levee_3(1) = 9;
    s.xc(2).levee_1(1) = 6, s.xc(2).levee_2(1) = 8, s.xc(2).levee_3(1) = 11;
    s.bed_rock(1).l_rock = true;  // bedrock on one side only
    // C (slot 4) and D (slot 5), r = 0.5.
    s.crosmin(4) = -5, s.crosmin(5) = -15;
    s.xc(5).cos_skew = 0.5;
    s.xc(4).z_init = 10, s.xc(5).z_init = 12;
    s.xc(4).closs = 0.1, s.xc(5).closs = 0.3;
    s.sed_parm(4).densC_i = 100, s.sed_parm(5).densC_i = 200;
    s.sed_parm(4).conc_eq_part = 0.2, s.sed_parm(5).conc_eq_part = 0.4;
    s.sed_parm(4).cer_coef(6) = 2, s.sed_parm(5).cer_coef(6) = 4;
    s.sed_parm(4).fv_vel(4) = 1, s.sed_parm(5).fv_vel(4) = 3;
    s.densityClay0(4, 2) = 1000, s.densityClay0(5, 2) = 1400;
    s.zlay(4, 1, 1) = 1, s.zlay(5, 1, 1) = 2;
    for (int k = 1; k <= 5; ++k) {
        s.pnn_mass(k, 4, 1, 1) = 0.2 + 0.01 * k;
        s.pnn_mass(k, 5, 1, 1) = 0.6 + 0.01 * k;
        s.zlayn(k, 4, 2) = 1.0;
        s.zlayn(k, 5, 2) = 3.0;
    }
    for (int i : {4, 5}) {
        auto& b = s.bed_rock(i);
        b.l_rock = true;
        b.shear_coef = i == 4 ? 2 : 4;
        b.rock_frac(2) = i == 4 ? 0.2 : 0.4;
        for (int k = 1; k <= 5; ++k) {
            b.rock_sta(k) = s.crosloc(k, i);
            b.rock_z(k) = s.bottom(k, i) - 1.0;
        }
    }

    zephra::xc_interpolate();

    // r = 0.75, 0.5, 0.25 from upstream.
    EXPECT_DOUBLE_EQ(s.base_rate(2), 1.0);
    EXPECT_DOUBLE_EQ(s.base_rate(3), 2.0);
    EXPECT_DOUBLE_EQ(s.base_rate(4), 3.0);
    EXPECT_DOUBLE_EQ(s.base_rate(5), 4.0);
    EXPECT_EQ(s.num_rr(2), 2);
    EXPECT_DOUBLE_EQ(s.loc_rr(2, 2), 10.5);
    EXPECT_DOUBLE_EQ(s.sect_rr(2, 2), 0.045);
    EXPECT_EQ(s.xc(2).nlevee, 1);
    EXPECT_DOUBLE_EQ(s.xc(2).levee_1(1), 3.0);
    EXPECT_DOUBLE_EQ(s.xc(2).levee_2(1), 5.0);
    EXPECT_DOUBLE_EQ(s.xc(2).levee_3(1), 9.5);
    for (int i : {2, 3, 4}) EXPECT_FALSE(s.bed_rock(i).l_rock) << i;
    EXPECT_TRUE(s.bed_rock(1).l_rock);

    const int i = 8;  // between C and D
    EXPECT_DOUBLE_EQ(s.crosmin(i), -10.0);
    EXPECT_DOUBLE_EQ(s.xc(i).cos_skew, 0.75);
    EXPECT_DOUBLE_EQ(s.xc(i).z_init, 11.0);
    EXPECT_DOUBLE_EQ(s.xc(i).closs, 0.2);
    EXPECT_DOUBLE_EQ(s.sed_parm(i).densC_i, 150.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(i).conc_eq_part, 0.3);
    EXPECT_DOUBLE_EQ(s.sed_parm(i).cer_coef(6), 3.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(i).fv_vel(4), 2.0);
    EXPECT_DOUBLE_EQ(s.densityClay0(i, 2), 1200.0);
    EXPECT_DOUBLE_EQ(s.zlay(i, 1, 1), 1.5);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(s.pnn_mass(k, i, 1, 1), 0.4 + 0.01 * k, 1e-15) << k;
        EXPECT_DOUBLE_EQ(s.zlayn(k, i, 2), 2.0) << k;
        EXPECT_DOUBLE_EQ(s.bed_rock(i).rock_z(k), s.bottom(k, i) - 1.0) << k;
    }
    EXPECT_EQ(s.zlayn(6, i, 2), 0.0);
    // Bed fractions from the first point: moved C and the new section.
    EXPECT_NEAR(s.pn(7, 1, 1, 1), 0.21, 1e-15);
    EXPECT_NEAR(s.pn(i, 1, 1, 1), 0.41, 1e-15);
    EXPECT_NEAR(s.pn_tube(i, 1, 1), 0.41, 1e-15);
    // Bedrock on both sides: merged and blended.
    EXPECT_TRUE(s.bed_rock(i).l_rock);
    EXPECT_EQ(s.bed_rock(i).nrock, 5);
    EXPECT_DOUBLE_EQ(s.bed_rock(i).shear_coef, 3.0);
    EXPECT_DOUBLE_EQ(s.bed_rock(i).rock_frac(2), 0.3);
    EXPECT_TRUE(s.bed_rock(7).l_rock);  // moved with C
}

TEST_F(XcInterpolate, RecomputesReachAndControlLengths) {
    build_two_rivers();
    auto& s = state();

    zephra::xc_interpolate();

    // Overbank lengths: a's length is divided among its intervals, and the
    // river's last section takes the divided value too.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_DOUBLE_EQ(s.xc(i).len_l, 100.0) << i;
        EXPECT_DOUBLE_EQ(s.xc(i).len_r, 50.0) << i;
    }
    EXPECT_DOUBLE_EQ(s.xc(7).len_l, 500.0);
    EXPECT_DOUBLE_EQ(s.xc(8).len_l, 500.0);
    EXPECT_DOUBLE_EQ(s.xc(9).len_l, 1000.0);  // not the river's last
    EXPECT_DOUBLE_EQ(s.xc(10).len_l, 10.0);

    struct Expect {
        int i;
        double len_ch, cvlen_ch, cvlen_l;
    };
    const Expect lengths[] = {{1, 100, 50, 50},   {2, 100, 100, 100},  {3, 100, 100, 100},
                              {4, 100, 100, 100}, {5, 50, 50, 50},     {7, 500, 250, 250},
                              {8, 500, 500, 500}, {9, 1000, 750, 750}, {10, 500, 500, 500}};
    for (const Expect& e : lengths) {
        SCOPED_TRACE(e.i);
        EXPECT_DOUBLE_EQ(s.xc(e.i).len_ch, e.len_ch);
        EXPECT_DOUBLE_EQ(s.xc(e.i).cvlen_ch, e.cvlen_ch);
        EXPECT_DOUBLE_EQ(s.xc(e.i).cvlen_l, e.cvlen_l);
    }
    // The control lengths of a river add up to its length.
    for (int r = 1; r <= 2; ++r) {
        const int f = s.locriv(r), l = f + s.nsta(r) - 1;
        double ch = 0, left = 0;
        for (int i = f; i <= l; ++i) {
            ch += s.xc(i).cvlen_ch;
            left += s.xc(i).cvlen_l;
        }
        EXPECT_DOUBLE_EQ(ch, s.xc(l).xt - s.xc(f).xt) << r;
        EXPECT_DOUBLE_EQ(left, s.xc(l).xt - s.xc(f).xt) << r;
    }
}

TEST_F(XcInterpolate, ListsOfDifferentLengthStopTheRun) {
    struct Case {
        std::function<void(int, int)> set;  // gives slot a one entry more than b
        const char* message;
    };
    auto& s = state();
    const Case cases[] = {
        {[&](int a, int) { s.num_rr(a) = 2; },
         "the number of roughness zones at upstream and downstream sectionsmust be the same "
         "to interpolate between them, xc = "},
        {[&](int a, int) { s.xc(a).nlevee = 1; },
         "the number of levees at upstream and downstream sections must be the same to "
         "interpolate between them, xc = "},
        {[&](int a, int) { s.xc(a).ndead = 1; },
         "the number of ineffective flow areas at upstream and downstream sections must be "
         "the same to interpolate between them, xc = "},
        {[&](int a, int) { s.xc(a).npdead = 1; },
         "the number of permanent ineffective flow areas at upstream and downstream sections "
         "must be the same to interpolate between them, xc = "},
        {[&](int a, int) { s.xc(a).nblock = 1; },
         "the number of blocked flow areas at upstream and downstream sections must be the "
         "same to interpolate between them, xc = "},
        {[&](int, int b) { s.xc(b).nriprap = 1; },
         "the number of riprap locations at upstream and downstream sections must be the same "
         "to interpolate between them, xc = "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        zephra::reset_state();
        build_two_rivers();
        c.set(4, 5);  // C and D as read, 7 and 9 afterwards
        const std::string screen = expect_stop([] { zephra::xc_interpolate(); });
        const std::string line =
            std::string("ERROR in: xc_interpolate:  ") + c.message + "           7           9\n";
        EXPECT_NE(screen.find(line), std::string::npos) << screen;
        // The values: the number of rivers and the upstream section.
        const std::string values = zephra::fio::format("(10x,g14.6,', ',g14.6,', ')", 2.0, 7.0);
        EXPECT_NE(screen.find(line + values + "\n"), std::string::npos) << screen;
    }
}

// The merge pairs the downstream breakpoints of a section with the upstream
// breakpoints of the next; lists of different length cannot be paired.
TEST_F(XcInterpolate, BreakpointListsOfDifferentLengthStopTheRun) {
    build_two_rivers();
    auto& s = state();
    s.xc(1).bpd(1) = 1, s.xc(1).bpd(2) = 2, s.xc(1).nbpd = 2;  // A: completed to 1, 2, 3

    const std::string screen = expect_stop([] { zephra::xc_interpolate(); });
    EXPECT_NE(screen.find("ERROR in: xc_interpolate: ERROR: cross section 1 (A) has 3 downstream "
                          "breakpoints and the next cross section 5 (B) 2 upstream breakpoints; "
                          "they must be the same to interpolate between them"),
              std::string::npos)
        << screen;
}

// Counts that do not fit the arrays sized by the counting pass are refused
// before anything is written past them.
TEST_F(XcInterpolate, CountsBeyondTheArraysStopTheRun) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    };
    auto& s = state();
    const Case cases[] = {
        {"breakpoint list full",
         [&] {
             const int given[] = {2, 2, 3, 4, 5};
             for (int k = 1; k <= 5; ++k) s.xc(4).bpd(k) = given[k - 1];
             s.xc(4).nbpd = 5;  // needs a sixth entry for point 1
         },
         "ERROR: the downstream breakpoints of cross section 4 (C) need 6 entries, more than "
         "maxnbp = 5"},
        {"more intermediate sections than slots", [&] { s.nxm(5) = 2; },
         "ERROR: river 2 with its intermediate cross sections needs slots 7 to 12, but nxc = 11"},
        {"intermediate sections beyond the integer range", [&] { s.nxm(4) = INT_MAX; },
         "ERROR: river 2 with its intermediate cross sections needs slots 7 to 2147483656, but "
         "nxc = 11"},
        {"river of one section", [&] { s.nsta(2) = 1; },
         "ERROR: river 2 has 1 cross sections; every river needs at least two"},
        {"roughness zones beyond their table", [&] { s.num_rr(1) = s.num_rr(2) = 61; },
         "ERROR: 61 roughness zones at cross section 1, more than 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::reset_state();
        build_two_rivers();
        c.spoil();
        const std::string screen = expect_stop([] { zephra::xc_interpolate(); });
        EXPECT_NE(screen.find(std::string("ERROR in: xc_interpolate: ") + c.message),
                  std::string::npos)
            << screen;
    }
}

}  // namespace
