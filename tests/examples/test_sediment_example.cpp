// The sediment example (examples/sediment) runs to its end without a
// warning and shows what its README section says: scour below the dam, a
// deposit below the sandy tributary, the dredged cut refilling, a closed
// mass balance, and bed, porosity, concentration and capacity results that
// hold real values, with the figures the README gives; and the capacity
// file as the input reference reads it (the capacity at a step's start
// times the top layer's fractions at its end).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "example_run.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

class SedimentExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new ExampleRun(run_example("sediment", {"case.dat"}));
        dir_ = &run_->dir;
    }
    static void TearDownTestSuite() {
        fs::remove_all(run_->dir);
        delete run_;
    }

    // Profile column c (0 = t) of the section at location xt, per output time.
    static std::map<double, double> profile(double xt, int c) {
        std::map<double, double> v;
        for (const auto& r : data_rows(*dir_ / "case_OUT_Profile.DAT"))
            if (std::abs(num(r[4]) - xt) < 1e-6) v[num(r[0])] = num(r[c]);
        return v;
    }

    static const fs::path* dir_;
    static ExampleRun* run_;
};

const fs::path* SedimentExample::dir_ = nullptr;
ExampleRun* SedimentExample::run_ = nullptr;

constexpr int kZb = 7, kZba = 9, kD50 = 16;  // thalweg, mean channel bed, d50
constexpr double kEnd = 504.0;

// The rows of a result file by (time, location), the location in column
// xt_col; a later row of the same key replaces an earlier one.
using Key = std::pair<double, double>;
std::map<Key, std::vector<std::string>> rows_by_time_and_place(const fs::path& file, int xt_col) {
    std::map<Key, std::vector<std::string>> rows;
    for (auto& r : data_rows(file)) rows[{num(r[0]), num(r[xt_col])}] = std::move(r);
    return rows;
}

// Engelund-Hansen's load (t/day) of each class for a bed of that class
// alone, from a profile row (section 15.1 of the input reference):
// 0.05 V^2 sqrt(d/(g (s - 1))) theta^1.5 B s 86,400, d the geometric mean
// of the class limits, theta = R S / ((s - 1) d).  The program takes the
// friction factor with the density of water at the example's 12 C, 999.50
// kg/m3, where the formula has gamma/g = 1,000 kg/m3.
std::array<double, 5> engelund_loads(const std::vector<std::string>& profile_row) {
    constexpr double g = 9.81, s = 2.65, density_ratio = 0.99950;
    const double limits[] = {0.125, 0.25, 0.5, 1.0, 2.0, 4.0};  // mm
    const double S = std::abs(num(profile_row[10])), B = num(profile_row[11]),
                 R = num(profile_row[12]), V = std::abs(num(profile_row[13]));
    std::array<double, 5> load{};
    for (int m = 0; m < 5; ++m) {
        const double d = std::sqrt(limits[m] * limits[m + 1]) / 1000.0;
        const double theta = R * S / ((s - 1.0) * d);
        const double q = 0.05 * V * V * std::sqrt(d / (g * (s - 1.0))) * std::pow(theta, 1.5);
        load[m] = density_ratio * q * B * s * 86400.0;
    }
    return load;
}

// Half a unit of the last of the four digits a fraction is printed with,
// and the capacity's own six digits.
double printed_fraction_error(double p) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(p)) - 3.0) + 1e-5 * p;
}

// What the capacity file holds: per class the capacity of the step's flow
// times the top layer's fraction of the same block (the step's end), for
// every section and block with a fraction of at least 0.001.  Returns the
// number of values checked.
int expect_capacity_times_end_fraction(const fs::path& dir) {
    const auto profile = rows_by_time_and_place(dir / "case_OUT_Profile.DAT", 4);
    const auto fractions = rows_by_time_and_place(dir / "case_OUT_BedFraction.DAT", 3);
    const auto capacity = rows_by_time_and_place(dir / "case_OUT_SedimentCapacity.DAT", 3);
    int checked = 0;
    for (const auto& [key, cap] : capacity) {
        if (key.first == 0.0) continue;  // no sediment step yet
        const auto load = engelund_loads(profile.at(key));
        for (int m = 0; m < 5; ++m) {
            const double p = num(fractions.at(key)[4 + m]);
            if (p < 1e-3) continue;
            EXPECT_NEAR(num(cap[5 + m]) / load[m], p, printed_fraction_error(p))
                << "hour " << key.first << ", station " << key.second << ", class " << m + 1;
            ++checked;
        }
    }
    return checked;
}

TEST_F(SedimentExample, EndsNormallyWithoutWarnings) { expect_clean_end(*run_); }

// Scour below the dam, deepest at the dam and fading downstream; a deposit
// below Sand Creek after its storm.
TEST_F(SedimentExample, DegradesBelowTheDamAndAggradesBelowTheTributary) {
    double previous = 1e9;
    for (const double xt : {10000.0, 9500.0, 9000.0, 8500.0}) {
        SCOPED_TRACE(xt);
        const auto zb = profile(xt, kZb);
        ASSERT_EQ(zb.count(0.0), 1u);
        const double scour = zb.at(0.0) - zb.at(kEnd);
        EXPECT_GT(scour, 0.1);
        EXPECT_LT(scour, previous);
        previous = scour;
    }
    const auto zba = profile(5500.0, kZba);
    EXPECT_GT(zba.at(360.0) - zba.at(0.0), 0.05);
}

// The crossing at station 2,500 is cut to 100.0 m after hour 240 and
// then refills.
TEST_F(SedimentExample, TheDredgedCrossingIsCutAndRefills) {
    const auto zb = profile(2500.0, kZb);
    EXPECT_GT(zb.at(216.0), 100.9);
    EXPECT_GE(zb.at(288.0), 100.0 - 1e-9);
    EXPECT_LT(zb.at(288.0), 100.3);
    EXPECT_GT(zb.at(kEnd), zb.at(288.0));
}

// Exner routing: what came in at the dam and from the creek, less what
// left at the outlet, plus what the bed gave, balances to round-off.
TEST_F(SedimentExample, TheMassBalanceCloses) {
    const auto rows = data_rows(*dir_ / "case_OUT_MassBalance.DAT");
    ASSERT_FALSE(rows.empty());
    const auto& last = rows.back();
    ASSERT_EQ(num(last[0]), kEnd);
    const double massbal = num(last[2]), in = num(last[3]), out = num(last[4]),
                 lateral = num(last[5]), bed = num(last[6]);
    EXPECT_GT(in, 0.0);
    EXPECT_GT(lateral, in);
    EXPECT_GT(out, 0.0);
    EXPECT_NEAR(in - out + lateral + bed, massbal, 1e-6 * out);
    EXPECT_LT(std::abs(massbal), 1e-6 * out);
}

// The bed and transport files at the end: fractions of each layer adding
// up to 1, the porosity of deposits of the default unit weight
// (1 - 15579.6 / (2.65 x 9810)), positive concentrations and capacities.
TEST_F(SedimentExample, BedAndTransportFilesHoldRealValues) {
    const int nf = 5, layers = 2;
    int lines = 0;
    for (const auto& r : data_rows(*dir_ / "case_OUT_BedFraction.DAT")) {
        if (num(r[0]) != kEnd) continue;
        ++lines;
        for (int n = 0; n < layers; ++n) {
            double sum = 0.0;
            for (int m = 0; m < nf; ++m) sum += num(r[4 + n * nf + m]);
            EXPECT_NEAR(sum, 1.0, 1e-3);
        }
    }
    EXPECT_GE(lines, 21);
    const double porosity = 1.0 - 15579.6 / (2.65 * 9810.0);
    for (const auto& r : data_rows(*dir_ / "case_OUT_Porosity.DAT")) {
        if (num(r[0]) != kEnd) continue;
        EXPECT_NEAR(num(r[4]), porosity, 1e-3);
    }
    for (const char* f : {"case_OUT_Conc.DAT", "case_OUT_SedimentCapacity.DAT",
                          "case_OUT_SedimentLoad.DAT"}) {
        SCOPED_TRACE(f);
        int positive = 0;
        for (const auto& r : data_rows(*dir_ / f))
            if (num(r[0]) == kEnd && num(r[4]) > 0.0) ++positive;
        EXPECT_GE(positive, 21);
    }
}

// The figures of the README, at the precision it prints them.
TEST_F(SedimentExample, TheReadmeFiguresHold) {
    // Thalweg fall in three weeks below the dam, fading by station 6,500;
    // the bed surface at the dam coarsens.
    const std::map<double, double> fall{{10000, 0.96}, {9500, 0.51}, {9000, 0.30}};
    for (const auto& [xt, metres] : fall) {
        SCOPED_TRACE(xt);
        const auto zb = profile(xt, kZb);
        EXPECT_NEAR(zb.at(0.0) - zb.at(kEnd), metres, 0.005);
    }
    const auto zb6500 = profile(6500.0, kZb);
    EXPECT_GT(zb6500.at(0.0) - zb6500.at(kEnd), 0.01);
    EXPECT_LT(zb6500.at(0.0) - zb6500.at(kEnd), 0.05);
    const auto d50 = profile(10000.0, kD50);
    EXPECT_NEAR(d50.at(0.0), 0.61, 0.005);
    EXPECT_NEAR(d50.at(kEnd), 0.87, 0.005);

    // The deposit below Sand Creek: mean channel bed on day 15 and at the end.
    const auto zba5500 = profile(5500.0, kZba), zba3500 = profile(3500.0, kZba);
    EXPECT_NEAR(zba5500.at(360.0) - zba5500.at(0.0), 0.13, 0.005);
    EXPECT_NEAR(zba5500.at(kEnd) - zba5500.at(0.0), 0.07, 0.005);
    EXPECT_NEAR(zba3500.at(kEnd) - zba3500.at(0.0), 0.01, 0.005);

    // The dredged crossing.
    const auto zb2500 = profile(2500.0, kZb);
    EXPECT_NEAR(zb2500.at(0.0), 101.0, 1e-9);
    EXPECT_NEAR(zb2500.at(216.0), 100.97, 0.005);
    EXPECT_NEAR(zb2500.at(288.0), 100.12, 0.005);
    EXPECT_NEAR(zb2500.at(kEnd), 100.37, 0.005);

    // The mass balance of all classes at the end (m3, to the hundred).
    const auto balance = data_rows(*dir_ / "case_OUT_MassBalance.DAT");
    ASSERT_FALSE(balance.empty());
    const auto& last = balance.back();
    ASSERT_EQ(num(last[0]), kEnd);
    EXPECT_NEAR(num(last[3]), 1600, 50);
    EXPECT_NEAR(num(last[4]), 72700, 50);
    EXPECT_NEAR(num(last[5]), 33500, 50);
    EXPECT_NEAR(num(last[6]), 37600, 50);

    // The layer below the active layer gives up what the scour takes at the
    // dam; the porosity of the deposits.
    for (const auto& r : data_rows(*dir_ / "case_OUT_BedLayer.DAT")) {
        EXPECT_NEAR(num(r[4]), 0.3, 1e-9);
        if (num(r[0]) == 0.0) {
            EXPECT_NEAR(num(r[5]), 2.0, 1e-9);
        }
        if (num(r[0]) == kEnd && num(r[2]) == 1) {
            EXPECT_NEAR(2.0 - num(r[5]), 0.96, 0.005);
        }
    }
    for (const auto& r : data_rows(*dir_ / "case_OUT_Porosity.DAT"))
        if (num(r[0]) == kEnd) {
            EXPECT_NEAR(num(r[4]), 0.40, 0.005);
        }
}

// The capacity file: Engelund-Hansen's capacity of the step's flow times
// the bed-fraction file's fraction of the same block, at every section and
// result time; the hand capacity of the input reference at 72 h, station
// 5,000 (its figures as the file prints them).
TEST_F(SedimentExample, TheCapacityFileIsTheCapacityTimesTheBedFraction) {
    EXPECT_GE(expect_capacity_times_end_fraction(*dir_), 7 * 21 * 4);
    const auto cap = rows_by_time_and_place(*dir_ / "case_OUT_SedimentCapacity.DAT", 3);
    const auto& at5000 = cap.at({72.0, 5000.0});
    EXPECT_NEAR(num(at5000[4]), 6546.3, 0.05);  // all classes
    EXPECT_NEAR(num(at5000[6]), 2835.7, 0.05);  // 0.25 to 0.5 mm
}

// With a result block at every step: the capacity file takes the capacity
// at the step's start (of its flow, solved on the bed the step started
// from) and the fraction at the step's end, not the fraction the step used.
// In the step to 289 h the class of 0.25 to 0.5 mm rises from 0.3785 to
// 0.3847 of the top layer at station 5,000, and the file gives the capacity
// of 0.3847.
TEST(SedimentExampleHourly, TheCapacityFileTakesTheFractionAtTheStepsEnd) {
    const auto dir = scratch_dir("sediment_example_hourly");
    {
        std::string text =
            read_text(fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "sediment" / "case.dat");
        const std::string every_72h = "YDT 0.0 1.0 72.0 72.0", every_hour = "YDT 0.0 1.0 1.0 72.0";
        ASSERT_NE(text.find(every_72h), std::string::npos);
        text.replace(text.find(every_72h), every_72h.size(), every_hour);
        std::ofstream(dir / "case.dat") << text;
    }
    expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
    EXPECT_GE(expect_capacity_times_end_fraction(dir), 500 * 21 * 4);

    const auto fractions = rows_by_time_and_place(dir / "case_OUT_BedFraction.DAT", 3);
    const auto cap = rows_by_time_and_place(dir / "case_OUT_SedimentCapacity.DAT", 3);
    const auto profile = rows_by_time_and_place(dir / "case_OUT_Profile.DAT", 4);
    const Key step_end{289.0, 5000.0}, step_start{288.0, 5000.0};
    EXPECT_EQ(fractions.at(step_start)[5], "0.3785E+000");
    EXPECT_EQ(fractions.at(step_end)[5], "0.3847E+000");
    const double applied = num(cap.at(step_end)[6]) / engelund_loads(profile.at(step_end))[1];
    EXPECT_NEAR(applied, 0.3847, printed_fraction_error(0.3847));
    fs::remove_all(dir);
}

}  // namespace
