// Inputs the records accept, run through the program: a sediment input
// that ends without END, lines with blanks past column 500, a dam that
// never breaches whatever its rate type, and cohesive settling tables with
// equal concentrations or no settling at all.  Each runs to its normal
// end; where an equivalent input exists, its result files are the same to
// the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> case_lines(const std::string& name) {
    return read_lines(fs::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name / "case.dat");
}

// Lines of the case with whole lines replaced (old text, new text; every
// line equal to the old text).
std::vector<std::string> edited(std::vector<std::string> lines,
                                const std::map<std::string, std::string>& replace) {
    for (auto& l : lines) {
        const auto it = replace.find(l);
        if (it != replace.end()) l = it->second;
    }
    return lines;
}

struct Outcome {
    RunResult result;
    // Every file the run wrote, by name, without the lines of the date and
    // time of the run.
    std::map<std::string, std::vector<std::string>> files;
};

Outcome run_lines(const std::vector<std::string>& lines, const std::string& name) {
    const auto dir = scratch_dir("accepted_" + name);
    {
        std::ofstream out(dir / "case.dat");
        for (const auto& l : lines) out << l << "\n";
    }
    Outcome o;
    o.result = run_zephra(dir, "-e case.dat");
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file == "case.dat" || entry.path().extension() == ".png") continue;
        std::vector<std::string> kept;
        for (const auto& l : read_lines(entry.path())) {
            if (l.find("Simulation Time =") != std::string::npos ||
                l.find("Simulation Date =") != std::string::npos ||
                l.find("Time of simulation") != std::string::npos ||
                l.find("Last Edited Time") != std::string::npos)
                continue;
            kept.push_back(l);
        }
        o.files[file] = kept;
    }
    fs::remove_all(dir);
    return o;
}

void expect_normal_end(const Outcome& o) {
    EXPECT_EQ(o.result.exit_status, 0) << o.result.screen;
    EXPECT_NE(o.result.screen.find("NORMAL TERMINATION"), std::string::npos) << o.result.screen;
    ASSERT_EQ(o.files.count("case_ERR.DAT"), 1u);
    EXPECT_EQ(o.files.at("case_ERR.DAT"), (std::vector<std::string>{"Error file", "=========="}));
}

// The same files with the same lines; the echo file too unless told.
void expect_same_files(const Outcome& a, const Outcome& b, bool with_echo = true) {
    ASSERT_EQ(a.files.size(), b.files.size());
    for (const auto& [name, lines] : a.files) {
        if (!with_echo && name == "case_OUT.DAT") continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(b.files.count(name), 1u);
        EXPECT_TRUE(lines == b.files.at(name)) << "files differ";
    }
}

// Both runs end normally and write the same files (the echo file too
// unless told).
void expect_alike(const Outcome& a, const Outcome& b, bool with_echo = true) {
    expect_normal_end(a);
    expect_normal_end(b);
    expect_same_files(a, b, with_echo);
}

}  // namespace

// Mended: the end of the input counts as END for the sediment records too
// (the count of the line before it was taken as END's).
TEST(AcceptedInput, SedimentInputWithoutEndRunsAsWithEnd) {
    auto lines = case_lines("sediment_input");
    ASSERT_EQ(lines.back(), "END");
    const Outcome with_end = run_lines(lines, "with_end");
    lines.pop_back();
    const Outcome without = run_lines(lines, "without_end");
    expect_alike(with_end, without);
}

// An XIN water surface below its section's lowest point changes nothing
// where no run starts from it: a steady run does not take it for the flow
// (its results are those of the case as given), and an unsteady section
// given no discharge (up to 1e-10) keeps the start-time profile (the lake
// at rest runs as given).
TEST(AcceptedInput, AnXinSurfaceBelowItsSectionChangesNothingWhereNoRunStartsFromIt) {
    const auto steady = case_lines("steady_flow_uniform");
    const Outcome as_given = run_lines(steady, "steady_as_given");
    const Outcome below =
        run_lines(edited(steady, {{"XIN U002 104.9000 0.0", "XIN U002 103.0 50.0"}}), "steady_below");
    expect_normal_end(below);
    expect_same_files(as_given, below, false);

    const auto lake = case_lines("unsteady_lake");
    const Outcome lake_as_given = run_lines(lake, "lake_as_given");
    const Outcome lake_below =
        run_lines(edited(lake, {{"XIN L1 10.0 0.0", "XIN L1 4.0 1e-10"}}), "lake_below");
    expect_normal_end(lake_below);
    expect_same_files(lake_as_given, lake_below, false);
}

// Mended: a line is read in its columns 1 to 500, so blanks and TABs past
// them change nothing.
TEST(AcceptedInput, BlanksPastColumn500ChangeNothing) {
    const auto lines = case_lines("unsteady_uniform");
    std::vector<std::string> padded = lines;
    for (auto& l : padded)
        if (l.rfind("XRH", 0) == 0 || l.rfind("YDT", 0) == 0 || l.rfind("*", 0) == 0)
            l += std::string(520 - l.size(), ' ') + "\t  ";
    const Outcome plain = run_lines(lines, "plain");
    const Outcome long_lines = run_lines(padded, "long_lines");
    expect_alike(plain, long_lines);
}

// Mended: a comma right after the key separates it like a blank (it was
// read as a null first item: "UFB,2" gave the type 0).  Every record of a
// flow and sediment input with its key so separated reads as before.
TEST(AcceptedInput, CommaAfterTheKeyReadsAsABlank) {
    const auto lines = case_lines("sediment_input");
    std::vector<std::string> commas = lines;
    int changed = 0;
    for (auto& l : commas) {
        if (l.size() < 5 || l[0] == '*' || l[0] == '!' || l.rfind("COM", 0) == 0 || l[3] != ' ')
            continue;
        l[3] = ',';
        ++changed;
    }
    ASSERT_GT(changed, 50);
    const Outcome plain = run_lines(lines, "key_blank");
    const Outcome comma = run_lines(commas, "key_comma");
    expect_alike(plain, comma, false);
    // The echo shows values, but the title as written.
    const auto& a = plain.files.at("case_OUT.DAT");
    const auto& b = comma.files.at("case_OUT.DAT");
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].find("   YTT ") == std::string::npos) {
            EXPECT_EQ(a[k], b[k]);
        }
}

// Mended: a dam that never breaches (mechanism 0) takes any rate type; with
// one other than 1, 2 or 3 it has neither IBT nor IBS, and its results are
// those of the same dam with a rate type and formation time.
TEST(AcceptedInput, DamThatNeverBreachesTakesAnyRateType) {
    const std::string i13 = "I13 10.0 106.0 111.0 1.0 1.0 1.0 3 0.5 0.0 1";
    const auto lines = case_lines("unsteady_dam_breach");
    const Outcome timed =
        run_lines(edited(lines, {{i13, "I13 10.0 106.0 111.0 1.0 1.0 1.0 0 0.5 0.0 1"}}),
                  "dam_rate_1");
    const Outcome untimed =
        run_lines(edited(lines, {{i13, "I13 10.0 106.0 111.0 1.0 1.0 1.0 0 0.5 0.0 0"},
                                 {"IBT 1.0", "* no growth"}}),
                  "dam_rate_0");
    expect_alike(timed, untimed, false);
}

// Mended: the settling computation uses every table the CF0 and CF1
// records give: two equal concentrations (never interpolated between) and
// the all-zero table of CF0 99 (no settling of the cohesive classes) run
// to the end, where they stopped at the first sediment sub-step.
TEST(AcceptedInput, CohesiveSettlingTablesRunToTheEnd) {
    const std::string river1 =
        "CS1 1 5\nCSD 0.1 0.2 1.0 0.5\nCSD 0.1 0.3 1.0 1.0\n"
        "CE0\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\nCER 0.1 2 0.5 4\n"
        "CER 0.2 2 0.6 4\nCF1 0.5 0.02 0.5 0.1 20 0.3 20 0.05\nCSC 500 1600 1000 24\n"
        "CDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 300 400 500\nCDI 310 410 510";
    const std::string river2 =
        "CSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\nCSD 0.1 0.2 1 0.5\n"
        "CSD 0.1 0.2 1 0.5\nCE2 400 0\nCER 1 2 3 4 5 6 7 8\nCER 1 2 3 4 5 6 7 8\n"
        "CF0 99\nCSC 500 1600 1000 12\nCD0\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3\nCDI 1 2 3";
    auto lines = case_lines("sediment_input");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& l = lines[k];
        if (l == "YSG 0.0625 0.125 0") l = "YSG 0.004 0.03 0";  // a fine class
        else if (l == "RST 100") l = river1 + "\nRST 100";
        else if (l == "SA0") lines[k + 5] += "\n" + river2;
    }
    const Outcome o = run_lines(lines, "settling_tables");
    expect_normal_end(o);
    // No field of a result file is Inf or NaN.
    for (const auto& [name, text] : o.files) {
        if (name == "case_OUT.DAT") continue;  // the echo of the input
        for (const auto& l : text) {
            ASSERT_EQ(l.find("NaN"), std::string::npos) << name << ": " << l;
            ASSERT_EQ(l.find("Inf"), std::string::npos) << name << ": " << l;
        }
    }
}
