// Structure records of the internal boundary conditions: what each one
// leaves in the coef slots and tables that the hydraulics reads, its echo,
// and the inputs it refuses.

#include <functional>
#include <string>
#include <vector>

#include "common/input_reports.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"
#include "support/fortran_format.hpp"

namespace {

using namespace zephra;
using zephra_test::expect_stop;
using zephra_test::expecting_record;
using zephra_test::RecordCheck;

// Each description line of the echo is these 45 blanks followed by the description text, so the
// expected echo lines are built as kBlanks45 plus the text.
const std::string kBlanks45(45, ' ');

// Each test sizes the model with setup, feeds record text through input, and calls one structure
// reader through run. It then inspects the shared state(), the echo() lines, and the record that
// remains unread.
class Structures : public zephra_test::InputFixture {
protected:
    // allocate_arrays sizes the arrays from these fields, so every field must be set before it is
    // called. The default of two conditions lets a test read two structures in a row. The "too
    // many rows" cases lower maxnts to 2 so that the third row trips the limit.
    void setup(int nibc = 2, int maxnts = 16) {
        ModelState& s = state();
        s.nriv = 1;
        s.nibc_total = nibc;
        s.maxnts = maxnts;
        s.maxpts = 4;
        s.nxc = 4;
        allocate_arrays();
    }
    // A structure reader; what it returns is not looked at here.
    using Reader = std::function<void(RecordReader&, int)>;
    // A fresh reader resumes where the previous one stopped. Calling run twice therefore reads two
    // consecutive structures from the same input.
    void run(const Reader& f, int i = 1) {
        auto rd = reader();
        f(rd, i);
    }
    // Because a fresh reader picks up after whatever the structure reader consumed, this returns
    // the key of the first record the reader left alone. An "LNF" or "IFB" result shows the reader
    // stopped at the right place.
    std::string next_key() {
        auto rd = reader();
        rd.next();
        return std::string(rd.record_key());
    }
    // coef slots lo..hi of condition i.
    static std::vector<double> slots(int i, int lo, int hi) {
        std::vector<double> v;
        for (int k = lo; k <= hi; ++k) v.push_back(state().in_bc(i).coef(k));
        return v;
    }
    static std::vector<double> zeros(int n) { return std::vector<double>(n, 0.0); }
    // The fatal reports print their number in this Fortran layout: ten blanks, then a 14-wide G
    // field. The tests search for it right after the message line.
    static std::string value_line(double v) { return fio::format("(10x,g14.6)", v); }
};

// The four I04 items land in coef 1 to 4 in input order. Every later slot up to 180 stays 0, and a
// weir keeps no table (npts 0).
TEST_F(Structures, WeirSlots) {
    setup();
    // The trailing LNF record checks that the weir reader takes exactly one record.
    input("I04 101.5 3.1 20 1\nLNF 0\n");
    run(read_weir);
    const series_type& bc = state().in_bc(1);
    EXPECT_EQ(slots(1, 1, 4), (std::vector<double>{101.5, 3.1, 20, 1}));
    EXPECT_EQ(slots(1, 5, 180), zeros(176));
    EXPECT_EQ(bc.npts, 0);
    EXPECT_EQ(next_key(), "LNF");
    const auto e = echo();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], kBlanks45 + "Internal boundary: weir");
    // The row echo shows the record's line number, its key, and each value with two decimals.
    EXPECT_EQ(e[1], "      1   I04        101.50        3.10       20.00        1.00");
}

// Two bridges are read back to back. Each I06 fills seven coef slots, and its I6A rows fill
// xtab/ytab until a record with another key appears. The second bridge's table starts again at
// index 1, and its xtab(4) stays 0, so nothing from the first bridge's five rows shows through.
TEST_F(Structures, BridgeSlotsAndTablesOfTwoBridges) {
    setup();
    input(
        "I06 0.8 105 30 8 -1 0 0\n"
        "I6A 90 10\nI6A 92 12\nI6A 94 14\nI6A 96 16\nI6A 98 18\n"
        "I06 0.7 110 40 9 112 20 6\n"
        "I6A 80 1\nI6A 81 2\nI6A 82 3\n"
        "IFB 10 4\n");
    // The order matters: the first call consumes the first I06 and its five rows, and the second
    // call starts at the second I06.
    run(read_bridge, 1);
    run(read_bridge, 2);
    const ModelState& s = state();
    EXPECT_EQ(slots(1, 1, 7), (std::vector<double>{0.8, 105, 30, 8, -1, 0, 0}));
    EXPECT_EQ(slots(2, 1, 7), (std::vector<double>{0.7, 110, 40, 9, 112, 20, 6}));
    EXPECT_EQ(slots(2, 8, 180), zeros(173));
    EXPECT_EQ(s.in_bc(1).npts, 5);
    EXPECT_DOUBLE_EQ(s.in_bc(1).ytab(5), 18.0);
    ASSERT_EQ(s.in_bc(2).npts, 3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_DOUBLE_EQ(s.in_bc(2).xtab(n), 79.0 + n);
        EXPECT_DOUBLE_EQ(s.in_bc(2).ytab(n), n);
    }
    EXPECT_DOUBLE_EQ(s.in_bc(2).xtab(4), 0.0);
    // The IFB record after the last I6A row is not consumed; it is left for the caller that
    // dispatches conditions.
    EXPECT_EQ(next_key(), "IFB");
    const auto e = echo();
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[0], kBlanks45 + "Internal boundary: bridge");
    EXPECT_EQ(e[1],
              "      1   I06          0.80      105.00       30.00        8.00       -1.00"
              "        0.00        0.00");
    EXPECT_EQ(e[2], "      2   I6A         90.00       10.00");
}

// The ten I08 items fill coef 1 to 10. The I8A rows form the opening table (xtab, ytab), and the
// slots that an I8B rule would fill (11 to 17) stay 0.
TEST_F(Structures, RadialGateWithOpeningSeries) {
    setup();
    input(
        "I08 0.7 6 8 100 0.16 0.72 0.62 3 0 0\n"
        "I8A 0 0.5\nI8A 1 1\nI8A 2 1.5\nI8A 3 2\n"
        "LNF 0\n");
    run(read_radial_gate);
    const series_type& bc = state().in_bc(1);
    EXPECT_EQ(slots(1, 1, 10), (std::vector<double>{0.7, 6, 8, 100, 0.16, 0.72, 0.62, 3, 0, 0}));
    EXPECT_EQ(slots(1, 11, 17), zeros(7));
    ASSERT_EQ(bc.npts, 4);
    EXPECT_DOUBLE_EQ(bc.xtab(4), 3.0);
    EXPECT_DOUBLE_EQ(bc.ytab(4), 2.0);
    EXPECT_EQ(next_key(), "LNF");
    const auto e = echo();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0], kBlanks45 + "Internal boundary: radial gate");
    EXPECT_EQ(e[1],
              "      1   I08          0.70        6.00        8.00      100.00        0.16"
              "        0.72        0.62        3.00        0.00        0.00");
    EXPECT_EQ(e[2], "      2   I8A          0.00        0.50");
}

// The next record's key decides what follows I08; item 10 does not. Here item 10 is 1 and an I8B
// rule follows.
TEST_F(Structures, RadialGateWithRule) {
    setup();
    input("I08 0.7 6 8 100 0.16 0.72 0.62 3 0 1\nI8B 104 102 0.1 0.2 5 0.5 1.25\nLNF 0\n");
    run(read_radial_gate);
    // Slot 10 still holds I08 item 10, slots 11 to 17 hold the seven I8B values in order, and slot
    // 18 stays 0. A gate with a rule keeps no table.
    EXPECT_EQ(slots(1, 10, 18), (std::vector<double>{1, 104, 102, 0.1, 0.2, 5, 0.5, 1.25, 0}));
    EXPECT_EQ(state().in_bc(1).npts, 0);
    EXPECT_EQ(next_key(), "LNF");
    const auto e = echo();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2],
              "      2   I8B        104.00      102.00        0.10        0.20        5.00"
              "        0.50        1.25");
}

// A gate with its rule followed by I8A rows: the rows are not the gate's and
// stop the run where the next IFB is expected.
TEST_F(Structures, RowsAfterTheGateRuleReachTheNextCondition) {
    // Two conditions are needed because, after the gate ends, read_internal_bcs goes on to look
    // for the IFB of condition 2. ibc_loc is allocated because that function writes each location
    // there.
    setup(2);
    FlowInput fi;
    fi.ibc_loc.allocate(2);
    input("INF 2\nIFB 10 8\nI08 1 1 1 1 1 1 1 1 0 0\nI8B 1 1 1 1 1 1 1\nI8A 0 1\n");
    const std::string screen = expect_stop([&] {
        auto rd = reader();
        read_internal_bcs(rd, fi, 1);
    });
    EXPECT_NE(screen.find(expecting_record("IFB", RecordCheck::counted)), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("at line      5"), std::string::npos) << screen;
    // The stray row was never stored in condition 1's table.
    EXPECT_EQ(state().in_bc(1).npts, 0);
}

// Rate type 1 (I13 item 10) reads its IBT value into slot 11. Slots 41 to 45 end as 0, -1, 0, 0
// and a copy of I13 item 3 (120). The 9s set before the call show that the reader overwrites slots
// 23 to 60 rather than leaving them.
TEST_F(Structures, DamBreachWithSpecifiedRate) {
    setup();
    // Slots the dam must clear whatever they held.
    for (int k = 23; k <= 60; ++k) state().in_bc(1).coef(k) = 9.0;
    input(
        "I13 40 95 120 1.5 2 1.7 1 125 0.5 1\n"
        "IBG 100 0 10\nIBG 120 5 30\nIBG 130 8 50\n"
        "IBT 2.5\n"
        "LNF 0\n");
    run(read_dam_breach);
    const series_type& bc = state().in_bc(1);
    // I13 items 1 to 10 occupy slots 1 to 10, and the single IBT value (2.5) is slot 11.
    EXPECT_EQ(slots(1, 1, 11), (std::vector<double>{40, 95, 120, 1.5, 2, 1.7, 1, 125, 0.5, 1, 2.5}));
    EXPECT_EQ(slots(1, 12, 40), zeros(29));
    EXPECT_EQ(slots(1, 41, 45), (std::vector<double>{0, -1, 0, 0, 120}));
    EXPECT_EQ(slots(1, 46, 60), zeros(15));
    // Each IBG row has three values, stored in xtab, ytab and ytab2.
    ASSERT_EQ(bc.npts, 3);
    EXPECT_DOUBLE_EQ(bc.xtab(3), 130.0);
    EXPECT_DOUBLE_EQ(bc.ytab(3), 8.0);
    EXPECT_DOUBLE_EQ(bc.ytab2(3), 50.0);
    EXPECT_EQ(next_key(), "LNF");
    const auto e = echo();
    // There are eight echo lines: two description lines, I13, three IBG rows, the rate
    // description, and IBT.
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0], kBlanks45 + "Internal boundary: Dam breaching");
    EXPECT_EQ(e[1], kBlanks45 + "Internal boundary: dam breaching");
    EXPECT_EQ(e[2],
              "      1   I13         40.00       95.00      120.00        1.50        2.00"
              "        1.70        1.00      125.00        0.50        1.00");
    EXPECT_EQ(e[3], "      2   IBG        100.00        0.00       10.00");
    EXPECT_EQ(e[6], kBlanks45 + "specified rate for dam breaching");
    EXPECT_EQ(e[7], "      5   IBT          2.50");
}

// Rate type 3 reads no IBT, so slot 11 stays 0. The eleven IBS items fill slots 12 to 22, and the
// optional IBZ core fills slots 23 to 33. The IFB record after IBZ is left unread.
TEST_F(Structures, DamBreachByErosionWithCore) {
    setup();
    input(
        "I13 40 95 120 1.5 2 1.7 3 10 0 3\n"
        "IBG 100 0 10\n"
        "IBS 6 2.5 3 0.03 1 0.5 2e-6 0 1 0.2 1.1\n"
        "IBZ 2 0.5 7 0.02 1 0.8 1e-6 0 0 0.3 1.2\n"
        "IFB 10 1\n");
    run(read_dam_breach);
    EXPECT_EQ(slots(1, 11, 22), (std::vector<double>{0, 6, 2.5, 3, 0.03, 1, 0.5, 2e-6, 0, 1, 0.2,
                                                     1.1}));
    EXPECT_EQ(slots(1, 23, 33),
              (std::vector<double>{2, 0.5, 7, 0.02, 1, 0.8, 1e-6, 0, 0, 0.3, 1.2}));
    EXPECT_EQ(slots(1, 41, 45), (std::vector<double>{0, -1, 0, 0, 120}));
    EXPECT_EQ(state().in_bc(1).npts, 1);
    EXPECT_EQ(next_key(), "IFB");
    const auto e = echo();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[4], kBlanks45 + "WINDAM methodology for dam breaching");
    // Values below 0.005, such as 2e-6, echo as 0.00 because the echo keeps only two decimals.
    EXPECT_EQ(e[5],
              "      3   IBS          6.00        2.50        3.00        0.03        1.00"
              "        0.50        0.00        0.00        1.00        0.20        1.10");
    EXPECT_EQ(e[6], kBlanks45 + "zoned embankment is simulated");
    EXPECT_EQ(e[7],
              "      4   IBZ          2.00        0.50        7.00        0.02        1.00"
              "        0.80        0.00        0.00        0.00        0.30        1.20");
}

// Inputs the structure readers refuse, with what the screen must show.
TEST_F(Structures, RefusedInputStopsTheRun) {
    // gate is a complete ten-item I08. dam3 is an I13 with rate type 3 plus one IBG row, so the
    // next record must be IBS.
    const std::string gate = "I08 1 1 1 1 1 1 1 1 0 0\n";
    const std::string dam3 = "I13 1 1 1 1 1 1 0 0 0 3\nIBG 1 1 1\n";
    struct Case {
        const char* name;
        Reader f;
        int maxnts;
        std::string text;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"weir with 3 items", read_weir, 16, "I04 1 2 3\n", {"Error at record I04 at line:"}},
        {"weir with 5 items", read_weir, 16, "I04 1 2 3 4 5\n", {"Error at record I04 at line:"}},
        {"weir record missing", read_weir, 16, "IFB 1 4\n",
         {expecting_record("I04", RecordCheck::counted)}},
        {"bridge without rows", read_bridge, 16, "I06 1 1 1 1 1 1 1\nIFB 10 4\n",
         {expecting_record("I6A"), "IFB 10 4", "in line      2"}},
        {"too many bridge rows", read_bridge, 2, "I06 1 1 1 1 1 1 1\nI6A 1 1\nI6A 2 2\nI6A 3 3\n",
         {"ERROR in: read_flow: ERROR: too many I6A records, increase maxnts, line:\n" +
          value_line(4)}},
        {"gate followed by IFB", read_radial_gate, 16, gate + "IFB 10 4\n",
         {"Error at record: ", "IFB 10 4", "in line      2"}},
        {"too many gate rows", read_radial_gate, 2, gate + "I8A 1 1\nI8A 2 2\nI8A 3 3\n",
         {"ERROR in: read_flow: ERROR: too many I8A records, increase maxnts, line: \n" +
          value_line(4)}},
        {"gate rule with maxnts below 15", read_radial_gate, 14, gate + "I8B 1 1 1 1 1 1 1\n",
         {"ERROR in: read_flow: error in reading radial gate data, increase maxnts to at least "
          "15, line: \n" +
          value_line(2)}},
        {"gate rule with 6 items", read_radial_gate, 16, gate + "I8B 1 1 1 1 1 1\n",
         {"Error at record I8B at line:"}},
        {"dam without IBG rows", read_dam_breach, 16, "I13 1 1 1 1 1 1 0 0 0 1\nIBT 1\n",
         {expecting_record("IBG"), "IBT 1"}},
        {"too many IBG rows", read_dam_breach, 2,
         "I13 1 1 1 1 1 1 0 0 0 1\nIBG 1 1 1\nIBG 2 2 2\nIBG 3 3 3\n",
         {"ERROR in: read_flow: ERROR: too many IBG records, increase maxnts, line:\n" +
          value_line(4)}},
        {"rate type 3 without IBS", read_dam_breach, 16, dam3 + "IBZ 1 1 1 1 1 1 1 1 1 1 1\n",
         {expecting_record("IBS", RecordCheck::counted)}},
        {"rate type 1 without IBT", read_dam_breach, 16, "I13 1 1 1 1 1 1 0 0 0 1\nIBG 1 1 1\n"
                                                        "LNF 0\n",
         {expecting_record("IBT", RecordCheck::counted)}},
        {"IBZ with 10 items", read_dam_breach, 16,
         dam3 + "IBS 1 1 1 1 1 1 1 1 1 1 1\nIBZ 1 1 1 1 1 1 1 1 1 1\n",
         {"Error at record IBZ at line:"}},
        {"unreadable IBG row", read_dam_breach, 16, "I13 1 1 1 1 1 1 0 0 0 1\nIBG 1 x 1\n",
         {"Error at record: "}},
    };
    // TearDown then SetUp gives each case a fresh fixture, so the state and unread input of one
    // case cannot reach the next. maxnts varies per case so that row limits can be hit with few
    // rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        TearDown();
        SetUp();
        setup(1, c.maxnts);
        input(c.text);
        // expect_stop returns the screen text of the stopped run. Each expected piece only has to
        // appear somewhere in it.
        const std::string screen = expect_stop([&] { run(c.f); });
        for (const auto& s : c.shown) EXPECT_NE(screen.find(s), std::string::npos) << screen;
    }
}

// Mended: values the structure computations would divide by zero with,
// turn into infinities or NaN, or truncate to an int out of range, are
// refused at their record with the record's line.
TEST_F(Structures, ValuesTheHydraulicsCannotUseAreRefused) {
    // Every refusal prints "error in read_flow: ", the message, a line break, and the line number
    // of the offending record. A leading COM line moves that number to 2, which shows it counts
    // file lines, not records of the structure.
    const std::string gate = "I08 1 1 1 1 1 1 1 1 0 0\n";
    const std::string dam1 = "I13 1 1 1 1 1 1 0 0 0 1\nIBG 1 1 1\n";
    // Embankment 25 high (start 120, final bottom 95), growth by erosion.
    const std::string dam3 = "I13 40 95 120 1.5 2 1.7 3 10 0 3\nIBG 100 0 10\n";
    const std::string ibs = "IBS 6 2.5 3 0.03 1 0.5 2e-6 0 0 0.2 1.1\n";
    struct Case {
        const char* name;
        Reader f;
        std::string text;
        const char* message;
        int line;
    };
    // Kinds are checked after the value is truncated to an integer, so 2e6, 3e9, 2 and -1 are all
    // refused. The accepted cases below read 1.9 as 1 and -0.5 as 0.
    const char* kind = "weir kind (I04 item 4) must be 0 (inline) or 1 (lateral), line:";
    // The product is refused whenever it is not positive for an inline weir, even with a crest
    // below 0 (the -2 case). A lateral weir with coefficient 0 is accepted below.
    const char* weir_cl =
        "weir coefficient times crest length (I04 items 2 and 3) must be positive for an inline "
        "weir, line:";
    const char* gate_code9 =
        "radial gate weir kind (I08 item 9) must be 0 (inline) or 1 (lateral), line:";
    const char* gate_code10 =
        "radial gate formula switch (I08 item 10) must be a finite number from -1e6 to 1e6, line:";
    const char* opening = "radial gate opening (I8A item 2) must not be negative, line:";
    const char* limits =
        "radial gate largest and smallest openings (I8B items 5 and 6) must not be negative, line:";
    const char* mechanism = "dam breach mechanism (I13 item 7) must be 0, 1, 2 or 3, line:";
    const char* ibg = "dam breach IBG elevations must increase from row to row, line:";
    const char* tf = "dam breach formation time (IBT item 1) must be positive, line:";
    const char* material = "dam breach material switch (IBS item 5) must be 0 or 1, line:";
    const char* headcut =
        "dam breach headcut switch (IBS item 9) must be a finite number from -1e6 to 1e6, line:";
    const char* length =
        "dam breach crest width plus downstream slope times height (IBS items 1 and 2, I13 items "
        "3 and 2) must be positive, line:";
    const char* sd = "dam breach downstream slope (IBS item 2) must not be 0 with a headcut "
                     "switched on, line:";
    const char* su = "dam breach upstream slope (IBS item 3) must not be 0 with a headcut switched "
                     "on, line:";
    const char* core_material =
        "dam breach core material switch (IBZ item 5) must be 0 or 1, line:";
    const char* core_headcut =
        "dam breach core headcut switch (IBZ item 9) must be a finite number from -1e6 to 1e6, "
        "line:";
    // A trunnion height of -8 raised to 0.16 gives NaN, and a height of 0 raised to -0.16 gives
    // infinity. Height 0 with exponent 0 gives 1 and is accepted.
    const char* trunnion =
        "radial gate trunnion height (I08 item 3) raised to its exponent (item 5) must be a finite "
        "number for the radial formula, line:";
    // An opening of 0 raised to a negative exponent is infinite. The same opening is accepted
    // below when the exponent is 0, and so is a small opening such as 0.01.
    const char* closed =
        "radial gate opening (I8A item 2) must not be 0 with a negative opening exponent (I08 item "
        "6) in the radial formula, line:";
    const char* rule_closed =
        "radial gate largest and smallest openings (I8B items 5 and 6) must be above 0 with a "
        "negative opening exponent (I08 item 6) in the radial formula, line:";
    // Each slope is checked on its own: 2 and -0.5 average to 0.75 but are still refused.
    const char* side = "dam breach side slopes (I13 items 4 and 5) must not be negative, line:";
    const char* manning = "dam breach Manning n (IBS item 4) must be positive, line:";
    const char* core_manning = "dam breach core Manning n (IBZ item 4) must be positive, line:";
    const Case cases[] = {
        {"weir kind beyond 1e6", read_weir, "I04 100 1.7 20 2e6\n", kind, 1},
        {"weir kind 3e9", read_weir, "COM\nI04 100 1.7 20 3e9\n", kind, 2},
        {"weir kind 2", read_weir, "I04 100 1.7 20 2\n", kind, 1},
        {"weir kind -1", read_weir, "I04 100 1.7 20 -1\n", kind, 1},
        {"inline weir coefficient 0", read_weir, "I04 100 0 20 0\n", weir_cl, 1},
        {"inline weir length negative, crest below 0", read_weir, "I04 -2 1.7 -20 0.5\n",
         weir_cl, 1},
        {"bridge breadth 0 under a crest", read_bridge, "I06 0.8 105 30 0 -1 0 0\nI6A 1 1\n",
         "bridge overflow breadth (I06 item 4) must be positive when its crest (item 2) is above "
         "0, line:",
         1},
        {"second bridge breadth negative", read_bridge, "I06 0.8 0 0 0 112 20 -6\nI6A 1 1\n",
         "bridge overflow breadth (I06 item 7) must be positive when its crest (item 5) is above "
         "0, line:",
         1},
        {"gate weir kind beyond -1e6", read_radial_gate, "I08 1 1 1 1 1 1 1 1 -2e6 0\nI8A 0 1\n",
         gate_code9, 1},
        {"gate weir kind 2", read_radial_gate, "I08 1 1 1 1 1 1 1 1 2 0\nI8A 0 1\n", gate_code9, 1},
        {"gate formula switch -2e6", read_radial_gate, "I08 1 1 1 1 1 1 1 1 0 -2e6\nI8A 0 1\n",
         gate_code10, 1},
        {"gate opening negative", read_radial_gate, gate + "I8A 0 1\nI8A 1 -0.5\n", opening, 3},
        {"gate rule smallest opening negative", read_radial_gate, gate + "I8B 1 1 1 1 5 -0.1 1\n",
         limits, 2},
        {"gate rule largest opening negative", read_radial_gate, gate + "I8B 1 1 1 1 -5 0 1\n",
         limits, 2},
        {"breach mechanism 4", read_dam_breach, "I13 1 1 1 1 1 1 4 0 0 1\nIBG 1 1 1\nIBT 1\n",
         mechanism, 1},
        {"breach mechanism -1", read_dam_breach, "I13 1 1 1 1 1 1 -1 0 0 1\nIBG 1 1 1\nIBT 1\n",
         mechanism, 1},
        {"IBG elevation repeated", read_dam_breach,
         "I13 1 1 1 1 1 1 0 0 0 1\nIBG 100 0 10\nIBG 100 5 30\n", ibg, 3},
        {"IBG elevation falling", read_dam_breach,
         "I13 1 1 1 1 1 1 0 0 0 1\nIBG 100 0 10\nIBG 120 5 30\nIBG 110 8 50\n", ibg, 4},
        {"formation time 0, linear", read_dam_breach, dam1 + "IBT 0\n", tf, 3},
        {"formation time negative, sine", read_dam_breach,
         "I13 1 1 1 1 1 1 0 0 0 2\nIBG 1 1 1\nIBT -1\n", tf, 3},
        {"material switch 2", read_dam_breach,
         dam3 + "IBS 6 2.5 3 0.03 2 0.5 2e-6 0 0 0.2 1.1\n", material, 3},
        {"material switch -1", read_dam_breach,
         dam3 + "IBS 6 2.5 3 0.03 -1 0.5 2e-6 0 0 0.2 1.1\n", material, 3},
        {"headcut switch beyond 1e6", read_dam_breach,
         dam3 + "IBS 6 2.5 3 0.03 1 0.5 2e-6 0 3e6 0.2 1.1\n", headcut, 3},
        {"crest width plus slope times height 0", read_dam_breach,
         dam3 + "IBS -50 2 3 0.03 1 0.5 2e-6 0 0 0.2 1.1\n", length, 3},
        {"downstream slope 0 with a headcut", read_dam_breach,
         dam3 + "IBS 6 0 3 0.03 1 0.5 2e-6 0 1 0.2 1.1\n", sd, 3},
        {"upstream slope 0 with a headcut", read_dam_breach,
         dam3 + "IBS 6 2.5 0 0.03 1 0.5 2e-6 0 1 0.2 1.1\n", su, 3},
        {"core material switch 3", read_dam_breach,
         dam3 + ibs + "IBZ 2 0.5 7 0.02 3 0.8 1e-6 0 0 0.3 1.2\n", core_material, 4},
        {"core headcut switch beyond -1e6", read_dam_breach,
         dam3 + ibs + "IBZ 2 0.5 7 0.02 1 0.8 1e-6 0 -4e6 0.3 1.2\n", core_headcut, 4},
        {"core headcut with upstream slope 0", read_dam_breach,
         dam3 + "IBS 6 2.5 0 0.03 1 0.5 2e-6 0 0 0.2 1.1\n" +
             "IBZ 2 0.5 7 0.02 1 0.8 1e-6 0 1 0.3 1.2\n",
         su, 4},
        {"gate trunnion height negative, fractional exponent", read_radial_gate,
         "I08 0.7 6 -8 100 0.16 0.72 0.62 3 0 0\nI8A 0 1\n", trunnion, 1},
        {"gate trunnion height 0, negative exponent", read_radial_gate,
         "COM\nI08 0.7 6 0 100 -0.16 0.72 0.62 3 0.5 0.9\nI8A 0 1\n", trunnion, 2},
        {"gate opening 0, negative opening exponent", read_radial_gate,
         "I08 0.7 6 8 100 0.16 -0.72 0.62 3 0 0\nI8A 0 1\nI8A 1 0\n", closed, 3},
        {"gate rule smallest opening 0, negative opening exponent", read_radial_gate,
         "I08 0.7 6 8 100 0.16 -0.72 0.62 3 0 0\nI8B 104 102 0.1 0.2 5 0 1\n", rule_closed, 2},
        {"gate rule largest opening 0, negative opening exponent", read_radial_gate,
         "I08 0.7 6 8 100 0.16 -0.72 0.62 3 0 0\nI8B 104 102 0.1 0.2 0 0.5 1\n", rule_closed, 2},
        {"breach mean side slope -1.4", read_dam_breach,
         "I13 40 95 120 -1.4 -1.4 1.7 3 10 0 3\nIBG 100 0 10\n" + ibs, side, 1},
        {"breach side slope negative, mean positive, linear", read_dam_breach,
         "I13 1 1 1 2 -0.5 1 0 0 0 1\nIBG 1 1 1\nIBT 1\n", side, 1},
        {"breach Manning n 0", read_dam_breach,
         dam3 + "IBS 6 2.5 3 0 1 0.5 2e-6 0 0 0.2 1.1\n", manning, 3},
        {"breach Manning n negative", read_dam_breach,
         dam3 + "IBS 6 2.5 3 -0.03 1 0.5 2e-6 0 0 0.2 1.1\n", manning, 3},
        {"core Manning n 0", read_dam_breach,
         dam3 + ibs + "IBZ 2 0.5 7 0 1 0.8 1e-6 0 0 0.3 1.2\n", core_manning, 4},
    };
    // The expected text joins the fixed prefix, the message, a line break, and value_line of the
    // record's line.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        TearDown();
        SetUp();
        setup(1);
        input(c.text);
        const std::string screen = expect_stop([&] { run(c.f); });
        EXPECT_NE(screen.find("ERROR in: read_flow: error in read_flow: " + std::string(c.message) +
                              "\n" + value_line(c.line)),
                  std::string::npos)
            << screen;
    }
}

// The values next to those refused are read: crests of 0 or less, codes
// at their bounds, zero openings and slopes that nothing divides by.
TEST_F(Structures, ValuesNextToTheRefusedAreRead) {
    // Each input gets an LNF appended. A case passes when the reader neither stops the run nor
    // consumes the LNF.
    const std::string gate = "I08 1 1 1 1 1 1 1 1 0 0\n";
    const std::string dam3 = "I13 40 95 120 1.5 2 1.7 3 10 0 3\nIBG 100 0 10\n";
    struct Case {
        const char* name;
        Reader f;
        std::string text;
    };
    // The core cases show that IBZ switches and Manning n are checked only when the core has an
    // upstream slope (item 2) and the breach grows by erosion. The same values under a specified
    // rate, or with slope 0, are read.
    const Case cases[] = {
        {"inline weir with its crest at 0", read_weir, "I04 0 1.7 20 0\n"},
        {"inline weir with its crest below 0", read_weir, "I04 -3 1.7 20 0\n"},
        {"lateral weir of coefficient 0", read_weir, "I04 100 0 20 1\n"},
        {"weir kind 1.9, truncated to lateral, coefficient 0", read_weir, "I04 100 0 20 1.9\n"},
        {"weir kind -0.5, truncated to inline", read_weir, "I04 100 1.7 20 -0.5\n"},
        {"bridge without overflow sections", read_bridge, "I06 0.8 0 0 0 -1 0 0\nI6A 1 1\n"},
        {"bridge crest below 0 with a negative breadth", read_bridge,
         "I06 0.8 -2 30 -8 105 30 0.5\nI6A 1 1\n"},
        {"gate opening 0, formula switch 1e6", read_radial_gate,
         "I08 1 1 1 1 1 1 1 1 1 1e6\nI8A 0 0\nI8A 1 2\n"},
        {"gate rule down to 0", read_radial_gate, gate + "I8B 104 102 0.1 0.2 0 0 0\n"},
        {"breach mechanism 3.5, truncated to 3", read_dam_breach,
         "I13 1 1 1 1 1 1 3.5 0 0 2\nIBG 100 0 10\nIBG 101 0 10\nIBT 0.01\n"},
        {"erosion with vertical faces and no headcut", read_dam_breach,
         dam3 + "IBS 6 0 0 0.03 1 0.5 2e-6 0 0 0.2 1.1\n"},
        {"core without slope: its switches are not used", read_dam_breach,
         dam3 + "IBS 6 2.5 0 0.03 1 0.5 2e-6 0 0 0.2 1.1\n" +
             "IBZ 2 0 7 0.02 5 0.8 1e-6 0 1 0.3 1.2\n"},
        {"core of a breach at a specified rate", read_dam_breach,
         "I13 40 95 120 1.5 2 1.7 3 10 0 1\nIBG 100 0 10\nIBT 2\n"
         "IBZ 2 0.5 7 0.02 5 0.8 1e-6 0 5e6 0.3 1.2\n"},
        {"gate trunnion height 0, exponent 0", read_radial_gate,
         "I08 0.7 6 0 100 0 0.72 0.62 3 0 0\nI8A 0 1\n"},
        {"vertical gate: trunnion and exponents not used", read_radial_gate,
         "I08 0.7 6 -8 100 -0.16 -0.72 0.62 3 0 1\nI8A 0 0\n"},
        {"gate opening 0 with opening exponent 0", read_radial_gate,
         "I08 0.7 6 8 100 0.16 0 0.62 3 0 0\nI8A 0 0\n"},
        {"small gate opening, negative opening exponent", read_radial_gate,
         "I08 0.7 6 8 100 0.16 -0.72 0.62 3 0 0\nI8A 0 0.01\n"},
        {"gate rule down to a small opening, negative opening exponent", read_radial_gate,
         "I08 0.7 6 8 100 0.16 -0.72 0.62 3 0 0\nI8B 104 102 0.1 0.2 5 0.01 0\n"},
        {"breach with vertical sides", read_dam_breach,
         "I13 40 95 120 0 0 1.7 3 10 0 3\nIBG 100 0 10\nIBS 6 2.5 3 1e-6 1 0.5 2e-6 0 0 0.2 "
         "1.1\n"},
        {"core without slope of Manning n 0", read_dam_breach,
         dam3 + "IBS 6 2.5 3 0.03 1 0.5 2e-6 0 0 0.2 1.1\n" +
             "IBZ 2 0 7 0 1 0.8 1e-6 0 0 0.3 1.2\n"},
        {"core of Manning n 0 under a specified rate", read_dam_breach,
         "I13 40 95 120 1.5 2 1.7 3 10 0 1\nIBG 100 0 10\nIBT 2\n"
         "IBZ 2 0.5 7 0 1 0.8 1e-6 0 0 0.3 1.2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        TearDown();
        SetUp();
        setup(1);
        input(c.text + "LNF 0\n");
        run(c.f);
        EXPECT_EQ(next_key(), "LNF");
    }
}

// Mended: a dam that can breach (mechanism 1 to 3) with a rate type other
// than exactly 1, 2 or 3 is refused at its I13 record, since its growth
// would stop the run once the breach starts.
TEST_F(Structures, BreachingDamRateTypeMustBeOneTwoOrThree) {
    // Mechanism 1.5 truncates to 1 and is checked like 1. The rate type must equal 1, 2 or 3
    // exactly: 2.5 and 1.0001 are refused, not truncated.
    for (const char* mechanism : {"1", "2", "3", "1.5"}) {
        for (const char* rate : {"0", "4", "2.5", "-1", "1.0001"}) {
            SCOPED_TRACE(std::string("mechanism ") + mechanism + ", rate type " + rate);
            TearDown();
            SetUp();
            setup();
            input(std::string("COM dam\nI13 1 1 1 1 1 1 ") + mechanism + " 0 0 " + rate +
                  "\nIBG 1 1 1\nIBT 1\n");
            const std::string screen = expect_stop([&] { run(read_dam_breach); });
            EXPECT_NE(screen.find("ERROR in: read_flow: error in read_flow: dam breach rate type "
                                  "(I13 item 10) must be 1, 2 or 3 when the breach mechanism "
                                  "(item 7) is 1, 2 or 3, line:\n" +
                                  value_line(2)),
                      std::string::npos)
                << screen;
        }
    }
}

// A dam that never breaches (mechanism 0, or a value truncated to 0) never
// grows: any rate type is read, and one other than 1, 2 or 3 reads neither
// IBT nor IBS.  The optional IBZ still follows, and the next condition
// after it.
TEST_F(Structures, DamThatNeverBreachesTakesAnyRateType) {
    // Mechanisms 0, 0.9 and -0.5 all truncate to 0. A rate type other than 1, 2 or 3 then skips
    // both IBT and IBS, and an IBZ record, when present, is still read.
    struct Case {
        const char* mechanism;
        const char* rate;
        const char* after;  // the records after the IBG rows
    };
    const Case cases[] = {
        {"0", "0", ""},
        {"0", "4", ""},
        {"0.9", "2.5", ""},
        {"-0.5", "-1", "IBZ 2 0.5 7 0.02 1 0.8 1e-6 0 0 0.3 1.2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mechanism ") + c.mechanism + ", rate type " + c.rate);
        TearDown();
        SetUp();
        setup();
        input(std::string("I13 40 95 120 1.5 2 1.7 ") + c.mechanism + " 0 0 " + c.rate +
              "\nIBG 100 0 10\nIBG 110 5 30\n" + c.after + "IFB 10 4\n");
        run(read_dam_breach);
        EXPECT_EQ(next_key(), "IFB");
        const series_type& bc = state().in_bc(1);
        EXPECT_EQ(bc.npts, 2);
        // The rate type is stored as written (2.5 and -1 stay as they are), even though it selects
        // nothing.
        EXPECT_EQ(bc.coef(10), std::stod(c.rate));
        EXPECT_EQ(slots(1, 11, 22), zeros(12));  // neither IBT nor IBS
        // Slot 23 is IBZ item 1, which is 2 here, and it stays 0 when no core is given.
        EXPECT_EQ(bc.coef(23), *c.after ? 2.0 : 0.0);
        EXPECT_EQ(bc.coef(42), -1.0);
        EXPECT_EQ(bc.coef(45), 120.0);
        // Only the description lines, I13, the IBG rows and the core.
        const auto e = echo();
        // Five echo lines are two descriptions, I13 and two IBG rows; a core adds its description
        // and its IBZ line.
        ASSERT_EQ(e.size(), *c.after ? 7u : 5u);
        for (const std::string& l : e) {
            EXPECT_EQ(l.find("specified rate"), std::string::npos);
            EXPECT_EQ(l.find("WINDAM"), std::string::npos);
        }
    }
}

// Each structure type reaches its reader from the IFB dispatch, and the
// river's next record follows it.
TEST_F(Structures, DispatchFromIfb) {
    // The type codes 4, 6, 8 and 13 route to the weir, bridge, radial gate and dam readers in
    // turn, and each stops before the next IFB. Four conditions are sized so that every IFB has a
    // slot.
    setup(4);
    FlowInput fi;
    fi.ibc_loc.allocate(4);
    input(
        "INF 4\n"
        "IFB 10 4\nI04 1 2 3 0\n"
        "IFB 20 6\nI06 1 1 1 1 1 1 1\nI6A 1 1\n"
        "IFB 30 8\nI08 1 1 1 1 1 1 1 1 0 0\nI8A 0 1\n"
        "IFB 40 13\nI13 1 1 1 1 1 1 0 0 0 2\nIBG 1 1 1\nIBT 3\n"
        "LNF 0\n");
    auto rd = reader();
    read_internal_bcs(rd, fi, 1);
    const ModelState& s = state();
    const int types[] = {4, 6, 8, 13};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.in_bc(i).bc_type, types[i - 1]);
    EXPECT_DOUBLE_EQ(s.in_bc(1).coef(3), 3.0);
    EXPECT_EQ(s.in_bc(2).npts, 1);
    EXPECT_EQ(s.in_bc(3).npts, 1);
    // Rate type 2 also puts its IBT value into slot 11, the same slot rate type 1 uses.
    EXPECT_DOUBLE_EQ(s.in_bc(4).coef(11), 3.0);
    EXPECT_DOUBLE_EQ(fi.ibc_loc(4), 40.0);
    EXPECT_EQ(next_key(), "LNF");
}

}  // namespace
