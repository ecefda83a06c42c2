// Whole sediment runs on input files, checked only through the result files
// they write: a reach fed at its transport capacity keeps its bed, three
// stream tubes carry the capacities of their own sub-sections, an
// overloaded reach aggrades and a clear-water reach degrades by the volumes
// the sediment budget of the reach asks for, the mass balance of a junction
// network closes, SI and English units give the same bed, a dredging event
// cuts its section when it is due, the runs the sediment step refuses, and
// a release cut to nothing, which leaves the rivers at their beds.
//
// The reaches are prismatic trapezoids (bottom 20 m, side slopes 1:1,
// Manning n 0.03, bed slope 0.001) carrying 50 m3/s at normal depth over a
// bed of one sand class (0.25 to 0.5 mm) with porosity 0.4, between banks
// of 45 degrees under a repose angle of 60 degrees (they stand). The
// capacity is Engelund-Hansen's, worked out here by hand from the normal
// depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ the physics

constexpr double kFt = 0.3048;           // metres per foot
constexpr double kSg = 2.65;             // specific gravity of the sand
constexpr double kGammaSi = 9810.0;      // N/m3
constexpr double kGammaEn = 62.4269;     // lb/ft3
constexpr double kSolids = 0.6;          // solids fraction of the bed (porosity 0.4)
constexpr double kBottom = 20.0;         // m
constexpr double kSide = 1.0;            // horizontal per unit rise
constexpr double kManning = 0.03;
constexpr double kSlope = 0.001;
constexpr double kQ = 50.0;              // m3/s
constexpr double kTempC = 20.0;

// Normal depth of the trapezoid for discharge q, SI units.
double normal_depth(double q) {
    double lo = 1e-3, hi = 20.0;
    for (int k = 0; k < 200; ++k) {
        const double y = 0.5 * (lo + hi);
        const double a = (kBottom + kSide * y) * y;
        const double p = kBottom + 2.0 * y * std::sqrt(1.0 + kSide * kSide);
        const double qy = a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(kSlope) / kManning;
        (qy > q ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}

// Density of pure water (kg/m3) at t degrees Celsius (UNESCO 1980).
double water_density(double t) {
    return 999.842594 + t * (0.06793952 + t * (-0.00909529 + t * (1.001685e-4 +
                                                                  t * (-1.120083e-6 + t * 6.536332e-9))));
}

// Engelund-Hansen capacity of the uniform flow q in the trapezoid over a bed
// of grains of diameter d (m), as a solids volume rate (m3/s):
// phi = 0.1 theta^2.5 / f', f' = tau / (rho V^2 / 2), q_s = phi sqrt((s-1) g d^3),
// over the top width.
double engelund_hansen_capacity(double q, double d) {
    const double y = normal_depth(q);
    const double a = (kBottom + kSide * y) * y;
    const double p = kBottom + 2.0 * y * std::sqrt(1.0 + kSide * kSide);
    const double b = kBottom + 2.0 * kSide * y;
    const double r = a / p, v = q / a;
    const double tau = kGammaSi * r * kSlope;
    const double f = tau / (0.5 * water_density(kTempC) * v * v);
    const double theta = r * kSlope / ((kSg - 1.0) * d);
    const double phi = 0.1 * std::pow(theta, 2.5) / f;
    return phi * std::sqrt((kSg - 1.0) * 9.81 * d * d * d) * b;
}

// A solids volume rate (m3/s) as a load in metric tons per day.
double tons_per_day(double volume_rate) { return volume_rate * kSg * 86400.0; }

// The sand class: 0.25 to 0.5 mm, represented by the geometric mean.
const double kSandD = std::sqrt(0.25 * 0.5) * 1e-3;

// ------------------------------------------------------------ input files

enum class Units { si, english };

// Writes numbers the way a user would type them.
std::string num(double v) {
    std::ostringstream o;
    o.precision(10);
    o << v;
    return o.str();
}

// A sediment class: diameters in mm and its share of the inflow and the bed.
struct SedClass {
    double lower, upper, share;
};

// One river of a case. Lengths and elevations in metres, discharges in
// m3/s, loads in metric tons per day; the writer converts them to feet,
// cfs and short tons for an English case.
struct RiverCase {
    std::string name = "Reach";
    int sections = 11;
    double length = 1000.0;       // from the first section to the last
    double bed_last = 100.0;      // thalweg at the last section
    double q = kQ;                // upstream discharge (first river) or 0
    std::string upstream = "";    // flow record pair replacing the discharge boundary
    std::string downstream = "";  // flow record pair replacing the fixed stage
    // The sediment inflow: "load" (US4, a constant total split by the
    // class shares), "clear" (US1 0: clear water), "capacity" (US1 1),
    // "junction" (US0).
    std::string inflow = "load";
    double load = 0.0;            // metric tons per day
    // A lateral source over the whole river: water (m3/s) and sediment
    // (metric tons per day) split by the class shares.
    double lateral_q = 0.0, lateral_load = 0.0;
    std::string dredge;           // a DST record in the case's units, or ""
};

struct Case {
    Units units = Units::si;
    int flow_method = 1;          // YSL item 1: 1 steady, 2 unsteady
    int sed_method = 1;
    int floodplain = -1;          // YFP item, or -1 for no YFP record
    double t_end = 2.0, dt = 0.25, out_every = 0.5;
    std::vector<SedClass> classes = {{0.25, 0.5, 1.0}};
    std::vector<RiverCase> rivers = {RiverCase{}};
    // Bank stations (m): at the section's ends the whole section is one
    // main channel; the three-tube floodplain options need banks inside.
    double left_bank = 0.0, right_bank = 28.0;
    // Stations (m) at and beyond which the bed takes no deposit (FIM items
    // 3 and 4), and does not erode (items 1 and 2).
    double deposits_from = 0.0, deposits_to = 28.0;
    double erodes_from = 0.0, erodes_to = 28.0;
};

// The case's input file.
std::string input_file(const Case& c) {
    const bool si = c.units == Units::si;
    const double len = si ? 1.0 : 1.0 / kFt;                   // length factor
    const double flow = si ? 1.0 : 1.0 / (kFt * kFt * kFt);    // discharge factor
    // metric tons of solids per day as short tons: the same volume of grains
    const double load = si ? 1.0 : 1.0 / (kFt * kFt * kFt) * kGammaEn / 2000.0;
    const double yn = normal_depth(kQ);
    auto L = [&](double v) { return num(v * len); };
    std::ostringstream f;

    f << "YTT Sediment run\n";
    f << "YSL " << c.flow_method << " " << c.sed_method << " 0.0001 0.6 1.0 " << (si ? 1 : 0)
      << " 1 1\n";
    f << "YTM " << num(c.t_end) << " 0 0.0 0.0 2 2026 1 1 0.0\n";
    f << "YDT 0.0 " << num(c.dt) << " " << num(c.out_every) << " " << num(c.out_every)
      << " 1\n";
    const int nriv = static_cast<int>(c.rivers.size());
    for (int r = 1; r <= nriv; ++r) {
        const RiverCase& rc = c.rivers[static_cast<std::size_t>(r - 1)];
        if (!rc.upstream.empty())
            f << rc.upstream << "\n";
        else
            f << "UFB 2\nU02 0.0 " << num(rc.q * flow) << "\nU02 " << num(c.t_end) << " "
              << num(rc.q * flow) << "\n";
        const double stage = rc.bed_last + yn;  // the normal stage
        if (!rc.downstream.empty())
            f << rc.downstream << "\n";
        else
            f << "DFB 1\nD01 0.0 " << L(stage) << "\nD01 " << num(c.t_end) << " " << L(stage)
              << "\n";
        f << "INF 0\n";
        if (rc.lateral_q > 0.0) {
            f << "LNF 1\nLFL " << L(rc.length) << " 0.0\nLFD 0.0 " << num(rc.lateral_q * flow)
              << "\nLFD " << num(c.t_end) << " " << num(rc.lateral_q * flow) << "\n";
        } else {
            f << "LNF 0\n";
        }
        f << "NAM " << r << " " << rc.name << "\n";
        const double dx = rc.length / (rc.sections - 1);
        for (int k = 0; k < rc.sections; ++k) {
            const double xt = rc.length - k * dx;
            const double zb = rc.bed_last + kSlope * xt;
            f << "XIN R" << r << "S" << (k + 1) << " " << L(zb + yn) << " " << num(kQ * flow)
              << "\n";
            f << "XST " << L(xt) << " 0.0 0.0 0.0 0 0 0.0\n";
            // Banks at 0 and 28 m, 4 m high; the bed from 4 to 24 m in
            // points 2 m apart.
            f << "XSP 0 " << L(zb + 4.0);
            for (int p = 0; p <= 10; ++p) f << " " << L(4.0 + 2.0 * p) << " " << L(zb);
            f << " " << L(28.0) << " " << L(zb + 4.0) << "\n";
            f << "XRH 0 " << num(kManning) << "\n";
            f << "XOX " << L(c.left_bank) << " " << L(c.right_bank) << "\n";
            f << "XFL 0.1 0.3\n";
            f << "XSL 0.0 " << L(xt) << " " << L(28.0) << " " << L(xt) << "\n";
        }
    }

    // Sediment records.
    f << "YST 3 1.0 1 10 0.1 10.0 3\n";
    f << "YSP 0.004 0.0625 2.0 0.15 " << num(kSg) << "\n";
    if (c.floodplain >= 0) f << "YFP " << c.floodplain << "\n";
    const double dsweight = kSolids * kSg * (si ? kGammaSi : kGammaEn);
    for (const SedClass& k : c.classes)
        f << "YSG " << num(k.lower) << " " << num(k.upper) << " " << num(dsweight) << "\n";
    auto shares = [&] {
        std::string s;
        for (const SedClass& k : c.classes) s += " " + num(k.share);
        return s;
    };
    for (int r = 1; r <= nriv; ++r) {
        const RiverCase& rc = c.rivers[static_cast<std::size_t>(r - 1)];
        const std::string last = std::to_string(rc.sections);
        if (rc.inflow == "load") {
            f << "USB 4\nUS4 0.0 " << num(rc.load * load) << "\nUS4 " << num(c.t_end) << " "
              << num(rc.load * load) << "\nUSS 0.0" << shares() << "\n";
        } else if (rc.inflow == "clear") {
            f << "USB 1\nUS1 0.0\n";
        } else if (rc.inflow == "capacity") {
            f << "USB 1\nUS1 1.0\n";
        } else {
            f << "USB 0\nUS0\n";
        }
        if (rc.lateral_q > 0.0) {
            f << "LNS 1\nLSL " << L(rc.length) << " 0.0 4\nLS4 0.0 " << num(rc.lateral_load * load)
              << "\nLS4 " << num(c.t_end) << " " << num(rc.lateral_load * load) << "\nLSS 0.0"
              << shares() << "\n";
        } else {
            f << "LNS 0\n";
        }
        // Three layers: 0.5 m and 2 m over the bottom layer, all of the
        // class shares.
        f << "BT1 1 " << last << "\nBTT " << L(0.5) << " " << L(2.0) << "\nBTT " << L(0.5) << " "
          << L(2.0) << "\n";
        f << "BP1 1\n";
        for (int n = 0; n < 3; ++n) f << "BPL" << shares() << "\n";
        const double temp = si ? kTempC : kTempC * 9.0 / 5.0 + 32.0;
        f << "TMP 0.0 " << num(temp) << "\nTMP " << num(c.t_end) << " " << num(temp) << "\n";
        f << "FI1 1 " << last << "\n";
        for (int n = 0; n < 2; ++n)
            f << "FIM " << L(c.erodes_from) << " " << L(c.erodes_to) << " " << L(c.deposits_from)
              << " " << L(c.deposits_to)
              << " " << L(50.0) << " " << L(200.0) << "\n";
        if (!rc.dredge.empty()) f << rc.dredge << "\n";
        f << "SEQ ENGELUND\n";
        f << "SA1 1 " << last << "\n";
        for (int n = 0; n < 2; ++n) f << "SAT 60 60 0.25 1.0 1.0 0 0 0\n";
    }
    f << "END\n";
    return f.str();
}

// Writes the case into a fresh scratch folder and runs it.
struct SedRun {
    fs::path dir;
    RunResult result;
};

SedRun run_case(const Case& c, const std::string& name) {
    SedRun run;
    run.dir = scratch_dir("sed_" + name);
    std::ofstream(run.dir / "case.dat") << input_file(c);
    run.result = run_zephra(run.dir, "-e case.dat");
    return run;
}

// ------------------------------------------------------------ result files

// Change of cross-section area between two geometries of one section
// (trapezoidal rule over the points, which keep their stations).
double area_change(const Geometry& a, const Geometry& b, int i) {
    const auto& s = a.sta.at(i);
    const auto& z0 = a.ele.at(i);
    const auto& z1 = b.ele.at(i);
    double area = 0.0;
    for (std::size_t k = 1; k < s.size(); ++k)
        area += 0.5 * (s[k] - s[k - 1]) * ((z1[k] - z0[k]) + (z1[k - 1] - z0[k - 1]));
    return area;
}

// Mean bed change over the bed points (stations 4 to 24 m) of a section.
double mean_bed_change(const Geometry& a, const Geometry& b, int i) {
    const auto& z0 = a.ele.at(i);
    const auto& z1 = b.ele.at(i);
    double sum = 0.0;
    for (std::size_t k = 1; k + 1 < z0.size(); ++k) sum += z1[k] - z0[k];
    return sum / static_cast<double>(z0.size() - 2);
}

// Bulk volume of deposition (erosion negative) of river r between two
// geometries: the area changes integrated along the river by the
// trapezoidal rule over the section locations xt.
double deposit_volume(const Geometry& a, const Geometry& b, int r, const std::vector<double>& xt) {
    std::vector<int> sections;
    for (const auto& [i, riv] : a.river)
        if (riv == r) sections.push_back(i);
    double v = 0.0;
    for (std::size_t k = 1; k < sections.size(); ++k)
        v += 0.5 * std::abs(xt[k] - xt[k - 1]) *
             (area_change(a, b, sections[k]) + area_change(a, b, sections[k - 1]));
    return v;
}

// Section locations of river r (profile file, first block).
std::vector<double> locations(const fs::path& dir, int r) {
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    std::vector<double> xt;
    for (const Row& row : block_at(rows, val(rows.front(), 0)))
        if (std::stoi(row.at(1)) == r) xt.push_back(val(row, 4));
    return xt;
}

// Cumulative load (metric or short tons) that passed the last section of
// river r at time t: column sed_load of the profile file.
double load_passed_last(const fs::path& dir, int r, double t) {
    double tons = 0.0;
    for (const Row& row : block_at(data_rows(dir / "case_OUT_Profile.DAT"), t))
        if (std::stoi(row.at(1)) == r) tons = val(row, 19);
    return tons;
}

void expect_clean_end(const SedRun& run) { zephra_test::expect_clean_end(run.dir, run.result); }

}  // namespace

// The files print six significant digits of a capacity or load, nine of an
// elevation or location (a micrometre on a bed near 100 m): the volumes and
// loads below agree with the hand values to that rounding, and the
// tolerances are a few times it.

// The transport capacity written for the uniform reach is Engelund-Hansen's
// of the normal flow, and a reach fed at that capacity keeps its bed.
TEST(SedimentRuns, ReachFedAtCapacityKeepsItsBed) {
    const double cap = engelund_hansen_capacity(kQ, kSandD);  // m3/s of grains
    Case c;
    c.rivers[0].load = tons_per_day(cap);
    const SedRun run = run_case(c, "equilibrium");
    expect_clean_end(run);

    // The capacity file: one tube, the total and the one class, metric tons
    // per day, at every section at the end.
    const auto cap_rows = block_at(data_rows(run.dir / "case_OUT_SedimentCapacity.DAT"), c.t_end);
    ASSERT_EQ(cap_rows.size(), 11u);
    for (const Row& row : cap_rows) {
        SCOPED_TRACE(row.at(2));
        ASSERT_EQ(row.size(), 6u);
        EXPECT_NEAR(val(row, 4), tons_per_day(cap), 2e-5 * tons_per_day(cap));
        EXPECT_EQ(val(row, 5), val(row, 4));
    }

    const auto start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, c.t_end);
    ASSERT_EQ(start.ele.size(), 11u);
    const double inflow = cap * 3600.0 * c.t_end / kSolids;  // bulk volume fed
    const double dep = deposit_volume(start, end, 1, locations(run.dir, 1));
    EXPECT_LT(std::abs(dep), 1e-4 * inflow) << "deposit " << dep << " of " << inflow;
    for (const auto& [i, z] : end.ele) EXPECT_LT(std::abs(mean_bed_change(start, end, i)), 1e-5);
    // What leaves is what came in.
    const double fed = tons_per_day(cap) * c.t_end / 24.0;
    EXPECT_NEAR(load_passed_last(run.dir, 1, c.t_end), fed, 2e-5 * fed);
    fs::remove_all(run.dir);
}

// Three stream tubes (floodplain option 1) with the banks inside the
// section at stations 4 and 16 m: the left overbank is the 1:1 bank below
// station 4, the main channel the bed from 4 to 16 m, the right overbank
// the bed from 16 to 24 m and the bank beyond. Each part has its Manning
// conveyance, the discharge is split by conveyance and all parts share the
// friction slope (Q / sum K)^2. Held at the normal depth of that compound
// section, the flow is uniform and the gravel bed (32 to 64 mm), fed at its
// capacity, stays as it is. Each tube's capacity in the capacity file is
// Engelund-Hansen's of its own part, worked out by hand from the depth
// y = z - zb of the profile file.
namespace {

struct Part {
    double area, perim, top;
};

// Left overbank, main channel and right overbank at depth y.
std::array<Part, 3> sub_sections(double y) {
    const double sq2 = std::sqrt(2.0);
    return {Part{0.5 * y * y, sq2 * y, y}, Part{12.0 * y, 12.0, 12.0},
            Part{8.0 * y + 0.5 * y * y, 8.0 + sq2 * y, 8.0 + y}};
}

double conveyance(const Part& p) {
    return p.area * std::pow(p.area / p.perim, 2.0 / 3.0) / kManning;
}

double compound_normal_depth(double q) {
    double lo = 1e-3, hi = 4.0;
    for (int k = 0; k < 200; ++k) {
        const double y = 0.5 * (lo + hi);
        double K = 0.0;
        for (const Part& p : sub_sections(y)) K += conveyance(p);
        (K * std::sqrt(kSlope) > q ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}

// Engelund-Hansen of each part at depth y and discharge Q, metric tons per
// day, from a grain of diameter d.
std::array<double, 3> part_capacities(double y, double Q, double d) {
    const std::array<Part, 3> parts = sub_sections(y);
    double K[3], Ksum = 0.0;
    for (int j = 0; j < 3; ++j) Ksum += K[j] = conveyance(parts[j]);
    const double S = (Q / Ksum) * (Q / Ksum);
    std::array<double, 3> tons{};
    for (int j = 0; j < 3; ++j) {
        const Part& p = parts[j];
        const double R = p.area / p.perim, V = Q * K[j] / Ksum / p.area;
        const double f = kGammaSi * R * S / (0.5 * water_density(kTempC) * V * V);
        const double phi = 0.1 * std::pow(R * S / ((kSg - 1.0) * d), 2.5) / f;
        tons[j] = tons_per_day(phi * std::sqrt((kSg - 1.0) * 9.81 * d * d * d) * p.top);
    }
    return tons;
}

}  // namespace

TEST(SedimentRuns, ThreeTubesTakeTheirOwnSubSections) {
    const double yn = compound_normal_depth(kQ);
    Case c;
    c.floodplain = 1;
    c.left_bank = 4.0;
    c.right_bank = 16.0;
    c.classes = {{32.0, 64.0, 1.0}};
    c.rivers[0].inflow = "capacity";
    c.rivers[0].downstream = "DFB 1\nD01 0.0 " + num(100.0 + yn) + "\nD01 " + num(c.t_end) +
                             " " + num(100.0 + yn);
    const SedRun run = run_case(c, "three_tubes");
    expect_clean_end(run);

    const double d = std::sqrt(32.0 * 64.0) * 1e-3;
    const auto profile = block_at(data_rows(run.dir / "case_OUT_Profile.DAT"), c.t_end);
    const auto cap_rows = block_at(data_rows(run.dir / "case_OUT_SedimentCapacity.DAT"), c.t_end);
    ASSERT_EQ(profile.size(), 11u);
    ASSERT_EQ(cap_rows.size(), 11u);
    for (std::size_t k = 0; k < 11; ++k) {
        SCOPED_TRACE(k + 1);
        const Row& p = profile[k];
        const Row& row = cap_rows[k];
        ASSERT_EQ(row.size(), 4u + 3u * 2u);
        const double y = val(p, 8) - val(p, 7);
        EXPECT_NEAR(y, yn, 2e-6);
        const std::array<double, 3> want = part_capacities(y, val(p, 5), d);
        // The parts differ, so a tube on another part's record shows.
        EXPECT_GT(want[2], 1.2 * want[0]);
        EXPECT_GT(want[1], 1.2 * want[2]);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(val(row, 4 + 2 * j), want[j], 2e-5 * want[j]) << "tube " << j + 1;
            EXPECT_EQ(val(row, 5 + 2 * j), val(row, 4 + 2 * j));
        }
    }
    fs::remove_all(run.dir);
}

// Fed two and a half times its capacity, the reach aggrades from the inlet
// downstream, and the deposit is the load it kept, as bulk volume.
TEST(SedimentRuns, OverloadedReachAggradesFromTheInlet) {
    const double cap = engelund_hansen_capacity(kQ, kSandD);
    const double feed = 2.5 * cap;
    Case c;
    c.rivers[0].load = tons_per_day(feed);
    const SedRun run = run_case(c, "overload");
    expect_clean_end(run);

    const auto start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, c.t_end);
    ASSERT_EQ(end.ele.size(), 11u);
    // The bed rises at the inlet and less and less downstream. The last
    // section takes the deposit of the whole 100 m reach above it on its
    // control length of 50 m, so its rise is compared with the inlet's only.
    double prev = 1e9;
    for (int i = 1; i <= 10; ++i) {
        const double dz = mean_bed_change(start, end, i);
        SCOPED_TRACE(i);
        EXPECT_GT(dz, 0.0);
        EXPECT_LT(dz, prev);
        prev = dz;
    }
    const double dz_inlet = mean_bed_change(start, end, 1);
    EXPECT_GT(dz_inlet, 0.05);
    EXPECT_GT(mean_bed_change(start, end, 11), 0.0);
    EXPECT_LT(mean_bed_change(start, end, 11), 0.1 * dz_inlet);

    // The outlet, far below the deposit, carries about its capacity.
    const double out = load_passed_last(run.dir, 1, c.t_end) / kSg;  // metric tons -> m3
    EXPECT_GT(out, cap * 3600.0 * c.t_end);
    EXPECT_LT(out, 1.03 * cap * 3600.0 * c.t_end);
    // Deposit = (inflow - outflow) x time / (1 - porosity).
    const double in = feed * 3600.0 * c.t_end;  // m3 of grains
    const double dep = deposit_volume(start, end, 1, locations(run.dir, 1));
    EXPECT_NEAR(dep, (in - out) / kSolids, 5e-5 * (in - out) / kSolids)
        << "in " << in << " out " << out;
    fs::remove_all(run.dir);
}

// Clear water picks up its load from the bed near the inlet: the bed falls
// there, less downstream, and the volume eroded is what left the reach.
TEST(SedimentRuns, ClearWaterDegradesTheBedNearTheInlet) {
    Case c;
    c.rivers[0].inflow = "clear";
    const SedRun run = run_case(c, "clear_water");
    expect_clean_end(run);

    const auto start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, c.t_end);
    ASSERT_EQ(end.ele.size(), 11u);
    // The erosion dies out downstream to below the micrometre the file
    // shows; allow that much where it is compared.
    double prev = -1e9;
    for (int i = 1; i <= 11; ++i) {
        const double dz = mean_bed_change(start, end, i);
        SCOPED_TRACE(i);
        EXPECT_LE(dz, 2e-6);
        if (i <= 10) {
            EXPECT_GE(dz, prev - 2e-6);
        }
        prev = dz;
    }
    const double dz_inlet = mean_bed_change(start, end, 1);
    EXPECT_LT(dz_inlet, -0.05);
    EXPECT_LT(dz_inlet, 2.0 * mean_bed_change(start, end, 2));
    EXPECT_GT(mean_bed_change(start, end, 11), 0.1 * dz_inlet);

    // The water leaves at about its capacity; the eroded volume is that load.
    const double cap = engelund_hansen_capacity(kQ, kSandD);
    const double out = load_passed_last(run.dir, 1, c.t_end) / kSg;  // m3 of grains
    EXPECT_GT(out, 0.97 * cap * 3600.0 * c.t_end);
    EXPECT_LT(out, 1.001 * cap * 3600.0 * c.t_end);
    const double eroded = -deposit_volume(start, end, 1, locations(run.dir, 1));
    EXPECT_NEAR(eroded, out / kSolids, 5e-5 * out / kSolids);
    fs::remove_all(run.dir);
}

// The erodible and the depositional width of a tube are kept apart, by the
// Exner routing (steady flow) and by the advection-diffusion routing
// (unsteady flow). Fed two and a half times its capacity, a reach whose bed
// may erode but takes no deposit (no station strictly inside the limits of
// deposition) keeps the bed under the Exner routing and passes all it gets;
// the advection-diffusion routing, which takes up sand at the erosion rate
// whatever the load, lowers the bed and passes more. Either way the bed
// nowhere rises, as it does at the inlet when deposits are allowed.
TEST(SedimentRuns, OverloadedReachOverABedThatTakesNoDeposit) {
    const double feed = 2.5 * engelund_hansen_capacity(kQ, kSandD);
    for (int method : {1, 2}) {
        for (bool deposits : {true, false}) {
            SCOPED_TRACE(testing::Message() << "sediment method " << method
                                            << (deposits ? ", deposits" : ", no deposits"));
            Case c;
            c.flow_method = method;
            c.sed_method = method;
            c.rivers[0].load = tons_per_day(feed);
            if (!deposits) c.deposits_from = 28.0;
            const SedRun run = run_case(c, "no_deposit");
            expect_clean_end(run);
            const auto start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, c.t_end);
            ASSERT_EQ(end.ele.size(), 11u);
            const double fed = tons_per_day(feed) * c.t_end / 24.0;  // metric tons
            const double out = load_passed_last(run.dir, 1, c.t_end);
            if (deposits) {
                EXPECT_GT(mean_bed_change(start, end, 1), 0.01);
                EXPECT_LT(out, 0.9 * fed);
            } else {
                for (const auto& [i, z] : end.ele)
                    for (std::size_t k = 0; k < z.size(); ++k) {
                        const double z0 = start.ele.at(i)[k];
                        if (method == 1)
                            EXPECT_EQ(z[k], z0) << "section " << i << " point " << k + 1;
                        else
                            EXPECT_LE(z[k], z0) << "section " << i << " point " << k + 1;
                    }
                if (method == 1)
                    EXPECT_NEAR(out, fed, 2e-5 * fed);
                else
                    EXPECT_GT(out, fed);
            }
            fs::remove_all(run.dir);
        }
    }
}

namespace {

// Flow area of a section's points (stations, elevations) below the water
// surface z.
double area_below(const std::vector<double>& sta, const std::vector<double>& ele, double z) {
    double area = 0.0;
    for (std::size_t k = 1; k < sta.size(); ++k) {
        const double d1 = z - ele[k - 1], d2 = z - ele[k], w = sta[k] - sta[k - 1];
        if (d1 > 0.0 && d2 > 0.0)
            area += 0.5 * (d1 + d2) * w;
        else if (d1 > 0.0 || d2 > 0.0)
            area += 0.5 * std::max(d1, d2) * w * std::max(d1, d2) / std::abs(d1 - d2);
    }
    return area;
}

}  // namespace

// A moving bed under an unsteady flow: the sediment step moves the bed
// under a water surface that stays where it is, and the next flow step
// takes the flow area at that surface over the new bed, so a cubic metre
// eroded is a cubic metre of water more and a deposit takes the place of
// water.  The water balance of the results closes only with the bed's
// change counted: the water passed at the first section less at the last,
// less (1 - theta) dt times the change of the first section's q less the
// last's, is the storage gained (the flow area below each section's water
// surface over the bed of the geometry file, times its control length) plus
// the bulk volume deposited (vol_dep summed over the sections).  The bed
// moves between limits just inside the toes of the banks, all of it under
// the water; an overloaded reach aggrades, a clear-water one erodes, under
// the Exner and the advection-diffusion routing.  Measured: it closes
// within 0.006 m3 at every block, where the bed changed by 490 to 730 m3
// in the 2 h.
TEST(SedimentRuns, TheWaterBalanceOfAnUnsteadyRunCountsTheBedsChange) {
    const double feed = 2.5 * engelund_hansen_capacity(kQ, kSandD);
    const std::vector<double> control{50.0, 100.0, 100.0, 100.0, 100.0, 100.0,
                                      100.0, 100.0, 100.0, 100.0, 50.0};
    constexpr std::size_t kQcol = 5, kZb = 7, kZcol = 8, kDep = 18, kVol = 22;
    for (const int method : {1, 2}) {
        for (const bool overloaded : {true, false}) {
            SCOPED_TRACE(testing::Message() << "sediment method " << method
                                            << (overloaded ? ", overloaded" : ", clear water"));
            Case c;
            c.flow_method = 2;
            c.sed_method = method;
            if (overloaded)
                c.rivers[0].load = tons_per_day(feed);
            else
                c.rivers[0].inflow = "clear";
            c.erodes_from = c.deposits_from = 4.5;
            c.erodes_to = c.deposits_to = 23.5;
            const SedRun run = run_case(c, "moving_bed_balance");
            expect_clean_end(run);
            const auto rows = data_rows(run.dir / "case_OUT_Profile.DAT");
            const auto start = block_at(rows, 0.0);
            ASSERT_EQ(start.size(), 11u);
            // The run starts from its XIN surfaces, at the normal depth.
            const auto storage = [&](const std::vector<Row>& block, double t, bool xin) {
                const Geometry g = geometry_at(run.dir, t);
                double v = 0.0;
                for (std::size_t k = 0; k < block.size(); ++k) {
                    const int i = static_cast<int>(k) + 1;
                    const double z = xin ? val(block[k], kZb) + normal_depth(kQ)
                                         : val(block[k], kZcol);
                    v += area_below(g.sta.at(i), g.ele.at(i), z) * control[k];
                }
                return v;
            };
            const double stored0 = storage(start, 0.0, true);
            double deposited = 0.0;
            // (The start-time block shows the steady profile, not the XIN
            // state.)
            for (const double t : times_of(rows)) {
                if (t == 0.0) continue;
                SCOPED_TRACE("t " + std::to_string(t));
                const auto block = block_at(rows, t);
                ASSERT_EQ(block.size(), 11u);
                const double passed = (val(block.front(), kVol) - val(start.front(), kVol)) -
                                      (val(block.back(), kVol) - val(start.back(), kVol));
                const double weighting =
                    0.4 * 3600.0 * c.dt *
                    ((val(block.front(), kQcol) - val(start.front(), kQcol)) -
                     (val(block.back(), kQcol) - val(start.back(), kQcol)));
                deposited = 0.0;
                for (std::size_t k = 0; k < block.size(); ++k)
                    deposited += val(block[k], kDep) - val(start[k], kDep);
                EXPECT_NEAR(passed - weighting - (storage(block, t, false) - stored0), deposited,
                            0.02);
            }
            // The bed's change is thousands of times the tolerance: without
            // it the balance would be off by that much.
            EXPECT_GT(overloaded ? deposited : -deposited, 100.0);
            fs::remove_all(run.dir);
        }
    }
}

// Two rivers: a tributary fed with two sand classes joins the main river at
// its first section; the main river also takes a lateral source. Under Exner
// routing each river's mass-balance line closes for every class, and the
// boundary and lateral volumes are the loads given.
TEST(SedimentRuns, ExnerMassBalanceClosesPerRiverAndClass) {
    Case c;
    c.classes = {{0.125, 0.25, 0.4}, {0.25, 0.5, 0.6}};
    RiverCase trib;
    trib.name = "Tributary";
    trib.bed_last = 101.0;
    trib.downstream = "DFB 0\nD00 2";
    trib.load = 20000.0;  // metric tons per day, overloading the tributary
    RiverCase main;
    main.name = "Main";
    main.q = 0.0;
    main.upstream = "UFB 0\nU00 1";
    main.inflow = "junction";
    main.lateral_q = 1.0;
    main.lateral_load = 3000.0;
    c.rivers = {trib, main};
    const SedRun run = run_case(c, "mass_balance");
    expect_clean_end(run);

    const auto rows = block_at(data_rows(run.dir / "case_OUT_MassBalance.DAT"), c.t_end);
    ASSERT_EQ(rows.size(), 2u);
    const double to_m3 = 3600.0 * c.t_end / (86400.0 * kSg);  // t/day over the run -> m3
    for (const Row& row : rows) {
        const int r = std::stoi(row.at(1));
        ASSERT_EQ(row.size(), 2u + 5u * 3u);
        for (int m = 0; m <= 2; ++m) {
            SCOPED_TRACE(testing::Message() << "river " << r << " class " << m);
            const std::size_t k = 2 + 5 * static_cast<std::size_t>(m);
            const double massbal = val(row, k), in = val(row, k + 1), ex = val(row, k + 2);
            const double lt = val(row, k + 3), e = val(row, k + 4);
            EXPECT_LE(std::abs(massbal), 1e-12 * (in + lt))
                << in << " " << ex << " " << lt << " " << e;
            const double share = m == 0 ? 1.0 : c.classes[static_cast<std::size_t>(m - 1)].share;
            if (r == 1) {
                EXPECT_NEAR(in, trib.load * share * to_m3, 1e-6 * in);
                EXPECT_EQ(lt, 0.0);
                EXPECT_LT(e, 0.0);  // the overloaded tributary deposits
            } else {
                EXPECT_NEAR(lt, main.lateral_load * share * to_m3, 1e-6 * lt);
                EXPECT_GT(in, 0.0);  // fed by the tributary
            }
        }
    }
    fs::remove_all(run.dir);
}

// The overloaded reach in English units (feet, cfs, short tons, degrees
// Fahrenheit) has the bed of the SI run.
TEST(SedimentRuns, SiAndEnglishUnitsGiveTheSameBed) {
    Case c;
    c.rivers[0].load = tons_per_day(2.5 * engelund_hansen_capacity(kQ, kSandD));
    const SedRun si = run_case(c, "units_si");
    c.units = Units::english;
    const SedRun en = run_case(c, "units_english");
    expect_clean_end(si);
    expect_clean_end(en);

    const auto si0 = geometry_at(si.dir, 0.0), si1 = geometry_at(si.dir, c.t_end);
    const auto en0 = geometry_at(en.dir, 0.0), en1 = geometry_at(en.dir, c.t_end);
    ASSERT_EQ(si1.ele.size(), 11u);
    ASSERT_EQ(en1.ele.size(), 11u);
    const double dz_inlet = mean_bed_change(si0, si1, 1);
    ASSERT_GT(dz_inlet, 0.01);
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(mean_bed_change(en0, en1, i) * kFt, mean_bed_change(si0, si1, i),
                    2e-3 * dz_inlet);
    }
    const double v_si = deposit_volume(si0, si1, 1, locations(si.dir, 1));
    const double v_en = deposit_volume(en0, en1, 1, locations(en.dir, 1)) * kFt * kFt * kFt;
    EXPECT_NEAR(v_en, v_si, 2e-4 * v_si);
    fs::remove_all(si.dir);
    fs::remove_all(en.dir);
}

// A dredging event at 1.2 h on section 6 (bed 100.5 m): a cut to 99.5 m,
// 10 m wide around station 14 with side slopes 2:1. The time loop carries
// it out at the first step that starts after 1.2 h (1.5 h), so the results
// of 2 h and later show it, those of 1.5 h and before do not. Elsewhere and
// otherwise the gravel bed, fed at its capacity, does not move.
TEST(SedimentRuns, DredgingCutsItsSectionWhenItIsDue) {
    Case c;
    c.t_end = 3.0;
    c.dt = 0.5;
    c.out_every = 0.5;
    c.classes = {{32.0, 64.0, 1.0}};
    c.rivers[0].inflow = "capacity";
    c.rivers[0].dredge = "DST 500 99.5 14 10 2 0 1.2";
    const SedRun run = run_case(c, "dredge");
    expect_clean_end(run);

    const auto rows = data_rows(run.dir / "case_OUT_XC.DAT");
    const std::vector<double> times = times_of(rows);
    // Results at 0 h, then every half hour from 1 h (the first step writes
    // none).
    EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 1.5, 2.0, 2.5, 3.0}));
    const auto start = geometry_at(run.dir, 0.0);
    ASSERT_EQ(start.sta.at(6).size(), 13u);
    for (double t : times) {
        const auto g = geometry_at(run.dir, t);
        for (const auto& [i, z] : g.ele) {
            for (std::size_t k = 0; k < z.size(); ++k) {
                const double s = start.sta.at(i)[k], z0 = start.ele.at(i)[k];
                double expected = z0;
                if (i == 6 && t > 1.75) {
                    const double dist = std::abs(s - 14.0);
                    const double cut = dist <= 5.0 ? 99.5 : 99.5 + (dist - 5.0) / 2.0;
                    expected = std::min(z0, cut);
                }
                // Before the cut nothing moves; after it the flow lays down
                // and picks up under a millimetre around the hole.
                EXPECT_NEAR(z[k], expected, t < 1.75 ? 1e-6 : 1e-3)
                    << "t " << t << " section " << i << " sta " << s;
            }
        }
    }
    // Five bed points fall to 99.5 m and two to 100.0 m.
    const Geometry end = geometry_at(run.dir, c.t_end);
    const std::vector<double>& z_end = end.ele.at(6);
    EXPECT_EQ(std::count_if(z_end.begin(), z_end.end(), [](double z) { return z < 99.6; }), 5);
    fs::remove_all(run.dir);
}

// The advection-diffusion routing (sed_method 2) stops the run where it has
// no scheme: with steady flow, and with the three-tube floodplain options;
// both on the first sub-step, before the first step ends (the progress meter
// shows no step done).
TEST(SedimentRuns, UnsteadyRoutingRefusals) {
    struct Refusal {
        const char* name;
        int floodplain;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"steady_flow", -1,
         "ERROR in: ssolve:  Unsteady sediment routing for steady flow is not available."},
        {"floodplain_1", 1,
         "ERROR in: ssolve:  Unsteady sediment routing for floodplains is not available."},
        {"floodplain_3", 3,
         "ERROR in: ssolve:  Unsteady sediment routing for floodplains is not available."},
    };
    for (const Refusal& rf : cases) {
        SCOPED_TRACE(rf.name);
        Case c;
        c.sed_method = 2;
        c.floodplain = rf.floodplain;
        c.left_bank = 4.0;
        c.right_bank = 24.0;
        c.rivers[0].load = 1000.0;
        const SedRun run = run_case(c, std::string("refused_") + rf.name);
        EXPECT_NE(run.result.exit_status, 0);
        EXPECT_EQ(run.result.screen.find("NORMAL TERMINATION"), std::string::npos);
        const auto screen = split_lines(run.result.screen);
        const auto meter = std::find_if(screen.begin(), screen.end(), [](const std::string& l) {
            return l.rfind("0%", 0) == 0 && l.find("100%") != std::string::npos;
        });
        ASSERT_NE(meter, screen.end()) << run.result.screen;
        ASSERT_LT(meter + 1, screen.end());
        EXPECT_EQ(*(meter + 1), rf.message) << run.result.screen;
        const auto err = read_lines(run.dir / "case_ERR.DAT");
        ASSERT_GE(err.size(), 4u);
        EXPECT_EQ(err[err.size() - 2], rf.message);
        EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
        fs::remove_all(run.dir);
    }
}

// A steady run whose release falls below the least discharge (YTM item 3)
// leaves every river dry for the step.  Each section then shows q 0 at
// its lowest point, the thalweg the profile shows (never below it, and
// not the bed as it was when the river last flowed), and the top width,
// hydraulic radius, velocity and friction slope of a drained section, not
// those of the last step that flowed.  The water of a lateral that enters
// meanwhile is not carried: the error file says so once, naming the
// lateral and its river.  Cases: the sediment example with its release
// cut to 0 from 96 h to 216 h (the creek of lateral 1 keeps bringing
// 8 m3/s), and two rivers in series without inflow from 5 h to 10 h.
TEST(SedimentRuns, ReleaseCutToNothingLeavesTheRiversAtTheirBeds) {
    struct Case {
        const char* name;
        fs::path input;
        std::map<std::string, std::string> replace;
        double last_wet;          // the block of the last step that flowed
        std::vector<double> dry;  // blocks that show the rivers dry
        double wet_again;         // a block that flows again
        std::vector<std::string> warning;  // the error file's lines after its header
    };
    const Case cases[] = {
        {"sediment example",
         fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "sediment" / "case.dat",
         {{"YDT 0.0 1.0 72.0 72.0 3 2 9 16", "YDT 0.0 1.0 24.0 24.0 3 2 9 16"},
          {"U02 96.0 450.0", "U02 96.0 0.0"},
          {"U02 144.0 450.0", "U02 144.0 0.0"},
          {"U02 168.0 180.0", "U02 216.0 180.0"}},
         96.0,
         {120.0, 144.0, 168.0, 192.0, 216.0},
         240.0,
         {"ERROR in: lateralf: lateral inflow 1 of river 1 brings water into the river while "
          "it is left dry (the upstream discharge of river 1 is below YTM item 3); that water "
          "is not carried and is lost, and so is the sediment the lateral brings; first time "
          "(h) =",
          "             96.0000    "}},
        {"two rivers in series", case_file("steady_flow_series"), {}, 5.0, {6.0, 7.0, 8.0, 9.0, 10.0},
         11.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = scratch_dir("dry_release");
        {
            std::ofstream out(dir / "case.dat");
            for (const auto& line : read_lines(c.input)) {
                const auto it = c.replace.find(line);
                out << (it == c.replace.end() ? line : it->second) << "\n";
            }
        }
        const auto r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        std::vector<std::string> err{"Error file", "=========="};
        err.insert(err.end(), c.warning.begin(), c.warning.end());
        EXPECT_EQ(read_lines(dir / "case_ERR.DAT"), err);

        const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
        const auto before = block_at(rows, c.last_wet);
        int geometry_checked = 0;
        for (const double t : c.dry) {
            SCOPED_TRACE("t = " + std::to_string(t));
            const auto block = block_at(rows, t);
            ASSERT_EQ(block.size(), before.size());
            // The geometry's sections of each river, in order.
            const Geometry g = geometry_at(dir, t);
            std::map<int, std::vector<int>> slots;
            for (const auto& [i, river] : g.river) slots[river].push_back(i);
            for (std::size_t j = 0; j < block.size(); ++j) {
                const Row& row = block[j];
                SCOPED_TRACE("section " + row[1] + "/" + row[3]);
                EXPECT_EQ(val(row, 5), 0.0);           // q
                EXPECT_EQ(row[8], row[7]);             // z at the thalweg
                for (const std::size_t k : {10, 12, 13})  // fslope, hydrad, vel
                    EXPECT_EQ(val(row, k), 0.0) << "column " << k;
                // No water moves: what passed each section stays as it was.
                EXPECT_EQ(row[22], before[j][22]);
                // The thalweg is the section's lowest point.
                const auto river = slots.find(std::stoi(row[1]));
                if (river != slots.end()) {
                    const auto& ele = g.ele.at(river->second.at(std::stoul(row[3]) - 1));
                    EXPECT_NEAR(val(row, 7), *std::min_element(ele.begin(), ele.end()), 1e-6);
                    ++geometry_checked;
                }
            }
        }
        EXPECT_GE(geometry_checked, 1);
        for (const Row& row : block_at(rows, c.wet_again)) {
            EXPECT_GT(val(row, 5), 1.0);
            EXPECT_GT(val(row, 8), val(row, 7) + 0.1);
        }
        fs::remove_all(dir);
    }
}
