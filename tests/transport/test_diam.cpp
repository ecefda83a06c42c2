// Representative diameters of a class gradation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "transport/diam.hpp"

namespace {

using namespace zephra;

class Diam : public zephra_test::RunFilesFixture {
protected:
    Diam() : RunFilesFixture("diam", Files::errors) {}

    std::string errors() { return file_text("t_ERR.DAT"); }
};

// Classes 1-2, 2-4 and 4-8 mm.
const std::vector<double> kUpper{2.0, 4.0, 8.0};
const std::vector<double> kLower{1.0, 2.0, 4.0};

TEST_F(Diam, InterpolatesTheLogarithmInsideTheClassThatReachesTheFraction) {
    struct Case {
        std::vector<double> p;
        double frac;
        double want;
    };
    const std::vector<Case> cases{
        {{0.2, 0.5, 0.3}, 0.5, std::pow(2.0, 0.4) * std::pow(4.0, 0.6)},  // class 2, w = 0.4
        {{0.2, 0.5, 0.3}, 0.16, std::pow(2.0, 0.8)},                      // class 1, w = 0.2
        {{20, 50, 30}, 0.5, std::pow(2.0, 0.4) * std::pow(4.0, 0.6)},     // percentages
        {{0.25, 0.25, 0.5}, 0.5, 4.0},  // exactly the end of class 2: its upper bound
        {{0.2, 0.5, 0.3}, 0.0, 1.0},    // lower bound of the first class
        {{0.0, 0.5, 0.5}, 0.0, 1.0},    // an empty first class reaches 0: w = 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(diam(3, c.p, c.frac, kUpper, kLower), c.want, 1e-12 * c.want)
            << "fractions " << c.p[0] << " " << c.p[1] << " " << c.p[2] << ", frac " << c.frac;
    EXPECT_EQ(errors().find("improper"), std::string::npos);
}

TEST_F(Diam, SingleClassGivesTheGeometricMeanOfItsLimits) {
    for (double frac : {0.16, 0.5, 0.84})
        EXPECT_NEAR(diam(1, std::vector<double>{1.0}, frac, std::vector<double>{8.0},
                         std::vector<double>{2.0}),
                    std::sqrt(2.0 * 8.0) * std::pow(4.0, frac - 0.5), 1e-12)
            << frac;  // w = 1 - frac: lower^w upper^(1-w)
    EXPECT_NEAR(diam(1, std::vector<double>{1.0}, 0.5, std::vector<double>{8.0},
                     std::vector<double>{2.0}),
                4.0, 1e-12);
}

TEST_F(Diam, ReadsTheClassesWithAStride) {
    // Class slice of a (2 x 3) array: every second value.
    const double p[6] = {0.2, 99.0, 0.5, 99.0, 0.3, 99.0};
    EXPECT_NEAR(diam(3, p, 2, 0.5, kUpper.data(), kLower.data()),
                std::pow(2.0, 0.4) * std::pow(4.0, 0.6), 1e-12);
}

TEST_F(Diam, UnreachedFractionWarnsAndGivesTheCoarsestClassMean) {
    EXPECT_NEAR(diam(3, std::vector<double>{0, 0, 0}, 0.5, kUpper, kLower), std::sqrt(32.0), 1e-12);
    EXPECT_NE(errors().find("ERROR in: diam: improper representative diameter"), std::string::npos);
    EXPECT_EQ(diam(0, std::vector<double>{}, 0.5, kUpper, kLower), 0.0);
}

TEST_F(Diam, SpreadIsTheWeightedDeviationOfPhi) {
    // Half at 1 mm, half at 4 mm: phi 0 and 2, mean 1, deviation 1.
    EXPECT_NEAR(diam_sig(2, std::vector<double>{0.5, 0.5}, std::vector<double>{1.0, 4.0}), 1.0,
                1e-6);
    EXPECT_EQ(diam_sig(0, std::vector<double>{}, std::vector<double>{}), 0.0);
}

}  // namespace
