// The sediment sub-steps of a flow step: a failed sub-step puts the state of
// the start of the step back and the step is repeated with shorter
// sub-steps, within limits; the saved state is the whole sediment state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "run/sediment_sub_steps.hpp"
#include "model/run_scratch.hpp"
#include "sediment/sed_step.hpp"
#include "transport/erosion_vel.hpp"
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

namespace {

// The two-river sediment case with its lines changed by (old, new) pairs.
fs::path sediment_case(const fs::path& dir,
                       const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> lines = zephra_test::read_lines(
        std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/sediment_input/case.dat");
    for (const auto& [from, to] : changes)
        for (std::string& l : lines)
            if (l == from) {
                l = to;
                break;
            }
    std::ofstream(dir / "case.dat") << zephra_test::join_lines(lines);
    return dir / "case.dat";
}

// Under floodplain option 2 the sediment step keeps the first tube's point
// weights of the erodible band through the geometry update.
TEST(SedimentState, FloodplainWeightsSurviveTheGeometryUpdate) {
    const fs::path dir = zephra_test::test_scratch_dir("sed_fp2");
    const fs::path file = sediment_case(dir, {{"YFP 0", "YFP 2"}});
    reset_state();
    {
        zephra::Run run;
        run.open(file.string());
        while (run.step()) {
        }
        const ModelState& s = state();
        ASSERT_EQ(s.floodplain_option, 2);
        for (int i = 1; i <= s.nxc; ++i) {
            if (s.npt(i) == 0) continue;
            double weights = 0.0;
            for (int p = 1; p <= s.npt(i); ++p) weights += s.wpm(p, i, 1);
            EXPECT_GT(weights, 0.0) << "section " << i;
        }
        run.close();
    }
    units().close_all();
    reset_state();
    fs::remove_all(dir);
}

// The cohesive case with a single fine class consolidates its deposits once
// more than 48 hours have passed, not before, and only then: the
// compaction of the next sub-steps is not counted again.
TEST(SedimentState, ASingleCohesiveClassConsolidates) {
    const fs::path dir = zephra_test::test_scratch_dir("sed_cohesive");
    std::vector<std::string> lines = zephra_test::read_lines(
        std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/sediment_input/case.dat");
    const std::string river1 =
        "CS1 1 5\nCSD 0.1 0.2 1.0 0.5\nCSD 0.1 0.3 1.0 1.0\n"
        "CE0\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\n"
        "CER 0.2 2 0.6 4\nCF1 0 0 0 0 0 0 0 0\nCSC 500 1600 1000 24\n"
        "CDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 310 410 510";
    const std::string river2 =
        "CSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\n"
        "CSD 0.1 0.2 1 0.5\nCE2 400 0\nCER 1 2 3 4 5 6 7 8\nCER 1 2 3 4 5 6 7 8\n"
        "CF0 4\nCSC 500 1600 1000 12\nCD0\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& l = lines[k];
        if (l == "YSG 0.0625 0.125 0") l = "YSG 0.004 0.03 0";  // the one fine class
        else if (l == "YTM 2.0 0 0.0 0.0 1 2026 1 1 0.0") l = "YTM 60.0 0 0.0 0.0 1 2026 1 1 0.0";
        else if (l == "YDT 0.0 1.0 2.0 2.0 1") l = "YDT 0.0 2.0 2.0 2.0 1";
        else if (l == "RST 100") l = river1 + "\nRST 100";
        else if (l == "SA0") lines[k + 5] += "\n" + river2;
    }
    std::ofstream(dir / "case.dat") << zephra_test::join_lines(lines);
    reset_state();
    {
        zephra::Run run;
        run.open((dir / "case.dat").string());
        while (run.step()) {
        }
        run.close();
    }
    units().close_all();
    reset_state();
    // The last column of the volume file: the compaction of each section.
    // (The last block is written twice, at the end of the loop and as the
    // final output: blocks before it are compared.)
    double at30 = 0.0, at52 = 0.0, at58 = 0.0;
    for (const std::string& line : zephra_test::read_lines(dir / "case_OUT_Volume.DAT")) {
        if (line.empty() || line[0] == '#' || line.find(',') != std::string::npos) continue;
        const double t = std::stod(line);
        const double ct = std::abs(std::stod(line.substr(line.find_last_of(' ') + 1)));
        if (t == 30.0) at30 += ct;
        if (t == 52.0) at52 += ct;
        if (t == 58.0) at58 += ct;
    }
    EXPECT_EQ(at30, 0.0);
    EXPECT_GT(at52, 1.0);
    EXPECT_NEAR(at58, at52, 1e-9 * at52);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// A repeated step must be able to run the consolidation that the failed one
// ran: the clock goes back with the state.
TEST(SedimentState, TheConsolidationClockGoesBackWithTheState) {
    reset_state();
    ConsolidationClock& clock = run_scratch().area<ConsolidationClock>();
    clock = {.started = true, .last_update = 2.0};
    save_sediment_state();
    clock.last_update = 50.0;
    restore_sediment_state();
    EXPECT_EQ(run_scratch().area<ConsolidationClock>().last_update, 2.0);
    reset_state();
}

}  // namespace
