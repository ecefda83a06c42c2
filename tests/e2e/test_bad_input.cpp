// Hostile inputs: values the arithmetic cannot carry, runs that would never
// end, reports that must reach the error file, and sizes beyond the
// machine's memory.  Each ends with a non-zero exit status, its report in
// the error file, and no Inf or NaN in a result file.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

struct BadCase {
    const char* name;
    const char* base;  // case under tests/cases/
    // Whole lines replaced (line number from 1, new text).
    std::map<int, std::string> lines;
    const char* error_line;  // expected in the error file
    const char* screen = "";  // expected on the screen, when given
};

std::string staged_text(const BadCase& c) {
    const auto lines = read_lines(fs::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / c.base /
                                  "case.dat");
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto it = c.lines.find(static_cast<int>(k) + 1);
        text += (it == c.lines.end() ? lines[k] : it->second) + "\n";
    }
    return text;
}

void expect_fatal_end(const fs::path& dir, const RunResult& r, const BadCase& c) {
    EXPECT_EQ(r.exit_status, 1) << r.screen;
    EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
    const std::string err = read_text(dir / "case_ERR.DAT");
    EXPECT_NE(err.find(c.error_line), std::string::npos) << err;
    const auto err_lines = split_lines(err);
    ASSERT_FALSE(err_lines.empty());
    EXPECT_EQ(err_lines.back(), " ....TERMINATING PROGRAM....");
    EXPECT_NE(r.screen.find(c.screen), std::string::npos) << r.screen;
    for (const char* result : {"case_OUT_Profile.DAT", "case_HEC_RAS_GEOMETRY.g01"}) {
        if (!fs::exists(dir / result)) continue;
        const std::string text = read_text(dir / result);
        EXPECT_EQ(text.find("Inf"), std::string::npos) << result;
        EXPECT_EQ(text.find("NaN"), std::string::npos) << result;
    }
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

}  // namespace

TEST_P(BadInput, EndsWithItsReportInTheErrorFile) {
    const BadCase& c = GetParam();
    const auto dir = scratch_dir(std::string("bad_") + c.name);
    std::ofstream(dir / "case.dat") << staged_text(c);
    const RunResult r = run_zephra(dir, "-e case.dat");
    expect_fatal_end(dir, r, c);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        // Values the arithmetic cannot carry: refused at input, or caught
        // after the step that made them.
        BadCase{"elevation", "unsteady_uniform", {{36, "XSP 0 104.000 4 1e300 24 100.000 28 104.000"}},
                "ERROR: value beyond +-1e15 in record XSP, line:"},
        BadCase{"location", "unsteady_uniform", {{8, "YSL 2 0 0.0001 0.6 1e300 1 1 1"}},
                "ERROR: value beyond +-1e15 in record XST, line:"},
        BadCase{"exponent", "unsteady_wave", {{19, "D09 0.049655 1e30 100.0"}},
                "power-law exponent (D09 item 2) too large or too small"},
        BadCase{"discharge", "unsteady_uniform", {{13, "U02 0.0 1e300"}},
                "the solution is not finite after the initial flow (time step 0): discharge"},
        // Runs that would never end.
        BadCase{"end_time", "unsteady_uniform", {{10, "YTM 1e30 0 0.0 0.0 1 2026 1 1 0.0"}},
                "more than 1e9 time steps"},
        BadCase{"start_time", "unsteady_uniform", {{10, "YTM 2.0 0 0.0 -1e30 1 2026 1 1 0.0"}},
                "more than 1e9 time steps"},
        BadCase{"step_lost", "unsteady_uniform", {{10, "YTM 1.00000000000001e17 0 0.0 1e17 1 2026 1 1 0.0"}},
                "time step too small to advance the model time, record YDT in line 11"},
        // Reports of the input syntax reach the error file too, and the
        // screen keeps its text.
        BadCase{"hash", "unsteady_uniform", {{25, "XFL 0.1 # 0.3"}},
                "ERROR in line      25   found", "ERROR in line      25   found"},
        BadCase{"empty_line", "unsteady_uniform", {{25, ""}}, "Empty line found",
                "Empty line found"},
        BadCase{"item_count", "unsteady_uniform", {{8, "YSL 2 0 0.0001 0.6 1.0 1 1"}},
                "- found:   7 data items in line and expecting    8 data items."},
        BadCase{"ds_type", "unsteady_uniform", {{15, "DFB 7"}},
                "d/s b.c. not available. exiting... river 1, record DFB, line 15",
                " d/s b.c. not available. exiting..."},
        BadCase{"later_inf", "rating_two_rivers", {{58, "INF -5"}},
                "negative count in record INF, line:\n             58.0000"},
        // A Manning n of 0 or below, which the conveyance would take as
        // 0.01: refused at its record, naming the zone and the section.
        BadCase{"manning", "unsteady_uniform", {{30, "XRH 0 0.03 12 -0.035"}},
                "  Error at record XRH at line:\nXRH 0 0.03 12 -0.035\n- Manning n of roughness "
                "zone 2 (from station 12.00) at cross section 2 (U2) of river 1 must be above 0\n"
                "at line number :     30\n",
                "- Manning n of roughness zone 2 (from station 12.00) at cross section 2 (U2) of "
                "river 1 must be above 0"},
        // A junction whose lists disagree: river 2 flows in by its own list,
        // but the river below does not sum its water.
        BadCase{"junction", "steady_flow_y_junction", {{181, "U00 1"}},
                "ERROR in: read_flow: junction lists disagree: at the junction where rivers 1, 2 "
                "end and river 3 starts: river 3 (U00, line 181) does not name river 2 (as 2), "
                "which ends there: river 2 (D00, line 99)",
                "river 3 (U00, line 181) does not name river 2 (as 2)"},
        // Sizes beyond the machine's memory, refused before allocating.
        BadCase{"interpolation", "unsteady_uniform",
                {{21, "XST 2000.0 0.0 0.0 0.0 100000000 0 0.0"}},
                "need more memory than this machine has: 100000013 cross sections"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadInput, CarriageReturnLineEndsAreNamed) {
    BadCase c{"cr", "unsteady_uniform", {}, "line ends not recognised", "line ends not recognised"};
    std::string text = staged_text(c);
    for (char& ch : text)
        if (ch == '\n') ch = '\r';
    const auto dir = scratch_dir("bad_cr");
    std::ofstream(dir / "case.dat", std::ios::binary) << text;
    const RunResult r = run_zephra(dir, "-e case.dat");
    expect_fatal_end(dir, r, c);
    fs::remove_all(dir);
}

// The program run on case.dat in dir with its address space limited to kib
// KiB (screen and exit status).
RunResult run_with_address_limit(const fs::path& dir, int kib) {
    RunResult r;
    const std::string cmd = "cd '" + dir.string() + "' && ulimit -v " + std::to_string(kib) +
                            " && '" + ZEPHRA_BIN + "' -e case.dat < /dev/null 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << cmd;
        return r;
    }
    std::array<char, 4096> buf{};
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
        r.screen.append(buf.data(), n);
    const int st = ::pclose(p);
    r.exit_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(BadInput, SizesBeyondTheMemoryEndThroughTheFatalPath) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    // Two hundred million internal boundaries: refused by the size check,
    // not by an allocation that the 1 GiB limit makes fail.
    const BadCase huge{"huge_count", "unsteady_uniform", {{18, "INF 200000000"}},
                       "need more memory than this machine has"};
    // A state of some hundred MiB under limits that make one allocation or
    // another fail, wherever it is: every run ends with exit status 1 and
    // its report closed in the error file.
    const BadCase oom{"oom", "unsteady_uniform", {{21, "XST 2000.0 0.0 0.0 0.0 100000 0 0.0"}},
                      "ERROR in: "};
    struct LimitedCase {
        const BadCase* c;
        std::vector<int> kib;  // address-space limits tried
        const char* also;      // on the screen too
    };
    const std::vector<LimitedCase> cases{{&huge, {1000000}, "200000000 internal boundaries"},
                                         {&oom, {200000, 250000}, "ERROR in: "}};
    for (const LimitedCase& lc : cases) {
        SCOPED_TRACE(lc.c->name);
        const auto dir = scratch_dir(std::string("bad_") + lc.c->name);
        std::ofstream(dir / "case.dat") << staged_text(*lc.c);
        for (const int kib : lc.kib) {
            SCOPED_TRACE(kib);
            const RunResult r = run_with_address_limit(dir, kib);
            expect_fatal_end(dir, r, *lc.c);
            EXPECT_NE(r.screen.find(lc.also), std::string::npos) << r.screen;
        }
        fs::remove_all(dir);
    }
#endif
}
