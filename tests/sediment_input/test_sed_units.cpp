// Upstream load types and unit conversions in both unit systems, and the
// path without sediment.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/model_state.hpp"
#include "sed_case_fixture.hpp"

namespace {

using namespace zephra;
using zephra_test::SedCase;

// One ton per day at specific gravity 2.65 as a volume rate of solids:
// metric tons in SI units (1000 kg / 86400 s / 2650 kg/m3) and short tons
// in English units (2000 lb / 86400 s / (2.65 x 62.4269 lb/ft3)).
constexpr double kTonSI = 4.3676e-6;        // m3/s
constexpr double kTonEnglish = 1.3993e-4;   // ft3/s

const std::string kSiSwitches = "YSL 1 1 0.0001 0.6 1.0 1 1 1";
const std::string kEnglishSwitches = "YSL 1 1 0.0001 0.6 1.0 0 1 1";

class UpstreamTypes : public SedCase {
protected:
    // River 1's upstream block becomes the given records.
    void upstream(const std::string& records, bool keep_gradation) {
        replace("USB 3", records);
        for (const char* l : {"US3 0.0 0.0", "US3 10.0 100.0", "US3 50.0 2000.0"}) replace(l, "");
        if (!keep_gradation) {
            replace("USS 1.0 30 30 40", "");
            replace("USS 50.0 0.2 0.3 0.5", "");
        }
    }
};

TEST_F(UpstreamTypes, RatingInBothUnitSystems) {
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "SI" : "English");
        TearDown();
        SetUp();
        if (!si) {
            replace(kSiSwitches, kEnglishSwitches);
            // 2000 N/m3 in lb/ft3 would be heavier than the grains, and
            // water at 18 to 22 degrees F ice.
            replace("YSG 0.125 0.25 2000", "YSG 0.125 0.25 12.7");
            for (const auto& [c, f] : {std::pair{"TMP 0 20", "TMP 0 68"},
                                       {"TMP 2 22", "TMP 2 72"}, {"TMP 0 18", "TMP 0 64"}})
                replace(c, f);
        }
        upstream("USB 2\nUS2 1 1.5", true);
        read_case();
        const ModelState& s = state();
        EXPECT_EQ(s.nts(1), -2);
        EXPECT_NEAR(s.aqrc(1), si ? kTonSI : kTonEnglish, si ? 5e-11 : 5e-9);
        EXPECT_DOUBLE_EQ(s.bqrc(1), 1.5);
        // Sizes in metres or feet: the limits by the single-precision
        // factors, the classes by the double ones.
        EXPECT_DOUBLE_EQ(s.d_sand_max, 2.0 * (si ? 0.0010000000474974513 : 0.003281000070273876));
        EXPECT_DOUBLE_EQ(s.d(3), std::sqrt(0.25 * 0.5) * (si ? 0.001 : 0.00328));
        EXPECT_DOUBLE_EQ(s.dsweight(1), si ? 15579.6 : 99.259);
    }
}

TEST_F(UpstreamTypes, CapacityMultipleIsKept) {
    upstream("USB 1\nUS1 0.5", false);
    read_case();
    EXPECT_EQ(state().nts(1), -1);
    EXPECT_DOUBLE_EQ(state().aqrc(1), 0.5);
    EXPECT_EQ(state().ndisch(1), 0);
}

TEST_F(UpstreamTypes, TimeSeriesOfTheTotalLoad) {
    upstream("USB 4\nUS4 0 100\nUS4 24 200", true);
    read_case();
    const ModelState& s = state();
    EXPECT_EQ(s.nts(1), 2);
    EXPECT_DOUBLE_EQ(s.tin(2, 1), 24.0);
    EXPECT_NEAR(s.qsi(1, 1, 1), 100 * kTonSI, 100 * 5e-11);
    EXPECT_NEAR(s.qsi(2, 1, 1), 200 * kTonSI, 200 * 5e-11);
    EXPECT_EQ(s.ndisch(1), 2);
}

TEST_F(UpstreamTypes, TimeSeriesPerClass) {
    upstream("USB 5\nUS5 0 1 2 3\nUS5 24 2 4 6", false);
    read_case();
    const ModelState& s = state();
    EXPECT_EQ(s.nts(1), 2);
    EXPECT_NEAR(s.qsi(2, 3, 1), 6 * kTonSI, 6 * 5e-11);
    EXPECT_NEAR(s.qsi(1, 2, 1), 2 * kTonSI, 2 * 5e-11);
    // No river has gradation rows.
    EXPECT_EQ(s.maxdisch, 0);
    EXPECT_EQ(s.pised.extent(1), 0);
}

// Sediment off: one echo line, the defaults, nothing read.
TEST_F(SedCase, WithoutSedimentNothingIsRead) {
    replace(kSiSwitches, "YSL 1 0 0.0001 0.6 1.0 1 1 1");
    read_case();
    const ModelState& s = state();
    const auto e = echo();
    EXPECT_NE(std::find(e.begin(), e.end(), " No sediment transport performed"), e.end());
    for (const auto& l : e) EXPECT_EQ(l.find("YST"), std::string::npos) << l;
    EXPECT_EQ(s.nlay(4), s.maxlay);
    EXPECT_DOUBLE_EQ(s.pnn_mass(2, 3, 1, 2), 1.0);
    EXPECT_DOUBLE_EQ(s.dsweight(3), 1.0);
    EXPECT_DOUBLE_EQ(s.d_sand_max, 0.0020000000949949026);
    EXPECT_DOUBLE_EQ(s.d_clay_silt, double{0.004f} * double{0.001f});
    EXPECT_DOUBLE_EQ(s.sg, double{2.65f});
    EXPECT_TRUE(s.qic.allocated() && s.pised.allocated() && s.ttin.allocated() &&
                s.temp.allocated());
    // The input stands after the flow records: the next line read is YST
    // (its index from 0 is the number of the line before it).
    EXPECT_EQ(static_cast<std::size_t>(lineno), find("YST 3 1.0 2 10 0.1 10.0 3"));
}

}  // namespace
