// The sediment sub-steps of a flow step: a failed sub-step puts the state of
// the start of the step back and the step is repeated with shorter
// sub-steps, within limits; the saved state is the whole sediment state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "run/sediment_sub_steps.hpp"
#include "sediment/sed_step.hpp"
#include "support/units.hpp"

using namespace zephra;
namespace fs = std::filesystem;

namespace {

template <class A>
bool same(const A& a, const A& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

class SubSteps : public zephra_test::RunFilesFixture {
protected:
    SubSteps() : RunFilesFixture("sub_steps", Files::errors) {}
};

TEST_F(SubSteps, AFailedSubStepRepeatsTheStepWithTwiceAsMany) {
    std::vector<double> taken;
    int restores = 0;
    // The first sub-step of the first try fails; shorter ones succeed.
    const std::int32_t status = run_sediment_sub_steps(
        2, 1.0, 5.0,
        [&](double dts) {
            taken.push_back(dts);
            return taken.size() == 1 ? kSedStepFailed : 0;
        },
        [&] { ++restores; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(taken, (std::vector<double>{0.5, 0.25, 0.25, 0.25, 0.25}));
    const auto err = lines_of("t_ERR.DAT");
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[err.size() - 2],
              "ERROR in: time_loop: sediment sub-step failed; the step is repeated with "
              "sub-steps: tt,n = ");
}

TEST_F(SubSteps, AStepThatKeepsFailingEndsTheRun) {
    struct Case {
        const char* name;
        int n;
        double dt;
        int restores;  // repetitions before the end
    };
    // Failing for ever: ends after the last allowed repetition, or when the
    // repetition would go below the shortest sub-step.
    const Case cases[] = {{"repeated", 1, 1.0, kMaxSedimentSplits},
                          {"shortest", 1, 1.5e-8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int restores = 0;
        const zephra_test::StopResult r = zephra_test::run_to_stop([&] {
            run_sediment_sub_steps(
                c.n, c.dt, 7.0, [](double) { return kSedStepFailed; }, [&] { ++restores; });
        });
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(restores, c.restores);
        EXPECT_NE(r.screen.find("sediment did not converge; tt,dt = "), std::string::npos);
    }
}

// Through a run: the state saved before a step's sediment and put back after
// it is the state before the step, array for array.
TEST(SedimentState, RestoreUndoesTheSubStepsOfAStep) {
    const fs::path dir = zephra_test::test_scratch_dir("sed_restore");
    fs::copy_file(std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/sediment_input/case.dat",
                  dir / "case.dat");
    reset_state();
    {
        zephra::Run run;
        run.open((dir / "case.dat").string());
        ASSERT_TRUE(run.step());  // the first step sets the sediment state up
        const ModelState& s = state();
        const auto conc = s.conc;
        const auto bottom = s.bottom;
        const auto pn = s.pn;
        const auto cum = s.cum_ss_mat;
        const auto sumin = s.sumin;
        save_sediment_state();
        run.step();
        ASSERT_FALSE(same(s.sumin, sumin));  // the step moved sediment
        restore_sediment_state();
        EXPECT_TRUE(same(s.conc, conc));
        EXPECT_TRUE(same(s.bottom, bottom));
        EXPECT_TRUE(same(s.pn, pn));
        EXPECT_TRUE(same(s.cum_ss_mat, cum));
        EXPECT_TRUE(same(s.sumin, sumin));
        run.close();
    }
    units().close_all();
    reset_state();
    fs::remove_all(dir);
}

}  // namespace
