// The time loop's schedule: which step writes which output, the progress
// meter, the HEC-RAS export names and times, the rating-curve runs, and the
// refusal of the parts of the model this version does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "run/output_schedule.hpp"
#include "run/rating_curves.hpp"
#include "run/time_loop.hpp"

using namespace zephra;

namespace {

// Times (hours, rounded to 1e-9) at which each periodic output is written,
// and the start times of the steps before which the rating curves are
// computed, for a run of constant dt from 0 to t_end.
struct Schedule {
    std::vector<double> results, series, plots, rating;
};

double rounded(double t) { return std::round(t * 1e9) / 1e9; }

Schedule simulate(double dt, double out_int1, double out_int2, double t_end) {
    Schedule got;
    OutputSchedule s;
    double tt = 0.0;
    start_output_schedule(s, tt);
    bool first = true;
    for (;;) {
        // The initial outputs leave out_done at 1 through the first step.
        const std::int32_t out_done_before = first ? 1 : 0;
        std::int32_t out_done = out_done_before;
        if (first || results_due_after_step(s, tt, dt, out_int1)) got.rating.push_back(rounded(tt));
        first = false;
        tt += dt;
        const OutputsDue due = periodic_outputs_due(s, tt, out_int1, out_int2, out_done);
        if (due.results) got.results.push_back(rounded(tt));
        if (due.series) got.series.push_back(rounded(tt));
        if (due.plots) got.plots.push_back(rounded(tt));
        EXPECT_EQ(out_done, due.results ? 1 : out_done_before);
        if (tt > t_end - 1e-6) break;
    }
    return got;
}

using Times = std::vector<double>;

}  // namespace

TEST(OutputSchedule, ResultFilesTakeTheStepAndDeferTheSeriesAndPlots) {
    // Daily results with hourly steps: the time series and the plots, due at
    // the same times, follow one step later.
    Schedule got = simulate(1.0, 24.0, 24.0, 72.0);
    EXPECT_EQ(got.results, (Times{24, 48, 72}));
    EXPECT_EQ(got.series, (Times{25, 49}));
    EXPECT_EQ(got.plots, (Times{25, 49}));
    EXPECT_EQ(got.rating, (Times{0, 23, 47, 71}));

    // Plots every 48 h: the time series keeps 24 h.
    got = simulate(1.0, 24.0, 48.0, 100.0);
    EXPECT_EQ(got.results, (Times{24, 48, 72, 96}));
    EXPECT_EQ(got.series, (Times{25, 49, 73, 97}));
    EXPECT_EQ(got.plots, (Times{49, 97}));

    // An interval that does not divide the step keeps its own rhythm: the
    // last output time moves on by the interval, not to the time reached.
    got = simulate(0.75, 1.0, 1000.0, 6.0);
    EXPECT_EQ(got.results, (Times{1.5, 2.25, 3.0, 4.5, 5.25, 6.0}));
    EXPECT_TRUE(got.series.empty());

    // Nothing periodic in the first step, even when due.
    got = simulate(1.0, 1.0, 1.0, 3.0);
    EXPECT_EQ(got.results, (Times{2, 3}));
    EXPECT_TRUE(got.series.empty());
}

TEST(ProgressMeter, FillsExactlyEightyColumns) {
    struct Case {
        double t_start, t_end, dt;
    };
    const Case cases[] = {{0, 1, 1},     {0, 7, 1},      {0, 80, 1},   {0, 81, 1},
                          {0, 1000, 1},  {5, 5.5, 0.5},  {0, 24, 0.7}, {0, 10, 3},
                          {0, 0, 1},     {2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t_start << " to " << c.t_end << " by " << c.dt);
        ProgressMeter meter;
        std::string line;
        double tt = c.t_start;
        bool first = true;
        for (;;) {
            const std::string part = meter.step(tt, c.t_start, c.t_end, 0);
            if (c.t_end == c.t_start) {
                EXPECT_EQ(part, "");
            } else if (first) {
                EXPECT_EQ(part.size(), 1u);
            }
            first = false;
            line += part;
            ASSERT_LE(line.size(), 80u);
            tt += c.dt;
            if (tt > c.t_end - 1e-6) break;
        }
        line += meter.finish();
        EXPECT_EQ(line, std::string(80, '#'));
        EXPECT_EQ(meter.finish(), "");  // already full
    }
}

TEST(ProgressMeter, HalfwayAndFailedSteps) {
    ProgressMeter meter;
    std::string line;
    for (int k = 0; k <= 5; ++k) line += meter.step(2.0 * k, 0.0, 20.0, k == 5 ? 1 : 0);
    // The step that starts at half the period brings the line to 41; its
    // flow failed, so its symbols are "f".
    EXPECT_EQ(line, std::string(33, '#') + std::string(8, 'f'));
    // The completion repeats the last step's symbol.
    EXPECT_EQ(meter.finish(), std::string(39, 'f'));
}

TEST(RasExport, OneExportPerStepFromTheNextTime) {
    FFixed<double, 15> times{};
    times(1) = 10.0;
    times(2) = 10.5;
    times(3) = 11.0;
    int k = 0;
    std::vector<double> made;
    for (double tt = 9.5 + 1.0; tt < 15.0; tt += 1.0)
        if (ras_export_due(k, 3, times, tt)) {
            ++k;
            made.push_back(tt);
        }
    EXPECT_EQ(made, (std::vector<double>{10.5, 11.5, 12.5}));
}

TEST(RasExport, FileNameKeepsTheWholeBaseName) {
    EXPECT_EQ(ras_file_name("case1_HEC_RAS_GEOMETRY", 1), "case1_HEC_RAS_GEOMETRY.g01");
    // A blank inside the base name no longer cuts the name short, so runs
    // "my run" and "my" do not write the same files.
    EXPECT_EQ(ras_file_name("my run_HEC_RAS_GEOMETRY   ", 12), "my run_HEC_RAS_GEOMETRY.g12");
    const std::string long_base(120, 'x');
    EXPECT_EQ(ras_file_name(long_base + "_HEC_RAS_GEOMETRY", 3),
              long_base + "_HEC_RAS_GEOMETRY.g03");
    EXPECT_EQ(ras_file_name("   ", 1), "");
}

// --- Rating-curve runs and the refusals, on a small state ----------------

class TimeLoopState : public zephra_test::RunFilesFixture {
protected:
    TimeLoopState() : RunFilesFixture("tl", Files::errors) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        // Two rivers of three sections, two laterals allowed per river.
        zephra_test::allocate_model({.nriv = 2, .nxc = 8, .maxpts = 4, .maxarea = 1, .maxnbp = 1,
            .maxtube = 1, .maxnts = 3, .nibc_total = 2});
        ModelState& s = state();
        for (int r = 1; r <= 2; ++r) {
            s.nsta(r) = 3;
            s.locriv(r) = 1 + (r - 1) * 4;
        }
    }
    std::vector<std::string> errors() { return lines_of("t_ERR.DAT"); }
};

TEST_F(TimeLoopState, RatingRunsOfEachRiver) {
    ModelState& s = state();
    // River 1: stations at 300, 200, 100 with two flows; river 2: none, and
    // a lateral inflow of its own that must survive the rating runs.
    s.num_station_rating_curve(1) = 3;
    s.num_flows_rating_curve(1) = 2;
    const double station[3] = {300, 200, 100};
    const double flows[3][2] = {{10, 20}, {12, 25}, {15, 31}};
    for (int j = 1; j <= 3; ++j) {
        s.rating_curve_station(j, 1) = station[j - 1];
        for (int m = 1; m <= 2; ++m) s.rating_curve_flows(j, m, 1) = flows[j - 1][m - 1];
    }
    s.us_bc(2).bc_type = zephra::bc_code::junction;
    s.us_bc(2).npts = 1;
    s.us_bc(2).jriv(1) = 1;
    s.nkqf(2) = 1;
    s.nqf(1, 2) = 2;
    s.x1qf(1, 2) = 50;
    s.x2qf(1, 2) = 60;
    s.t3(2, 1, 2) = 5;
    s.st3(1, 1, 2) = 1.5;
    s.st3(2, 1, 2) = 2.5;

    EXPECT_EQ(rating_curve_runs(), 2);
    RatingCurveArrays a;
    allocate_rating_arrays(a);
    EXPECT_EQ(a.nlat, 2);
    fill_rating_run(a, 2);

    EXPECT_EQ(a.us_bc_tmp(1).bc_type, 2);
    EXPECT_EQ(a.us_bc_tmp(1).npts, 1);
    EXPECT_EQ(a.us_bc_tmp(1).ytab(1), 20.0);
    ASSERT_EQ(a.nkqf_tmp(1), 2);
    const double x1[2] = {200 - 0.10000000149011612, 100 - 0.10000000149011612};
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(a.nqf_tmp(j, 1), 1);
        EXPECT_EQ(a.x1qf_tmp(j, 1), x1[j - 1]);
        EXPECT_EQ(a.x2qf_tmp(j, 1), station[j]);
        EXPECT_EQ(a.t3_tmp(1, j, 1), 0.0);
    }
    EXPECT_EQ(a.st3_tmp(1, 1, 1), 5.0);
    EXPECT_EQ(a.st3_tmp(1, 2, 1), 6.0);

    // River 2 keeps its junction and its lateral.
    EXPECT_FALSE(rating_river_in_run(2, 1));
    EXPECT_EQ(a.us_bc_tmp(2).bc_type, 0);
    EXPECT_EQ(a.us_bc_tmp(2).jriv(1), 1);
    EXPECT_EQ(a.nkqf_tmp(2), 1);
    EXPECT_EQ(a.x2qf_tmp(1, 2), 60.0);
    EXPECT_EQ(a.st3_tmp(2, 1, 2), 2.5);

    // River 1 without stations: river 2's own curves still run (the count is
    // no longer river 1's), and river 1 keeps its own inflow.
    s.num_station_rating_curve(1) = 0;
    s.num_flows_rating_curve(1) = 0;
    s.num_station_rating_curve(2) = 1;
    s.num_flows_rating_curve(2) = 3;
    s.us_bc(1).bc_type = zephra::bc_code::flow;
    s.us_bc(1).npts = 1;
    s.us_bc(1).ytab(1) = 7.0;
    EXPECT_EQ(rating_curve_runs(), 3);
    fill_rating_run(a, 3);
    EXPECT_EQ(a.us_bc_tmp(1).ytab(1), 7.0);
    EXPECT_EQ(a.nkqf_tmp(2), 0);
    EXPECT_TRUE(rating_river_in_run(2, 3));
    EXPECT_FALSE(rating_river_in_run(2, 4));

    // No YCP record anywhere: no run.
    s.num_station_rating_curve(2) = 0;
    EXPECT_EQ(rating_curve_runs(), 0);
}

TEST_F(TimeLoopState, MoreStationsThanLateralsWidenTheRatingTables) {
    ModelState& s = state();
    s.num_station_rating_curve(2) = 5;
    s.num_flows_rating_curve(2) = 1;
    RatingCurveArrays a;
    allocate_rating_arrays(a);
    EXPECT_EQ(a.nlat, 4);
    EXPECT_EQ(a.t3_tmp.extent(2), 4);
}

TEST(OutputSchedule, NeverMoreBlocksThanSteps) {
    // Output intervals of zero or far below the step: one block per step at
    // most, whatever the intervals ask for.
    for (const double interval : {0.0, 1e-9, -5.0}) {
        const Schedule got = simulate(1.0, interval, interval, 50.0);
        EXPECT_LE(got.results.size(), 50u) << interval;
        EXPECT_LE(got.series.size() + got.plots.size(), 2 * 50u) << interval;
    }
}
