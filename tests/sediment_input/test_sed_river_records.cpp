// The records that close every river's block: channel-adjustment limits,
// dredging, minimization, transport equation and active layer, adaptation
// and repose, cohesive sediment and bedrock.  What the complete case leaves
// in the state, its cohesive variant, the keyword table of coefficients,
// and each refusal once with the line of the value record at fault.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/model_state.hpp"
#include "sed_case_fixture.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace {

using namespace zephra;
using zephra_test::SedCase;

constexpr double kPi = 3.141592653589793;

bool has_line(const std::vector<std::string>& lines, const std::string& want) {
    for (const auto& l : lines)
        if (l == want) return true;
    return false;
}

// Section slot of the k-th section of river r.
int slot(int r, int k) { return state().locriv(r) + k - 1; }

TEST_F(SedCase, AdjustmentLimitsDredgingAndMinimization) {
    read_case();
    const ModelState& s = state();
    // River 1, FIW per section: limits and erodible-width coefficients.
    EXPECT_DOUBLE_EQ(s.crosmax(slot(1, 1)), 28.0);
    EXPECT_DOUBLE_EQ(s.crosmin2(slot(1, 3)), 2.0);
    EXPECT_DOUBLE_EQ(s.botmax(slot(1, 5)), 110.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(1, 5)).er_width_a, 2.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(1, 2)).er_width_b, 0.5);
    // River 2, FIM at sections 1 and 5: section 3 halfway between; no
    // erodible-width coefficients.
    EXPECT_DOUBLE_EQ(s.crosmin(slot(2, 3)), 1.5);
    EXPECT_DOUBLE_EQ(s.botmin(slot(2, 3)), 90.5);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(2, 3)).er_width_a, -1.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(2, 3)).er_width_b, 0.0);

    // DST at 210 binds to the section at 200 (river 1's third); at 100 on
    // river 2 to its fourth, with no times.
    const dredge_record& d = s.dredge(slot(1, 3));
    EXPECT_TRUE(d.l_dredge);
    EXPECT_EQ(d.ndredge, 2);
    EXPECT_DOUBLE_EQ(d.dredge_z, 100.5);
    EXPECT_DOUBLE_EQ(d.dredge_sta, 14.0);
    EXPECT_DOUBLE_EQ(d.dredge_width, 10.0);
    EXPECT_DOUBLE_EQ(d.dredge_slope, 2.0);
    EXPECT_DOUBLE_EQ(d.dredge_t(2), 10.0);
    EXPECT_FALSE(s.dredge(slot(1, 2)).l_dredge);
    EXPECT_TRUE(s.dredge(slot(2, 4)).l_dredge);
    EXPECT_EQ(s.dredge(slot(2, 4)).ndredge, 0);

    // SMN on river 1, defaults on river 2.
    EXPECT_EQ(s.minimize(1), 1);
    EXPECT_DOUBLE_EQ(s.wfrac2(1), 0.2);
    EXPECT_DOUBLE_EQ(s.wfrac3(1), 0.9);
    EXPECT_EQ(s.minimize(2), 0);
    EXPECT_DOUBLE_EQ(s.wfrac(2), 0.8);
    EXPECT_DOUBLE_EQ(s.wfrac3(2), 1.0);
}

TEST_F(SedCase, EquationAndActiveLayer) {
    read_case();
    const ModelState& s = state();
    EXPECT_EQ(s.ised(1), "PARKER  ");
    EXPECT_DOUBLE_EQ(s.eq_coef(1, 1), 0.04);
    EXPECT_DOUBLE_EQ(s.eq_coef(2, 1), 0.8);
    EXPECT_DOUBLE_EQ(s.eq_coef(3, 1), 1.0);
    EXPECT_DOUBLE_EQ(s.eq_coef(4, 1), 0.0);
    EXPECT_EQ(s.iactive(1), "DMAX    ");
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(1, 4)).active_coef, 2.0);
    EXPECT_EQ(s.kwd_method(1), "WAVE    ");
    EXPECT_DOUBLE_EQ(s.sr1_values(1), 0.5);
    // River 2: three coefficients, a fixed active layer as thick as the
    // first bed layer (0.4 to 0.6 along the river), KWD's default.
    EXPECT_EQ(s.ised(2), "ENGELUND");
    EXPECT_DOUBLE_EQ(s.eq_coef(3, 2), 2.0);
    EXPECT_EQ(s.iactive(2), "FIXED   ");
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(2, 1)).active_coef, 0.4);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(2, 3)).active_coef, 0.5);
    EXPECT_EQ(s.kwd_method(2), "FIXED   ");
}

// SA1 at sections 1 and 5 of river 1: the rows between are interpolated,
// then replaced and limited; the angles are radians after END.
TEST_F(SedCase, AdaptationReposeAndDiffusion) {
    read_case();
    const ModelState& s = state();
    const sed_parm_record& p1 = s.sed_parm(slot(1, 1));
    const sed_parm_record& p2 = s.sed_parm(slot(1, 2));
    const sed_parm_record& p5 = s.sed_parm(slot(1, 5));
    EXPECT_DOUBLE_EQ(p1.repose_dry, 30.0 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(p2.repose_wet, 52.4875 * kPi / 180.0);
    // 89.9 given stays 89.9; 89.95 becomes the single-precision 89.9.
    EXPECT_EQ(p5.repose_dry, 1.5690509975429023);
    EXPECT_EQ(p5.repose_wet, 89.9000015258789 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(p1.ALPHAD, 0.25);
    EXPECT_DOUBLE_EQ(p1.ALPHAS, 1.0);
    EXPECT_DOUBLE_EQ(p2.ALPHAD, 0.125);
    EXPECT_DOUBLE_EQ(p1.sat_item5, 1e-10);
    EXPECT_DOUBLE_EQ(p5.sat_item5, 5.0);
    EXPECT_DOUBLE_EQ(p2.sat_item6, 7.25);
    // One stream tube: the transverse coefficient is kept, no switch set.
    EXPECT_DOUBLE_EQ(p5.trans_diff, 0.5);
    EXPECT_EQ(s.transverse_flow(1), 0);
    EXPECT_EQ(s.longitudinal_diffusion(1), 1);
    EXPECT_EQ(s.longitudinal_diffusion(2), 0);
    EXPECT_DOUBLE_EQ(s.rel_sed_conc(slot(2, 5), 1, 3), 1.0);
    EXPECT_DOUBLE_EQ(s.rel_sed_vel(slot(1, 1), 1, 1), 1.0);
    // No fine class: the fixed cohesive values (single-precision literals).
    EXPECT_EQ(s.sed_parm(slot(2, 2)).tau_dep_full, 0.009999999776482582);
    EXPECT_EQ(s.sed_parm(slot(2, 2)).ero_rate_surf, 0.05999999865889549);
    EXPECT_EQ(s.sed_parm(slot(1, 1)).tau_ero_mass, 3.0);
    EXPECT_EQ(s.densityClay0(slot(1, 1), 1), 0.0);
}

TEST_F(SedCase, BedrockProfileAndScourFractions) {
    read_case();
    const ModelState& s = state();
    // RST 100: river 1's fourth section; its two RSP rows append.
    const bed_rock_record& b = s.bed_rock(slot(1, 4));
    EXPECT_TRUE(b.l_rock);
    ASSERT_EQ(b.nrock, 3);
    EXPECT_DOUBLE_EQ(b.rock_sta(2), 28.0);
    EXPECT_DOUBLE_EQ(b.rock_sta(3), 14.0);
    EXPECT_DOUBLE_EQ(b.rock_z(3), 100.5);
    // RST 395 without points: the first section, which has no bedrock
    // then (not a rock surface at elevation 0).
    EXPECT_FALSE(s.bed_rock(slot(1, 1)).l_rock);
    EXPECT_EQ(s.bed_rock(slot(1, 1)).nrock, 0);
    EXPECT_FALSE(s.bed_rock(slot(1, 2)).l_rock);
    EXPECT_FALSE(s.bed_rock(slot(2, 4)).l_rock);
    EXPECT_DOUBLE_EQ(b.abr_str, 5.0);
    EXPECT_DOUBLE_EQ(b.tau_crit, 2.0);
    // Percentages 30 30 40 and 20 30 50 at the ends, interpolated between.
    EXPECT_NEAR(s.bed_rock(slot(1, 1)).rock_frac(3), 0.4, 1e-15);
    EXPECT_NEAR(s.bed_rock(slot(1, 3)).rock_frac(1), 0.25, 1e-15);
    EXPECT_NEAR(s.bed_rock(slot(1, 5)).rock_frac(3), 0.5, 1e-15);
}

// Only RSP points make bedrock.  River 1's fourth section (RST 100) with
// its points, then named again: with points of its own the second record's
// replace the first's; without, it leaves them (and a section named only
// without points, RST 395, the first, has none).
TEST_F(SedCase, OnlyPointsMakeBedrock) {
    struct Case {
        const char* what;
        const char* again;  // records after the section's points
        int nrock;
        double first_station;
    };
    const Case cases[] = {
        {"named once", "", 3, 0.0},
        {"named again without points", "RST 100\n", 3, 0.0},
        {"named again with points", "RST 100\nRSP 5 99.5\n", 1, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        replace("RST 395", std::string(c.again) + "RST 395");
        read_case();
        const ModelState& s = state();
        const bed_rock_record& b = s.bed_rock(slot(1, 4));
        EXPECT_TRUE(b.l_rock);
        EXPECT_EQ(b.nrock, c.nrock);
        EXPECT_DOUBLE_EQ(b.rock_sta(1), c.first_station);
        EXPECT_FALSE(s.bed_rock(slot(1, 1)).l_rock);
        EXPECT_EQ(s.bed_rock(slot(1, 1)).nrock, 0);
    }
}

TEST_F(SedCase, EchoOfTheRiverRecords) {
    read_case();
    const auto e = echo();
    const char* want[] = {
        "    161   FI0",
        "    168   DST        210.00      100.50       14.00       10.00        2.00        0.00"
        "        5.00       10.00",
        "    169   SMN             1  0.50  0.20  0.90",
        "    170   SEQ  PARKER  ",
        "    171   SE1    0.4000E-01  0.8000    ",
        "    173   SB1     2.000    ",
        "                                          5        89.900        89.900         0.500"
        "         2.000         5.000         8.000         0.000         0.500",
        "    181   RSP         14.00      100.50",
        "    216   SE1    0.4000E-01  0.8000       2.000    ",
    };
    for (const char* w : want) EXPECT_TRUE(has_line(e, w)) << "missing echo line:\n" << w;
}

// The case with a fine class: the cohesive records of both rivers.
class CohesiveCase : public SedCase {
protected:
    void SetUp() override {
        SedCase::SetUp();
        replace("YSG 0.0625 0.125 0", "YSG 0.004 0.03 0");
        replace("RST 100", river1_ + "\nRST 100");
        replace("SAT 35 35 0.5 1.0 1.0 0 0 0",
                "SAT 35 35 0.5 1.0 1.0 0 0 0\n" + river2_, find("SA0") + 5);
    }
    std::string river1_ =
        "CS1 1 5\nCSD 0.1 0.2 1.0 0.5\nCSD 0.1 0.3 1.0 1.0\n"
        "CE0\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\n"
        "CER 0.2 2 0.6 4\n"
        "CF1 0 0 0 0 0 0 0 0\nCSC 500 1600 1000 24\n"
        "CDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 310 410 510";
    std::string river2_ =
        "CSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\n"
        "CSD 0.1 0.2 1 0.5\n"
        "CE2 400 0\nCER 1 2 3 4 5 6 7 8\nCER 1 2 3 4 5 6 7 8\n"
        "CF0 4\nCSC 500 1600 1000 12\nCD0\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3";
};

// A first concentration of 0.5 with the others 0 is ascending once the
// zeros take their defaults (0.5, 6, 20, 100).
TEST_F(CohesiveCase, SettlingZerosTakeDefaultsBeforeTheOrderTest) {
    replace("CF1 0 0 0 0 0 0 0 0", "CF1 0.5 0 0 0 0 0 0 0");
    read_case();
    const sed_parm_record& p = state().sed_parm(slot(1, 2));
    EXPECT_EQ(p.fv_conc(1), 0.5);
    EXPECT_EQ(p.fv_conc(2), 6.0);
    EXPECT_EQ(p.fv_vel(1), 0.012000000104308128);
}

// Equal neighbouring concentrations are read as given (the settling
// computation never interpolates between them), and CF0 99 gives the
// all-zero table.
TEST_F(CohesiveCase, SettlingTablesWithEqualOrZeroPoints) {
    replace("CF1 0 0 0 0 0 0 0 0", "CF1 0.5 0.02 0.5 0.1 20 0.3 20 0.05");
    replace("CF0 4", "CF0 99");
    read_case();
    const sed_parm_record& a = state().sed_parm(slot(1, 5));
    EXPECT_EQ(a.fv_conc.v, (std::array<double, 4>{0.5, 0.5, 20, 20}));
    EXPECT_EQ(a.fv_vel.v, (std::array<double, 4>{0.02, 0.1, 0.3, 0.05}));
    const sed_parm_record& b = state().sed_parm(slot(2, 3));
    EXPECT_EQ(b.fv_conc.v, (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(b.fv_vel.v, (std::array<double, 4>{0, 0, 0, 0}));
}

TEST_F(CohesiveCase, ThresholdsSettlingAndDensities) {
    read_case();
    const ModelState& s = state();
    ASSERT_EQ(s.has_fines, 1);
    const sed_parm_record& a = s.sed_parm(slot(1, 3));
    EXPECT_DOUBLE_EQ(a.tau_dep_part, 0.25);
    EXPECT_DOUBLE_EQ(a.ER_LIM, 0.75);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(1, 5)).tau_ero_surf, 0.2);
    EXPECT_DOUBLE_EQ(a.tau_ero_mass, 0.5);
    EXPECT_DOUBLE_EQ(a.ero_rate_mass, 4.0);
    EXPECT_EQ(s.ity_sess(1), 0);
    // CF1 of zeros: the table of option 1, copied to every section.
    EXPECT_EQ(a.fv_conc(1), 0.20000000298023224);
    EXPECT_EQ(a.fv_conc(4), 100.0);
    EXPECT_EQ(a.fv_vel(2), 0.15000000596046448);
    EXPECT_DOUBLE_EQ(a.densC_e, 1000.0);
    EXPECT_DOUBLE_EQ(s.sed_parm(slot(1, 5)).csc_item4, 24.0);
    EXPECT_DOUBLE_EQ(s.densityClay0(slot(1, 5), 3), 510.0);
    EXPECT_DOUBLE_EQ(s.densityClay0(slot(1, 1), 2), 400.0);

    // River 2: eight values; the stresses follow the bed's density later.
    const sed_parm_record& b = s.sed_parm(slot(2, 2));
    EXPECT_EQ(s.ity_sess(2), 1);
    EXPECT_EQ(s.ity_ser(2), 1);
    EXPECT_DOUBLE_EQ(b.tau_ero_surf, 0.0);
    EXPECT_DOUBLE_EQ(b.cer_coef(4), 4.0);
    EXPECT_DOUBLE_EQ(b.cer_coef(6), 7.0);
    EXPECT_DOUBLE_EQ(b.ero_rate_surf, 5.0);
    EXPECT_DOUBLE_EQ(b.ero_rate_mass, 8.0);
    EXPECT_EQ(b.fv_conc(1), 0.09000000357627869);
    EXPECT_EQ(b.fv_vel(3), 2.200000047683716);
    EXPECT_DOUBLE_EQ(s.densityClay0(slot(2, 4), 3), 3.0);
}

TEST_F(CohesiveCase, EchoOfTheCohesiveRecords) {
    read_case();
    const auto e = echo();
    const std::string pad(40, ' ');
    const std::string want[] = {
        "    188   CF1    0.2000E+00  0.1200E-01  0.6000E+01  0.1500E+00  0.2000E+02  0.1500E+00"
        "  0.1000E+03  0.1200E-01",
        "    189   CSC    0.5000E+03  0.1600E+04  0.1000E+04  0.2400E+02",
        pad + "ii,(densityClay0(ii,n),n=1,nlay)",
        pad + "  5       310.000       410.000       510.000",
    };
    for (const std::string& w : want) EXPECT_TRUE(has_line(e, w)) << "missing echo line:\n" << w;
    bool cf0 = false;
    for (const auto& l : e) cf0 = cf0 || (l.size() == 18 && l.substr(7) == "   CF0    4");
    EXPECT_TRUE(cf0);
}

// Default coefficients 1 to 3 by keyword; the total-shear forms take those
// of their grain-shear twins.
TEST(EquationDefaults, KeywordTable) {
    struct Row {
        const char* name;
        double c1, c2;
    };
    const Row rows[] = {
        {"ACKERS", 0.039, 0.0},    {"LAURSENM", 0.039, 0.0}, {"PARKER", 0.0386, 0.905},
        {"PARKERH", 0.0386, 0.905}, {"PARKERT", 0.0386, 0.905}, {"WILCOCK4", 0.021, 0.33},
        {"WILCOCKT", 0.021, 0.33},  {"GAEUMANC", 0.03, 0.3},   {"GAEUMANT", 0.03, 0.3},
        {"WU", 0.03, 0.6},          {"WU3", 0.03, 0.6},        {"HYPER", 2.5, 0.62},
        {"ENGELUND", 0.035, 0.8},   {"YANG79", 0.035, 0.8},    {"PARKERX", 0.035, 0.8},
        {"HYPER   ", 2.5, 0.62},
    };
    for (const Row& r : rows) {
        const auto c = sed_input::equation_defaults(r.name);
        EXPECT_EQ(c[0], r.c1) << r.name;
        EXPECT_EQ(c[1], r.c2) << r.name;
        EXPECT_EQ(c[2], 1.0) << r.name;
    }
}

// A change of the case: the first line equal to `old` becomes `repl`.
struct Change {
    std::string old, repl;
};

struct Refusal {
    const char* name;
    std::vector<Change> changes;
    const char* report;
    bool cohesive;
    const char* line = "";  // the line number reported, as its value is written
};

class RiverRecordRefusals : public CohesiveCase, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        if (GetParam().cohesive) {
            CohesiveCase::SetUp();
        } else {
            SedCase::SetUp();
        }
    }
};

TEST_P(RiverRecordRefusals, EndTheRunWithTheirReport) {
    for (const Change& c : GetParam().changes)
        replace(c.old, c.repl);
    const std::string text = refused();
    EXPECT_NE(text.find(GetParam().report), std::string::npos)
        << "expected \"" << GetParam().report << "\" in:\n"
        << text;
    EXPECT_NE(text.find(GetParam().line), std::string::npos)
        << "expected the value \"" << GetParam().line << "\" in:\n"
        << text;
}

const std::string kFiw5 = "FIW 0 28 2 26 95 110 2.0 0.5";
const std::string kDst = "DST 210 100.5 14 10 2 0 5 10";
const std::string kSat2 = "SAT 89.9 89.95 0.5 2.0 5 8 0 0.5";

std::string times(int n) {
    std::string t;
    for (int k = 1; k <= n; ++k) t += " " + std::to_string(k);
    return t;
}

// A report naming a line gives its number as the value of the message,
// written as "167.000".
INSTANTIATE_TEST_SUITE_P(
    Input, RiverRecordRefusals,
    ::testing::Values(
        Refusal{"NoLimitsGroup", {{"FI1 1 5", "SMN 1 0.5 0.2 0.9"}}, "Error at record: ", false},
        Refusal{"NoLimitValueLines", {{"FI1 1 5", "FI1 1 5\nFI1 1 5"},
                                      {"FIM 1 27 2 26 90 105", ""},
                                      {"FIM 2 26 3 25 91 106", ""}},
                "  Expecting record FIM or FIW or FIF - found the end of the file\n  after line",
                false},
        Refusal{"ErodibleWidthZero", {{kFiw5, "FIW 0 28 2 26 95 110 0.0 0.5"}},
                "er_width_a and er_width_b must be positive, record FIW, line: ", false, "167.000"},
        Refusal{"DredgeFarAway", {{kDst, "DST 900 100.5 14 10 2 0 5 10"}},
                "ERROR at DST: no matching cross section for dredge location", false},
        Refusal{"DredgeTooManyTimes", {{kDst, "DST 210 100.5 14 10 2 0" + times(51)}},
                "too many dredging times in record DST, at most 50, line:", false},
        Refusal{"MinimizationThreeItems", {{"SMN 1 0.5 0.2 0.9", "SMN 0.5 0.2 0.9"}},
                "- found:   3 data items in line and expecting    4", false},
        Refusal{"EquationMissing", {{"SEQ engelund", ""}}, "Expecting record SEQ", false},
        Refusal{"EquationWithoutFormula", {{"SEQ engelund", "SEQ wu2"}},
                "no transport equation is available for keyword WU2, record: SEQ, line:", false},
        Refusal{"CoefficientsFour", {{"SE1 0.04 0.8", "SE1 0.04 0.8 1 2"}},
                "- found:   4 data items in line and expecting    3", false},
        // Section 4 of river 1 is the first over the limit; its row is
        // interpolated from lines 177 and 178, and 178 is at fault.
        Refusal{"AlphasHuge", {{kSat2, "SAT 89.9 89.95 0.5 2e10 5 8 0 0.5"}},
                "improper value for ALPHAS, at record: SAT, line: ", false, "178.000"},
        Refusal{"AlphadHuge", {{"SAT 30 40 0 0 0 7 0.1 0", "SAT 30 40 2e10 0 0 7 0.1 0"}},
                "improper value for ALPHAD, at record: SAT, line: ", false, "177.000"},
        Refusal{"TransverseOnThreeTubes", {{"YFP 0", "YFP 1"}},
                "transverse flow and transport is not presently functioning, line: ", false,
                "178.000"},
        Refusal{"RockFarAway", {{"RST 100", "RST 1000"}},
                "ERROR at RST: no matching cross section for bed rock location", false},
        Refusal{"RockPointsOdd", {{"RSP 14 100.5", "RSP 14 100.5 3"}}, "Error at record: ",
                false},
        Refusal{"ScourFractionsAt103", {{"RPL 20 30 50", "RPL 20 30 53"}},
                "Bed rock scour fractions do not add up to 100 or 1, record: RPL, line: ", false,
                "191.000"},
        // Cohesive records (river 1 of the cohesive variant).
        // Refused at its own record, not at the group's last line.
        Refusal{"ErosionLimitAboveOne", {{"CSD 0.1 0.2 1.0 0.5", "CSD 0.1 0.2 1.0 1.5"}},
                "cohesive fraction of the bed (CSD item 4) = 1.5 must be 0 to 1", true,
                "at line number :    180"},
        Refusal{"ErosionSixValues",
                {{"CER 1 2 3 4 5 6 7 8", "CER 1 2 3 4 5 6"},
                 {"CER 1 2 3 4 5 6 7 8", "CER 1 2 3 4 5 6"}},
                "Check the variable numbers in record: CER, line: ", true, "245.000"},
        Refusal{"ErosionFourThenSix", {{"CER 0.2 2 0.6 4", "CER 0.2 2 0.6 4 5 6"}},
                "- found:   6 data items in line and expecting    4", true},
        Refusal{"SurfaceStressNotBelowMass", {{"CER 0.2 2 0.6 4", "CER 0.6 2 0.6 4"}},
                "tau_ero_surf should be smaller than tau_ero_mass, record: CER, line: ", true},
        Refusal{"SettlingMissing", {{"CF1 0 0 0 0 0 0 0 0", ""}},
                "Error defining fall velocity at line: ", true},
        Refusal{"SettlingOptionTwo", {{"CF0 4", "CF0 2"}},
                "fall velocity not defined at record: CF0, line: ", true},
        Refusal{"SettlingFirstAboveSecond",
                {{"CF1 0 0 0 0 0 0 0 0", "CF1 0.5 0 0.4 0 0 0 0 0"}}, "Error at record: ", true},
        // Zeros take their defaults before the order is tested: 6 > 5.
        Refusal{"SettlingDescendsAfterDefaults",
                {{"CF1 0 0 0 0 0 0 0 0", "CF1 0 0 0 0 5 0 10 0"}}, "Error at record: ", true},
        Refusal{"DensitiesEqual", {{"CSC 500 1600 1000 24", "CSC 1000 1600 1000 24"}},
                "densC_i should be smaller than densC_e at record:CSC at line: ", true},
        Refusal{"DensityAboveFinal", {{"CSC 500 1600 1000 24", "CSC 500 900 1000 24"}},
                "densC_e should be smaller than densC_f at record:CSC at line: ", true},
        Refusal{"ConsolidationTimeZero", {{"CSC 500 1600 1000 24", "CSC 500 1600 1000 0"}},
                "csc_item4 should be greater than 0 at record:CSC at line: ", true},
        Refusal{"LayerDensityMissing", {{"CD0", "CDX"}}, "Expecting record  CD0 or CD1 or CD2",
                true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
