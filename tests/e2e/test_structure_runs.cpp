// Whole runs through structures, read back from the profiles and the time
// series the run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

namespace {

// Runs the input case c of the plain channel in a scratch folder, which it
// returns; the run ends cleanly.
std::filesystem::path run_channel(const std::string& scratch, const ChannelCase& c) {
    const auto dir = scratch_dir(scratch);
    std::ofstream(dir / "case.dat") << channel_case_text(c);
    expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
    return dir;
}

// A bridge between sections 6 and 7 of the channel: its I06 items, the
// road crests (items 2 and 5) given as heights above the bed at the bridge
// (0 for no road), and its opening rows (I6A: elevation as a height above
// the bed at the bridge, width).
struct Bridge {
    std::array<double, 7> i06{0.8, 3.45, 20.0, 8.0, 0.0, 0.0, 0.0};
    std::vector<std::array<double, 2>> opening{{0.0, 4.0}, {2.0, 4.0}};
};

// A bridge much wider than the channel: an opening 26 to 30 m wide, no road.
const Bridge kWideBridge{{0.8, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {{0.0, 26.0}, {4.0, 30.0}}};

// The bridge's records in the case c.
std::string bridge_records(const ChannelCase& c, const Bridge& b) {
    const double x = c.structure_location();
    const double bed = ChannelCase::bed(x);
    std::string t = "IFB " + c.length(x) + " 6\nI06 " + input_number(b.i06[0]);
    for (int k = 1; k < 7; ++k) {
        const bool crest = k == 1 || k == 4;
        t += " " + c.length(crest && b.i06[k] > 0.0 ? bed + b.i06[k] : b.i06[k]);
    }
    for (const auto& row : b.opening)
        t += "\nI6A " + c.length(bed + row[0]) + " " + c.length(row[1]);
    return t;
}

// The channel of the bridge runs: walls 10 m high, loss coefficients 0.1
// (expansion) and 0.3 (contraction), the time series at sections 6, 7 and
// 8; 5 m3/s against an outlet stage of 101 m, one steady step of 1 h.
ChannelCase bridge_channel() {
    return {.inflow = 5.0,
            .stage = 101.0,
            .t_end = 1.0,
            .series = {6, 7, 8},
            .walls = 10.0,
            .expansion = 0.1,
            .contraction = 0.3};
}

// Runs the channel c through the bridge b, the time series written at
// every step, as run_channel does.
std::filesystem::path run_bridge_channel(ChannelCase c, const Bridge& b, const std::string& name) {
    c.structure = bridge_records(c, b);
    c.series_out = c.dt;
    return run_channel(name, c);
}

// Water surface (z) and depth (z - zb) of sections 1 to 12 at time t of the
// profile file, in the file's units.
struct Profile {
    std::vector<double> z, depth;
};

Profile profile_at(const std::filesystem::path& dir, double t) {
    Profile p;
    for (const Row& row : block_at(data_rows(dir / "case_OUT_Profile.DAT"), t)) {
        p.z.push_back(val(row, 8));
        p.depth.push_back(val(row, 8) - val(row, 7));
    }
    return p;
}

// The unsteady solution settles where the steady one stands: the headwater
// of the bridge within 1 % of the head across it, in open flow, in pressure
// flow and with the road overtopped, also with a tailwater that drowns the
// road and with a longer reach below the bridge.  Each unsteady run starts
// from the steady solution (its first profile).  The unsteady row used to
// read its tailwater one section too far downstream, and the reach length
// of the section below: the headwater settled 6.5 % (open) and 8.8 %
// (pressure) of the head low, and 87 % high with the longer reach below.
// The drowned road used to pass flow with the headwater 2.5 cm below the
// tailwater, steady and unsteady: the headwater now stands above it.
TEST(StructureRuns, BridgeHeadwaterIsTheSameSteadyAndUnsteady) {
    struct Case {
        const char* what;
        double q, stage, below;
    };
    const Case cases[] = {
        {"open flow", 5.0, 101.0, 100.0},
        {"pressure flow", 25.0, 101.0, 100.0},
        {"road overtopped", 40.0, 101.0, 100.0},
        {"road drowned by the tailwater", 40.0, 107.3, 100.0},
        {"longer reach below the bridge", 5.0, 101.0, 300.0},
    };
    for (const Case& c : cases) {
        for (int method : {2, 3, 4}) {
            SCOPED_TRACE(std::string(c.what) + ", method " + std::to_string(method));
            ChannelCase ch = bridge_channel();
            ch.isolve = method;
            ch.inflow = c.q;
            ch.stage = c.stage;
            ch.below = c.below;
            ch.t_end = 3.0;
            ch.dt = 0.05;
            const auto dir = run_bridge_channel(ch, Bridge{}, "bridge_agree");
            const Profile steady = profile_at(dir, 0.0);
            const Profile unsteady = profile_at(dir, 3.0);
            ASSERT_EQ(steady.z.size(), 12u);
            ASSERT_EQ(unsteady.z.size(), 12u);
            const double head = steady.z[5] - steady.z[6];
            ASSERT_GT(head, 0.0);
            EXPECT_NEAR(unsteady.z[5], steady.z[5], 0.01 * head);
            EXPECT_GT(unsteady.z[5], unsteady.z[6]);
            // The flow through the bridge is the inflow.
            const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
            ASSERT_FALSE(rows.empty());
            EXPECT_NEAR(val(rows.back(), 5), c.q, 1e-3 * c.q);
        }
    }
}

// A bridge much wider than the channel (an opening 26 to 30 m wide, no
// road) under a flow rising from 2 to 20 m3/s: its head loss stays within
// the linear band of its law, where the pressure flow is steep against the
// energy difference.  The flow through it (section 7) lies between the
// flows of sections 6 and 8 at every step and follows them smoothly.  The
// row used to leave out how its friction slopes and approach velocity head
// move with its own discharge: 4.6 m3/s passed the bridge while 2 passed
// above and below it, swinging by up to 16 m3/s from step to step.
TEST(StructureRuns, WideLowHeadBridgePassesTheFlowAroundIt) {
    for (int method : {2, 3, 4}) {
        SCOPED_TRACE("method " + std::to_string(method));
        ChannelCase ch = bridge_channel();
        ch.isolve = method;
        ch.inflow = 2.0;
        ch.inflow_to = 20.0;
        ch.ramp = 6.0;
        ch.stage = 100.5;
        ch.t_end = 6.0;
        ch.dt = 0.02;
        const auto dir = run_bridge_channel(ch, kWideBridge, "wide_bridge");
        // t, then q, z, zba, conc of sections 6, 7 and 8.
        const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
        ASSERT_GT(rows.size(), 250u);
        for (const Row& row : rows) {
            const double q6 = val(row, 1), q7 = val(row, 5), q8 = val(row, 9);
            EXPECT_GE(q7, std::min(q6, q8) - 1e-3 * q6) << "t = " << row[0];
            EXPECT_LE(q7, std::max(q6, q8) + 1e-3 * q6) << "t = " << row[0];
        }
        // Second differences over steps of equal length (the series skips
        // the steps that write the result files).
        double largest = 0.0;
        for (std::size_t k = 2; k < rows.size(); ++k) {
            const double t0 = val(rows[k - 2], 0), t1 = val(rows[k - 1], 0), t2 = val(rows[k], 0);
            if (std::abs((t2 - t1) - (t1 - t0)) > 1e-4) continue;
            largest = std::max(largest, std::abs(val(rows[k], 5) - 2.0 * val(rows[k - 1], 5) +
                                                 val(rows[k - 2], 5)));
        }
        EXPECT_LT(largest, 0.02);
    }
}

// The same wide bridge written in SI and in English units passes its low
// flows with the same head loss: the depths of every section agree within
// 1e-3 of the depth.  The linear band of the opening's law used to end at
// a head of 3.7 mm in SI and 12.2 mm (0.04 ft) in English runs, so the two
// passed 1 m3/s by laws up to 1.8 times apart: the depth above the bridge
// differed by 9e-3 of itself.
TEST(StructureRuns, BridgeGivesTheSameDepthsInSiAndEnglishUnits) {
    for (double q : {1.0, 2.0}) {
        SCOPED_TRACE("q = " + input_number(q));
        ChannelCase ch = bridge_channel();
        ch.inflow = q;
        ch.stage = 100.25;
        const Profile si = profile_at(run_bridge_channel(ch, kWideBridge, "bridge_si"), 0.0);
        ch.english = true;
        const Profile en =
            profile_at(run_bridge_channel(ch, kWideBridge, "bridge_english"), 0.0);
        ASSERT_EQ(si.depth.size(), 12u);
        ASSERT_EQ(en.depth.size(), 12u);
        for (std::size_t k = 0; k < 12; ++k)
            EXPECT_NEAR(en.depth[k] * kFoot, si.depth[k], 1e-3 * si.depth[k]) << "section " << k + 1;
    }
}

// The steady headwater of a bridge whose opening's width varies between
// its rows stands where the bridge's law, with the opening's area taken
// from the width interpolated linearly between the rows, passes the
// inflow: the law evaluated here from the profile's water surfaces,
// friction slopes and approach velocity (reach 100 m, coefficient 0.8, no
// road).  The partly filled segment used to count as the mean of its two
// widths times the wetted height: the headwater stood 89 mm low in the
// widening opening (the law passing 25 % less than the inflow) and 41 mm
// high in the arch-like one (17 % more).
TEST(StructureRuns, BridgeHeadwaterFollowsTheOpeningsTrueArea) {
    struct Case {
        const char* what;
        double q;
        std::vector<std::array<double, 2>> opening;  // heights above the bed, widths
    };
    const Case cases[] = {
        {"widening from 4 to 8 m", 5.0, {{0.0, 4.0}, {2.0, 8.0}}},
        {"arch-like, narrowing from 8 to 2 m", 5.0, {{0.0, 8.0}, {0.3, 8.0}, {2.3, 2.0}}},
        {"arch-like, higher in it", 10.0, {{0.0, 8.0}, {0.3, 8.0}, {2.3, 2.0}}},
    };
    const double g = 9.81, cp = 0.8, reach = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelCase ch = bridge_channel();
        ch.inflow = c.q;
        const Bridge bridge{{cp, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, c.opening};
        const auto dir = run_bridge_channel(ch, bridge, "bridge_true_area");
        const std::vector<Row> rows = block_at(data_rows(dir / "case_OUT_Profile.DAT"), 0.0);
        ASSERT_EQ(rows.size(), 12u);
        const Row& up = rows[5];
        const Row& down = rows[6];
        const double bed = ChannelCase::bed(ch.structure_location());
        const double zu = val(up, 8) - bed, zd = val(down, 8) - bed;  // above the opening's floor
        ASSERT_GT(zd, 0.0);
        // The level the opening fills to, between the head- and the tailwater.
        const double zr = std::max(zd, zu - 0.5 * zd);
        ASSERT_LT(zr, c.opening.back()[0]);
        double area = 0.0;
        for (std::size_t k = 0; k + 1 < c.opening.size(); ++k) {
            const auto [z0, w0] = c.opening[k];
            const auto [z1, w1] = c.opening[k + 1];
            if (zr <= z0) break;
            const double h = std::min(zr, z1) - z0;
            area += (w0 + 0.5 * (w1 - w0) / (z1 - z0) * h) * h;
        }
        const double vu = val(up, 13);
        const double dH = zu - zd - 0.5 * (val(up, 10) + val(down, 10)) * reach + vu * vu / (2 * g);
        EXPECT_NEAR(std::sqrt(2 * g) * cp * area * std::sqrt(dH), c.q, 1e-3 * c.q);
    }
}

// A steady run through a gate at a constant inflow writes the same profile
// at every output time.  The gate's steady search took the approach
// velocity of the section's previous solution, none at the first: the
// initial profile stood 3 cm above the later ones.
TEST(StructureRuns, SteadyGateRunKeepsOneProfile) {
    const auto dir = run_channel("steady_gate", {.structure = kChannelGate,
                                                 .inflow = 25.0,
                                                 .stage = 101.5,
                                                 .isolve = 1,
                                                 .dt = 1.0,
                                                 .t_end = 4.0,
                                                 .out = 1.0});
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
// the unsteady run from it diverged at 0.05 h steps.  At 400 m3/s the
// water stands above the table's top row (106 m), where the top row's
// outlets and crest width hold: the steady solution stopped at that row
// (passing 25 m3/s under its tailwater), and the unsteady run from it
// diverged at once; the run now says once that the rows end below the
// water.
TEST(StructureRuns, UnsteadyRunKeepsTheSteadyPoolOverADam) {
    const struct {
        double inflow, stage, walls;
        double z_lo, z_hi;  // the steady headwater
        double dq;  // bound on the flow below the dam's departure from the inflow
                    // (measured: 5e-5, 2.1e-3 and 1e-3 m3/s)
        bool above_table;
    } cases[] = {{20.0, 101.5, 6.0, 103.2, 103.6, 1e-3, false},
                 {150.0, 103.5, 6.0, 105.3, 105.7, 3e-3, false},
                 {400.0, 105.0, 10.0, 107.9, 108.3, 2e-3, true}};
    for (const auto& c : cases) {
        // The error file: its header, and the one warning when the water
        // stands above the table's top row.
        std::vector<std::string> err{"Error file", "=========="};
        if (c.above_table) {
            err.push_back(
                "ERROR in: steadyflow_standardstep: water above the top row of the dam's IBG "
                "table (give rows above the highest water): xc =");
            err.push_back("             6.00000    ");
        }
        for (const int isolve : {2, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << c.inflow << " m3/s, method " << isolve);
            const auto dir = scratch_dir("steady_dam");
            std::ofstream(dir / "case.dat") << channel_case_text({.structure = kChannelDam,
                                                                  .inflow = c.inflow,
                                                                  .stage = c.stage,
                                                                  .isolve = isolve,
                                                                  .dt = 0.05,
                                                                  .t_end = 24.0,
                                                                  .out = 0.5,
                                                                  .walls = c.walls});
            const RunResult r = run_zephra(dir, "-e case.dat");
            ASSERT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos) << r.screen;
            EXPECT_EQ(read_lines(dir / "case_ERR.DAT"), err);
            // t, then q, z, zba, conc of section 6 (above the dam) and of 7.
            const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
            ASSERT_GT(rows.size(), 40u);
            const double z0 = val(rows.front(), 2);
            EXPECT_GT(z0, c.z_lo);
            EXPECT_LT(z0, c.z_hi);
            // Within the printed digits (1e-4 m): unchanged.
            for (const Row& row : rows) {
                EXPECT_NEAR(val(row, 2), z0, 2e-4) << "t = " << row[0];
                EXPECT_NEAR(val(row, 5), c.inflow, c.dq) << "t = " << row[0];
            }
        }
    }
}

// A flood that rises above the top row of a dam's table (106 m): 20 rising
// to 250 m3/s over 2 h in a channel with walls 10 m high.  Above the top
// row the crest's overflow section keeps the top row's width, so the pool
// settles where the steady solution puts 250 m3/s; the crest's flow used to
// stop growing at that row, and the pool rose by 1 m an hour to 278 m
// without a word.  The run says once, when the water first stands above
// the top row, that the rows end below it.
TEST(StructureRuns, FloodAboveADamsTableSettlesAtTheSteadyPool) {
    ChannelCase c{.structure = kChannelDam,
                  .inflow = 250.0,
                  .stage = 103.5,
                  .isolve = 1,
                  .dt = 1.0,
                  .t_end = 1.0,
                  .walls = 10.0};
    const auto steady = scratch_dir("dam_flood_steady");
    std::ofstream(steady / "case.dat") << channel_case_text(c);
    ASSERT_EQ(run_zephra(steady, "-e case.dat").exit_status, 0);
    const double z_steady = val(data_rows(steady / "case_OUT_TimeSeries.DAT").front(), 2);
    ASSERT_GT(z_steady, 106.0);

    c.inflow = 20.0;
    c.inflow_to = 250.0;
    c.ramp = 2.0;
    c.dt = 0.05;
    c.t_end = 24.0;
    c.out = 0.5;
    for (const int isolve : {2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "method " << isolve);
        c.isolve = isolve;
        const auto dir = scratch_dir("dam_flood");
        std::ofstream(dir / "case.dat") << channel_case_text(c);
        const RunResult r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        EXPECT_EQ(read_lines(dir / "case_ERR.DAT"),
                  (std::vector<std::string>{
                      "Error file", "==========",
                      "ERROR in: unsteady_flow: water above the top row of the dam's IBG table "
                      "(give rows above the highest water): xc =",
                      "             6.00000    "}));
        // t, then q, z, zba, conc of section 6 (above the dam) and of 7.
        const auto rows = data_rows(dir / "case_OUT_TimeSeries.DAT");
        ASSERT_GT(rows.size(), 40u);
        EXPECT_LT(val(rows.front(), 2), 106.0);
        for (const Row& row : rows) {
            if (val(row, 0) < 6.0) continue;
            // Within the printed digits (1e-4 m, 1e-4 m3/s), measured.
            EXPECT_NEAR(val(row, 2), z_steady, 2e-4) << "t = " << row[0];
            EXPECT_NEAR(val(row, 5), 250.0, 2e-4) << "t = " << row[0];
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
        "ERROR in: read_flow: warning: bridge road crest (I06 item 5) = -95 at line 21 is 0 or "
        "less and means no road, though its crest length (item 6) is 20 and its cross section, "
        "section 2 (W002) of river 1, reaches down to -99.8, below 0; a river below sea level "
        "needs a datum offset on every elevation (see the input reference)";
    const Case cases[] = {
        {"the case as it is", 0.0, "I06 0.8 108.15 30.0 10.0 0 0 0", {}},
        {"a crest of 0 with a length above sea level", 0.0, "I06 0.8 0 30.0 10.0 0 0 0", {}},
        {"moved below sea level", -200.0, "I06 0.8 -91.85 30.0 10.0 0 0 0",
         {"ERROR in: read_flow: warning: bridge road crest (I06 item 2) = -91.85 at line 21 is "
          "0 or less and means no road, though its crest length (item 3) is 30 and its cross "
          "section, section 2 (W002) of river 1, reaches down to -99.8, below 0; a river below "
          "sea level needs a datum offset on every elevation (see the input reference)"}},
        {"moved, without a length", -200.0, "I06 0.8 -91.85 0 10.0 0 0 0", {}},
        {"moved, a crest of 0 with a length", -200.0, "I06 0.8 0 30.0 10.0 0 0 0",
         {"ERROR in: read_flow: warning: bridge road crest (I06 item 2) = 0 at line 21 is 0 or "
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
