// The geometry step over several rivers: each river adjusted by its own
// method, a failure in one river only a warning for the others.
#include <gtest/gtest.h>

#include <vector>

#include "bed/adjust_geometry.hpp"
#include "bed/section_fixture.hpp"
#include "bed/vertical_adjust.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

class AdjustGeometry : public SectionFixture {};

// River 1 (sections 1, 2) adjusts directly and fails to place its volume in
// its last section 2 (warning); river 2 (section 3) minimizes and still runs.  The
// new elevations are in bottom, each equal to its direct adjustment.
TEST_F(AdjustGeometry, WarningInOneRiverDoesNotEndTheNextRiversMinimization) {
    river(3, 4);
    ModelState& s = state();
    s.nriv = 2;
    s.locriv.allocate(2), s.nsta.allocate(2), s.nstube.allocate(2), s.minimize.allocate(2);
    s.wfrac.allocate(2);
    s.locriv(1) = 1, s.nsta(1) = 2, s.locriv(2) = 3, s.nsta(2) = 1;
    s.nstube(1) = s.nstube(2) = 1;
    s.minimize(2) = 1;
    s.wfrac(1) = s.wfrac(2) = 1.0;
    zact(2, 1) = 0.01, zact(1, 1) = zact(3, 1) = 10.0;
    dvol_bed(1, 1) = 30.0, dvol_bed(2, 1) = 1000.0, dvol_bed(3, 1) = 30.0;

    // Expected: each section adjusted on its own in mode 0.
    std::vector<std::vector<double>> expect;
    for (int i = 1; i <= 3; ++i) {
        std::vector<double> z(column(s.bottom, i).begin(), column(s.bottom, i).end());
        std::int32_t st = 0;
        vertical_adjust_of_state(i == 3 ? 2 : 1, i, 1, 0, xc_prop(i), z, zact, dvol_bed, frac_main,
                                 st);
        expect.push_back(z);
    }
    adjust_geometry_of_state(12.0, xc_prop, zact, dvol_bed, frac_main, {});
    for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(s.bottom(k, i), expect[i - 1][k - 1]);
    EXPECT_DOUBLE_EQ(s.bottom(2, 2), -0.01);
    EXPECT_TRUE(reported("ssolve:  failure of vertical_adjust sub, time and xc = "));
    EXPECT_EQ(errors().size(), 2u);
}

}  // namespace
