// The sediment example (examples/sediment) runs to its end and shows what
// its README section says: scour below the dam, a deposit below the sandy
// tributary, the dredged cut refilling, a closed mass balance, and bed,
// porosity, concentration and capacity results that hold real values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text_files.hpp"
#include "e2e/run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// The data lines of a result file, split at blanks (headers and column
// names left out).
std::vector<std::vector<std::string>> data_rows(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : read_lines(file)) {
        if (line.empty() || line[0] == '#' || line.find(" t,") == 0) continue;
        std::istringstream in(line);
        std::vector<std::string> row;
        for (std::string item; in >> item;) row.push_back(item);
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

double num(const std::string& s) { return std::stod(s); }

class SedimentExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(scratch_dir("sediment_example"));
        fs::copy_file(fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "sediment" / "case.dat",
                      *dir_ / "case.dat");
        run_ = new RunResult(run_zephra(*dir_, "-e case.dat"));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete run_;
        delete dir_;
    }

    // Profile column c (0 = t) of the section at location xt, per output time.
    static std::map<double, double> profile(double xt, int c) {
        std::map<double, double> v;
        for (const auto& r : data_rows(*dir_ / "case_OUT_Profile.DAT"))
            if (std::abs(num(r[4]) - xt) < 1e-6) v[num(r[0])] = num(r[c]);
        return v;
    }

    static fs::path* dir_;
    static RunResult* run_;
};

fs::path* SedimentExample::dir_ = nullptr;
RunResult* SedimentExample::run_ = nullptr;

constexpr int kZb = 7, kZba = 9;  // thalweg, mean channel bed
constexpr double kEnd = 504.0;

TEST_F(SedimentExample, EndsNormallyWithoutWarnings) {
    EXPECT_EQ(run_->exit_status, 0) << run_->screen;
    EXPECT_NE(run_->screen.find("NORMAL TERMINATION"), std::string::npos);
    EXPECT_EQ(read_lines(*dir_ / "case_ERR.DAT").size(), 2u);
}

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

}  // namespace
