// Whole unsteady runs through structures, read back from the time series
// the run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/channel_case.hpp"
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

// The input case c of the plain channel, in a scratch folder.
std::filesystem::path stage_channel(const std::string& scratch, const ChannelCase& c) {
    const auto dir = scratch_dir(scratch);
    std::ofstream(dir / "case.dat") << channel_case_text(c);
    return dir;
}

// A steady run through a gate at a constant inflow writes the same profile
// at every output time.  The gate's steady search took the approach
// velocity of the section's previous solution, none at the first: the
// initial profile stood 3 cm above the later ones.
TEST(StructureRuns, SteadyGateRunKeepsOneProfile) {
    const auto dir = stage_channel(
        "steady_gate",
        {.structure = "IFB 550.0 8\nI08 0.7 5.0 3.0 100.55 0.16 0.72 0.62 1.7 0 0\n"
                      "I8A 0.0 1.0\nI8A 1000.0 1.0",
         .inflow = 25.0, .stage = 101.5, .isolve = 1, .dt = 1.0, .t_end = 4.0, .out = 1.0});
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    // The water surfaces of the twelve sections, as printed, block by block.
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    ASSERT_GE(rows.size(), 36u);
    ASSERT_EQ(rows.size() % 12, 0u);
    std::vector<std::string> first;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k < 12) {
            first.push_back(rows[k].at(8));
        } else {
            EXPECT_EQ(rows[k].at(8), first[k % 12])
                << "t = " << rows[k][0] << ", section " << k % 12 + 1;
        }
    }
    // The gate holds the water above it.
    EXPECT_GT(std::stod(first[5]), std::stod(first[6]) + 0.3);
}

// An unsteady run started from the steady solution of a dam that passes
// its flow over the crest stays there: the steady headwater is where the
// dam's own law (outlets plus the flow over the crest) passes the inflow.
// The steady solution took the outlets' table alone, 1.6 m too high, and
// the unsteady run from it diverged at 0.05 h steps.
TEST(StructureRuns, UnsteadyRunKeepsTheSteadyPoolOverADam) {
    for (const int isolve : {2, 3, 4}) {
        SCOPED_TRACE(isolve);
        const auto dir = stage_channel(
            "steady_dam",
            {.structure = "IFB 550.0 13\nI13 10.0 100.6 103.0 1.0 1.0 0.55 0 0.0 0.0 0\n"
                          "IBG 100.6 0.0 0.0\nIBG 103.0 10.0 0.0\nIBG 103.01 10.05 20.0\n"
                          "IBG 106.0 25.0 20.0",
             .inflow = 20.0, .stage = 101.5, .isolve = isolve, .dt = 0.05, .t_end = 24.0,
             .out = 0.5});
        const auto r = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, r);
        // t, then q, z, zba, conc of section 6 (above the dam) and of 7.
        const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
        ASSERT_GT(rows.size(), 40u);
        const double z0 = val(rows.front(), 2);
        EXPECT_GT(z0, 103.2);
        EXPECT_LT(z0, 103.6);
        // Within the printed digits (1e-4 m, 1e-5 m3/s): unchanged, and
        // 6e-5 m3/s at most below the dam, measured.
        for (const Row& row : rows) {
            EXPECT_NEAR(val(row, 2), z0, 2e-4) << "t = " << row[0];
            EXPECT_NEAR(val(row, 5), 20.0, 1e-3) << "t = " << row[0];
        }
    }
}

// A gate below a dry reach with no inflow: the run starts from water at
// the gate's sill (105 m), and nothing drains.  The steady search took the
// starting discharge (1e-6 m3/s) as passed at its first trial and moved up
// by one more step: the pool stood at 119.5 m and drained at 103 m3/s.
TEST(StructureRuns, GateWithoutInflowStartsFromItsSill) {
    const auto dir = stage_case("unsteady_gate", "gate_no_inflow");
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    ASSERT_GT(rows.size(), 10u);
    for (const Row& row : rows) {
        if (val(row, 0) == 0.0 && val(row, 7) == 105.0) {
            EXPECT_NEAR(val(row, 8), 105.0, 1e-3);
        }
        EXPECT_LT(std::abs(val(row, 5)), 0.01) << row[0] << " " << row[2];
    }
}

}  // namespace
