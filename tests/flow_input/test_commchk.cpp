// The keyed-record syntax: item counts, comment and empty lines, the end of
// the file, and the reports of records that cannot be read.
#include <gtest/gtest.h>

#include <functional>

#include "common/input_reports.hpp"
#include "flow_input/commchk.hpp"
#include "input_fixture.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

// Pads or cuts a line to kLineLen columns with blanks, the fixed width in which the reader holds
// each record, so expected lines compare equal to what it reads.
std::string pad500(std::string s) {
    s.resize(kLineLen, ' ');
    return s;
}

}  // namespace

// Each case gives a record and the item count expected for it; the key word is not counted, so
// "XSP1.0 2.0" counts only 2.0, double quotes keep a text with its blanks, "!" and "#" as one item
// while single quotes do not, and a "#" outside quotes and remarks gives -1.
TEST(CountItems, TableOfLines) {
    struct Case {
        std::string line;
        int n;
    };
    const std::vector<Case> cases = {
        {"XSP 1.0 2.0 ! note", 2},
        {"XSP 1.0,,2.0", 3},
        {"XSP 1 , 2", 3},
        {"XSP1.0 2.0", 1},
        {"XIN \"a name ! with # marks\" 10.0 2.5", 3},
        {"XIN \"never closed 10.0", 1},
        {"END", 0},
        {"XSP\t1.0\t2.0", 2},
        {"XSP ,1.0", 2},         // a comma after a separator is an empty item
        {"XSP 1.0 ! 2.0 # 3", 1},  // "#" inside the trailing remark
        {"YTT 'single quotes' hide nothing", 4},
        {"XIN \"a\"b 2", 2},     // the text after a closing quote is not a new item
        {"XSP 1.0 # 2", -1},
    };
    // Each line is padded to the full record width first, as the reader passes it on, and the line
    // itself is printed when its count differs.
    for (const auto& c : cases) EXPECT_EQ(count_items(pad500(c.line)), c.n) << c.line;
}

// Only the letters a to z change; digits, signs, braces and the empty string come back as they
// were.
TEST(ToUpper, OnlyLettersChange) {
    EXPECT_EQ(to_upper("abz ABZ 09+-_ {}"), "ABZ ABZ 09+-_ {}");
    EXPECT_EQ(to_upper(""), "");
}

class Commchk : public InputFixture {};

TEST_F(Commchk, CommentsAreEchoedWithTheirKeyColumnsUpperCased) {
    input("* first\ncom lower\n!bang\nysl 1 2\nXST 3\n");
    auto rd = reader();
    rd.next();
    EXPECT_EQ(rd.line(), pad500("YSL 1 2"));
    EXPECT_EQ(rd.nitems(), 2);
    EXPECT_EQ(rd.lineno(), 4);
    rd.next();
    EXPECT_TRUE(rd.is("XST"));
    rd.next();  // end of file: END without items, counted as a line
    EXPECT_EQ(rd.line(), pad500("END"));
    EXPECT_EQ(rd.lineno(), 6);
    EXPECT_EQ(rd.nitems(), 0);
    // Only the comment lines are echoed: the line number right-aligned in seven columns and three
    // blanks, then the padded line with just its first three columns upper-cased, so "!bang"
    // becomes "!BAng".
    const auto e = echo();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], "      1   " + pad500("* First"));
    EXPECT_EQ(e[1], "      2   " + pad500("COM lower"));
    EXPECT_EQ(e[2], "      3   " + pad500("!BAng"));
}

// Input reals must be finite: "NaN" or "Infinity", which a Fortran read
// takes, make the record unreadable.
TEST_F(Commchk, NonFiniteRealsMakeTheRecordUnreadable) {
    // Each value stands as the second item of an XST record, so the read of two reals must stop
    // the run.
    for (const char* value : {"nan", "Infinity", "-inf"}) {
        SCOPED_TRACE(value);
        input(std::string("XST 1.0 ") + value + "\n");
        const std::string screen = expect_stop([&] {
            auto rd = reader();
            rd.mandatory("XST", 2);
            double a = 0.0, b = 0.0;
            rd.items(a, b);
        });
        // The screen starts with the 20-character heading line and then the record; with "nan" the
        // 28 characters before the value and its 3 characters leave 9 blanks of the padded record
        // within the first 40.
        EXPECT_EQ(screen.substr(0, 40), "  Error at record: \nXST 1.0 " + std::string(value) +
                                            std::string(40 - 28 - std::string(value).size(), ' '));
    }
}

TEST_F(Commchk, StepBackReadsTheSameLineAgain) {
    input("YSL 1\nYTM 2 3\n");
    auto rd = reader();
    EXPECT_FALSE(rd.optional("VEG"));
    EXPECT_EQ(rd.lineno(), 0);
    rd.mandatory("YSL", 1);
    int v = 0;
    rd.items(v);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(rd.optional("YTM"));
    EXPECT_EQ(rd.lineno(), 2);
}

TEST_F(Commchk, LinesThatEndTheRun) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> screen;
    };
    // Each case gives the input and the full screen text expected when the reader ends the run; in
    // text_after_blanks "YTM 2" fills 5 columns, 520 blanks reach column 525, the TAB and two
    // blanks take 526 to 528, so "!" stands in column 529.
    const std::vector<Case> cases = {
        {"empty", "YSL 1\n\nYTM 2\n",
         {"ERROR in line      2   found", "Empty line found", pad500("")}},
        {"blank_first", "YSL 1\n YTM 2\n",
         {"ERROR in line      2   found", "Empty line found", pad500(" YTM 2")}},
        {"tab_first", "\tYTM 2\n",
         {"ERROR in line      1   found", "Empty line found", pad500("\tYTM 2")}},
        {"hash", "YTM 2 # 3\n", {"ERROR in line       1   found", pad500("YTM 2 # 3")}},
        {"too_long", "YTM " + std::string(600, '1') + "\n",
         {"ERROR in line       1   line longer than 500 characters: text in column 501",
          "YTM " + std::string(496, '1')}},
        // Text after blanks and TABs past column 500: its column is named.
        {"text_after_blanks", "YSL 1\nYTM 2" + std::string(520, ' ') + "\t  ! late\n",
         {"ERROR in line       2   line longer than 500 characters: text in column 529",
          "YTM 2" + std::string(495, ' ')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input(c.text);
        std::string screen = expect_stop([&] {
            auto rd = reader();
            for (int k = 0; k < 3; ++k) rd.next();
        });
        std::string expected;
        for (const auto& l : c.screen) expected += l + "\n";
        EXPECT_EQ(screen, expected);
    }
}

// Mended to what the line reader reads: columns 1 to 500.  A longer line
// whose columns past 500 are blanks or TABs is read like its first 500
// columns, whatever stands in them.
TEST_F(Commchk, BlanksPastColumn500AreRead) {
    // 3 + 486 + 11 characters fill exactly columns 1 to 500.
    const std::string full = "XSP" + std::string(486, ' ') + "1.0 2.0 3.0";  // ends in 500
    ASSERT_EQ(full.size(), kLineLen);
    input("YSL 1" + std::string(700, ' ') + "\n" + full + std::string(30, ' ') + "\t \n" +
          "* a comment" + std::string(600, ' ') + "\nYTM 2\n");
    auto rd = reader();
    rd.next();
    EXPECT_EQ(rd.line(), pad500("YSL 1"));
    EXPECT_EQ(rd.nitems(), 1);
    rd.next();
    EXPECT_EQ(rd.line(), full);
    EXPECT_EQ(rd.nitems(), 3);
    EXPECT_EQ(rd.lineno(), 2);
    rd.next();  // past the comment
    EXPECT_TRUE(rd.is("YTM"));
    EXPECT_EQ(rd.lineno(), 4);
    const auto e = echo();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], "      3   " + pad500("* A comment"));  // key columns upper-cased
}

TEST_F(Commchk, ReportsOfDataErrAndDataErrNum) {
    // One padded record serves every report; the cases cover a key other than the one expected, an
    // item count other than expected, a failed read, and the two forms of data_err, each with its
    // own report text.
    const std::string line = pad500("XST 1 2 3");
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> report;
    };
    const std::vector<Case> cases = {
        {"key_differs",
         [&] { data_err_num("YSL", 9, 1, 1, line, 12, 2); },
         {expecting_record("YSL", RecordCheck::counted), "  " + line, "  at line     12",
          "Please recheck the dataset."}},
        {"count_differs",
         [&] { data_err_num("XST", 4, 3, 0, line, 12, 2); },
         {"  Error at record XST at line:", line,
          "- found:   3 data items in line and expecting    4 data items.",
          "at line number :     12"}},
        {"read_failed",
         [&] { data_err_num("XST", 3, 3, 5010, line, 12, 2); },
         {"  Error at record XST Could not read line:", line, " at line number :     12"}},
        {"record_unreadable",
         [&] { data_err("XST", line, 12, 2); },
         {"  Error at record: ", line.substr(0, 120), " in line     12",
          "Please recheck the dataset."}},
        {"wrong_record",
         [&] { data_err("XIN", line, 12, 2); },
         {expecting_record("XIN"), "  " + line, "  in line     12",
          "Please recheck the dataset."}},
        {"value_refused",
         [&] { data_err_value("XST", "item 2 must be above 3", line, 12, 2); },
         {"  Error at record XST at line:", "XST 1 2 3", "- item 2 must be above 3",
          "at line number :     12"}},
    };
    // Every report is also appended to the echo file, which keeps growing over the cases, so
    // echoed holds the lines already checked and each case compares only its new lines.
    std::size_t echoed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string screen = expect_stop(c.call);
        std::string expected;
        for (const auto& l : c.report) expected += l + "\n";
        EXPECT_EQ(screen, expected);
        const auto e = echo();
        ASSERT_EQ(e.size(), echoed + c.report.size());
        for (std::size_t k = 0; k < c.report.size(); ++k) EXPECT_EQ(e[echoed + k], c.report[k]);
        echoed = e.size();
    }
    // Matching key, count and status: no report.
    data_err_num("XST", 3, 3, 0, line, 12, 2);
}
