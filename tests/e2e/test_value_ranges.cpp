// Values no river, structure or plant can have, one row per refused item:
// each is written into a case that runs otherwise, and the run must end at
// the record with a non-zero exit, the report (record, item, value, range)
// in the error file and on the screen.  Then the reports of a file that
// ends where a record is due.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// One line of an input file of the fixture replaced: the first line equal
// to `old` becomes `repl` (several lines, or none when empty).
struct Edit {
    // Path relative to the staged folder. Each edit reads its file again from disk, so two edits
    // of one file, as in the rows with two case.dat edits, apply in order, the second on the
    // result of the first.
    const char* file;
    // Compared with the whole line exactly, spaces included and nothing trimmed. Only the first
    // equal line is replaced, so a line that occurs twice in the fixture is edited once.
    std::string old;
    std::string repl;
};

// One refused value: the fixture it starts from, the edits that put the value in, and the text the
// run must report. The single TEST_P gets each row through GetParam.
struct RangeRow {
    // The naming lambdas use it as the test's name suffix, stage uses it in the scratch folder's
    // name, and PrintTo prints it. googletest accepts only letters, digits and underscores there,
    // and it must be unique within one instantiation.
    const char* name;
    // The record, item and value refused.
    const char* key;
    int item;
    const char* bad;
    // Joined to ZEPHRA_SOURCE_DIR by stage. Only the regular files directly in that folder are
    // staged; subfolders are not copied.
    const char* fixture;  // folder of the case, from the source tree's root
    // Only the first edit sets the line number checked for at_record rows. Later edits may change
    // other lines or other files without moving it.
    std::vector<Edit> edits;
    // Searched for as a substring of the screen and of the whole error file, so it may span
    // several lines, as the StationsOverTwoRows report does with its embedded newlines.
    std::string report;   // the problem as the error file states it
    // The report stands at the record: "Error at record KEY at line:",
    // the line and its number (the line of the first edit).
    bool at_record = true;
};

// The fixture's files in a scratch folder with the edits made; returns the
// folder and sets lineno to the line number of the first edit.
fs::path stage(const RangeRow& row, int& lineno) {
    // The folder is named after the row, so the rows of one instantiation stage into separate
    // folders.
    const auto dir = scratch_dir(std::string("range_") + row.name);
    const fs::path from = fs::path(ZEPHRA_SOURCE_DIR) / row.fixture;
    // copy_file with default options throws when the target already exists, so staging relies on
    // the scratch folder holding none of the fixture's file names.
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    // Stays 0 if the first edit finds no line. The test then looks for line number 0, and the
    // failed EXPECT below names the line that was not found.
    lineno = 0;
    for (std::size_t e = 0; e < row.edits.size(); ++e) {
        const Edit& ed = row.edits[e];
        std::vector<std::string> lines = read_lines(dir / ed.file);
        std::size_t k = 0;
        while (k < lines.size() && lines[k] != ed.old) ++k;
        // Non-fatal: the test goes on with that file unedited, and the message names the line that
        // was not found.
        EXPECT_LT(k, lines.size()) << "no line \"" << ed.old << "\" in " << ed.file;
        if (k == lines.size()) continue;
        // One-based, as the error file numbers lines: a match at index 36 gives 37.
        if (e == 0) lineno = static_cast<int>(k) + 1;
        // Erasing the matched line and inserting the replacement at the same index swaps one line
        // for any number of lines, zero included. The later lines shift, which cannot move lineno
        // because it was taken before.
        std::vector<std::string> repl = split_lines(ed.repl);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), repl.begin(), repl.end());
        // The temporary stream truncates and rewrites the whole file and closes at the end of the
        // statement, before the next edit reads the file again.
        std::ofstream(dir / ed.file) << join_lines(lines);
    }
    return dir;
}

// "at line number :" and the number in 7 columns, as the reports write it.
std::string line_number_text(int lineno) {
    std::string n = std::to_string(lineno);
    // Right-aligns the number in 7 columns: 37 gives five spaces then "37", the "at line number :
    // 37" that the StationsOverTwoRows report spells out. The ternary keeps 7 - size from wrapping
    // below zero, so numbers of 7 or more digits get no padding. The fixed width also stops a
    // search for 37 from matching 137.
    return "at line number :" + std::string(n.size() < 7 ? 7 - n.size() : 0, ' ') + n;
}

// A failing row is named by its name, not by its bytes.
void PrintTo(const RangeRow& row, std::ostream* os) { *os << row.name; }

// Shared by the three instantiations below. Each supplies RangeRow values and a name generator,
// and the one TEST_P runs once per row.
class ValueRanges : public ::testing::TestWithParam<RangeRow> {};

}  // namespace

// Stages the row's case, runs it, and checks the refusal four ways: exit status exactly 1, no
// normal end, the report on screen and in the error file, and the error file closing with the
// termination banner. Rows at a record also get the record and line checked.
TEST_P(ValueRanges, AreRefusedAtTheirRecord) {
    const RangeRow& row = GetParam();
    int lineno = 0;
    // stage fills lineno from the first edit; it is read only in the at_record checks.
    const auto dir = stage(row, lineno);
    const RunResult r = run_zephra(dir, "-e case.dat");
    // Exactly 1, stricter than the non-zero status the time-loop tests accept.
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    // Searching the whole screen catches the normal-end text wherever it would appear.
    EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
    EXPECT_NE(r.screen.find(row.report), std::string::npos) << r.screen;

    // Read as one string rather than lines, so reports that span lines still match.
    const std::string err = read_text(dir / "case_ERR.DAT");
    EXPECT_NE(err.find(row.report), std::string::npos) << err;
    // Rows whose report stands at no record, or at a line other than the first edit's, clear
    // at_record and skip both checks. Their report string carries whatever location they state.
    if (row.at_record) {
        EXPECT_NE(err.find("Error at record " + std::string(row.key) + " at line:"),
                  std::string::npos)
            << err;
        // Looks for the padded number of the first edited line; for Theta that is the line of the
        // YSL record in case.dat.
        EXPECT_NE(err.find(line_number_text(lineno)), std::string::npos) << err;
    }
    const auto lines = split_lines(err);
    // Fatal, so back() is never called on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " ....TERMINATING PROGRAM....");
    // Reached only when no fatal assertion failed; after one, the scratch folder stays in place.
    fs::remove_all(dir);
}

// The fixtures: cases that run to their end as they are.
#define UNIFORM "tests/cases/unsteady_uniform"
// Each macro expands to a string literal naming a fixture folder under the source root. They stay
// defined to the end of the file, so the CutFiles rows use them too.
#define GATE "tests/cases/steady_flow_gate"
#define BRIDGE "tests/cases/steady_flow_bridge"
#define WEIR "tests/cases/steady_flow_weir"
#define RESERVOIR "tests/cases/unsteady_reservoir"
#define BREACH "tests/cases/unsteady_dam_breach"
#define WAVE "tests/cases/unsteady_wave"
#define SEDIMENT "tests/cases/sediment_input"
#define COHESIVE "tests/cases/consolidation"
#define BANKS "tests/cases/bank_failure"
// The only fixture under examples. Besides case.dat it holds groundwater.txt, vegetation.txt and
// temperature.txt, the side files that the SideFiles rows and several cut files edit.
#define VEGETATION "examples/vegetation"
#define RATING_OUTLET "tests/cases/unsteady_inflow_ramp"
#define OUTLET_WEIR "tests/cases/unsteady_weir"

// Tests come out named MainInput/ValueRanges.AreRefusedAtTheirRecord/<row name>. In the Theta row,
// item 4 of the YSL record goes from 0.6 to 600. The run must then stop with "= 600 must be 0 to
// 1", "Error at record YSL at line:" and that line's number. Rows whose bound comes from another
// value, such as StartAfterEnd, name that value in the report.
INSTANTIATE_TEST_SUITE_P(
    MainInput, ValueRanges,
    ::testing::Values(
        // Run control.
        RangeRow{"Theta", "YSL", 4, "600", UNIFORM,
                 {{"case.dat", "YSL 2 0 0.0001 0.6 1.0 1 1 1", "YSL 2 0 0.0001 600 1.0 1 1 1"}},
                 "implicit weight theta (YSL item 4) = 600 must be 0 to 1"},
        RangeRow{"Tolerance", "YSL", 3, "0", UNIFORM,
                 {{"case.dat", "YSL 2 0 0.0001 0.6 1.0 1 1 1", "YSL 2 0 0 0.6 1.0 1 1 1"}},
                 "water-surface tolerance (YSL item 3) = 0 must be above 0"},
        RangeRow{"LocationFactor", "YSL", 5, "0", UNIFORM,
                 {{"case.dat", "YSL 2 0 0.0001 0.6 1.0 1 1 1", "YSL 2 0 0.0001 0.6 0 1 1 1"}},
                 "location factor (YSL item 5) = 0 must be above 0"},
        RangeRow{"LossCoefficient", "XFL", 1, "-0.1", UNIFORM,
                 {{"case.dat", "XFL 0.1 0.3", "XFL -0.1 0.3"}},
                 "loss coefficient (XFL item 1) = -0.1 must be 0 or more"},
        // Structures and river ends.
        RangeRow{"GateCoefficient", "I08", 1, "0", GATE,
                 {{"case.dat", "I08 0.7 8.0 3.0 100.15 0.0 1.0 0.5 1.7 0 1",
                   "I08 0 8.0 3.0 100.15 0.0 1.0 0.5 1.7 0 1"}},
                 "gate discharge coefficient (I08 item 1) = 0 must be above 0"},
        RangeRow{"GateWidth", "I08", 2, "-8", GATE,
                 {{"case.dat", "I08 0.7 8.0 3.0 100.15 0.0 1.0 0.5 1.7 0 1",
                   "I08 0.7 -8 3.0 100.15 0.0 1.0 0.5 1.7 0 1"}},
                 "gate width (I08 item 2) = -8 must be above 0"},
        RangeRow{"BridgeOpening", "I6A", 2, "-2", BRIDGE,
                 {{"case.dat", "I6A 100.15 2.0", "I6A 100.15 -2"}},
                 "width of the bridge opening (I6A item 2) = -2 must be 0 or more"},
        RangeRow{"RoadCrestLength", "I06", 3, "-30", BRIDGE,
                 {{"case.dat", "I06 0.8 108.15 30.0 10.0 0 0 0", "I06 0.8 108.15 -30 10.0 0 0 0"}},
                 "crest length of the first overflow section (I06 item 3) = -30 must be 0 or "
                 "more"},
        RangeRow{"WeirBelowThalweg", "I04", 1, "50", WEIR,
                 {{"case.dat", "I04 102.15 1.7 10.0 0", "I04 50 1.7 10.0 0"}},
                 "weir crest (I04 item 1) = 50 lies below the lowest point 100.2 of its cross "
                 "section, section 2 (W002) of river 1"},
        RangeRow{"GatedOutlets", "DLB", 2, "-325", RESERVOIR,
                 {{"case.dat", "DLB 105.0 300.0 0.0", "DLB 105.0 -325 0.0"}},
                 "discharge of the gated outlets (DLB item 2) = -325 must be 0 or more"},
        RangeRow{"LargestRelease", "DLA", 5, "-200", RESERVOIR,
                 {{"case.dat", "DLA 1 102.0 107.0 10.0 200.0", "DLA 1 102.0 107.0 0 -200"}},
                 "largest release (DLA item 5) = -200 must be 0 or more"},
        RangeRow{"DamCoefficient", "I13", 6, "-1", BREACH,
                 {{"case.dat", "I13 10.0 106.0 111.0 1.0 1.0 1.0 3 0.5 0.0 1",
                   "I13 10.0 106.0 111.0 1.0 1.0 -1 3 0.5 0.0 1"}},
                 "discharge coefficient of the flow over the dam (I13 item 6) = -1 must be 0 or "
                 "more"},
        RangeRow{"BreachWidth", "I13", 1, "-10", BREACH,
                 {{"case.dat", "I13 10.0 106.0 111.0 1.0 1.0 1.0 3 0.5 0.0 1",
                   "I13 -10 106.0 111.0 1.0 1.0 1.0 3 0.5 0.0 1"}},
                 "final bottom width of the breach (I13 item 1) = -10 must be 0 or more"},
        RangeRow{"IntactDamDischarge", "IBG", 2, "-30", BREACH,
                 {{"case.dat", "IBG 111.0 30.0 0.0", "IBG 111.0 -30 0.0"}},
                 "discharge released by the intact dam (IBG item 2) = -30 must be 0 or more"},
        RangeRow{"IntactDamWidth", "IBG", 3, "-40", BREACH,
                 {{"case.dat", "IBG 112.0 30.0 40.0", "IBG 112.0 30.0 -40"}},
                 "flow width over the dam (IBG item 3) = -40 must be 0 or more"},
        RangeRow{"PowerLawExponent", "D09", 2, "-0.6", WAVE,
                 {{"case.dat", "D09 0.049655 0.6 100.0", "D09 0.049655 -0.6 100.0"}},
                 "power-law exponent (D09 item 2) = -0.6 must be 0 or more"},
        // Values that other values bound.
        RangeRow{"StartAfterEnd", "YTM", 1, "2", UNIFORM,
                 {{"case.dat", "YTM 2.0 0 0.0 0.0 1 2026 1 1 0.0",
                   "YTM 2.0 0 0.0 5.0 1 2026 1 1 0.0"}},
                 "end time of the run (YTM item 1) = 2 must not be below YTM item 4 (5)"},
        RangeRow{"StartDayBeyondItsMonth", "YTM", 8, "31", UNIFORM,
                 {{"case.dat", "YTM 2.0 0 0.0 0.0 1 2026 1 1 0.0",
                   "YTM 2.0 0 0.0 0.0 1 2026 2 31 0.0"}},
                 "day of the start date (YTM item 8) = 31 must be at most 28, the days of month 2 "
                 "of 2026"},
        RangeRow{"SteadyInflowBelowZero", "U02", 2, "-50", WEIR,
                 {{"case.dat", "U02 0.0 20.0", "U02 0.0 -50"}},
                 "discharge of a steady run (U02 item 2) = -50 must be 0 or more"},
        RangeRow{"RatingStageFalls", "D03", 2, "101.9", RATING_OUTLET,
                 {{"case.dat", "D03 66.45 102.00", "D03 66.45 101.4"}},
                 "stage (D03 item 2) = 101.4 must not be below the previous row's 101.5"},
        RangeRow{"RatingSecondStageFalls", "D03", 2, "100.2", RATING_OUTLET,
                 {{"case.dat", "D03 6.61 100.50", "D03 6.61 100.2"}},
                 "stage (D03 item 2) = 100.2 must not be below the previous row's 100.25"},
        RangeRow{"OutletCrestBelowTheBed", "D04", 1, "50", OUTLET_WEIR,
                 {{"case.dat", "D04 101.0 1.7 20.0", "D04 50 1.7 20.0"}},
                 "crest elevation (D04 item 1) = 50 lies below the lowest point 100 of its cross "
                 "section, section 3 (W3) of river 1"},
        RangeRow{"BreachBottomBelowTheBed", "I13", 2, "50", BREACH,
                 {{"case.dat", "I13 10.0 106.0 111.0 1.0 1.0 1.0 3 0.5 0.0 1",
                   "I13 10.0 50 111.0 1.0 1.0 1.0 3 0.5 0.0 1"}},
                 "final bottom elevation of the breach (I13 item 2) = 50 lies below the lowest "
                 "point 100 of its cross section, section 3 (P3) of river 1"},
        RangeRow{"TrunnionHeightZero", "I08", 3, "0", GATE,
                 {{"case.dat", "I08 0.7 8.0 3.0 100.15 0.0 1.0 0.5 1.7 0 1",
                   "I08 0.7 8.0 0 100.15 0.16 0.72 0.62 1.7 0 0"}},
                 "trunnion height of the radial formula (I08 item 3) = 0 must be above 0"},
        // Cross sections.
        RangeRow{"LocationTurnsBack", "XST", 1, "1500", UNIFORM,
                 {{"case.dat", "XST 0.0 0.0 0.0 0.0 0 0 0.0", "XST 1500 0.0 0.0 0.0 0 0 0.0"}},
                 "location along the river (XST item 1) = 1500 turns back: the sections run from "
                 "2000 to 1000, so it must lie below the previous section's 1000"},
        RangeRow{"ReachWithoutLength", "XST", 1, "2000.0005", UNIFORM,
                 {{"case.dat", "XST 1000.0 0.0 0.0 0.0 9 0 0.0",
                   "XST 2000.0005 0.0 0.0 0.0 9 0 0.0"}},
                 "location along the river (XST item 1) = 2000.0005 lies within 0.001 of the "
                 "previous section's 2000: the distance between cross sections 1 and 2 is too "
                 "small"},
        RangeRow{"StationsRightToLeft", "XSP", 5, "4", UNIFORM,
                 {{"case.dat", "XSP 0 104.000 4 100.000 24 100.000 28 104.000",
                   "XSP 28 104.000 24 100.000 4 100.000 0 104.000"}},
                 "station (XSP item 3) = 24 must not be below the previous point's 28"},
        // Refused at the second row, the line after the edited one.
        RangeRow{"StationsOverTwoRows", "XSP", 1, "3", UNIFORM,
                 {{"case.dat", "XSP 0 104.000 4 100.000 24 100.000 28 104.000",
                   "XSP 0 104.000 4 100.000\nXSP 3 100.000 28 104.000"}},
                 "  Error at record XSP at line:\nXSP 3 100.000 28 104.000\n- station (XSP item 1) "
                 "= 3 must not be below the previous point's 4\nat line number :     37",
                 false},
        RangeRow{"SectionWithoutWidth", "XSP", 1, "10", UNIFORM,
                 {{"case.dat", "XSP 0 104.000 4 100.000 24 100.000 28 104.000",
                   "XSP 10 104.000 10 100.000 10 100.000 10 104.000"}},
                 "width of the section (last XSP station minus the first) = 0 must be above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    SedimentInput, ValueRanges,
    ::testing::Values(
        RangeRow{"LargestLayerMultiple", "YST", 6, "0", SEDIMENT,
                 {{"case.dat", "YST 3 1.0 2 10 0.1 10.0 3", "YST 3 1.0 2 10 0.1 0 3"}},
                 "largest layer thickness multiple (YST item 6) = 0 must be above 0"},
        RangeRow{"SubSteps", "YST", 3, "0", SEDIMENT,
                 {{"case.dat", "YST 3 1.0 2 10 0.1 10.0 3", "YST 3 1.0 0 10 0.1 10.0 3"}},
                 "sediment sub-steps per flow step (YST item 3) = 0 must be above 0"},
        RangeRow{"SpecificGravity", "YSP", 5, "1", SEDIMENT,
                 {{"case.dat", "YSP 0.004 0.0625 2.0 0.15 2.65", "YSP 0.004 0.0625 2.0 0.15 1"}},
                 "specific gravity of the sediment (YSP item 5) = 1 must be above 1"},
        RangeRow{"LargestConcentration", "YSP", 4, "-0.15", SEDIMENT,
                 {{"case.dat", "YSP 0.004 0.0625 2.0 0.15 2.65",
                   "YSP 0.004 0.0625 2.0 -0.15 2.65"}},
                 "largest volumetric concentration (YSP item 4) = -0.15 must be 0 to 1"},
        RangeRow{"ClassDiameter", "YSG", 1, "0", SEDIMENT,
                 {{"case.dat", "YSG 0.0625 0.125 0", "YSG 0 0.125 0"}},
                 "class diameter (YSG item 1) = 0 must be above 0"},
        RangeRow{"ClassInverted", "YSG", 2, "0.125", SEDIMENT,
                 {{"case.dat", "YSG 0.125 0.25 2000", "YSG 0.25 0.125 2000"}},
                 "upper diameter of the class (YSG item 2) = 0.125 must not be below YSG item 1 "
                 "(0.25)"},
        RangeRow{"CapacityMultiplier", "US1", 1, "-1", BANKS,
                 {{"case.dat", "US1 0.0", "US1 -1"}},
                 "multiplier of the capacity (US1 item 1) = -1 must be 0 or more"},
        RangeRow{"UpstreamLoadByDischarge", "US3", 2, "-100", SEDIMENT,
                 {{"case.dat", "US3 10.0 100.0", "US3 10.0 -100"}},
                 "total load (US3 item 2) = -100 must be 0 or more"},
        RangeRow{"UpstreamClassLoad", "US5", 3, "-2", SEDIMENT,
                 {{"case.dat", "US0", "US5 0 1 -2 3"}, {"case.dat", "USB 0", "USB 5"}},
                 "load of a class (US5 item 3) = -2 must be 0 or more"},
        RangeRow{"UpstreamShare", "USS", 2, "-10", SEDIMENT,
                 {{"case.dat", "USS 1.0 30 30 40", "USS 1.0 -10 70 40"}},
                 "share of a class (USS item 2) = -10 must be 0 or more"},
        RangeRow{"LateralRating", "LS2", 1, "-10", SEDIMENT,
                 {{"case.dat", "LS2 10 1.5", "LS2 -10 1.5"}},
                 "load coefficient a (LS2 item 1) = -10 must be 0 or more"},
        RangeRow{"LateralTable", "LS3", 2, "-50", SEDIMENT,
                 {{"case.dat", "LS3 2 50", "LS3 2 -50"}},
                 "total load (LS3 item 2) = -50 must be 0 or more"},
        RangeRow{"LateralSeries", "LS4", 2, "-10", SEDIMENT,
                 {{"case.dat", "LS4 2 10", "LS4 2 -10"}},
                 "total load (LS4 item 2) = -10 must be 0 or more"},
        RangeRow{"LateralClassLoad", "LS5", 3, "-4", SEDIMENT,
                 {{"case.dat", "LS5 2 2 4 6", "LS5 2 2 -4 6"}},
                 "load of a class (LS5 item 3) = -4 must be 0 or more"},
        RangeRow{"LateralShare", "LSS", 2, "-0.1", SEDIMENT,
                 {{"case.dat", "LSS 0 0.3 0.3 0.4", "LSS 0 -0.1 0.7 0.4"}},
                 "fraction of a class (LSS item 2) = -0.1 must be 0 or more"},
        RangeRow{"LayerThickness", "BTT", 1, "-0.5", SEDIMENT,
                 {{"case.dat", "BTT 0.5 1.0", "BTT -0.5 1.0"}},
                 "layer thickness (BTT item 1) = -0.5 must be 0 or more"},
        RangeRow{"BedShare", "BPL", 1, "-1", SEDIMENT,
                 {{"case.dat", "BPL 0 50 50", "BPL -1 51 50"}},
                 "mass fraction of a class (BPL item 1) = -1 must be 0 or more"},
        RangeRow{"WaterTemperature", "TMP", 2, "12000", SEDIMENT,
                 {{"case.dat", "TMP 0 20", "TMP 0 12000"}},
                 "water temperature in degrees C (TMP item 2) = 12000 must be 0 to 100"},
        RangeRow{"WaterBelowFreezing", "TMP", 2, "-9", SEDIMENT,
                 {{"case.dat", "TMP 0 20", "TMP 0 -9"}},
                 "water temperature in degrees C (TMP item 2) = -9 must be 0 to 100"},
        RangeRow{"SpecificGravityAsDensity", "YSP", 5, "2650", SEDIMENT,
                 {{"case.dat", "YSP 0.004 0.0625 2.0 0.15 2.65", "YSP 0.004 0.0625 2.0 0.15 2650"}},
                 "specific gravity of the sediment (YSP item 5) = 2650 must be above 1, at most 25"},
        RangeRow{"DepositHeavierThanItsGrains", "YSG", 3, "30000", SEDIMENT,
                 {{"case.dat", "YSG 0.125 0.25 2000", "YSG 0.125 0.25 30000"}},
                 "unit weight of the deposit (YSG item 3) = 30000 must be at most 25996.5, the "
                 "unit weight of its grains (YSP item 5 times the water's); it gives a porosity of "
                 "-0.154"},
        // The default unit weight (a sand's) is heavier than grains of
        // specific gravity 1.3.
        RangeRow{"DefaultHeavierThanLightGrains", "YSG", 3, "0", SEDIMENT,
                 {{"case.dat", "YSG 0.0625 0.125 0", "YSG 0.0625 0.125 0"},
                  {"case.dat", "YSP 0.004 0.0625 2.0 0.15 2.65", "YSP 0.004 0.0625 2.0 0.15 1.3"}},
                 "unit weight of the deposit (YSG item 3) = 15579.6 must be at most 12753, the "
                 "unit weight of its grains (YSP item 5 times the water's); it gives a porosity of "
                 "-0.222 (the default that 0 takes): give the unit weight"},
        RangeRow{"ReposeAngleOfNinety", "SAT", 1, "90", SEDIMENT,
                 {{"case.dat", "SAT 30 40 0 0 0 7 0.1 0", "SAT 90 40 0 0 0 7 0.1 0"}},
                 "angle of repose in degrees (SAT item 1) = 90 must be 0 or more, below 90"},
        RangeRow{"ReposeAngleHuge", "SAT", 2, "30000", SEDIMENT,
                 {{"case.dat", "SAT 30 40 0 0 0 7 0.1 0", "SAT 30 30000 0 0 0 7 0.1 0"}},
                 "angle of repose in degrees (SAT item 2) = 30000 must be 0 or more, below 90"},
        RangeRow{"CohesiveFractionAboveOne", "CSD", 4, "5", COHESIVE,
                 {{"case.dat", "CSD 0.05 0.1 1.0 1.0", "CSD 0.05 0.1 1.0 5"}},
                 "cohesive fraction of the bed (CSD item 4) = 5 must be 0 to 1"},
        RangeRow{"ClayDensityAboveItsGrains", "CDI", 1, "600000", COHESIVE,
                 {{"case.dat", "CDI 600 600 600", "CDI 600000 600 600"}},
                 "initial dry density of a layer (CDI item 1) = 600000 must be at most 2650, the "
                 "density of its grains (YSP item 5 times the water's); it gives a porosity of "
                 "-225"},
        RangeRow{"FinalDensityAboveItsGrains", "CSC", 2, "1200000", COHESIVE,
                 {{"case.dat", "CSC 500 1200 800 24", "CSC 500 1200000 800 24"}},
                 "dry density (CSC item 2) = 1200000 must be at most 2650, the density of its "
                 "grains (YSP item 5 times the water's); it gives a porosity of -452"},
        RangeRow{"LayerDensity", "CDI", 2, "0", COHESIVE,
                 {{"case.dat", "CDI 600 600 600", "CDI 600 0 600"}},
                 "initial dry density of a layer (CDI item 2) = 0 must be above 0"},
        RangeRow{"FreshDensity", "CSC", 1, "0", COHESIVE,
                 {{"case.dat", "CSC 500 1200 800 24", "CSC 0 1200 800 24"}},
                 "dry density (CSC item 1) = 0 must be above 0"},
        // The final density lies above the other two: one of 0 or below is
        // refused by the order of the three.
        RangeRow{"FinalDensity", "CSC", 2, "0", COHESIVE,
                 {{"case.dat", "CSC 500 1200 800 24", "CSC 500 0 800 24"}},
                 "densC_e should be smaller than densC_f at record:CSC",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows for the side files read alongside case.dat. The error file is still case_ERR.DAT, but the
// line number checked counts lines of the edited side file, not of case.dat. TMP appears here for
// air temperature (-90 to 60) and in SedimentInput for water (0 to 100). The record check uses
// only the key, so the report text tells the two apart. Inputs such as 1e308 come back in the
// reports as 1e+308.
INSTANTIATE_TEST_SUITE_P(
    SideFiles, ValueRanges,
    ::testing::Values(
        // groundwater.txt.
        RangeRow{"Diffusion", "GHC", 2, "-20", VEGETATION,
                 {{"groundwater.txt", "GHC 1 20 20 0.3 0.02 2.0 0.5",
                   "GHC 1 -20 20 0.3 0.02 2.0 0.5"}},
                 "lateral diffusion coefficient (GHC item 2) = -20 must be 0 or more"},
        RangeRow{"ZoneZero", "GHC", 1, "0", VEGETATION,
                 {{"groundwater.txt", "GHC 1 20 20 0.3 0.02 2.0 0.5",
                   "GHC 0 20 20 0.3 0.02 2.0 0.5"}},
                 "groundwater zone (GHC item 1) = 0 must be 1 to 40"},
        RangeRow{"Fringe", "GHC", 4, "-0.3", VEGETATION,
                 {{"groundwater.txt", "GHC 1 20 20 0.3 0.02 2.0 0.5",
                   "GHC 1 20 20 -0.3 0.02 2.0 0.5"}},
                 "height of the capillary fringe (GHC item 4) = -0.3 must be 0 or more"},
        RangeRow{"Depth", "GHC", 6, "-2", VEGETATION,
                 {{"groundwater.txt", "GHC 1 20 20 0.3 0.02 2.0 0.5",
                   "GHC 1 20 20 0.3 0.02 -2 0.5"}},
                 "largest depth of the groundwater below the water surface (GHC item 6) = -2 "
                 "must be 0 or more"},
        // A zone beyond those of vegetation.txt is found once both files
        // are read: at no record of its own.
        RangeRow{"ZoneBeyond", "GHC", 1, "3", VEGETATION,
                 {{"groundwater.txt", "GHC 2 10 10 0.2 0.05 2.5 0.5",
                   "GHC 3 10 10 0.2 0.05 2.5 0.5"}},
                 "groundwater zone 3 of cross section 1 of river 1 (GHC item 1 of "
                 "groundwater.txt) is not one of the 2 groundwater zones of vegetation.txt",
                 false},
        // vegetation.txt.
        RangeRow{"Interval", "VPM", 1, "-1", VEGETATION,
                 {{"vegetation.txt", "VPM 1.0 10.0", "VPM -1 10.0"}},
                 "interval in days (VPM item 1) = -1 must be 0 to 1e+15"},
        RangeRow{"OutputInterval", "VPM", 2, "-10", VEGETATION,
                 {{"vegetation.txt", "VPM 1.0 10.0", "VPM 1.0 -10"}},
                 "interval in days (VPM item 2) = -10 must be 0 to 1e+15"},
        RangeRow{"LeveeKind", "LEV", 1, "-1", VEGETATION,
                 {{"vegetation.txt", "LEV 1", "LEV -1"}},
                 "kind planted on the levees (LEV item 1) = -1 must be 0 or more"},
        RangeRow{"InitialAge", "VIV", 2, "-3", VEGETATION,
                 {{"vegetation.txt", "VIV Willow 3.0 0.5 0.0 0.0", "VIV Willow -3 0.5 0.0 0.0"}},
                 "initial age in years (VIV item 2) = -3 must be 0 to 5000"},
        RangeRow{"InitialAgeHuge", "VIV", 2, "123456789", VEGETATION,
                 {{"vegetation.txt", "VIV Willow 3.0 0.5 0.0 0.0",
                   "VIV Willow 123456789 0.5 0.0 0.0"}},
                 "initial age in years (VIV item 2) = 123456789 must be 0 to 5000"},
        RangeRow{"PlantedDensityAboveOne", "VIV", 5, "5", VEGETATION,
                 {{"vegetation.txt", "VIV Cottonwood 0.0 0.0 5.0 1.0",
                   "VIV Cottonwood 0.0 0.0 5.0 5"}},
                 "planting density (VIV item 5) = 5 must be 1.01 or less"},
        RangeRow{"PlantedDensity", "VIV", 5, "0", VEGETATION,
                 {{"vegetation.txt", "VIV Cottonwood 0.0 0.0 5.0 1.0",
                   "VIV Cottonwood 0.0 0.0 5.0 0"}},
                 "planting density of a planted kind (VIV item 5) = 0 must be above 0"},
        RangeRow{"ReleaseDay", "MDY", 2, "400", VEGETATION,
                 {{"vegetation.txt", "MDY 135 175", "MDY 135 400"}},
                 "day of the year (MDY item 2) = 400 must be 1 to 366"},
        RangeRow{"ReleaseDayZero", "MDY", 1, "0", VEGETATION,
                 {{"vegetation.txt", "MDY 135 175", "MDY 0 175"}},
                 "day of the year (MDY item 1) = 0 must be 1 to 366"},
        RangeRow{"ReleaseWindow", "MDD", 3, "-30", VEGETATION,
                 {{"vegetation.txt", "MDD 100 5 30", "MDD 100 5 -30"}},
                 "length of the release window in days (MDD item 3) = -30 must be 0 to 1e+15"},
        RangeRow{"HeightGrowth", "GST", 2, "-0.01", VEGETATION,
                 {{"vegetation.txt",
                   "GST 0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01",
                   "GST 0 -0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01"}},
                 "monthly growth rate (GST item 2) = -0.01 must be 0 to 1e+15"},
        RangeRow{"HeightGrowthHuge", "GST", 3, "1e308", VEGETATION,
                 {{"vegetation.txt",
                   "GST 0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01",
                   "GST 0 0.01 1e308 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01"}},
                 "monthly growth rate (GST item 3) = 1e+308 must be 0 to 1e+15"},
        RangeRow{"RootGrowthHuge", "GRT", 2, "-1e308", VEGETATION,
                 {{"vegetation.txt",
                   "GRT 0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01",
                   "GRT 0 -1e308 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01"}},
                 "monthly growth rate (GRT item 2) = -1e+308 must be 0 to 1e+15"},
        RangeRow{"PlantHeight", "GSM", 1, "-3", VEGETATION,
                 {{"vegetation.txt", "GSM 3.0", "GSM -3"}},
                 "plant height (GSM item 1) = -3 must be 0 to 1e+15"},
        RangeRow{"DrowningDays", "DTM", 2, "-10", VEGETATION,
                 {{"vegetation.txt", "DTM 0 10 0.5", "DTM 0 -10 0.5"}},
                 "days under water tolerated (DTM item 2) = -10 must be 0 to 1e+15"},
        RangeRow{"ScourOrder", "SVC", 1, "0.1", VEGETATION,
                 {{"vegetation.txt", "SVC 2 3.0", "SVC 0.1 3.0"}},
                 "age (SVC item 1) = 0.1 must not be below the previous row's 0.25"},
        RangeRow{"DryingOrder", "YWT", 1, "-0.1", VEGETATION,
                 {{"vegetation.txt", "YWT 0.1 1.0 2.0", "YWT -0.1 1.0 2.0"}},
                 "rate of fall of the water level (YWT item 1) = -0.1 must not be below the "
                 "previous row's 0"},
        // temperature.txt.
        RangeRow{"BelowAbsoluteZero", "TMP", 2, "-500", VEGETATION,
                 {{"temperature.txt", "TMP 0.0 9.00", "TMP 0.0 -500"}},
                 "air temperature in degrees C (TMP item 2) = -500 must be -90 to 60"},
        RangeRow{"AirTemperatureHuge", "TMP", 2, "1e30", VEGETATION,
                 {{"temperature.txt", "TMP 120.0 10.18", "TMP 120.0 1e30"}},
                 "air temperature in degrees C (TMP item 2) = 1e+30 must be -90 to 60"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A file of a fixture cut short: its first `keep` lines, then `tail` (a
// piece of a line, or nothing).
struct CutFile {
    // Used like RangeRow::name: in the test's name, the scratch folder's name and PrintTo.
    const char* name;
    // Folder under the source root whose top-level regular files are staged.
    const char* fixture;
    // The one file cut; the run still starts from case.dat.
    const char* file;
    // Exact whole-line match. When no line matches, the test stops at a fatal assertion before
    // running anything.
    std::string last_kept;  // the first line equal to this is the last one kept
    // Written straight after the kept lines with nothing added between, so a piece of a line such
    // as "TM" becomes the end of the file.
    std::string tail;
    // Also searched on the screen. Its first '#' stands for the number of the last kept line,
    // filled in right-aligned in 7 columns.
    std::string report;     // in the error file
};

// As for RangeRow, a failing row shows its name.
void PrintTo(const CutFile& c, std::ostream* os) { *os << c.name; }

// Parameterised fixture for the Files instantiation; it holds no state of its own.
class CutFiles : public ::testing::TestWithParam<CutFile> {};

}  // namespace

// A file that ends where a record is due names the record and the end of
// the file after its last line; a file cut off in a line names that line.
TEST_P(CutFiles, NameTheRecordDueAtTheEnd) {
    // Stages the fixture and cuts one file after its last kept line, then expects exit status 1
    // with the report both on screen and in the error file. Unlike ValueRanges it checks no
    // closing banner and no record header.
    const CutFile& c = GetParam();
    const auto dir = scratch_dir(std::string("cut_") + c.name);
    const fs::path from = fs::path(ZEPHRA_SOURCE_DIR) / c.fixture;
    // Copies as stage does: top-level regular files only, into a folder named after the row.
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    std::vector<std::string> lines = read_lines(dir / c.file);
    std::size_t k = 0;
    while (k < lines.size() && lines[k] != c.last_kept) ++k;
    // Fatal: without the line the file would stay whole, and the run would show nothing about a
    // cut.
    ASSERT_LT(k, lines.size());
    // Keeps indices 0 to k, so the file has k + 1 lines and ends with the matched one.
    lines.resize(k + 1);
    std::ofstream(dir / c.file) << join_lines(lines) << c.tail;

    const RunResult r = run_zephra(dir, "-e case.dat");
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    const std::string err = read_text(dir / "case_ERR.DAT");
    // The report names the last line of the file when it ends there.
    std::string report = c.report;
    // Only the first '#' is filled. Reports without one, such as TemperatureCutInALine's, are
    // searched as they stand.
    const std::size_t at = report.find("#");
    if (at != std::string::npos) {
        // k + 1 is the last kept line's one-based number: a match at index 40 turns "after line#"
        // into "after line     41".
        std::string n = std::to_string(k + 1);
        report.replace(at, 1, std::string(7 - n.size(), ' ') + n);
    }
    EXPECT_NE(err.find(report), std::string::npos) << err;
    // The same text must reach the screen as well.
    EXPECT_NE(r.screen.find(report), std::string::npos) << r.screen;
    // Not reached after a fatal failure, which leaves the folder behind.
    fs::remove_all(dir);
}

// Each row keeps a file up to a line after which the reader expects the record named in its
// report. NoRoughness, for example, stops case.dat at the XSP line, so XRH is due, and the end of
// the file is reported after that line's number.
INSTANTIATE_TEST_SUITE_P(
    Files, CutFiles,
    ::testing::Values(
        // The temperatures of the last river are missing: the bed's
        // gradation records are counted up to them.
        CutFile{"NoTemperatures", SEDIMENT, "case.dat", "BPL 0.5 0.3 0.2", "",
                "  Expecting record TMP - found the end of the file\n  after line#\n"},
        CutFile{"NoRoughness", UNIFORM, "case.dat", "XSP 0 104.000 4 100.000 24 100.000 28 104.000",
                "", "  Expecting record XRH - found the end of the file\n  after line#\n"},
        CutFile{"NoSecondSediment", SEDIMENT, "case.dat", "RPL 20 30 50", "",
                "  Expecting record USB - found the end of the file\n  after line#\n"},
        CutFile{"NoGroundwaterRow", VEGETATION, "groundwater.txt", "GHC 1 20 20 0.3 0.02 2.0 0.5",
                "", "  Expecting record GHC - found the end of the file\n  after line#\n"},
        CutFile{"NoGrowthLimit", VEGETATION, "vegetation.txt",
                "GST 0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01", "",
                "Expecting record GSM - found the end of the file after line#"},
        // Cut off in its last line: the piece left is no record.
        CutFile{"TemperatureCutInALine", VEGETATION, "temperature.txt", "TMP 2880.0 17.49", "TM",
                "Expecting record END - found: TM"}),
    [](const auto& info) { return std::string(info.param.name); });
