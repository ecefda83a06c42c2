// The program's start and end as a user sees them: command-line forms, the
// prompt, the run files and the exit status.
#include <gtest/gtest.h>

#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

// The result files a normal run must leave beside the input, each named as the input's base name
// followed by one of these thirteen suffixes.
const char* const kResultSuffixes[] = {
    "_OUT_Profile.DAT",      "_OUT_XC.DAT",           "_OUT_Volume.DAT",
    "_OUT_MaterialVolume.DAT", "_OUT_MassBalance.DAT", "_OUT_Conc.DAT",
    "_OUT_BedLayer.DAT",     "_OUT_BedFraction.DAT",  "_OUT_Porosity.DAT",
    "_OUT_SedimentLoad.DAT", "_OUT_SedimentCapacity.DAT", "_OUT_TimeSeries.DAT",
    "_OUT_RatingCurves.DAT"};

// The smallest complete flow input: one river of two sections.
void write_case(const fs::path& file) {
    // The folder is made first because the folder test writes its case under a subfolder, "runs",
    // that does not exist yet.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "* a case file\n"
                           "YSL 1 0 0.01 0.6 1.0 1 1 1\n"
                           "YTM 2.0 0 0.0 0.0 1 2026 1 1 0.0\n"
                           "YDT 0.0 1.0 1.0 1.0 1\n"
                           "UFB 2\nU02 0.0 10.0\nU02 2.0 10.0\n"
                           "DFB 1\nD01 0.0 5.0\nD01 2.0 5.0\n"
                           "INF 0\nLNF 0\n"
                           "XIN A 5.0 10.0\nXST 0.0 0.0 0.0 0.0 0 0 0.0\n"
                           "XSP 0 10 10 0 20 10\nXRH 0 0.035\nXOX 0 20\nXFL 0.1 0.3\n"
                           "XSL 0 0 20 0\n"
                           "XIN B 5.0 10.0\nXST 100.0 100.0 100.0 0.0 0 0 0.0\n"
                           "XSP 0 9 10 -1 20 9\nXRH 0 0.035\nXOX 0 20\nXFL 0.1 0.3\n"
                           "XSL 0 100 20 100\n";
}

// Compares whole lines, trailing blanks included, so a screen line that merely contains the
// expected text, or lacks its padding, does not count.
bool has_line(const std::string& screen, const std::string& line) {
    for (const auto& l : split_lines(screen))
        if (l == line) return true;
    return false;
}

// The expected report: the name padded to 300 characters inside a message padded to 500, as pad
// makes them.
std::string msg_buf_not_found(const std::string& name) {
    return pad(" FILE NOT FOUND: " + pad(name, 300) + " EXITING....", 500);
}

}  // namespace

// Refusals made before the error file exists: one screen line, no file,
// non-zero exit.
TEST(CommandLine, RefusalsBeforeTheErrorFile) {
    struct Case {
        const char* name;
        std::string args;
        std::vector<std::string> screen_lines;
    };
    // In long_name the quoted argument is 302 characters long (3 blanks and 299 x). Keeping the
    // first 300 leaves 3 blanks and 297 x, and removing the blanks leaves the 297 x that the
    // report shows.
    const std::vector<Case> cases = {
        {"missing_one_arg", "nofile.dat",
         {" FILE NOT FOUND: " + pad("nofile.dat", 30) + " EXITING....",
          "ERROR in: Main program: " + msg_buf_not_found("nofile.dat")}},
        {"missing_two_args", "-e nofile.dat",
         {"ERROR in: main: " + msg_buf_not_found("nofile.dat")}},
        {"wrong_option", "-x case.dat",
         {" Command Line Option: -x", "ERROR in: main: wrong argument in command-line"}},
        {"upper_case_option", "-E case.dat",
         {" Command Line Option: -E", "ERROR in: main: wrong argument in command-line"}},
        {"option_second", "case.dat -e",
         {"ERROR in: main: " + msg_buf_not_found("-e")}},
        {"three_args", "-e case.dat extra",
         {"ERROR in: main: too many arguments in command-line"}},
        // The name text holds the first 300 characters; the leading blanks
        // are removed from those.
        {"long_name", "'   " + std::string(299, 'x') + "'",
         {" FILE NOT FOUND: " + std::string(30, 'x') + " EXITING....",
          "ERROR in: Main program: " + msg_buf_not_found(std::string(297, 'x'))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scratch folder holding a valid case.dat, so a refusal can come
        // only from the arguments.
        const auto dir = scratch_dir(c.name);
        write_case(dir / "case.dat");
        const auto r = run_zephra(dir, c.args);
        EXPECT_NE(r.exit_status, 0);
        for (const auto& line : c.screen_lines)
            EXPECT_TRUE(has_line(r.screen, line)) << "missing screen line: [" << line << "]\n"
                                                  << r.screen;
        EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
        // Both base names are checked, because the input can be named by either argument and a
        // refusal must leave no error file under any of them.
        EXPECT_FALSE(fs::exists(dir / "case_ERR.DAT"));
        EXPECT_FALSE(fs::exists(dir / "nofile_ERR.DAT"));
        fs::remove_all(dir);
    }
}

TEST(CommandLine, NormalRunCreatesEveryFileAndEndsWithZero) {
    const auto dir = scratch_dir("normal");
    write_case(dir / "run.alpha.dat");
    const auto r = run_zephra(dir, "run.alpha.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;

    const auto screen = split_lines(r.screen);
    // At least eight lines are needed before the fixed indices below and screen.back() are read.
    ASSERT_GE(screen.size(), 8u);
    EXPECT_EQ(screen[0], std::string(80, '*'));
    // The banner line is 80 characters: 1 + 29 + 25 + 24 + 1, with the 25-character version text
    // centred between the asterisks.
    EXPECT_EQ(screen[1], "*" + std::string(29, ' ') + "ZEPHRA VERSION 4.0.1     " +
                             std::string(24, ' ') + "*");
    EXPECT_EQ(screen[2].size(), 80u);
    EXPECT_EQ(screen[2].front(), '*');
    EXPECT_EQ(screen[2].back(), '*');
    EXPECT_EQ(screen[4], std::string(80, '*'));
    EXPECT_EQ(screen[5], "");
    EXPECT_TRUE(has_line(r.screen, "INPUT file name: run.alpha.dat"));
    EXPECT_TRUE(has_line(r.screen, "NORMAL TERMINATION"));
    // The last screen line is the 26-character label followed by an 11-character number (37 in
    // all), read with stod and required to be within half a minute of zero.
    const std::string& last = screen.back();
    EXPECT_EQ(last.substr(0, 26), "Time of simulation (min) =");
    EXPECT_EQ(last.size(), 37u);
    EXPECT_NEAR(std::stod(last.substr(26)), 0.0, 0.5);

    // Base name cut at the last dot.
    EXPECT_EQ(read_lines(dir / "run.alpha_ERR.DAT"),
              (std::vector<std::string>{"Error file", "=========="}));
    // The summary output file has no suffix beyond _OUT, so it is checked apart from the listed
    // result files.
    EXPECT_TRUE(fs::exists(dir / "run.alpha_OUT.DAT"));
    for (const char* s : kResultSuffixes)
        EXPECT_TRUE(fs::exists(dir / (std::string("run.alpha") + s))) << s;
    EXPECT_TRUE(fs::exists(dir / "run.alpha_solu.wrt"));
    fs::remove_all(dir);
}

TEST(CommandLine, FolderOfTheInputBecomesTheWorkingDirectory) {
    for (const char* sep : {"/", "\\"}) {
        SCOPED_TRACE(sep);
        const auto dir = scratch_dir("folder");
        write_case(dir / "runs" / "case1.dat");
        const std::string arg = std::string("'runs") + sep + "case1.dat'";
        const auto r = run_zephra(dir, arg);
        // Only "/" is taken as a folder separator: with it, every file the run writes lands in
        // runs.
        if (std::string(sep) == "/") {
            ASSERT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_TRUE(fs::exists(dir / "runs" / "case1_ERR.DAT"));
            EXPECT_TRUE(fs::exists(dir / "runs" / "case1_OUT_Profile.DAT"));
            // No error file may appear in the starting folder, which shows the run moved into the
            // input's folder rather than only reading from it.
            EXPECT_FALSE(fs::exists(dir / "case1_ERR.DAT"));
        } else {
            // "runs\" is no folder here: the name is looked up in the
            // current folder and not found.
            EXPECT_NE(r.exit_status, 0);
            EXPECT_TRUE(has_line(r.screen, " FILE NOT FOUND: " + pad("case1.dat", 30) +
                                               " EXITING...."));
        }
        fs::remove_all(dir);
    }
}

TEST(CommandLine, OptionFirstRunsTheCase) {
    const auto dir = scratch_dir("option");
    write_case(dir / "case.dat");
    const auto r = run_zephra(dir, "-exit case.dat");  // only the first two characters count
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    // The screen echoes the option cut to its first two characters, so "-exit" shows as "-e".
    EXPECT_TRUE(has_line(r.screen, " Command Line Option: -e"));
    EXPECT_TRUE(has_line(r.screen, "NORMAL TERMINATION"));
    fs::remove_all(dir);
}

TEST(CommandLine, PromptRetriesAtMostTenTimes) {
    const auto dir = scratch_dir("prompt");
    write_case(dir / "case.dat");

    // Found at the third try.
    const std::string long_name = "   " + std::string(299, 'y');
    // Three answers are piped in. "a.dat" does not exist. The 302-character name is cut to 297 y
    // and is not found. "   case.dat" is found once its leading blanks are removed.
    auto r = run_zephra(dir, "", "a.dat\n" + long_name + "\n   case.dat\n");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    std::size_t prompts = 0, pos = 0;
    // Advancing pos by one past each match start counts every prompt exactly once, without finding
    // the same one again.
    while ((pos = r.screen.find("Enter the INPUT file name: ", pos)) != std::string::npos) {
        ++prompts;
        ++pos;
    }
    EXPECT_EQ(prompts, 3u);
    // The report follows the prompt on its line (the typed name is not
    // echoed when the keyboard is a pipe).
    EXPECT_NE(r.screen.find("  <<ERROR>> FILE NOT FOUND: " + pad("a.dat", 300) + "\n\n"),
              std::string::npos);
    // Only the first 300 characters typed are kept, leading blanks then
    // removed.
    EXPECT_NE(r.screen.find("  <<ERROR>> FILE NOT FOUND: " + pad(std::string(297, 'y'), 300) +
                            "\n\n"),
              std::string::npos);

    // Ten wrong names: the program goes on with the last one, starts the
    // error file under its base name and stops on the missing input.
    std::string typed;
    // Eleven names are typed but only ten prompts are expected, so bad11.dat is never read and the
    // run goes on with bad10.dat.
    for (int k = 1; k <= 11; ++k) typed += "bad" + std::to_string(k) + ".dat\n";
    r = run_zephra(dir, "", typed);
    EXPECT_NE(r.exit_status, 0);
    prompts = 0;
    pos = 0;
    while ((pos = r.screen.find("Enter the INPUT file name: ", pos)) != std::string::npos) {
        ++prompts;
        ++pos;
    }
    EXPECT_EQ(prompts, 10u);
    // The same report text must appear both in the error file and on the screen.
    const std::string report = "ERROR in: main: " + pad("could not open file: bad10.dat", 500);
    // The error file is named after the last name typed, its base name cut at the dot; after its
    // two header lines it holds only the report and the terminating line.
    EXPECT_EQ(read_lines(dir / "bad10_ERR.DAT"),
              (std::vector<std::string>{"Error file", "==========", report,
                                        " ....TERMINATING PROGRAM...."}));
    EXPECT_TRUE(has_line(r.screen, report));
    EXPECT_TRUE(has_line(r.screen, " ....TERMINATING PROGRAM...."));
    fs::remove_all(dir);
}

TEST(CommandLine, ErrorFileThatCannotBeOpenedEndsOnTheScreen) {
    const auto dir = scratch_dir("no_err_file");
    write_case(dir / "case.dat");
    // A folder with the error file's name makes opening that file fail, so the failure can only be
    // reported on the screen.
    fs::create_directories(dir / "case_ERR.DAT");  // a folder in the way
    const auto r = run_zephra(dir, "case.dat");
    EXPECT_NE(r.exit_status, 0);
    EXPECT_TRUE(has_line(r.screen, "ERROR in: main: " +
                                       pad("could not open file: case_ERR.DAT", 500)))
        << r.screen;
    // The error file is not started: no terminating line, no other file.
    EXPECT_EQ(r.screen.find("TERMINATING"), std::string::npos);
    // The run stops before any output file is opened, so not even the summary file appears.
    EXPECT_FALSE(fs::exists(dir / "case_OUT.DAT"));
    fs::remove_all(dir);
}

TEST(CommandLine, ResultFileThatCannotBeOpenedIsFatal) {
    const auto dir = scratch_dir("blocked");
    write_case(dir / "case.dat");
    // Here the error file opens normally and a folder blocks one result file, so the failure is
    // written to the error file.
    fs::create_directories(dir / "case_OUT_Volume.DAT");  // a folder in the way
    const auto r = run_zephra(dir, "case.dat");
    EXPECT_NE(r.exit_status, 0);
    const auto err = read_lines(dir / "case_ERR.DAT");
    // The four lines are the two header lines, the report and the terminating line; no other
    // message may come before the failure.
    ASSERT_EQ(err.size(), 4u);
    EXPECT_EQ(err[2], "ERROR in: main: " + pad("could not open file: case_OUT_Volume.DAT", 500));
    EXPECT_EQ(err[3], " ....TERMINATING PROGRAM....");
    fs::remove_all(dir);
}
