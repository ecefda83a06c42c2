// Inputs the records accept, run through the program: a sediment input
// that ends without END, lines with blanks past column 500 and a dam that
// never breaches whatever its rate type.  Each runs to its normal end;
// where an equivalent input exists, its result files are the same to the
// byte.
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

}  // namespace

// Mended: the end of the input counts as END for the sediment records too
// (the count of the line before it was taken as END's).
TEST(AcceptedInput, SedimentInputWithoutEndRunsAsWithEnd) {
    auto lines = case_lines("sediment_input");
    ASSERT_EQ(lines.back(), "END");
    const Outcome with_end = run_lines(lines, "with_end");
    lines.pop_back();
    const Outcome without = run_lines(lines, "without_end");
    expect_normal_end(with_end);
    expect_normal_end(without);
    expect_same_files(with_end, without);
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
    expect_normal_end(plain);
    expect_normal_end(long_lines);
    expect_same_files(plain, long_lines);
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
    expect_normal_end(timed);
    expect_normal_end(untimed);
    expect_same_files(timed, untimed, false);
}
