// Bank failure by the angle of repose: the failing slope, the supply it
// hands the flow, the check interval and the limits of a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bed/repose_lat.hpp"
#include "bed/section_fixture.hpp"
#include "common/alloc_counter.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

constexpr double deg = std::numbers::pi / 180.0;

class ReposeLat : public SectionFixture {
protected:
    // A dry section of the given elevations, points 1 apart, dry angle 30
    // degrees, wet 89.9, a thick active layer and no floor.
    void bank(std::initializer_list<double> z, int ntube = 1) {
        river(1, static_cast<int>(z.size()), ntube, 3, 2, 1.0);
        ModelState& s = state();
        int k = 1;
        for (double v : z) s.bottom(k++, 1) = v;
        s.sed_parm(1).repose_dry = 30.0 * deg;
        s.sed_parm(1).repose_wet = 89.9 * deg;
        s.yst_i4 = 10;
        for (int t = 1; t <= ntube; ++t) {
            prop_tube(1, t).z = -100.0;
            s.zlay(1, t, 1) = 10.0;
            s.eta(1, t, 1, 1) = s.eta(1, t, 1, 2) = 0.6;
            s.pn(1, t, 1, 1) = 0.3, s.pn(1, t, 1, 2) = 0.7;
            wid_ero(1, t) = 50.0;
        }
    }
    void fail(int istep = 1) {
        std::int32_t status = 5;
        repose_lat_of_state(qbank, prop_tube, wid_ero, tube_edge, dts, istep, status);
        EXPECT_EQ(status, 0);
    }
    double dts = 60.0;
};

// A 45 degree bank 1 m wide at a 30 degree angle: the upper point drops by
// 1 − tan 30°, leaving the pair exactly at the angle; the failed bulk volume
// (drop × half the spacing × control length) enters the flow as solids
// split by the active layer's fractions.
TEST_F(ReposeLat, FailedBankReachesTheReposeSlopeAndFeedsTheFlow) {
    bank({1.0, 0.0});
    fail();
    const double drop = 1.0 - std::tan(30.0 * deg);
    EXPECT_NEAR(drop, 0.42264973, 1e-8);
    EXPECT_NEAR(state().bottom(1, 1), 1.0 - drop, 1e-14);
    EXPECT_EQ(state().bottom(2, 1), 0.0);
    EXPECT_NEAR(state().bottom(1, 1) - state().bottom(2, 1), std::tan(30.0 * deg), 1e-14);
    const double volume = drop * 0.5 * 100.0;
    EXPECT_NEAR(qbank(1, 1, 1) * dts, volume * 0.6 * 0.3, 1e-12);
    EXPECT_NEAR(qbank(1, 1, 2) * dts, volume * 0.6 * 0.7, 1e-12);
}

// The default angle (89.9 degrees) never fails a bank: the slope cap 60 is
// gentler than tan 89.9°.  Checks run in steps 1, 11, 21, ... only, and
// never with an interval of 0; qbank is cleared either way.
TEST_F(ReposeLat, DefaultAngleAndCheckInterval) {
    bank({50.0, 0.0});
    state().sed_parm(1).repose_dry = 89.9 * deg;
    fail();
    EXPECT_EQ(state().bottom(1, 1), 50.0);

    struct Case {
        int interval, istep;
        bool checks;
    };
    for (Case c :
         {Case{10, 11, true}, Case{10, 12, false}, Case{10, 21, true}, Case{0, 1, false}}) {
        bank({1.0, 0.0});
        state().yst_i4 = c.interval;
        qbank(1, 1, 1) = 9.0;
        fail(c.istep);
        EXPECT_EQ(state().bottom(1, 1) < 1.0, c.checks) << c.interval << " " << c.istep;
        EXPECT_EQ(qbank(1, 1, 1) > 0.0, c.checks);
    }
}

// A section without bedrock has no rock limit, wherever its bed lies (its
// rock elevations are all 0, above this bank).
TEST_F(ReposeLat, SectionWithoutBedrockHasNoRockLimit) {
    bank({-4.0, -5.0});
    fail();
    EXPECT_NEAR(state().bottom(1, 1), -4.0 - (1.0 - std::tan(30.0 * deg)), 1e-14);
    // With bedrock 0.1 below the upper point, the failure stops on it.
    bank({-4.0, -5.0});
    state().bed_rock(1).l_rock = true;
    state().bed_rock(1).rock_z(1) = -4.1;
    state().bed_rock(1).rock_z(2) = -5.1;
    fail();
    EXPECT_NEAR(state().bottom(1, 1), -4.1, 1e-14);
}

// A peak is the upper point of both its pairs: without limits it drops by
// both excess heights; with a floor it stops at the floor over the two
// lowerings together, and does not become fixed.
TEST_F(ReposeLat, PeakFailingInBothPairsNeverCutsBelowTheFloor) {
    const double excess = 1.0 - std::tan(30.0 * deg);
    bank({0.0, 1.0, 0.0});
    fail();
    EXPECT_NEAR(state().bottom(2, 1), 1.0 - 2.0 * excess, 1e-14);

    bank({0.0, 1.0, 0.0});
    state().botmin(1) = 0.7;
    fail();
    EXPECT_NEAR(state().bottom(2, 1), 0.7, 1e-14);
    EXPECT_EQ(state().fixed_e(2, 1), 0);
    EXPECT_NEAR(qbank(1, 1, 1) * dts, 0.3 * 1.0 * 100.0 * 0.6 * 0.3, 1e-12);
}

// Three tubes: a pair failing in the left floodplain feeds the main tube 2;
// the tube's own active layer limits the drop to half its thickness.
TEST_F(ReposeLat, ThreeTubesFeedTheMainTube) {
    bank({1.0, 0.0, 0.0, 0.0}, 3);
    tube_edge(1, 2) = 1.5, tube_edge(1, 3) = 2.5;
    state().zlay(1, 1, 1) = 0.2;
    fail();
    EXPECT_NEAR(state().bottom(1, 1), 0.9, 1e-14);
    EXPECT_EQ(qbank(1, 1, 1), 0.0);
    EXPECT_NEAR(qbank(1, 2, 1) * dts, 0.1 * 0.5 * 100.0 * 0.6 * 0.3, 1e-12);
}

// A point already below the floor becomes fixed for erosion once, and its
// width leaves the erodible width of the main tube once.
TEST_F(ReposeLat, PointBelowFloorBecomesFixedOnce) {
    bank({0.0, 0.0, 0.0});
    state().bottom(2, 1) = -1.0;
    state().botmin(1) = -0.5;
    state().sed_parm(1).repose_dry = 89.9 * deg;
    fail();
    fail(11);
    EXPECT_EQ(state().fixed_e(2, 1) & 1, 1);
    EXPECT_EQ(wid_ero(1, 1), 49.0);
}

TEST_F(ReposeLat, AllocatesNothingOnceSized) {
    bank({1.0, 0.0, 0.5});
    fail();
    const long before = zephra_test::allocation_count();
    fail(11);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
