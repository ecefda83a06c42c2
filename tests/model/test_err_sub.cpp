// Reports through err_sub: what reaches the error file and the screen, and
// which reports end the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/run_files.hpp"

using namespace zephra;

namespace {

// Each test starts with the error file already begun, and lines() rereads the whole file after
// every call, so the checks compare line counts before and after a report.
class ErrSub : public zephra_test::RunFilesFixture {
protected:
    ErrSub() : RunFilesFixture("errsub", Files::errors) {}

    std::vector<std::string> lines() { return lines_of("t_ERR.DAT"); }
};

}  // namespace

TEST_F(ErrSub, WarningsAddLinesAndShowNothing) {
    struct Case {
        int severity, nvalues;
        double v1, v2;
        std::vector<std::string> added;
    };
    // A value line follows the report line only when the count is 1 or 2. With count 2, 0.5 and
    // -1.0e7, both values go on that one line, each followed by ", ".
    const std::vector<Case> cases = {
        {0, 0, 0, 0, {"ERROR in: tag: text"}},
        {1, 0, 0, 0, {"ERROR in: tag: text"}},  // only -1 is fatal
        {0, 3, 1, 2, {"ERROR in: tag: text"}},  // a count other than 1 or 2 prints no values
        {0, -1, 1, 2, {"ERROR in: tag: text"}},
        {0, 1, 123.456, 0, {"ERROR in: tag: text", "             123.456    "}},
        {0, 2, 0.5, -1.0e7,
         {"ERROR in: tag: text", "            0.500000    ,  -0.100000E+08, "}},
    };
    // The file opens with two header lines, so the first report lands at index 2. expected then
    // carries the running line count, so each case checks only the lines it appended.
    std::size_t expected = 2;
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        err_sub("tag", "text", c.severity, c.nvalues, c.v1, c.v2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const auto l = lines();
        ASSERT_EQ(l.size(), expected + c.added.size());
        for (std::size_t k = 0; k < c.added.size(); ++k) EXPECT_EQ(l[expected + k], c.added[k]);
        expected = l.size();
    }
    EXPECT_EQ(lines()[0], "Error file");
    EXPECT_EQ(lines()[1], "==========");
}

TEST_F(ErrSub, FatalReportGoesToFileAndScreenAndEndsTheRun) {
    testing::internal::CaptureStdout();
    // Severity -1 writes the report, its value line and a terminating line, then throws
    // RunTerminated. The file ends with 5 lines: the 2 header lines plus these 3.
    EXPECT_THROW(err_sub("read_flow", "bad  ", -1, 2, 1.0, 2.0), RunTerminated);
    const std::string screen = testing::internal::GetCapturedStdout();
    const std::vector<std::string> expected = {
        "ERROR in: read_flow: bad  ", "             1.00000    ,    2.00000    , ",
        " ....TERMINATING PROGRAM...."};
    const auto l = lines();
    ASSERT_EQ(l.size(), 5u);
    std::string shown;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(l[2 + k], expected[k]);
        shown += expected[k] + "\n";
    }
    // The screen shows the same three lines in the same order, each ending in a newline.
    EXPECT_EQ(screen, shown);
}

TEST_F(ErrSub, FirstTimeTagNeedsItsTenCharacters) {
    // Even with severity -1 the call returns without throwing, and the file is left with four
    // lines.
    err_sub("FIRST TIMEX", "ignored", -1);  // a longer tag still starts the file again
    EXPECT_EQ(lines().size(), 4u);
    err_sub("FIRST TIM", "short", 0);  // a shorter one is an ordinary report
    EXPECT_EQ(lines().back(), "ERROR in: FIRST TIM: short");
}

// After run_scratch().reset() no error file has been started. Both severities then throw, and the
// screen shows only the report line, without the value line that count 1 adds elsewhere.
TEST(ErrSubBeforeStart, AnyReportShowsOneLineAndEndsTheRun) {
    run_scratch().reset();
    for (int severity : {0, -1}) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(err_sub("main", "too many arguments in command-line", severity, 1, 5.0),
                     RunTerminated);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR in: main: too many arguments in command-line\n");
    }
}
