// The records of one cross section, XIN to XSL: stored values, echo lines,
// the Manning n of every point, and the refusals of bad sections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/input_reports.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

// One complete section: points given elevation first, every optional record
// present except XBX, a cut line bent at its second vertex.
const std::vector<std::string> kBlock = {
    "XIN  \"Main St\" 100.0 250.0",
    "XST  1000.0 90.0 110.0 2.5 0 1 0.01",
    "XSP  105.0 0.0 100.0 10.0 99.0 10.0",
    "XSP  98.0 20.0 104.0 40.0",
    "XIX  0.0 5.0 103.0",
    "XPX  30.0 40.0 104.5",
    "XLX  2.0 38.0 106.0",
    "XRX  10.0 20.0 25.0 30.0",
    "XBU  10.0 30.0",
    "XBD  0.0 40.0 20.0",
    "XRH  0.0 0.035 15.0 0.05",
    "XNM  7 3",
    "XOX  10.0 30.0",
    "XSK  60",
    "XFL  0.3 0.1",
    "XSL  0.0 0.0 30.0 0.0",
    "XSL  30.0 40.0",
    "XIN  next 0.0 0.0",
};

// The block with every line of key replaced by the given lines, which
// stand where the first of them stood (none removes them).
using Edit = std::pair<std::string, std::vector<std::string>>;
// Walks kBlock once and checks each line's three-letter key against every edit. The first line
// matching an edit emits that edit's replacement lines, and later lines with the same key emit
// nothing. So block_with("XSL", {}) drops both XSL records, and an XIN edit also drops the
// trailing "XIN  next" line.
std::string block_with(const std::vector<Edit>& edits) {
    std::string text;
    // One flag per edit, so its replacement lines are written only once even when the key occurs
    // on several block lines.
    std::vector<bool> done(edits.size(), false);
    for (const auto& l : kBlock) {
        bool replaced = false;
        for (std::size_t e = 0; e < edits.size(); ++e) {
            // Only the first three characters are compared, so a key longer than three characters
            // never matches and a shorter one compares unequal too.
            if (l.compare(0, 3, edits[e].first) != 0) continue;
            replaced = true;
            // Replacement lines go where the key first appeared, which keeps the record order the
            // reader expects.
            if (!done[e])
                for (const auto& n : edits[e].second) text += n + "\n";
            done[e] = true;
        }
        // A line matched by any edit is never copied itself, even when that edit has already
        // emitted its lines.
        if (!replaced) text += l + "\n";
    }
    return text;
}
// Single-key form; block_with("XRH", {"XRH"}) keeps an XRH record but with no zone items.
std::string block_with(const std::string& key, const std::vector<std::string>& lines) {
    return block_with({Edit{key, lines}});
}

// The value line of a fatal report.
std::string value_line(double v) { return "\n" + fio::format("(10x,g14.6)", v); }

// The report of a record found where one of key was due: the line found is
// shown with its own line number.
std::string found_instead(const std::string& key, std::string line, int lineno) {
    // The expected text holds the found line padded with spaces to 500 characters, so the search
    // succeeds only if the report shows the line at that full width.
    line.resize(500, ' ');
    return expecting_record(key) + "\n  " + line + "\n" +
           fio::format("('  in line',i7)", lineno);
}

// Concatenates n copies of item; n of 0 or below gives an empty string.
std::string repeat(const std::string& item, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += item;
    return s;
}

// Each test builds its own state through make_state, so cases in a loop do not see one another's
// sections.
class ReadSection : public InputFixture {
protected:
    // One river of two sections and its spare slot.
    void make_state(int maxpts = 8, int maxarea = 2, int maxnbp = 5) {
        // Clears the previous case's state before the sizes below are set; the cases in each loop
        // call this anew.
        reset_state();
        ModelState& s = state();
        s.nriv = 1;
        // Two sections of river 1 in slots 1 and 2, plus one spare slot.
        s.nxc = 3;
        s.maxpts = maxpts;
        s.maxarea = maxarea;
        s.maxnbp = maxnbp;
        s.maxtube = 1;
        s.maxnts = 3;
        s.nibc_total = 1;
        s.maxlay = 3;
        s.nf = 1;
        // The arrays are sized from the limits set just above, so those must come first; maxpts 8
        // bounds points and cut-line vertices, maxarea 2 bounds areas and riprap, and maxnbp 5
        // bounds breakpoints.
        allocate_arrays();
        s.nsta(1) = 2;
        s.locriv(1) = 1;
        s.xfactor = 1.0;
        // Resets the reader options, such as l_station_first and maxdead, that a previous case may
        // have set.
        fi = FlowInput{};
    }
    // Reads section j of river 1 in slot j.
    void read(int j = 1) {
        auto rd = reader();
        // River 1, section number j, stored in slot j.
        read_section(rd, fi, 1, j, j);
    }

    FlowInput fi;
};

TEST_F(ReadSection, CompleteBlockStoresAndEchoesEveryRecord) {
    make_state();
    std::string text;
    for (const auto& l : kBlock) text += l + "\n";
    input(text);
    read();
    // The block has 18 lines; reading stops after the 17th, and the final XIN is not consumed.
    EXPECT_EQ(lineno, 17);  // the next section's XIN is left for it

    const ModelState& s = state();
    const xc_type& x = s.xc(1);
    EXPECT_EQ(x.xcid, "Main St" + std::string(23, ' '));
    // 100.0 from XIN plus the shift 2.5 given as item 4 of XST.
    EXPECT_DOUBLE_EQ(x.z_init, 102.5);  // raised by the elevation shift
    EXPECT_DOUBLE_EQ(x.q_init, 250.0);
    EXPECT_DOUBLE_EQ(x.xt, 1000.0);
    EXPECT_DOUBLE_EQ(x.len_l, 90.0);
    EXPECT_DOUBLE_EQ(x.len_r, 110.0);
    EXPECT_EQ(s.nxm(1), 0);
    EXPECT_EQ(s.iHotC(1), 1);
    EXPECT_DOUBLE_EQ(s.base_rate(1), 0.01);

    // Points: elevation first in the input; the repeated station 10 moves up.
    ASSERT_EQ(s.npt(1), 5);
    // The repeated station is raised by 0.001 taken in single precision, so the expected value
    // widens the float constant the same way.
    const double sta[] = {0.0, 10.0, 10.0 + static_cast<double>(0.001f), 20.0, 40.0};
    // Pairs (105,0), (100,10), (99,10), (98,20) and (104,40), each raised by 2.5. Slots 6 to 8, up
    // to maxpts, hold the shift alone.
    const double elev[] = {107.5, 102.5, 101.5, 100.5, 106.5, 2.5, 2.5, 2.5};
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(s.crosloc(k, 1), sta[k - 1]) << k;
    for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(s.bottom(k, 1), elev[k - 1]) << k;

    EXPECT_EQ(x.ndead, 1);
    EXPECT_DOUBLE_EQ(x.dead_1(1), 0.0);
    EXPECT_DOUBLE_EQ(x.dead_2(1), 5.0);
    EXPECT_DOUBLE_EQ(x.dead_3(1), 103.0);
    EXPECT_EQ(x.npdead, 1);
    EXPECT_DOUBLE_EQ(x.pdead_3(1), 104.5);
    EXPECT_EQ(x.nlevee, 1);
    EXPECT_DOUBLE_EQ(x.levee_1(1), 2.0);
    EXPECT_DOUBLE_EQ(x.levee_2(1), 38.0);
    EXPECT_EQ(x.nblock, 0);
    EXPECT_EQ(x.nriprap, 2);
    EXPECT_DOUBLE_EQ(x.riprap_1(2), 25.0);
    EXPECT_DOUBLE_EQ(x.riprap_2(2), 30.0);

    // Breakpoints as nearest points; station 30 is as near to 20 as to 40.
    EXPECT_EQ(x.nbpu, 2);
    // XBU 10 and 30 over stations 0, 10, 10.001, 20 and 40 give points 2 and 4. The tie at 30 goes
    // to the lower point, as does XBD's 20 in bpd(3).
    EXPECT_EQ(x.bpu(1), 2);
    EXPECT_EQ(x.bpu(2), 4);
    EXPECT_EQ(x.nbpd, 3);
    EXPECT_EQ(x.bpd(1), 1);
    EXPECT_EQ(x.bpd(2), 5);
    EXPECT_EQ(x.bpd(3), 4);

    EXPECT_EQ(s.num_rr(1), 2);
    EXPECT_DOUBLE_EQ(s.loc_rr(2, 1), 15.0);
    // Zone 1 starts at 0 with n 0.035 and zone 2 at 15 with n 0.05. Stations 0, 10 and 10.001 lie
    // in zone 1, and stations 20 and 40 lie in zone 2.
    const double n_of_point[] = {0.035, 0.035, 0.035, 0.05, 0.05};
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(s.rr(k, 1), n_of_point[k - 1]) << k;

    EXPECT_EQ(x.xnm, 7);
    // XOX 10 and 30 resolve to the nearest points like the breakpoints, including the same tie at
    // 30.
    EXPECT_EQ(x.lob_point, 2);
    EXPECT_EQ(x.rob_point, 4);
    // XSK gives the skew angle in degrees, and cos 60° is 0.5.
    EXPECT_NEAR(x.cos_skew, 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(x.cexp, 0.3);
    EXPECT_DOUBLE_EQ(x.ccon, 0.1);
    // XFL gave only two items, so closs keeps 0.
    EXPECT_EQ(x.closs, 0.0);

    // Cut line (0,0)-(30,0)-(30,40): the last point, 10 past the bend, lies
    // on the second segment.
    ASSERT_EQ(s.n_cut(1), 3);
    // The third vertex comes from the second XSL record; a cut line may run over several records.
    EXPECT_DOUBLE_EQ(s.loc_cut(3, 1), 30.0);
    EXPECT_DOUBLE_EQ(s.loc_cut_y(3, 1), 40.0);
    // Each station is measured along the polyline from its start: 30 along the first segment, then
    // 10 up the second, so station 40 maps to (30, 10).
    const double gx[] = {0.0, 10.0, 10.0 + static_cast<double>(0.001f), 20.0, 30.0};
    const double gy[] = {0.0, 0.0, 0.0, 0.0, 10.0};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(s.x_gis(k, 1), gx[k - 1], 1e-12) << k;
        EXPECT_NEAR(s.y_gis(k, 1), gy[k - 1], 1e-12) << k;
    }

    const std::vector<std::string> expected = {
        "      1   XIN  Main St                              100.00      250.00",
        "      2   XST       1000.00       90.00      110.00        2.50           0           1"
        "        0.01",
        "      3   XSP          0.00      105.00       10.00      100.00       10.00       99.00",
        "      4   XSP         20.00       98.00       40.00      104.00",
        "      5   XIX          0.00        5.00      103.00",
        "      6   XPX         30.00       40.00      104.50",
        "      7   XLX          2.00       38.00      106.00",
        "      8   XRX         10.00       20.00       25.00       30.00",
        "      9   XBU            10.0          30.0",
        "     10   XBD             0.0          40.0          20.0",
        "     11   XRH          0.00      0.0350       15.00      0.0500",
        "     12   XNM             7",
        "     13   XOX       10.0000     30.0000",
        "     14   XSK         60.00",
        "     15   XFL        0.3000      0.1000",
        "     16   XSL          0.00        0.00       30.00        0.00",
        "     17   XSL         30.00       40.00",
    };
    EXPECT_EQ(echo(), expected);
    // The two lines come from the fixture's header; no report was added for this section.
    EXPECT_EQ(errors().size(), 2u);  // the header only: no warning
}

TEST_F(ReadSection, MinimalSecondSectionTakesDefaults) {
    make_state();
    ModelState& s = state();
    // The previous slot must lie far enough upstream, and its downstream breakpoint count must
    // equal this section's upstream count, which is 0 here.
    s.xc(1).xt = 900.0;
    s.xc(1).nbpd = 0;
    // Points are read station first, so the pairs are (0,5), (50,1) and (100,5).
    fi.l_station_first = true;
    input("XIN  B 10.0 5.0\n"
          "XST  1000.0 0.0 0.0 0.0 0 0 0.0\n"
          "XSP  0.0 5.0 50.0 1.0 100.0 5.0\n"
          "XRH  0.0 0.04\n"
          "XOX  0.0 100.0\n"
          "XFL  0.3 0.1 0.2\n"
          "XSL  0 0 100 0\n");
    read(2);
    const xc_type& x = s.xc(2);
    EXPECT_EQ(s.npt(2), 3);
    EXPECT_DOUBLE_EQ(s.crosloc(2, 2), 50.0);
    EXPECT_DOUBLE_EQ(s.bottom(2, 2), 1.0);
    // Without XNM and XSK, xnm stays 0 and cos_skew is 1; the third XFL item sets closs.
    EXPECT_EQ(x.xnm, 0);
    EXPECT_EQ(x.cos_skew, 1.0);
    EXPECT_DOUBLE_EQ(x.closs, 0.2);
    EXPECT_EQ(x.nbpu, 0);
    EXPECT_EQ(x.nbpd, 0);
    EXPECT_EQ(x.nlevee, 0);
    EXPECT_EQ(x.ndead, 0);
    // With no XLX, every levee elevation slot up to maxarea holds 0.
    for (int a = 1; a <= s.maxarea; ++a) EXPECT_EQ(x.levee_3(a), 0.0);
    // XOX 0 and 100 are the first and last stations, points 1 and 3.
    EXPECT_EQ(x.lob_point, 1);
    EXPECT_EQ(x.rob_point, 3);
    EXPECT_DOUBLE_EQ(s.x_gis(3, 2), 100.0);
    EXPECT_EQ(echo().back(), "      7   XSL          0.00        0.00      100.00        0.00");
}

TEST_F(ReadSection, ManningNOfEveryPoint) {
    struct Case {
        std::string points;  // XSP record, elevation first
        std::string zones;   // XRH record
        std::vector<double> rr;
    };
    const std::vector<Case> cases = {
        // Left of every zone, and exactly at a zone's start.
        {"XSP  1 -5 1 0 1 50 1 80", "XRH  0.0 0.035 50.0 0.06", {0.035, 0.035, 0.06, 0.06}},
        // A point passes two zone starts at once and takes the later zone.
        {"XSP  1 0 1 5 1 25", "XRH  0 0.03 10 0.04 20 0.05", {0.03, 0.03, 0.05}},
        // Any n above 0 stands as given.
        {"XSP  1 0 1 5 1 25", "XRH  0 1e-6 10 0.04", {1e-6, 1e-6, 0.04}},
    };
    for (const auto& c : cases) {
        make_state();
        // Only the XSP and XRH records change; every other record of the block stays, so the
        // section remains complete.
        input(block_with({{"XSP", {c.points}}, {"XRH", {c.zones}}}));
        read();
        const ModelState& s = state();
        // ASSERT stops this case before rr is indexed beyond the points actually read.
        ASSERT_EQ(s.npt(1), static_cast<int>(c.rr.size())) << c.zones;
        for (int k = 1; k <= s.npt(1); ++k) EXPECT_DOUBLE_EQ(s.rr(k, 1), c.rr[k - 1]) << c.zones;
    }
}

TEST_F(ReadSection, BanksFarFromEveryPointWarnAndTakeTheEnds) {
    make_state();
    // Both banks are far beyond every station, so the search keeps its default ends.
    input(block_with("XOX", {"XOX  -200000.0 -150000.0"}));
    read();
    EXPECT_EQ(state().xc(1).lob_point, 1);
    EXPECT_EQ(state().xc(1).rob_point, 5);
    const auto err = errors();
    // The two reports follow the header lines, and reading completes instead of ending the run.
    ASSERT_EQ(err.size(), 4u);
    EXPECT_EQ(err[2], "ERROR in: read_flow: could not find left overbank point");
    EXPECT_EQ(err[3], "ERROR in: read_flow: could not find right overbank point");
}

// A breakpoint station is read however far from the section's points while
// one of them is nearer than the search's start, 999999.
TEST_F(ReadSection, FarBreakpointsTakeTheNearestPoint) {
    struct Case {
        std::string key, line;
        int point;
    };
    const std::vector<Case> cases = {
        {"XBD", "XBD  0.0 1000038.5", 5},
        {"XBU", "XBU  -999998.5 30.0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        make_state();
        input(block_with(c.key, {c.line}));
        read();
        const xc_type& x = state().xc(1);
        // The far station is XBD's second item but XBU's first.
        EXPECT_EQ(c.key == "XBD" ? x.bpd(2) : x.bpu(1), c.point);
    }
}

TEST_F(ReadSection, BadSectionsEndTheRun) {
    struct Case {
        const char* what;
        std::string text;
        std::string screen;  // expected part of the report
        // A second section makes the defaults below apply: the previous slot's location is 500,
        // far from 1000, and its downstream breakpoint count is 2, matching the block's two XBU
        // stations.
        int j = 1;           // section number (2: the previous one is slot 1)
        int prev_nbpd = 2;
        double prev_xt = 500.0;
    };
    // Together 201 stations on one side, one above the 200 limit, split across two records.
    const std::string bp150 = "XBD  " + repeat("1 ", 150);
    const std::string bp51 = "XBD  " + repeat("1 ", 51);
    const std::vector<Case> cases = {
        {"interpolation after the last section",
         block_with("XST", {"XST  1000.0 90.0 110.0 2.5 1 1 0.01"}),
         "ERROR in: read_flow: No cross section intropolation at the last cross section, line: " +
             value_line(2),
         2},
        {"sections too close", block_with("XST", {"XST  999.9995 90.0 110.0 2.5 0 1 0.01"}),
         "  Error at record XST at line:\nXST  999.9995 90.0 110.0 2.5 0 1 0.01\n- location along "
         "the river (XST item 1) = 999.9995 lies within 0.001 of the previous section's 1000: "
         "the distance between cross sections 1 and 2 is too small\nat line number :      2",
         2, 2, 1000.0},
        // Stations given elevation first: the station is the second item
        // of its pair.
        {"station below the one before", block_with("XSP", {"XSP  105.0 0.0 100.0 10.0 99.0 5.0",
                                                            "XSP  98.0 20.0 104.0 40.0"}),
         "  Error at record XSP at line:\nXSP  105.0 0.0 100.0 10.0 99.0 5.0\n- station (XSP item "
         "6) = 5 must not be below the previous point's 10\nat line number :      3"},
        {"section without width",
         block_with("XSP", {"XSP  105.0 10.0 100.0 10.0", "XSP  104.0 10.0"}),
         "  Error at record XSP at line:\nXSP  104.0 10.0\n- width of the section (last XSP "
         "station minus the first) = 0 must be above 0\nat line number :      4"},
        {"odd point values", block_with("XSP", {"XSP  105.0 0.0 100.0"}),
         "  Error at record: \nXSP  105.0 0.0 100.0"},
        {"more points than maxpts", block_with("XSP", {kBlock[2], kBlock[3], "XSP  1 50 1 60 1 70 1 80"}),
         "  Error at record: \nXSP  1 50 1 60 1 70 1 80"},
        {"no points", block_with("XSP", {}), found_instead("XSP", kBlock[4], 3)},
        {"area left beyond right", block_with("XIX", {"XIX  50.0 40.0 100.0"}),
         "  Error at record: \nXIX  50.0 40.0 100.0"},
        {"more areas than the family maximum", block_with("XIX", {"XIX  0 5 103 6 8 103"}),
         "ERROR in: read_flow:  ERROR in read_xc: ndead > maxdead at section:           1"
         "           1" + value_line(5)},
        {"three riprap pairs", block_with("XRX", {"XRX  1 2 3 4 5 6"}),
         "ERROR in: read_flow: nriprap > 2 at section,ii = " + value_line(1)},
        {"more breakpoints than maxnbp", block_with("XBU", {"XBU  0 1 2 3 4 5"}),
         "ERROR in: read_flow:  ERROR in read_xc: nbpu > maxnbp at section:           1"
         "           1  line:" + value_line(9)},
        {"more downstream breakpoints than maxnbp", block_with("XBD", {"XBD  0 1 2 3 4 5"}),
         "ERROR in: read_flow:  ERROR in read_xc: nbpd > maxnbp at section:           1"
         "           1" + value_line(10)},
        {"breakpoints that do not match the previous section", block_with("XIN", {kBlock[0]}),
         "ERROR in: read_flow:  ERROR in input: number of upstream breakpoints at cross section"
         "           2  do not match downstream breakpoints of previous section line:",
         2, 3},
        {"more than 200 breakpoints on one side", block_with("XBD", {bp150, bp51}),
         "ERROR in: read_flow:  ERROR in read_xc: more than 200 breakpoint stations in record XBD"
         " at section:           1           1  line:" + value_line(11)},
        {"breakpoint 999999 from the nearest point", block_with("XBD", {"XBD  0.0 1000039.0"}),
         "ERROR in: read_flow:  ERROR in read_xc: breakpoint station   1000039.0000000000      in "
         "record XBD is not near any point of the section at section:           1           1"
         "  line:" + value_line(10)},
        {"no roughness", block_with("XRH", {}), found_instead("XRH", kBlock[11], 11)},
        {"roughness records without zones", block_with("XRH", {"XRH"}),
         found_instead("XRH", kBlock[11], 12)},
        {"roughness out of order", block_with("XRH", {"XRH  0.0 0.035 50.0 0.05", "XRH  40.0 0.06"}),
         "ERROR in: read_flow:  ERROR in read_flow: input location of roughness in ascending "
         "order, xc =            1           1  line:" + value_line(12)},
        {"more than 60 roughness zones", block_with("XRH", {"XRH  " + repeat("0 0.03 ", 61)}),
         "ERROR in: read_flow:  ERROR in read_flow: more than 60 roughness zones in record XRH at "
         "section:           1           1  line:" + value_line(11)},
        // Mended: the conveyance takes an n below 0.01 as 0.01, so n of 0
        // or below is refused at its record, naming the zone and section.
        {"Manning n 0", block_with("XRH", {"XRH  0.0 0.035 15.0 0"}),
         "  Error at record XRH at line:\nXRH  0.0 0.035 15.0 0\n- Manning n of roughness zone 2 "
         "(from station 15.00) at cross section 1 (Main St) of river 1 must be above 0\n"
         "at line number :     11\n"},
        {"Manning n negative on a later record, second section",
         block_with("XRH", {"XRH  0.0 0.035", "XRH  5 -0.035 15.0 0.05"}),
         "  Error at record XRH at line:\nXRH  5 -0.035 15.0 0.05\n- Manning n of roughness zone "
         "2 (from station 5.00) at cross section 2 (Main St) of river 1 must be above 0\n"
         "at line number :     12\n",
         2},
        {"left bank beyond the right", block_with("XOX", {"XOX  80.0 20.0"}),
         "  Error at record: \nXOX  80.0 20.0"},
        {"four loss coefficients", block_with("XFL", {"XFL  0.3 0.1 0.2 0.4"}),
         "- found:   4 data items in line and expecting    3 data items."},
        {"odd cut-line values", block_with("XSL", {"XSL  0.0 0.0 30.0"}),
         "  Error at record: \nXSL  0.0 0.0 30.0"},
        {"more cut-line vertices than maxpts", block_with("XSL", {"XSL  " + repeat("1 2 ", 9)}),
         "ERROR in: read_flow:  ERROR in read_flow: more cut-line coordinates than maxpts in "
         "record XSL at section:           1           1  line:" + value_line(16)},
        {"no cut line", block_with("XSL", {}),
         "ERROR in: convert2gis: ERROR in convert2gis subroutine: less than 2 coordinates for GIS "
         "cut line in record XSL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_state();
        // Set after make_state resets fi, so the block's single XIX area fits and two areas exceed
        // the maximum.
        fi.maxdead = 1;
        // Only second-section cases need a previous slot; the breakpoint mismatch case sets
        // prev_nbpd 3 against two XBU stations.
        if (c.j == 2) {
            state().xc(1).xt = c.prev_xt;
            state().xc(1).nbpd = c.prev_nbpd;
        }
        input(c.text);
        // Runs the read, expecting it to end the run, and returns the screen text written up to
        // then.
        const std::string screen = expect_stop([&] { read(c.j); });
        // Matches a substring of the screen and prints the whole screen when it is missing.
        EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
}

}  // namespace
