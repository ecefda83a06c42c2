// The unit table: reading with a step back and a rewind, output rewound
// from its start, and writes to units that nobody opened for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "support/units.hpp"

using namespace zephra;
namespace fs = std::filesystem;

namespace {

class Units : public ::testing::Test {
protected:
    void SetUp() override { dir_ = zephra_test::test_scratch_dir("units"); }
    void TearDown() override {
        units().close_all();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Units, ReadingStepsBackAndRewinds) {
    std::ofstream(dir_ / "in.dat") << "first\r\nsecond\nthird";
    ASSERT_TRUE(units().open(1, (dir_ / "in.dat").string(), UnitMode::read));
    std::string line;
    ASSERT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "first");  // a DOS line end is dropped
    ASSERT_EQ(units().read_line(1, line), 0);
    units().backspace(1);
    ASSERT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "second");
    ASSERT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "third");  // a last line without its end
    EXPECT_EQ(units().read_line(1, line), -1);
    // A step back over the end meets the end again (a record put back at
    // the end of the file reads as the end once more); one more step back
    // returns to the last line.
    units().backspace(1);
    EXPECT_EQ(units().read_line(1, line), -1);
    units().backspace(1);
    units().backspace(1);
    ASSERT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "third");
    units().rewind(1);
    ASSERT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(units().read_line(7, line), 1);  // not open
    EXPECT_FALSE(units().open(2, (dir_ / "missing.dat").string(), UnitMode::read));
}

TEST_F(Units, OutputIsRewrittenFromItsStartOnRewind) {
    const auto out = dir_ / "out.dat";
    std::ofstream(out) << "old\n";
    ASSERT_TRUE(units().open(21, out.string(), UnitMode::append));
    units().write_line(21, "appended");
    units().flush(21);
    EXPECT_EQ(zephra_test::read_lines(out), (std::vector<std::string>{"old", "appended"}));
    units().rewind(21);
    units().write(21, "(i3,a)", 7, "x");
    units().close(21);
    EXPECT_EQ(zephra_test::read_lines(out), (std::vector<std::string>{"  7x"}));
}

TEST_F(Units, WritesToUnitsNotOpenForWriting) {
    const auto here = fs::current_path();
    fs::current_path(dir_);
    units().write_line(55, "to fort");  // nobody opened it: fort.55
    std::ofstream("in.dat") << "input\n";
    ASSERT_TRUE(units().open(1, "in.dat", UnitMode::read));
    testing::internal::CaptureStderr();
    units().write_line(1, "stray");  // an input unit keeps its input
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "stray\n");
    std::string line;
    EXPECT_EQ(units().read_line(1, line), 0);
    EXPECT_EQ(line, "input");
    units().close_all();
    EXPECT_EQ(zephra_test::read_lines(dir_ / "fort.55"), (std::vector<std::string>{"to fort"}));
    EXPECT_FALSE(fs::exists(dir_ / "fort.1"));
    fs::current_path(here);
}

// Result lines reach their file within the flush interval, at the first
// call after it has passed (the time loop makes one at every step), and at
// close.
TEST_F(Units, ResultLinesReachTheFileWithinTheFlushInterval) {
    struct Interval {
        Interval() { units().set_flush_interval(0.2); }
        ~Interval() { units().set_flush_interval(1.0); }
    } interval;
    const fs::path out = dir_ / "out.dat";
    ASSERT_TRUE(units().open(31, out.string(), UnitMode::write));
    units().write(31, "(a,i3)", "line", 1);
    units().flush_soon(31);
    units().flush_due();
    EXPECT_TRUE(zephra_test::read_lines(out).empty());  // within the interval: still buffered
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    units().write(31, "(a,i3)", "line", 2);
    units().flush_due();
    EXPECT_EQ(zephra_test::read_lines(out), (std::vector<std::string>{"line  1", "line  2"}));

    // The next pending line waits for its own interval, then a write of
    // many lines goes out; closing flushes what is left.
    units().write(31, "(a,i3)", "line", 3);
    units().flush_soon(31);
    EXPECT_EQ(zephra_test::read_lines(out).size(), 2u);
    units().rewind(31);
    for (int k = 0; k < 3000; ++k) units().write(31, "(i8)", k);
    units().close(31);
    const auto lines = zephra_test::read_lines(out);
    ASSERT_EQ(lines.size(), 3000u);
    EXPECT_EQ(lines.back(), "    2999");
}
