// Base-level change and dredging on a small model state: the 24-hour rule,
// the boundary data each condition type moves, bedrock moving with the bed,
// and the trapezoidal cut made once per dredging time.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bed/base_level.hpp"
#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "e2e/run_util.hpp"
#include "model/model_state.hpp"

namespace {

using namespace zephra;

constexpr double kYear = 8766.0;  // hours

// One river of three sections of six points, flat at 100, with a stage
// series at its second section and a weir at its downstream end.
class BaseLevel : public zephra_test::RunFilesFixture {
protected:
    BaseLevel() : RunFilesFixture("base_level") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        zephra_test::allocate_model({.nriv = 1, .nxc = 3, .maxpts = 6, .maxnts = 3,
                                     .nibc_total = 1, .maxlay = 2, .nf = 1});
        ModelState& s = state();
        s.locriv(1) = 1;
        s.nsta(1) = 3;
        const double sta[6] = {35, 45, 50, 55, 57, 65};
        for (int i = 1; i <= 3; ++i) {
            s.npt(i) = 6;
            for (int p = 1; p <= 6; ++p) {
                s.crosloc(p, i) = sta[p - 1];
                s.bottom(p, i) = 100.0;
            }
            s.base_rate(i) = 1.0;
        }
        s.t_start = 0.0;
        s.xc_id(2) = 1;
        s.in_bc(1).bc_type = 1;
        s.in_bc(1).ytab.fill(101.0);
        s.ds_bc(1).bc_type = 4;
        s.ds_bc(1).coef(1) = 100.0;
    }
    void step(double tt) { base_level_of_state(bl_state_, tt); }
    std::int32_t bl_state_ = 0;
};

TEST_F(BaseLevel, ChangeAppliedOnlyPast24HoursForAllTheTimeElapsed) {
    ModelState& s = state();
    for (int h = 0; h <= 24; ++h) step(h);
    EXPECT_EQ(s.bottom(3, 2), 100.0);
    step(25);
    EXPECT_DOUBLE_EQ(s.bottom(1, 1), 100.0 + 25.0 / kYear);
    EXPECT_DOUBLE_EQ(s.in_bc(1).ytab(3), 101.0 + 25.0 / kYear);
    // The clock restarts at 25: the next change comes at 50 and covers 25 h.
    for (int h = 26; h <= 49; ++h) step(h);
    EXPECT_DOUBLE_EQ(s.bottom(6, 3), 100.0 + 25.0 / kYear);
    step(50);
    EXPECT_NEAR(s.bottom(6, 3), 100.0 + 50.0 / kYear, 1e-12);
    EXPECT_NEAR(s.ds_bc(1).coef(1), 100.0 + 50.0 / kYear, 1e-12);
}

TEST_F(BaseLevel, StepsOf36HoursAndBedrockWithTheBed) {
    ModelState& s = state();
    s.bed_rock(2).l_rock = true;
    s.bed_rock(2).rock_z.fill(98.0);
    step(0.0);
    step(36.0);
    EXPECT_DOUBLE_EQ(s.bottom(2, 2), 100.0 + 36.0 / kYear);
    EXPECT_DOUBLE_EQ(s.bed_rock(2).rock_z(4), 98.0 + 36.0 / kYear);
    EXPECT_DOUBLE_EQ(s.bed_rock(1).rock_z(4), 0.0);
    step(72.0);
    EXPECT_NEAR(s.bottom(2, 2), 100.0 + 72.0 / kYear, 1e-12);
}

// Which data of a boundary condition move, by type: a rate of -0.5 per
// year over one year lowers each of them from 100 to 99.5.
TEST_F(BaseLevel, BoundaryDataMovedByType) {
    struct Case {
        int type;
        bool internal;
        double (*read)(ModelState&);  // one value, or the sum of two
        double want;
    };
    auto ds_ytab = [](ModelState& s) { return s.ds_bc(1).ytab(2); };
    auto in_ytab = [](ModelState& s) { return s.in_bc(1).ytab(1); };
    const Case cases[] = {
        {1, false, ds_ytab, 99.5},
        {3, false, ds_ytab, 99.5},
        {4, false, [](ModelState& s) { return s.ds_bc(1).coef(1); }, 99.5},
        {9, false, [](ModelState& s) { return s.ds_bc(1).coef(3); }, 99.5},
        {9, false, [](ModelState& s) { return s.ds_bc(1).coef(1); }, 100.0},
        {11, false, [](ModelState& s) { return s.ds_bc2(1).ytab(3); }, 99.5},
        {12, false, [](ModelState& s) { return s.ds_bc(1).ytab2(1) + s.ds_bc2(1).xtab(2); },
         199.0},
        {12, false, ds_ytab, 99.5},
        {2, false, ds_ytab, 100.0},  // a flow series keeps its values
        {0, false, ds_ytab, 100.0},
        {3, true, in_ytab, 99.5},
        {4, true, [](ModelState& s) { return s.in_bc(1).coef(1); }, 99.5},
        {8, true, [](ModelState& s) { return s.in_bc(1).coef(4); }, 99.5},
        {8, true, [](ModelState& s) { return s.in_bc(1).coef(1); }, 100.0},
        // Normal depth has no elevation data and does not stop the run.
        {5, true, in_ytab, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.internal ? " internal" : " downstream"));
        ModelState& s = state();
        for (int i = 1; i <= 3; ++i) s.base_rate(i) = -0.5;
        for (series_type* b : {&s.ds_bc(1), &s.ds_bc2(1), &s.in_bc(1)}) {
            b->ytab.fill(100.0);
            b->ytab2.fill(100.0);
            b->xtab.fill(100.0);
            b->coef.fill(100.0);
            b->bc_type = 0;
        }
        (c.internal ? s.in_bc(1) : s.ds_bc(1)).bc_type = c.type;
        run_scratch().reset();
        bl_state_ = 0;
        step(0.0);
        step(kYear);
        EXPECT_NEAR(c.read(s), c.want, 1e-12);
        EXPECT_NEAR(s.bottom(1, 3), 99.5, 1e-12);
        s.bottom.fill(100.0);
    }
}

TEST_F(BaseLevel, UnknownConditionTypesStopTheRun) {
    ModelState& s = state();
    s.in_bc(1).bc_type = 7;
    step(0.0);
    std::string screen = zephra_test::expect_stop([&] { step(25.0); });
    EXPECT_NE(screen.find("no such internal b.c.: id ="), std::string::npos) << screen;

    run_scratch().reset();
    bl_state_ = 0;
    s.in_bc(1).bc_type = 1;
    s.ds_bc(1).bc_type = 10;
    step(0.0);
    screen = zephra_test::expect_stop([&] { step(25.0); });
    EXPECT_NE(screen.find("no such ds b.c."), std::string::npos) << screen;
}

// Width 10, slope 2, bottom 95, centre 50 on a bed at 100: points within 5
// of the centre go to 95, the point at 57 to 95 + (7 - 5)/2 = 96, those at
// 35 and 65 stay (the cut is at 100 there).
TEST_F(BaseLevel, DredgingCutsToTheTrapezoidOncePerTime) {
    ModelState& s = state();
    for (int i = 1; i <= 3; ++i) s.base_rate(i) = 0.0;
    dredge_record& d = s.dredge(2);
    d.l_dredge = true;
    d.dredge_z = 95.0;
    d.dredge_sta = 50.0;
    d.dredge_width = 10.0;
    d.dredge_slope = 2.0;
    d.ndredge = 3;
    d.dredge_t(1) = 0.1;
    d.dredge_t(2) = 0.2;
    d.dredge_t(3) = 0.3;
    const double want[6] = {100.0, 95.0, 95.0, 95.0, 96.0, 100.0};
    // Three times already passed: one event per call, then none.
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        s.bottom(2, 2) = 100.0;
        s.bottom(5, 2) = 100.0;
        step(1.0);
        const bool cut = call <= 3;
        EXPECT_EQ(s.bottom(2, 2), cut ? 95.0 : 100.0);
        EXPECT_EQ(s.bottom(5, 2), cut ? 96.0 : 100.0);
    }
    for (int p : {1, 3, 4, 6}) EXPECT_EQ(s.bottom(p, 2), want[p - 1]) << p;
    EXPECT_EQ(s.bottom(3, 1), 100.0);  // other sections untouched

    // A point already below the cut keeps its elevation; vertical walls cut
    // only within the bottom width.
    run_scratch().reset();
    bl_state_ = 0;
    s.bottom.fill(100.0);
    s.bottom(3, 2) = 90.0;
    d.dredge_slope = 0.0;
    d.ndredge = 1;
    step(1.0);
    EXPECT_EQ(s.bottom(3, 2), 90.0);
    EXPECT_EQ(s.bottom(4, 2), 95.0);
    EXPECT_EQ(s.bottom(5, 2), 100.0);
}

}  // namespace

namespace {

// The case of tests/cases/steady_base_level through the program: its bed
// falls 0.01 per hour and the change is applied at the steps that start at
// 36, 72 and 108 hours, 0.36 each time.  The mean bed of an output row is
// that after the step; the water surface is the one solved at the step's
// start, so it follows one step later.
TEST(BaseLevelRun, ProfileShowsBedAndStageMovedAfterEachApplication) {
    const auto dir = zephra_test::scratch_dir("base_level_run");
    std::filesystem::copy_file(
        std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/steady_base_level/case.dat",
        dir / "case.dat", std::filesystem::copy_options::overwrite_existing);
    const auto r = zephra_test::run_zephra(dir, "case.dat");
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos);

    struct Row {
        double t;
        int xc;
        double zba, z;
    };
    const Row want[] = {
        {36.0, 3, 102.5, 101.686695},  {48.0, 3, 102.14, 101.686695},
        {60.0, 3, 102.14, 101.326695}, {84.0, 1, 101.98, 101.526695},
        {96.0, 3, 101.78, 100.966695}, {120.0, 3, 101.42, 100.966695},
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : zephra_test::read_lines(dir / "case_OUT_Profile.DAT")) {
        if (line.empty() || line[0] == '#' || line.find(',') != std::string::npos)
            continue;
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string w; in >> w;) f.push_back(w);
        if (f.size() > 10) rows.push_back(f);
    }
    for (const Row& w : want) {
        SCOPED_TRACE(std::to_string(w.t) + " section " + std::to_string(w.xc));
        bool found = false;
        for (const auto& f : rows)
            if (std::stod(f[0]) == w.t && std::stoi(f[3]) == w.xc) {
                found = true;
                EXPECT_NEAR(std::stod(f[9]), w.zba, 1e-6);
                EXPECT_NEAR(std::stod(f[8]), w.z, 1e-6);
            }
        EXPECT_TRUE(found);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
