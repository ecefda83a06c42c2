// The complete two-river sediment input: what the state holds after it
// (loads converted and split, fractions normalised, the bed per tube,
// point and layer) and the layouts of its echo.

#include <cmath>
#include <string>
#include <vector>

#include "model/model_state.hpp"
#include "sed_case_fixture.hpp"

namespace {

using namespace zephra;
using zephra_test::SedCase;

// One metric ton per day of sediment of specific gravity 2.65 as a volume
// rate of solids: 1000 kg / 86400 s / 2650 kg/m3.
constexpr double kTonSI = 4.3676e-6;  // m3/s
// Volume rates compared to 5 significant digits, as the hand value holds.
void expect_rate(double got, double tons_per_day, const char* what) {
    EXPECT_NEAR(got, tons_per_day * kTonSI, 1e-4 * std::abs(tons_per_day * kTonSI) + 1e-15)
        << what;
}

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
    for (const auto& l : lines)
        if (l == want) return true;
    return false;
}

TEST_F(SedCase, GeneralRecordsAndUpstreamLoads) {
    read_case();
    const ModelState& s = state();
    EXPECT_EQ(s.nlay(1), 3);
    EXPECT_EQ(s.nlay(s.nxc), 3);
    EXPECT_EQ(s.n_sed_sub, 2);
    EXPECT_EQ(s.has_fines, 0);
    // Class 2 keeps its deposit unit weight; the others take the model's.
    EXPECT_DOUBLE_EQ(s.dsweight(1), 15579.6);
    EXPECT_DOUBLE_EQ(s.dsweight(2), 2000.0);
    EXPECT_NEAR(s.d(1), std::sqrt(0.0625 * 0.125) * 1e-3, 1e-15);
    EXPECT_DOUBLE_EQ(s.d_sand_max, 2.0 * 0.0010000000474974513);

    // River 1: a load table over discharge, split by two gradation rows.
    EXPECT_EQ(s.kus(1), 3);
    EXPECT_EQ(s.nts(1), 3);
    EXPECT_DOUBLE_EQ(s.tin(2, 1), 10.0);
    expect_rate(s.qsi(2, 1, 1), 100.0, "US3 row 2");
    expect_rate(s.qsi(3, 1, 1), 2000.0, "US3 row 3");
    EXPECT_EQ(s.ndisch(1), 2);
    EXPECT_EQ(s.maxdisch, 2);
    // Percentages and fractions give the same normalised rows.
    EXPECT_DOUBLE_EQ(s.qic(2, 1), 50.0);
    EXPECT_NEAR(s.pised(1, 1, 1), 0.3, 1e-15);
    EXPECT_NEAR(s.pised(1, 3, 1), 0.4, 1e-15);
    EXPECT_NEAR(s.pised(2, 3, 1), 0.5, 1e-15);
    // River 2: fed by the junction; its gradation rows stay empty.
    EXPECT_EQ(s.kus(2), 0);
    EXPECT_EQ(s.nts(2), 0);
    EXPECT_EQ(s.ndisch(2), 0);
    EXPECT_DOUBLE_EQ(s.pised(1, 1, 2), 0.0);

    // Temperatures as given.
    EXPECT_EQ(s.maxtemp, 2);
    EXPECT_EQ(s.ntemp(1), 2);
    EXPECT_EQ(s.ntemp(2), 1);
    EXPECT_DOUBLE_EQ(s.temp(2, 1), 22.0);
    EXPECT_DOUBLE_EQ(s.ttin(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(s.temp(1, 2), 18.0);
}

// Every lateral source ends as a table of class loads over time; the hand
// values follow the rows of the case file.
TEST_F(SedCase, LateralSourcesOfEveryType) {
    read_case();
    const ModelState& s = state();
    ASSERT_EQ(s.nkqs(1), 3);
    ASSERT_EQ(s.nkqs(2), 2);
    const double p1[3] = {0.3, 0.3, 0.4};

    // Type 2, rating 10 Q^1.5 at the inflow's discharges 1, 2 and -1; an
    // outflow carries no sediment in.
    EXPECT_EQ(s.typeqs(1, 1), 2);
    EXPECT_EQ(s.nqs(1, 1), 3);
    EXPECT_DOUBLE_EQ(s.t4(2, 1, 1), 1.0);
    for (int m = 1; m <= 3; ++m) {
        expect_rate(s.st4(1, m, 1, 1), 10.0 * p1[m - 1], "type 2 row 1");
        expect_rate(s.st4(2, m, 1, 1), 28.284271 * p1[m - 1], "type 2 row 2");
        EXPECT_EQ(s.st4(3, m, 1, 1), 0.0) << "type 2, negative discharge";
    }

    // Type 3, table (0, 0), (2, 50) at discharge 1: 25 tons per day, split
    // halfway between the rows at discharges 0 and 2.
    const double half[3] = {0.25, 0.3, 0.45};
    for (int m = 1; m <= 3; ++m) {
        expect_rate(s.st4(1, m, 2, 1), 25.0 * half[m - 1], "type 3 row 1");
        expect_rate(s.st4(2, m, 2, 1), 50.0 * (m == 1 ? 0.2 : m == 2 ? 0.3 : 0.5), "type 3 row 2");
        EXPECT_EQ(s.st4(3, m, 2, 1), 0.0) << "type 3 below the table";
    }

    // Type 4: its own times and loads 5 and 10.
    EXPECT_EQ(s.nqs(3, 1), 2);
    EXPECT_DOUBLE_EQ(s.t4(2, 3, 1), 2.0);
    expect_rate(s.st4(1, 3, 3, 1), 5.0 * 0.5, "type 4 row 1");
    expect_rate(s.st4(2, 1, 3, 1), 10.0 * 0.2, "type 4 row 2");

    // Type 0 has no table; type 5 gives the loads of the classes.
    EXPECT_EQ(s.nqs(1, 2), 0);
    EXPECT_EQ(s.nqs(2, 2), 2);
    EXPECT_DOUBLE_EQ(s.x2qs(2, 2), 0.0);
    expect_rate(s.st4(1, 3, 2, 2), 3.0, "type 5 row 1");
    expect_rate(s.st4(2, 2, 2, 2), 4.0, "type 5 row 2");
}

// The bed: each river its own thicknesses, the bottom layer 9999999, and
// the gradations of every layer at every tube and point.
TEST_F(SedCase, InitialBedSpreadToTubesPointsAndLayers) {
    read_case();
    const ModelState& s = state();
    const int last_pt = s.maxpts;
    // River 1, section 2 (BT0 rows): 0.6 and 1.2.
    for (int p : {1, last_pt}) {
        EXPECT_DOUBLE_EQ(s.zlayn(p, 2, 1), 0.6);
        EXPECT_DOUBLE_EQ(s.zlayn(p, 2, 2), 1.2);
        EXPECT_DOUBLE_EQ(s.zlayn(p, 2, 3), 9999999.0);
    }
    EXPECT_DOUBLE_EQ(s.zlay(2, 1, 2), 1.2);
    EXPECT_DOUBLE_EQ(s.zlay(2, 1, 3), 9999999.0);
    // River 2 (sections 7 to 11, BT1 at its first and last section): the
    // section at 300 lies a quarter of the way from 400 to 0.
    EXPECT_DOUBLE_EQ(s.zlay(8, 1, 1), 0.45);
    EXPECT_DOUBLE_EQ(s.zlayn(last_pt, 8, 2), 0.9);
    EXPECT_DOUBLE_EQ(s.zlay(11, 1, 1), 0.6);
    // The spare slot of river 1 keeps the defaults.
    EXPECT_DOUBLE_EQ(s.zlay(6, 1, 1), s.d(3));
    EXPECT_DOUBLE_EQ(s.zlay(6, 1, 3), 9999999.0);

    // River 1, BP0: section 2, layer 3 is (20+1, 50-1, 30) percent.
    const double want[3] = {0.21, 0.49, 0.30};
    for (int m = 1; m <= 3; ++m) {
        EXPECT_NEAR(s.pnn_mass(1, 2, 3, m), want[m - 1], 1e-15);
        EXPECT_NEAR(s.pnn_mass(last_pt, 2, 3, m), want[m - 1], 1e-15);
        EXPECT_NEAR(s.pn(2, 1, 3, m), want[m - 1], 1e-15);
    }
    EXPECT_NEAR(s.pn_tube(2, 1, 2), 0.49, 1e-15);
    // River 2, BP2 at 400 and 0: the section at 200 takes half of each,
    // the section at 300 three quarters of the first.
    EXPECT_NEAR(s.pnn_mass(1, 9, 2, 1), 0.3, 1e-15);
    EXPECT_NEAR(s.pnn_mass(last_pt, 9, 2, 3), 0.45, 1e-15);
    EXPECT_NEAR(s.pn(8, 1, 1, 3), 0.75 * 0.7 + 0.25 * 0.2, 1e-15);
    EXPECT_NEAR(s.pn_tube(11, 1, 1), 0.5, 1e-15);
}

// The echo shows each record in its layout, values as read.
TEST_F(SedCase, EchoLayouts) {
    read_case();
    const auto e = echo();
    const char* want[] = {
        "    111   YST     3       1.0000           2          10      0.1000     10.0000",
        "      3",
        "    114   YSG          0001      0.0625      0.1250      0.0000",
        "    118   USB             3",
        "    122   USS        1.0000     30.0000     30.0000     40.0000",
        "                                        m,(pised(i,m,jj),i=1,ndisch(jj))",
        "                                           3        0.4000        0.5000",
        "    125   LSL        300.00      200.00           2",
        "    126   LS2         10.00        1.50",
        "    130   LS3     2.00000       50.0000    ",
        "    194   US0",
        "    198   LS5     0.00000       1.00000       2.00000       3.00000    ",
        "                                        layer=  1",
        "                                                   2      0.0100      0.4900      0.5000",
        "                                        layer=   2",
        "                                          8    0.2000    0.2250    0.5750",
        "    203   BP2      400.0000      0.0000",
        "    210   TMP        0.0000     18.0000",
        "    223   END",
        "                                             END OF SEDIMENT INPUT",
    };
    for (const char* w : want) EXPECT_TRUE(has_line(e, w)) << "missing echo line:\n" << w;
}

// Mended: the end of the input counts as END (the item count of the line
// before it was taken as END's), echoed as END would be.
TEST_F(SedCase, EndOfInputCountsAsEnd) {
    replace("END", "");
    read_case();
    const auto e = echo();
    EXPECT_TRUE(has_line(e, "    223   END"));
    EXPECT_TRUE(has_line(e, "                                             END OF SEDIMENT INPUT"));
    // The repose angles are in radians, as after an END record.
    EXPECT_DOUBLE_EQ(state().sed_parm(state().locriv(1)).repose_dry, 30.0 * 3.141592653589793 / 180.0);
}

}  // namespace
