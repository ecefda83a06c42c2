// Blending of two cross-section profiles between matching breakpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "flow_input/input_fixture.hpp"
#include "flow_input/interpolate_section.hpp"

namespace {

using zephra::interpolate_section;
using zephra_test::expect_stop;

constexpr double kTol = 1e-6f;

struct MergeCase {
    const char* name;
    double r;
    std::vector<double> sta_a, z_a;
    std::vector<int> bp_a;
    std::vector<double> sta_b, z_b;
    std::vector<int> bp_b;
    std::vector<double> sta, z;  // expected result
};

struct Merged {
    std::vector<double> sta, z;
    int count = -1;
};

// Runs the merge into output arrays of maxpts entries that start out
// holding garbage.
Merged run(double r, const std::vector<double>& sta_a, const std::vector<double>& z_a,
           const std::vector<int>& bp_a, const std::vector<double>& sta_b,
           const std::vector<double>& z_b, const std::vector<int>& bp_b, int maxpts) {
    Merged m;
    m.sta.assign(static_cast<std::size_t>(maxpts), 7.0);
    m.z.assign(static_cast<std::size_t>(maxpts), 7.0);
    const std::vector<std::int32_t> a(bp_a.begin(), bp_a.end()), b(bp_b.begin(), bp_b.end());
    interpolate_section(r, sta_a, sta_b, m.sta, z_a, z_b, m.z, m.count,
                        static_cast<int>(bp_a.size()), a, b, kTol, maxpts);
    return m;
}

class InterpolateSection : public zephra_test::InputFixture {};

TEST_F(InterpolateSection, MergesProfilesBetweenBreakpoints) {
    // clang-format off
    const MergeCase cases[] = {
        // End breakpoints only, 3 and 4 points: B's two interior points take
        // A's values at their proportional stations, A's one interior point
        // is sorted in between them.
        {"ends only, r = 0.5", 0.5, {0, 10, 20}, {10, 0, 10}, {1, 3},
         {0, 6, 18, 24}, {12, 2, 2, 12}, {1, 4},
         {0, 5.5, 11, 16.5, 22}, {11, 3.5, 1, 3.5, 11}},
        // r = 1 reproduces A and carries B's interior points over with A's
        // interpolated values.
        {"r = 1", 1.0, {0, 10, 20}, {10, 0, 10}, {1, 3},
         {0, 6, 18, 24}, {12, 2, 2, 12}, {1, 4},
         {0, 5, 10, 15, 20}, {10, 5, 0, 5, 10}},
        // Three breakpoints: segments merged one after the other; the second
        // segment of B has no interior point, so A's point there takes B's
        // straight-line value.
        {"interior breakpoint", 0.5, {0, 4, 10, 13, 20}, {10, 6, 0, 3, 10}, {1, 3, 5},
         {0, 6, 8, 10, 20}, {12, 4, 2, 1, 11}, {1, 4, 5},
         {0, 4, 6, 8, 10, 13, 20}, {11, 19.0 / 3.0, 4, 2, 0.5, 3.5, 10.5}},
        // Identical sections: A's points fall on B's and are dropped.
        {"identical sections", 0.3, {0, 2, 5, 9, 12}, {5, 3, 1, 3, 5}, {1, 3, 5},
         {0, 2, 5, 9, 12}, {5, 3, 1, 3, 5}, {1, 3, 5},
         {0, 2, 5, 9, 12}, {5, 3, 1, 3, 5}},
        // A point just outside the tolerance (20 * 1e-6) of another is kept...
        {"outside tolerance", 0.5, {0, 10, 20}, {0, 0, 0}, {1, 3},
         {0, 10.001, 20}, {0, 0, 0}, {1, 3},
         {0, 10, 10.001, 20}, {0, 0, 0, 0}},
        // ... and one inside it is dropped.
        {"inside tolerance", 0.5, {0, 10, 20}, {0, 0, 0}, {1, 3},
         {0, 10.00001, 20}, {0, 0, 0}, {1, 3},
         {0, 10.00001, 20}, {0, 0, 0}},
        // Points before the first and after the last breakpoint are left out.
        {"outside the breakpoints", 0.5, {-5, 0, 10, 20, 25}, {9, 1, 0, 1, 9}, {2, 4},
         {0, 10, 20}, {1, 0, 1}, {1, 3},
         {0, 10, 20}, {1, 0, 1}},
    };
    // clang-format on
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Merged m = run(c.r, c.sta_a, c.z_a, c.bp_a, c.sta_b, c.z_b, c.bp_b, 12);
        ASSERT_EQ(m.count, static_cast<int>(c.sta.size()));
        for (std::size_t k = 0; k < c.sta.size(); ++k) {
            EXPECT_NEAR(m.sta[k], c.sta[k], 1e-12) << "point " << k + 1;
            EXPECT_NEAR(m.z[k], c.z[k], 1e-12) << "point " << k + 1;
        }
        // Every entry beyond the count is cleared.
        for (std::size_t k = c.sta.size(); k < 12; ++k) {
            EXPECT_EQ(m.sta[k], 0.0);
            EXPECT_EQ(m.z[k], 0.0);
        }
    }
}

TEST_F(InterpolateSection, SegmentOfZeroWidthMapsOntoItsBreakpoint) {
    // A's second segment (points 2 to 4) lies at one station; its interior
    // point maps onto B's breakpoint 2 instead of dividing by the width,
    // lands on the segment's start and is dropped.
    const Merged m = run(0.5, {0, 5, 5, 5, 10}, {4, 2, 1, 2, 4}, {1, 2, 4, 5}, {0, 4, 6, 10},
                         {6, 3, 3, 6}, {1, 2, 3, 4}, 12);
    ASSERT_EQ(m.count, 4);
    const double sta[] = {0, 4.5, 5.5, 10}, z[] = {5, 2.5, 2.5, 5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(m.sta[k], sta[k]);
        EXPECT_DOUBLE_EQ(m.z[k], z[k]);
    }
    // The same with the flat segment in B: its interior point maps onto A's
    // breakpoint.
    const Merged n = run(0.5, {0, 4, 6, 10}, {6, 3, 3, 6}, {1, 2, 3, 4}, {0, 5, 5, 5, 10},
                         {4, 2, 1, 2, 4}, {1, 2, 4, 5}, 12);
    ASSERT_EQ(n.count, 5);
    EXPECT_DOUBLE_EQ(n.sta[2], 4.5);
    EXPECT_DOUBLE_EQ(n.z[2], 0.5 * 1 + 0.5 * 3);
    for (int k = 0; k < n.count; ++k) EXPECT_TRUE(std::isfinite(n.sta[k]) && std::isfinite(n.z[k]));
}

TEST_F(InterpolateSection, RefusesToWriteOrReadPastItsArrays) {
    // Five merged points do not fit maxpts = 4.
    std::string screen = expect_stop([] {
        run(0.5, {0, 10, 20}, {10, 0, 10}, {1, 3}, {0, 6, 18, 24}, {12, 2, 2, 12}, {1, 4}, 4);
    });
    EXPECT_NE(screen.find("ERROR in: interpolate_section: ERROR: the merged cross section has "
                          "more points than maxpts = 4"),
              std::string::npos)
        << screen;
    // A breakpoint beyond the last point of its profile.
    screen = expect_stop([] {
        run(0.5, {0, 10, 20}, {10, 0, 10}, {1, 3}, {0, 6, 18, 24}, {12, 2, 2, 12}, {1, 9}, 12);
    });
    EXPECT_NE(screen.find("breakpoint 2 of section B is point 9, outside its profile of 4 points"),
              std::string::npos)
        << screen;
}

}  // namespace
