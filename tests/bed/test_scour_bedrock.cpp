// Bedrock: the profile on the bed points, the exposed points, and their
// scour by excess shear handed to the flow by the rock's class fractions.
#include <gtest/gtest.h>

#include "bed/find_bedrock.hpp"
#include "bed/interpolate_bedrock_points.hpp"
#include "bed/scour_bedrock.hpp"
#include "bed/section_fixture.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

class Bedrock : public SectionFixture {
protected:
    // Five points 10 apart, bedrock everywhere 0.005 below the bed at 0.
    void rock(int ntube = 1) {
        river(1, 5, ntube, 3, 2);
        bed_rock_record& br = state().bed_rock(1);
        br.l_rock = true;
        br.nrock = 2;
        br.rock_sta(1) = 0.0, br.rock_z(1) = -0.005;
        br.rock_sta(2) = 40.0, br.rock_z(2) = -0.005;
        br.tau_crit = 4.0;
        br.shear_coef = 1e-4;
        br.rock_frac(1) = 0.25, br.rock_frac(2) = 0.75;
        interpolate_bedrock_points_of_state();
        find_bedrock_of_state(1, 1.0);
    }
    void scour() {
        std::int32_t status = 3;
        fall_vel.allocate(1, state().maxtube, state().nf);
        scour_bedrock_of_state(qbank, prop_tube, fall_vel, tube_edge, dts, status);
        EXPECT_EQ(status, 0);
    }
    FArray<double, 3> fall_vel;
    double dts = 60.0;
};

// The profile (10, 5), (20, 7) gives 5 at station 5 (clamped), 6 at 15 and
// 8 at 25 (extended); afterwards it is one elevation per point.
TEST_F(Bedrock, ProfileIsInterpolatedOntoThePoints) {
    river(1, 3);
    ModelState& s = state();
    s.crosloc(1, 1) = 5.0, s.crosloc(2, 1) = 15.0, s.crosloc(3, 1) = 25.0;
    bed_rock_record& br = s.bed_rock(1);
    br.l_rock = true;
    br.nrock = 2;
    br.rock_sta(1) = 10.0, br.rock_z(1) = 5.0;
    br.rock_sta(2) = 20.0, br.rock_z(2) = 7.0;
    interpolate_bedrock_points_of_state();
    EXPECT_EQ(br.nrock, 3);
    EXPECT_DOUBLE_EQ(br.rock_z(1), 5.0);
    EXPECT_DOUBLE_EQ(br.rock_z(2), 6.0);
    EXPECT_DOUBLE_EQ(br.rock_z(3), 8.0);
    EXPECT_EQ(br.rock_sta(2), 15.0);
    interpolate_bedrock_points_of_state();  // a second pass keeps it
    EXPECT_DOUBLE_EQ(br.rock_z(2), 6.0);
}

// A bed 0.005 above the rock lies on it, 0.02 above does not; a dry,
// dead, permanently dead or blocked point never does.
TEST_F(Bedrock, ExposureByDistanceAndFlags) {
    rock();
    ModelState& s = state();
    s.bottom(2, 1) = 0.015;
    s.dry(3, 1) = 1;
    s.block(4, 1) = 2;
    find_bedrock_of_state(1, 1.0);
    const bool expect[5] = {true, false, false, false, true};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.bed_rock(1).on_rock(k), expect[k - 1]) << k;
}

// Shear only: each interior exposed point drops, with its rock, by
// E = vel·coef·(τ/τc − 1)·dt; the rock volume removed accumulates and enters
// tube 1 as a rate split by the rock fractions; the end points stay.
TEST_F(Bedrock, ShearScourLowersBedAndRockAndFeedsTubeOne) {
    rock();
    prop_tube(1, 1).tau = 10.0, prop_tube(1, 1).vel = 1.5;
    scour();
    const double E = 1.5 * 1e-4 * (10.0 / 4.0 - 1.0) * dts;
    const ModelState& s = state();
    for (int k = 1; k <= 5; ++k) {
        const double drop = k == 1 || k == 5 ? 0.0 : E;
        EXPECT_NEAR(s.bottom(k, 1), -drop, 1e-15) << k;
        EXPECT_NEAR(s.bed_rock(1).rock_z(k), -0.005 - drop, 1e-15) << k;
    }
    const double V = E * 30.0 * 100.0;  // interior widths 10 each, L = 100
    EXPECT_NEAR(s.bed_rock(1).rock_eros, V, 1e-12);
    EXPECT_NEAR(qbank(1, 1, 1) * dts, 0.25 * V, 1e-12);
    EXPECT_NEAR(qbank(1, 1, 2) * dts, 0.75 * V, 1e-12);

    // At the critical stress, and below, nothing erodes.
    prop_tube(1, 1).tau = 4.0;
    qbank.fill(0.0);
    scour();
    EXPECT_NEAR(s.bottom(3, 1), -E, 1e-15);
    EXPECT_EQ(qbank(1, 1, 1), 0.0);
}

// Three tubes: each exposed point takes its own tube's depth; a point not
// on rock is not scoured; all rock enters tube 1.
TEST_F(Bedrock, EachTubeScoursItsPointsAndTubeOneTakesTheRock) {
    rock(3);
    tube_edge(1, 2) = 15.0, tube_edge(1, 3) = 25.0;
    prop_tube(1, 1).tau = prop_tube(1, 3).tau = 8.0;
    prop_tube(1, 2).tau = 12.0;
    for (int t = 1; t <= 3; ++t) prop_tube(1, t).vel = 1.0;
    state().bottom(4, 1) = 0.5;
    find_bedrock_of_state(1, 1.0);
    scour();
    const double e1 = 1e-4 * 1.0 * dts, e2 = 1e-4 * 2.0 * dts;
    EXPECT_NEAR(state().bottom(2, 1), -e1, 1e-15);
    EXPECT_NEAR(state().bottom(3, 1), -e2, 1e-15);
    EXPECT_EQ(state().bottom(4, 1), 0.5);
    const double V = (e1 + e2) * 10.0 * 100.0;
    EXPECT_NEAR((qbank(1, 1, 1) + qbank(1, 1, 2)) * dts, V, 1e-12);
    EXPECT_EQ(qbank(1, 2, 1) + qbank(1, 3, 2), 0.0);
}

}  // namespace
