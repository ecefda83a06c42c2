// Whole unsteady runs through structures, read back from the time series
// the run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;

namespace {

// A weir submerged by its tailwater (ratio about 0.7) under a constant
// 50 m3/s.  The submerged form of the weir law used to meet the free form at
// the ratio 2/3 at only 0.385 of it, and the implicit scheme flipped between
// the two regimes: the discharge below the weir alternated between 29 and
// 60 m3/s from step to step, and the pool above stood 0.13 m too high.
// With the law continuous the flow below the weir settles to the inflow,
// and the pool stands where the submerged law passes it.
TEST(StructureRuns, SubmergedWeirPassesASteadyFlowWithoutAlternating) {
    const auto dir = stage_case("unsteady_submerged_weir", "submerged_weir");
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    // t, then q, z, zba, conc of section 3 (above the weir) and of section 4.
    const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
    ASSERT_GT(rows.size(), 150u);
    double largest_step = 0.0, prev = -1.0;
    for (const Row& row : rows) {
        if (val(row, 0) < 12.0) continue;
        const double q4 = val(row, 5);
        EXPECT_NEAR(q4, 50.0, 0.05) << "t = " << row[0];
        if (prev >= 0.0) largest_step = std::max(largest_step, std::abs(q4 - prev));
        prev = q4;
    }
    EXPECT_LT(largest_step, 0.05);

    // The pool: 50 = k C L hd sqrt(H - zd) with H the energy of section 3
    // (bed 101.5 m, 20 m wide with sides of 10 across 8 up), hd the
    // tailwater's head on the crest and k = 1.5 sqrt((h + hv)/(h/3 + hv)).
    const Row& last = rows.back();
    const double zu = val(last, 2), zd = val(last, 6), crest = 103.5, cl = 1.7 * 20.0;
    const double depth = zu - 101.5;
    const double area = 20.0 * depth + 1.25 * depth * depth;
    const double hv = (50.0 / area) * (50.0 / area) / (2.0 * 9.81);
    const double h = zu - crest, hd = zd - crest;
    ASSERT_GT(hd / h, 2.0 / 3.0);  // submerged
    const double k = 1.5 * std::sqrt((h + hv) / (h / 3.0 + hv));
    EXPECT_NEAR(k * cl * hd * std::sqrt(zu + hv - zd), 50.0, 0.25);
}

}  // namespace

namespace {

// A weir at a river's end passes the steady solution's law in every step
// of an unsteady run, so a pool started from the steady solution (the
// sections' XIN discharges 0 and water surfaces below the bed) keeps its
// level and its outflow for 36 hours.  Before, the run's own law passed a
// third of the flow at the steady head: the pool rose by 0.36 m and the
// outflow dipped.
TEST(StructureRuns, DownstreamWeirKeepsTheSteadyPool) {
    const auto dir = stage_case("unsteady_weir", "downstream_weir",
                                {{"YTM 6.0 0 0.0 0.0 1 2026 1 1 0.0", "YTM 36.0 0 0.0 0.0 1 2026 1 1 0.0"},
                                 {"YDT 0.0 0.02 1.0 1.0", "YDT 0.0 0.02 36.0 0.5 11"},
                                 {"XIN W1 101.7000 20.0", "XIN W1 0.0 0.0"},
                                 {"XIN W2 101.7000 20.0", "XIN W2 0.0 0.0"},
                                 {"XIN W3 101.7000 20.0", "XIN W3 0.0 0.0"}});
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    // t, then q, z, zba, conc of the last section (slot 11: the surveyed
    // sections hold interpolated ones between them).
    const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
    ASSERT_GT(rows.size(), 60u);
    const double z0 = val(rows.front(), 2);
    // The steady head of 20 m3/s: (2/3) sqrt(2g) 1.7 x 20 h^1.5 = 20.
    const double h = std::pow(20.0 / ((2.0 / 3.0) * std::sqrt(2.0 * 9.81) * 34.0), 2.0 / 3.0);
    EXPECT_NEAR(z0, 101.0 + h, 1e-3);
    for (const Row& row : rows) {
        EXPECT_NEAR(val(row, 2), z0, 1e-3) << "t = " << row[0];
        EXPECT_NEAR(val(row, 1), 20.0, 0.05) << "t = " << row[0];
    }
}

// A reservoir (type 12) without an outlet rating (no DLB rows, which may be
// left out) releases what its rules say: the same as with a rating that
// never binds.  It used to release nothing for the whole run, without a
// word, the missing rating reading as outlets of no capacity.
TEST(StructureRuns, AReservoirWithoutOutletRatingReleasesByItsRules) {
    const auto rated = stage_case("unsteady_reservoir", "reservoir_rated");
    expect_clean_end(rated, run_zephra(rated, "-e case.dat"));
    const auto unrated = stage_case("unsteady_reservoir", "reservoir_unrated",
                                    {{"DLB 100.0 0.0 0.0", "* no outlet rating"},
                                     {"DLB 105.0 300.0 0.0", "*"},
                                     {"DLB 110.0 400.0 50.0", "*"}});
    expect_clean_end(unrated, run_zephra(unrated, "-e case.dat"));
    for (const char* file : {"case_OUT_Profile.DAT", "case_OUT_TimeSeries.DAT"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(read_lines(unrated / file), read_lines(rated / file));
    }
    // The release ramps up from 50 m3/s: 100 m3/s at 1 h.
    const auto outlet = block_at(data_rows(unrated / "case_OUT_Profile.DAT"), 1.0).back();
    EXPECT_NEAR(val(outlet, 5), 100.0, 1e-6);
    std::filesystem::remove_all(rated);
    std::filesystem::remove_all(unrated);
}

}  // namespace
