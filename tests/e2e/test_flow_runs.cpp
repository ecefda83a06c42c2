// Whole flow runs checked against hand values read back from the profile
// file: a steep reach whose steady solution must stand at critical depth,
// the times within a step at which the unsteady solver reads its boundary
// series and the state from which it starts, and the water a steady step
// left dry reports lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/channel_case.hpp"  // input_number
#include "common/prismatic_channel.hpp"
#include "result_rows.hpp"
#include "run_util.hpp"
#include "water_made.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Profile columns.
constexpr std::size_t kXt = 4, kQ = 5, kQlat = 6, kZb = 7, kZ = 8, kTopw = 11, kHydrad = 12,
                      kVel = 13, kVol = 22;

// Critical depth of a trapezoid with 1:1 sides and bottom width b carrying
// q (SI): Q²B = gA³.
double trapezoid_critical_depth(double b, double q) {
    double lo = 1e-4, hi = 20.0;
    for (int k = 0; k < 200; ++k) {
        const double y = 0.5 * (lo + hi);
        const double area = (b + y) * y, top = b + 2.0 * y;
        (q * q * top > 9.81 * area * area * area ? lo : hi) = y;
    }
    return 0.5 * (lo + hi);
}

// A series of (time, value) rows as the input gives it: linear between
// rows, the end rows' values beyond them.
double series_at(const std::vector<std::pair<double, double>>& rows, double t) {
    if (t <= rows.front().first) return rows.front().second;
    for (std::size_t k = 1; k < rows.size(); ++k)
        if (t <= rows[k].first) {
            const auto [t0, v0] = rows[k - 1];
            const auto [t1, v1] = rows[k];
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    return rows.back().second;
}

}  // namespace

// Slope 0.02, n 0.015, 50 m3/s: normal depth lies far below critical
// depth, so the energy equation has no subcritical solution and every
// trial water surface must be raised to the section's critical depth.  The
// section narrows from 20 m at station 500 to 10 m at station 0.
TEST(SteadyRun, SteepNarrowingReachStandsAtCriticalDepth) {
    const auto dir = stage_case("steady_steep_narrowing", "steep");
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);

    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    ASSERT_EQ(rows.size(), 2u * 6u);  // the blocks of the start and of the end
    for (const Row& row : rows) {
        const double xt = val(row, kXt), zb = val(row, kZb), z = val(row, kZ);
        SCOPED_TRACE("t " + row[0] + " xt " + row[kXt]);
        EXPECT_NEAR(val(row, kQ), 50.0, 1e-9);
        EXPECT_NEAR(zb, 100.0 + 0.02 * xt, 1e-9);
        const double yc = trapezoid_critical_depth(10.0 + xt / 50.0, 50.0);
        EXPECT_GT(z, zb);
        EXPECT_GE(z - zb, yc - 1e-3) << "below critical depth";
        EXPECT_NEAR(z - zb, yc, 2e-3);
    }
    fs::remove_all(dir);
}

// A step runs from tt to tt + dt and its results carry tt + dt.  The
// upstream discharge series is read at tt - dt/2, the lateral inflow at
// tt: the first section's discharge in the block of time T is the U02
// series at T - 1.5 dt, and the lateral inflow of the block (qlatf summed
// over its sections) the LFD series at T - dt.  Ramps make any other time
// show.
TEST(UnsteadyRun, BoundarySeriesAreReadHalfAStepBeforeTheStepStart) {
    const std::vector<std::pair<double, double>> inflow{
        {0.0, 50.0}, {2.0, 50.0}, {12.0, 150.0}, {100.0, 150.0}};
    const std::vector<std::pair<double, double>> lateral{
        {0.0, 0.0}, {4.0, 0.0}, {8.0, 20.0}, {100.0, 20.0}};
    struct Case {
        int method;
        double dt;
    };
    for (const Case c : {Case{2, 1.0}, Case{3, 0.5}, Case{4, 0.25}}) {
        SCOPED_TRACE("method " + std::to_string(c.method) + ", step " + std::to_string(c.dt));
        const auto dir = stage_case(
            "unsteady_inflow_ramp", "ramp",
            {{"YSL 2 0 0.001 0.6 1.0 1 1 1",
              "YSL " + std::to_string(c.method) + " 0 0.001 0.6 1.0 1 1 1"},
             {"YDT 0.0 1.0 1.0 1.0", "YDT 0.0 " + std::to_string(c.dt) + " 1.0 1.0"}});
        const auto r = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, r);

        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto times = times_of(rows);
        ASSERT_GE(times.size(), 15u);
        for (const double t : times) {
            if (t == 0.0) continue;
            SCOPED_TRACE("t " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), 5u);
            EXPECT_NEAR(val(block.front(), kQ), series_at(inflow, t - 1.5 * c.dt), 1e-6);
            double qlat = 0.0;
            for (const Row& row : block) qlat += val(row, kQlat);
            EXPECT_NEAR(qlat, series_at(lateral, t - c.dt), 1e-6);
        }
        fs::remove_all(dir);
    }
}

// The start-time block of an unsteady run shows the initial steady
// profile; the run itself starts from the XIN values where they apply.  A
// constant 50 m3/s: with XIN discharges of 0 and water surfaces below the
// bed no section takes its XIN values, and the water passed at the last
// section equals the inflow.  With every XIN water surface 0.5 m above the
// steady profile (discharge 50 m3/s) the start-time block is the same, but
// the extra water drains out during the run: what leaves the river beyond
// what enters is the volume of the raised surface over the control volumes
// of all five sections, worked out here from the trapezoids.
TEST(UnsteadyRun, StartsFromTheXinStateWhichTheStartBlockDoesNotShow) {
    const std::map<std::string, std::string> constant{
        {"U02 12.0 150.0", "U02 12.0 50.0"}, {"U02 100.0 150.0", "U02 100.0 50.0"},
        {"LFD 8.0 20.0", "LFD 8.0 0.0"}, {"LFD 100.0 20.0", "LFD 100.0 0.0"}};
    constexpr double kEnd = 16.0, kRaise = 0.5;
    const std::vector<double> control{250.0, 500.0, 500.0, 500.0, 250.0};
    auto passed = [](const std::vector<Row>& end) {  // out - in
        return val(end.back(), kVol) - val(end.front(), kVol);
    };

    const auto dir = stage_case("unsteady_inflow_ramp", "xin_steady", constant);
    expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    const auto start = block_at(rows, 0.0);
    ASSERT_EQ(start.size(), 5u);
    const auto end = block_at(rows, kEnd);
    ASSERT_EQ(end.size(), 5u);
    EXPECT_NEAR(val(end.front(), kVol), 50.0 * 3600.0 * kEnd, 1e-3);
    EXPECT_LT(std::abs(passed(end)), 1e-4 * val(end.front(), kVol));

    // The surveyed sections S1 to S3 are every other row of the block.
    auto raised = constant;
    for (int k = 1; k <= 3; ++k) {
        const Row& row = start[static_cast<std::size_t>(2 * (k - 1))];
        ASSERT_EQ(row[2], "S" + std::to_string(k));
        raised["XIN S" + std::to_string(k) + " 0.0 0.0"] =
            "XIN S" + std::to_string(k) + " " + std::to_string(val(row, kZ) + kRaise) + " 50.0";
    }
    const auto dir2 = stage_case("unsteady_inflow_ramp", "xin_raised", raised);
    expect_clean_end(dir2, run_zephra(dir2, "-e case.dat"));
    const auto rows2 = data_rows(dir2 / "case_OUT_Profile.DAT");
    EXPECT_EQ(block_at(rows2, 0.0), start);

    // Interpolated sections take the XIN surfaces interpolated between
    // their neighbours.
    double volume = 0.0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const std::size_t a = i - i % 2, b = std::min<std::size_t>(a + 2, 4);
        const double w = i % 2 == 0 ? 0.0 : 0.5;
        const double z_xin = (1.0 - w) * val(start[a], kZ) + w * val(start[b], kZ) + kRaise;
        const double zb = val(start[i], kZb);
        auto area = [&](double z) { return (20.0 + (z - zb)) * (z - zb); };
        volume += (area(z_xin) - area(val(start[i], kZ))) * control[i];
    }
    EXPECT_NEAR(passed(block_at(rows2, kEnd)), volume, 1e-3 * volume);
    fs::remove_all(dir);
    fs::remove_all(dir2);
}

// In an unsteady run a section's discharge is the flow that enters its
// control volume from upstream; the last section of a river reports the
// river's outflow instead, in the profile and in the time series, and
// counts it in its passed volume, under each unsteady method.  A pool
// drained by a prescribed 40 m3/s with 5 m3/s flowing in: its outlet used
// to show 22.5 m3/s, the flow between its two sections, every hour.  The
// first step takes the D02 row of -0.025 h, so 40 m3/s leave from the
// start.
TEST(UnsteadyRun, TheLastSectionReportsTheRiversOutflow) {
    for (const int method : {2, 3, 4}) {
        SCOPED_TRACE("method " + std::to_string(method));
        const auto dir =
            stage_case("unsteady_pool_outflow", "pool_outflow",
                       {{"YSL 2 0 0.0001 0.6 1.0 1 1 1",
                         "YSL " + std::to_string(method) + " 0 0.0001 0.6 1.0 1 1 1"}});
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto times = times_of(rows);
        ASSERT_EQ(times.size(), 7u);
        for (const double t : times) {
            SCOPED_TRACE("t " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), 2u);
            EXPECT_NEAR(val(block[0], kQ), 5.0, 1e-7);
            EXPECT_NEAR(val(block[1], kQ), t == 0.0 ? 5.0 : 40.0, 1e-7);
            EXPECT_NEAR(val(block[0], kVol), 5.0 * 3600.0 * t, 1e-4);
            EXPECT_NEAR(val(block[1], kVol), 40.0 * 3600.0 * t, 1e-3);
        }

        // Time series: t, then q, z, zba, conc of slots 1 and 2.
        const auto series = data_rows(dir / "case_OUT_TimeSeries.DAT");
        ASSERT_GE(series.size(), 6u);
        for (const Row& row : series) {
            SCOPED_TRACE("t " + row[0]);
            ASSERT_EQ(row.size(), 9u);
            EXPECT_NEAR(val(row, 1), 5.0, 1e-5);
            EXPECT_NEAR(val(row, 5), val(row, 0) == 0.0 ? 5.0 : 40.0, 1e-5);
        }
        fs::remove_all(dir);
    }
}

// A stage series at a river's outlet (D01) is approached in an unsteady run,
// not imposed: each step sets the outflow from the state at the step's
// start.  A step of about the last section's control length over its wave
// speed sqrt(g A/B) holds the stage within about a centimetre, half of it
// within a few millimetres; a longer step overshoots it.  An estuary 20 km
// long (21 sections 1 km apart, a level bed at 100 m, 200 m wide at the bed
// with 2:1 sides, n 0.025, 10 m3/s from the river) under a tide of 1.5 m
// about 105 m (a 12 h period, rows every 0.25 h): the mouth's control
// length of 500 m over its wave speed of 6.84 m/s at mean water is 73 s
// (0.020 h).  Measured at the mouth over the second tide, high and low
// water against +-1.5 m: +1.5039 and -1.5012 m with 0.01 h steps, +1.5107
// and -1.5038 m with 0.02 h, +1.814 and -1.591 m with 0.1 h.
TEST(UnsteadyRun, AnOutletStageSeriesIsHeldOnlyWithStepsShortAgainstItsWave) {
    constexpr double kMean = 105.0, kAmplitude = 1.5, kPeriod = 12.0;
    struct Case {
        double dt;                   // s
        double least_off, most_off;  // m, the mouth's high or low water beyond the tide's
    } cases[] = {
        {36.0, 0.0, 0.005},
        {72.0, 0.0, 0.015},
        {360.0, 0.25, 0.40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.dt) + " s");
        PrismaticChannel estuary;
        estuary.sections = 21;
        estuary.dx = 1000.0;
        estuary.bed_width = 200.0;
        estuary.height = 10.0;
        estuary.n = 0.025;
        estuary.slope = 0.0;
        estuary.isolve = 2;
        estuary.dt = c.dt;
        estuary.t_end = 24.0;
        estuary.out = 0.05;
        estuary.series = 21;
        estuary.inflow = 10.0;
        estuary.ramp = 0.0;
        estuary.wet = kMean - 100.0;
        estuary.outlet = "DFB 1";
        for (int k = 0; k <= 100; ++k) {
            const double t = 0.25 * k;
            estuary.outlet +=
                "\nD01 " + input_number(t) + " " +
                input_number(kMean + kAmplitude * std::sin(2.0 * std::numbers::pi * t / kPeriod));
        }
        const auto dir = scratch_dir("estuary");
        std::ofstream(dir / "case.dat") << prismatic_channel_text(estuary);
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));

        // The mouth over the second tide: high water at 15 h, low at 21 h.
        double high = -1e30, low = 1e30;
        int blocks = 0;
        for (const Row& row : data_rows(dir / "case_OUT_Profile.DAT")) {
            if (row.at(3) != "21" || val(row, 0) < 12.0) continue;
            high = std::max(high, val(row, kZ));
            low = std::min(low, val(row, kZ));
            ++blocks;
        }
        ASSERT_GE(blocks, 120);  // every 0.05 h, or every step where longer
        const double off = std::max(std::abs(high - (kMean + kAmplitude)),
                                    std::abs(low - (kMean - kAmplitude)));
        EXPECT_GE(off, c.least_off) << "high water " << high << ", low water " << low;
        EXPECT_LE(off, c.most_off) << "high water " << high << ", low water " << low;
        fs::remove_all(dir);
    }
}

// A reservoir's release (type 12) is the outflow its last section reports.
// The pool (108 m) stands above the rule's highest stage (107 m) for the
// first 3 hours: the release ramps from 50 m3/s by 2.5 m3/s a 0.05 h step
// up to the largest release, 200 m3/s at 3 h, and the passed volume is the
// sum of the step releases.
TEST(UnsteadyRun, AReservoirReportsItsRelease) {
    const auto dir = stage_case("unsteady_reservoir", "reservoir_release");
    expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    double passed = 0.0;
    for (int step = 1; step <= 60; ++step) {
        passed += 180.0 * std::min(50.0 + 2.5 * step, 200.0);
        if (step % 20 != 0) continue;
        const double t = step / 20;
        SCOPED_TRACE("t " + std::to_string(t));
        const Row outlet = block_at(rows, t).back();
        ASSERT_EQ(outlet[2], "R3");
        EXPECT_NEAR(val(outlet, kQ), 50.0 + 50.0 * t, 1e-6);
        EXPECT_NEAR(val(outlet, kVol), passed, 1e-2);
    }
    fs::remove_all(dir);
}

// A reservoir's bands of a day (DLA) hold from midnight to midnight: the
// step that starts at midnight takes the new day's, whatever the round-off
// of the sum of steps.  The smallest release is 10 m3/s on 1 August (day
// 213) and 30 on 3 August, 20 on the day between; the pool stands below the
// rule's lowest stage, so the release is the day's smallest, reached at
// once (a rate of 1,000 m3/s an hour).  With 0.05 h steps the step meant to
// start at 48 h started at 47.99999999999941 h and the release changed a
// step late (at 24 h the sum fell on the hour).
TEST(UnsteadyRun, AReservoirsDayBandsSwitchAtMidnight) {
    std::string text =
        "YTT DLA bands over three days\nYSL 2 0 0.0001 0.6 1.0 1 1 1\n"
        "YTM 72.0 0 0.0 0.0 1 2026 8 1 0.0\nYDT 0.0 STEP STEP STEP\nUFB 2\nU02 0.0 50.0\n"
        "U02 100.0 50.0\nDFB 12\nD12 1000.0 1.0E6 0.0\nDLA 213 120.0 125.0 10.0 200.0\n"
        "DLA 215 120.0 125.0 30.0 200.0\nINF 0\nLNF 0\n";
    for (const auto& [id, x, bed] : {std::tuple{"R1", 4000, 100.0}, std::tuple{"R2", 2000, 99.5},
                                      std::tuple{"R3", 0, 99.0}}) {
        const std::string at = std::to_string(x), b = input_number(bed),
                          top = input_number(bed + 15.0);
        text += std::string("XIN ") + id + " 108.0 50.0\nXST " + at +
                " 0.0 0.0 0.0 " + (x > 0 ? "3" : "0") + " 0 0.0\nXSP 0 " + top + " 30.0 " + b +
                " 330.0 " + b + " 360.0 " + top + "\nXRH 0 0.035\nXOX 0 360.0\nXFL 0.1 0.3\n" +
                "XSL 0.0 " + at + " 360.0 " + at + "\n";
    }
    text += "END\n";
    for (const double step : {0.05, 0.25}) {
        SCOPED_TRACE(::testing::Message() << step << " h steps");
        const auto dir = scratch_dir("day_bands");
        std::string in = text;
        for (std::size_t k; (k = in.find("STEP")) != std::string::npos;)
            in.replace(k, 4, input_number(step));
        std::ofstream(dir / "case.dat") << in;
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        // The release of the block that ends the step from each time.
        const auto release = [&](double from) {
            const std::vector<Row> b = block_at(rows, from + step);
            return b.empty() ? -1.0 : val(b.back(), kQ);
        };
        EXPECT_NEAR(release(24.0 - step), 10.0, 1e-6);
        EXPECT_NEAR(release(24.0), 20.0, 1e-6);
        EXPECT_NEAR(release(36.0), 20.0, 1e-6);  // not interpolated within the day
        EXPECT_NEAR(release(48.0 - step), 20.0, 1e-6);
        EXPECT_NEAR(release(48.0), 30.0, 1e-6);
        fs::remove_all(dir);
    }
}

namespace {

// Volume of water between two blocks of a river's sections: each section's
// flow area (a trapezoid of bed width `bed` and sides running `side` across
// per unit of rise, 1:1 by default) times its control length.
double storage(const std::vector<Row>& block, double bed, const std::vector<double>& control,
               double side = 1.0) {
    double v = 0.0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double d = val(block[i], kZ) - val(block[i], kZb);
        v += (bed + side * d) * d * control[i];
    }
    return v;
}

}  // namespace

// The water balance of an unsteady run from its results: what passed the
// first section less what passed the last one is the storage gained, but
// for the time weighting of the scheme, (1 - theta) dt times the change of
// inflow less the change of outflow since the start (0 once the flows are
// back where they started).  A pool drained at its outlet (its stage falls
// 6.6 m) and a reach through which a flood rises from 50 to 150 m3/s over a
// rating outlet: it closes within 1.2 m3 at every block, measured (the
// storage changes by up to 753,000 and 77,500 m3).  Before the last section
// reported the outflow the pool's balance was 60,000 m3 off an hour.
TEST(UnsteadyRun, TheWaterBalanceOfTheResultsCloses) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> lines;
        double bed, dt;
        std::vector<double> control;
    } cases[] = {
        {"unsteady_pool_outflow", {}, 100.0, 0.05, {500.0, 500.0}},
        {"unsteady_inflow_ramp",
         {{"LFD 8.0 20.0", "LFD 8.0 0.0"}, {"LFD 100.0 20.0", "LFD 100.0 0.0"}},
         20.0,
         1.0,
         {250.0, 500.0, 500.0, 500.0, 250.0}},
    };
    constexpr double kTheta = 0.6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = stage_case(c.name, "balance", c.lines);
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto start = block_at(rows, 0.0);
        const auto times = times_of(rows);
        ASSERT_GE(times.size(), 7u);
        double largest = 0.0;
        for (const double t : times) {
            SCOPED_TRACE("t " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), c.control.size());
            const double passed = val(block.front(), kVol) - val(block.back(), kVol);
            const double gained =
                storage(block, c.bed, c.control) - storage(start, c.bed, c.control);
            const double weighting =
                (1.0 - kTheta) * 3600.0 * c.dt *
                ((val(block.front(), kQ) - val(start.front(), kQ)) -
                 (val(block.back(), kQ) - val(start.back(), kQ)));
            EXPECT_NEAR(passed - gained, weighting, 3.0);
            largest = std::max(largest, std::abs(gained));
        }
        EXPECT_GT(largest, 7.0e4);
        fs::remove_all(dir);
    }
}

namespace {

// The pool of a reservoir drained at its outlet: five sections 500 m apart,
// 200 m wide at the bed, sides rising 15 m over 10 m, n 0.03, bed slope
// 0.0002 down to 100 m at the outlet, the pool at 103 m with 50 m3/s
// passing (the case tests/cases/unsteady_reservoir_drain).  The inflow
// rises to 150 m3/s at 1.5 h and falls to 10 m3/s from 6 h to 6.5 h; the
// rules (August: the inflow inside the band 102.5 to 103.3 m, the largest
// release of 200 m3/s above it, 20 m3/s per hour) raise the release to
// 189 m3/s and keep it above 150 m3/s while the pool runs out.  Values in
// SI units, written in feet when the case is English.
struct DrainingPool {
    bool english = false;
    int method = 2;
    double theta = 0.6;
    double dt = 0.025;  // h

    double length(double v) const { return english ? v / 0.3048 : v; }
    double discharge(double q) const { return english ? q / (0.3048 * 0.3048 * 0.3048) : q; }
    std::string text() const {
        zephra_test::PrismaticChannel c;
        c.english = english;
        c.sections = 5;
        c.dx = 500.0;
        c.bed_width = 200.0;
        c.side = 10.0 / 15.0;
        c.height = 15.0;
        c.n = 0.03;
        c.slope = 0.0002;
        c.isolve = method;
        c.theta = theta;
        c.tolerance = length(0.0001);
        c.dt = 3600.0 * dt;
        c.month = 8;
        c.t_end = 12.0;
        c.out = 0.125;
        c.series_out = dt;
        c.series = 5;
        c.inflow_rows = {{0.0, 50.0}, {1.5, 150.0}, {6.0, 150.0}, {6.5, 10.0}, {100.0, 10.0}};
        c.outlet = "DFB 12\nD12 " + c.discharge(20.0) + " 0.0 0.0\nDLA 1 " + c.length(102.5) +
                   " " + c.length(103.3) + " " + c.discharge(20.0) + " " + c.discharge(200.0);
        c.pool = 103.0;
        c.pool_sections = 5;
        return zephra_test::prismatic_channel_text(c);
    }
};

}  // namespace

// An outlet releases no more water than its pool holds.  The rules would
// keep the release above 150 m3/s while the pool runs out at the outlet;
// the release used to be limited only by what the last section held above a flow area
// of 10 at the start of the step, which the time weighting of the scheme
// and the inflow falling within the step outran: the last section ran dry
// and the run ended as diverged at 8.725 h, the release still 155 m3/s.
// Now the last section keeps water (at least 10 m2 and, as the pool
// empties, the area at which its inflow passes it at critical depth), the
// release falls to what arrives, and the run goes on to 12 h, its water
// balance closed: in SI and English units, with longer steps, fully
// implicit and with the upwind-weighted method.
TEST(UnsteadyRun, AReservoirReleasesNoMoreThanItsPoolHolds) {
    struct Case {
        const char* what;
        DrainingPool pool;
    } cases[] = {
        {"the case", {}},
        {"English units", {.english = true}},
        {"steps of 0.05 h", {.dt = 0.05}},
        {"steps of 0.2 h", {.dt = 0.2}},
        {"fully implicit", {.theta = 1.0}},
        {"upwind-weighted", {.method = 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrainingPool& p = c.pool;
        const auto dir = scratch_dir("reservoir_drain");
        std::ofstream(dir / "case.dat") << p.text();
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto times = times_of(rows);
        ASSERT_NEAR(times.back(), 12.0, 1e-9);
        const auto start = block_at(rows, 0.0);
        const double bed = p.length(200.0), side = 10.0 / 15.0;
        const std::vector<double> control = {p.length(250.0), p.length(500.0), p.length(500.0),
                                             p.length(500.0), p.length(250.0)};
        double largest = 0.0, off_balance = 0.0, least_area = 1e30;
        for (const double t : times) {
            SCOPED_TRACE("t " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), 5u);
            const Row& outlet = block.back();
            const double release = val(outlet, kQ);
            largest = std::max(largest, release);
            EXPECT_GE(release, 0.0);
            EXPECT_LE(release, p.discharge(200.0) * (1.0 + 1e-9));
            const double d = val(outlet, kZ) - val(outlet, kZb);
            least_area = std::min(least_area, (bed + side * d) * d);
            // What passed the first section less what passed the last one
            // is the storage gained, but for the time weighting.
            const double passed = val(block.front(), kVol) - val(outlet, kVol);
            const double gained =
                storage(block, bed, control, side) - storage(start, bed, control, side);
            const double weighting = (1.0 - p.theta) * 3600.0 * p.dt *
                                     ((val(block.front(), kQ) - val(start.front(), kQ)) -
                                      (release - val(start.back(), kQ)));
            off_balance = std::max(off_balance, std::abs(passed - gained - weighting));
        }
        // The rules' release climbed to 189 m3/s (190 with steps of 0.2 h),
        // and the pool ran out: at the end the release is what arrives
        // (10 m3/s), below the 20 m3/s the rules ask for.
        EXPECT_GT(largest, p.discharge(185.0));
        EXPECT_LT(val(block_at(rows, 12.0).back(), kQ), p.discharge(20.0));
        // The last section kept water: at least 10 m2 (107.6 ft2) of flow
        // area; it was drawn down to 12.6 to 14.9 m2, measured.
        EXPECT_GE(least_area, p.length(p.length(10.0)));
        EXPECT_LT(least_area, p.length(p.length(20.0)));
        // The balance closes within 0.24 m3 at every block, measured; the
        // pool held 1,130,000 m3 at the start.
        EXPECT_LT(off_balance, p.length(p.length(p.length(1.0))));
        std::filesystem::remove_all(dir);
    }
}

namespace {

// The lines of the input reference's one-river case (section 13).
std::vector<std::string> reference_case() {
    std::vector<std::string> lines;
    int fences = -1;  // -1: before the section
    for (const std::string& line :
         read_lines(fs::path(ZEPHRA_SOURCE_DIR) / "docs" / "input.md")) {
        if (fences < 0) {
            if (line.rfind("## 13.", 0) == 0) fences = 0;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            if (++fences == 2) break;
            continue;
        }
        if (fences == 1) lines.push_back(line);
    }
    return lines;
}

// Runs that blow up without ever ceasing to be finite end as diverged, at
// the step that made the state no river can have, with the advice of a
// shorter step; the result blocks written before stay whole.
// - The unsteady example with steps far too long for the reach (6 h,
//   longer than the flood takes to cross the whole network) under the
//   upwind-weighted method: a water surface of 505 km and 2.3e9 ft3/s by
//   hour 48 under NORMAL TERMINATION before; now it ends in the step from
//   30 h, where 2.6e6 ft3/s pass a section faster than 140 m/s.
// - The reference's one-river case run unsteady with its 1 h steps: its
//   outlet ran dry at 16 h passing 84 m3/s at 3.8e5 m/s (2.5e11 m/s and a
//   friction slope of 1.4e34 by 18 h), under NORMAL TERMINATION before;
//   the message says that the outlet drew on a river that had drained.
// Each report is preceded by where and when the river last ran dry.
TEST(UnsteadyRun, ABlownUpSolutionEndsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::map<std::string, std::string> replace;  // by key
        std::size_t sections;
        double last_block, tt, xc;
        double metre;  // in the run's unit
        const char* why = " (water passing a cross section faster than 140 m/s, or with no flow "
                          "area)";
    };
    std::vector<std::string> example =
        read_lines(fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "unsteady" / "case.dat");
    const Case cases[] = {
        {"long_steps", example,
         {{"YSL", "YSL 4 0 0.01 0.6 1.0 0 1 0"}, {"YDT", "YDT 0.0 6.0 6.0 6.0"}}, 27, 30.0,
         30.0, 6.0, 1.0 / 0.3048},
        {"reference_unsteady", reference_case(), {{"YSL", "YSL 2 0 0.001 0.6 1.0 1 1 1"}}, 4,
         12.0, 15.0, 4.0, 1.0,
         " (the outlet of a river that has drained let out more water than its last cross "
         "section held, faster than 140 m/s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.input.size(), 30u);
        const auto dir = scratch_dir(c.name);
        {
            std::ofstream out(dir / "case.dat");
            for (std::string line : c.input) {
                const auto it = c.replace.find(line.substr(0, 3));
                out << (it == c.replace.end() ? line : it->second) << "\n";
            }
        }
        const auto r = run_zephra(dir, "-e case.dat");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
        const auto errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(errors.size(), 7u) << r.screen;
        // Where the river ran dry before, and when.
        EXPECT_EQ(errors[2],
                  "ERROR in: unsteady_flow: river 1 ran dry at a cross section before the "
                  "solution diverged (continuity asked it for more water than it held); last "
                  "time (h) and xc =");
        double when = -1.0, dry = 0.0;
        ASSERT_EQ(std::sscanf(errors[3].c_str(), " %lf , %lf", &when, &dry), 2) << errors[3];
        EXPECT_GE(when, 0.0);
        EXPECT_LE(when, c.tt);
        EXPECT_GE(dry, 1.0);
        EXPECT_LE(dry, double(c.sections));
        EXPECT_EQ(errors[4], std::string("ERROR in: unsteady_flow: the solution diverged") +
                                 c.why + "; a shorter time step may help, tt, xc =");
        double tt = 0.0, xc = 0.0;
        ASSERT_EQ(std::sscanf(errors[5].c_str(), " %lf , %lf", &tt, &xc), 2) << errors[5];
        EXPECT_EQ(tt, c.tt);
        EXPECT_EQ(xc, c.xc);
        EXPECT_EQ(errors[6], " ....TERMINATING PROGRAM....");
        // The blocks written before are whole, every one within the bounds.
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.size() % c.sections, 0u);
        EXPECT_EQ(times_of(rows).back(), c.last_block);
        for (const Row& row : rows) {
            EXPECT_LT(val(row, kZ) - val(row, kZb), 1000.0 * c.metre);
            EXPECT_LT(std::abs(val(row, kVel)), 140.0 * c.metre);
        }
    }
}

}  // namespace

// The method, theta and step on a flood down 8 miles of river: 17
// trapezoidal sections 804.67 m apart, 27.4 m wide at the bed with 2:1
// sides 5 m high, n 0.035, slope 0.003; the inflow rises from 56.6 m3/s at
// 6 h to 226.5 m3/s at 12 h and falls back by 24 h.
// - Steps of 6 h, longer than the flood takes to cross the reach: the
//   centred method, whose inertia fades out towards critical flow, runs to
//   its end and flattens the peak (to 188 m3/s, measured); the
//   upwind-diffused and upwind-weighted methods, which keep the inertia,
//   end as diverged in the step from 30 h.
// - A theta of 0.5 or less makes no linear solution (an explicit update):
//   the flood ends as diverged within the first hour (in the step from
//   0.2 h, measured), where 0.55 runs to its end with 3 min steps and
//   passes the peak nearly whole (223 m3/s).
TEST(UnsteadyRun, LongStepsAndAnExplicitWeightEndAFloodAsDiverged) {
    struct Case {
        const char* what;
        int method;
        double theta, dt;  // -, s
        double ends_by;    // h: the latest step start at which it breaks down; 0 runs to its end
        double least_peak = 0.0, most_peak = 0.0;  // m3/s, the outflow peak of a normal end
    } cases[] = {
        {"centred, 6 h", 2, 0.6, 21600.0, 0.0, 150.0, 200.0},
        {"upwind-diffused, 6 h", 3, 0.6, 21600.0, 30.0},
        {"upwind-weighted, 6 h", 4, 0.6, 21600.0, 30.0},
        {"centred, theta 0.5, 3 min", 2, 0.5, 180.0, 1.0},
        {"centred, theta 0.55, 3 min", 2, 0.55, 180.0, 0.0, 215.0, 226.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zephra_test::PrismaticChannel river;
        river.sections = 17;
        river.dx = 804.67;
        river.bed_width = 27.4;
        river.height = 5.0;
        river.slope = 0.003;
        river.isolve = c.method;
        river.theta = c.theta;
        river.dt = c.dt;
        river.t_end = 36.0;
        river.out = std::max(0.25, c.dt / 3600.0);
        river.series = 17;
        river.inflow_rows = {{0.0, 56.6}, {6.0, 56.6}, {12.0, 226.5}, {24.0, 56.6}, {100.0, 56.6}};
        const auto dir = scratch_dir("methods");
        std::ofstream(dir / "case.dat") << zephra_test::prismatic_channel_text(river);
        const auto r = run_zephra(dir, "-e case.dat");
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        if (c.ends_by == 0.0) {
            expect_clean_end(dir, r);
            double peak = 0.0;
            for (const Row& row : rows)
                if (row.at(3) == "17") peak = std::max(peak, val(row, kQ));
            EXPECT_GE(peak, c.least_peak);
            EXPECT_LE(peak, c.most_peak);
        } else {
            EXPECT_EQ(r.exit_status, 1);
            const auto errors = read_lines(dir / "case_ERR.DAT");
            ASSERT_GE(errors.size(), 4u);
            const std::string& message = errors[errors.size() - 3];
            EXPECT_EQ(message.rfind("ERROR in: unsteady_flow: the solution diverged (", 0), 0u)
                << message;
            double tt = -1.0, xc = 0.0;
            ASSERT_EQ(std::sscanf(errors[errors.size() - 2].c_str(), " %lf , %lf", &tt, &xc), 2);
            EXPECT_LE(tt, c.ends_by);
            EXPECT_GE(tt, c.ends_by - 1.0);
        }
        fs::remove_all(dir);
    }
}

// Floods onto dry ground run to their end.  Water trickling through a
// section that has drained (the solver's discharge floor, or the least
// row of a rating drawing on a dry outlet: up to 0.5 m3/s here through
// areas of 1e-3 m2) is what a dry reach does, not a broken solution; each
// of these runs stopped at its first steps as diverged.  A flood down a
// dry channel (0 to 100 m3/s in 0.5 h) settles at the channel's normal
// depth; a dam break onto a dry or 5 cm deep bed runs its 120 s, its
// front entering dry sections faster than the bound without passing them
// (a bound on the larger of a section's inflow and outflow stops the
// English one).  The rating's least row draws on the dry outlet before the
// front arrives: that water is made, and reported (32 to 264 m3, 617 to
// 8,668 ft3), as the results show it.
TEST(UnsteadyRun, FloodsOntoDryGroundRunToTheirEnd) {
    struct Case {
        const char* name;
        zephra_test::PrismaticChannel c;
        bool normal;  // ends at the normal depth of the inflow
    };
    const auto flood = [](double slope, double theta, double dt, bool english) {
        zephra_test::PrismaticChannel c;
        c.slope = slope;
        c.theta = theta;
        c.dt = dt;
        c.english = english;
        c.out = dt / 3600.0;  // every step, for the water balance
        return c;
    };
    const auto dam = [](double wet, double slope, double dt, double deep, bool english) {
        zephra_test::PrismaticChannel c;
        c.english = english;
        c.sections = 201;
        c.dx = 10.0;
        c.side = 1.0;
        c.height = 25.0;
        c.n = 0.03;
        c.slope = slope;
        c.dt = dt;
        c.t_end = 120.0 / 3600.0;
        c.out = dt / 3600.0;  // every step, for the water balance
        c.series = 100;
        c.inflow = 0.0;
        c.least = 0.5;
        c.wet = wet;
        c.pool = c.bed(1) + deep;
        c.pool_sections = 60;
        return c;
    };
    const Case cases[] = {
        {"flood, theta 0.6, 10 s", flood(0.002, 0.6, 10.0, false), true},
        {"flood, theta 1.0, 30 s, English", flood(0.002, 1.0, 30.0, true), true},
        {"flood, theta 0.6, 30 s", flood(0.002, 0.6, 30.0, false), true},
        {"flood, steep, theta 0.6, 10 s, English", flood(0.02, 0.6, 10.0, true), true},
        {"dam break onto a dry bed", dam(0.0, 0.005, 0.25, 10.0, false), false},
        {"dam break 20 m deep onto a dry bed", dam(0.0, 0.002, 0.25, 20.0, false), false},
        {"dam break onto 5 cm, English", dam(0.05, 0.005, 0.5, 10.0, true), false},
        {"dam break onto 5 cm, 1 s steps, English", dam(0.05, 0.002, 1.0, 10.0, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = scratch_dir("dry_ground");
        std::ofstream(dir / "case.dat") << zephra_test::prismatic_channel_text(c.c);
        const auto r = run_zephra(dir, "-e case.dat");
        const std::vector<WaterMade> made = expect_end_making_water(dir, r, {1});
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(times_of(rows).back(), c.c.t_end, 1e-6);
        // The floods start from the start block, the dam breaks from their
        // pools: the water made from the first step's block on, which holds
        // all of it when none was made in the first step.
        const std::vector<double> times = times_of(rows);
        const double t0 = made.empty() || made[0].first == 0.0 ? times.front() : times.at(1);
        if (!made.empty() && (c.normal || made[0].first > 0.0))
            expect_made_agrees(made[0].volume,
                               prismatic_water_made(c.c, rows, t0, times.back()), c.c.english);
        const double metre = c.c.english ? 1.0 / zephra_test::kFoot : 1.0;
        for (const Row& row : rows) {
            EXPECT_TRUE(std::isfinite(val(row, kZ)));
            EXPECT_LT(val(row, kZ) - val(row, kZb), c.c.height * metre);
        }
        if (c.normal) {
            // The middle section, 3 h on: 3.0163 m at the gentle slope.
            const double yn = c.c.normal_depth(c.c.inflow, c.c.slope);
            int seen = 0;
            for (const Row& row : block_at(rows, c.c.t_end))
                if (val(row, 3) == c.c.series) {
                    EXPECT_NEAR((val(row, kZ) - val(row, kZb)) / metre, yn, 1e-4);
                    ++seen;
                }
            EXPECT_GE(seen, 1);
        }
        fs::remove_all(dir);
    }
}

// A flood running into a dry channel leaves sections at a film of water
// (less than 0.01 m2) with a discharge still passing them; q over the film
// gave speeds of 2.6e8 m/s and friction slopes of 1e28.  Every section
// shows the speed of the mean of the flows entering and leaving it over its
// flow area or 0.01 m2 (0.1076 ft2), whichever is larger, and Manning's
// friction slope of that speed at the hydraulic radius of that area; a dry
// section shows neither.  A section the step drained (asked for more water
// than it held, and emptied: its area below 1e-4 of the floor) shows the
// water passing it, as the divergence bound measures it: the lesser of the
// flows entering and leaving it where both run one way, none otherwise
// (the mean of a flow leaving a drained section is not water passing it:
// it showed 107 to 4,783 m/s); so does a section whose mean would be shown
// beyond the bound.  So no speed above the bound is shown.  The
// area of each section is read back from its hydraulic radius through the
// trapezoid's geometry.  Under every unsteady method.
TEST(UnsteadyRun, DrainedSectionsShowSpeedsOverAtLeastTheLeastArea) {
    struct Case {
        const char* name;
        double theta, dt;
        bool english;
        int isolve;
    };
    const Case cases[] = {
        {"theta 1.0, 30 s", 1.0, 30.0, false, 4},
        {"theta 1.0, 10 s, English", 1.0, 10.0, true, 4},
        {"theta 0.6, 10 s", 0.6, 10.0, false, 4},
        {"theta 1.0, 10 s, centred", 1.0, 10.0, false, 2},
        {"theta 1.0, 10 s, upwind-diffused, English", 1.0, 10.0, true, 3},
    };
    int dry = 0, drained = 0;  // sections that hold no water, or were emptied, over all the runs
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zephra_test::PrismaticChannel c;
        c.theta = k.theta;
        c.dt = k.dt;
        c.english = k.english;
        c.isolve = k.isolve;
        c.t_end = 1.0;
        c.out = c.dt / 3600.0;  // every step
        const auto dir = scratch_dir("film_speeds");
        std::ofstream(dir / "case.dat") << zephra_test::prismatic_channel_text(c);
        const auto r = run_zephra(dir, "-e case.dat");
        // The rating's least row draws on the dry outlet: water is made.
        expect_end_making_water(dir, r, {1});
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());

        const double metre = k.english ? 1.0 / zephra_test::kFoot : 1.0;
        const double floor = 0.01 * metre * metre;
        const double manning_k = k.english ? 1.486 : 1.0;
        const double b = c.bed_width * metre, slope_len = 2.0 * std::sqrt(1.0 + c.side * c.side);
        // The flow area of the trapezoid whose hydraulic radius is R.
        const auto area_of = [&](double R) {
            double lo = 0.0, hi = c.height * metre;
            for (int it = 0; it < 200; ++it) {
                const double y = 0.5 * (lo + hi);
                ((b + c.side * y) * y / (b + slope_len * y) < R ? lo : hi) = y;
            }
            const double y = 0.5 * (lo + hi);
            return (b + c.side * y) * y;
        };

        int films = 0, wet = 0;
        double fastest = 0.0;
        // Rows j and j + 1 of one block give the flows entering and leaving
        // section j's control volume; the last section's row gives the
        // river's outflow, so the section above it is the last one checked.
        for (std::size_t j = 0; j + 1 < rows.size(); ++j) {
            const Row& row = rows[j];
            const Row& below = rows[j + 1];
            const int xc = static_cast<int>(val(row, 3));
            if (val(below, 0) != val(row, 0) || val(below, 3) != xc + 1 || xc + 1 >= c.sections)
                continue;
            const double q_in = val(row, kQ), q_out = val(below, kQ);
            const double q = 0.5 * (q_in + q_out);
            const double vel = val(row, kVel), sf = val(row, 10), R = val(row, kHydrad);
            fastest = std::max(fastest, std::abs(vel) / metre);
            if (R == 0.0) {
                ++dry;
                EXPECT_EQ(vel, 0.0) << "t " << row[0] << " section " << xc;
                EXPECT_EQ(sf, 0.0) << "t " << row[0] << " section " << xc;
                continue;
            }
            const double A = area_of(R);
            const double measured = std::max(A, floor);
            (A < floor ? films : wet) += 1;
            const bool emptied = A < 1e-4 * floor;
            double expected = q / measured;
            if (emptied || std::abs(expected) > 140.0 * metre) {
                drained += emptied ? 1 : 0;
                const bool one_way = (q_in > 0.0 && q_out > 0.0) || (q_in < 0.0 && q_out < 0.0);
                expected = one_way ? std::copysign(std::min(std::abs(q_in), std::abs(q_out)), q_in) /
                                         floor
                                   : 0.0;
            }
            const double q_scale = std::max(std::abs(q_in), std::abs(q_out));
            EXPECT_NEAR(vel, expected, 2e-6 * q_scale / measured + 1e-12)
                << "t " << row[0] << " section " << xc << " area " << A;
            const double rf = R * measured / A;  // the film's hydraulic radius
            const double mv = expected * c.n / (manning_k * std::pow(rf, 2.0 / 3.0));
            EXPECT_NEAR(sf, mv * mv, 2e-5 * std::max(sf, mv * mv) + 1e-15)
                << "t " << row[0] << " section " << xc << " area " << A;
        }
        EXPECT_GE(films, 1);  // the case drains a section to a film
        EXPECT_GE(wet, 100);
        EXPECT_LE(fastest, 140.0);
        fs::remove_all(dir);
    }
    EXPECT_GE(dry, 1);
    EXPECT_GE(drained, 1);
}

// A section an unsteady run starts with a discharge but no water (its XIN
// water surface at or below its bed) starts dry and refills from its
// neighbours; the run goes on to its end.  Five sections 100 m apart of
// the prismatic channel carry 10 m3/s at normal depth (0.8397 m); the
// middle one starts at its bed, 0.5 m below it, or 1 mm above it, under
// each method, in 10 s and 30 s steps.  At every result block the water
// that entered at the first section less what left at the last one, less
// the time weighting of the scheme ((1 - theta) dt times the change of
// inflow less that of outflow), is the storage gained since the XIN state,
// the middle section empty (measured within 0.007 m3 of some 2,900 m3
// stored; from the steady profile the start-time block shows it would be
// 980 m3 off).  The middle section holds half the normal depth within 15
// steps and 95% of it within 40 (measured: 2 to 12 and 13 to 36); every
// speed shown stays below the divergence bound of 140 m/s (the refilling
// film shows up to 25.6 m/s), and after an hour the channel carries 10
// m3/s in uniform flow at the speed of that discharge over the area at its
// depth.  Such starts were refused at input.
TEST(UnsteadyRun, ASectionStartedDryWithFlowRefillsAndKeepsTheBalance) {
    struct Case {
        const char* name;
        int isolve;
        bool english;
        double height;  // m of the middle section's start surface above its bed
        double dt;      // s
    };
    const Case cases[] = {
        {"method 2, at the bed, 30 s", 2, false, 0.0, 30.0},
        {"method 3, at the bed, English, 10 s", 3, true, 0.0, 10.0},
        {"method 4, 0.5 m below the bed, 30 s", 4, false, -0.5, 30.0},
        {"method 2, 0.5 m below the bed, English, 10 s", 2, true, -0.5, 10.0},
        {"method 3, 1 mm above the bed, 10 s", 3, false, 0.001, 10.0},
    };
    constexpr double kQ10 = 10.0, kTheta = 0.6;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zephra_test::PrismaticChannel c;
        c.sections = 5;
        c.isolve = k.isolve;
        c.english = k.english;
        c.theta = kTheta;
        c.dt = k.dt;
        c.inflow = kQ10;
        c.ramp = 0.0;
        c.t_end = 1.0;
        c.out = c.dt / 3600.0;  // every step
        c.series = 3;
        c.wet = c.normal_depth(kQ10, c.slope);
        c.start_q = kQ10;
        c.start_heights = {{3, k.height}};
        const auto dir = scratch_dir("dry_start");
        std::ofstream(dir / "case.dat") << zephra_test::prismatic_channel_text(c);
        const auto r = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, r);
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto times = times_of(rows);
        ASSERT_GE(times.size(), 100u);
        EXPECT_NEAR(times.back(), c.t_end, 1e-6);

        // Metres per unit of the run's lengths, and the trapezoid's area.
        const double m = k.english ? zephra_test::kFoot : 1.0;
        const auto area = [&](double y) {
            y = std::max(y, 0.0);
            return (c.bed_width + c.side * y) * y;
        };
        const std::vector<double> control{50.0, 100.0, 100.0, 100.0, 50.0};
        double start = 0.0;  // m3 of the XIN state
        for (int i = 1; i <= 5; ++i)
            start += area(i == 3 ? k.height : c.wet) * control[static_cast<std::size_t>(i - 1)];

        int half = 0, most = 0;  // the steps by which the middle section refilled
        double fastest = 0.0, worst = 0.0;  // m/s; m3 of the balance
        for (const double t : times) {
            if (t == 0.0) continue;  // the steady profile, not the XIN state
            SCOPED_TRACE("t " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), 5u);
            double stored = 0.0;
            for (std::size_t i = 0; i < 5; ++i) {
                stored += area((val(block[i], kZ) - val(block[i], kZb)) * m) * control[i];
                const double vel = val(block[i], kVel) * m;
                ASSERT_TRUE(std::isfinite(vel));
                fastest = std::max(fastest, std::abs(vel));
            }
            const double m3 = m * m * m;
            const double passed = (val(block.front(), kVol) - val(block.back(), kVol)) * m3;
            const double weighting = (1.0 - kTheta) * c.dt *
                                     ((val(block.front(), kQ) * m3 - kQ10) -
                                      (val(block.back(), kQ) * m3 - kQ10));
            worst = std::max(worst, std::abs(passed - weighting - (stored - start)));

            const int step = static_cast<int>(std::lround(t * 3600.0 / c.dt));
            const double depth = (val(block[2], kZ) - val(block[2], kZb)) * m;
            if (half == 0 && depth >= 0.5 * c.wet) half = step;
            if (most == 0 && depth >= 0.95 * c.wet) most = step;
        }
        EXPECT_LT(worst, 0.05);
        EXPECT_GT(half, 0);
        EXPECT_LE(half, 15);
        EXPECT_GT(most, 0);
        EXPECT_LE(most, 40);
        EXPECT_LT(fastest, 140.0);

        // Uniform flow after an hour (the outlet's rating draws the last
        // sections down by up to 3 cm).
        const auto end = block_at(rows, c.t_end);
        ASSERT_EQ(end.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE("section " + std::to_string(i + 1));
            const double q = val(end[i], kQ) * m * m * m;
            const double depth = (val(end[i], kZ) - val(end[i], kZb)) * m;
            EXPECT_NEAR(q, kQ10, 1e-3);
            if (i < 3) {
                EXPECT_NEAR(depth, c.wet, 0.01);
            }
            EXPECT_NEAR(val(end[i], kVel) * m, q / area(depth), 1e-3);
        }
        fs::remove_all(dir);
    }
}

namespace {

struct Withdrawal {
    double x1, x2, q;  // reach and discharge (negative: taken out)
};

// The report of a lateral whose withdrawal the river could not meet.
std::string withdrawal_report(int k, int r) {
    return "ERROR in: lateralf: the withdrawal of lateral inflow " + std::to_string(k) +
           " of river " + std::to_string(r) +
           " could not be met in full (the river held less water than it takes); first time (h) "
           "and volume not taken (m3) =";
}

}  // namespace

// A withdrawal takes no more water than the river brings to it: a section
// keeps at least 1e-10 m3/s, the first section of a river and those below
// a junction included (a withdrawal there was taken from the discharge
// without the junction's share: none of it was taken, and at the first
// section the discharge turned negative).  What could not be taken is
// reported once per lateral at the end of the run, with the time it first
// fell short and the volume, shared in proportion among the laterals that
// withdraw at the section, summed over the sections a lateral spans.  The
// reference case's river carries 40, 80, 120 and 60 m3/s over 6 h each in
// 1 h steps (what 100 m3/s taken out leaves short: 60, 20, 0 and 40 m3/s,
// 2,592,000 m3 in all); the Y junction's main stem carries 50 m3/s over
// 24 h.  110 m3/s taken evenly from 1300 to 200 m fall on the control
// lengths of all four sections (from 1500 m: 50, 500, 500 and 50 m of it),
// 5, 50, 50 and 5 m3/s: short by 70, 30, 0 and 50 m3/s, 3,240,000 m3, of
// which the last section's share is 5 m3/s (324,000 m3).  The lateral flow
// of a section that takes water shows what it took, so that the results
// balance and the junction's share of the next step is what it passed (at
// the first section below a junction the withdrawal was taken in full from
// the second step on, and nothing was reported).  A section drained to
// 1e-10 m3/s at its bed shows its bed's width and no hydraulic radius or
// velocity (it showed those of the last wet profile); below the junction
// the drained main stem stands in its outlet's pool.
TEST(SteadyRun, AWithdrawalTakesNoMoreThanTheRiverBrings) {
    struct Case {
        const char* name;
        bool junction;  // the Y junction's main stem, else the reference case
        std::vector<Withdrawal> laterals;
        // Location of each section that takes water and the part of all
        // the laterals' withdrawal it takes.
        std::vector<std::pair<double, double>> takes;
        std::vector<double> volumes;  // not taken, per lateral (0: met)
    };
    const Case cases[] = {
        {"less than the river", false, {{1200.0, 800.0, -30.0}}, {{1000.0, 1.0}}, {0.0}},
        {"all of the river at its least", false, {{1200.0, 800.0, -40.0}}, {{1000.0, 1.0}},
         {0.0}},
        {"more than the river", false, {{1200.0, 800.0, -100.0}}, {{1000.0, 1.0}},
         {2592000.0}},
        {"more than the river at its first section", false, {{1500.0, 1300.0, -100.0}},
         {{1500.0, 1.0}}, {2592000.0}},
        {"two at one section, with an inflow", false,
         {{1200.0, 800.0, -60.0}, {1100.0, 900.0, -60.0}, {1150.0, 850.0, 20.0}},
         {{1000.0, 1.0}}, {1296000.0, 1296000.0, 0.0}},
        {"less than the river below a junction", true, {{550.0, 450.0, -20.0}}, {{500.0, 1.0}},
         {0.0}},
        {"more than the river below a junction", true, {{550.0, 450.0, -80.0}}, {{500.0, 1.0}},
         {30.0 * 24.0 * 3600.0}},
        {"more than the river at the first section below a junction", true,
         {{1000.0, 960.0, -80.0}}, {{1000.0, 1.0}}, {30.0 * 24.0 * 3600.0}},
        {"one across four sections", false, {{1300.0, 200.0, -110.0}},
         {{1500.0, 5.0 / 110.0}, {1000.0, 50.0 / 110.0}, {500.0, 50.0 / 110.0},
          {0.0, 5.0 / 110.0}},
         {3240000.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int river = c.junction ? 3 : 1;
        const std::vector<std::string> base =
            c.junction ? read_lines(case_file("steady_flow_y_junction")) : reference_case();
        ASSERT_GT(base.size(), 30u);
        const auto dir = scratch_dir("withdrawal");
        {
            std::ofstream out(dir / "case.dat");
            int lnf = 0;
            for (const std::string& line : base) {
                if (line.rfind("YDT ", 0) == 0 && !c.junction) {
                    out << "YDT 0.0 1.0 1.0 1.0 1 4\n";
                    continue;
                }
                if (line.rfind("LNF ", 0) != 0 || ++lnf != river) {
                    out << line << "\n";
                    continue;
                }
                out << "LNF " << c.laterals.size() << "\n";
                for (const Withdrawal& w : c.laterals)
                    out << "LFL " << w.x1 << " " << w.x2 << "\nLFD 0.0 " << w.q << "\n";
            }
        }
        const auto r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;

        // A section that takes water keeps what is left, at least 1e-10,
        // and passes it on; the block at t shows the step from t - 1.
        double taken = 0.0;
        for (const Withdrawal& w : c.laterals) taken -= w.q;
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        int checked = 0, drained = 0;
        for (const double t : times_of(rows)) {
            if (t == 0.0) continue;  // the start, with the least discharge raised
            const double brought = c.junction ? 50.0
                                   : t <= 6.0 ? 40.0
                                   : t <= 12.0 ? 80.0
                                   : t <= 18.0 ? 120.0
                                               : 60.0;
            double q = brought;
            for (const Row& row : block_at(rows, t)) {
                if (val(row, 1) != river) continue;
                const double before = q;
                for (const auto& [at, part] : c.takes)
                    if (val(row, kXt) == at) q = std::max(q - part * taken, 1e-10);
                EXPECT_NEAR(val(row, kQ), q, 1e-7 * brought) << "t " << t << " xt " << val(row, kXt);
                // The lateral flow shown is what was taken: the results balance.
                EXPECT_NEAR(val(row, kQlat), q - before, 1e-7 * brought)
                    << "t " << t << " xt " << val(row, kXt);
                // A drained section shown at its bed (not in an outlet's
                // pool) shows what it holds there (20 m wide).
                if (q == 1e-10 && val(row, kZ) == val(row, kZb)) {
                    ++drained;
                    EXPECT_EQ(val(row, kTopw), 20.0);
                    EXPECT_EQ(val(row, kHydrad), 0.0);
                    EXPECT_EQ(val(row, kVel), 0.0);
                }
                ++checked;
            }
        }
        EXPECT_GE(checked, 4 * 23);
        if (!c.junction && c.volumes.front() > 0.0) {
            EXPECT_GT(drained, 0);
        }

        // One report per lateral that fell short, from the start.
        std::vector<std::string> expected = {"Error file", "=========="};
        for (std::size_t k = 0; k < c.volumes.size(); ++k)
            if (c.volumes[k] > 0.0) expected.push_back(withdrawal_report(int(k) + 1, river));
        const auto errors = read_lines(dir / "case_ERR.DAT");
        std::vector<std::string> reports;
        std::vector<double> firsts, volumes;
        for (std::size_t j = 0; j < errors.size(); ++j) {
            if (j >= 2 && (j % 2) == 1) {
                double first = -1.0, volume = -1.0;
                ASSERT_EQ(std::sscanf(errors[j].c_str(), " %lf , %lf", &first, &volume), 2)
                    << errors[j];
                firsts.push_back(first);
                volumes.push_back(volume);
            } else {
                reports.push_back(errors[j]);
            }
        }
        EXPECT_EQ(reports, expected);
        std::size_t n = 0;
        for (const double v : c.volumes) {
            if (v <= 0.0) continue;
            ASSERT_LT(n, volumes.size());
            EXPECT_EQ(firsts[n], 0.0);
            EXPECT_NEAR(volumes[n], v, 1e-5 * v);
            ++n;
        }
    }
}

namespace {

// A pump on a prismatic channel: a trapezoid 20 m wide at the bed with 2:1
// sides and 5 m deep, n 0.035, `sections` sections `dx` apart carrying
// `inflow` m3/s from the steady profile, each lateral a reach and its
// discharge series (h, m3/s; negative: taken out), the locations in m from
// the last section.  Values in SI units, written in feet when the case is
// English.
struct PumpRun {
    std::vector<Row> rows;                 // the profile file
    std::vector<std::string> errors;       // the error file
    std::vector<std::pair<double, double>> reports;  // per report: first time, volume
    double foot = 1.0;                     // metres per unit of length
};

struct PumpLateral {
    double x1, x2;
    std::vector<std::pair<double, double>> rows;
};

// The series of a pump asking q from t0 to t1, with 0.1 h ramps.
std::vector<std::pair<double, double>> pump_rows(double q, double t0, double t1) {
    return {{0.0, 0.0}, {t0 - 0.1, 0.0}, {t0, -q}, {t1, -q}, {t1 + 0.1, 0.0}, {1000.0, 0.0}};
}

PumpRun run_pump(zephra_test::PrismaticChannel river, const std::vector<PumpLateral>& laterals) {
    river.laterals = "LNF " + std::to_string(laterals.size()) + "\n";
    for (const PumpLateral& lat : laterals) {
        river.laterals += "LFL " + river.length(lat.x1) + " " + river.length(lat.x2) + "\n";
        for (const auto& [t, q] : lat.rows)
            river.laterals += "LFD " + zephra_test::input_number(t) + " " + river.discharge(q) + "\n";
    }
    river.laterals.pop_back();
    const auto dir = scratch_dir("pump");
    std::ofstream(dir / "case.dat") << zephra_test::prismatic_channel_text(river);
    const auto r = run_zephra(dir, "-e case.dat");
    PumpRun run;
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    run.rows = data_rows(dir / "case_OUT_Profile.DAT");
    run.errors = read_lines(dir / "case_ERR.DAT");
    for (std::size_t j = 3; j < run.errors.size(); j += 2) {
        double first = -1.0, volume = -1.0;
        EXPECT_EQ(std::sscanf(run.errors[j].c_str(), " %lf , %lf", &first, &volume), 2)
            << run.errors[j];
        run.reports.emplace_back(first, volume);
    }
    run.foot = river.english ? zephra_test::kFoot : 1.0;
    fs::remove_all(dir);
    return run;
}

// The prismatic channel of the pump runs.
zephra_test::PrismaticChannel pump_channel(double slope, int isolve, double dt_s, bool english) {
    zephra_test::PrismaticChannel river;
    river.english = english;
    river.sections = 5;
    river.dx = 500.0;
    river.bed_width = 20.0;
    river.height = 5.0;
    river.slope = slope;
    river.isolve = isolve;
    river.dt = dt_s;
    river.t_end = 6.0;
    river.out = 0.25;
    river.series = 3;
    river.inflow = 10.0;
    river.ramp = 0.0;
    return river;
}

// What passed the first section less what passed the last one and what was
// taken, against what the river stores more, between the start and the
// block at t (m3 in the run's unit): 0 for a balanced run once the flows are
// back where they started.
double pump_imbalance(const PumpRun& run, const std::vector<double>& control_m, double t,
                      double taken, double bed_m = 20.0) {
    const auto start = block_at(run.rows, 0.0);
    auto end = block_at(run.rows, t);
    end.resize(start.size());
    std::vector<double> control;
    for (const double c : control_m) control.push_back(c / run.foot);
    const auto stored = [&](const std::vector<Row>& block) {
        return storage(block, bed_m / run.foot, control, 2.0);
    };
    const double passed = (val(end.front(), kVol) - val(start.front(), kVol)) -
                          (val(end.back(), kVol) - val(start.back(), kVol));
    return passed - taken - (stored(end) - stored(start));
}

}  // namespace

// A withdrawal no larger than the water reaching its section is taken in
// full, however the river flows: a pump of 2 to 9 m3/s on a river of 10
// from 2.1 h to 3.9 h, on bed slopes from 0.001 (Froude number 0.27) to
// 0.02 (1.07, supercritical), under each unsteady method, in SI and English
// units, with 72 s and 10 s steps, and several pumps at one section or
// along the reach.  A limit that counted as arriving only the net inflow of
// the section's control volume at the step's start took nothing from the
// supercritical river and held the others' pumps back by up to 47 %,
// reporting water the river brought as not taken.  Every block shows each
// section taking what its pumps ask (the lateral flow at the step's start),
// the error file stays empty, and the results balance.
TEST(UnsteadyRun, AWithdrawalTheRiverCanSupplyIsTakenInFull) {
    struct Case {
        const char* name;
        double slope;
        int isolve;
        double dt;  // s
        bool english;
        std::vector<PumpLateral> pumps;
    };
    const auto pump = [](double x1, double x2, double q) {
        return PumpLateral{x1, x2, pump_rows(q, 2.1, 3.9)};
    };
    const Case cases[] = {
        {"9 of 10, slope 0.02, centred", 0.02, 2, 72.0, false, {pump(1100.0, 900.0, 9.0)}},
        {"2 of 10, slope 0.02, upwind-diffused, English, 10 s", 0.02, 3, 10.0, true,
         {pump(1100.0, 900.0, 2.0)}},
        {"5 of 10, slope 0.02, upwind-weighted, 10 s", 0.02, 4, 10.0, false,
         {pump(1100.0, 900.0, 5.0)}},
        {"5 of 10, slope 0.01, centred", 0.01, 2, 72.0, false, {pump(1100.0, 900.0, 5.0)}},
        {"5 of 10, slope 0.005, upwind-weighted, English", 0.005, 4, 72.0, true,
         {pump(1100.0, 900.0, 5.0)}},
        {"9 of 10, slope 0.001, centred", 0.001, 2, 72.0, false, {pump(1100.0, 900.0, 9.0)}},
        {"9 of 10, slope 0.001, upwind-diffused, 10 s", 0.001, 3, 10.0, false,
         {pump(1100.0, 900.0, 9.0)}},
        {"4 and 5 at one section, slope 0.001", 0.001, 2, 72.0, false,
         {pump(1100.0, 900.0, 4.0), pump(1050.0, 950.0, 5.0)}},
        {"3, 4 and 2 along the reach, slope 0.02, English, 10 s", 0.02, 4, 10.0, true,
         {pump(1600.0, 1400.0, 3.0), pump(1100.0, 900.0, 4.0), pump(600.0, 400.0, 2.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PumpRun run = run_pump(pump_channel(c.slope, c.isolve, c.dt, c.english), c.pumps);
        EXPECT_EQ(run.errors.size(), 2u);
        const double cube = run.foot * run.foot * run.foot;
        const double dt_h = c.dt / 3600.0;
        // What each section asks at the step's start, by location (m).
        const auto asked = [&](double t, double xt) {
            double q = 0.0;
            for (const PumpLateral& p : c.pumps)
                if (std::min(p.x1, p.x2) < xt && xt < std::max(p.x1, p.x2))
                    q += series_at(p.rows, t);
            return q / cube;
        };
        int taking = 0;
        for (const double t : times_of(run.rows)) {
            if (t == 0.0) continue;
            for (const Row& row : block_at(run.rows, t)) {
                const double want = asked(t - dt_h, val(row, kXt) * run.foot);
                EXPECT_NEAR(val(row, kQlat), want, 1e-6 * 10.0 / cube)
                    << "t " << t << " xt " << val(row, kXt);
                if (want < 0.0) ++taking;
            }
        }
        EXPECT_GE(taking, 7);
        double taken = 0.0;
        for (const PumpLateral& p : c.pumps) taken -= p.rows[2].second * (1.8 + 0.1) * 3600.0;
        EXPECT_NEAR(pump_imbalance(run, {250.0, 500.0, 500.0, 500.0, 250.0}, 6.0, taken / cube),
                    0.0, 2e-6 * taken / cube);
    }
}

// A withdrawal larger than the river takes no more than keeps its section
// wet: what reaches the section and what it holds above half the area at
// which that water passes it at critical flow (the water arriving needs
// that area at the section's upstream face, the face below only what the
// withdrawal leaves).  Five sections 500 m apart carry 10 m3/s; from 2 h
// to 4 h a pump at the middle section asks for 10.5 to 15 m3/s.  Each run
// ended as diverged one step after it fell short; now each runs its 6 h,
// reports the volume not taken, keeps the section wet, and its results
// balance: what entered less what left and what was taken (asked less not
// taken) is what the river stores more.  While the water reaching the
// section (more than the river's 10 m3/s at first, as the pump draws down
// the reach) is more than it asks, it takes what it asks.
TEST(UnsteadyRun, AWithdrawalLargerThanTheRiverKeepsItsSectionWet) {
    struct Case {
        const char* name;
        double take;  // m3/s
        int isolve;
        double dt;  // h
        bool english;
        double slope = 0.001;
        double least = 0.95;  // of what the river brings, taken at least
    };
    // Measured: 96 to 101 % (it draws on the reach's storage too) where a
    // limit that kept the whole critical area took 81 to 84 %; 70 % of the
    // supercritical river (slope 0.02), which passes more on over the
    // water the section keeps, where that limit took nothing at all.
    const Case cases[] = {
        {"15 m3/s, centred, 0.02 h", 15.0, 2, 0.02, false},
        {"15 m3/s, upwind-weighted, 0.005 h", 15.0, 4, 0.005, false},
        {"12 m3/s, centred, 0.05 h", 12.0, 2, 0.05, false},
        {"10.5 m3/s, upwind-weighted, 0.02 h", 10.5, 4, 0.02, false},
        {"15 m3/s, centred, 0.02 h, English", 15.0, 2, 0.02, true},
        {"15 m3/s, centred, 0.02 h, slope 0.02", 15.0, 2, 0.02, false, 0.02, 0.65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpRun run = run_pump(
            pump_channel(c.slope, c.isolve, 3600.0 * c.dt, c.english),
            {{1100.0, 900.0,
              {{0.0, 0.0}, {2.0, 0.0}, {2.1, -c.take}, {3.9, -c.take}, {4.0, 0.0}, {1000.0, 0.0}}}});
        ASSERT_EQ(run.errors.size(), 4u);
        std::string report = withdrawal_report(1, 1);
        if (c.english) report.replace(report.rfind("(m3)"), 4, "(ft3)");
        EXPECT_EQ(run.errors[2], report);
        ASSERT_EQ(run.reports.size(), 1u);
        const auto [first, not_taken] = run.reports.front();
        EXPECT_GE(first, 2.0);
        EXPECT_LE(first, 3.0);

        const double cube = run.foot * run.foot * run.foot;
        const double asked = c.take * 1.9 * 3600.0 / cube;
        const double taken = asked - not_taken;
        // It takes most of what the river brings while it asks for more
        // (a limit that counted the water leaving the section as reaching
        // it took 67 %); never more than the river brought and held.
        const double brought = 10.0 * 1.9 * 3600.0 / cube;
        const auto start = block_at(run.rows, 0.0);
        double held = 0.0;
        for (std::size_t k = 0; k < start.size(); ++k) {
            const double d = val(start[k], kZ) - val(start[k], kZb);
            held += (20.0 / run.foot + 2.0 * d) * d * (k == 0 || k == 4 ? 250.0 : 500.0) / run.foot;
        }
        EXPECT_GT(taken, c.least * brought);
        EXPECT_LT(taken, brought + held);
        EXPECT_NEAR(pump_imbalance(run, {250.0, 500.0, 500.0, 500.0, 250.0}, 6.0, taken), 0.0,
                    2e-6 * asked);
        for (const double t : times_of(run.rows)) {
            const Row row = block_at(run.rows, t)[2];
            EXPECT_GT(val(row, kZ), val(row, kZb)) << "t " << t;
            // More than it asks reaches the section: it takes what it asks.
            if (t > 2.15 && t < 3.9 && val(row, kQ) > 1.01 * c.take / cube) {
                EXPECT_NEAR(val(row, kQlat), -c.take / cube, 1e-6 * c.take / cube) << "t " << t;
            }
        }
    }
}

// A pump asking more than the river brings takes what arrives, less only
// what keeps the river below it wet, and takes what it asks again as soon
// as more arrives.  A drought: ten sections 1 km apart (a trapezoid 8 m
// wide at the bed, 2:1 sides, slope 0.0008), 30 m3/s falling to 3 m3/s from
// 12 h to 36 h, held to 60 h, back to 30 m3/s at 84 h; a pump asking 8 m3/s
// at the fifth section throughout.  A pump taking all that reaches it would
// miss 8 - Q wherever the inflow Q is below 8 (about 512,000 m3); the run
// misses 5 % more (the water the section passes on to keep the river below
// it wet, 6 % of the 3 m3/s of the drought); a limit that kept the whole
// critical area of the water arriving missed 17 % more, took 80 % of it
// and was reported short from 31.1 h while 9.9 m3/s reached the pump.
TEST(UnsteadyRun, APumpLargerThanTheRiverTakesWhatReachesIt) {
    zephra_test::PrismaticChannel river;
    river.sections = 10;
    river.dx = 1000.0;
    river.bed_width = 8.0;
    river.height = 4.0;
    river.slope = 0.0008;
    river.isolve = 2;
    river.dt = 180.0;
    river.t_end = 96.0;
    river.out = 1.0;
    river.series = 5;
    river.inflow_rows = {{0.0, 30.0}, {12.0, 30.0}, {36.0, 3.0}, {60.0, 3.0}, {84.0, 30.0},
                         {1000.0, 30.0}};
    const double ask = 8.0;
    const PumpRun run = run_pump(river, {{5100.0, 4900.0, {{0.0, -ask}, {1000.0, -ask}}}});
    ASSERT_EQ(run.reports.size(), 1u);
    const auto [first, not_taken] = run.reports.front();

    // 8 - Q over the steps where the inflow (read half a step before the
    // step's start) is below 8.
    double missed = 0.0;
    for (double t = 0.0; t < 96.0 - 1e-9; t += 0.05)
        missed += std::max(0.0, ask - series_at(river.inflow_rows, t - 0.025)) * 180.0;
    EXPECT_GT(not_taken, missed);
    EXPECT_LT(not_taken, 1.07 * missed);
    // It falls short once less than it asks reaches it (the inflow falls
    // below 8 m3/s at 31.6 h).
    EXPECT_GE(first, 31.5);
    EXPECT_LE(first, 33.0);
    for (const double t : times_of(run.rows)) {
        const Row row = block_at(run.rows, t)[4];
        const double arriving = val(row, kQ), taken = -val(row, kQlat);
        if (arriving > 1.01 * ask) {
            EXPECT_NEAR(taken, ask, 1e-6 * ask) << "t " << t;
        }
        if (t >= 40.0 && t <= 60.0) {
            EXPECT_GT(taken, 0.9 * arriving) << "t " << t;
            EXPECT_LE(taken, arriving) << "t " << t;
        }
    }
    std::vector<double> control(10, 1000.0);
    control.front() = control.back() = 500.0;
    EXPECT_NEAR(pump_imbalance(run, control, 96.0, ask * 96.0 * 3600.0 - not_taken, 8.0), 0.0,
                1e-6 * not_taken);
}

namespace {

// The reports of the water a steady step left dry loses: the upstream
// discharge of river r, lateral inflow k of river r.
std::string upstream_lost(int r) {
    return "ERROR in: steady_flow: the upstream discharge of river " + std::to_string(r) +
           " brings water into the river while it is left dry (the upstream discharge of river "
           "1 is below YTM item 3); that water is not carried and is lost, and so is the "
           "sediment it brings; first time (h) =";
}
std::string lateral_lost(int k, int r) {
    return "ERROR in: lateralf: lateral inflow " + std::to_string(k) + " of river " +
           std::to_string(r) +
           " brings water into the river while it is left dry (the upstream discharge of river "
           "1 is below YTM item 3); that water is not carried and is lost, and so is the "
           "sediment the lateral brings; first time (h) =";
}

}  // namespace

// A steady step in which river 1 brings less than YTM item 3 leaves every
// river dry, and what arrives meanwhile is lost.  The error file says so
// once for the run for each river whose upstream discharge brings water
// (river 1's own, above 0 but below YTM item 3, included; a river fed by a
// junction brings none of its own) and each lateral whose water lands on
// its river's sections, on every river, with the start of the first step
// whose water it loses.  The Y junction (rivers 1 and 2 join into river 3)
// with YTM item 3 at 1 m3/s and laterals on each river: 2 m3/s on river 1;
// on river 2, 3 m3/s upstream of its first section (never applied, so
// nothing is lost: it is reported as lying off the sections only) and
// 1 m3/s on its sections from 7 h; 2 m3/s taken from river 3 (which brings
// nothing).  Blocks 6 h to 10 h show the steps from 5 h to 9 h: nothing
// flows; the other steps carry every inflow that lands on the sections.
// Rating curves, whose solutions pass more laterals (one per station below
// the first, five) than the run has (four), change none of it (they used
// to clear the laterals' reports, which came again at every dry step).
TEST(SteadyRun, ADryStepReportsEachInflowItLoses) {
    using Series = std::vector<std::pair<double, double>>;
    struct Report {
        std::string line;
        double first;
    };
    struct Case {
        const char* name;
        Series river1, river2;        // U02 rows (read as steps)
        std::vector<Report> reports;  // after the off-sections lateral's
        double lost2;                 // river 2's upstream water lost (m3)
        bool rating = false;          // rating curves of river 1 at six stations
    };
    const Case cases[] = {
        {"river 1 at 0.5 m3/s, river 2 at 20 m3/s",
         {{0.0, 30.0}, {5.0, 0.5}, {10.0, 30.0}, {24.0, 30.0}},
         {{0.0, 20.0}, {24.0, 20.0}},
         {{upstream_lost(1), 5.0},
          {lateral_lost(1, 1), 5.0},
          {upstream_lost(2), 5.0},
          {lateral_lost(2, 2), 7.0}},
         20.0 * 5.0 * 3600.0},
        {"river 1 at nothing, river 2 flowing from 8 h",
         {{0.0, 30.0}, {5.0, 0.0}, {10.0, 30.0}, {24.0, 30.0}},
         {{0.0, 20.0}, {5.0, 0.0}, {8.0, 20.0}, {24.0, 20.0}},
         {{lateral_lost(1, 1), 5.0}, {lateral_lost(2, 2), 7.0}, {upstream_lost(2), 8.0}},
         20.0 * 2.0 * 3600.0},
        {"river 1 at 0.5 m3/s, with rating curves",
         {{0.0, 30.0}, {5.0, 0.5}, {10.0, 30.0}, {24.0, 30.0}},
         {{0.0, 20.0}, {24.0, 20.0}},
         {{upstream_lost(1), 5.0},
          {lateral_lost(1, 1), 5.0},
          {upstream_lost(2), 5.0},
          {lateral_lost(2, 2), 7.0}},
         20.0 * 5.0 * 3600.0,
         true},
    };
    const std::vector<std::string> laterals[3] = {
        {"LNF 1", "LFL 800.0 600.0", "LFD 0.0 2.0"},
        {"LNF 2", "LFL 1500.0 1200.0", "LFD 0.0 3.0", "LFL 500.0 300.0", "LFD 0.0 0.0",
         "LFD 7.0 1.0"},
        {"LNF 1", "LFL 900.0 700.0", "LFD 0.0 -2.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = scratch_dir("dry_inflows");
        {
            std::ofstream out(dir / "case.dat");
            int river = 0;
            for (const std::string& line : read_lines(case_file("steady_flow_y_junction"))) {
                if (line.rfind("YTM ", 0) == 0) {
                    out << "YTM 24.0 0 1.0 0.0 1 2026 1 1 0.0\n";
                } else if (line.rfind("UFB ", 0) == 0) {
                    ++river;
                    if (river == 1 && c.rating)
                        for (int k = 0; k < 6; ++k)
                            out << "YCP " << 1000.0 - 150.0 * k << " " << 30.0 + k << "\n";
                    out << line << "\n";
                    if (river <= 2)
                        for (const auto& [t, q] : river == 1 ? c.river1 : c.river2)
                            out << "U02 " << t << " " << q << "\n";
                } else if (line.rfind("LNF ", 0) == 0) {
                    for (const std::string& l : laterals[river - 1]) out << l << "\n";
                } else if (line.rfind("U02 ", 0) != 0) {
                    out << line << "\n";
                }
            }
            ASSERT_EQ(river, 3);
        }
        const auto r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;

        // Each report once, with the time, after the start's report of the
        // lateral that lies off river 2's sections.
        std::vector<std::string> expected = {
            "Error file", "==========",
            "ERROR in: lateralf: lateral inflow 1 of river 2 reaches beyond the cross sections "
            "of the river; the inflow outside them is not applied"};
        for (const Report& report : c.reports) expected.push_back(report.line);
        const auto errors = read_lines(dir / "case_ERR.DAT");
        std::vector<std::string> lines;
        std::vector<double> firsts;
        for (std::size_t j = 0; j < errors.size(); ++j) {
            lines.push_back(errors[j]);
            if (errors[j].find("first time (h) =") != std::string::npos && j + 1 < errors.size())
                firsts.push_back(std::stod(errors[++j]));
        }
        EXPECT_EQ(lines, expected);
        ASSERT_EQ(firsts.size(), c.reports.size());
        for (std::size_t k = 0; k < firsts.size(); ++k)
            EXPECT_EQ(firsts[k], c.reports[k].first) << c.reports[k].line;

        // What the rivers carry: everything that lands on the sections, or
        // nothing at all in a dry step.
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        int outlets = 0;
        for (const double t : times_of(rows)) {
            if (t == 0.0) continue;
            const double tt = t - 1.0;  // the step's start
            const auto at = [tt](const Series& s) {
                double q = s.front().second;
                for (const auto& [t0, q0] : s)
                    if (t0 <= tt) q = q0;
                return q;
            };
            const bool dry = tt >= 5.0 && tt < 10.0;
            const double q1 = at(c.river1) + 2.0, q2 = at(c.river2) + (tt >= 7.0 ? 1.0 : 0.0);
            for (const Row& row : block_at(rows, t)) {
                const int riv = static_cast<int>(val(row, 1));
                const double q = dry ? 0.0 : riv == 1 ? q1 : riv == 2 ? q2 : q1 + q2 - 2.0;
                // Each river's last section: all of its inflows.
                if (val(row, kXt) == 0.0) {
                    EXPECT_NEAR(val(row, kQ), q, 1e-9) << "t " << t << " river " << riv;
                    ++outlets;
                }
            }
        }
        EXPECT_EQ(outlets, 3 * 23);  // the blocks of 2 h to 24 h
        // River 2's first section passed all of its upstream water but what
        // the dry steps lost.
        double brought = 0.0;
        for (double tt = 0.0; tt < 24.0; tt += 1.0) {
            double q = 0.0;
            for (const auto& [t0, q0] : c.river2)
                if (t0 <= tt) q = q0;
            brought += q * 3600.0;
        }
        const Row first2 = block_at(rows, 24.0).at(11);
        ASSERT_EQ(first2[2], "T2001");
        EXPECT_NEAR(brought - val(first2, kVol), c.lost2, 1e-6 * brought);
        fs::remove_all(dir);
    }
}

// The solutions of the rating curves move none of the run's water: one
// that leaves river 1 dry (its second flow is 0 m3/s, and 5 m3/s enter it
// at its second station; river 2 takes 5 m3/s) reports only that it
// failed, no water lost.
TEST(SteadyRun, ARatingCurveLeftDryLosesNoWaterOfTheRun) {
    const auto dir = stage_case("rating_two_rivers", "rating_dry",
                                {{"YCP 200.0 10.0 0.0 25.0", "YCP 200.0 10.0 5.0 25.0"}});
    const auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::string failed =
        "ERROR in: time_loop: rating curve run failed, not written; time (hr) and run number: ";
    EXPECT_EQ(read_lines(dir / "case_ERR.DAT"),
              (std::vector<std::string>{"Error file", "==========", failed,
                                        "             0.00000    ,    2.00000    , ", failed,
                                        "             1.00000    ,    2.00000    , "}));
    fs::remove_all(dir);
}

// A jump of a lateral series, written as two LFD rows at one time T, is in
// force from the step that starts at T, however the sum of the steps falls
// short of T.  Three pumps on a 10 km canal of 21 sections, 0.05 h steps
// (method 2), results every step: 4 m3/s at 8 km from 6 to 80 h, 3 m3/s at
// 5 km from 12 to 48 h, 9 m3/s at 2 km from 20 to 90 h, 20 m3/s coming in.
// The step starts sum to 5.999999999999987 at 6 h, 47.99999999999941,
// 79.9999999999976 and 89.99999999999703 h at the others (above 12 and
// 20 h); the jumps there were taken one step late.  The lateral flow of a
// block (qlatf) is that of the step that ends there: each pump's section
// must change to what it asks in the block one step after the pump starts
// and back to 0 one step after it stops, and no section without a pump
// takes anything.
TEST(UnsteadyRun, ALateralJumpIsTakenByTheStepThatStartsAtItsTime) {
    zephra_test::PrismaticChannel river;
    river.sections = 21;
    river.dx = 500.0;
    river.isolve = 2;
    river.dt = 180.0;
    river.t_end = 90.2;
    river.out = 0.05;
    river.series = 11;
    river.inflow = 20.0;
    river.ramp = 0.0;
    struct Pump {
        double x, q, on, off;  // m from the outlet, m3/s, h
    };
    const Pump pumps[] = {{8000.0, 4.0, 6.0, 80.0}, {5000.0, 3.0, 12.0, 48.0},
                          {2000.0, 9.0, 20.0, 90.0}};
    std::vector<PumpLateral> laterals;
    for (const Pump& p : pumps)
        laterals.push_back({p.x + 100.0, p.x - 100.0,
                            {{0.0, 0.0}, {p.on, 0.0}, {p.on, -p.q}, {p.off, -p.q},
                             {p.off, 0.0}, {1000.0, 0.0}}});
    const PumpRun run = run_pump(river, laterals);
    EXPECT_EQ(run.errors.size(), 2u);

    // The blocks at which each section's lateral flow changes, and to what.
    const double step = 0.05;
    std::map<long, std::vector<std::pair<double, double>>> changes;  // by location, m
    std::map<long, double> last;
    for (const Row& row : run.rows) {
        const long x = std::lround(val(row, kXt));
        const double q = val(row, kQlat);
        if (last.count(x) && std::abs(q - last[x]) > 1e-6) changes[x].emplace_back(val(row, 0), q);
        last[x] = q;
    }
    for (const Pump& p : pumps) {
        SCOPED_TRACE("pump at " + std::to_string(p.x));
        const auto& seen = changes[std::lround(p.x)];
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NEAR(seen[0].first, p.on + step, 1e-6);
        EXPECT_NEAR(seen[0].second, -p.q, 1e-6);
        EXPECT_NEAR(seen[1].first, p.off + step, 1e-6);
        EXPECT_NEAR(seen[1].second, 0.0, 1e-6);
        changes.erase(std::lround(p.x));
    }
    EXPECT_TRUE(changes.empty()) << changes.size() << " other sections take water";
    EXPECT_GE(last.size(), 21u);
}

// A jump that opens a lateral's table, `LFD 2 0` then `LFD 2 -5`, is taken
// by the step that starts at 2 h, as it is after a leading `LFD 0 0`.  Two
// withdrawals on the pump channel (20 m3/s coming in, 0.25 h steps,
// results every step): the table opening with the jump at 1500 m, the same
// with the leading row at 500 m.  In each method each section shows 0 in
// qlatf through the block of 2 h and -5 from that of 2.25 h (the step from
// 2 h) on; the table opening with the jump showed it from 2.5 h only.
TEST(UnsteadyRun, AJumpOpeningALateralTableIsTakenAtItsTime) {
    const std::vector<std::pair<double, double>> opening{{2.0, 0.0}, {2.0, -5.0}, {100.0, -5.0}};
    std::vector<std::pair<double, double>> led = opening;
    led.insert(led.begin(), {0.0, 0.0});
    for (const int isolve : {2, 4}) {
        SCOPED_TRACE("method " + std::to_string(isolve));
        zephra_test::PrismaticChannel river = pump_channel(0.002, isolve, 900.0, false);
        river.inflow = 20.0;
        river.t_end = 3.0;
        const PumpRun run = run_pump(river, {{1600.0, 1400.0, opening}, {600.0, 400.0, led}});
        EXPECT_EQ(run.errors.size(), 2u);
        const std::vector<double> times = times_of(run.rows);
        for (const double t : {2.0, 2.25, 3.0})
            EXPECT_NE(std::find(times.begin(), times.end(), t), times.end()) << "no block at " << t;
        for (const double t : times) {
            for (const Row& row : block_at(run.rows, t)) {
                const double xt = val(row, kXt);
                const double want = (xt == 1500.0 || xt == 500.0) && t > 2.0 + 1e-6 ? -5.0 : 0.0;
                EXPECT_NEAR(val(row, kQlat), want, 1e-9) << "t " << t << " xt " << xt;
            }
        }
    }
}


namespace {

// The input of a case under tests/cases/ with each text `from` in it
// replaced by `to`.
std::string edited_case(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = read_text(case_file(name));
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << name << " has no " << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// A jump at a boundary series' first rows is taken as one at its later rows
// is, the rows before it passed over from its time on.  The unsteady solver
// reads the upstream and internal series half a step before the step's
// start, compared without the slack: with 0.5 h steps `U02 1.25 5`,
// `U02 1.25 20`, `U02 100 20` gives 20 m3/s from the step that starts at
// 1.5 h, and the first section shows it in the block of 2.0 h (it showed
// 5 there, 20 only from 2.5 h).  The steady solver of rivers that split
// reads an internal stage at the step's start: `I01 12 102.75`,
// `I01 12 102.85` stands at the section above it from the step of 12 h on,
// in the block of 13 h.  Each run gives the profile, line for line, of the
// same rows after a leading row at 0 h with the first value.
TEST(BoundarySeriesRun, AJumpAtTheFirstRowsIsTakenAsAtLaterRows) {
    struct Case {
        const char* what;
        std::string key;             // of the series' rows
        double jump, before, after;  // its time (h) and values
        std::function<std::string(const std::string& rows)> input;
        const char* section;  // where the jump shows (none: nullptr)
        std::size_t column;
        double block_before, block_after;  // the blocks before and from the jump on
    };
    const std::vector<Case> cases = {
        {"upstream discharge, unsteady", "U02", 1.25, 5.0, 20.0,
         [](const std::string& rows) {
             return edited_case("unsteady_inflow_ramp",
                                {{"YTM 16.0", "YTM 3.0"},
                                 {"YDT 0.0 1.0 1.0 1.0", "YDT 0.0 0.5 0.5 0.5"},
                                 {"U02 0.0 50.0\nU02 2.0 50.0\nU02 12.0 150.0\nU02 100.0 150.0\n",
                                  rows}});
         },
         "S1", kQ, 1.5, 2.0},
        {"internal stage, unsteady", "I01", 1.25, 101.9, 102.0,
         [](const std::string& rows) {
             ChannelCase c;
             // The case text ends the structure's last line itself.
             c.structure = "IFB 550.0 1\n" + rows.substr(0, rows.size() - 1);
             c.isolve = 2;
             c.dt = 0.5;
             c.out = 0.5;
             return channel_case_text(c);
         },
         nullptr, 0, 0.0, 0.0},
        {"internal stage, steady rivers that split", "I01", 12.0, 102.75, 102.85,
         [](const std::string& rows) {
             return edited_case("steady_flow_split",
                                {{"YTM 24.0", "YTM 14.0"},
                                 {"D00 3 -4\nINF 0\n", "D00 3 -4\nINF 1\nIFB 550.0 1\n" + rows}});
         },
         "B005", kZ, 12.0, 13.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = [&c](double t, double v) {
            return c.key + " " + input_number(t) + " " + input_number(v) + "\n";
        };
        const std::string opening =
            row(c.jump, c.before) + row(c.jump, c.after) + row(100.0, c.after);
        std::vector<std::vector<std::string>> profiles;
        std::vector<Row> opened;  // the profile's data of the run opening with the jump
        for (const std::string& rows : {opening, row(0.0, c.before) + opening}) {
            const auto dir = scratch_dir("opening_jump");
            std::ofstream(dir / "case.dat") << c.input(rows);
            expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
            profiles.push_back(read_lines(dir / "case_OUT_Profile.DAT"));
            if (opened.empty()) opened = data_rows(dir / "case_OUT_Profile.DAT");
            fs::remove_all(dir);
        }
        ASSERT_GT(profiles[0].size(), 20u);
        const auto differ = std::mismatch(profiles[0].begin(), profiles[0].end(),
                                          profiles[1].begin(), profiles[1].end());
        EXPECT_TRUE(differ.first == profiles[0].end() && differ.second == profiles[1].end())
            << "the profiles differ from line " << differ.first - profiles[0].begin() + 1;
        if (!c.section) continue;
        for (const auto& [t, want] :
             {std::pair{c.block_before, c.before}, {c.block_after, c.after}}) {
            bool seen = false;
            for (const Row& r : block_at(opened, t)) {
                if (r[2] != c.section) continue;
                seen = true;
                EXPECT_NEAR(val(r, c.column), want, 1e-4) << "block of " << t << " h";
            }
            EXPECT_TRUE(seen) << "no " << c.section << " in the block of " << t << " h";
        }
    }
}
