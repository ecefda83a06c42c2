// The frame of the flow reader: the counting pass and the sizes it derives,
// the summary block, the order of the second pass and the finishing step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow_input/flow_counts.hpp"
#include "flow_input/read_flow.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"

namespace {

using zephra::state;
using zephra_test::expect_stop;

using Lines = std::vector<std::string>;

// Ends every line with a newline, the last one included, so the reader sees complete records.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A section for the counting pass: XIN, XST with interpolation count ni, and
// the extra lines given.
std::vector<std::string> section(double x, int ni, std::vector<std::string> extra = {}) {
    // The XST record carries the position x, formatted by std::to_string with six decimals, and
    // the interpolation count ni as its fifth item; the other items are zeros.
    std::vector<std::string> v{"XIN xs 0 0",
                               "XST " + std::to_string(x) + " 0 0 0 " + std::to_string(ni) +
                                   " 0 0"};
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

// Takes the left list by value, so a chain such as section(...) + section(...) appends each list
// onto a fresh copy in order.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pads on the left to the given width, matching the right-aligned labels of the summary block.
std::string right(const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
}

// Matches a substring anywhere in any line, not a whole line.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Runs the counting pass over text given as lines; the sizes it derives land in the shared state()
// and the per-river tables come back in FlowCounts.
class ReadFlowFrame : public zephra_test::InputFixture {
protected:
    // A fresh reader is taken after input() so the counting pass starts at the first line of the
    // new text.
    zephra::FlowCounts count(const std::vector<std::string>& lines) {
        input(join(lines));
        auto rd = reader();
        return zephra::count_flow_records(rd);
    }
};

// --- Counting pass ---------------------------------------------------------

struct CountCase {
    const char* name;
    std::vector<std::string> lines;
    // The expected sizes, in the order they are checked against state() below.
    int nriv, nxc, maxpts, maxnts, maxtube, maxlay, maxarea, maxnbp, nibc_total;
};

// Fourteen numbers on the first record and six on the second give twenty items, that is ten x-y
// pairs in one section.
std::vector<std::string> ten_pair_points() {
    return {"XSP 0 1 1 1 2 1 3 1 4 1 5 1 6 1", "XSP 7 1 8 1 9 1"};
}

// One DFB header followed by n D01 rows, with times 0 to n-1.
std::vector<std::string> d01_rows(int n) {
    std::vector<std::string> v{"DFB 1"};
    for (int i = 0; i < n; ++i) v.push_back("D01 " + std::to_string(i) + " 1");
    return v;
}

TEST_F(ReadFlowFrame, CountingPassDerivesTheSizes) {
    // Six sections in all: the first has two pairs, the second the ten pairs of ten_pair_points,
    // and the other three have none.
    const std::vector<std::string> five_sections =
        section(0, 0, {"XSP 0 1 1 1"}) + section(10, 0, ten_pair_points()) + section(20, 0) +
        section(30, 0) + section(40, 0);
    // nxc in these cases is the number of sections plus the interpolated ones plus one per river.
    // For example, five sections, ni = 2 and one river give 8, and two rivers of two sections give
    // 6. The same ten pairs give maxpts 24 instead of 12 once a section is interpolated. In the
    // grouped-rows case, nibc_total is 3: the two IFB groups of INF 2 plus the one lateral of LNF
    // 1.
    const std::vector<CountCase> cases = {
        {"five sections, largest of ten pairs", Lines{"UFB 2"} + five_sections,
         1, 6, 12, 3, 1, 3, 1, 5, 0},
        {"the same with two interpolated sections",
         Lines{"UFB 2"} + section(0, 0, ten_pair_points()) + section(5, 2) +
             section(20, 0) + section(30, 0) + section(40, 0),
         1, 8, 24, 3, 1, 3, 1, 5, 0},
        {"no points and no series", Lines{"UFB 2"} + section(0, 0) + section(1, 0),
         1, 3, 4, 3, 1, 3, 1, 5, 0},
        {"ten D01 rows in each of two rivers",
         Lines{"UFB 2"} + d01_rows(10) + Lines{"INF 0", "LNF 0"} +
             section(0, 0) + section(1, 0) + Lines{"UFB 2"} + d01_rows(10) +
             Lines{"INF 0", "LNF 0"} + section(0, 0) + section(1, 0),
         2, 6, 4, 20, 1, 3, 1, 5, 0},
        {"odd XSP item count and XIX of eight items",
         Lines{"UFB 2"} + section(0, 0, {"XSP 0 1 2 1 3 1 4", "XIX 1 2 3 4 5 6 7 8"}) +
             section(1, 0),
         1, 3, 5, 3, 1, 3, 2, 5, 0},
        {"area lists of all kinds, riprap and breakpoints",
         Lines{"UFB 2"} +
             section(0, 0, {"XPX 1 2 3", "XPX 1 2 3 4 5 6", "XLX 1 2 3", "XBX 1 2 3", "XRX 1 2"}) +
             section(1, 0, {"XBU 1 2 3 4", "XBD 1 2 3", "XII 1 2 3 1 2 3 1 2 3 1 2 3"}),
         1, 3, 4, 3, 1, 3, 4, 6, 0},
        {"upstream, internal and lateral rows restart per group",
         {"UFB 2", "U02 0 1", "U02 1 1", "U02 2 1", "U02 3 1", "DFB 4", "D04 1 2 3", "INF 2",
          "IFB 5 2", "I02 0 1", "I02 1 1", "I02 2 1", "I02 3 1", "I02 4 1", "IFB 6 6", "I06 1",
          "LNF 1", "LFL 0 1", "LFD 0 1", "LFD 1 1", "XIN a 0 0", "XST 0 0 0 0 0 0 0",
          "XIN b 0 0", "XST 1 0 0 0 0 0 0", "UFB 2", "U02 0 1", "U02 1 1", "U02 2 1", "DFB 1",
          "D01 0 1", "INF 0", "LNF 0", "XIN a 0 0", "XST 0 0 0 0 0 0 0", "XIN b 0 0",
          "XST 1 0 0 0 0 0 0"},
         2, 6, 4, 8, 1, 3, 1, 5, 3},
        {"reservoir rows count in full",
         Lines{"UFB 2", "DFB 12", "D12 1 2 3", "DLA 1 1 1 1 1", "DLB 1 1 1",
                                  "DLC 3/15/2021 MAR-JUN 0 0 5", "DLA 2 1 1 1 1", "DLB 2 1 1",
                                  "DLC 3/16/2021 MAR-JUN 0 0 5", "DLB 3 1 1", "INF 0", "LNF 0"} +
             section(0, 0) + section(1, 0),
         1, 3, 4, 7, 1, 3, 1, 5, 0},
        {"junction lists and upstream rows",
         Lines{"UFB 0", "U00 2 3 4 5 6", "DFB 0", "D00 7 8 9 1", "INF 0",
                                  "LNF 0", "LNS 2"} +
             section(0, 0) + section(1, 0),
         1, 3, 4, 5, 1, 3, 1, 5, 2},
        {"time-step rows and temperatures",
         Lines{"YDT 0 1 1 1", "YDT 1 1 1 1", "YDT 2 1 1 1", "YDT 3 1 1 1",
                                  "UFB 2"} +
             section(0, 0) + section(1, 0) +
             Lines{"TMP 0 1", "TMP 1 1", "TMP 2 1", "TMP 3 1", "TMP 4 1"},
         1, 3, 4, 5, 1, 3, 1, 5, 0},
        {"floodplain option 3 in small letters",
         Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
             Lines{"yfp 3"},
         1, 3, 4, 3, 3, 3, 1, 5, 0},
        {"active-layer method without YST", Lines{"UFB 2"} + section(0, 0) +
                                                section(1, 0) + Lines{"SBS dmax"},
         1, 3, 4, 3, 1, 30, 1, 5, 0},
        {"YST item 7 before the active-layer method",
         Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
             Lines{"YST 3 0.5 2 1 0.1 1.5 5", "SBS DMAX"},
         1, 3, 4, 3, 1, 5, 1, 5, 0},
        {"fixed active layer keeps three layers",
         Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
             Lines{"SBS fixed"},
         1, 3, 4, 3, 1, 3, 1, 5, 0},
        {"more bed layers than YST item 7",
         Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
             Lines{"YST 7 0.5 2 1 0.1 1.5 5"},
         1, 3, 4, 3, 1, 7, 1, 5, 0},
    };
    // state() is shared by all cases, so it is reset before each one; otherwise the maxima of an
    // earlier case would carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::reset_state();
        const auto counts = count(c.lines);
        const auto& s = state();
        EXPECT_EQ(s.nriv, c.nriv);
        EXPECT_EQ(s.nxc, c.nxc);
        EXPECT_EQ(s.maxpts, c.maxpts);
        EXPECT_EQ(s.maxnts, c.maxnts);
        EXPECT_EQ(s.maxtube, c.maxtube);
        EXPECT_EQ(s.maxlay, c.maxlay);
        EXPECT_EQ(s.maxarea, c.maxarea);
        EXPECT_EQ(s.maxnbp, c.maxnbp);
        EXPECT_EQ(s.nibc_total, c.nibc_total);
        // The per-river table is sized by the rivers counted, one column per river.
        EXPECT_EQ(counts.xst_per_river.extent(1), c.nriv);
        // Unit 1 is closed before the next case supplies new input.
        zephra::units().close(1);
    }
}

// The first river has three sections, one of them interpolating one section. The second has two
// sections, one interpolating three. The eight-item XIX and the three-item XIX of the first
// section together give max_dead 3.
TEST_F(ReadFlowFrame, CountingPassKeepsListMaximaAndPerRiverCounts) {
    const auto c = count(Lines{"UFB 2"} +
                         section(0, 0, {"XIX 1 2 3 4 5 6 7 8", "XIX 1 2 3", "XRX 1 2 3 4 5"}) +
                         section(1, 1, {"XLX 1 2 3", "XIX 1 2 3"}) + section(2, 0) +
                         Lines{"UFB 1"} + section(0, 3, {"XBX 1 2 3"}) +
                         section(1, 0) + Lines{"VEG 2", "YSG a", "YSG b"});
    EXPECT_EQ(c.max_dead, 3);
    EXPECT_EQ(c.max_pdead, 0);
    EXPECT_EQ(c.max_levee, 1);
    EXPECT_EQ(c.max_block, 1);
    EXPECT_EQ(c.max_riprap, 2);
    EXPECT_TRUE(c.interpolation);
    ASSERT_EQ(c.xst_per_river.extent(1), 2);
    EXPECT_EQ(c.xst_per_river(1), 3);
    EXPECT_EQ(c.xst_per_river(2), 2);
    EXPECT_EQ(c.ni_per_river(1), 1);
    EXPECT_EQ(c.ni_per_river(2), 3);
    // Sections 3 and 2, interpolated 1 and 3, plus one slot for each of the two rivers give 11.
    EXPECT_EQ(state().nxc, 3 + 1 + 2 + 3 + 2);
    EXPECT_EQ(state().maxarea, 3);
    EXPECT_EQ(state().veg_switch, 2);
    EXPECT_EQ(state().nf, 2);
}

// Quotes around the SBS method are accepted; without a YST record the dmax method sets thirty
// layers and the two layer values below.
TEST_F(ReadFlowFrame, ActiveLayerDefaultsSetTheLayerValues) {
    count(Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
          Lines{"SBS 'dmax'"});
    EXPECT_EQ(state().maxlay, 30);
    // The exact double value that 0.01 takes as a single-precision float, so an exact comparison
    // is used.
    EXPECT_EQ(state().yst_r5, 0.009999999776482582);
    EXPECT_EQ(state().yst_r6, 2.0);
}

// The option is kept as read, but only option 3 raised maxtube in the cases above, so option 4
// leaves one tube and logs a warning without stopping.
TEST_F(ReadFlowFrame, UnknownFloodplainOptionWarnsAndKeepsOneTube) {
    count(Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
          Lines{"YFP 4"});
    EXPECT_EQ(state().maxtube, 1);
    EXPECT_EQ(state().floodplain_option, 4);
    EXPECT_TRUE(contains(errors(), "improper values at record YFP"));
}

TEST_F(ReadFlowFrame, UnreadableCountedItemStopsTheRun) {
    // Each record is short of an item or holds an item of the wrong kind: XST with four of its
    // seven items, a word for the YFP option, a fraction for the integer INF count, and YST
    // missing item 7.
    for (const char* bad : {"XST 0 0 0 0", "YFP three", "INF 1.5", "YST 3 0.5 2 1 0.1 1.5"}) {
        SCOPED_TRACE(bad);
        input(join({"UFB 2", bad}));
        const std::string screen = expect_stop([&] {
            auto rd = reader();
            zephra::count_flow_records(rd);
        });
        EXPECT_NE(screen.find("Error at record"), std::string::npos) << screen;
        zephra::units().close(1);
    }
}

// Mended: a negative interpolation count would leave fewer section slots
// than sections.
TEST_F(ReadFlowFrame, InterpolationCountsOutsideTheSlotsAreRefused) {
    // A count paired with the message expected for it.
    struct Case {
        int ni;
        const char* message;
    };
    // A count of -1 and one close to the largest int are both refused while the second section is
    // counted.
    for (const Case c : {Case{-1, "negative number of sections to interpolate in record XST, line:"},
                         Case{2147483000, "too many sections to interpolate in record XST, line:"}}) {
        SCOPED_TRACE(c.ni);
        input(join(Lines{"UFB 2"} + section(0, 0) + section(1, c.ni) + section(2, 0)));
        const std::string screen = expect_stop([&] {
            auto rd = reader();
            zephra::count_flow_records(rd);
        });
        EXPECT_NE(screen.find(std::string("ERROR in: read_flow: ERROR: ") + c.message),
                  std::string::npos)
            << screen;
        // The offending XST is the fifth input line (UFB, then XIN and XST of the first section,
        // then XIN and XST of the second), so 5.0 is printed in the g14.6 field after ten blanks.
        EXPECT_NE(screen.find(zephra::fio::format("(10x,g14.6)", 5.0)), std::string::npos)
            << screen;
    }
}

// Mended: the per-river tables grow with the rivers of the input.
TEST_F(ReadFlowFrame, AnyNumberOfRiversIsCounted) {
    // Builds 205 rivers of two sections each; only the last river interpolates one section.
    std::vector<std::string> lines;
    for (int r = 1; r <= 205; ++r) lines = lines + Lines{"UFB 2"} +
                                           section(0, 0) + section(1, r == 205 ? 1 : 0);
    const auto c = count(lines);
    EXPECT_EQ(state().nriv, 205);
    // 410 sections plus one interpolated section plus 205 river slots give 616.
    EXPECT_EQ(state().nxc, 205 * 3 + 1);
    ASSERT_EQ(c.xst_per_river.extent(1), 205);
    EXPECT_EQ(c.xst_per_river(205), 2);
    EXPECT_EQ(c.ni_per_river(205), 1);
    EXPECT_EQ(c.ni_per_river(204), 0);
}

// --- Summary -----------------------------------------------------------------

TEST_F(ReadFlowFrame, SummaryBlockLayout) {
    // Two rivers: the first has three sections, one of them interpolating two, plus INF 3; the
    // second has two sections. YSG appears once, so there is one sediment class.
    const auto c = count(Lines{"UFB 2"} +
                         section(0, 0, {"XSP 0 1 1 1 2 1", "XIX 1 2 3", "XBX 1 2 3 4 5 6"}) +
                         section(1, 2) + section(2, 0) + Lines{"INF 3"} +
                         Lines{"UFB 1"} + section(0, 0) + section(1, 0) +
                         Lines{"YFP 1", "YSG a"});
    zephra::units().rewind(2);
    // The last argument holds year, month, day, offset from UTC in minutes, hour, minute, second
    // and milliseconds. -210 minutes is printed as -0330, and the version text is cut to five
    // characters.
    zephra::write_flow_summary(2, "0.9.1-dev", c, {2024, 3, 5, -210, 7, 8, 9, 45});
    // 3 from INF 3 gives the internal-condition count, the one YSG record gives one sediment
    // class, and the six-item XBX gives two blocked areas.
    const std::vector<std::string> expected = {
        "****************************SUMMARY****************************************",
        right("ZEPHRA VERSION =", 70) + " 0.9.1",
        right("Simulation Date =", 70) + " 20240305",
        right("Simulation Time =", 70) + " 070809 -0330",
        right("Number of rivers =", 70) + "    2",
        right("Number of cross sections in river ", 66) + " 1 =    3",
        right("Number of cross sections in river ", 66) + " 2 =    2",
        right("Total number of cross sections used in simulation =", 70) + "    7",
        right("Max number of sub channels =", 70) + "    3",
        right("Max number of points in each cross section =", 70) + "   10",
        right("Max number of ineffective area in each cross section =", 70) + "    1",
        right("Max number of permanent ineffective area in each cross section =", 70) + "    0",
        right("Max number of levee area in each cross section =", 70) + "    0",
        right("Max number of blocked area in each cross section =", 70) + "    2",
        right("Total number of internal boundary conditions =", 70) + "    3",
        right("Number of sediment classes =", 70) + "    1",
        right("Number of sediment input bed layers =", 70) + "    3",
        std::string(75, '*'),
    };
    EXPECT_EQ(echo(), expected);
}

// The counts are built by hand, without a counting pass, so only nriv and the per-river table feed
// the per-river lines.
TEST_F(ReadFlowFrame, SummaryShowsLargeRiverNumbersAsStarsAndEastZones) {
    zephra::FlowCounts c;
    state().nriv = 100;
    c.xst_per_river.allocate(100);
    c.xst_per_river.fill(2);
    // An offset of +345 minutes is printed as +0545; the one-character version is padded with
    // blanks to five.
    zephra::write_flow_summary(2, "1", c, {1999, 12, 31, 345, 23, 5, 0, 7});
    const auto lines = echo();
    // Five header lines, one line per river (100), then eleven closing lines: 5 + 100 + 11 = 116.
    ASSERT_EQ(lines.size(), 116u);
    EXPECT_EQ(lines[1], right("ZEPHRA VERSION =", 70) + " 1    ");
    EXPECT_EQ(lines[3], right("Simulation Time =", 70) + " 230500 +0545");
    // River 99 is at index 5 + 98; the river number has a two-character field.
    EXPECT_EQ(lines[103], right("Number of cross sections in river ", 66) + "99 =    2");
    // River 100 does not fit two characters, so the field is filled with stars, as in a Fortran I2
    // overflow.
    EXPECT_EQ(lines[104], right("Number of cross sections in river ", 66) + "** =    2");
}

// --- Finishing step ----------------------------------------------------------

TEST_F(ReadFlowFrame, FinishingStepScalesLocationsAndDerivesLengths) {
    // River 1 uses slots 1 to 3 and slot 4 follows it; river 2 uses slots 5 and 6 and slot 7
    // follows it.
    auto& s = state();
    s.nriv = 2;
    s.nxc = 7;
    s.maxpts = 4;
    s.maxnts = 3;
    // Sized from the nriv, nxc, maxpts and maxnts set just above.
    zephra::allocate_arrays();
    s.nsta(1) = 3;
    s.nsta(2) = 2;
    s.locriv(1) = 1;
    s.locriv(2) = 5;
    s.xfactor = 2.0;
    s.isolve = 2;
    s.sed_method = 3;
    s.veg_switch = 1;
    // Slots 4 and 7 are the slots that follow each river; their xt is 0.
    const double xt[] = {0, 100, 300, 0, 1000, 500, 0};
    for (int i = 1; i <= 7; ++i) s.xc(i).xt = xt[i - 1];
    s.xc(1).len_l = 80;  // left and right differ from the first slot on
    s.xc(1).len_r = 120;
    s.xc(2).len_l = 50;
    s.xc(3).len_r = 70;
    // Small enough that it is treated like a zero length, so slot 5 takes the channel length
    // instead.
    s.xc(5).len_l = 1e-11;

    ::testing::internal::CaptureStdout();
    // xt is scaled by xfactor 2, while the overbank lengths set above are not scaled: 80 and 120
    // stay as they are. The run modes are printed to the screen and also echoed to unit 2.
    zephra::finish_flow_input(2);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, "UNSTEADY FLOW\nUNSTEADY SEDIMENT ROUTING\nVEGETATION\n");
    const std::string pad(45, ' ');
    EXPECT_EQ(echo(), (Lines{pad + "END OF FLOW INPUT", pad + "UNSTEADY FLOW",
                                                 pad + "UNSTEADY SEDIMENT ROUTING",
                                                 pad + "VEGETATION"}));

    // Scaled values: 100 * 2 = 200, and slot 6's 500 * 2 = 1000.
    EXPECT_EQ(s.xc(2).xt, 200.0);
    EXPECT_EQ(s.xc(6).xt, 1000.0);
    struct Expect { int slot; double len_ch, cvlen_ch, len_l, cvlen_l, len_r, cvlen_r; };
    // len_ch is the distance to the next section: 600 - 200 = 400 for slot 2. The last section of
    // a river takes half of the previous length (400 / 2 = 200), and the slot after the river
    // repeats it. cvlen is the mean of the previous and own lengths, (200 + 400) / 2 = 300. A zero
    // overbank length takes len_ch, for example slot 2's right bank becomes 400 with cvlen_r (120
    // + 400) / 2 = 260. The slot after each river has zero overbank lengths.
    const Expect want[] = {
        {1, 200, 100, 80, 40, 120, 60},     {2, 400, 300, 50, 65, 400, 260},
        {3, 200, 200, 200, 25, 70, 200},    {4, 200, 200, 0, 0, 0, 0},
        {5, 1000, 500, 1000, 500, 1000, 500}, {6, 500, 500, 500, 500, 500, 500},
        {7, 500, 500, 0, 0, 0, 0},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(w.slot);
        const auto& x = s.xc(w.slot);
        EXPECT_DOUBLE_EQ(x.len_ch, w.len_ch);
        EXPECT_DOUBLE_EQ(x.cvlen_ch, w.cvlen_ch);
        EXPECT_DOUBLE_EQ(x.len_l, w.len_l);
        EXPECT_DOUBLE_EQ(x.cvlen_l, w.cvlen_l);
        EXPECT_DOUBLE_EQ(x.len_r, w.len_r);
        EXPECT_DOUBLE_EQ(x.cvlen_r, w.cvlen_r);
    }
}

// isolve 1 is reported as steady flow and sed_method 1 as Exner routing; with veg_switch left at
// 0, no vegetation line follows.
TEST_F(ReadFlowFrame, RunModesOfASteadyRunWithExnerRouting) {
    auto& s = state();
    s.isolve = 1;
    s.sed_method = 1;
    ::testing::internal::CaptureStdout();
    zephra::finish_flow_input(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "STEADY FLOW\nEXNER SEDIMENT ROUTING\n");
}

// --- read_flow as a whole ----------------------------------------------------

TEST_F(ReadFlowFrame, SectionBeforeAnyUpstreamRecordStopsBeforeTheSummary) {
    // Comments and the YSL record may come first, but an XIN before any UFB stops the run before
    // the summary is written.
    input(join({"* a comment", "YSL 1 0 0.01 0.6 1 1 1 1", "XIN a 0 0", "XST 0 0 0 0 0 0 0"}));
    int n = 0;
    bool first = false;
    expect_stop([&] { zephra::read_flow(1, 2, n, "0.9.1", first); });
    EXPECT_TRUE(contains(errors(), "ERROR: check input data, no UFB record was found"));
    EXPECT_FALSE(contains(echo(), "SUMMARY"));
}

// Mended: a river of a single section is refused before anything is read.
TEST_F(ReadFlowFrame, RiverWithOneSectionIsRefused) {
    // The second river has one section; the check happens before the summary is written.
    input(join(Lines{"UFB 2"} + section(0, 0) + section(1, 0) +
               Lines{"UFB 2"} + section(0, 0)));
    int n = 0;
    bool first = false;
    expect_stop([&] { zephra::read_flow(1, 2, n, "0.9.1", first); });
    const auto err = errors();
    EXPECT_TRUE(contains(err, "ERROR: a river needs at least two cross sections, river:"));
    EXPECT_TRUE(contains(err, "read_flow"));
    EXPECT_FALSE(contains(echo(), "SUMMARY"));
}

// A complete input of two rivers, read end to end.
const std::vector<std::string> kTwoRivers = {
    "*  first comment",
    "YTT Two rivers",
    "ysl 1 0 0.01 0.6 2.0 1 1 1",
    "YTM 24.0 0 0.0 0.0 1 2000 3 1 0.0",
    "YDT 0.0 1.0 1.0 1.0 1",
    "UFB 2",
    "U02 0.0 10.0",
    "U02 24.0 10.0",
    "DFB 1",
    "D01 0.0 5.0",
    "D01 24.0 5.0",
    "INF 1",
    "IFB 150.0 2",
    "I02 0.0 1.0",
    "I02 24.0 1.0",
    "LNF 0",
    "NAM 1 Upper Reach",
    "XIN XS1 0.0 0.0",
    "XST 0.0 0.0 0.0 0.0 0 0 0.0",
    "XSP 0 10 10 5 20 10",
    "XRH 0 0.035",
    "XOX 0 20",
    "XFL 0.1 0.3",
    "XSL 0 0 100 0",
    "!  between sections",
    "XIN XS2 0.0 0.0",
    "XST 100.0 50.0 0.0 0.0 0 0 0.0",
    "XSP 0 10 10 5 20 10",
    "XRH 0 0.035",
    "XOX 0 20",
    "XFL 0.1 0.3",
    "XSL 0 0 100 0",
    "XIN XS3 0.0 0.0",
    "XST 300.0 0.0 70.0 0.0 0 0 0.0",
    "XSP 0 10 10 5 20 10",
    "XRH 0 0.035",
    "XOX 0 20",
    "XFL 0.1 0.3",
    "XSL 0 0 100 0",
    "UFB 2",
    "U02 0.0 3.0",
    "U02 24.0 3.0",
    "DFB 1",
    "D01 0.0 4.0",
    "D01 24.0 4.0",
    "INF 0",
    "LNF 0",
    "XIN XS4 0.0 0.0",
    "XST 1000.0 0.0 0.0 0.0 0 0 0.0",
    "XSP 0 10 10 5 20 10",
    "XRH 0 0.035",
    "XOX 0 20",
    "XFL 0.1 0.3",
    "XSL 0 0 100 0",
    "XIN XS5 0.0 0.0",
    "XST 500.0 0.0 0.0 0.0 0 0 0.0",
    "XSP 0 10 10 5 20 10",
    "XRH 0 0.035",
    "XOX 0 20",
    "XFL 0.1 0.3",
    "XSL 0 0 100 0",
};

// The YSL record's fifth item is 2.0, and the expected xt of 600 for section 3 shows lengths
// scaled by 2. The input has no sediment records, so the run reports no sediment transport.
TEST_F(ReadFlowFrame, TwoRiversReadEndToEnd) {
    input(join(kTwoRivers));
    int n = 0;
    bool station_first = false;
    ::testing::internal::CaptureStdout();
    zephra::read_flow(1, 2, n, "0.9.1", station_first);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, "STEADY FLOW\nNO SEDIMENT TRANSPORT\n");

    const auto& s = state();
    // The line counter ends at the number of input lines, comments included.
    EXPECT_EQ(n, static_cast<int>(kTwoRivers.size()));
    EXPECT_TRUE(station_first);
    EXPECT_EQ(s.nriv, 2);
    EXPECT_EQ(s.nxc, 7);
    EXPECT_EQ(s.nsta(1), 3);
    EXPECT_EQ(s.nsta(2), 2);
    EXPECT_EQ(s.locriv(2), 5);
    EXPECT_EQ(s.nstube(2), 1);
    // The river name is the text after the NAM river number, padded with blanks.
    EXPECT_EQ(s.riverName(1).substr(0, 12), "Upper Reach ");
    EXPECT_EQ(s.xc(2).xcid.substr(0, 4), "XS2 ");
    EXPECT_EQ(s.xc_id(2), 1);  // the internal condition at 150 lies between sections 2 and 3
    EXPECT_EQ(s.us_bc(2).npts, 2);

    // Lengths after scaling by 2.
    EXPECT_DOUBLE_EQ(s.xc(3).xt, 600.0);
    // The lengths match the finishing-step test: XS2's XST gives left length 50 and XS3's gives
    // right length 70, so cvlen_l for section 3 is 50 / 2 = 25.
    EXPECT_DOUBLE_EQ(s.xc(2).len_ch, 400.0);
    EXPECT_DOUBLE_EQ(s.xc(2).cvlen_ch, 300.0);
    EXPECT_DOUBLE_EQ(s.xc(3).cvlen_l, 25.0);
    EXPECT_DOUBLE_EQ(s.xc(3).len_r, 70.0);
    EXPECT_DOUBLE_EQ(s.xc(6).len_ch, 500.0);
    EXPECT_DOUBLE_EQ(s.xc(7).cvlen_ch, 500.0);

    const auto lines = echo();
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "****************************SUMMARY****************************************");
    EXPECT_EQ(lines[4], right("Number of rivers =", 70) + "    2");
    // Comment lines appear once, with their line numbers, among the records.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("first comment") != std::string::npos; }),
              1);
    // The summary of two rivers takes 5 + 2 + 11 = 18 lines, so the record echo starts at index
    // 18. Each line number is right-aligned in seven characters followed by three blanks.
    EXPECT_EQ(lines[18].substr(0, 18), "      1   *  first");
    EXPECT_TRUE(contains(lines, "     25   !  between sections"));
    // The record name given as lowercase ysl is echoed in capitals.
    EXPECT_TRUE(contains(lines, "      3   YSL  "));
    const std::string pad(45, ' ');
    // The finishing step writes its three lines last.
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (Lines{pad + "END OF FLOW INPUT", pad + "STEADY FLOW",
                                               pad + "NO SEDIMENT TRANSPORT"}));
}

// An XII record is accepted while counting, yet the second pass stops on it after the summary has
// been written and the record has been echoed.
TEST_F(ReadFlowFrame, UnreadRecordOfTheCountingPassStopsTheSecondPass) {
    std::vector<std::string> lines = kTwoRivers;
    // Index 20 is just after the XSP and XRH records of XS1, inside its section.
    lines.insert(lines.begin() + 20, "XII 1 2 3");  // after the first section's points
    input(join(lines));
    int n = 0;
    bool first = false;
    expect_stop([&] { zephra::read_flow(1, 2, n, "0.9.1", first); });
    const auto out = echo();
    EXPECT_TRUE(contains(out, "SUMMARY"));
    EXPECT_TRUE(contains(out, "XII 1 2 3"));
}

}  // namespace
