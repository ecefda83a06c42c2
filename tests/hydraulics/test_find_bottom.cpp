// The thalweg that find_bottom finds among the points with effective flow,
// and the bed-fixity flags it sets from the adjustment limits and areas.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "hyd_fixture.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

using FindBottom = HydFixture;

// Each case rebuilds section 1 and applies its change, then reads the thalweg elevation and
// station from the properties at water level z. With two points within 1e-11 of each other at
// stations 5 and 10, the thalweg station is their midpoint, 7.5.
TEST_F(FindBottom, ThalwegIsTheLowestEffectivePoint) {
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        std::function<void(xc_type&)> add;
        double z, zb, sta_zb;
    };
    // Leaves the section as built.
    const auto none = [](xc_type&) {};
    const Case cases[] = {
        {"single lowest point", {{0, 10}, {5, 2}, {10, 3}, {15, 10}}, none, 8, 2, 5},
        {"two level points share it", {{0, 10}, {5, 2}, {10, 2 + 1e-11}, {15, 10}}, none, 8, 2, 7.5},
        {"lowest point ineffective",
         {{0, 10}, {5, 2}, {10, 3}, {15, 10}},
         [](xc_type& x) {
             // The ineffective area from station 4 to 6 takes out the point at station 5, so the
             // expected thalweg is the next lowest point, at station 10 and elevation 3.
             x.ndead = 1;
             x.dead_1(1) = 4;
             x.dead_2(1) = 6;
             x.dead_3(1) = 9;
         },
         8, 3, 10},
        {"lowest point on a submerged block",
         {{0, 10}, {5, 2}, {10, 3}, {15, 10}},
         [](xc_type& x) {
             // The block at station 5, reaching 4, lies below the water at 8 and hides the point
             // at elevation 2.
             x.nblock = 1;
             x.block_1(1) = 5;
             x.block_2(1) = 5;
             x.block_3(1) = 4;
         },
         8, 3, 10},
        {"all dry: lowest bed, midway between the banks",
         {{0, 10}, {5, 2}, {10, 3}, {15, 10}},
         [](xc_type& x) {
             // With water at 1 below every point, the expected thalweg station is midway between
             // bank points 2 and 4: (5 + 15) / 2 = 10.
             x.lob_point = 2;
             x.rob_point = 4;
         },
         1, 2, 10},
    };
    auto& s = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_section(1, c.pts, 0.03);
        c.add(s.xc(1));
        const auto& p = props_at(1, c.z, 10.0);
        // The elevation is compared exactly; the station is compared with DOUBLE_EQ because a
        // midpoint can be computed.
        EXPECT_EQ(p(4).zb, c.zb);
        EXPECT_DOUBLE_EQ(p(4).sta_zb, c.sta_zb);
    }
}

TEST_F(FindBottom, FixityFlagsFollowLimitsAndAreas) {
    // Points at stations 0, 10, ..., 60 on a bed at 5; one condition per
    // case, and the flags of point 4 (station 30) or of the named point.
    struct Case {
        const char* name;
        std::function<void(int, xc_type&)> set;
        int point;
        bool fixed_e, fixed_d;
    };
    const Case cases[] = {
        {"free", [](int, xc_type&) {}, 4, false, false},
        {"bed just above botmin", [](int i, xc_type&) { state().botmin(i) = 5 - 0.00005; }, 4,
         true, false},
        {"bed well above botmin", [](int i, xc_type&) { state().botmin(i) = 5 - 0.001; }, 4, false,
         false},
        {"bed at botmax", [](int i, xc_type&) { state().botmax(i) = 5; }, 4, false, true},
        {"station at crosmin", [](int i, xc_type&) { state().crosmin(i) = 30; }, 4, true, false},
        {"station at crosmax2", [](int i, xc_type&) { state().crosmax2(i) = 30; }, 4, false,
         true},
        {"blocked area above the bed",
         [](int, xc_type& x) {
             // A block from 30 to 40 reaching 9, above the bed at 5, is expected to set both flags
             // at station 30.
             x.nblock = 1;
             x.block_1(1) = 30;
             x.block_2(1) = 40;
             x.block_3(1) = 9;
         },
         4, true, true},
        {"blocked area below the bed",
         [](int, xc_type& x) {
             x.nblock = 1;
             x.block_1(1) = 30;
             x.block_2(1) = 40;
             // Reaching 4, below the bed, the same block sets neither flag.
             x.block_3(1) = 4;
         },
         4, false, false},
        {"reached permanently ineffective area above the bed",
         [](int, xc_type& x) {
             // The area ends at station 30 and reaches 6, above the bed, so only fixed_e is
             // expected.
             x.npdead = 1;
             x.pdead_1(1) = 20;
             x.pdead_2(1) = 30;
             x.pdead_3(1) = 6;
         },
         4, true, false},
        {"riprap",
         [](int, xc_type& x) {
             x.nriprap = 1;
             x.riprap_1(1) = 25;
             x.riprap_2(1) = 35;
         },
         4, true, true},
    };
    auto& s = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_section(1, {{0, 5}, {10, 5}, {20, 5}, {30, 5}, {40, 5}, {50, 5}, {60, 5}}, 0.03);
        xc_type& x = s.xc(1);
        // Pushing every limit to ±1e30 keeps each condition off unless a case sets it, which the
        // "free" case confirms.
        s.crosmin(1) = s.crosmin2(1) = s.botmin(1) = -1e30;
        s.crosmax(1) = s.crosmax2(1) = s.botmax(1) = 1e30;
        // A bed 0.00005 above botmin counts as fixed, while one 0.001 above does not.
        c.set(1, x);
        // Water at 8 lies above the flat bed at 5. Only the flags are read afterwards, not the
        // returned properties.
        props_at(1, 8.0, 10.0);
        EXPECT_EQ(s.fixed_e(c.point, 1) != 0, c.fixed_e);
        EXPECT_EQ(s.fixed_d(c.point, 1) != 0, c.fixed_d);
    }
}

}  // namespace
