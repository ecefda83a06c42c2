// The vegetation trial (docs/trials/vegetation) in small: four sections of
// its gravel-bed river with the same bar, banks and floodplains, willow and
// poplar, a spring pulse, daily steps through one spring.  The rules the
// input reference quotes the trial for are checked on the files the runs
// write: ground without plants takes the largest n of the kinds at age 0,
// scour kills plants that no water reaches, the files under a label show
// the step that starts there and take its date, a temperature series that
// ends early holds its last value, and which files keep the last write
// only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/binary_files.hpp"
#include "common/channel_case.hpp"  // input_number
#include "common/wet_part.hpp"
#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Points across every section: station, height above the thalweg (m).
const std::vector<std::pair<double, double>> kShape = {
    {0, 3.4},   {8, 3.3},    {16, 3.2},   {24, 3.1},  {32, 3.0},  {40, 2.9},  {44, 2.2},
    {48, 1.6},  {52, 1.4},   {56, 1.2},   {60, 1.0},  {64, 0.8},  {68, 0.6},  {72, 0.45},
    {76, 0.3},  {80, 0.15},  {84, 0.05},  {88, 0.0},  {92, 0.05}, {96, 0.2},  {100, 1.2},
    {104, 2.4}, {110, 2.6},  {118, 2.7},  {126, 2.8}, {134, 2.9}, {142, 3.0}, {150, 3.2}};
constexpr int kSections = 4;
constexpr double kDx = 250.0, kSlope = 0.0015, kBaseFlow = 12.0;
constexpr double kChannelN = 0.032, kFloodplainN = 0.05;
constexpr int kFirstDay = 60;  // 1 March 2026, day of the year

double n_at(double station) {
    return station >= 44.0 && station < 104.0 ? kChannelN : kFloodplainN;
}

// Discharge of uniform flow at a depth over the thalweg: the Manning
// conveyance of each wet segment at its zone's n.
double uniform_flow(double depth) {
    double k = 0.0;
    WetPart w;
    for (std::size_t j = 1; j < kShape.size(); ++j) {
        if (!wet_part(kShape[j - 1], kShape[j], 0.0, depth, w)) continue;
        const double a = 0.5 * (w.d1 + w.d2) * (w.x2 - w.x1);
        const double p = std::hypot(w.x2 - w.x1, w.d2 - w.d1);
        if (a > 0.0) k += a * std::pow(a / p, 2.0 / 3.0) / n_at(kShape[j - 1].first);
    }
    return k * std::sqrt(kSlope);
}

double uniform_depth(double q) {
    double lo = 0.0, hi = 8.0;
    for (int it = 0; it < 80; ++it) {
        const double m = 0.5 * (lo + hi);
        (uniform_flow(m) < q ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
}

// One run of the small trial.
struct Trial {
    int days = 92;               // from 1 March 2026
    double step = 24.0;          // h
    double pulse = 100.0;        // m3/s above the base flow at the spring peak
    bool vegetation = true;      // VEG 1
    double channel_n = kChannelN;  // XRH n of the zone from station 44
    bool roughness = true;       // RMT 1 for willow (and for poplar unless poplar_rmt0)
    double willow_n0 = 0.032;    // RAM at age 0
    double poplar_n0 = 0.030;
    bool poplar_rmt0 = false;
    bool willow_dries = true;    // YMT 3 (else 0)
    double dd_threshold = 400.0;  // MDD item 1
    // TMP rows (h, deg C); none: a daily series over the run.
    std::vector<std::pair<double, double>> temperatures;
};

double release(int day, double pulse) {
    const int doy = kFirstDay + day;
    double f = 0.0;
    if (doy >= 118 && doy < 123)
        f = (doy - 118) / 5.0;
    else if (doy >= 123 && doy <= 129)
        f = 1.0;
    else if (doy > 129)
        f = std::exp(-(doy - 129) / 7.0);
    return kBaseFlow + pulse * f;
}

std::string case_text(const Trial& t) {
    std::string s = "YTT small vegetation trial\nYSL 1 0 0.0001 0.6 1.0 1 1 1\n";
    if (t.vegetation) s += "VEG 1\n";
    s += "YTM " + input_number(24.0 * t.days) + " 0 0.0 0.0 0 2026 3 1 0.0\n";
    s += "YDT 0.0 " + input_number(t.step) + " " + input_number(t.step) + " 240.0 2\nUFB 2\n";
    for (int d = 0; d <= t.days; ++d)
        s += "U02 " + input_number(24.0 * d) + " " + input_number(release(d, t.pulse)) + "\n";
    s += "DFB 3\nD03 0 100\n";
    for (double q : {5.0, 12.0, 20.0, 30.0, 45.0, 60.0, 80.0, 100.0, 130.0, 160.0, 200.0, 250.0,
                     300.0, 400.0})
        s += "D03 " + input_number(q) + " " + input_number(100.0 + uniform_depth(q)) + "\n";
    s += "INF 0\nLNF 0\n";
    for (int k = 1; k <= kSections; ++k) {
        const double x = kDx * (kSections - k), zb = 100.0 + kSlope * x;
        s += "XIN S" + std::to_string(k) + " " + input_number(zb + uniform_depth(kBaseFlow)) +
             " 12\nXST " + input_number(x) + " 250 250 0 0 0 0\nXSP";
        for (const auto& [st, h] : kShape) s += " " + input_number(st) + " " + input_number(zb + h);
        s += "\nXRH 0 0.05 44 " + input_number(t.channel_n) + " 104 0.05\nXOX 44 104\n";
        s += "XFL 0.3 0.1\nXSL 0 " + input_number(x) + " 150 " + input_number(x) + "\n";
    }
    return s + "END\n";
}

std::string monthly(const std::string& key, double summer) {
    std::string s = key + " 0";
    for (int m = 1; m <= 12; ++m) s += m >= 4 && m <= 9 ? " " + input_number(summer) : " 0";
    return s + "\n";
}

std::string vegetation_text(const Trial& t) {
    const std::string rmt = t.roughness ? "1" : "0";
    std::string s = "VPM 1 1\nVNM 2 2\nVIN initveg.shp\nVIT vegcode\n"
                    "VIV Willow 1.0 0.5 0.0 0.0\nVIV Poplar 0.0 0.0 4.0 1.0\n"
                    "VVN Willow\nMMT 1\nMDY 135 175\nMPR 1 10 0.3 0.05\n";
    s += monthly("MLT", 0.03) + "MEL 0.3\nGMT 1\n" + monthly("GST", 0.012) + "GSM 4.0\n" +
         monthly("GCP", 0.006) + "GCM 2.0\n" + monthly("GRT", 0.01) + "GRS 0.1 2.0\nRMT " + rmt +
         "\n";
    if (t.roughness) s += "RAM 0 " + input_number(t.willow_n0) + "\nRAM 10 0.10\n";
    s += "CMT 0\nSMT 1\nSID 1\nSVC 0 1.0\nSVC 0.5 1.4\nSVC 1 1.7\nSVC 3 2.5\nBMT 0\n"
         "DMT 1\nDID 3\nDTM 0 10 0.3\nDTM 1 20 1.0\n";
    s += t.willow_dries ? "YMT 3\nYID 4\nYTM 0.5 30 0.3\nYWT 0 -0.05 -0.05\nYWT 0.05 0.5 1.0\n"
                          "YMN F F F F T T T T T F F F\n"
                        : "YMT 0\n";
    s += "IMT 0\nAMT 0\nVVN Poplar\nMMT 1\nMDD " + input_number(t.dd_threshold) +
         " 5 30\nMPR 1 12 0.3 0.05\nMEL 0.3\nGMT 1\n" + monthly("GST", 0.015) + "GSM 6.0\n" +
         monthly("GCP", 0.008) + "GCM 3.0\n" + monthly("GRT", 0.012) + "GRS 0.1 3.0\n";
    const bool poplar_rough = t.roughness && !t.poplar_rmt0;
    s += std::string("RMT ") + (poplar_rough ? "1" : "0") + "\n";
    if (poplar_rough) s += "RAM 0 " + input_number(t.poplar_n0) + "\nRAM 10 0.12\n";
    s += "CMT 0\nSMT 1\nSID 1\nSVC 0 1.1\nSVC 1 1.8\nSVC 2 2.0\nSVC 5 3.0\nBMT 0\n"
         "DMT 1\nDID 3\nDTM 0 5 0.2\nDTM 2 10 1.0\nDTM 5 30 2.0\n"
         "YMT 1\nYID 4\nYTM 0 25 0.3\nYMN F F F F T T T T T F F F\nIMT 0\nAMT 0\nEND\n";
    return s;
}

std::string temperature_text(const Trial& t) {
    std::string s;
    if (t.temperatures.empty()) {
        for (int d = 0; d <= t.days; ++d) {
            const double angle = 2.0 * std::numbers::pi * (kFirstDay + d - 105) / 365.25;
            const double temp = std::round((11.0 + 11.0 * std::sin(angle)) * 100.0) / 100.0;
            s += "TMP " + input_number(24.0 * d) + " " + input_number(temp) + "\n";
        }
    } else {
        for (const auto& [h, temp] : t.temperatures)
            s += "TMP " + input_number(h) + " " + input_number(temp) + "\n";
    }
    return s + "END\n";
}

// The shapefile pair of rectangles (x from, x to; all along the river) with
// their codes in the field VEGCODE: Polygon shapes and a dBASE table.
void write_shapefile(const fs::path& dir,
                     const std::vector<std::tuple<double, double, std::string>>& rects) {
    auto le_double = [](std::vector<unsigned char>& b, double v) {
        unsigned char raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    };
    auto le32 = [](std::vector<unsigned char>& b, std::uint32_t v) {
        b.resize(b.size() + 4);
        put_le32(b, b.size() - 4, v);
    };
    const double y1 = -50.0, y2 = kDx * kSections + 50.0;
    std::vector<unsigned char> records;
    for (std::size_t r = 0; r < rects.size(); ++r) {
        const auto& [x1, x2, code] = rects[r];
        std::vector<unsigned char> body;
        le32(body, 5);
        for (double v : {x1, y1, x2, y2}) le_double(body, v);
        le32(body, 1);
        le32(body, 5);
        le32(body, 0);
        for (auto [x, y] : {std::pair{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}}) {
            le_double(body, x);
            le_double(body, y);
        }
        std::vector<unsigned char> head(8);
        put_be32(head, 0, static_cast<std::uint32_t>(r + 1));
        put_be32(head, 4, static_cast<std::uint32_t>(body.size() / 2));
        records.insert(records.end(), head.begin(), head.end());
        records.insert(records.end(), body.begin(), body.end());
    }
    std::vector<unsigned char> shp(100, 0);
    put_be32(shp, 0, 9994);
    put_be32(shp, 24, static_cast<std::uint32_t>((100 + records.size()) / 2));
    put_le32(shp, 28, 1000);
    put_le32(shp, 32, 5);
    shp.insert(shp.end(), records.begin(), records.end());
    write_bytes(dir / "initveg.shp", shp);

    const std::size_t width = 12;
    std::vector<unsigned char> dbf(32, 0);
    dbf[0] = 3;
    put_le32(dbf, 4, static_cast<std::uint32_t>(rects.size()));
    put_le16(dbf, 8, 65);
    put_le16(dbf, 10, static_cast<std::uint16_t>(1 + width));
    std::vector<unsigned char> field(32, 0);
    std::memcpy(field.data(), "VEGCODE", 7);
    field[11] = 'C';
    field[16] = static_cast<unsigned char>(width);
    dbf.insert(dbf.end(), field.begin(), field.end());
    dbf.push_back('\r');
    for (const auto& [x1, x2, code] : rects) {
        std::string rec = " " + code;
        rec.resize(1 + width, ' ');
        dbf.insert(dbf.end(), rec.begin(), rec.end());
    }
    dbf.push_back(0x1a);
    write_bytes(dir / "initveg.dbf", dbf);
}

// Writes the run's files into a scratch folder, runs it and returns the
// folder; the run must end normally.
fs::path run_trial(const std::string& name, const Trial& t) {
    const fs::path dir = scratch_dir("vegtrial_" + name);
    std::ofstream(dir / "case.dat") << case_text(t);
    std::ofstream(dir / "vegetation.txt") << vegetation_text(t);
    std::ofstream(dir / "groundwater.txt")
        << "GMT 1\nGH1\nGH1 1 4\nGHC 1 50 5 0.3 0.02 1.5 0.2\nGHC 2 50 5 0.3 0.02 1.5 0.2\nEND\n";
    std::ofstream(dir / "temperature.txt") << temperature_text(t);
    write_shapefile(dir, {{-1.0, 42.0, "Willow"}, {42.0, 102.0, "Bare"}, {102.0, 151.0, "Poplar"}});
    const RunResult r = run_zephra(dir, "-e case.dat");
    EXPECT_EQ(r.exit_status, 0) << name << "\n" << r.screen;
    return dir;
}

// ---- what the runs wrote ----------------------------------------------------------

// The water surface of every section in every block of the profile file:
// {time: {section: z}}.
std::map<double, std::map<int, double>> stages(const fs::path& dir) {
    std::map<double, std::map<int, double>> z;
    for (const Row& row : data_rows(dir / "case_OUT_Profile.DAT"))
        z[val(row, 0)][std::stoi(row.at(3))] = val(row, 8);
    return z;
}

// Lines of a vegetation file split at commas and blanks; the header lines
// (starting with "#" or a word) left out.
std::vector<Row> veg_rows(const fs::path& file) {
    std::vector<Row> rows;
    for (std::string line : read_lines(file)) {
        std::replace(line.begin(), line.end(), ',', ' ');
        Row f = fields(line);
        if (f.empty() || line[0] == '#') continue;
        char* end = nullptr;
        std::strtod(f[0].c_str(), &end);
        if (*end != '\0') continue;
        rows.push_back(f);
    }
    return rows;
}

// veg_Man_out.dat: the n at the first point of zone `zone` (1-based) of
// section `section` in the write labelled t.
double zone_n(const fs::path& dir, double t, int section, int zone) {
    bool in = false;
    for (const std::string& line : read_lines(dir / "veg_Man_out.dat")) {
        if (line.rfind("tt=", 0) == 0) {
            in = std::abs(std::stod(line.substr(3)) - t) < 1e-9;
            continue;
        }
        const Row f = fields(line);
        if (in && !f.empty() && f[0] == std::to_string(section))
            return std::stod(f.at(static_cast<std::size_t>(2 * zone)));
    }
    ADD_FAILURE() << "no zone " << zone << " of section " << section << " at " << t;
    return 0.0;
}

// ---- the rules -------------------------------------------------------------------

// Ground without plants takes the largest n of the kinds at age 0 (0.01 for
// a kind without roughness), so a bare channel zone takes that n whatever
// its XRH n, and the river stands as one whose channel was given that n.
TEST(VegetationTrial, BareGroundTakesTheLargestNOfTheKindsAtAgeZero) {
    struct Case {
        const char* name;
        double willow_n0, poplar_n0;
        bool poplar_rmt0;
        double bare_n;
    };
    const Case cases[] = {
        {"willow_larger", 0.040, 0.030, false, 0.040},
        {"poplar_larger", 0.020, 0.035, false, 0.035},
        {"poplar_without_roughness", 0.005, 0.0, true, 0.010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trial t;
        t.days = 4;
        t.pulse = 0.0;
        t.willow_n0 = c.willow_n0;
        t.poplar_n0 = c.poplar_n0;
        t.poplar_rmt0 = c.poplar_rmt0;
        const fs::path dir = run_trial(std::string("bare_") + c.name, t);
        // The first update (at 24 h) is first written at 48 h; the channel
        // zone (from station 44: the bank, the bar and the channel) holds no
        // plant.
        for (int i = 1; i <= kSections; ++i) EXPECT_NEAR(zone_n(dir, 48.0, i, 2), c.bare_n, 5e-5);

        // Without vegetation, the channel's XRH n that value.
        Trial plain = t;
        plain.vegetation = false;
        plain.channel_n = c.bare_n;
        const fs::path flat = run_trial(std::string("bare_plain_") + c.name, plain);
        const auto z = stages(dir), zp = stages(flat);
        // The hydraulics use the new n from the step after the update
        // (48 to 72 h) on; the low flow stays in the channel zone.
        for (double tb : {72.0, 96.0})
            for (int i = 1; i <= kSections; ++i)
                EXPECT_NEAR(z.at(tb).at(i), zp.at(tb).at(i), 1e-3)
                    << "block " << tb << " section " << i;
        fs::remove_all(dir);
        fs::remove_all(flat);
    }
}

// Scour tests every plant of a section against the section's mean velocity,
// wet or dry: the willow stand planted aged 1 year on the left floodplain,
// which no water reaches, dies of scour under a pulse that runs faster than
// its critical velocity (1.7 m/s at 1 year) and lives under a slower one.
TEST(VegetationTrial, ScourKillsPlantsThatNoWaterReaches) {
    struct Case {
        double pulse;
        bool scoured;
    };
    for (const Case c : {Case{200.0, true}, Case{100.0, false}}) {
        SCOPED_TRACE(c.pulse);
        Trial t;
        t.pulse = c.pulse;
        t.days = 70;  // past the peak (3 to 9 May), before the release windows
        t.willow_dries = false;
        const fs::path dir = run_trial("scour_" + std::to_string(static_cast<int>(c.pulse)), t);
        std::map<int, double> highest;
        for (const auto& [time, block] : stages(dir))
            for (const auto& [i, z] : block) highest[i] = std::max(highest[i], z);
        // veg_out.txt: kind, section, death ID, station, bed.
        int stand = 0;
        for (const Row& r : veg_rows(dir / "veg_out.txt")) {
            if (std::stoi(r.at(1)) != 1 || val(r, 6) > 40.0) continue;
            const int id = std::stoi(r.at(3));
            if (id == 999) continue;  // the points the stand leaves free
            ++stand;
            const int i = std::stoi(r.at(2));
            EXPECT_GT(val(r, 7), highest.at(i)) << "section " << i << " station " << r.at(6);
            EXPECT_EQ(id, c.scoured ? 1 : -1) << "section " << i << " station " << r.at(6);
        }
        EXPECT_EQ(stand, 3 * kSections);  // every other of the 6 floodplain points
        fs::remove_all(dir);
    }
}

// The library is called with the time at the start of the step whose flow it
// receives, and an update takes the start date advanced by the whole days
// of that time: the files under label t show the profile block of t + step,
// and willow's window (MDY 135 175: 15 May, day 135) opens at the label of
// 75 days after 1 March.
TEST(VegetationTrial, FilesShowTheStepThatStartsAtTheirLabelAndItsDate) {
    for (const double step : {24.0, 6.0}) {
        SCOPED_TRACE(step);
        Trial t;
        t.step = step;
        t.days = 80;
        const fs::path dir = run_trial("time_" + std::to_string(static_cast<int>(step)), t);
        const auto z = stages(dir);
        // veg_Ele_out.dat: the thalweg (station 88) of the plotted section 2.
        int compared = 0;
        double moved = 0.0;
        for (const Row& r : veg_rows(dir / "veg_Ele_out.dat")) {
            if (val(r, 5) != 88.0) continue;
            const double label = val(r, 0);
            // The result files skip the first step's block.
            if (label == 0.0) continue;
            EXPECT_NEAR(val(r, 7), z.at(label + step).at(2), 0.005 + 1e-9) << "label " << label;
            if (z.count(label)) moved = std::max(moved, std::abs(val(r, 7) - z.at(label).at(2)));
            ++compared;
        }
        EXPECT_EQ(compared, t.days - 1);  // a write a day, the last at the start of the last day
        EXPECT_GT(moved, 0.1);        // the pulse: a step later is another stage

        // The first update at which willow's area, living or dead of scour,
        // grows: the first day of its window.
        std::map<double, double> willow;
        for (const Row& r : veg_rows(dir / "veg_sum_out.dat"))
            if (std::stoi(r.at(1)) == 1) willow[val(r, 0)] += val(r, 4) + val(r, 5);
        std::optional<double> first;
        double before = willow.begin()->second;
        for (const auto& [label, area] : willow) {
            if (!first && area > before + 1e-6) first = label;
            before = area;
        }
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, 24.0 * (135 - kFirstDay));
        fs::remove_all(dir);
    }
}

// A temperature series shorter than the run holds its last value to the
// end: the run gives what the same series extended by rows of its last
// value gives, and not what one extended by its first value gives (the
// poplar's window opens by the degree days gathered after the series'
// last row).
TEST(VegetationTrial, AShortTemperatureSeriesHoldsItsLastValue) {
    Trial t;
    t.pulse = 0.0;
    t.days = 60;
    t.dd_threshold = 300.0;
    t.temperatures = {{0.0, 10.0}, {240.0, 20.0}};
    const fs::path short_dir = run_trial("temp_short", t);
    const std::string sums = read_text(short_dir / "veg_sum_out.dat");
    struct Case {
        const char* name;
        double held;
        bool same;
    };
    for (const Case c : {Case{"last", 20.0, true}, Case{"first", 10.0, false}}) {
        SCOPED_TRACE(c.name);
        Trial full = t;
        for (int d = 20; d <= t.days; d += 10) full.temperatures.emplace_back(24.0 * d, c.held);
        const fs::path dir = run_trial(std::string("temp_") + c.name, full);
        EXPECT_EQ(read_text(dir / "veg_sum_out.dat") == sums, c.same);
        fs::remove_all(dir);
    }
    // The poplar's window opened within the run: seedlings came.
    double poplar_start = 0.0, poplar_end = 0.0;
    for (const Row& r : veg_rows(short_dir / "veg_sum_out.dat")) {
        if (std::stoi(r.at(1)) != 2) continue;
        if (val(r, 0) == 0.0) poplar_start += val(r, 4);
        if (val(r, 0) == 24.0 * (t.days - 1)) poplar_end += val(r, 4);
    }
    EXPECT_GT(poplar_end, poplar_start);
    fs::remove_all(short_dir);
}

// veg_out.txt and veg_GIS_out.dat hold the last write only, the other
// files every write; gw_out.dat stays empty.
TEST(VegetationTrial, TwoFilesHoldTheLastWriteOnly) {
    Trial t;
    t.days = 5;
    t.pulse = 0.0;
    const fs::path dir = run_trial("files", t);
    const double last = 24.0 * (t.days - 1);
    for (const char* f : {"veg_out.txt", "veg_GIS_out.dat"}) {
        const auto rows = veg_rows(dir / f);
        ASSERT_FALSE(rows.empty()) << f;
        for (const Row& r : rows) EXPECT_EQ(val(r, 0), last) << f;
    }
    for (const char* f : {"veg_sum_out.dat", "veg_age_out.dat", "veg_Ele_out.dat"}) {
        std::vector<double> labels;
        for (const Row& r : veg_rows(dir / f))
            if (labels.empty() || labels.back() != val(r, 0)) labels.push_back(val(r, 0));
        EXPECT_EQ(labels, (std::vector<double>{0, 24, 48, 72, 96})) << f;
    }
    EXPECT_EQ(fs::file_size(dir / "gw_out.dat"), 0u);
    fs::remove_all(dir);
}

}  // namespace
