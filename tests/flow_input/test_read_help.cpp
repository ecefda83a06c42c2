// The reader of distributed parameters: its four layouts, the echo, the
// checks that end the run, and the refusal of lists it cannot interpolate.

#include <string>
#include <vector>

#include "common/input_reports.hpp"
#include "flow_input/read_help.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"

namespace {

using namespace zephra;
using zephra_test::expect_stop;
using zephra_test::expecting_record;
using zephra_test::RecordCheck;

// Two rivers: river 1 has five sections in slots 1 to 5 (spare slot 6) at
// 500, 1000, 2000, 3000 and 4000; river 2 has three sections in slots 7
// to 9 (spare slot 10).  The values table is prefilled with -1 so that
// untouched cells show.
class ReadHelp : public zephra_test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        auto& s = state();
        s.nriv = 2;
        s.nxc = 10;
        allocate_arrays();
        s.nsta(1) = 5;
        s.nsta(2) = 3;
        s.locriv(1) = 1;
        s.locriv(2) = 7;
        const double xt[10] = {500, 1000, 2000, 3000, 4000, 4000, 0, 100, 200, 200};
        for (int i = 1; i <= 10; ++i) s.xc(i).xt = xt[i - 1];
        values.allocate(s.nxc, kMaxHelpValues);
        values.fill(-1.0);
    }

    // Reads the group of key RSH for river 1 through the unit-number form.
    void read_river1(double factor = 1.0, int n = 10) {
        read_help("RSH", values, 1, 2, lineno, section_locations(state().xc), factor, 1, 5, n,
                  5, m);
    }

    // The next record after the group.
    std::string next_key() {
        std::string line(kLineLen, ' ');
        int nitems = 0;
        commchk(line, lineno, nitems, 1, 2);
        return line.substr(0, 3);
    }

    FArray<double, 2> values;
    int m = 0;
};

struct FormCase {
    const char* name;
    const char* text;
    double factor;
    double rows[5][2];  // values of sections 1 to 5
    int lineno;         // last line of the group
};

TEST_F(ReadHelp, EveryLayoutFillsTheRiversRows) {
    const FormCase cases[] = {
        {"per section",
         "RSH 1 10\nRSH 2 20\nRSH 3 30\nRSH 4 40\nRSH 5 50\nNXT\n",
         1.0, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}, 5},
        {"header with ignored items, comment after it",
         "RS0 9 9 9\n* remark\nRSH 1 10\nRSH 2 20\nRSH 3 30\nRSH 4 40\nRSH 5 50\nNXT\n",
         1.0, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}, 7},
        // Numbers below 1 are section 1; a list may run over several records.
        {"section numbers", "RS1 -3\nRS1 5\nRSH 0 0\nRSH 70 7\nNXT\n",
         1.0, {{0, 0}, {10, 1}, {30, 3}, {50, 5}, {70, 7}}, 4},
        // Written downstream first and scaled by 2: 1000 and 3000; beyond
        // them each section takes the nearer end's row.
        {"locations, scaled, decreasing", "RS2 1500 500\nRSH 30 3\nRSH 10 1\nNXT\n",
         2.0, {{10, 1}, {10, 1}, {20, 2}, {30, 3}, {30, 3}}, 3},
        {"one location", "RS2 2000\nRSH 7 8\nNXT\n",
         1.0, {{7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}}, 2},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        values.fill(-1.0);
        m = 0;
        input(c.text);
        read_river1(c.factor);
        EXPECT_EQ(m, 2);
        EXPECT_EQ(lineno, c.lineno);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_NEAR(values(i, 1), c.rows[i - 1][0], 1e-12) << "section " << i;
            EXPECT_NEAR(values(i, 2), c.rows[i - 1][1], 1e-12) << "section " << i;
            EXPECT_EQ(values(i, 3), -1.0);
        }
        EXPECT_EQ(values(6, 1), -1.0);  // the spare slot is not the river's
        EXPECT_EQ(next_key(), "NXT");
        units().close(1);
    }
}

TEST_F(ReadHelp, SecondRiverSectionListUsesItsOwnSections) {
    // Section 2 of river 2 is slot 8 (location 100); the caller fixes m.
    input("GH1 3 2\nGHC 30\nGHC 20\nEND\n");
    m = 1;
    read_help("GHC", values, 1, 2, lineno, section_locations(state().xc), 1.0, 7, 9, 10, 3, m);
    EXPECT_DOUBLE_EQ(values(7, 1), 20.0);
    EXPECT_DOUBLE_EQ(values(8, 1), 20.0);
    EXPECT_DOUBLE_EQ(values(9, 1), 30.0);
    EXPECT_EQ(values(5, 1), -1.0);
}

TEST_F(ReadHelp, EchoOfASectionListThroughARecordReader) {
    input("RS1 0 5\nRSH 0.0 0\nRSH 70 7\nNXT 1\n");
    auto rd = reader();
    read_help(rd, "RSH", values, section_locations(state().xc), 1.0, 1, 5, 10, 5, m);
    EXPECT_EQ(lineno, 3);
    const std::vector<std::string> want = {
        "      1   RS1             1           5",
        "      2   RSH             1    0.0000        0.0000    ",
        "      3   RSH             2    70.000        7.0000    ",
        "                                          1    0.0000        0.0000    ",
        "                                          2    10.000        1.0000    ",
        "                                          3    30.000        3.0000    ",
        "                                          4    50.000        5.0000    ",
        "                                          5    70.000        7.0000    ",
    };
    EXPECT_EQ(echo(), want);
    rd.mandatory("NXT", 1);  // the caller's reader goes on after the group
    EXPECT_EQ(lineno, 4);
}

TEST_F(ReadHelp, HeaderAndPerSectionEcho) {
    input("RS0 1\nRSH 1.5 -2e-7\nRSH 1 1\nRSH 1 1\nRSH 1 1\nRSH 1 1\n");
    read_river1();
    const auto e = echo();
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0], "      1   RS0");
    EXPECT_EQ(e[1], "      2   RSH        1     1.5000      -0.20000E-06");
}

// Rivers without sections: a header alone is consumed; a list and its
// value records are read but nothing is assigned or echoed as a table.
TEST_F(ReadHelp, EmptyRiverReadsOnlyTheGroupsOwnRecords) {
    input("RS0\nRSH 1 2\n");
    read_help("RSH", values, 1, 2, lineno, section_locations(state().xc), 1.0, 6, 5, 10, 0, m);
    EXPECT_EQ(lineno, 1);
    EXPECT_EQ(next_key(), "RSH");
    units().close(1);

    input("RS2 100 200\nRSH 1 2\nRSH 3 4\nNXT\n");
    read_help("RSH", values, 1, 2, lineno, section_locations(state().xc), 1.0, 6, 5, 10, 0, m);
    EXPECT_EQ(lineno, 3);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(values(6, 1), -1.0);
    EXPECT_EQ(echo().size(), 1u + 3u);  // RS0, then RS2 and two RSH lines
}

struct StopCase {
    const char* name;
    const char* text;
    int m;
    std::vector<std::string> screen;  // lines the screen must show
};

TEST_F(ReadHelp, ChecksEndTheRun) {
    const StopCase cases[] = {
        {"first record of another key", "XYZ 1 2\n", 0,
         {expecting_record(" RS0 or RS1 or RS2 "), "  in line      1"}},
        {"value record of another key", "RSH 1 2\nRSX 1 2\n", 0,
         {expecting_record("RSH", RecordCheck::counted), "  at line      2"}},
        {"count differs from the first record", "RSH 1 2\nRSH 1 2 3\n", 0,
         {"- found:   3 data items in line and expecting    2 data items."}},
        {"count differs from the caller's", "RS0\nRSH 1 2\n", 3,
         {"- found:   2 data items in line and expecting    3 data items."}},
        {"unreadable value", "RSH 1 x\n", 0, {"  Error at record RSH Could not read line:"}},
        {"unreadable section number", "RS1 1 2.5\n", 0,
         {"  Error at record RS1 Could not read line:"}},
        {"more numbers than sections", "RS1 1 2 3\nRS1 4 5 5\n", 0,
         {"ERROR in: read_flow: too many RS1 records, line: ", "   2.00000    "}},
        {"number above the sections", "RS1 1 6\n", 0,
         {"ERROR in: read_flow: too many values given in RS1 records, line: "}},
        {"more locations than n", "RS2 1 2 3 4 5 6 7 8 9 10 11\n", 0,
         {"ERROR in: read_flow: too many RS2 records, limit number of inputs to maximum "
          "number of stations for each river, line: "}},
        {"empty list", "RS2\nRSH 1 2\n", 0,
         {expecting_record("RS2"), "  RSH 1 2", "  in line      2"}},
        {"empty section list", "RS1\nRS1\nRSH 1 2\n", 0,
         {expecting_record("RS1"), "  RSH 1 2", "  in line      3"}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        input(c.text);
        m = c.m;
        const std::string screen = expect_stop([&] { read_river1(); });
        for (const std::string& s : c.screen) EXPECT_NE(screen.find(s), std::string::npos) << s;
        units().close(1);
    }
}

// A record may carry no more values than the reader's work rows or the
// caller's table hold.
TEST_F(ReadHelp, TooManyValuesInARecordAreRefused) {
    std::string text = "RS2 1000\nRSH";
    for (int k = 1; k <= 61; ++k) text += " " + std::to_string(k);
    input(text + "\n");
    std::string screen = expect_stop([&] { read_river1(); });
    EXPECT_NE(screen.find("ERROR in: read_flow: too many values in RSH record, at most 60 "
                          "values per record, line: "),
              std::string::npos);
    EXPECT_NE(screen.find("   2.00000    "), std::string::npos);
    units().close(1);

    // The groundwater table has 10 columns.
    FArray<double, 2> narrow(10, 10);
    input("GHC 1 2 3 4 5 6 7 8 9 10 11\n");
    m = 0;
    screen = expect_stop([&] {
        read_help("GHC", narrow, 1, 2, lineno, section_locations(state().xc), 1.0, 7, 9, 10, 3,
                  m);
    });
    EXPECT_NE(screen.find("too many values in GHC record, at most 10 values per record"),
              std::string::npos);
}

TEST_F(ReadHelp, ListsThatCannotBeInterpolatedAreRefused) {
    const StopCase cases[] = {
        // 0 and 1 are both section 1.
        {"one section twice", "RS1 0 3\nRS1 1\n", 0,
         {"ERROR in: read_flow: two entries of RS1 records have the same location, line: ",
          "   2.00000    "}},
        {"one location twice", "RS2 1000 2000 1000\n", 0,
         {"two entries of RS2 records have the same location"}},
        {"list turning back", "RS2 1000\nRS2 3000\nRS2 2000\n", 0,
         {"ERROR in: read_flow: locations of RS2 records are not in increasing or "
          "decreasing order, line: ",
          "   3.00000    "}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        input(c.text);
        const std::string screen = expect_stop([&] { read_river1(); });
        for (const std::string& s : c.screen) EXPECT_NE(screen.find(s), std::string::npos) << s;
        units().close(1);
    }
}

}  // namespace
