// Internal boundary conditions: INF and IFB, the series types, the refused
// type codes, and the attachment of each condition to a river's sections.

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

const std::string kBlanks45(45, ' ');

class InternalBcs : public zephra_test::InputFixture {
protected:
    // Sizes for nibc internal conditions; rivers of nsta sections each.
    void setup(int nibc, int maxnts = 10, std::vector<int> nsta = {4}) {
        fi = FlowInput{};
        ModelState& s = state();
        s.nriv = static_cast<int>(nsta.size());
        s.nibc_total = nibc;
        s.maxnts = maxnts;
        s.maxpts = 4;
        s.nxc = 0;
        for (int n : nsta) s.nxc += n + 1;
        allocate_arrays();
        int loc = 1;
        for (int r = 1; r <= s.nriv; ++r) {
            s.nsta(r) = nsta[r - 1];
            s.locriv(r) = loc;
            loc += nsta[r - 1] + 1;
        }
        fi.ibc_loc.allocate(nibc);
    }
    void read(int r = 1) {
        auto rd = reader();
        read_internal_bcs(rd, fi, r);
    }
    // Key of the line the next reader would get.
    std::string next_key() {
        auto rd = reader();
        rd.next();
        return std::string(rd.record_key());
    }
    // The value line of a fatal report with one or two values.
    static std::string value_line(double v) { return fio::format("(10x,g14.6)", v); }
    static std::string value_line(double v1, double v2) {
        return fio::format("(10x,g14.6,', ',g14.6,', ')", v1, v2);
    }

    FlowInput fi;
};

// Every series type stores its rows in order and stops at the next key.
TEST_F(InternalBcs, SeriesTypesStoreRowsUntilAnotherKey) {
    struct Case {
        int type;
        const char* row_key;
        const char* description;
    };
    const Case cases[] = {
        {1, "I01", "Internal boundary: fixed depth"},
        {2, "I02", "Internal boundary: fixed flow rate"},
        {3, "I03", "Internal boundary: rating curve table"},
        {5, "I05", "Internal boundary: normal depth downstream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_key);
        TearDown();
        SetUp();
        setup(1);
        const std::string rk = c.row_key;
        input("INF 1\nIFB 850 " + std::to_string(c.type) + "\n" + rk + " 0 1.5\n" + rk +
              " 2,3.25\n" + rk + " 7.5 -4\nLNF 0\n");
        read();
        const series_type& bc = state().in_bc(1);
        EXPECT_EQ(fi.ninf, 1);
        EXPECT_EQ(bc.bc_type, c.type);
        EXPECT_DOUBLE_EQ(fi.ibc_loc(1), 850.0);
        ASSERT_EQ(bc.npts, 3);
        EXPECT_DOUBLE_EQ(bc.xtab(2), 2.0);
        EXPECT_DOUBLE_EQ(bc.ytab(2), 3.25);
        EXPECT_DOUBLE_EQ(bc.xtab(3), 7.5);
        EXPECT_DOUBLE_EQ(bc.ytab(3), -4.0);
        EXPECT_EQ(lineno, 5);
        EXPECT_EQ(next_key(), "LNF");
        const auto e = echo();
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(e[2], kBlanks45 + c.description);
    }
}

// The echo of INF, IFB and a row, column by column.
TEST_F(InternalBcs, EchoLayout) {
    setup(5);
    input("INF 5\nIFB 850 1\ni01 0.5 101.25\nLNF 0\n");
    expect_stop([&] { read(); });  // the second IFB is missing
    const auto e = echo();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[0], "      1   INF            05");
    EXPECT_EQ(e[1], "      2   IFB      0.85E+03    1");
    EXPECT_EQ(e[2], kBlanks45 + "Internal boundary: fixed depth");
    EXPECT_EQ(e[3], "      3   I01          0.50      101.25");
}

// INF 0 reads no IFB, echoes "00", and leaves the numbering where it was.
TEST_F(InternalBcs, NoInternalConditions) {
    setup(2);
    fi.ninf = 2;  // the conditions of earlier rivers
    input("INF 0\nLNF 0\n");
    read();
    EXPECT_EQ(fi.ninf, 2);
    EXPECT_EQ(next_key(), "LNF");
    ASSERT_EQ(echo().size(), 1u);
    EXPECT_EQ(echo()[0], "      1   INF            00");
}

// Two series in a row: the second IFB ends the rows of the first.  The
// numbering goes on from the rivers before.
TEST_F(InternalBcs, TwoSeriesInARowContinueTheNumbering) {
    setup(3);
    fi.ninf = 1;
    input(
        "INF 2\n"
        "IFB 100 1\nI01 0 5\nI01 1 6\n"
        "IFB 200 2\nI02 0 50\nI02 1 60\nI02 2 70\n"
        "LNF 0\n");
    read();
    EXPECT_EQ(fi.ninf, 3);
    const ModelState& s = state();
    EXPECT_EQ(s.in_bc(1).npts, 0);  // untouched: an earlier river's
    EXPECT_EQ(s.in_bc(2).bc_type, 1);
    EXPECT_EQ(s.in_bc(2).npts, 2);
    EXPECT_DOUBLE_EQ(s.in_bc(2).ytab(2), 6.0);
    EXPECT_EQ(s.in_bc(3).bc_type, 2);
    EXPECT_EQ(s.in_bc(3).npts, 3);
    EXPECT_DOUBLE_EQ(s.in_bc(3).ytab(3), 70.0);
    EXPECT_DOUBLE_EQ(fi.ibc_loc(2), 100.0);
    EXPECT_DOUBLE_EQ(fi.ibc_loc(3), 200.0);
    EXPECT_EQ(next_key(), "LNF");
}

// Inputs that end the run, with what the screen must show.
TEST_F(InternalBcs, RefusedInputStopsTheRun) {
    struct Case {
        const char* name;
        int nibc;
        int maxnts;
        std::string text;
        std::vector<std::string> shown;
    };
    const std::string refused = "ERROR in: read_flow: internal b.c. type IFB not available, line: ";
    std::vector<Case> cases = {
        {"type 2 followed by I01 rows", 1, 10, "INF 1\nIFB 10 2\nI01 0 1\n",
         {expecting_record("I02"), "I01 0 1", "in line      3"}},
        {"series without rows", 1, 10, "INF 1\nIFB 10 3\nLNF 0\n",
         {expecting_record("I03"), "LNF 0"}},
        {"too many conditions", 1, 10, "COM x\nINF 2\n",
         {"ERROR in: read_flow: error in read_flow: too many internal B.C, line:",
          value_line(2)}},
        {"too many rows", 1, 3, "INF 1\nIFB 10 1\nI01 0 1\nI01 1 1\nI01 2 1\nI01 3 1\n",
         {"ERROR in: read_flow: ERROR: too many I01 records, increase maxnts, line:",
          value_line(6)}},
        {"row with three items", 1, 10, "INF 1\nIFB 10 1\nI01 0 1 2\n",
         {"Error at record I01 at line:"}},
        {"unreadable row", 1, 10, "INF 1\nIFB 10 1\nI01 0 x\n", {"Error at record: "}},
        {"IFB missing", 1, 10, "INF 1\nLNF 0\n", {expecting_record("IFB", RecordCheck::counted)}},
        {"type code not an integer", 1, 10, "INF 1\nIFB 10 1.5\n", {"Error at record: "}},
    };
    for (int t : {0, 7, 9, 10, 11, 12, 14, -1}) {
        cases.push_back({"refused type", 1, 10,
                         "INF 1\nIFB 10 " + std::to_string(t) + "\nI01 0 1\n",
                         {refused, value_line(2)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        TearDown();
        SetUp();
        setup(c.nibc, c.maxnts);
        input(c.text);
        const std::string screen = expect_stop([&] { read(); });
        for (const auto& s : c.shown) EXPECT_NE(screen.find(s), std::string::npos) << screen;
    }
}

// Mended: a negative count is refused with the INF line number.
TEST_F(InternalBcs, NegativeCountIsRefused) {
    setup(3);
    fi.ninf = 2;
    input("COM river 2\nINF -2\nIFB 10 1\n");
    const std::string screen = expect_stop([&] { read(); });
    EXPECT_NE(screen.find("ERROR in: read_flow: error in read_flow: negative number of internal "
                          "B.C, line:\n" +
                          value_line(2)),
              std::string::npos)
        << screen;
}

// Mended: the location table holds every condition of the network, however
// many (here more than 200), and each is attached.
TEST_F(InternalBcs, LocationTableHoldsEveryCondition) {
    const int n = 205;
    setup(n, 3, {n + 1});
    fi.ibc_loc.deallocate();  // read_internal_bcs sizes it when the caller has not
    std::string text = "INF " + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i) text += "IFB " + std::to_string(10 * i - 5) + " 1\nI01 0 1\n";
    input(text + "LNF 0\n");
    read();
    ModelState& s = state();
    for (int k = 1; k <= n + 1; ++k) s.xc(k).xt = 10.0 * (k - 1);
    attach_internal_bcs(fi, 1, 1);
    ASSERT_EQ(fi.ibc_loc.extent(1), n);
    EXPECT_DOUBLE_EQ(fi.ibc_loc(n), 10.0 * n - 5);
    EXPECT_EQ(s.xc_id(n), n);
    EXPECT_DOUBLE_EQ(s.in_bc(n).xloc, 5.0);
    EXPECT_EQ(s.xc_id(n + 1), 0);
}

// Attachment: the condition goes to the last section, in the river's order,
// on the same side of its location as the river's first section.
class Attach : public InternalBcs {
protected:
    // River 2 of two rivers, three sections at xt, in slots 5 to 7; the
    // condition of river 1 (number 1) lies far outside river 2.
    void river2(const std::vector<double>& xt, const std::vector<double>& locs) {
        setup(1 + static_cast<int>(locs.size()), 10, {3, 3});
        ModelState& s = state();
        ASSERT_EQ(s.locriv(2), 5);
        for (int k = 0; k < 3; ++k) s.xc(5 + k).xt = xt[static_cast<std::size_t>(k)];
        fi.ibc_loc(1) = -1.0e6;
        fi.ninf = 1;
        for (double l : locs) fi.ibc_loc(++fi.ninf) = l;
    }
};

TEST_F(Attach, IncreasingAndDecreasingLocations) {
    struct Case {
        std::vector<double> xt;
        double loc;
        int slot;  // slot that receives the condition
        double xloc;
    };
    const Case cases[] = {
        {{0, 100, 200}, 50, 5, 50},    // between sections 1 and 2
        {{0, 100, 200}, 0, 5, 0},      // at the first section
        {{0, 100, 200}, 100, 6, 0},    // at section 2: section 2 itself
        {{0, 100, 200}, 199, 6, 99},
        {{200, 100, 0}, 150, 5, 50},   // decreasing: from the first section
        {{200, 100, 0}, 100, 5, 100},  // at section 2: section 1, a reach away
        {{200, 100, 0}, 0, 6, 100},    // at the last section
        {{200, 100, 0}, 20, 6, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "xt " << c.xt[0] << ".." << c.xt[2] << " loc "
                                        << c.loc);
        TearDown();
        SetUp();
        river2(c.xt, {c.loc});
        attach_internal_bcs(fi, 2, 2);
        const ModelState& s = state();
        for (int k = 1; k <= s.nxc; ++k) EXPECT_EQ(s.xc_id(k), k == c.slot ? 2 : 0) << k;
        EXPECT_DOUBLE_EQ(s.in_bc(2).xloc, c.xloc);
        EXPECT_DOUBLE_EQ(s.in_bc(1).xloc, 0.0);
    }
}

TEST_F(Attach, SeveralConditionsOfOneRiver) {
    river2({0, 100, 200}, {150, 30});
    attach_internal_bcs(fi, 2, 2);
    const ModelState& s = state();
    EXPECT_EQ(s.xc_id(5), 3);
    EXPECT_EQ(s.xc_id(6), 2);
    EXPECT_EQ(s.xc_id(7), 0);
    EXPECT_DOUBLE_EQ(s.in_bc(2).xloc, 50.0);
    EXPECT_DOUBLE_EQ(s.in_bc(3).xloc, 30.0);
}

// Mended: two conditions between the same two sections are refused, naming
// both numbers.
TEST_F(Attach, SecondConditionBetweenTheSameSectionsIsRefused) {
    river2({0, 100, 200}, {20, 60});
    const std::string screen = expect_stop([&] { attach_internal_bcs(fi, 2, 2); });
    EXPECT_NE(screen.find("ERROR in: read_flow: error in read_flow: two internal B.C between the "
                          "same cross sections, internal B.C numbers:\n" +
                          value_line(2, 3)),
              std::string::npos)
        << screen;
}

// Mended: a location that no pair of the river's sections encloses is
// refused, naming the condition and its location.  A location at the
// downstream end of the river's locations has no section beyond it either.
TEST_F(Attach, LocationOutsideTheSectionsIsRefused) {
    struct Case {
        std::vector<double> xt;
        double loc;
    };
    const Case cases[] = {
        {{0, 100, 200}, -10}, {{0, 100, 200}, 250}, {{0, 100, 200}, 200},
        {{200, 100, 0}, 250}, {{200, 100, 0}, 200}, {{200, 100, 0}, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "xt " << c.xt[0] << ".." << c.xt[2] << " loc "
                                        << c.loc);
        TearDown();
        SetUp();
        river2(c.xt, {c.loc});
        const std::string screen = expect_stop([&] { attach_internal_bcs(fi, 2, 2); });
        EXPECT_NE(screen.find("ERROR in: read_flow: error in read_flow: internal B.C location is "
                              "not between two cross sections of its river, internal B.C number "
                              "and location:\n" +
                              value_line(2, c.loc)),
                  std::string::npos)
            << screen;
    }
}

}  // namespace
