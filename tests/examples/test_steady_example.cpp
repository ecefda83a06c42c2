// The steady example (examples/steady) runs to its end without a warning
// and shows what its README section says: the three rivers with their
// sections, the peak carried through the junction to the outlet rating,
// and the result, time-series, rating-curve and geometry files at the
// times it names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "example_run.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Profile columns (the rating-curve file has the same first six).
constexpr int kRiv = 1, kXc = 3, kXt = 4, kQ = 5, kZ = 8;

class SteadyExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new ExampleRun(run_example("steady", {"case.dat"})); }
    static void TearDownTestSuite() {
        fs::remove_all(run_->dir);
        delete run_;
    }

    static fs::path file(const char* name) { return run_->dir / name; }

    // The profile rows of output time t (the block written last for it).
    static std::vector<std::vector<std::string>> profile_at(double t) {
        std::vector<std::vector<std::string>> rows;
        for (auto& r : data_rows(file("case_OUT_Profile.DAT"))) {
            if (num(r[0]) != t) continue;
            if (!rows.empty() && num(r[kRiv]) == 1 && num(r[kXc]) == 1) rows.clear();
            rows.push_back(r);
        }
        return rows;
    }

    // The distinct first-column values of a file's data rows, in file order.
    static std::vector<double> times_of(const char* name) {
        std::vector<double> t;
        for (const auto& r : data_rows(file(name)))
            if (t.empty() || num(r[0]) != t.back()) t.push_back(num(r[0]));
        return t;
    }

    static ExampleRun* run_;
};

ExampleRun* SteadyExample::run_ = nullptr;

TEST_F(SteadyExample, EndsNormallyWithoutWarnings) { expect_clean_end(*run_); }

// 11, 9 and 12 sections; at hour 36 the forks carry 90 and 40 + 9 m3/s,
// the Main Stem their sum; the junction's three sections share one water
// surface, and the outlet stands on the rating's stage for 139 m3/s.
TEST_F(SteadyExample, TheNetworkCarriesThePeakThroughTheJunction) {
    std::map<int, int> sections;
    for (const auto& r : profile_at(0.0)) ++sections[static_cast<int>(num(r[kRiv]))];
    EXPECT_EQ(sections, (std::map<int, int>{{1, 11}, {2, 9}, {3, 12}}));

    const auto rows = profile_at(36.0);
    ASSERT_EQ(rows.size(), 32u);
    std::map<int, const std::vector<std::string>*> first, last;
    for (const auto& r : rows) {
        const int riv = static_cast<int>(num(r[kRiv]));
        if (!first.count(riv)) first[riv] = &r;
        last[riv] = &r;
    }
    for (const auto& r : rows) {
        const int riv = static_cast<int>(num(r[kRiv]));
        if (riv == 1) {
            EXPECT_NEAR(num(r[kQ]), 90.0, 1e-6);
        }
        if (riv == 3) {
            EXPECT_NEAR(num(r[kQ]), 139.0, 1e-6);
        }
    }
    EXPECT_NEAR(num((*first[2])[kQ]), 40.0, 1e-6);
    EXPECT_NEAR(num((*last[2])[kQ]), 49.0, 1e-6);
    const double junction = num((*first[3])[kZ]);
    EXPECT_NEAR(junction, 107.00, 0.005);
    EXPECT_NEAR(num((*last[1])[kZ]), junction, 1e-6);
    EXPECT_NEAR(num((*last[2])[kZ]), junction, 1e-6);
    EXPECT_NEAR(num((*last[3])[kXt]), 0.0, 1e-9);
    EXPECT_NEAR(num((*last[3])[kZ]), 103.47, 0.005);
    // On the outlet rating (D03 rows 100 m3/s at 103.088 m, 150 at 103.582).
    EXPECT_NEAR(num((*last[3])[kZ]), 103.088 + (139.0 - 100.0) / 50.0 * (103.582 - 103.088), 1e-6);
}

// Results every 12 hours (48 twice: the last periodic block and the final
// one); the time series every 6 hours, one hour late after a result block;
// rating curves of the Main Stem at the start of the steps that end with a
// result block; the geometry exports at 24 and 48 hours.
TEST_F(SteadyExample, FilesAreWrittenAtTheTimesItNames) {
    EXPECT_EQ(times_of("case_OUT_Profile.DAT"), (std::vector<double>{0, 12, 24, 36, 48}));
    EXPECT_EQ(profile_at(48.0).size(), 32u);
    EXPECT_EQ(times_of("case_OUT_TimeSeries.DAT"),
              (std::vector<double>{0, 6, 13, 18, 25, 30, 37, 42, 48}));
    const auto ts = read_lines(file("case_OUT_TimeSeries.DAT"));
    bool columns = false;
    for (const auto& l : ts)
        columns |= l.find(",q0006,") != std::string::npos && l.find(",q0017,") != std::string::npos &&
                   l.find(",q0030,") != std::string::npos;
    EXPECT_TRUE(columns);
    // The Main Stem (the last plotted section) carries the peak from hour 25.
    for (const auto& r : data_rows(file("case_OUT_TimeSeries.DAT"))) {
        const double t = num(r[0]);
        if (t >= 25.0 && t <= 36.0) {
            EXPECT_NEAR(num(r[9]), 139.0, 1e-6) << "hour " << t;
        }
    }

    EXPECT_EQ(times_of("case_OUT_RatingCurves.DAT"), (std::vector<double>{0, 11, 23, 35, 47}));
    std::map<double, std::vector<double>> flows;  // per time, the flow of each line
    for (const auto& r : data_rows(file("case_OUT_RatingCurves.DAT"))) {
        EXPECT_EQ(num(r[1]), 3.0);
        flows[num(r[0])].push_back(num(r[kQ]));
    }
    for (const auto& [t, q] : flows) {
        SCOPED_TRACE(t);
        ASSERT_EQ(q.size(), 36u);  // 12 sections, three flows
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(q[m * 12], (std::vector<double>{30, 60, 120})[m]);       // station 4,400
            EXPECT_EQ(q[m * 12 + 11], (std::vector<double>{32, 64, 126})[m]);  // the outlet
        }
    }

    EXPECT_EQ(read_lines(file("case_HEC_RAS_GEOMETRY.g01")).front(),
              "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=       24.0000");
    EXPECT_EQ(read_lines(file("case_HEC_RAS_GEOMETRY.g02")).front(),
              "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=       48.0000");
    EXPECT_FALSE(fs::exists(file("case_HEC_RAS_GEOMETRY.g03")));
    EXPECT_EQ(fs::file_size(file("case_solu.wrt")), 0u);
}

// Without sediment routing the volume and sediment files hold zeros, the
// porosity file 1 and the profile's diameter columns the fractions.
TEST_F(SteadyExample, SedimentFilesHoldZerosWithoutSedimentRouting) {
    for (const char* f : {"case_OUT_Volume.DAT", "case_OUT_MaterialVolume.DAT", "case_OUT_Conc.DAT",
                          "case_OUT_SedimentLoad.DAT", "case_OUT_SedimentCapacity.DAT"}) {
        SCOPED_TRACE(f);
        const auto rows = data_rows(file(f));
        ASSERT_GE(rows.size(), 5u * 32u);
        for (const auto& r : rows)
            for (std::size_t c = 4; c < r.size(); ++c) EXPECT_EQ(num(r[c]), 0.0);
    }
    for (const auto& r : data_rows(file("case_OUT_MassBalance.DAT")))
        for (std::size_t c = 2; c < r.size(); ++c) EXPECT_EQ(num(r[c]), 0.0);
    for (const auto& r : data_rows(file("case_OUT_Porosity.DAT")))
        for (std::size_t c = 4; c < r.size(); ++c) EXPECT_EQ(num(r[c]), 1.0);
    for (const auto& r : data_rows(file("case_OUT_Profile.DAT"))) {
        EXPECT_EQ(num(r[14]), 0.16);
        EXPECT_EQ(num(r[15]), 0.3);
        EXPECT_EQ(num(r[16]), 0.5);
        EXPECT_EQ(num(r[17]), 0.84);
    }
}

}  // namespace
