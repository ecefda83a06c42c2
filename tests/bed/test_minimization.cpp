// Width and depth minimization: the combination each section takes by its
// slope against its neighbours, and its equality with a direct adjustment
// in the chosen modes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bed/minimization.hpp"
#include "bed/section_fixture.hpp"
#include "bed/vertical_adjust.hpp"
#include "common/alloc_counter.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

class Minimization : public SectionFixture {
protected:
    // nsec sections of a trapezoid (banks at 3, bed at 0, points 10 apart),
    // water at 2.5, thalweg 0, wfrac 0.8.
    void channel(int nsec, int ntube = 1) {
        river(nsec, 6, ntube);
        ModelState& s = state();
        s.wfrac(1) = 0.8;
        const double z[6] = {3.0, 1.0, 0.0, 0.0, 1.0, 3.0};
        for (int i = 1; i <= nsec; ++i) {
            s.xc(i).lob_point = 2, s.xc(i).rob_point = 5;
            for (int k = 1; k <= 6; ++k) s.bottom(k, i) = z[k - 1];
            xc_prop(i)(4).z = 2.5;
            xc_prop(i)(4).zb = 0.0;
            for (int t = 1; t <= ntube; ++t) zact(i, t) = 10.0;
        }
        adj.allocate(s.maxpts, nsec);
        std::copy(s.bottom.begin(), s.bottom.end(), adj.begin());
    }
    void minimize(int type = 1, std::int32_t status = 0) {
        minimization(type, zact, adj, dvol_bed, frac_main, xc_prop, state().bed_rock, 1, status, 0);
    }
    // Section i adjusted directly, tube by tube in the given modes; its
    // elevations and main-channel share.
    std::vector<double> direct(int i, std::initializer_list<int> modes, double& frac) {
        ModelState& s = state();
        std::vector<double> z(column(s.bottom, i).begin(), column(s.bottom, i).end());
        FArray<double, 1> f(s.nxc);
        int j = 1;
        for (int mode : modes) {
            std::int32_t st = 0;
            vertical_adjust_of_state(1, i, j++, mode, xc_prop(i), z, zact, dvol_bed, f, st);
        }
        frac = f(i);
        return z;
    }
    void expect_section(int i, std::initializer_list<int> modes) {
        double frac = 0.0;
        const auto z = direct(i, modes, frac);
        for (int k = 1; k <= state().npt(i); ++k)
            EXPECT_DOUBLE_EQ(adj(k, i), z[k - 1]) << "section " << i << " point " << k;
        EXPECT_DOUBLE_EQ(frac_main(i), frac) << "section " << i;
    }
    FArray<double, 2> adj;
};

// Slopes worked by hand, reach lengths 100 and 300 (the middle section's
// neighbours weigh F3·300 + F1·100 over 400).  Row 1: section 1 erodes
// flatter than 0.0015 and widens, section 2 erodes flatter than 0.003125
// and widens, section 3 fills steeper than 0.0015 and widens.  Row 2: the
// eroding sections are at least as steep as 0.0035 and 0.00175 and deepen,
// the filling one is flatter and fills uniformly.  Row 3: section 1 fills
// steeper and widens, section 2 fills flatter than 0.00275, section 3 erodes
// steeper.  Row 4: equal slopes take the uniform mode.  Each section equals
// the direct adjustment with its modes, frac_main included.
TEST_F(Minimization, EachSectionTakesTheModeItsSlopesPrescribe) {
    struct Case {
        double f1, f2, f3, v1, v2, v3;
        int m1, m2, m3;
    };
    const Case cases[] = {
        {0.0005, 0.0015, 0.004, 50.0, 50.0, -50.0, 1, 1, 1},
        {0.004, 0.0035, 0.001, 50.0, 50.0, -50.0, 0, 0, 0},
        {0.002, 0.001, 0.003, -50.0, -50.0, 50.0, 1, 0, 0},
        {0.001, 0.001, 0.001, 50.0, -50.0, 50.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        channel(3);
        ModelState& s = state();
        s.xc(1).len_ch = 100.0, s.xc(2).len_ch = 300.0;
        xc_prop(1)(4).fslope = c.f1, xc_prop(2)(4).fslope = c.f2, xc_prop(3)(4).fslope = c.f3;
        dvol_bed(1, 1) = c.v1, dvol_bed(2, 1) = c.v2, dvol_bed(3, 1) = c.v3;
        minimize();
        expect_section(1, {c.m1});
        expect_section(2, {c.m2});
        expect_section(3, {c.m3});
    }
}

// The two modes differ in their main-channel share; the section keeps the
// share of its chosen (depth) combination, not of the width trial made
// last.
TEST_F(Minimization, MainChannelShareIsTheChosenCombinations) {
    channel(2);
    xc_prop(1)(4).fslope = 0.002, xc_prop(2)(4).fslope = 0.001;
    dvol_bed(1, 1) = 50.0;
    minimize();
    double f0 = 0.0, f1 = 0.0;
    direct(1, {0}, f0);
    direct(1, {1}, f1);
    ASSERT_GT(std::fabs(f0 - f1), 1e-3);
    EXPECT_DOUBLE_EQ(frac_main(1), f0);
}

// A river of one section is its own neighbour: it deepens when eroding and
// fills uniformly when filling.
TEST_F(Minimization, LoneSectionComparesWithItself) {
    for (double v : {50.0, -50.0}) {
        channel(1);
        xc_prop(1)(4).fslope = 0.002;
        dvol_bed(1, 1) = v;
        minimize();
        expect_section(1, {0});
    }
}

// Floodplain option 1 with three tubes: the floodplains always adjust
// uniformly, even where the slopes ask every tube to widen.
TEST_F(Minimization, FloodplainTubesStayUniform) {
    channel(2, 3);
    state().floodplain_option = 1;
    xc_prop(1)(4).fslope = 0.001, xc_prop(2)(4).fslope = 0.002;
    for (int t = 1; t <= 3; ++t) dvol_bed(1, t) = 20.0;
    minimize();
    expect_section(1, {0, 1, 0});
}

// A dry section keeps its bed and reports nothing; a failed chosen width
// trial is a warning; a routing failure of the river or another type ends
// the run.
TEST_F(Minimization, DrySectionsWarningsAndFatalInputs) {
    channel(2);
    xc_prop(1)(4).istat = -1;
    xc_prop(1)(4).fslope = 0.001, xc_prop(2)(4).fslope = 0.002;
    dvol_bed(1, 1) = dvol_bed(2, 1) = 1e6;
    zact(2, 1) = 0.01;
    minimize();
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(adj(k, 1), state().bottom(k, 1));
    EXPECT_TRUE(reported("minimzation:  depth adjust failed at station, at station: "));
    EXPECT_EQ(errors().size(), 2u);  // the message and its values
    zephra_test::expect_stop([&] { minimize(1, 1); });
    EXPECT_TRUE(reported(" failure of geometery adjustment"));
    zephra_test::expect_stop([&] { minimize(2); });
    EXPECT_TRUE(reported(" no such minimzation supported"));
}

TEST_F(Minimization, AllocatesNothingOnceSized) {
    channel(3);
    for (int i = 1; i <= 3; ++i) dvol_bed(i, 1) = 5.0 * i - 8.0;
    minimize();
    ASSERT_TRUE(errors().empty());
    const long before = zephra_test::allocation_count();
    minimize();
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
