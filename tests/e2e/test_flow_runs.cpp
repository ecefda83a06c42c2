// Whole flow runs checked against hand values read back from the profile
// file: a steep reach whose steady solution must stand at critical depth,
// and the times within a step at which the unsteady solver reads its
// boundary series and the state from which it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Profile columns.
constexpr std::size_t kXt = 4, kQ = 5, kQlat = 6, kZb = 7, kZ = 8, kVol = 22;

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
// counts it in its passed volume.  A pool drained by a prescribed 40 m3/s
// with 5 m3/s flowing in: its outlet used to show 22.5 m3/s, the flow
// between its two sections, every hour.  The first step takes the D02 row
// of -0.025 h, so 40 m3/s leave from the start.
TEST(UnsteadyRun, TheLastSectionReportsTheRiversOutflow) {
    const auto dir = stage_case("unsteady_pool_outflow", "pool_outflow");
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

namespace {

// Volume of water between two blocks of a river's sections: each section's
// flow area (a trapezoid of bed width `bed` and 1:1 sides) times its control
// length.
double storage(const std::vector<Row>& block, double bed, const std::vector<double>& control) {
    double v = 0.0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double d = val(block[i], kZ) - val(block[i], kZb);
        v += (bed + d) * d * control[i];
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

// Steps far too long for the reach (6 h, longer than the flood takes to
// cross the whole network) under the upwind-weighted method: the solution
// blows up without ever ceasing to be finite (a water surface of 505 km and
// 2.3e9 ft3/s by hour 48 under NORMAL TERMINATION before).  A water surface
// deeper than any river ends the run with the advice of a shorter step,
// and the results written before stay readable.
TEST(UnsteadyRun, ASolutionDeeperThanAnyRiverEndsTheRun) {
    const auto dir = scratch_dir("long_steps");
    {
        std::ofstream out(dir / "case.dat");
        const fs::path example = fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "unsteady" / "case.dat";
        for (std::string line : read_lines(example)) {
            if (line.rfind("YSL ", 0) == 0) line = "YSL 4 0 0.01 0.6 1.0 0 1 0";
            if (line.rfind("YDT ", 0) == 0) line = "YDT 0.0 6.0 6.0 6.0";
            out << line << "\n";
        }
    }
    const auto r = run_zephra(dir, "-e case.dat");
    EXPECT_NE(r.exit_status, 0);
    const auto errors = read_lines(dir / "case_ERR.DAT");
    ASSERT_GE(errors.size(), 3u) << r.screen;
    EXPECT_EQ(errors[2],
              "ERROR in: unsteady_flow: the solution diverged (a water surface more than 1000 m "
              "above its section's bed); a shorter time step may help, tt, xc =");
    EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
    // The blocks written before the step that blew up are whole: 27
    // sections each, every water surface within 1000 m of its bed.
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.size() % 27u, 0u);
    for (const Row& row : rows) EXPECT_LT(val(row, kZ) - val(row, kZb), 1000.0 / 0.3048);
}

}  // namespace
