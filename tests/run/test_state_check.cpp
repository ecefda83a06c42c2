// The finiteness check of the state after a step: every checked array, one
// value at a time, ends the run with what and where.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/model_state.hpp"
#include "run/state_check.hpp"

namespace {

using namespace zephra;

class StateCheck : public zephra_test::RunFilesFixture {
protected:
    StateCheck() : RunFilesFixture("state_check", Files::errors) {}
};

TEST_F(StateCheck, EveryCheckedArrayIsReportedWithItsSection) {
    zephra_test::allocate_model({.nriv = 1, .nxc = 3, .maxpts = 2, .maxtube = 2, .maxnts = 3,
                                 .maxlay = 2, .nf = 2});
    ModelState& s = state();
    s.locriv(1) = 1, s.nsta(1) = 3;
    FArray<hyd_prop4, 1> xc_prop(3);
    for (const CheckedArray& a : checked_arrays()) {
        SCOPED_TRACE(a.what);
        const std::span<const double> v = a.values(s);
        ASSERT_FALSE(v.empty());
        // The last value of the array: its section is found from its place.
        double& last = const_cast<double&>(v.back());
        last = std::numeric_limits<double>::quiet_NaN();
        const std::string screen =
            zephra_test::expect_stop([&] { check_state_finite(xc_prop, "sediment step", 4, 2.5); });
        EXPECT_NE(screen.find(std::string("the solution is not finite after the sediment step "
                                          "(time step 4): ") +
                              a.what + " at cross section 3 of river 1"),
                  std::string::npos)
            << screen;
        last = 0.0;
    }
    // Nothing left that is not finite: no report.
    check_state_finite(xc_prop, "sediment step", 4, 2.5);
}

}  // namespace
