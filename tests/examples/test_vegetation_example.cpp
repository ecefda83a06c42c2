// The vegetation example (examples/vegetation) runs to its end without a
// warning and shows the figures its README section gives: the flow, the
// establishment of seedlings, their deaths by cause, the survivors and the
// zone roughness rising as the plants age, which the hydraulics then use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "example_run.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

constexpr double kLastWrite = 2640.0;  // the vegetation files' last block (hours)
constexpr int kWillow = 1, kCottonwood = 2;

class VegetationExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new ExampleRun(run_example("vegetation", {"case.dat", "groundwater.txt",
                                                         "vegetation.txt", "temperature.txt",
                                                         "initveg.shp", "initveg.dbf"}));
    }
    static void TearDownTestSuite() {
        fs::remove_all(run_->dir);
        delete run_;
    }

    static fs::path file(const char* name) { return run_->dir / name; }

    static ExampleRun* run_;
};

ExampleRun* VegetationExample::run_ = nullptr;

// Areas of one kind summed over the sections at one write of
// veg_sum_out.dat: living, and dead of scour, drowning and drying.
struct Areas {
    double veg = 0, scour = 0, drown = 0, dry = 0;
};

std::map<std::pair<double, int>, Areas> area_totals(const fs::path& file) {
    std::map<std::pair<double, int>, Areas> t;
    for (const auto& r : data_rows(file)) {
        Areas& a = t[{num(r[0]), static_cast<int>(num(r[1]))}];
        a.veg += num(r[4]);
        a.scour += num(r[5]);
        a.drown += num(r[7]);
        a.dry += num(r[8]);
    }
    return t;
}

// veg_Man_out.dat: per write time (-1 for the input block) and section the
// roughness of its three zones.
std::map<double, std::map<int, std::array<double, 3>>> zone_roughness(const fs::path& file) {
    std::map<double, std::map<int, std::array<double, 3>>> zones;
    double t = -1.0;
    for (const auto& line : read_lines(file)) {
        if (line.rfind("tt=", 0) == 0) {
            t = std::stod(line.substr(3));
            continue;
        }
        const auto r = split_items(line);
        if (r.empty() || !is_number(r[0])) continue;
        EXPECT_EQ(r.size(), 7u) << line;
        if (r.size() != 7) continue;
        EXPECT_EQ(num(r[1]), 0.0);
        EXPECT_EQ(num(r[3]), 30.0);
        EXPECT_EQ(num(r[5]), 74.0);
        zones[t][static_cast<int>(num(r[0]))] = {num(r[2]), num(r[4]), num(r[6])};
    }
    return zones;
}

// Profile columns.
constexpr int kXt = 4, kQ = 5, kZ = 8, kTopw = 11, kVel = 13;

TEST_F(VegetationExample, EndsNormallyWithoutWarnings) { expect_clean_end(*run_); }

// The groundwater zones: the rows the groundwater model gives the sections
// (gw_err.dat) put the upper four sections in zone 2, the lower four in 1.
TEST_F(VegetationExample, TheGroundwaterHasTwoZones) {
    std::vector<int> zone;
    for (const auto& r : data_rows(file("gw_err.dat"))) {
        if (r.size() != 8 || !is_number(r[1])) continue;
        EXPECT_EQ(num(r[0]), zone.size() + 1.0);
        zone.push_back(static_cast<int>(std::lround(num(r[1]))));
    }
    EXPECT_EQ(zone, (std::vector<int>{2, 2, 2, 2, 1, 1, 1, 1}));
}

// About 1 m/s at the start, up to 1.18 m/s in the spring flood (which
// reaches the floodplains) and 1.16 m/s in the summer flood, 0.61 to 0.62
// m/s at the low flow; the outlet is not at critical depth, since the error
// file holds no report.
TEST_F(VegetationExample, TheFlowRunsAtAboutOneMetrePerSecond) {
    const auto rows = data_rows(file("case_OUT_Profile.DAT"));
    ASSERT_EQ(rows.size(), 8u * 122u);  // daily blocks, the last one twice
    double v0_min = 1e9, v0_max = 0, spring = 0, summer = 0, topw = 0, q_spring = 0, q_summer = 0;
    double low_min = 1e9, low_max = 0;
    for (const auto& r : rows) {
        const double t = num(r[0]), q = num(r[kQ]), v = num(r[kVel]);
        if (t == 0.0) {
            EXPECT_NEAR(q, 52.5, 0.05);
            v0_min = std::min(v0_min, v);
            v0_max = std::max(v0_max, v);
        }
        if (t <= 480.0) {  // the spring flood
            spring = std::max(spring, v);
            topw = std::max(topw, num(r[kTopw]));
            q_spring = std::max(q_spring, q);
        }
        if (t >= 600.0 && t < 1600.0) {  // the low flow, from the fourth week
            EXPECT_NEAR(q, 12.0, 0.05) << "hour " << t;
        }
        if (t >= 1600.0 && t <= 2000.0) {  // the summer flood
            summer = std::max(summer, v);
            q_summer = std::max(q_summer, q);
        }
        if (t >= 600.0 && std::abs(q - 12.0) < 0.01) {
            low_min = std::min(low_min, v);
            low_max = std::max(low_max, v);
        }
    }
    EXPECT_NEAR(v0_min, 0.97, 0.005);
    EXPECT_NEAR(v0_max, 1.02, 0.005);
    EXPECT_NEAR(q_spring, 122.0, 1e-6);
    EXPECT_NEAR(spring, 1.18, 0.005);
    EXPECT_NEAR(topw, 92.0, 0.5);
    EXPECT_NEAR(q_summer, 92.0, 1e-6);
    EXPECT_NEAR(summer, 1.16, 0.005);
    EXPECT_NEAR(low_min, 0.61, 0.005);
    EXPECT_NEAR(low_max, 0.62, 0.005);
}

// Seedlings establish between hours 240 and 480; the deaths by cause hold
// the areas the README gives, from the writes it names on.
TEST_F(VegetationExample, SeedlingsEstablishAndDieOfTheirCauses) {
    const auto a = area_totals(file("veg_sum_out.dat"));
    ASSERT_EQ(a.size(), 2u * 12u);  // two kinds, writes at 0, 240, ... 2640
    const double tol = 0.5;         // the areas are whole multiples of 50 m2
    EXPECT_NEAR(a.at({240, kWillow}).veg, 11900, tol);
    EXPECT_NEAR(a.at({240, kCottonwood}).veg, 22400, tol);
    EXPECT_EQ(a.at({0, kWillow}).veg, a.at({240, kWillow}).veg);
    EXPECT_EQ(a.at({0, kCottonwood}).veg, a.at({240, kCottonwood}).veg);
    EXPECT_NEAR(a.at({480, kWillow}).veg, 33550, tol);
    EXPECT_NEAR(a.at({480, kCottonwood}).veg, 51400, tol);
    EXPECT_NEAR(a.at({480, kWillow}).dry, 19650, tol);
    EXPECT_NEAR(a.at({720, kCottonwood}).drown, 2800, tol);
    for (const auto& [key, v] : a) {
        const auto [t, kind] = key;
        SCOPED_TRACE(testing::Message() << "hour " << t << ", kind " << kind);
        if (kind == kWillow && t >= 720) {
            EXPECT_NEAR(v.dry, 32900, tol);
        }
        if (kind == kCottonwood && t >= 1200) {
            EXPECT_NEAR(v.drown, 200, tol);
        }
        if (kind == kCottonwood && t >= 1440) {
            EXPECT_NEAR(v.dry, 6800, tol);
        }
        const double scour = kind == kWillow ? 600 : 2600;
        EXPECT_NEAR(v.scour, t >= 1920 ? scour : 0.0, tol);
    }

    // The summer flood's scour: willow in sections 1 and 2, cottonwood in
    // sections 2 to 8.
    std::set<int> scoured[3];
    for (const auto& r : data_rows(file("veg_sum_out.dat")))
        if (num(r[0]) == kLastWrite && num(r[5]) > 0)
            scoured[static_cast<int>(num(r[1]))].insert(static_cast<int>(num(r[2])));
    EXPECT_EQ(scoured[kWillow], (std::set<int>{1, 2}));
    EXPECT_EQ(scoured[kCottonwood], (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
}

// At the last write: the seedlings' area (younger than a year) beside the
// planted stands, and the stations where the seedlings live.
TEST_F(VegetationExample, TheSurvivorsStandOnTheBarsAndBanks) {
    double young[3] = {}, old[3] = {};
    for (const auto& r : data_rows(file("veg_age_out.dat"))) {
        if (num(r[0]) != kLastWrite) continue;
        const int kind = static_cast<int>(num(r[1]));
        young[kind] += num(r[3]);
        old[kind] += num(r[12]) - num(r[3]);
    }
    EXPECT_NEAR(young[kWillow], 7800, 0.5);
    EXPECT_NEAR(old[kWillow], 11900, 0.5);
    EXPECT_NEAR(young[kCottonwood], 19400, 0.5);
    EXPECT_NEAR(old[kCottonwood], 22400, 0.5);

    std::set<double> stations[3];
    for (const auto& r : data_rows(file("veg_out.txt"))) {
        EXPECT_EQ(num(r[0]), kLastWrite);
        if (num(r[3]) == -1 && num(r[13]) < 1.0)
            stations[static_cast<int>(num(r[1]))].insert(num(r[6]));
    }
    EXPECT_EQ(stations[kWillow], (std::set<double>{34, 38, 70}));
    EXPECT_EQ(stations[kCottonwood], (std::set<double>{0, 8, 16, 24, 30, 34, 70}));

    // The plotted sections' point profiles carry both kinds.
    std::set<int> plotted;
    for (const auto& r : data_rows(file("veg_Ele_out.dat"))) plotted.insert(static_cast<int>(num(r[1])));
    EXPECT_EQ(plotted, (std::set<int>{2, 3, 6}));
    const auto ele = read_lines(file("veg_Ele_out.dat"));
    EXPECT_TRUE(std::any_of(ele.begin(), ele.end(), [](const std::string& l) {
        return l.find("age( 1)") != std::string::npos && l.find("age( 2)") != std::string::npos;
    }));
}

// The zone roughness: the input values, then the plants' roughness from the
// first update, the same in every section and rising with the plants' age.
TEST_F(VegetationExample, TheZoneRoughnessRisesAsThePlantsAge) {
    const auto z = zone_roughness(file("veg_Man_out.dat"));
    const double tol = 0.5e-4 + 1e-9;  // printed with 4 decimals
    ASSERT_EQ(z.count(-1.0), 1u);
    ASSERT_EQ(z.count(240.0), 1u);
    ASSERT_EQ(z.count(kLastWrite), 1u);
    ASSERT_EQ(z.at(240.0).size(), 8u);
    for (const auto& [section, n] : z.at(-1.0)) {
        EXPECT_EQ(n[0], 0.045);
        EXPECT_EQ(n[1], 0.035);
        EXPECT_EQ(n[2], 0.045);
    }
    double channel_min = 1, channel_max = 0;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const auto& first = z.at(240.0).at(i);
        EXPECT_NEAR(first[0], 0.0479, tol);
        EXPECT_NEAR(first[1], 0.0363, tol);
        EXPECT_NEAR(first[2], 0.0752, tol);
        const auto& last = z.at(kLastWrite).at(i);
        EXPECT_NEAR(last[0], 0.0490, tol);
        EXPECT_NEAR(last[2], 0.0777, tol);
        channel_min = std::min(channel_min, last[1]);
        channel_max = std::max(channel_max, last[1]);
        std::array<double, 3> before{};
        for (const auto& [t, sections] : z) {
            if (t < 240.0) continue;
            for (int j = 0; j < 3; ++j) {
                EXPECT_GE(sections.at(i)[j], before[j]) << "hour " << t << ", zone " << j + 1;
                before[j] = sections.at(i)[j];
            }
        }
    }
    EXPECT_NEAR(channel_min, 0.0367, tol);
    EXPECT_NEAR(channel_max, 0.0370, tol);
}

// The hydraulics use the new roughness from the next step on: the same
// discharge stands higher at station 400 as the plants grow.
TEST_F(VegetationExample, TheHydraulicsFeelTheRoughness) {
    std::map<double, std::pair<double, double>> at400;  // hour -> (q, z)
    for (const auto& r : data_rows(file("case_OUT_Profile.DAT")))
        if (num(r[kXt]) == 400.0) at400[num(r[0])] = {num(r[kQ]), num(r[kZ])};
    EXPECT_EQ(at400.at(0.0).first, at400.at(312.0).first);
    EXPECT_NEAR(at400.at(0.0).second, 102.108, 0.0005);
    EXPECT_NEAR(at400.at(312.0).second, 102.126, 0.0005);
    EXPECT_EQ(at400.at(720.0).first, 12.0);
    EXPECT_EQ(at400.at(2880.0).first, 12.0);
    EXPECT_NEAR(at400.at(720.0).second, 101.233, 0.0005);
    EXPECT_NEAR(at400.at(2880.0).second, 101.239, 0.0005);
}

}  // namespace
