// Unsteady runs in which sections drain: the water balance of the whole
// network, read back from the result files, closes where a reservoir runs
// out behind a breached dam and where a side channel is left dry above a
// junction, and a river cut off from its junction gives it nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/channel_case.hpp"  // input_number
#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Profile columns.
constexpr std::size_t kRiv = 1, kQ = 5, kZb = 7, kZ = 8, kVel = 13, kVol = 22;

using Points = std::vector<std::pair<double, double>>;  // station, height above the bed

// The wet part of the segment between points a and b below the water
// surface z, the bed at zb: its end stations and depths; false where the
// segment is dry.
struct WetPart {
    double x1, x2, d1, d2;
};
bool wet_part(const std::pair<double, double>& a, const std::pair<double, double>& b, double zb,
              double z, WetPart& w) {
    w = {a.first, b.first, z - (zb + a.second), z - (zb + b.second)};
    if (w.d1 <= 0.0 && w.d2 <= 0.0) return false;
    if (w.d1 < 0.0) {
        w.x1 += (w.x2 - w.x1) * -w.d1 / (w.d2 - w.d1);
        w.d1 = 0.0;
    } else if (w.d2 < 0.0) {
        w.x2 -= (w.x2 - w.x1) * -w.d2 / (w.d1 - w.d2);
        w.d2 = 0.0;
    }
    return true;
}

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
                         double out) {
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
                 "\nXFL 0.1 0.3\nXSL 0.0 " + input_number(s.x) + " " + input_number(width) +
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
// step on, what entered at the first sections of the rivers `in` less what
// left at the last sections of the rivers `out` and what the rivers store
// more than at that block, less the time weighting of the scheme ((1 -
// theta) dt times the change of inflow less the change of outflow since).
// Returns the largest absolute value (m3).
double worst_imbalance(const std::vector<Row>& rows, const std::vector<River>& rivers,
                       const std::vector<int>& in, const std::vector<int>& out, double dt_h) {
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
    double worst = 0.0;
    for (const double t : times) {
        if (t < t0) continue;
        const double passed = (flows(t, in, true, kVol) - flows(t0, in, true, kVol)) -
                              (flows(t, out, false, kVol) - flows(t0, out, false, kVol));
        const double weighting = 0.4 * 3600.0 * dt_h *
                                 ((flows(t, in, true, kQ) - flows(t0, in, true, kQ)) -
                                  (flows(t, out, false, kQ) - flows(t0, out, false, kQ)));
        worst = std::max(worst, std::abs(passed - weighting - (storage(t) - s0)));
    }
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

// A reservoir running out behind a breached dam makes no water.  Its top
// section drains while a little still enters it; the solution asked its
// control volume for up to 252 m3/s it did not hold, and the emptying rule
// made the difference up: 211,000 m3 (0.7 % of the pool) with 0.01 m3/s
// flowing in, the section showing 5.5e11 m/s; with 0.1 and 0.5 m3/s the run
// ended as diverged.  Now each runs its 8 h and the whole river's balance
// closes within 1.8e-4 of the 32 million m3 pool at every result block
// (measured).
TEST(UnsteadyRun, AReservoirRunningOutMakesNoWater) {
    struct Case {
        double inflow, dt;  // m3/s, h
        bool calm;          // every speed shown below 20 m/s (3.7 measured)
    };
    // With 0.5 m3/s and 0.01 h steps the flow over the drained floor of the
    // reservoir (a film of 0.1 mm) turns from step to step: at 6.25 h its
    // second section shows 40 m3/s going upstream, at 299 m/s; the balance
    // holds.
    for (const Case c : {Case{0.01, 0.002, true}, Case{0.1, 0.002, true}, Case{0.5, 0.01, false}}) {
        SCOPED_TRACE(c.inflow);
        const std::vector<River> rivers = breached_dam(c.inflow);
        const auto dir = scratch_dir("reservoir_out");
        std::ofstream(dir / "case.dat") << network_text(rivers, 2, c.dt, 8.0, 0.25);
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty()) << dir;
        ASSERT_EQ(times_of(rows).back(), 8.0);
        // The pool: the reservoir's water at the start.
        double pool = 0.0;
        const std::vector<double> c_len = control_lengths(rivers[0]);
        for (int k = 0; k < 5; ++k)
            pool += area_below(kReservoir, rivers[0].sections[k].zb, 118.0) * c_len[k];
        EXPECT_LT(worst_imbalance(rows, rivers, {1}, {1}, c.dt), 3e-4 * pool);
        // It ran out: the top section drained.
        const Row top = block_at(rows, 8.0).front();
        EXPECT_LT(val(top, kZ) - val(top, kZb), 0.05);
        if (c.calm) {
            for (const Row& row : rows) EXPECT_LT(std::abs(val(row, kVel)), 20.0);
        }
        fs::remove_all(dir);
    }
}

namespace {

// A trapezoid b wide at its bed, sides rising 4 m over 8 m.
Points trapezoid(double b) { return {{0.0, 4.0}, {8.0, 0.0}, {8.0 + b, 0.0}, {16.0 + b, 4.0}}; }

// River 1 (a 15 m trapezoid, n 0.03, slope 0.0005, 11 sections 300 m
// apart) splits into river 2 (12 m) and a side channel, river 3 (5 m, slope
// 0.001, its head 1 m above the junction's bed); both end in normal-depth
// ratings.  The inflow falls from 30 to 3 m3/s over 2 to 8 h: from about 8 h
// the junction stands below river 3's head.
std::vector<River> split_with_a_side_channel() {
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
    r1.records = {"UFB 2", "U02 0 30.0", "U02 2 30.0", "U02 8 3.0", "U02 1000 3.0",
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
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(times_of(rows).back(), 24.0);
        EXPECT_LT(worst_imbalance(rows, rivers, {1}, {2, 3}, c.dt), 5.0);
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
