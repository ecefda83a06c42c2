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

}  // namespace

namespace {

// The bridge case with every elevation moved by dz (the sections through
// XST item 4, the outlet stage and the opening table by hand) and its I06
// record given as i06 (its crests already moved).
std::filesystem::path staged_bridge_case(double dz, const std::string& i06) {
    const auto dir = scratch_dir("bridge_roads");
    std::ofstream out(dir / "case.dat");
    for (const std::string& line : read_lines(case_file("steady_flow_bridge"))) {
        Row f = fields(line);
        const std::string key = f.empty() ? "" : f[0];
        if (key == "XST") f[4] = std::to_string(dz);
        if (key == "D01") f[2] = std::to_string(val(f, 2) + dz);
        if (key == "I6A") f[1] = std::to_string(val(f, 1) + dz);
        std::string joined;
        for (const std::string& w : f) joined += (joined.empty() ? "" : " ") + w;
        out << (key == "I06" ? i06 : key == "XST" || key == "D01" || key == "I6A" ? joined : line)
            << "\n";
    }
    return dir;
}

}  // namespace

// A bridge road's crest of 0 or less (I06 items 2 and 5) means no road,
// which stored files rely on.  Moved 200 m below sea level, the bridge
// loses its road that way; where a crest of 0 or less comes with a crest
// length above 0 over a section that reaches below 0, the error file warns
// (and the run goes on without the road).  The bridge's section has its
// lowest point at 100.2 m, or -99.8 m when moved.
TEST(StructureRuns, ARoadCrestOfZeroOrLessBelowSeaLevelIsWarnedOf) {
    struct Case {
        const char* what;
        double dz;
        const char* i06;
        std::vector<std::string> warnings;
    };
    const std::string second_road =
        "ERROR in: read_flow: warning: bridge road crest (I06 item 5) = -95 at line 23 is 0 or "
        "less and means no road, though its crest length (item 6) is 20 and its cross section, "
        "section 2 (W002) of river 1, reaches down to -99.8, below 0; a river below sea level "
        "needs a datum offset on every elevation (see the input reference)";
    const Case cases[] = {
        {"the case as it is", 0.0, "I06 0.8 108.15 30.0 10.0 0 0 0", {}},
        {"a crest of 0 with a length above sea level", 0.0, "I06 0.8 0 30.0 10.0 0 0 0", {}},
        {"moved below sea level", -200.0, "I06 0.8 -91.85 30.0 10.0 0 0 0",
         {"ERROR in: read_flow: warning: bridge road crest (I06 item 2) = -91.85 at line 23 is "
          "0 or less and means no road, though its crest length (item 3) is 30 and its cross "
          "section, section 2 (W002) of river 1, reaches down to -99.8, below 0; a river below "
          "sea level needs a datum offset on every elevation (see the input reference)"}},
        {"moved, without a length", -200.0, "I06 0.8 -91.85 0 10.0 0 0 0", {}},
        {"moved, a crest of 0 with a length", -200.0, "I06 0.8 0 30.0 10.0 0 0 0",
         {"ERROR in: read_flow: warning: bridge road crest (I06 item 2) = 0 at line 23 is 0 or "
          "less and means no road, though its crest length (item 3) is 30 and its cross "
          "section, section 2 (W002) of river 1, reaches down to -99.8, below 0; a river below "
          "sea level needs a datum offset on every elevation (see the input reference)"}},
        {"moved, the second road", -200.0, "I06 0.8 0 0 0 -95 20 5", {second_road}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = staged_bridge_case(c.dz, c.i06);
        const auto r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        std::vector<std::string> expected = {"Error file", "=========="};
        expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
        EXPECT_EQ(read_lines(dir / "case_ERR.DAT"), expected);
    }
}
