// River ends (UFB, DFB and their records), lateral inflows (LNF, LFL, LFD)
// and the river name (NAM): what each stores, the echo, and what is refused.

#include <functional>
#include <string>
#include <vector>

#include "common/input_reports.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"
#include "model/cal_functions.hpp"
#include "support/fortran_format.hpp"

namespace {

using namespace zephra;
using zephra_test::expect_stop;
using zephra_test::expecting_record;
using zephra_test::RecordCheck;

// Tests the readers of a river's end records, its laterals and its name, one record group at a
// time. Each test sizes a model with setup or start, loads input text, then calls one of up, down,
// laterals or name for a river. It then checks the stored series, the echo lines or, for refused
// input, the screen text caught by expect_stop. Each helper makes a new reader, and the tests rely
// on the next one carrying on from the last line used. next_key is used to show which line the
// last reader handed back.
const std::string kBlanks45(45, ' ');

class RiverEnds : public zephra_test::InputFixture {
protected:
    // All sizes are set before allocate_arrays, which runs last. maxnts caps the rows of each
    // table: with 3, a fourth U01, D02 or LFD row stops the run. nibc becomes nibc_total, the cap
    // on laterals, so LNF 3 is refused under the default 2.
    void setup(int nriv = 3, int maxnts = 3, int nibc = 2) {
        ModelState& s = state();
        s.nriv = nriv;
        s.maxnts = maxnts;
        s.nibc_total = nibc;
        s.maxpts = 4;
        s.nxc = 2 * nriv;
        s.xfactor = 1.0;
        // DLC forecast dates are stored as hours after this day. For 15 March 2021 that is (74 -
        // 1) * 24 = 1752.
        s.start_julday = julday(1, 1, 2021);
        allocate_arrays();
    }
    // Starts afresh: a new model (setup) solved by method isolve, reading
    // the text.
    void start(const std::string& text, int isolve = 0, int nriv = 3, int maxnts = 3) {
        // One test runs many cases, so each case tears the fixture down and sets it up again
        // before sizing the model anew.
        TearDown();
        SetUp();
        setup(nriv, maxnts);
        state().isolve = isolve;
        input(text);
    }
    void up(int r = 1) {
        // A fresh reader on each call. next_key after up() still finds the line after the rows, so
        // the read position outlasts the reader.
        auto rd = reader();
        read_upstream_bc(rd, r);
    }
    void down(int r = 1) {
        auto rd = reader();
        read_downstream_bc(rd, r);
    }
    void laterals(int r = 1) {
        auto rd = reader();
        read_laterals(rd, r);
    }
    void name(int r = 1) {
        auto rd = reader();
        read_river_name(rd, r);
    }
    // Key of the line the next record would get.
    std::string next_key() {
        auto rd = reader();
        rd.next();
        return std::string(rd.record_key());
    }
    static std::string value_line(double v) { return fio::format("(10x,g14.6)", v); }
};

// Compares only the first want.size() rows, counting from 1. A trailing 0 in want checks that the
// row after the last stored one is still empty.
void expect_column(const FArray<double, 1>& col, const std::vector<double>& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_DOUBLE_EQ(col(static_cast<int>(i) + 1), want[i]) << "row " << i + 1;
}

// Each upstream type stores its rows (or rivers) and gives back the line
// that ended them; equal successive times pass.
TEST_F(RiverEnds, UpstreamTypesStoreTheirRecords) {
    // jriv lists the rivers of a type 0 junction, padded with 0 up to maxnts. next is the key of
    // the line that must be handed back.
    struct Case {
        std::string text;
        int type;
        int npts;
        std::vector<double> xtab, ytab;
        std::vector<int> jriv;
        const char* next;
    };
    // These cases show that a comma separates items like a blank, that a negative river number is
    // stored as given, and that equal U01 times pass. The U01 rows end at a U02 line, and a
    // lower-case key (ufb) is read like UFB.
    const Case cases[] = {
        {"UFB 0\nU00 3,2\nDFB 1\n", 0, 2, {}, {}, {3, 2, 0}, "DFB"},
        {"UFB 0\nU00 3 -2\nDFB 1\n", 0, 2, {}, {}, {3, -2, 0}, "DFB"},
        {"UFB 1\nU01 0 10.5\nU01 1 11\nU01 1 12\nU02 5 5\n", 1, 3, {0, 1, 1}, {10.5, 11, 12}, {},
         "U02"},
        {"ufb 2\nU02 -1.5 100\nU02 5 200\nDFB 2\n", 2, 2, {-1.5, 5}, {100, 200}, {}, "DFB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.text);
        up();
        const series_type& bc = state().us_bc(1);
        EXPECT_EQ(bc.bc_type, c.type);
        EXPECT_EQ(bc.npts, c.npts);
        expect_column(bc.xtab, c.xtab);
        expect_column(bc.ytab, c.ytab);
        for (std::size_t i = 0; i < c.jriv.size(); ++i)
            EXPECT_EQ(bc.jriv(static_cast<int>(i) + 1), c.jriv[i]);
        // Reading stops at the first line that is not a row of the chosen type, and that line is
        // left for the next record.
        EXPECT_EQ(next_key(), c.next);
    }
}

// Downstream types 0 to 4 and 9 into ds_bc; ds_bc2 and ds_bc3 stay empty.
TEST_F(RiverEnds, DownstreamTypesStoreTheirRecords) {
    struct Case {
        std::string text;
        int type;
        int npts;
        std::vector<double> xtab, ytab, coef;
        std::vector<int> jriv;
        // A null description means the type prints no description line, so the echo holds only the
        // DFB and D0x lines.
        const char* description;
    };
    // Types 4 and 9 put their three constants in coef with npts 3 and leave row 1 of xtab and ytab
    // at 0. Type 0 keeps its river list in jriv.
    const Case cases[] = {
        {"DFB 0\nD00 1\nINF 0\n", 0, 1, {}, {}, {0, 0, 0}, {1, 0}, "Downstream boundary: Junction"},
        {"DFB 1\nD01 0 5\nD01 2 6\nINF 0\n", 1, 2, {0, 2}, {5, 6}, {}, {},
         "Downstream boundary: fixed depth"},
        {"DFB 2\nD02 0 50\nD02 0.5 60\nD02 1 70\nINF 0\n", 2, 3, {0, 0.5, 1}, {50, 60, 70}, {},
         {}, "Downstream boundary: fixed flow rate"},
        {"DFB 3\nD03 10 1\nD03 20 1.5\nINF 0\n", 3, 2, {10, 20}, {1, 1.5}, {}, {},
         "Downstream boundary: rating curve table"},
        {"DFB 4\nD04 101.5 1.7 30\nINF 0\n", 4, 3, {0}, {0}, {101.5, 1.7, 30}, {}, nullptr},
        {"DFB 9\nD09 0.5 0.3 95\nINF 0\n", 9, 3, {0}, {0}, {0.5, 0.3, 95}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.text);
        down();
        const ModelState& s = state();
        const series_type& bc = s.ds_bc(1);
        EXPECT_EQ(bc.bc_type, c.type);
        EXPECT_EQ(bc.npts, c.npts);
        expect_column(bc.xtab, c.xtab);
        expect_column(bc.ytab, c.ytab);
        for (std::size_t i = 0; i < c.coef.size(); ++i)
            EXPECT_DOUBLE_EQ(bc.coef(static_cast<int>(i) + 1), c.coef[i]);
        for (std::size_t i = 0; i < c.jriv.size(); ++i)
            EXPECT_EQ(bc.jriv(static_cast<int>(i) + 1), c.jriv[i]);
        // The second and third tables are used only by types 11 and 12. Here they must keep npts 0
        // and a zero first row.
        EXPECT_EQ(s.ds_bc2(1).npts, 0);
        EXPECT_EQ(s.ds_bc3(1).npts, 0);
        EXPECT_DOUBLE_EQ(s.ds_bc2(1).xtab(1), 0.0);
        EXPECT_EQ(next_key(), "INF");
        const auto e = echo();
        if (c.description) {
            ASSERT_GE(e.size(), 2u);
            // The description is indented by 45 blanks on the echo line after DFB.
            EXPECT_EQ(e[1], kBlanks45 + c.description);
        } else {
            EXPECT_EQ(e.size(), 2u);  // no description line for weir and power law
        }
    }
}

// Type 11: D02 release rows into ds_bc and D03 rating rows into ds_bc2, in
// any order.
TEST_F(RiverEnds, ControlledOutletSplitsReleaseAndRatingRows) {
    setup(3, 3);
    // D03 and D02 rows are mixed on purpose: each row goes to its own table by key, in the order
    // it comes.
    input("DFB 11\nD03 10 100\nD02 0 5\nD03 20 101\nD02 1 6\nD02 2 7\nINF 0\n");
    down(2);
    const ModelState& s = state();
    EXPECT_EQ(s.ds_bc(2).bc_type, 11);
    EXPECT_EQ(s.ds_bc(2).npts, 3);
    expect_column(s.ds_bc(2).xtab, {0, 1, 2});
    expect_column(s.ds_bc(2).ytab, {5, 6, 7});
    EXPECT_EQ(s.ds_bc2(2).npts, 2);
    expect_column(s.ds_bc2(2).xtab, {10, 20});
    expect_column(s.ds_bc2(2).ytab, {100, 101});
    EXPECT_EQ(s.ds_bc3(2).npts, 0);
    EXPECT_EQ(s.ds_bc(1).npts, 0);  // another river's record is untouched
    EXPECT_EQ(next_key(), "INF");
    EXPECT_EQ(echo()[1],
              kBlanks45 + "Downstream boundary: controlled outlet with maximum rating curve");
}

// Type 12: the constants into coef, DLA rows into ds_bc, DLB rows into
// ds_bc2 and only MAR-JUN forecasts of at least 0 into ds_bc3.
TEST_F(RiverEnds, ReservoirOperationKeepsOnlyMarchToJuneForecasts) {
    // One river and maxnts 4. This leaves a spare row in the forecast table, so a dropped DLC
    // would show up as a non-zero row 2.
    setup(1, 4);
    // The line after DFB 12 gives the three constants whatever its key is. Here it is XYZ, and the
    // refused cases use D12.
    input(
        "DFB 12\n"
        "XYZ 1.5 2 3\n"
        "DLA 1 10 20 0 50\n"
        "DLB 100 5 6\n"
        "DLC 3/15/2021 MAR-JUN 0 0 5\n"   // stored
        "DLA 40 11 21 1 51\n"
        "DLC 3/20/2021 MAR-JUN 9 9 -1\n"  // negative forecast: dropped
        "DLC 4/1/2021 APR-JUN 9 9 7\n"    // other period: dropped
        "DLC 4/1/2021 MAR-MAY 9 9 7\n"    // other period: dropped
        "DLB 101 7 8\n"
        "INF 0\n");
    down();
    const ModelState& s = state();
    const series_type& rule = s.ds_bc(1);
    EXPECT_EQ(rule.bc_type, 12);
    EXPECT_DOUBLE_EQ(rule.coef(1), 1.5);
    EXPECT_DOUBLE_EQ(rule.coef(2), 2.0);
    EXPECT_DOUBLE_EQ(rule.coef(3), 3.0);
    EXPECT_EQ(rule.npts, 2);
    // Each DLA row gives five columns: day, then ytab to ytab4. Each DLB row gives three: xtab,
    // ytab, ytab2.
    expect_column(rule.xtab, {1, 40});
    expect_column(rule.ytab, {10, 11});
    expect_column(rule.ytab2, {20, 21});
    expect_column(rule.ytab3, {0, 1});
    expect_column(rule.ytab4, {50, 51});
    EXPECT_EQ(s.ds_bc2(1).npts, 2);
    expect_column(s.ds_bc2(1).xtab, {100, 101});
    expect_column(s.ds_bc2(1).ytab, {5, 7});
    expect_column(s.ds_bc2(1).ytab2, {6, 8});

    // 15 March is day 74 of 2021, 1 March day 60, 30 June day 181.
    const series_type& fc = s.ds_bc3(1);
    EXPECT_EQ(fc.npts, 1);
    // The stored forecast keeps its date, the period's first day (1 March) and last day (30 June)
    // as hours after the start day. That is 73, 59 and 180 days times 24. Its value 5 goes to
    // ytab3.
    expect_column(fc.xtab, {73 * 24.0, 0});
    expect_column(fc.ytab, {59 * 24.0, 0});
    expect_column(fc.ytab2, {180 * 24.0, 0});
    expect_column(fc.ytab3, {5, 0});  // the dropped rows left nothing behind
    EXPECT_EQ(next_key(), "INF");

    const auto e = echo();
    // The eight lines are DFB, the description, the constants, DLA, DLB, the kept DLC, DLA and
    // DLB. None of the three dropped DLC lines appears.
    ASSERT_EQ(e.size(), 8u);  // dropped rows are not echoed
    EXPECT_EQ(e[1], kBlanks45 +
                        "Downstream boundary: min and max wse and flow rate with maximum rating "
                        "curve");
    EXPECT_EQ(e[2], "      2   XYZ   0.15000E+01 0.20000E+01 0.30000E+01");
    EXPECT_EQ(e[3], "      3   DLA          1.00000       10.00000       20.00000        0.00000"
                    "       50.00000");
    EXPECT_EQ(e[4], "      4   DLB        100.00000        5.00000        6.00000");
    // The DLC echo shows the date and period as read, then the period's end hour: 180 * 24 = 4320.
    EXPECT_EQ(e[5], "      5   DLC   3/15/2021  MAR-JUN          4320.00000");
}

// The echo of one river's records, column by column.
TEST_F(RiverEnds, EchoLinesOfOneRiver) {
    // Four rivers, so the junction 2 3 4 names real rivers, and one lateral slot. xfactor 0.3048
    // scales only the LFL ends: 100 becomes 30.48. Boundary times and values are not scaled.
    setup(4, 3, 1);
    state().xfactor = 0.3048;
    input(
        "UFB 1\nU01 0 10.5\nU01 2.25 11\n"
        "DFB 3\nD03 100 5.5\nD03 200 6.25\n"
        "LNF 1\nLFL 100 200\nLFD 0 1.5\nLFD 1 2\n"
        "NAM 1 Upper Reach\n"
        "UFB 0\nU00 2 3 4\n"
        "DFB 4\nD04 -0.5 1 1e6\n");
    up();
    down();
    laterals();
    name();
    up(2);
    down(2);
    const auto e = echo();
    // The U00 echo puts two river numbers on a line and moves the third to a line of 15 blanks.
    // The name is padded to 80 characters: 11 letters plus 69 blanks.
    const std::vector<std::string> want = {
        "      1   UFB            01",
        kBlanks45 + "Upstream boundary: fixed depth",
        "      2   U01          0.00       10.50",
        "      3   U01          2.25       11.00",
        "      4   DFB            03",
        kBlanks45 + "Downstream boundary: rating curve table",
        "      5   D03        100.00000        5.50000",
        "      6   D03        200.00000        6.25000",
        "      7   LNF             1",
        "      8   LFL         30.48       60.96",
        "      9   LFD             1        0.00        1.50",
        "     10   LFD             2        1.00        2.00",
        "     11   NAM 1   " + std::string("Upper Reach") + std::string(69, ' '),
        "     12   UFB            00",
        kBlanks45 + "Upstream boundary: Junction",
        "     13   U00            02          03",
        std::string(15, ' ') + "          04",
        "     14   DFB            04",
        "     15   D04  -0.50000E+00 0.10000E+01 0.10000E+07",
    };
    ASSERT_EQ(e.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(e[i], want[i]) << "line " << i + 1;
}

// Type codes that a river end does not offer.
TEST_F(RiverEnds, RefusedTypeCodesStopTheRun) {
    // Upstream accepts only types 0 to 2 (the earlier tests). Downstream accepts 0 to 4, 9, 11 and
    // 12.
    for (int t : {3, 4, 9, 13, -1}) {
        SCOPED_TRACE(t);
        start("UFB " + std::to_string(t) + "\nU01 0 1\n");
        const std::string screen = expect_stop([&] { up(); });
        EXPECT_EQ(screen, " u/s b.c. not available. exiting...\n");
    }
    for (int t : {5, 6, 7, 8, 10, 13, 14, -1}) {
        SCOPED_TRACE(t);
        start("DFB " + std::to_string(t) + "\nD01 0 1\n");
        const std::string screen = expect_stop([&] { down(); });
        EXPECT_EQ(screen, " d/s b.c. not available. exiting...\n");
    }
}

// Inputs that end the run, with what the screen must show.  A line number
// is given for the reports that carry it as their value.
TEST_F(RiverEnds, RefusedInputStopsTheRun) {
    // The order of the enum must match the order of the read lambdas, which are indexed by group.
    enum Group { UP, DOWN, LAT, NAME };
    struct Case {
        const char* name;
        Group group;
        std::string text;
        std::string shown;
        int line = 0;
        int nriv = 3, maxnts = 3;
        int isolve = 1;
    };
    const std::vector<Case> cases = {
        // ordering
        {"upstream time decreasing", UP, "UFB 1\nU01 1 5\nU01 0.5 5\n",
         "please input time in ascending order in upstream b.c., line: ", 3},
        {"downstream time repeated", DOWN, "DFB 1\nD01 1 5\nD01 1 6\n",
         "please input time in ascending order, line:", 3},
        {"rating discharge decreasing", DOWN, "DFB 11\nD02 0 1\nD03 20 5\nD03 10 6\n",
         "please input time in ascending order, line:", 4},
        {"operating-rule day repeated", DOWN, "DFB 12\nD12 1 2 3\nDLA 5 1 2 3 4\nDLA 5 1 2 3 4\n",
         "please input time in ascending order, line:", 4},
        {"lateral time decreasing", LAT,
         "LNF 2\nLFL 0 1\nLFD 0 1\nLFL 0 1\nLFD 2 1\nLFD 1 1\n",
         " please input time in ascending order in lateral inflow, lateral number: 2", 6},
        // missing rows
        {"upstream series without rows", UP, "UFB 1\nDFB 1\n", "Error at record: "},
        {"downstream series without rows", DOWN, "DFB 3\nD01 1 1\n", "Error at record: "},
        {"type 11 without D02", DOWN, "DFB 11\nD03 1 1\nINF 0\n", expecting_record("D02")},
        {"type 12 without DLA", DOWN,
         "DFB 12\nD12 1 2 3\nDLB 1 2 3\nDLC 3/15/2021 MAR-JUN 0 0 5\nINF 0\n",
         expecting_record("DLA")},
        {"lateral without LFD", LAT, "LNF 1\nLFL 0 1\nNAM 1 A\n", expecting_record("LFD")},
        {"LFL missing", LAT, "LNF 1\nLFD 0 1\n", expecting_record("LFL", RecordCheck::counted)},
        // item counts and values
        {"weir of two values", DOWN, "DFB 4\nD04 1 2\n", "Error at record D04 at line:"},
        {"weir of four values", DOWN, "DFB 4\nD04 1 2 3 4\n", "Error at record D04 at line:"},
        {"upstream row of three items", UP, "UFB 2\nU02 0 1 2\n", "Error at record U02 at line:"},
        {"downstream row unreadable", DOWN, "DFB 2\nD02 0 x\n", "Could not read line:"},
        {"type code not an integer", UP, "UFB 1.5\n", "Error at record: "},
        {"forecast period AUG-SEP", DOWN, "DFB 12\nD12 1 2 3\nDLC 3/15/2021 AUG-SEP 0 0 5\n",
         " d/s b.c. not available. exiting..."},
        {"forecast period in small letters", DOWN,
         "DFB 12\nD12 1 2 3\nDLC 3/15/2021 mar-jun 0 0 5\n", " d/s b.c. not available. exiting..."},
        {"forecast MAR to AUG", DOWN, "DFB 12\nD12 1 2 3\nDLC 3/15/2021 MAR-AUG 0 0 5\n",
         " d/s b.c. not available. exiting..."},
        {"forecast before the start day", DOWN, "DFB 12\nD12 1 2 3\nDLC 12/31/2020 MAR-JUN 0 0 5\n",
         "researvoir prediction date should be later than your model starting day DLC", 3},
        {"NAM of another river", NAME, "NAM 2 Lower Reach\n", "Error at record: "},
        {"NAM without a number", NAME, "NAM Lower Reach\n", "Error at record: "},
        // counts against the tables
        {"upstream junction of nriv rivers", UP, "UFB 0\nU00 2 3 1\n",
         "too many junctions input, line: ", 2},
        {"downstream junction of nriv rivers", DOWN, "DFB 0\nD00 1 2 3\n",
         "too many junction river at downstream, line: ", 2},
        {"upstream rows above maxnts", UP, "UFB 1\nU01 0 1\nU01 1 1\nU01 2 1\nU01 3 1\n",
         "too many U01 records, line: ", 5},
        {"downstream rows above maxnts", DOWN, "DFB 11\nD02 0 1\nD02 1 1\nD02 2 1\nD02 3 1\n",
         "too many records: D02", 5},
        {"rating rows above maxnts", DOWN,
         "DFB 12\nD12 1 2 3\nDLB 0 1 1\nDLB 1 1 1\nDLB 2 1 1\nDLB 3 1 1\n",
         "too many records: DLB", 6},
        {"forecast rows above maxnts", DOWN,
         "DFB 12\nD12 1 2 3\nDLC 3/1/2021 MAR-JUN 0 0 1\nDLC 3/2/2021 MAR-JUN 0 0 1\n"
         "DLC 3/3/2021 MAR-JUN 0 0 1\nDLC 3/4/2021 MAR-JUN 0 0 -1\n",
         "too many records: DLC", 6},
        {"lateral rows above maxnts", LAT, "LNF 1\nLFL 0 1\nLFD 0 1\nLFD 1 1\nLFD 2 1\nLFD 3 1\n",
         "too many LFD records, increase maxnts, line: ", 6},
        {"more laterals than nibc_total", LAT, "LNF 3\nLFL 0 1\n",
         "too many non-point source flows, line: ", 1},
        {"junction longer than maxnts upstream", UP, "UFB 0\nU00 2 3 4 5\n",
         "Error in reading number of , increase MAXNTS, line: ", 2, 6, 3},
        {"junction longer than maxnts downstream", DOWN, "DFB 0\nD00 2 3 4 5\n",
         "Error in reading dowream b.c., increase MAXNTS, line:", 2, 6, 3},
        // mended: every junction river must be a river of the input
        {"upstream junction river 0", UP, "UFB 0\nU00 2 0\n",
         "junction river number 0 outside 1 to 3 in record U00, line: ", 2},
        {"downstream junction river above nriv", DOWN, "DFB 0\nD00 4\n",
         "junction river number 4 outside 1 to 3 in record D00, line: ", 2},
        // mended: values the flow solvers would divide by zero with
        {"downstream weir coefficient 0", DOWN, "DFB 4\nD04 100 0 20\n",
         "downstream weir coefficient times crest length (D04 items 2 and 3) must be positive, "
         "line: ",
         2},
        {"downstream weir length negative, crest below 0", DOWN, "DFB 4\nD04 -1 1.7 -20\n",
         "downstream weir coefficient times crest length (D04 items 2 and 3) must be positive, "
         "line: ",
         2},
        {"power-law exponent 0, unsteady", DOWN, "DFB 9\nD09 0.5 0 95\n",
         "power-law exponent (D09 item 2) must not be 0 in an unsteady run, line: ", 2, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        start(c.text, c.isolve, c.nriv, c.maxnts);
        const std::function<void()> read[] = {[&] { up(); }, [&] { down(); },
                                              [&] { laterals(); }, [&] { name(); }};
        const std::string screen = expect_stop(read[c.group]);
        EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
        // A report with a line number shows the message after the "ERROR in: read_flow: " prefix,
        // then the number on a value line.
        if (c.line > 0) {
            EXPECT_NE(screen.find("ERROR in: read_flow: " + c.shown), std::string::npos);
            EXPECT_NE(screen.find(value_line(c.line)), std::string::npos) << screen;
        }
    }
}

// Next to the refused values: a power-law exponent of 0 is a fixed stage for
// a steady run, other exponents pass the unsteady one, and a weir's crest
// may lie at or below 0.
TEST_F(RiverEnds, ValuesNextToTheRefusedAreRead) {
    struct Case {
        const char* text;
        int isolve;
    };
    const Case cases[] = {
        {"DFB 9\nD09 1.5 0 100.5\n", 1},
        {"DFB 9\nD09 1.5 0.5 100.5\n", 2},
        {"DFB 9\nD09 0 0.6 100.5\n", 4},
        {"DFB 4\nD04 0 1.7 20\n", 2},
        {"DFB 4\nD04 -3 1.7 20\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // INF 0 closes each text, so a read that ends properly hands INF back.
        start(std::string(c.text) + "INF 0\n", c.isolve);
        down();
        EXPECT_EQ(next_key(), "INF");
    }
}

// Next to the refused values: an unsteady run takes an upstream discharge
// below 0 (a tide reverses the flow), a steady one 0, and a rating may hold
// its stage over two discharges.
TEST_F(RiverEnds, InflowsBelowZeroAndLevelRatingsAreRead) {
    struct Case {
        const char* text;
        int isolve;
        bool upstream;
    };
    // The two D03 rows at stage 100 show a level rating. In the type 11 case, the D03 rows go to
    // ds_bc2 while the single D02 row goes to ds_bc.
    const Case cases[] = {
        {"UFB 2\nU02 0 -50\nU02 6 30\n", 2, true},
        {"UFB 2\nU02 0 -50\nU02 6 30\n", 4, true},
        {"UFB 2\nU02 0 0\nU02 6 30\n", 1, true},
        {"DFB 3\nD03 0 100\nD03 10 100\nD03 20 101\n", 1, false},
        {"DFB 11\nD02 0 5\nD03 0 100\nD03 10 100\n", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start(std::string(c.text) + "INF 0\n", c.isolve);
        if (c.upstream)
            up();
        else
            down();
        EXPECT_EQ(next_key(), "INF");
    }
    // The loop's last case (type 11) is still loaded, so its second rating row holds stage 100.
    EXPECT_DOUBLE_EQ(state().ds_bc2(1).ytab(2), 100.0);
}

// Messages assembled from parts are reported as 500-character texts.
TEST_F(RiverEnds, AssembledMessagesAreFiveHundredCharacters) {
    setup();
    input("DFB 1\nD01 0 1\nD01 1 1\nD01 2 1\nD01 3 1\n");
    expect_stop([&] { down(); });
    std::string text = "too many records: D01";
    // The message is compared after padding it with blanks to 500 characters.
    text.resize(500, ' ');
    const auto err = errors();
    ASSERT_GE(err.size(), 4u);
    // The message is the third error line, and the value line with 5 follows it.
    EXPECT_EQ(err[2], "ERROR in: read_flow: " + text);
    EXPECT_EQ(err[3], value_line(5));
}

// Laterals of river 2: ends scaled by xfactor, rows per lateral, equal
// times accepted; the line after the last row is given back.
TEST_F(RiverEnds, LateralsAreStored) {
    // Three lateral slots for the two laterals of river 2. The LFL ends are scaled by xfactor, but
    // LFD times and flows are not.
    setup(2, 3, 3);
    state().xfactor = 0.3048;
    input(
        "LNF 2\n"
        "LFL 100 200\nLFD 0 1\nLFD 0 2\nLFD 3 4\n"
        "LFL 300 400.5\nLFD 5 6\n"
        "NAM 2 B\n");
    laterals(2);
    const ModelState& s = state();
    EXPECT_EQ(s.nkqf(2), 2);
    EXPECT_EQ(s.nkqf(1), 0);
    EXPECT_DOUBLE_EQ(s.x1qf(1, 2), 100 * 0.3048);
    EXPECT_DOUBLE_EQ(s.x2qf(1, 2), 200 * 0.3048);
    EXPECT_DOUBLE_EQ(s.x1qf(2, 2), 300 * 0.3048);
    EXPECT_DOUBLE_EQ(s.x2qf(2, 2), 400.5 * 0.3048);
    EXPECT_EQ(s.nqf(1, 2), 3);
    EXPECT_EQ(s.nqf(2, 2), 1);
    // t3 and st3 are indexed by row, lateral and river. The equal times 0 and 0 are both kept.
    const double times[] = {0, 0, 3}, flows[] = {1, 2, 4};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_DOUBLE_EQ(s.t3(n, 1, 2), times[n - 1]);
        EXPECT_DOUBLE_EQ(s.st3(n, 1, 2), flows[n - 1]);
    }
    EXPECT_DOUBLE_EQ(s.t3(1, 2, 2), 5.0);
    EXPECT_DOUBLE_EQ(s.st3(1, 2, 2), 6.0);
    EXPECT_EQ(lineno, 7);
    EXPECT_EQ(next_key(), "NAM");
}

// LNF 0 reads no LFL: the next line may be anything.
TEST_F(RiverEnds, NoLateralsReadNothingMore) {
    setup();
    // The XIN line after LNF 0 is not read as LFL.
    input("LNF 0\nXIN 1\n");
    laterals();
    EXPECT_EQ(state().nkqf(1), 0);
    EXPECT_EQ(lineno, 1);
    EXPECT_EQ(next_key(), "XIN");
}

// NAM: the words after the river number, left-adjusted in 80 characters; a
// river without NAM keeps a blank name and the line is given back.
TEST_F(RiverEnds, RiverNameStoredOrBlank) {
    setup();
    // Blanks around the number are skipped, but the double blank inside the name is kept: 12
    // characters plus 68 blanks.
    input("NAM   2   Lower  Reach\nXIN 1\n");
    name(2);
    EXPECT_EQ(state().riverName(2), "Lower  Reach" + std::string(68, ' '));
    EXPECT_EQ(echo().back(), "      1   NAM 2   Lower  Reach" + std::string(68, ' '));
    // The next line is XIN, not NAM, so river 3 gets 80 blanks and lineno stays at 1.
    name(3);
    EXPECT_EQ(state().riverName(3), std::string(80, ' '));
    EXPECT_EQ(lineno, 1);
    EXPECT_EQ(next_key(), "XIN");
}

}  // namespace
