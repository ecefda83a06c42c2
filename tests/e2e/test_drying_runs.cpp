// Unsteady runs in which sections drain: the water balance of the whole
// network, read back from the result files, closes where a reservoir runs
// out behind a breached dam and where a side channel is left dry above a
// junction, and a river cut off from its junction gives it nothing; the
// water made is reported in the run's unit, and the slope shown for a
// drained section is Manning's for the speed it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/channel_case.hpp"  // input_number
#include "common/wet_part.hpp"
#include "result_rows.hpp"
#include "run_util.hpp"
#include "water_made.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Profile columns.
constexpr std::size_t kRiv = 1, kQ = 5, kZb = 7, kZ = 8, kVel = 13, kVol = 22;

using Points = std::vector<std::pair<double, double>>;  // station, height above the bed

// The flow area of a section's points below the water surface z, its bed at
// zb (vertical walls above the end points).
double area_below(const Points& pts, double zb, double z) {
    double a = 0.0;
    WetPart w;
    for (std::size_t k = 1; k < pts.size(); ++k)
        if (wet_part(pts[k - 1], pts[k], zb, z, w)) a += (w.d1 + w.d2) / 2.0 * (w.x2 - w.x1);
    return a;
}

// A surveyed section of a river: location, bed, points.
struct Section {
    double x, zb;
    const Points* pts;
};

// A river: its boundary records, its sections upstream first and the water
// surface each starts at.
struct River {
    std::vector<std::string> records;  // UFB .. LNF
    std::vector<Section> sections;
    std::vector<double> start;         // z of each section (at or below its bed: the steady profile)
    double n_channel, n_banks;
    double bank_left, bank_right;      // stations of the banks
};

std::string network_text(const std::vector<River>& rivers, int isolve, double dt_h, double t_end,
                         double out, const std::string& losses = "0.1 0.3") {
    std::string t = "YTT drying\nYSL " + std::to_string(isolve) + " 0 0.0001 0.6 1.0 1 1 1\n";
    t += "YTM " + input_number(t_end) + " 0 0.0 0.0 1 2026 1 1 0.0\n";
    t += "YDT 0.0 " + input_number(dt_h) + " " + input_number(out) + " " + input_number(out) +
         " 1\n";
    for (const River& r : rivers) {
        for (const std::string& line : r.records) t += line + "\n";
        for (std::size_t k = 0; k < r.sections.size(); ++k) {
            const Section& s = r.sections[k];
            t += "XIN S" + std::to_string(k + 1) + " " + input_number(r.start[k]) + " 0.0\n";
            t += "XST " + input_number(s.x) + " 0.0 0.0 0.0 0 0 0.0\nXSP";
            for (const auto& [st, h] : *s.pts)
                t += " " + input_number(st) + " " + input_number(s.zb + h);
            const double width = s.pts->back().first;
            t += "\nXRH 0 " + input_number(r.n_banks) + " " + input_number(r.bank_left) + " " +
                 input_number(r.n_channel) + " " + input_number(r.bank_right) + " " +
                 input_number(r.n_banks) + "\n";
            t += "XOX " + input_number(r.bank_left) + " " + input_number(r.bank_right) +
                 "\nXFL " + losses + "\nXSL 0.0 " + input_number(s.x) + " " + input_number(width) +
                 " " + input_number(s.x) + "\n";
        }
    }
    return t + "END\n";
}

// Control length of each section of a river: half of each reach beside it.
std::vector<double> control_lengths(const River& r) {
    std::vector<double> c;
    const auto& s = r.sections;
    for (std::size_t k = 0; k < s.size(); ++k)
        c.push_back(((k > 0 ? s[k - 1].x - s[k].x : 0.0) +
                     (k + 1 < s.size() ? s[k].x - s[k + 1].x : 0.0)) /
                    2.0);
    return c;
}

// A normal-depth rating of a section over a bed slope, from a (0, bed) row.
std::vector<std::string> normal_depth_rating(const Points& pts, double zb, double slope,
                                             double n_channel, double n_banks, double left,
                                             double right, const std::vector<double>& depths) {
    std::vector<std::string> rows = {"DFB 3", "D03 0.0 " + input_number(zb)};
    double last = 0.0;
    for (const double y : depths) {
        double k = 0.0;
        WetPart w;
        for (std::size_t j = 1; j < pts.size(); ++j) {
            if (!wet_part(pts[j - 1], pts[j], zb, zb + y, w)) continue;
            const double a = (w.d1 + w.d2) / 2.0 * (w.x2 - w.x1);
            const double p = std::hypot(w.x2 - w.x1, w.d2 - w.d1);
            const double n = w.x1 >= left && w.x2 <= right ? n_channel : n_banks;
            if (a > 0.0) k += a * std::pow(a / p, 2.0 / 3.0) / n;
        }
        const double q = k * std::sqrt(slope);
        if (q <= last) continue;
        last = q;
        rows.push_back("D03 " + input_number(q) + " " + input_number(zb + y));
    }
    return rows;
}

// What a network's results say of its water: at each block from the first
// step on, what the rivers store more than at that block, less what entered
// at the first sections of the rivers `in` and left at the last sections of
// the rivers `out`, less the time weighting of the scheme ((1 - theta) dt
// times the change of inflow less the change of outflow since): the water
// made since (m3), block by block.
std::vector<double> water_made(const std::vector<Row>& rows, const std::vector<River>& rivers,
                               const std::vector<int>& in, const std::vector<int>& out,
                               double dt_h) {
    const std::vector<double> times = times_of(rows);
    const auto river_rows = [&](double t, int r) {
        std::vector<Row> b;
        for (const Row& row : block_at(rows, t))
            if (int(val(row, kRiv)) == r) b.push_back(row);
        return b;
    };
    const auto storage = [&](double t) {
        double v = 0.0;
        for (std::size_t r = 0; r < rivers.size(); ++r) {
            const std::vector<Row> b = river_rows(t, int(r) + 1);
            const std::vector<double> c = control_lengths(rivers[r]);
            for (std::size_t k = 0; k < b.size(); ++k)
                v += area_below(*rivers[r].sections[k].pts, val(b[k], kZb), val(b[k], kZ)) * c[k];
        }
        return v;
    };
    const auto flows = [&](double t, const std::vector<int>& which, bool first, std::size_t col) {
        double s = 0.0;
        for (const int r : which) {
            const std::vector<Row> b = river_rows(t, r);
            s += val(first ? b.front() : b.back(), col);
        }
        return s;
    };
    // The start-time block shows the steady profile, not the state the run
    // starts from: the balance is taken from the first step on.
    const double t0 = times.at(1), s0 = storage(t0);
    std::vector<double> made;
    for (const double t : times) {
        if (t < t0) continue;
        const double passed = (flows(t, in, true, kVol) - flows(t0, in, true, kVol)) -
                              (flows(t, out, false, kVol) - flows(t0, out, false, kVol));
        const double weighting = 0.4 * 3600.0 * dt_h *
                                 ((flows(t, in, true, kQ) - flows(t0, in, true, kQ)) -
                                  (flows(t, out, false, kQ) - flows(t0, out, false, kQ)));
        made.push_back(storage(t) - s0 - (passed - weighting));
    }
    return made;
}

// The largest water made (in absolute value) at any block.
double worst_imbalance(const std::vector<double>& made) {
    double worst = 0.0;
    for (const double m : made) worst = std::max(worst, std::abs(m));
    return worst;
}

const Points kReservoir = {{0.0, 30.0}, {150.0, 0.0}, {650.0, 0.0}, {800.0, 30.0}};
const Points kValley = {{0.0, 12.0},   {190.0, 3.0}, {195.0, 0.0},
                        {205.0, 0.0}, {210.0, 3.0}, {400.0, 12.0}};

// A dam breached at 1 h (40 m wide, down to 101 m, over 1.5 h) holds a
// reservoir of five sections (500 m wide floor, 100 m at the dam rising
// 0.002 upstream, the pool at 118 m) above a dry valley of 21 sections 500 m
// apart (a 10 m flat thalweg in a 20 m channel 3 m deep, floodplains to 400
// m wide rising to 12 m, bed 99 m at 10,000 m falling 0.002), with a
// normal-depth outlet.
std::vector<River> breached_dam(double inflow) {
    River r;
    r.n_channel = 0.035;
    r.n_banks = 0.05;
    r.bank_left = 190.0;
    r.bank_right = 210.0;
    for (const double x : {14000.0, 13000.0, 12000.0, 11000.0, 10010.0}) {
        r.sections.push_back({x, 100.0 + 0.002 * (x - 10010.0), &kReservoir});
        r.start.push_back(118.0);
    }
    for (int k = 0; k <= 20; ++k) {
        const double x = 10000.0 - 500.0 * k;
        r.sections.push_back({x, 99.0 - 0.002 * (10000.0 - x), &kValley});
        r.start.push_back(r.sections.back().zb);
    }
    r.records = {"UFB 2", "U02 0.0 " + input_number(inflow), "U02 1000.0 " + input_number(inflow)};
    for (const std::string& row :
         normal_depth_rating(kValley, r.sections.back().zb, 0.002, 0.035, 0.05, 190.0, 210.0,
                             {0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0,
                              10.0, 12.0}))
        r.records.push_back(row);
    for (const char* line :
         {"INF 1", "IFB 10005.0 13", "I13 40.0 101.0 120.0 1.0 1.0 0.55 3 1.0 0.0 1", "IBG 100 0 0",
          "IBG 110 0.006 0", "IBG 118 0.01 0", "IBG 120 0.011 0", "IBG 120.1 0.011 300",
          "IBG 130 0.012 300", "IBT 1.5", "LNF 0"})
        r.records.emplace_back(line);
    return {r};
}

}  // namespace

// A reservoir running out behind a breached dam makes next to no water, and
// says what it makes.  Its top section drains while a little still enters
// it; the solution asked its control volume for up to 252 m3/s it did not
// hold, and the emptying rule made the difference up: 211,000 m3 (0.7 % of
// the pool) with 0.01 m3/s flowing in, the section showing 5.5e11 m/s; with
// 0.1 and 0.5 m3/s the run ended as diverged.  Now each runs its 8 h and the
// whole river's balance closes within 1.8e-4 of the 32 million m3 pool at
// every result block (measured).  What the step's start discharges (their
// 1 - theta share) still let out of drained sections is made, and reported
// (448 and 5,178 m3 with 0.01 and 0.5 m3/s), as the results show it.  No
// speed above the divergence bound is shown: a drained section shows the
// water passing it (the 0.5 m3/s run showed 299 m/s and, at 5 h, 4,783 m/s
// over the reservoir's top section, which passed 0.01 m3/s on to a
// neighbour draining at 95 m3/s).
TEST(UnsteadyRun, AReservoirRunningOutMakesNoWater) {
    struct Case {
        double inflow, dt;  // m3/s, h
        bool calm;          // every speed shown below 20 m/s (3.7 measured)
        bool made;          // water is made, and reported
    };
    // With 0.5 m3/s and 0.01 h steps the flow over the drained floor of the
    // reservoir (a film of 0.1 mm) turns from step to step: at 6.25 h its
    // second section shows 40 m3/s going upstream, at 299 m/s; the balance
    // holds.
    for (const Case c : {Case{0.01, 0.002, true, true}, Case{0.1, 0.002, true, false},
                         Case{0.5, 0.01, false, true}}) {
        SCOPED_TRACE(c.inflow);
        const std::vector<River> rivers = breached_dam(c.inflow);
        const auto dir = scratch_dir("reservoir_out");
        std::ofstream(dir / "case.dat") << network_text(rivers, 2, c.dt, 8.0, 0.25);
        const RunResult run = run_zephra(dir, "-e case.dat");
        const std::vector<WaterMade> reports =
            expect_end_making_water(dir, run, c.made ? std::vector<int>{1} : std::vector<int>{});
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty()) << dir;
        ASSERT_EQ(times_of(rows).back(), 8.0);
        // The pool: the reservoir's water at the start.
        double pool = 0.0;
        const std::vector<double> c_len = control_lengths(rivers[0]);
        for (int k = 0; k < 5; ++k)
            pool += area_below(kReservoir, rivers[0].sections[k].zb, 118.0) * c_len[k];
        const std::vector<double> made = water_made(rows, rivers, {1}, {1}, c.dt);
        EXPECT_LT(worst_imbalance(made), 3e-4 * pool);
        if (!reports.empty()) {
            // Made from the block before its first step on (the balance of
            // the results drifts by 56 m3 in the flood before: rounding of
            // their 9 digits over a pool this size).
            EXPECT_GT(reports[0].first, 0.25);
            const auto before = static_cast<std::size_t>(reports[0].first / 0.25) - 1;
            expect_made_agrees(reports[0].volume, made.back() - made.at(before), false);
        }
        // It ran out: the top section drained.
        const Row top = block_at(rows, 8.0).front();
        EXPECT_LT(val(top, kZ) - val(top, kZb), 0.05);
        for (const Row& row : rows) EXPECT_LE(std::abs(val(row, kVel)), c.calm ? 20.0 : 140.0);
        fs::remove_all(dir);
    }
}

namespace {

// A trapezoid b wide at its bed, sides rising 4 m over 8 m.
Points trapezoid(double b) { return {{0.0, 4.0}, {8.0, 0.0}, {8.0 + b, 0.0}, {16.0 + b, 4.0}}; }

// River 1 (a 15 m trapezoid, n 0.03, slope 0.0005, 11 sections 300 m
// apart) splits into river 2 (12 m) and a side channel, river 3 (5 m, slope
// 0.001, its head 1 m above the junction's bed); both end in normal-depth
// ratings.  The inflow falls from 30 to `low` m3/s over 2 to 8 h: with 3
// m3/s, from about 8 h the junction stands below river 3's head.
std::vector<River> split_with_a_side_channel(double low = 3.0) {
    static const Points main_channel = trapezoid(15.0), branch = trapezoid(12.0),
                        side = trapezoid(5.0);
    const auto river = [](const Points* pts, double x0, double bed0, double slope) {
        River r;
        r.n_channel = r.n_banks = 0.03;
        r.bank_left = 0.0;
        r.bank_right = pts->back().first;
        for (int k = 0; k < 11; ++k) {
            r.sections.push_back({x0 - 300.0 * k, bed0 - slope * 300.0 * k, pts});
            r.start.push_back(r.sections.back().zb);
        }
        return r;
    };
    River r1 = river(&main_channel, 6000.0, 33.5, 0.0005);
    River r2 = river(&branch, 3000.0, 32.0, 0.0005);
    River r3 = river(&side, 3000.0, 33.0, 0.001);
    r1.records = {"UFB 2", "U02 0 30.0", "U02 2 30.0", "U02 8 " + input_number(low),
                  "U02 1000 " + input_number(low),
                  "DFB 0", "D00 -2 -3", "INF 0",      "LNF 0"};
    const std::vector<double> depths = {0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0};
    r2.records = {"UFB 0", "U00 1 -3"};
    for (const std::string& row : normal_depth_rating(branch, r2.sections.back().zb, 0.0005, 0.03,
                                                      0.03, 0.0, 28.0, depths))
        r2.records.push_back(row);
    r3.records = {"UFB 0", "U00 1 -2"};
    for (const std::string& row :
         normal_depth_rating(side, r3.sections.back().zb, 0.001, 0.03, 0.03, 0.0, 21.0, depths))
        r3.records.push_back(row);
    for (River* r : {&r2, &r3}) {
        r->records.emplace_back("INF 0");
        r->records.emplace_back("LNF 0");
    }
    return {r1, r2, r3};
}

}  // namespace

// A side channel left dry above its junction gives the junction nothing,
// and the junction's other rivers share what comes in: no water is made.
// Its head section drained while the junction stood below it, yet, tied to
// the junction's water, it went on sending water back into it: the runs
// that ended made 85,000 to 148,000 m3, the others ended as diverged near
// 8 h.  Now these run their 24 h, the network's water balance closing
// within 2.1 m3 (as within 0.5 m3 before the channel dried), and the dry
// head takes nothing from the junction.  (With the centred method and
// 0.01 h steps the run still breaks down at 7.6 h, as the junction falls
// through the head's bed.)
TEST(UnsteadyRun, ASideChannelLeftDryAboveItsJunctionMakesNoWater) {
    struct Case {
        int isolve;
        double dt;  // h
    };
    const std::vector<River> rivers = split_with_a_side_channel();
    for (const Case c : {Case{2, 0.05}, Case{3, 0.05}, Case{4, 0.01}}) {
        SCOPED_TRACE(::testing::Message() << "method " << c.isolve << ", " << c.dt << " h");
        const auto dir = scratch_dir("side_channel");
        std::ofstream(dir / "case.dat") << network_text(rivers, c.isolve, c.dt, 24.0, 0.5);
        const RunResult run = run_zephra(dir, "-e case.dat");
        const std::vector<WaterMade> reports = expect_end_making_water(dir, run, {3});
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(times_of(rows).back(), 24.0);
        const std::vector<double> made = water_made(rows, rivers, {1}, {2, 3}, c.dt);
        EXPECT_LT(worst_imbalance(made), 5.0);
        if (!reports.empty()) {
            // At the side channel's head, as it dries.
            EXPECT_EQ(reports[0].section, 1);
            EXPECT_GT(reports[0].first, 7.0);
            expect_made_agrees(reports[0].volume, made.back(), false);
        }
        int dry = 0;
        for (const double t : times_of(rows)) {
            std::vector<Row> first(4), last(4);
            for (const Row& row : block_at(rows, t)) {
                const int r = int(val(row, kRiv));
                if (first[r].empty()) first[r] = row;
                last[r] = row;
            }
            // The junction passes on what comes in.
            EXPECT_NEAR(val(last[1], kQ), val(first[2], kQ) + val(first[3], kQ), 1e-6)
                << "t " << t;
            if (val(first[3], kZ) == val(first[3], kZb)) {
                ++dry;
                EXPECT_GE(val(first[3], kQ), 0.0) << "t " << t;
            }
        }
        EXPECT_GT(dry, 20);
        fs::remove_all(dir);
    }
}

namespace {

// The river of the dry runs: 11 sections 250 m apart, a trapezoid 8 m wide
// at its bed with sides rising 4 m over 4 m, n 0.03, bed slope 0.0008 (or
// `slope`), the inflow of `rows` (h, m3/s) over a rating at the outlet's
// normal depth whose first row passes 0.514 m3/s at 0.2 m (and a row at the
// bed before it where `bed_row`); theta 0.6, started from the steady
// profile, results every step.
PrismaticChannel dry_river(int isolve, double dt_s, double t_end,
                           std::vector<std::pair<double, double>> rows, bool bed_row = false,
                           double slope = 0.0008) {
    PrismaticChannel c;
    c.sections = 11;
    c.dx = 250.0;
    c.bed_width = 8.0;
    c.side = 1.0;
    c.height = 4.0;
    c.n = 0.03;
    c.slope = slope;
    c.isolve = isolve;
    c.dt = dt_s;
    c.t_end = t_end;
    c.out = dt_s / 3600.0;
    c.series = 6;
    c.inflow_rows = std::move(rows);
    c.least = c.manning(0.2, slope);
    c.bed_row = bed_row;
    return c;
}

// Pumps of the dry river's: each takes `q` m3/s from `from` h on, between
// stations x1 and x2 (m; one station: at the section there), written in
// the units of an English run where `english`.
struct Pump {
    double x1, x2, q, from;
};
std::string pumps(const std::vector<Pump>& list, bool english = false) {
    PrismaticChannel in;
    in.english = english;
    std::string t = "LNF " + std::to_string(list.size());
    for (const Pump& p : list)
        t += "\nLFL " + in.length(p.x1) + " " + in.length(p.x2) +
             (p.from > 0.0 ? "\nLFD 0 0\nLFD " + input_number(p.from) + " 0" : "") + "\nLFD " +
             input_number(p.from) + " " + in.discharge(-p.q) + "\nLFD 1000 " +
             in.discharge(-p.q);
    return t;
}

// A pump of the dry river's: `q` m3/s taken at station 1250 m (its middle
// section) or spread from 1750 to 750 m, from `from` h on.
std::string pump(double q, double from, bool spread = false) {
    return pumps({spread ? Pump{1750.0, 750.0, q, from} : Pump{1250.0, 1250.0, q, from}});
}

// Runs the channel in a scratch folder; its folder.
fs::path run_channel(const PrismaticChannel& c, const std::string& name, RunResult& result) {
    const auto dir = scratch_dir(name);
    std::ofstream(dir / "case.dat") << prismatic_channel_text(c);
    result = run_zephra(dir, "-e case.dat");
    return dir;
}

const std::vector<std::pair<double, double>> kFlowStops = {
    {0.0, 10.0}, {2.0, 10.0}, {4.0, 0.0}, {10.0, 0.0}, {12.0, 10.0}, {1000.0, 10.0}};

}  // namespace

// Where the scheme cannot keep a drying river's water, it says how much it
// made: once per river, with the section and the step where it first did,
// the volume agreeing with the water balance of the result files.  No run
// that ends normally shows a speed beyond the divergence bound.
// - The inflow stops for 6 h over a rating without a row at the bed: the
//   drained outlet goes on drawing its first row, 0.514 m3/s; 8,855 m3 made
//   (as the results show), where the run ended normally without a word.
// - The same with a row at the bed, centred method: 9.1 m3 (9.1) that the
//   start discharges' 1 - theta share lets out of the drained head.
// - A pump asking the whole of a steep river from the start makes none: its
//   section keeps the water that lets the river in, and the pump reports
//   what it could not take (it made 19.5 m3, a drained section showing 204
//   m/s, when the section kept only what passed into it).
// - A base flow of 1 m3/s keeps the river wet: nothing made, nothing said.
TEST(UnsteadyRun, WaterMadeWhereARiverRunsDryIsReported) {
    struct Case {
        const char* name;
        PrismaticChannel c;
        bool made;
        int section;         // where it first makes water
        double least_drawn;  // the outlet's draw while drained (m3/s; 0: not checked)
        std::size_t other_lines = 0;
        // m3: how far the results' balance may stray where nothing is made
        // (the water-surface search's tolerance, 1e-4 m, strays by up to
        // 1e-6 of the water a pump takes).
        double balance = 0.1;
    };
    std::vector<std::pair<double, double>> base_flow = kFlowStops;
    base_flow[2].second = base_flow[3].second = 1.0;
    PrismaticChannel steep = dry_river(3, 18.0, 8.0, {{0.0, 10.0}, {1000.0, 10.0}}, true, 0.02);
    steep.laterals = pump(10.0, 0.0);
    const Case cases[] = {
        {"rating without a row at the bed", dry_river(4, 36.0, 16.0, kFlowStops), true, 1, 0.514},
        {"rating with a row at the bed, centred", dry_river(2, 72.0, 16.0, kFlowStops, true), true,
         1, 0.0},
        // The pump's report that it could not be met: two lines more.
        // Measured: 0.31 m3 over the 288,000 m3 it asks.
        {"a pump asking the whole of a steep river", steep, false, 0, 0.0, 2, 0.5},
        {"a base flow", dry_river(4, 36.0, 16.0, base_flow), false, 0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RunResult run;
        const fs::path dir = run_channel(k.c, "water_made", run);
        ASSERT_EQ(run.exit_status, 0) << run.screen;
        EXPECT_NE(run.screen.find("NORMAL TERMINATION"), std::string::npos);
        const std::vector<WaterMade> made = water_made_reports(dir);
        EXPECT_EQ(read_lines(dir / "case_ERR.DAT").size(), 2 + 2 * made.size() + k.other_lines);
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        const std::vector<double> times = times_of(rows);
        EXPECT_NEAR(times.back(), k.c.t_end, 1e-6);
        // It starts from the start block's steady profile: all of the
        // water made shows.
        const double shown = prismatic_water_made(k.c, rows, times.front(), times.back());
        if (!k.made) {
            EXPECT_TRUE(made.empty());
            EXPECT_NEAR(shown, 0.0, k.balance);
        } else if (made.size() == 1) {
            EXPECT_EQ(made[0].river, 1);
            EXPECT_EQ(made[0].section, k.section);
            EXPECT_EQ(made[0].id, "S" + std::to_string(k.section));
            EXPECT_GT(made[0].first, 0.0);
            expect_made_agrees(made[0].volume, shown, false);
        } else {
            ADD_FAILURE() << made.size() << " reports";
        }
        for (const Row& row : rows) {
            ASSERT_TRUE(std::isfinite(val(row, kVel)));
            EXPECT_LE(std::abs(val(row, kVel)), 140.0) << "t " << row[0] << " section " << row[3];
        }
        if (k.least_drawn > 0.0) {
            // Drained from 5.8 h, the outlet draws its first row.
            const Row outlet = block_at(rows, 8.0).back();
            EXPECT_EQ(val(outlet, kZ), val(outlet, kZb));
            EXPECT_NEAR(val(outlet, kQ), k.least_drawn, 0.001);
        }
        fs::remove_all(dir);
    }
}

// An upstream discharge series that draws water out through the river's
// head (10 m3/s falling to -3 over 2 to 4 h) drains the first section;
// drawing on it beyond the trickle (1.4 m3/s over a drained section) ends
// the run as diverged, as the outlet's draw does, where it made 91,000 m3
// and ended normally.  The water made until then is reported and agrees
// with the results.  A base flow that keeps the river wet (1 m3/s) runs
// its 18 h without a word.
TEST(UnsteadyRun, AnUpstreamConditionDrawingOnADrainedHeadEndsTheRun) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "SI");
        std::vector<std::pair<double, double>> rows = {{0.0, 10.0},  {2.0, 10.0}, {4.0, -3.0},
                                                       {12.0, -3.0}, {14.0, 10.0}, {1000.0, 10.0}};
        PrismaticChannel c = dry_river(4, 72.0, 18.0, rows, true);
        c.english = english;
        RunResult run;
        fs::path dir = run_channel(c, "head_drawn", run);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.screen.find("NORMAL TERMINATION"), std::string::npos);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(errors.size(), 9u) << run.screen;
        const std::vector<WaterMade> made = water_made_reports(dir);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].section, 1);
        EXPECT_EQ(errors[6],
                  "ERROR in: unsteady_flow: the solution diverged (the upstream condition of a "
                  "river that has drained drew more water out through its first cross section "
                  "than that section held, faster than 140 m/s); a base flow that keeps every "
                  "river wet may help, tt, xc =");
        double tt = 0.0, xc = 0.0;
        ASSERT_EQ(std::sscanf(errors[7].c_str(), " %lf , %lf", &tt, &xc), 2) << errors[7];
        EXPECT_EQ(xc, 1.0);
        EXPECT_GT(tt, 3.5);  // once the head draws more than the trickle
        EXPECT_LT(tt, 4.0);
        const auto results = data_rows(dir / "case_OUT_Profile.DAT");
        const std::vector<double> times = times_of(results);
        EXPECT_NEAR(times.back(), tt, 1e-9);
        expect_made_agrees(made[0].volume,
                           prismatic_water_made(c, results, times.front(), times.back()), english);
        fs::remove_all(dir);

        // The advice: with a base flow the run goes on to its end.
        rows[2].second = rows[3].second = 1.0;
        c.inflow_rows = rows;
        dir = run_channel(c, "head_drawn", run);
        expect_clean_end(dir, run);
        fs::remove_all(dir);
    }
}

// What a run that breaks down advises was seen to help.
// - A pump of 9.5 m3/s at one section, from 1 h, of a river falling from 12
//   to 10 m3/s over 1 to 5 h (method 3, 180 s steps) drains its section as
//   the river nears what it asks and the run breaks down: the message keeps
//   why, names the withdrawal, when it first fell short and that the river
//   brought it more than it asks, and advises a tenth of the step, then
//   spreading it over the reach it draws from; with 18 s steps, or spread
//   over 1 km, it runs its 12 h without a word.  Asking
//   9.5 of a steady 10 at one section (72 s steps) it runs its 12 h, its
//   report advising the same (it broke down when the section kept only what
//   passed into it); spread, it runs clean.
// - On the steep river, 9 of 10 m3/s at one section falls short though 10
//   arrive: the report says so and advises the same; spread over 1 km it
//   takes all it asks.
// - A side channel dries below its junction and the centred method breaks
//   down with 0.01 and 0.02 h steps (it ran with 0.05 and 0.1 h): the
//   message advises a tenth of the step and a base flow that keeps every
//   river wet, the step first where water still entered the side channel
//   at its head; with 0.001 and 0.002 h steps, or 10 m3/s in place of 3,
//   the run ends normally.
TEST(UnsteadyRun, TheAdviceOfARunThatFailsIsWhatHelps) {
    const std::string spread_report =
        "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not be met in "
        "full (the river brings more water than it takes, but taking it at one cross section "
        "drained the section; spreading it over the reach it draws from (LFL) may help); first "
        "time (h) and volume not taken (m3) =";
    // The channel with its pump of q m3/s from `from` h spread over 1 km
    // runs to its end without a word.
    const auto spread_runs_clean = [](PrismaticChannel c, double q, double from) {
        c.laterals = pump(q, from, true);
        RunResult run;
        const fs::path dir = run_channel(c, "advice", run);
        expect_clean_end(dir, run);
        fs::remove_all(dir);
    };
    {
        SCOPED_TRACE("a pump of 9.5 m3/s at one section of a falling river");
        PrismaticChannel c =
            dry_river(3, 180.0, 12.0, {{0.0, 12.0}, {1.0, 12.0}, {5.0, 10.0}, {1000.0, 10.0}}, true);
        c.out = 0.5;
        c.laterals = pump(9.5, 1.0);
        RunResult run;
        fs::path dir = run_channel(c, "advice", run);
        EXPECT_EQ(run.exit_status, 1);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(errors.size(), 7u) << run.screen;
        // The report, then the breakdown, which gives the time the pump
        // first fell short (measured: 4.65 h), not that of the failing step
        // (6.3 h).
        EXPECT_EQ(errors[2], spread_report);
        double first = 0.0, volume = 0.0, tt = 0.0, xc = 0.0;
        ASSERT_EQ(std::sscanf(errors[3].c_str(), " %lf , %lf", &first, &volume), 2) << errors[3];
        char from[32];
        std::snprintf(from, sizeof from, "%g", first);
        EXPECT_EQ(errors[4], "ERROR in: unsteady_flow: the solution diverged (water passing a "
                             "cross section faster than 140 m/s, or with no flow area) after "
                             "withdrawals fell short (lateral inflow 1 of river 1 from " +
                                 std::string(from) +
                                 " h on, the river bringing it more than it asks); a time step "
                                 "of 0.005 h, or spreading lateral inflow 1 of river 1 over the "
                                 "reach it draws from (LFL), may help, tt, xc =");
        ASSERT_EQ(std::sscanf(errors[5].c_str(), " %lf , %lf", &tt, &xc), 2) << errors[5];
        EXPECT_GT(tt, first + 1.0);
        EXPECT_EQ(xc, 6.0);  // the pump's section
        fs::remove_all(dir);
        spread_runs_clean(c, 9.5, 1.0);
        // A tenth of the step: the pump falls short as the river nears what
        // it asks, and the run goes on to its end.
        c.dt = 18.0;
        dir = run_channel(c, "advice", run);
        EXPECT_EQ(run.exit_status, 0) << run.screen;
        EXPECT_EQ(read_lines(dir / "case_ERR.DAT").size(), 4u);
        fs::remove_all(dir);
    }
    {
        SCOPED_TRACE("a pump of 9.5 m3/s at one section");
        PrismaticChannel c = dry_river(4, 72.0, 12.0, {{0.0, 10.0}, {1000.0, 10.0}}, true);
        c.out = 0.5;
        c.laterals = pump(9.5, 2.0);
        RunResult run;
        fs::path dir = run_channel(c, "advice", run);
        EXPECT_EQ(run.exit_status, 0);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(errors.size(), 4u) << run.screen;
        EXPECT_EQ(errors[2], spread_report);
        fs::remove_all(dir);
        spread_runs_clean(c, 9.5, 2.0);
    }
    {
        SCOPED_TRACE("a pump of 9 m3/s at one section of a steep river");
        PrismaticChannel c = dry_river(3, 7.2, 4.0, {{0.0, 10.0}, {1000.0, 10.0}}, true, 0.02);
        c.out = 0.05;
        c.laterals = pump(9.0, 0.0);
        RunResult run;
        fs::path dir = run_channel(c, "advice", run);
        ASSERT_EQ(run.exit_status, 0);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(errors.size(), 4u);
        EXPECT_EQ(errors[2], spread_report);
        // No pond above it: the sections above stand within a few
        // centimetres of their start (measured: 2.6 cm; the section above
        // the pump ponded 5 m deep when the pump's section kept only what
        // passed into it).
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const std::vector<Row> start = block_at(rows, 0.0);
        for (const Row& row : rows) {
            const auto k = static_cast<std::size_t>(val(row, 3));
            if (k >= 6) continue;  // the pump's section and below
            EXPECT_LT(val(row, kZ) - val(row, kZb),
                      val(start[k - 1], kZ) - val(start[k - 1], kZb) + 0.05)
                << "t " << row[0] << " section " << k;
        }
        fs::remove_all(dir);
        // Spread, it takes all it asks but what the steady start left its
        // lower sections short of in the first steps (24.3 m3 measured, of
        // the 129,600 m3 it asks).
        c.laterals = pump(9.0, 0.0, true);
        dir = run_channel(c, "advice", run);
        ASSERT_EQ(run.exit_status, 0);
        const std::vector<std::string> spread = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(spread.size(), 4u);
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(spread[3].c_str(), " %lf , %lf", &first, &volume), 2) << spread[3];
        EXPECT_EQ(first, 0.0);
        EXPECT_LT(volume, 50.0);
        fs::remove_all(dir);
    }
    for (const double dt : {0.01, 0.02}) {
        SCOPED_TRACE(::testing::Message() << "a side channel drying, " << dt << " h steps");
        const auto dir = scratch_dir("advice");
        std::ofstream(dir / "case.dat") << network_text(split_with_a_side_channel(), 2, dt, 24.0,
                                                        0.5);
        RunResult run = run_zephra(dir, "-e case.dat");
        EXPECT_EQ(run.exit_status, 1);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(errors.size(), 5u);
        // Water still entered the side channel at its head in the step that
        // broke down with 0.01 h steps, and none with 0.02 h: a tenth of the
        // step first where it did, a base flow first where it did not.
        char tenth[16];
        std::snprintf(tenth, sizeof tenth, "%g", dt / 10.0);
        const std::string step = "a time step of " + std::string(tenth) + " h";
        const std::string base_flow = "a base flow that keeps every river wet";
        EXPECT_EQ(errors[errors.size() - 3],
                  "ERROR in: unsteady_flow: the solution diverged (water passing a cross section "
                  "faster than 140 m/s, or with no flow area); " +
                      (dt < 0.015 ? step + ", or " + base_flow : base_flow + ", or " + step) +
                      ", may help, tt, xc =");
        std::ofstream(dir / "case.dat") << network_text(split_with_a_side_channel(10.0), 2, dt,
                                                        24.0, 0.5);
        run = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, run);
        // A tenth of the step runs to its end (a half of it did not).
        std::ofstream(dir / "case.dat") << network_text(split_with_a_side_channel(), 2,
                                                        dt / 10.0, 24.0, 0.5);
        run = run_zephra(dir, "-e case.dat");
        EXPECT_EQ(run.exit_status, 0) << run.screen;
        fs::remove_all(dir);
    }
}

// A lake at rest whose level stands at a sill's lowest point (the lake of
// tests/cases/unsteady_lake, its third surveyed section's lowest point at
// 7.5 m), or below it: the round-off of its water (1e-17 to 1e-15 m3) is
// no water made, and the run ends without a word.
TEST(UnsteadyRun, ALakeAtItsSillMakesNoWater) {
    struct Case {
        const char* level;
        int isolve;
        const char* dt;  // h
    };
    for (const Case c : {Case{"7.5", 4, "0.05"}, Case{"7.0", 4, "0.01"}}) {
        SCOPED_TRACE(::testing::Message() << c.level << " m, " << c.dt << " h");
        std::map<std::string, std::string> replace = {
            {"YSL 2 0 0.001 0.6 1.0 1 1 1",
             "YSL " + std::to_string(c.isolve) + " 0 0.001 0.6 1.0 1 1 1"},
            {"YDT 0.0 0.05 1.0 1.0", std::string("YDT 0.0 ") + c.dt + " 1.0 1.0"},
            {"D01 0.0 10.0", std::string("D01 0.0 ") + c.level},
            {"D01 100.0 10.0", std::string("D01 100.0 ") + c.level}};
        for (int k = 1; k <= 6; ++k)
            replace["XIN L" + std::to_string(k) + " 10.0 0.0"] =
                "XIN L" + std::to_string(k) + " " + c.level + " 0.0";
        const fs::path dir = stage_case("unsteady_lake", "lake_sill", replace);
        const RunResult run = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, run);
        fs::remove_all(dir);
    }
}

// What the river brings to a withdrawal is what reaches it after every
// other withdrawal above took its share, however close; a withdrawal is
// what one lateral takes over all its sections, and laterals sharing a
// section are judged together.  The dry river carries 10 m3/s (12 in one
// case); pumps start at 2 h.
// - 8 taken at 1,500 m leave about 2 for 5 asked at 500 m, or for 3 asked
//   at 1,250 m, the next section (which was told the river brings more, and
//   to spread it, in SI and English runs alike, also with either pump
//   spread): the river held less than the lower pump takes.
// - Three pumps, 3 and 4 above one asking 9 of the 5 left, at 1,000 m or on
//   the sections right below them: the same.
// - 5 and 6 at one section, or spread over one reach, of a river of 10:
//   together they ask more than the river holds (both were told the river
//   brings more, and, at one section, to spread it).
// - 9.5 asked at one section of the 10 arriving: the river brings more;
//   spreading it may help (and does: the advice test above).  So where 14.5
//   are asked of 15 that come from the head, or of 10 and a lateral inflow
//   of 5 above, and 9 of the 9.5 a pump of 0.5 above leaves.
TEST(UnsteadyRun, AShortfallCountsTheWithdrawalsAbove) {
    const std::string held_less = "(the river held less water than it takes); ";
    const std::string one_section =
        "(the river brings more water than it takes, but taking it at one cross section drained "
        "the section; spreading it over the reach it draws from (LFL) may help); ";
    struct Case {
        const char* what;
        std::vector<Pump> pumps;
        double inflow;
        std::vector<std::pair<int, std::string>> short_ones;  // lateral, why
        bool english = false;
    };
    const Case cases[] = {
        {"a pump below one taking most of the river",
         {{1500, 1500, 8, 2}, {500, 500, 5, 2}}, 10.0, {{2, held_less}}},
        {"the same, spread", {{1500, 1500, 8, 2}, {750, 250, 5, 2}}, 10.0, {{2, held_less}}},
        {"a pump on the next section", {{1500, 1500, 8, 2}, {1250, 1250, 3, 2}}, 10.0,
         {{2, held_less}}},
        {"a pump on the next section, English", {{1500, 1500, 8, 2}, {1250, 1250, 3, 2}}, 10.0,
         {{2, held_less}}, true},
        {"the lower pump spread from the next section",
         {{1500, 1500, 8, 2}, {1250, 750, 3, 2}}, 10.0, {{2, held_less}}},
        {"the upper pump spread down to the section above",
         {{2000, 1500, 8, 2}, {1250, 1250, 3, 2}}, 10.0, {{2, held_less}}},
        {"a pump below two others", {{2250, 2250, 3, 2}, {1500, 1500, 4, 2}, {500, 500, 9, 2}},
         12.0, {{3, held_less}}},
        {"three pumps on neighbouring sections, English",
         {{1500, 1500, 3, 2}, {1250, 1250, 4, 2}, {1000, 1000, 9, 2}}, 12.0, {{3, held_less}},
         true},
        {"two pumps at one section", {{1250, 1250, 5, 2}, {1250, 1250, 6, 2}}, 10.0,
         {{1, held_less}, {2, held_less}}},
        {"the two spread over one reach", {{1750, 750, 5, 2}, {1750, 750, 6, 2}}, 10.0,
         {{1, held_less}, {2, held_less}}},
        {"one pump asking most of what arrives", {{1250, 1250, 9.5, 2}}, 10.0,
         {{1, one_section}}},
        // 14.5 asked of the 15 that reach it, from the head or with a lateral
        // inflow above (it was told the river held less).
        {"a pump asking most of the river", {{1250, 1250, 14.5, 2}}, 15.0, {{1, one_section}}},
        {"a pump below a lateral inflow", {{2250, 2250, -5.0, 0}, {1250, 1250, 14.5, 2}}, 10.0,
         {{2, one_section}}},
        {"a pump right below a lateral inflow", {{1500, 1500, -5.0, 0}, {1250, 1250, 14.5, 2}},
         10.0, {{2, one_section}}},
        // 9 asked of the 9.5 that a pump of 0.5 on the section above leaves
        // (told the river held less, as the reach above ponded).
        {"a pump below a small one", {{1500, 1500, 0.5, 2}, {1250, 1250, 9.0, 2}}, 10.0,
         {{2, one_section}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PrismaticChannel c =
            dry_river(4, 72.0, 12.0, {{0.0, k.inflow}, {1000.0, k.inflow}}, true);
        c.english = k.english;
        c.laterals = pumps(k.pumps, k.english);
        RunResult run;
        const fs::path dir = run_channel(c, "shortfall", run);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(errors.size(), 2 + 2 * k.short_ones.size()) << run.screen;
        for (std::size_t j = 0; j < k.short_ones.size(); ++j)
            EXPECT_EQ(errors[2 + 2 * j],
                      "ERROR in: lateralf: the withdrawal of lateral inflow " +
                          std::to_string(k.short_ones[j].first) +
                          " of river 1 could not be met in full " + k.short_ones[j].second +
                          "first time (h) and volume not taken (" + (k.english ? "ft3" : "m3") +
                          ") =");
        fs::remove_all(dir);
    }
}

namespace {

// Rivers 1 and 2 (15 m trapezoids, n 0.03, slope 0.0005, 11 sections 300 m
// apart) carrying 15 m3/s each join into river 3 (the same), whose outlet
// draws `draw` m3/s by a discharge series from 1.1 h on; river 1 has the
// lateral records `laterals`.
std::vector<River> confluence_drawn_out(double draw, const std::string& laterals) {
    static const Points channel = trapezoid(15.0);
    const auto river = [](double x0, double bed0) {
        River r;
        r.n_channel = r.n_banks = 0.03;
        r.bank_left = 0.0;
        r.bank_right = channel.back().first;
        for (int k = 0; k < 11; ++k) {
            r.sections.push_back({x0 - 300.0 * k, bed0 - 0.0005 * 300.0 * k, &channel});
            r.start.push_back(r.sections.back().zb);
        }
        return r;
    };
    River r1 = river(6000.0, 33.5), r2 = river(6000.0, 33.5), r3 = river(3000.0, 32.0);
    r1.records = {"UFB 2", "U02 0 15.0", "U02 1000 15.0", "DFB 0", "D00 3", "INF 0", laterals};
    r2.records = {"UFB 2", "U02 0 15.0", "U02 1000 15.0", "DFB 0", "D00 3", "INF 0", "LNF 0"};
    r3.records = {"UFB 0", "U00 1 2", "DFB 2", "D02 0 30.0", "D02 1 30.0",
                  "D02 1.1 " + input_number(draw), "D02 1000 " + input_number(draw), "INF 0",
                  "LNF 0"};
    r3.start.back() = r3.sections.back().zb + 1.2;  // the outlet's stage
    return {r1, r2, r3};
}

}  // namespace

// A breakdown names what broke down: where river 3's outlet draws 40 m3/s
// and its last section drains, the message names the outlet, also where a
// pump of river 1 fell short before (it was named in the outlet's place,
// "the solution diverged after the withdrawal of lateral inflow 1 of river
// 1 drained the river ...; a withdrawal no larger than the river brings is
// needed", though river 1 did not break down).  The pump's own report
// above says what it missed.
TEST(UnsteadyRun, ABreakdownWhereAnOutletDrewNamesTheOutlet) {
    const std::string outlet =
        "ERROR in: unsteady_flow: the solution diverged (the outlet of a river that has drained "
        "let out more water than its last cross section held, faster than 140 m/s)";
    for (const bool pump : {false, true}) {
        SCOPED_TRACE(pump ? "a pump of river 1 falling short" : "no pump");
        const auto dir = scratch_dir("drawn_out");
        std::ofstream(dir / "case.dat") << network_text(
            confluence_drawn_out(34.0, pump ? "LNF 1\nLFL 4500 4500\nLFD 0 0\nLFD 1 0\n"
                                              "LFD 1 -25\nLFD 1000 -25"
                                            : "LNF 0"),
            4, 0.02, 24.0, 0.5);
        const RunResult run = run_zephra(dir, "-e case.dat");
        EXPECT_EQ(run.exit_status, 1);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        ASSERT_EQ(errors.size(), pump ? 9u : 7u) << run.screen;
        if (pump) {
            EXPECT_EQ(errors[2],
                      "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not "
                      "be met in full (the river held less water than it takes); first time (h) "
                      "and volume not taken (m3) =");
        }
        EXPECT_EQ(errors[errors.size() - 5].rfind("ERROR in: unsteady_flow: river 3 ran dry", 0),
                  0u);
        EXPECT_EQ(errors[errors.size() - 3].rfind(outlet, 0), 0u) << errors[errors.size() - 3];
        // At river 3's last section (slot 35).
        double tt = -1.0, xc = -1.0;
        ASSERT_EQ(std::sscanf(errors[errors.size() - 2].c_str(), " %lf , %lf", &tt, &xc), 2);
        EXPECT_EQ(xc, 35.0);
        EXPECT_GT(tt, 1.1);
        fs::remove_all(dir);
    }
}

namespace {

// Rivers 1 and 2 (8 m trapezoids with 1:1 sides 4 m deep, n 0.03, slope
// 0.0008, 11 sections 250 m apart) carrying 15 and 5 m3/s join into river 3
// (the same, over a normal-depth rating with a row at its bed); each river
// has the lateral records of `laterals`.
std::vector<River> confluence_of_pumps(const std::vector<std::string>& laterals) {
    static const Points channel = {{0.0, 4.0}, {4.0, 0.0}, {12.0, 0.0}, {16.0, 4.0}};
    const auto river = [](double bed0) {
        River r;
        r.n_channel = r.n_banks = 0.03;
        r.bank_left = 0.0;
        r.bank_right = channel.back().first;
        for (int k = 0; k < 11; ++k) {
            r.sections.push_back({2500.0 - 250.0 * k, bed0 - 0.0008 * 250.0 * k, &channel});
            r.start.push_back(r.sections.back().zb);
        }
        return r;
    };
    River r1 = river(104.0), r2 = river(104.0), r3 = river(102.0);
    r1.records = {"UFB 2", "U02 0 15.0", "U02 1000 15.0", "DFB 0", "D00 3", "INF 0", laterals[0]};
    r2.records = {"UFB 2", "U02 0 5.0", "U02 1000 5.0", "DFB 0", "D00 3", "INF 0", laterals[1]};
    // The outlet's rating: Manning's discharge of the whole section as one
    // zone, A R^(2/3) S^(1/2) / n.
    r3.records = {"UFB 0", "U00 1 2", "DFB 3", "D03 0.0 100.0"};
    for (const double y : {0.2, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0}) {
        const double a = (8.0 + y) * y, p = 8.0 + 2.0 * std::sqrt(2.0) * y;
        r3.records.push_back("D03 " + input_number(a * std::cbrt(a * a / (p * p)) *
                                                   std::sqrt(0.0008) / 0.03) +
                             " " + input_number(100.0 + y));
    }
    r3.records.emplace_back("INF 0");
    r3.records.push_back(laterals[2]);
    return {r1, r2, r3};
}

}  // namespace

// A pump below a confluence asking 19.5 of the 20 m3/s reaching it (from
// 2 h on, method 4, 0.05 h steps) drains its section and the run breaks
// down there: the message names it by its own number and its river's, from
// the time it first fell short, and advises a tenth of the step, then
// spreading it; with 0.005 h steps it runs its 12 h, and spread over 1 km
// it runs them without a word.  (Kept at what passed into it, its
// section let ever less in: the rivers above ponded 45 m by 144 h, and the
// run ended normally.)  What the river brings it is what the rivers above
// bring to the confluence: once its drained section held the water back,
// the flow into the confluence fell, and the pump was told the river held
// less, and to ask no more than the river brings.
TEST(UnsteadyRun, APumpBelowAConfluenceBreaksDownWhereItDrainsItsSection) {
    const auto dir = scratch_dir("network_pump");
    const std::string at_one = "LNF 1\nLFL 1250 1250\nLFD 0 0\nLFD 2 0\nLFD 2 -19.5\nLFD 1000 -19.5";
    std::ofstream(dir / "case.dat")
        << network_text(confluence_of_pumps({"LNF 0", "LNF 0", at_one}), 4, 0.05, 12.0, 0.5,
                        "0.3 0.1");
    RunResult run = run_zephra(dir, "-e case.dat");
    EXPECT_EQ(run.exit_status, 1);
    const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
    ASSERT_EQ(errors.size(), 7u) << run.screen;
    EXPECT_NE(errors[2].find("lateral inflow 1 of river 3 could not be met"), std::string::npos)
        << errors[2];
    double first = 0.0, volume = 0.0, tt = 0.0, xc = 0.0;
    ASSERT_EQ(std::sscanf(errors[3].c_str(), " %lf , %lf", &first, &volume), 2) << errors[3];
    char from[32];
    std::snprintf(from, sizeof from, "%g", first);
    EXPECT_EQ(errors[4], "ERROR in: unsteady_flow: the solution diverged (water passing a cross "
                         "section faster than 140 m/s, or with no flow area) after withdrawals "
                         "fell short (lateral inflow 1 of river 3 from " +
                             std::string(from) +
                             " h on, the river bringing it more than it asks); a time step of "
                             "0.005 h, or spreading lateral inflow 1 of river 3 over the reach it "
                             "draws from (LFL), may help, tt, xc =");
    ASSERT_EQ(std::sscanf(errors[5].c_str(), " %lf , %lf", &tt, &xc), 2) << errors[5];
    EXPECT_GT(tt, first);
    // The pump's section (river 3's sixth: slots 1 to 12 and 13 to 24 are
    // rivers 1 and 2) or the next below it (31, measured).
    EXPECT_GE(xc, 30.0);
    EXPECT_LE(xc, 31.0);
    std::ofstream(dir / "case.dat") << network_text(
        confluence_of_pumps({"LNF 0", "LNF 0",
                             "LNF 1\nLFL 1750 750\nLFD 0 0\nLFD 2 0\nLFD 2 -19.5\nLFD 1000 -19.5"}),
        4, 0.05, 12.0, 0.5, "0.3 0.1");
    run = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, run);
    // At one section with a tenth of the step it runs its 12 h, falling
    // short as the river above brings it little more than it asks.
    std::ofstream(dir / "case.dat")
        << network_text(confluence_of_pumps({"LNF 0", "LNF 0", at_one}), 4, 0.005, 12.0, 0.5,
                        "0.3 0.1");
    run = run_zephra(dir, "-e case.dat");
    EXPECT_EQ(run.exit_status, 0) << run.screen;
    fs::remove_all(dir);
}

// A system without a pivot names a section that holds no water, not the
// outlet.  The inflow stopping for 6 h over a rating with a row at the bed,
// under the centred method with 72 s steps (XFL 0.3 0.1), leaves from 7.66 h
// a pool at the second section between the drained first and third: the
// momentum rows of the reaches on either side of it say the same of its
// water, and the second of them is left without a pivot.  The row exchanges
// of the band solver carried it down to the last slot, and the message
// named the outlet (slot 12), whose section held 2 cm.  The same river as
// river 1 of a confluence, river 2 bringing 5 m3/s, breaks down so at 8.76 h
// in the sparse solver, which named river 3's outlet (slot 36, the last of
// the system), two rivers away.  Each now names a drained section beside
// the pool (the third, measured).
TEST(UnsteadyRun, ASystemWithoutAPivotNamesADrainedSectionNotTheOutlet) {
    PrismaticChannel one = dry_river(2, 72.0, 16.0, kFlowStops, true);
    one.losses = "0.3 0.1";
    std::vector<River> network = confluence_of_pumps({"LNF 0", "LNF 0", "LNF 0"});
    network[0].records = {"UFB 2"};
    for (const auto& [h, q] : kFlowStops)
        network[0].records.push_back("U02 " + input_number(h) + " " + input_number(q));
    for (const char* r : {"DFB 0", "D00 3", "INF 0", "LNF 0"}) network[0].records.emplace_back(r);
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> sections;  // of each river
    };
    const Case cases[] = {
        {"one river, band", prismatic_channel_text(one), {11}},
        {"river 1 of a confluence, sparse", network_text(network, 2, 0.02, 16.0, 0.02, "0.3 0.1"),
         {11, 11, 11}},
    };
    // Its inflow stopped: a base flow first, then a tenth of the step.
    const std::string message =
        "ERROR in: unsteady_flow: the flow system could not be solved (no pivot at a cross "
        "section that holds no water to carry its flow); a base flow that keeps every river "
        "wet, or a time step of ";
    // Each case on its own: a fatal check ends only its own case.
    const auto check = [&message](const Case& c) {
        const auto dir = scratch_dir("no_pivot");
        std::ofstream(dir / "case.dat") << c.text;
        const RunResult run = run_zephra(dir, "-e case.dat");
        EXPECT_EQ(run.exit_status, 1);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        const auto at = std::find_if(errors.begin(), errors.end(), [&](const std::string& line) {
            return line.rfind(message, 0) == 0 &&
                   line.find(" h, may help, tt, xc =") != std::string::npos;
        });
        ASSERT_NE(at, errors.end()) << run.screen;
        ASSERT_NE(at + 1, errors.end());
        double tt = 0.0, xc = 0.0;
        ASSERT_EQ(std::sscanf((at + 1)->c_str(), " %lf , %lf", &tt, &xc), 2) << *(at + 1);
        // The slot's river and section: each river's sections, then its
        // outlet slot.
        int river = 0, section = static_cast<int>(xc);
        while (river < static_cast<int>(c.sections.size()) &&
               section > c.sections[static_cast<std::size_t>(river)] + 1)
            section -= c.sections[static_cast<std::size_t>(river++)] + 1;
        ASSERT_LT(river, static_cast<int>(c.sections.size())) << "slot " << xc;
        ASSERT_LE(section, c.sections[static_cast<std::size_t>(river)])
            << "slot " << xc << " is the outlet of river " << river + 1;
        // The last block is the state the step that broke down started
        // from: the section named stands at its bed beside a pool, a
        // section with water whose other neighbour stands at its bed too.
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(times_of(rows).back(), tt, 1e-9);
        std::vector<Row> own;
        for (const Row& row : block_at(rows, tt))
            if (val(row, kRiv) == river + 1) own.push_back(row);
        ASSERT_EQ(own.size(),
                  static_cast<std::size_t>(c.sections[static_cast<std::size_t>(river)]));
        const auto dry = [&](int s) {
            return s < 1 || s > static_cast<int>(own.size()) ||
                   val(own[static_cast<std::size_t>(s - 1)], kZ) ==
                       val(own[static_cast<std::size_t>(s - 1)], kZb);
        };
        EXPECT_TRUE(dry(section)) << "section " << section << " of river " << river + 1;
        bool beside_a_pool = false;
        for (const int side : {-1, 1})
            beside_a_pool = beside_a_pool || (!dry(section + side) && dry(section + 2 * side));
        EXPECT_TRUE(beside_a_pool) << "section " << section << " of river " << river + 1;
        fs::remove_all(dir);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A river of two sections 1 km apart, closed at its outlet (a discharge of
// 0), the first section's bed 5 m below the second's: the second starts
// 2 m deep and empties upstream into the first, which starts 1 cm deep.
// The outlet lets out nothing, so it is not blamed: the run ended as
// diverged ("the outlet ... let out more water than its last cross section
// held"), though the first section held the river's water.  What the
// start discharges' share still drew from the drained second section is
// made, reported, and agrees with the results' balance.
TEST(UnsteadyRun, AClosedOutletIsNotBlamedForWaterItDidNotDraw) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "SI");
        PrismaticChannel c;
        c.english = english;
        c.sections = 2;
        c.dx = 1000.0;
        c.slope = -0.005;  // the first section 5 m below the second
        c.isolve = 4;
        c.dt = 180.0;
        c.t_end = 6.0;
        c.out = c.dt / 3600.0;
        c.series = 2;
        c.inflow_rows = {{0.0, 0.0}, {1000.0, 0.0}};
        c.outlet = "DFB 2\nD02 0 0\nD02 1000 0";
        c.start_q = 1e-6;  // the sections start from their XIN water surfaces
        c.start_heights = {{1, 0.01}, {2, 2.0}};
        RunResult run;
        const fs::path dir = run_channel(c, "closed_outlet", run);
        const std::vector<WaterMade> made = expect_end_making_water(dir, run, {1});
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].section, 2);
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const std::vector<double> times = times_of(rows);
        ASSERT_NEAR(times.back(), 6.0, 1e-9);
        // The start-time block shows the steady profile, not the state the
        // run starts from: the balance is taken from the first step on
        // (which makes no water).
        EXPECT_GT(made[0].first, times.at(1));
        // Measured: to the results' last digits (3,922.14 m3 and 61,566.5 ft3).
        expect_made_agrees(made[0].volume,
                           prismatic_water_made(c, rows, times.at(1), times.back()), english,
                           1e-4, 0.05);
        // The water went upstream and stays there; nothing left at the outlet.
        const std::vector<Row> end = block_at(rows, times.back());
        const double m = english ? kFoot : 1.0;
        EXPECT_GT((val(end[0], kZ) - val(end[0], kZb)) * m, 1.5);
        EXPECT_EQ(val(end[1], kZ), val(end[1], kZb));
        for (const Row& row : rows)
            if (val(row, 3) == 2.0) {
                EXPECT_LE(val(row, kQ), 1e-6) << "t " << val(row, 0);
            }
        fs::remove_all(dir);
    }
}

namespace {

// A steep channel (the trapezoid 10 m wide at its bed with 2:1 sides, n
// 0.035, 5 sections 100 m apart, slope 0.03; a normal-depth rating with a
// row at the bed, then 1 m3/s; method 3, 20 s steps, 2 h, results every
// step) carrying 10 m3/s, its upstream series turning at 1 h to a steady
// draw of `draw` m3/s out through its head.
PrismaticChannel drawn_head(double draw) {
    PrismaticChannel c;
    c.sections = 5;
    c.dx = 100.0;
    c.slope = 0.03;
    c.isolve = 3;
    c.dt = 20.0;
    c.t_end = 2.0;
    c.out = c.dt / 3600.0;
    c.series = 2;
    c.inflow_rows = {{0.0, 10.0}, {1.0, 10.0}, {1.0, -draw}, {1000.0, -draw}};
    c.least = 1.0;
    c.bed_row = true;
    return c;
}

}  // namespace

// An upstream series drawing water out through the head of a steep channel
// (5 sections 100 m apart, slope 0.03, method 3, 20 s steps) from 1 h on:
// these draws below the trickle (1.4 m3/s) run on, reporting the water
// made, which agrees with the results; a draw well beyond it ends the run
// at the head.  (Draws of 0.35 to 0.55 m3/s ended as diverged, 0.3, 0.6 and
// 0.8 ran on: the check weighed the start discharges' share as the draw.)
// Not every lesser draw runs on: the speed check at the drained sections
// below the head ends some (0.35, 1.00 to 1.10, 1.30 to 1.40 m3/s).
TEST(UnsteadyRun, AHeadDrawIsJudgedByWhatItDraws) {
    for (const double draw : {0.3, 0.45, 0.6, 0.8, 3.0}) {
        SCOPED_TRACE(draw);
        const PrismaticChannel c = drawn_head(draw);
        RunResult run;
        const fs::path dir = run_channel(c, "head_draw", run);
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const std::vector<double> times = times_of(rows);
        if (draw > 1.4) {
            EXPECT_EQ(run.exit_status, 1);
            const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
            ASSERT_GE(errors.size(), 4u);
            EXPECT_NE(errors[errors.size() - 3].find(
                          "the solution diverged (the upstream condition of a river that has "
                          "drained drew more water out through its first cross section"),
                      std::string::npos)
                << errors[errors.size() - 3];
            double tt = 0.0, xc = 0.0;
            ASSERT_EQ(std::sscanf(errors[errors.size() - 2].c_str(), " %lf , %lf", &tt, &xc), 2);
            EXPECT_EQ(xc, 1.0);
            EXPECT_GT(tt, 1.0);
        } else {
            const std::vector<WaterMade> made = expect_end_making_water(dir, run, {1});
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].section, 1);
            ASSERT_NEAR(times.back(), 2.0, 1e-9);
            // Measured: within 0.01 m3 of 1,063 to 2,754 m3.
            expect_made_agrees(made[0].volume,
                               prismatic_water_made(c, rows, times.front(), times.back()), false,
                               1e-4, 0.05);
        }
        fs::remove_all(dir);
    }
}

// A breakdown names a withdrawal only at or above the section where it
// broke down, and never where an end condition drew the water.  The steep
// channel above drawn dry through its head from 1 h on, with a pump of
// 2 m3/s from the start:
// - at section 5, drawing 0.35 m3/s: the run breaks down at section 4, as
//   it does without the pump, with the same message (it named the pump);
//   the pump's report of what it missed comes first;
// - at the head, drawing 3 m3/s: the message names the upstream condition
//   that drew on the drained head, not the pump taking there.
TEST(UnsteadyRun, ABreakdownNamesNoWithdrawalBelowItNorInPlaceOfAHeadDraw) {
    const auto head = [](double draw, const std::string& laterals) {
        PrismaticChannel c = drawn_head(draw);
        c.out = 0.5;
        c.laterals = laterals;
        return c;
    };
    const std::string at5 = "LNF 1\nLFL 0 0\nLFD 0 -2\nLFD 1000 -2";
    const std::string at1 = "LNF 1\nLFL 380 380\nLFD 0 -2\nLFD 1000 -2";
    // The lines of the error file from the breakdown on, and all of them.
    const auto ends = [](const PrismaticChannel& c, std::vector<std::string>& all) {
        RunResult run;
        const fs::path dir = run_channel(c, "head_pump", run);
        EXPECT_EQ(run.exit_status, 1);
        all = read_lines(dir / "case_ERR.DAT");
        fs::remove_all(dir);
        std::vector<std::string> tail;
        for (std::size_t k = 0; k < all.size(); ++k)
            if (all[k].find("before the solution diverged") != std::string::npos ||
                !tail.empty())
                tail.push_back(all[k]);
        return tail;
    };
    std::vector<std::string> alone, with_pump;
    const std::vector<std::string> breakdown = ends(head(0.35, "LNF 0"), alone);
    ASSERT_EQ(breakdown.size(), 5u);
    EXPECT_EQ(breakdown[2],
              "ERROR in: unsteady_flow: the solution diverged (water passing a cross section "
              "faster than 140 m/s, or with no flow area); a base flow that keeps every river wet "
              "may help, tt, xc =");
    EXPECT_EQ(ends(head(0.35, at5), with_pump), breakdown);
    ASSERT_GE(with_pump.size(), 4u);
    EXPECT_NE(with_pump[2].find("the withdrawal of lateral inflow 1 of river 1 could not be met"),
              std::string::npos)
        << with_pump[2];
    const std::vector<std::string> drawn = ends(head(3.0, at1), with_pump);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[2],
              "ERROR in: unsteady_flow: the solution diverged (the upstream condition of a river "
              "that has drained drew more water out through its first cross section than that "
              "section held, faster than 140 m/s); a base flow that keeps every river wet may "
              "help, tt, xc =");
    EXPECT_NE(with_pump[2].find("the withdrawal of lateral inflow 1 of river 1 could not be met"),
              std::string::npos)
        << with_pump[2];
}

namespace {

// The falling river of a season: 31 sections 500 m apart, a trapezoid
// `bed` m wide at its bed with 2:1 sides 6 m deep, n 0.03, slope 0.001,
// over a rating with a row at its bed; its inflow falls linearly from 25
// m3/s at 0 h to 4 at 1440 h (daily rows); method 2, 180 s steps, results
// every 24 h.
PrismaticChannel falling_river(double bed) {
    PrismaticChannel c;
    c.sections = 31;
    c.dx = 500.0;
    c.bed_width = bed;
    c.side = 2.0;
    c.height = 6.0;
    c.n = 0.03;
    c.slope = 0.001;
    c.isolve = 2;
    c.dt = 180.0;
    c.t_end = 1440.0;
    c.out = 24.0;
    c.bed_row = true;
    for (int d = 0; d <= 60; ++d) c.inflow_rows.emplace_back(24.0 * d, 25.0 - 21.0 * d / 60.0);
    return c;
}

}  // namespace

// A pump on a river that falls below what it asks takes what arrives and
// dams nothing.  A river of 31 sections 500 m apart (a trapezoid 15 m wide
// at its bed with 2:1 sides, 6 m deep, n 0.03, slope 0.001) whose inflow
// falls from 25 to 4 m3/s over 60 days; a pump asking 11 m3/s at one
// section 3.5 km down from 15 days on (method 2, 0.05 h steps).  Once the
// river falls below 11 the pump takes what arrives but for what keeps its
// section wet: no section above it stands deeper than at the start (the
// reach above ponded 51 m deep in a 6 m channel, the run ending normally,
// when the section kept only what passed into it); it takes 96.8 % of the
// smaller of what it asks and what the river brings, summed over the
// season; its report gives the rest, and the results' water balance
// closes with it.
TEST(UnsteadyRun, APumpOnAFallingRiverTakesWhatArrivesAndDamsNothing) {
    PrismaticChannel c = falling_river(15.0);
    const auto inflow = [](double t) { return 25.0 - 21.0 * std::min(t, 1440.0) / 1440.0; };
    const double ask = 11.0, on = 360.0;
    c.laterals = "LNF 1\nLFL 11500 11500\nLFD 0 0\nLFD 360 0\nLFD 360 -11\nLFD 1440 -11";
    RunResult run;
    const fs::path dir = run_channel(c, "falling_river", run);
    ASSERT_EQ(run.exit_status, 0) << run.screen;
    const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[2],
              "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not be met "
              "in full (the river held less water than it takes); first time (h) and volume not "
              "taken (m3) =");
    double first = 0.0, not_taken = 0.0;
    ASSERT_EQ(std::sscanf(errors[3].c_str(), " %lf , %lf", &first, &not_taken), 2) << errors[3];
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    const std::vector<double> times = times_of(rows);
    ASSERT_NEAR(times.back(), c.t_end, 1e-9);
    // No pond: every section above the pump (the first eight) stands no
    // deeper than it did at the start's 25 m3/s.
    const std::vector<Row> start = block_at(rows, 0.0);
    for (const double t : times) {
        const std::vector<Row> b = block_at(rows, t);
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_LT(val(b[k], kZ) - val(b[k], kZb), val(start[k], kZ) - val(start[k], kZb) + 1e-3)
                << "t " << t << " section " << k + 1;
    }
    // What it took against what it could take: the smaller of what it asks
    // and what the river brings, over the season.
    const double asked = ask * (c.t_end - on) * 3600.0;
    double could = 0.0;
    for (double t = on; t < c.t_end; t += 0.01) could += std::min(ask, inflow(t + 0.005)) * 36.0;
    const double taken = asked - not_taken;
    EXPECT_GT(taken / could, 0.96);
    EXPECT_LT(taken / could, 1.0);
    // The balance from the start of the pump on: what entered less what
    // left and what was taken is what the river stored (measured within
    // 5 m3 of the 35 million m3 taken).
    const std::vector<Row> b0 = block_at(rows, on), b1 = block_at(rows, c.t_end);
    const auto storage = [&](const std::vector<Row>& b) {
        double v = 0.0;
        for (std::size_t k = 0; k < b.size(); ++k)
            v += prismatic_area(c, val(b[k], kZ) - val(b[k], kZb)) * c.dx *
                 (k == 0 || k + 1 == b.size() ? 0.5 : 1.0);
        return v;
    };
    const double passed = (val(b1.front(), kVol) - val(b0.front(), kVol)) -
                          (val(b1.back(), kVol) - val(b0.back(), kVol));
    const double weighting = (1.0 - c.theta) * c.dt *
                             ((val(b1.front(), kQ) - val(b0.front(), kQ)) -
                              (val(b1.back(), kQ) - val(b0.back(), kQ)));
    EXPECT_NEAR(passed - weighting - taken, storage(b1) - storage(b0), 1e-6 * taken);
    fs::remove_all(dir);
}

// A breakdown names a withdrawal below it that draws the reach where it
// broke down.  The falling river with its bed 8 m wide and a pump of 11
// m3/s at its last section from 360 h on (method 2, 180 s steps): as the
// river falls below 11 the pump falls short, and the run breaks down at a
// section above it.  The message names the pump, from when it first fell
// short, and advises a tenth of the step, then spreading the pump (it named
// no withdrawal, and advised only a shorter step).  With 18 s steps the run
// goes on to its end.
TEST(UnsteadyRun, ABreakdownNamesAPumpBelowThatDrawsItsReach) {
    PrismaticChannel c = falling_river(8.0);
    c.laterals = "LNF 1\nLFL 0 0\nLFD 0 0\nLFD 360 0\nLFD 360 -11\nLFD 1440 -11";
    RunResult run;
    fs::path dir = run_channel(c, "pump_at_last", run);
    EXPECT_EQ(run.exit_status, 1);
    const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
    ASSERT_GE(errors.size(), 4u) << run.screen;
    const std::string& message = errors[errors.size() - 3];
    EXPECT_EQ(message.rfind("ERROR in: unsteady_flow: the solution diverged (water passing a "
                            "cross section faster than 140 m/s, or with no flow area) after "
                            "withdrawals fell short (lateral inflow 1 of river 1 from ",
                            0),
              0u)
        << message;
    const std::string advice =
        "; a time step of 0.005 h, or spreading lateral inflow 1 of river 1 over the reach it "
        "draws from (LFL), may help, tt, xc =";
    ASSERT_GE(message.size(), advice.size());
    EXPECT_EQ(message.substr(message.size() - advice.size()), advice);
    double tt = 0.0, xc = 0.0;
    ASSERT_EQ(std::sscanf(errors[errors.size() - 2].c_str(), " %lf , %lf", &tt, &xc), 2);
    EXPECT_LT(xc, 31.0);
    EXPECT_GE(xc, 27.0);  // within the four sections above it
    EXPECT_GT(tt, 900.0);  // once the river falls to what the pump asks
    fs::remove_all(dir);
    c.dt = 18.0;
    dir = run_channel(c, "pump_at_last", run);
    EXPECT_EQ(run.exit_status, 0) << run.screen;
    fs::remove_all(dir);
}

// The water made is reported in the run's unit: the river whose inflow
// stops for 6 h over a rating without a row at the bed, run in SI and in
// English units, makes the same water (8,855 m3 and 312,461 ft3, 0.08 %
// apart), reported in m3 and in ft3.
TEST(UnsteadyRun, TheWaterMadeIsReportedInTheRunsUnit) {
    double made_si = 0.0;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "SI");
        PrismaticChannel c = dry_river(4, 36.0, 16.0, kFlowStops);
        c.english = english;
        RunResult run;
        const fs::path dir = run_channel(c, "water_made_unit", run);
        const std::vector<WaterMade> made = expect_end_making_water(dir, run, {1});
        ASSERT_EQ(made.size(), 1u);
        const std::vector<std::string> errors = read_lines(dir / "case_ERR.DAT");
        EXPECT_EQ(errors[2],
                  std::string("ERROR in: unsteady_flow: river 1 made water where its sections ran "
                              "dry: a step asked a control volume for more water than it held and "
                              "received, and its water surface was held at the bed (first at "
                              "cross section 1, S1); first time (h) and volume made (") +
                      (english ? "ft3" : "m3") + ") =");
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const std::vector<double> times = times_of(rows);
        expect_made_agrees(made[0].volume,
                           prismatic_water_made(c, rows, times.front(), times.back()), english);
        if (!english)
            made_si = made[0].volume;
        else
            EXPECT_NEAR(made[0].volume * kFoot * kFoot * kFoot, made_si, 0.005 * made_si);
        fs::remove_all(dir);
    }
}

// The friction slope a section shows is Manning's for the speed it shows,
// also where it shows the speed of the water passing it as it drains
// rather than its mean discharge: Sf = (n V / (k R^(2/3)))^2 (k 1 in SI,
// 1.486 in English units), R the hydraulic radius shown, or that of a film
// of 0.01 m2 (0.1076 ft2) as wide as the water where the section holds
// less.  The river whose inflow stops for 6 h, in either unit system:
// within 1e-3 on every line that shows a speed (1.7e-4 measured, a film's
// wetted perimeter taken as its width).  A slope shown for the mean
// discharge breaks it on the few lines of a drained section passing on
// less than its mean (5 and 4 in these runs).
TEST(UnsteadyRun, TheSlopeShownIsManningsForTheSpeedShown) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "SI");
        PrismaticChannel c = dry_river(4, 36.0, 16.0, kFlowStops);
        c.english = english;
        RunResult run;
        const fs::path dir = run_channel(c, "slope_shown", run);
        ASSERT_EQ(run.exit_status, 0) << run.screen;
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        constexpr std::size_t kSlope = 10, kTopw = 11, kRadius = 12, kSection = 3;
        const double floor = english ? 0.01 / (kFoot * kFoot) : 0.01;
        const double k = english ? 1.486 : 1.0;
        int checked = 0;
        for (const Row& row : rows) {
            const double vel = val(row, kVel);
            if (vel == 0.0) {
                EXPECT_EQ(val(row, kSlope), 0.0) << "t " << row[0] << " section " << row[kSection];
                continue;
            }
            const double area = prismatic_area(c, val(row, kZ) - val(row, kZb));
            const double radius = area < floor ? floor / val(row, kTopw) : val(row, kRadius);
            const double manning = std::pow(c.n * vel / (k * std::pow(radius, 2.0 / 3.0)), 2.0);
            EXPECT_NEAR(val(row, kSlope), manning, 1e-3 * manning)
                << "t " << row[0] << " section " << row[kSection];
            ++checked;
        }
        EXPECT_GT(checked, 10000);
        fs::remove_all(dir);
    }
}
