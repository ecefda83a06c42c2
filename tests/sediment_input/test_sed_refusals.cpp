// What the sediment input refuses, each with its report, and the edges of
// the fraction-sum bands; the refusals through the program end with a
// non-zero exit and the report in the error file.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "e2e/run_util.hpp"
#include "model/model_state.hpp"
#include "sed_case_fixture.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace {

using namespace zephra;
using zephra_test::SedCase;

// A change of the case: the first line equal to `old` (searched from the
// line `after`, when given) becomes `repl`.
struct Change {
    // Some refusals below give repl as several records joined by newlines, others give it as empty
    // text.
    std::string old, repl;
    std::string after = {};  // the change is made after this text (empty: from the top)
};

// One refused case: name becomes the test's name through the generator at the end of the
// instantiation, so each must be unique and a valid identifier; report is looked for as a
// substring of the text refused() returns.
struct Refusal {
    const char* name;
    // Applied in list order, so a later change searches text the earlier ones have already
    // altered.
    std::vector<Change> changes;
    const char* report;
};

// " 1 2 ... n".
std::string numbers(int n) {
    std::string t;
    for (int k = 1; k <= n; ++k) t += " " + std::to_string(k);
    return t;
}

// Builds n records, each of the key, the index k and tail, joined by newlines with none before the
// first; rows("USS", 2, "0 0.2 0.3 0.5") gives "USS 00 0.2 0.3 0.5\nUSS 10 0.2 0.3 0.5", so a tail
// starting with "0" makes the first item 0, 10, 20 and so on, ascending.
std::string rows(const std::string& key, int n, const std::string& tail) {
    std::string t;
    for (int k = 0; k < n; ++k) t += (k ? "\n" : "") + key + " " + std::to_string(k) + tail;
    return t;
}

// Fixture that edits the stored case with the parameter's changes before reading it.
class SedRefusals : public SedCase, public ::testing::WithParamInterface<Refusal> {
protected:
    void apply(const std::vector<Change>& changes) {
        // With no anchor the search starts at 0; otherwise it starts where find locates the anchor
        // text, so a record that occurs more than once can be reached past its first occurrence.
        for (const Change& c : changes)
            replace(c.old, c.repl, c.after.empty() ? 0 : find(c.after));
    }
};

TEST_P(SedRefusals, EndTheRunWithTheirReport) {
    // The changes must be made before refused() reads the case, since it reads the edited text.
    apply(GetParam().changes);
    const std::string text = refused();
    // The report is matched as a substring anywhere in the refusal text, so a report may be a
    // prefix of the full message, such as "Error at record: ".
    EXPECT_NE(text.find(GetParam().report), std::string::npos)
        << "expected \"" << GetParam().report << "\" in:\n"
        << text;
}

// The case's first BPL record, with fractions 0, 50 and 50 summing to 100; it is shared by the bed
// refusals and the band edges.
const std::string kBpl1 = "BPL 0 50 50";

// Each value's name is also its test name, through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Input, SedRefusals,
    ::testing::Values(
        // General records.
        Refusal{"YstWithSixItems", {{"YST 3 1.0 2 10 0.1 10.0 3", "YST 3 1.0 2 10 0.1 10.0"}},
                "Error at record: "},
        Refusal{"OneLayer", {{"YST 3 1.0 2 10 0.1 10.0 3", "YST 1 1.0 2 10 0.1 10.0 1"}},
                "cannot enter less than 2 bed layers, line:"},
        Refusal{"ClassesNotAscending", {{"YSG 0.125 0.25 2000", "YSG 0.03 0.05 2000"}},
                "size classes must be given in ascending order of diameter, record: YSG"},
        // A class record out of place is counted as a class but not met.
        Refusal{"MissingClass", {{"USB 0", "YSG 1 2 0\nUSB 0"}}, "Expecting record YSG - found:"},
        Refusal{"EndWithItem", {{"END", "END 1"}}, "Error at record END at line:"},
        // Upstream records.
        Refusal{"UpstreamTypeSix", {{"USB 3", "USB 6"}},
                "Improper sediment boundary condition in record USB, river"},
        Refusal{"GradationNotAdding", {{"USS 1.0 30 30 40", "USS 1.0 10 10 30"}},
                "Improper fraction designation in record USS, line:"},
        Refusal{"GradationDischargesDescending", {{"USS 50.0 0.2 0.3 0.5", "USS 0.5 0.2 0.3 0.5"}},
                "discharges must be given in ascending order, record: USS"},
        Refusal{"GradationRow101",
                {{"USS 1.0 30 30 40", rows("USS", 101, "0 0.2 0.3 0.5")},
                 {"USS 50.0 0.2 0.3 0.5", ""}},
                "ERROR: too many USS records limit number of USS records to          100  for "
                "each river"},
        Refusal{"LoadTableMissing", {{"US3 0.0 0.0", ""}, {"US3 10.0 100.0", ""},
                                     {"US3 50.0 2000.0", ""}},
                "Expecting record US3 - Found:"},
        // Lateral records.
        Refusal{"LateralCount", {{"LNS 3", "LNS 2"}},
                "Sediment lateral incoming number is not the same as the flow lateral number"},
        Refusal{"LateralPlace", {{"LSL 300 200 2", "LSL 300 200.000001 2"}},
                "Sediment lateral incoming location is not the same as the flow: record LSL "
                "line:"},
        Refusal{"LateralTypeOne", {{"LSL 300 200 2", "LSL 300 200 1"}, {"LS2 10 1.5", ""},
                                   {"LSS 0 0.3 0.3 0.4", ""}},
                "ERROR in: read_sed:  no such lateral inflow input allowed, line ="},
        Refusal{"LateralFractionsAt103", {{"LSS 0 0.3 0.3 0.4", "LSS 0 50 50 3"}},
                "Incoming sediment fractions do not add up to 100 or 1, record: LSS, line: "},
        Refusal{"LateralDischargesDescending", {{"LSS 2 20 30 50", "LSS -2 20 30 50"}},
                "discharges must be given in ascending order, record: LSS"},
        Refusal{"Ls4TimesNotIncreasing", {{"LS4 2 10", "LS4 0 10"}},
                "please input time in ascending order, record: LS4, line:"},
        Refusal{"Ls5EqualTimes", {{"LS5 2 2 4 6", "LS5 0 2 4 6"}},
                "please input time in ascending order, record: LS5, line:"},
        Refusal{"Ls3Row101", {{"LS3 2 50", rows("LS3", 100, "1 50")}},
                "ERROR: too many LS3 records limit number of LS3 records to          100  for "
                "each river, line:"},
        // Initial bed.
        Refusal{"BttBeyondTheWorkTable",
                {{"YST 3 1.0 2 10 0.1 10.0 3", "YST 62 1.0 2 10 0.1 10.0 62"},
                 {"BTT 0.5 1.0", "BTT" + numbers(61)}},
                "too many values in BTT record, at most 60 values per record"},
        Refusal{"BedFractionsAt105", {{kBpl1, "BPL 5 50 50"}},
                "Bed sediment fractions do not add up to 100 or 1, record: BPL, line: "},
        Refusal{"BedValueUnreadable", {{kBpl1, "BPL 0 5x0 50"}},
                "Error at record BPL Could not read line:"},
        Refusal{"BedRecordMissing", {{kBpl1, ""}}, "wrong number of BPL records, line:"},
        Refusal{"BedSectionZero", {{"BP2 400 0", "BP1 0 5"}}, "Error at record: "},
        Refusal{"BedSectionBeyondRiver", {{"BP2 400 0", "BP1 1 6"}}, "Error at record: "},
        Refusal{"BedSectionTwice", {{"BP2 400 0", "BP1 5 5"}},
                "two entries of BP1 records have the same location, line:"},
        Refusal{"BedLocationTwice", {{"BP2 400 0", "BP2 400\nBP2 400"}},
                "two entries of BP2 records have the same location, line:"},
        Refusal{"NoGradationHeader", {{"BP0", "BPX"}}, "Expecting record BP0 or BP1 or BP2"},
        Refusal{"NoTemperatureAfterTheBed", {{"TMP 0 18", ""}},
                "  Expecting record TMP - found the end of the file\n  after line"},
        // One gradation record too many passes the count of two entries and
        // is met where the temperatures are due.
        Refusal{"ExtraGradationRecord", {{"TMP 0 18", "BPL 0.5 0.3 0.2\nTMP 0 18"}},
                "Expecting record TMP - Found:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sums of fraction rows at the edges of their bands: the single-precision
// bounds around 1 and the exact bounds around 100, all excluded.
struct BandEdge {
    const char* name;
    std::string old, repl;
    // True when the changed case must read through, false when it must be refused.
    bool accepted;
};

class FractionBands : public SedCase, public ::testing::WithParamInterface<BandEdge> {};

// Accepted rows pass by reading without a stop; refused rows compare no report text, only what
// refused() itself checks.
TEST_P(FractionBands, AcceptOrRefuse) {
    replace(GetParam().old, GetParam().repl);
    if (GetParam().accepted) {
        read_case();
        // Reached only if read_case returned, so it marks the accepted path.
        EXPECT_TRUE(true);
    } else {
        // The result is discarded: here only the refusal matters, not its wording.
        refused();
    }
}

// From the edges below, the upstream sums have a band of 2 either side of 1 or 100 (0.98, 1.02 and
// 98 refused; 0.9801 and 101.99 accepted).
const std::string kUss = "USS 1.0 30 30 40";
// Lateral sums have a band of 3 (0.97, 1.03 and 97 refused; 0.9701 and 102.99 accepted).
const std::string kLss = "LSS 0 0.3 0.3 0.4";

INSTANTIATE_TEST_SUITE_P(
    Edges, FractionBands,
    ::testing::Values(BandEdge{"Bed095", kBpl1, "BPL 0.95 0 0", true},
                      BandEdge{"Bed105", kBpl1, "BPL 1.05 0 0", false},
                      BandEdge{"Bed0949", kBpl1, "BPL 0.9499 0 0", false},
                      BandEdge{"Bed10499", kBpl1, "BPL 1.0499 0 0", true},
                      BandEdge{"Bed95", kBpl1, "BPL 95 0 0", false},
                      BandEdge{"Bed9501", kBpl1, "BPL 95.01 0 0", true},
                      BandEdge{"Bed105Percent", kBpl1, "BPL 105 0 0", false},
                      BandEdge{"Upstream098", kUss, "USS 1.0 0.98 0 0", false},
                      BandEdge{"Upstream09801", kUss, "USS 1.0 0.9801 0 0", true},
                      BandEdge{"Upstream102", kUss, "USS 1.0 1.02 0 0", false},
                      BandEdge{"Upstream98", kUss, "USS 1.0 98 0 0", false},
                      BandEdge{"Upstream10199", kUss, "USS 1.0 101.99 0 0", true},
                      BandEdge{"Lateral097", kLss, "LSS 0 0.97 0 0", false},
                      BandEdge{"Lateral09701", kLss, "LSS 0 0.9701 0 0", true},
                      BandEdge{"Lateral103", kLss, "LSS 0 1.03 0 0", false},
                      BandEdge{"Lateral97", kLss, "LSS 0 97 0 0", false},
                      BandEdge{"Lateral10299", kLss, "LSS 0 102.99 0 0", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A row accepted inside its band is scaled to sum 1.
TEST_F(SedCase, RowsInsideTheBandAreScaled) {
    // 0.3 + 0.3 + 0.39 = 0.99 lies inside the upstream band, so the row is kept and divided by
    // 0.99.
    replace(kUss, "USS 1.0 0.3 0.3 0.39");
    // 0 + 48 + 49 = 97 lies inside the bed band around 100, so each fraction is divided by 97.
    replace(kBpl1, "BPL 0 48 49");
    read_case();
    // The third class becomes 0.39 / 0.99, about 0.3939, checked to 1e-15.
    EXPECT_NEAR(state().pised(1, 3, 1), 0.39 / 0.99, 1e-15);
    // The third bed fraction becomes 49 / 97, about 0.5052.
    EXPECT_NEAR(state().pnn_mass(3, 1, 1, 3), 49.0 / 97.0, 1e-15);
}

// A failed allocation of the reader ends the run, naming the array.
TEST_F(SedCase, FailedAllocationIsFatal) {
    // The allocator throws at once, so the reader's stop is taken on its first call; the name
    // given here, ptmp, is what the report must carry.
    zephra_test::expect_stop(
        [] { sed_input::allocate_or_stop("ptmp", [] { throw std::bad_alloc(); }); });
    // The error lines are joined before the search, so the report may span lines.
    EXPECT_NE(zephra_test::join_lines(errors()).find("ERROR in: read_sed: ERROR allocating memory for ptmp array"),
              std::string::npos);
}

// Echo rows of more than 50 values go on in the columns of the first value.
TEST_F(SedCase, LongEchoRowsContinue) {
    // Builds a USS record of the 60 values 1 to 60, kept also as numbers in v for echo_row.
    std::string line = "USS";
    std::vector<double> v;
    for (int k = 1; k <= 60; ++k) {
        line += " " + std::to_string(k);
        v.push_back(k);
    }
    input(line + "\n");
    auto rd = reader();
    // Positions the reader on the USS line so that echo_row has a current record to echo.
    rd.next();
    sed_input::echo_row(rd, "f12.4", v);
    const auto e = echo();
    ASSERT_EQ(e.size(), 2u);
    // The first row holds 15 columns of prefix and 50 values of width 12 (f12.4): 15 + 600 = 615
    // characters.
    EXPECT_EQ(e[0].size(), 15u + 50u * 12u);
    // The last 10 values, 51 to 60, continue on a second row indented by 15 spaces, so they line
    // up under the first value.
    EXPECT_EQ(e[1], std::string(15, ' ') + fio::format("(10f12.4)", std::vector<double>(
                                                                           v.begin() + 50, v.end())));
}

// Through the program: the case reads through and runs to its end; a
// refused record ends the run with its report in the error file.
TEST(SedProgram, CaseReadsThroughAndRefusalsExitNonZero) {
    // A fresh scratch directory per run; it is removed at the end.
    const auto dir = zephra_test::scratch_dir("sed_program");
    auto lines = zephra_test::sediment_case_lines();
    std::ofstream(dir / "case.dat") << zephra_test::join_lines(lines);
    // The program names its echo and error files from the input's stem, as case_OUT.DAT here and
    // bad_ERR.DAT below.
    auto r = zephra_test::run_zephra(dir, "case.dat");
    EXPECT_EQ(r.exit_status, 0);
    const std::string echo = zephra_test::read_text(dir / "case_OUT.DAT");
    EXPECT_NE(echo.find("END OF SEDIMENT INPUT"), std::string::npos);
    EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos);

    // Every record equal to "USB 0" gets the boundary type 9; the report below expects river 2 to
    // be named.
    for (auto& l : lines)
        if (l == "USB 0") l = "USB 9";
    std::ofstream(dir / "bad.dat") << zephra_test::join_lines(lines);
    r = zephra_test::run_zephra(dir, "bad.dat");
    // A refusal must end the run with status 1, while a complete read gives 0.
    EXPECT_EQ(r.exit_status, 1);
    const std::string err = zephra_test::read_text(dir / "bad_ERR.DAT");
    EXPECT_NE(err.find("ERROR in: read_sed:  Improper sediment boundary condition in record USB, "
                       "river            2 , line:"),
              std::string::npos)
        << err;
    // Besides the record's report, the error file must carry the termination line written when the
    // run stops.
    EXPECT_NE(err.find("....TERMINATING PROGRAM...."), std::string::npos);
    // Only EXPECT checks come before it, so a failed check still reaches this line and clears the
    // directory.
    std::filesystem::remove_all(dir);
}

}  // namespace
