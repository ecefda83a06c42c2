// Meyer-Peter Mueller capacity (Wong-Parker form) of single classes and of
// a gradation.

#include <gtest/gtest.h>

#include <array>

#include "model/model_state.hpp"
#include "transport/meyer.hpp"

namespace {

using zephra::meyer;
using zephra::state;

class MeyerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephra::reset_state();
        auto& s = state();
        s.sg = 2.65;
        s.grav = 9.81;
        s.d_cohesive_max = 0.0000625;  // 0.0625 mm in metres
    }
    void TearDown() override { zephra::reset_state(); }
};

// One class against values worked out by hand from
// qs = 3.97 (RS/((sg-1)d) - 0.0495)^1.5 sqrt((sg-1) g d^3) B / Q.
TEST_F(MeyerTest, SingleClassMatchesHandValues) {
    struct Case {
        const char* what;
        bool si;
        double d, R, S, B, Q, expected;
    };
    const Case cases[] = {
        // theta = 0.30303, excess 0.25353: 3.97 * 0.127657 * 3.5985e-4 * 10/20
        {"fine gravel, SI", true, 0.002, 0.5, 0.002, 10.0, 20.0, 9.118571202771339e-05},
        {"coarse gravel, SI", true, 0.01, 2.0, 0.004, 25.0, 100.0, 0.0011469977004353127},
        {"gravel, English", false, 0.01, 3.0, 0.003, 40.0, 500.0, 0.0008085617900001695},
        // theta exactly at the threshold (0.0495) and below it: nothing.
        {"at threshold", true, 0.01, 0.0495 * 1.65 * 0.01 / 0.001, 0.001, 10.0, 20.0, 0.0},
        {"below threshold", true, 0.05, 0.5, 0.001, 10.0, 20.0, 0.0},
        // Finer than the silt/sand limit: not bed load.
        {"silt", true, 0.00005, 5.0, 0.01, 10.0, 20.0, 0.0},
        // No discharge: nothing to carry.
        {"no discharge", true, 0.002, 0.5, 0.002, 10.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state().grav = c.si ? 9.81 : 32.2;
        const std::array<double, 1> d{c.d};
        std::array<double, 1> qs{-1.0};
        meyer(1, d, c.Q, c.R, c.B, c.S, qs);
        // Zero cases allow the rounding of a Shields number at the threshold.
        EXPECT_NEAR(qs[0], c.expected, c.expected > 0.0 ? 1e-12 * c.expected : 1e-20);
    }
}

// Several classes: each its own capacity, silt and immobile classes 0, a
// class exactly at the silt limit computed, and every result row cleared,
// also those beyond nf.
TEST_F(MeyerTest, GradationClearsAndFillsEachClass) {
    auto& s = state();
    s.d_cohesive_max = 0.002;
    const std::array<double, 4> d{0.001, 0.002, 0.5, 0.01};
    std::array<double, 5> qs{9.0, 9.0, 9.0, 9.0, 9.0};
    meyer(4, d, 20.0, 0.5, 10.0, 0.002, qs);
    EXPECT_EQ(qs[0], 0.0);                              // finer than the limit
    EXPECT_NEAR(qs[1], 9.118571202771339e-05, 1e-17);   // at the limit
    EXPECT_EQ(qs[2], 0.0);                              // too coarse to move
    EXPECT_GT(qs[3], 0.0);
    EXPECT_LT(qs[3], qs[1]);
    EXPECT_EQ(qs[4], 0.0);                              // beyond nf, cleared
}

}  // namespace
