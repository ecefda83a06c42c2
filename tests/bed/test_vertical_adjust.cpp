// Vertical adjustment of section points: the volume of a tube spread over
// the movable points, the active-layer limit and the mode-1 weighting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bed/section_fixture.hpp"
#include "bed/vertical_adjust.hpp"
#include "common/alloc_counter.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

class VerticalAdjust : public SectionFixture {
protected:
    // Five points 10 apart on a flat bed at 0, one tube, L = 100.
    void SetUp() override {
        SectionFixture::SetUp();
        river(1, 5);
        state().xc(1).lob_point = 2;
        state().xc(1).rob_point = 4;
        zact(1, 1) = 10.0;
        xc_prop(1)(4).z = 2.0;
    }
    int adjust(double v0, int mode = 0) {
        dvol_bed(1, 1) = v0;
        std::int32_t status = -7;
        vertical_adjust_of_state(1, 1, 1, mode, xc_prop(1), column(state().bottom, 1), zact,
                                 dvol_bed, frac_main, status);
        return status;
    }
    // Volume placed: the bed change integrated over the point widths.
    double placed(const std::vector<double>& before) {
        const ModelState& s = state();
        double v = 0.0;
        for (int k = 1; k <= 5; ++k) {
            const double w =
                0.5 * (s.crosloc(std::min(k + 1, 5), 1) - s.crosloc(std::max(k - 1, 1), 1));
            v += (s.bottom(k, 1) - before[k - 1]) * w * 100.0;
        }
        return v;
    }
    std::vector<double> bed() {
        return {column(state().bottom, 1).begin(), column(state().bottom, 1).end()};
    }
};

// Mode 0: every movable point drops (or rises) by V / (W·L) with W the
// movable width, the whole volume is placed, and a point held for the sign
// of the change keeps its elevation: dry, dead, fixed_e or on exposed rock
// for erosion; dry, dead or fixed_d for deposition (rock does not stop it).
TEST_F(VerticalAdjust, UniformModePlacesTheWholeVolumeOverTheMovableWidth) {
    enum Flag { none, dry, dead, fixed_e, fixed_d, rock };
    struct Case {
        Flag flag;
        double v0;
        bool held;
    };
    const Case cases[] = {{none, 50.0, false},    {dry, 50.0, true},       {dead, -50.0, true},
                          {fixed_e, 50.0, true},  {fixed_e, -50.0, false}, {fixed_d, -50.0, true},
                          {fixed_d, 50.0, false}, {rock, 50.0, true},      {rock, -50.0, false}};
    for (const Case& c : cases) {
        ModelState& s = state();
        for (int k = 1; k <= 5; ++k) {
            s.bottom(k, 1) = 0.0;
            s.dry(k, 1) = s.dead(k, 1) = s.fixed_e(k, 1) = s.fixed_d(k, 1) = 0;
            s.bed_rock(1).on_rock(k) = false;
        }
        switch (c.flag) {
            case dry:
                s.dry(3, 1) = 1;
                break;
            case dead:
                s.dead(3, 1) = -1;
                break;
            case fixed_e:
                s.fixed_e(3, 1) = -1;
                break;
            case fixed_d:
                s.fixed_d(3, 1) = -1;
                break;
            case rock:
                s.bed_rock(1).on_rock(3) = true;
                break;
            case none:
                break;
        }
        const double W = c.held ? 30.0 : 40.0;  // widths 5, 10, 10, 10, 5
        const auto before = bed();
        ASSERT_EQ(adjust(c.v0), 0);
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR(s.bottom(k, 1), k == 3 && c.held ? 0.0 : -c.v0 / (W * 100.0), 1e-14)
                << c.flag << " " << c.v0 << " point " << k;
        EXPECT_NEAR(placed(before), -c.v0, 1e-10);
        // Main channel between points 2 and 4.
        EXPECT_NEAR(frac_main(1), c.held ? 20.0 / 30.0 : 30.0 / 40.0, 1e-12);
    }
}

// Erosion beyond zact over the movable width: every movable point ends
// exactly zact lower, the rest is lost to the geometry with status 1;
// deposition is not limited.
TEST_F(VerticalAdjust, ActiveLayerLimitsLoweringButNotFilling) {
    zact(1, 1) = 0.1;
    const auto before = bed();
    EXPECT_EQ(adjust(1000.0), 1);
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(state().bottom(k, 1), -0.1);
    EXPECT_NEAR(placed(before), -0.1 * 40.0 * 100.0, 1e-9);

    const auto mid = bed();
    EXPECT_EQ(adjust(-1000.0), 0);
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(state().bottom(k, 1), -0.1 + 0.25, 1e-12);
    EXPECT_NEAR(placed(mid), 1000.0, 1e-9);
}

// Nothing to place: no change, frac_main kept, status 0; an unknown mode
// only matters with a volume, and then ends the run.
TEST_F(VerticalAdjust, TinyVolumeChangesNothingAndUnknownModeEndsTheRun) {
    frac_main(1) = 0.42;
    EXPECT_EQ(adjust(5e-11, 2), 0);
    EXPECT_EQ(frac_main(1), 0.42);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(state().bottom(k, 1), 0.0);
    const std::string screen = zephra_test::expect_stop([&] { adjust(1.0, 2); });
    EXPECT_TRUE(reported("no such width adjustment allowed"));
}

// Mode 1 with wfrac 1 on a V-shaped section whose lowest point is the
// thalweg: that point stays and every other point moves in proportion to
// its height above it.
TEST_F(VerticalAdjust, HeightModeMovesPointsByTheirHeightAboveTheThalweg) {
    const double z[5] = {4.0, 2.0, 0.0, 1.0, 3.0};
    for (int k = 1; k <= 5; ++k) state().bottom(k, 1) = z[k - 1];
    xc_prop(1)(4).zb = 0.0;
    const auto before = bed();
    EXPECT_EQ(adjust(100.0, 1), 0);
    const double ratio = (state().bottom(1, 1) - 4.0) / 4.0;
    EXPECT_LT(ratio, 0.0);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(state().bottom(k, 1) - z[k - 1], ratio * z[k - 1], 1e-12) << k;
    EXPECT_NEAR(placed(before), -100.0, 1e-9);
}

// After its work arrays exist, a call allocates nothing.
TEST_F(VerticalAdjust, AllocatesNothingOnceSized) {
    adjust(10.0);
    const long before = zephra_test::allocation_count();
    adjust(10.0, 1);
    adjust(-20.0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
