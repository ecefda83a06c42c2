// The unsteady example (examples/unsteady) runs to its end without a
// warning and shows what its README section says: the flood's peak through
// the weir and the junction to the outlet, the junction's one water surface
// and its balance, the weir's head as it drowns and clears, and the water
// balance of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "example_run.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// Time-series columns: t, then q, z, zba, conc of each plotted section in
// the order of YDT: above the weir (slot 5), below it (6), the junction
// sections of the West Fork (9), the East Fork (17) and the Main Stem
// (19), and the outlet (29).
enum Plotted { above = 0, below, west_end, east_end, main_first, outlet };
double q_of(const std::vector<std::string>& r, Plotted p) { return num(r[1 + 4 * p]); }
double z_of(const std::vector<std::string>& r, Plotted p) { return num(r[2 + 4 * p]); }

constexpr double kCrest = 113.4;

class UnsteadyExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new ExampleRun(run_example("unsteady", {"case.dat"}));
        series_ = new std::vector<std::vector<std::string>>(
            data_rows(run_->dir / "case_OUT_TimeSeries.DAT"));
    }
    static void TearDownTestSuite() {
        fs::remove_all(run_->dir);
        delete run_;
        delete series_;
    }

    // The time-series row of hour t.
    static const std::vector<std::string>& at(double t) {
        for (const auto& r : *series_)
            if (num(r[0]) == t) return r;
        ADD_FAILURE() << "no time-series row at hour " << t;
        return series_->front();
    }
    // Largest discharge of a plotted section and its hour.
    static std::pair<double, double> peak(Plotted p) {
        std::pair<double, double> best{-1.0, 0.0};
        for (const auto& r : *series_)
            if (q_of(r, p) > best.first) best = {q_of(r, p), num(r[0])};
        return best;
    }

    static ExampleRun* run_;
    static std::vector<std::vector<std::string>>* series_;
};

ExampleRun* UnsteadyExample::run_ = nullptr;
std::vector<std::vector<std::string>>* UnsteadyExample::series_ = nullptr;

TEST_F(UnsteadyExample, EndsNormallyWithoutWarnings) { expect_clean_end(*run_); }

// Every step but those of the result blocks (0.25, 6, 12, ..., 42).
TEST_F(UnsteadyExample, TimeSeriesAtEveryStepButTheResultSteps) {
    std::vector<double> expected;
    for (int k = 0; k <= 192; ++k) {
        const double t = 0.25 * k;
        if (k == 1 || (k % 24 == 0 && k != 0 && k != 192)) continue;
        expected.push_back(t);
    }
    std::vector<double> times;
    for (const auto& r : *series_) times.push_back(num(r[0]));
    EXPECT_EQ(times, expected);
}

// The inflows (U02 rows of both forks, linear between them) peak together
// at 12,512 cfs at hour 18; the peak reaches the weir, the junction and the
// outlet in turn, 11 % lower and 4.75 hours later at the outlet.
TEST_F(UnsteadyExample, ThePeakPassesTheWeirTheJunctionAndTheOutlet) {
    std::map<int, std::vector<std::pair<double, double>>> rows;  // river: (t, q)
    int river = 0;
    for (const auto& line : read_lines(run_->dir / "case.dat")) {
        const auto items = split_items(line);
        if (items.empty()) continue;
        if (items[0] == "UFB") ++river;
        if (items[0] == "U02") rows[river].push_back({num(items[1]), num(items[2])});
    }
    ASSERT_EQ(rows.size(), 2u);
    auto at_time = [](const std::vector<std::pair<double, double>>& s, double t) {
        for (std::size_t k = 1; k < s.size(); ++k)
            if (t <= s[k].first)
                return s[k - 1].second + (s[k].second - s[k - 1].second) * (t - s[k - 1].first) /
                                             (s[k].first - s[k - 1].first);
        return s.back().second;
    };
    std::pair<double, double> inflow{0.0, 0.0};
    for (int k = 0; k <= 192; ++k) {
        const double t = 0.25 * k, q = at_time(rows[1], t) + at_time(rows[2], t);
        if (q > inflow.first) inflow = {q, t};
    }
    EXPECT_NEAR(inflow.first, 12512.0, 0.5);
    EXPECT_EQ(inflow.second, 18.0);

    const struct {
        Plotted p;
        double q, t;
    } peaks[] = {{above, 8721, 18.75}, {below, 8583, 19.0},     {west_end, 8006, 19.75},
                 {east_end, 3852, 22.5}, {main_first, 11529, 21.0}, {outlet, 11179, 22.75}};
    for (const auto& e : peaks) {
        SCOPED_TRACE(e.p);
        const auto [q, t] = peak(e.p);
        EXPECT_NEAR(q, e.q, 0.5);
        EXPECT_EQ(t, e.t);
    }
    const auto [q_out, t_out] = peak(outlet);
    EXPECT_NEAR(100.0 * (1.0 - q_out / inflow.first), 11.0, 0.5);
    EXPECT_EQ(t_out - inflow.second, 4.75);
}

// One water surface at the junction, and the Main Stem's first section
// carrying the forks' outflows (their last sections' discharges) at every
// step, to the time series' last digit (0.01 cfs in three values of five
// digits before the point): the junction passes its water on.
TEST_F(UnsteadyExample, TheJunctionSharesOneWaterSurfaceAndBalances) {
    double spread = 0.0, imbalance = 0.0;
    for (const auto& r : *series_) {
        const double zs[] = {z_of(r, west_end), z_of(r, east_end), z_of(r, main_first)};
        spread = std::max(spread, *std::max_element(zs, zs + 3) - *std::min_element(zs, zs + 3));
        const double d = q_of(r, main_first) - q_of(r, west_end) - q_of(r, east_end);
        imbalance = std::max(imbalance, std::abs(d));
    }
    EXPECT_LT(spread, 0.01);
    EXPECT_LE(imbalance, 0.015);
    EXPECT_NEAR(z_of(at(21.0), main_first), 120.48, 0.005);
}

// The weir: 1.12 ft of head over the crest before the flood (once the
// start has settled, from hour 2), with the
// tailwater under the crest; the tailwater reaching the crest at hour 7
// (under it at every step before, at or over it at hour 7); drowned
// (tailwater head above 2/3 of the pool's) from hour 9.5 to 32.25; at hour
// 21 the pool 8.01 ft over the crest at 121.41 ft and the tailwater 0.05 ft
// above it.  The discharge on either side changes smoothly from step to
// step (the change of its per-step change, per quarter hour, below 60 cfs;
// a weir law with a jump at the ratio 2/3 made it alternate by 1,400 cfs).
TEST_F(UnsteadyExample, TheWeirDrownsAndClearsSmoothly) {
    for (double t = 2.0; t <= 6.0; t += 0.25) {
        if (t == 6.0) continue;  // a result step
        const auto& r = at(t);
        EXPECT_NEAR(z_of(r, above) - kCrest, 1.12, 0.005) << "hour " << t;
        EXPECT_LT(z_of(r, below), kCrest) << "hour " << t;
    }
    double reaches = -1.0;  // the first hour with the tailwater at the crest
    for (const auto& r : *series_)
        if (z_of(r, below) >= kCrest) {
            reaches = num(r[0]);
            break;
        }
    EXPECT_EQ(reaches, 7.0);
    for (const auto& r : *series_) {
        const double t = num(r[0]);
        const double ratio = (z_of(r, below) - kCrest) / (z_of(r, above) - kCrest);
        EXPECT_EQ(ratio > 2.0 / 3.0, t >= 9.5 && t <= 32.25) << "hour " << t << ", " << ratio;
    }
    const auto& p = at(21.0);
    EXPECT_NEAR(z_of(p, above), 121.41, 0.005);
    EXPECT_NEAR(z_of(p, above) - kCrest, 8.01, 0.005);
    EXPECT_NEAR(z_of(p, below) - z_of(p, above), 0.05, 0.005);

    for (const Plotted side : {above, below}) {
        SCOPED_TRACE(side);
        double worst = 0.0;
        for (std::size_t k = 1; k + 1 < series_->size(); ++k) {
            const auto &a = (*series_)[k - 1], &b = (*series_)[k], &c = (*series_)[k + 1];
            const double s1 = (q_of(b, side) - q_of(a, side)) / (num(b[0]) - num(a[0]));
            const double s2 = (q_of(c, side) - q_of(b, side)) / (num(c[0]) - num(b[0]));
            worst = std::max(worst, 0.25 * std::abs(s2 - s1));
        }
        EXPECT_LT(worst, 60.0);
    }
}

// 771.30 million ft3 enter the forks and 771.27 million ft3 have left the
// outlet by hour 48: the passed volumes of the forks' first sections and of
// the outlet in the profile's last block.
TEST_F(UnsteadyExample, TheWaterBalances) {
    constexpr int kRiv = 1, kXc = 3, kVol = 22;
    std::map<std::pair<int, int>, double> passed;  // (river, section): volume
    for (const auto& r : data_rows(run_->dir / "case_OUT_Profile.DAT"))
        if (num(r[0]) == 48.0)
            passed[{static_cast<int>(num(r[kRiv])), static_cast<int>(num(r[kXc]))}] = num(r[kVol]);
    const double in = passed.at({1, 1}) + passed.at({2, 1});
    EXPECT_NEAR(in / 1e6, 771.30, 0.005);
    EXPECT_NEAR(passed.at({3, 11}) / 1e6, 771.27, 0.005);
}

}  // namespace
