// Grain roughness from the bed gradation.
#include <gtest/gtest.h>

#include <cmath>

#include "bed/roughness_change.hpp"
#include "common/run_files.hpp"
#include "model/run_scratch.hpp"

namespace {

using namespace zephra;

class RoughnessChange : public zephra_test::RunFilesFixture {
protected:
    RoughnessChange() : RunFilesFixture("roughness", Files::errors) {}
};

TEST_F(RoughnessChange, StricklerFormOfThePercentileDiameter) {
    // Two rivers of one section of four points, one class of 0.5 to 2 mm:
    // d50 = 1 mm.  River 1 by D50 over points 2 to 3, river 2 "FIXED".
    FArray<std::int32_t, 1> nsta(2), nstube(2), locriv(2), npt(2), lower(2), upper(2);
    FArray<std::string, 1> method(2);
    FArray<double, 1> factor(2), dlower(1), dupper(1);
    FArray<double, 2> rr(4, 2);
    FArray<double, 3> frac(2, 1, 1);
    for (int r = 1; r <= 2; ++r) {
        nsta(r) = 1, nstube(r) = 1, locriv(r) = r, npt(r) = 4, lower(r) = 1, upper(r) = 3;
        factor(r) = 1.0;
        frac(r, 1, 1) = 1.0;
    }
    method(1) = "D50     ";
    method(2) = "FIXED   ";
    dlower(1) = 0.5;
    dupper(1) = 2.0;
    rr = 0.01;
    rr(3, 1) = 0.035;
    auto call = [&] {
        roughness_change(0.0, 0.0, 2, nsta, nstube, locriv, 2, 1, 4, 1, npt, method, factor, dlower,
                         dupper, rr, frac, lower, upper);
    };
    call();
    const double n = 0.039417 * std::pow(1e-3, 0.1666667);
    EXPECT_NEAR(n, 0.012465, 1e-6);
    EXPECT_NEAR(rr(2, 1), n, 1e-12);
    EXPECT_EQ(rr(3, 1), 0.035);  // the initial roughness is the floor
    EXPECT_EQ(rr(1, 1), 0.01);   // outside the point range
    EXPECT_EQ(rr(4, 1), 0.01);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(rr(k, 2), 0.01);  // "FIXED"

    // A finer bed later (d50 0.05 mm, n about 0.0076): the floor is the
    // first call's roughness, 0.01, not the value the point has now.
    dupper(1) = 0.1, dlower(1) = 0.025;
    call();
    EXPECT_EQ(rr(2, 1), 0.01);
    method(1) = "D60     ";
    zephra_test::expect_stop(call);
    EXPECT_NE(file_text("t_ERR.DAT").find(" no such roughness method, jj ="), std::string::npos);
}

}  // namespace
