// What a run that breaks down says: the withdrawals of its river that fell
// short, nearest first, with when each first fell short and whether the
// river brought it less or more than it asks, how many more there are, and
// the remedies (a tenth of the step; spreading the first listed where it
// takes at one section); where none fell short, the withdrawal taking near
// the breakdown, in a river that has not run dry; and, once a river of the
// network has run dry, the advice that follows the head of the river that
// broke down.  Rivers of two sections (two_section_river.hpp: each holds
// 10.1 m2 over its control length of 50 m, 505 m3, at rest) run step by
// step in-process, 36 s each, until water sent through a section that has
// drained, or drawn from it through the outlet, ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/unsteady_drying.hpp"
#include "two_section_river.hpp"
#include "unsteady_case.hpp"

namespace {

using zephra::state;

// The opening words of a breakdown where water passed a drained section.
const std::string kPassing =
    "ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
    "140 m/s, or with no flow area)";

// A lateral of a two-section river withdrawing q m3/s from the start of the
// step from `from` h (0, 0.01 or 0.02) on: at section 1 (its control length
// 100 to 50 m), at section 2 (50 to 0 m) or spread over both.
enum class At { section1, section2, both };
std::string withdrawal(At at, double q, double from = 0.0) {
    std::string text = at == At::section1   ? "LFL 100.0 60.0\n"
                       : at == At::section2 ? "LFL 40.0 10.0\n"
                                            : "LFL 100.0 10.0\n";
    char rows[96];
    if (from > 0.0)
        std::snprintf(rows, sizeof rows, "LFD 0.0 0.0\nLFD %.4f 0.0\nLFD %.4f %.4f\n",
                      from - 1e-4, from, -q);
    else
        std::snprintf(rows, sizeof rows, "LFD 0.0 %.4f\n", -q);
    return text + rows;
}

// The laterals of a river, in their order.
std::string laterals(const std::vector<std::string>& each) {
    std::string text = "LNF " + std::to_string(each.size()) + "\n";
    for (const std::string& l : each) text += l;
    return text;
}

// A withdrawal a breakdown lists: its lateral, the time it first fell short
// as printed, whether the river brought it more than it asks.
struct Listed {
    int k;
    const char* from;
    bool more;
};

// The words a breakdown of river r gives the withdrawals it lists and the
// remedies: `more` others not listed; spreading lateral `spread` advised
// (0: not advised).  Steps of 0.01 h: a tenth is 0.001 h.
std::string listed_and_remedies(int r, const std::vector<Listed>& listed, int more, int spread) {
    const std::string river = " of river " + std::to_string(r);
    std::string text = " after withdrawals fell short (";
    for (std::size_t m = 0; m < listed.size(); ++m)
        text += std::string(m > 0 ? "; " : "") + "lateral inflow " +
                std::to_string(listed[m].k) + river + " from " + listed[m].from +
                " h on, the river bringing it " + (listed[m].more ? "more" : "less") +
                " than it asks";
    if (more > 0) text += "; and " + std::to_string(more) + " more of the river";
    text += "); a time step of 0.001 h";
    if (spread > 0)
        text += ", or spreading lateral inflow " + std::to_string(spread) + river +
                " over the reach it draws from (LFL),";
    return text + " may help, tt, xc =";
}

class BreakdownMessage : public zephra_test::UnsteadyCase {
protected:
    // The discharges river r's rows give: its upstream series, the structure
    // between its sections, its downstream series (m3/s).
    void rows(int r, double up, double between, double down) {
        zephra::ModelState& s = state();
        s.us_bc(r).ytab(1) = up;
        s.in_bc(r).ytab(1) = between;
        s.ds_bc(r).ytab(1) = down;
    }

    // n steps that the run keeps, each one's shortfalls added to the run's
    // as the time loop adds them.
    void keep_steps(int n) {
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(step(), 0) << "step from " << tt;
            zephra::take_withdrawals_not_met(tt - dt, dt);
        }
    }

    // The step that ends the run: its message (the last report), and the
    // time and slot it gives.
    struct Breakdown {
        std::string message;
        double tt = -1.0, xc = -1.0;
    };
    Breakdown break_down() {
        zephra_test::expect_stop([&] { step(); });
        Breakdown b;
        const std::vector<std::string> lines = zephra_test::split_lines(errors());
        EXPECT_GE(lines.size(), 5u) << errors();
        if (lines.size() < 5u) return b;
        EXPECT_EQ(lines.back(), " ....TERMINATING PROGRAM....");
        b.message = lines[lines.size() - 3];
        EXPECT_EQ(std::sscanf(lines[lines.size() - 2].c_str(), " %lf , %lf", &b.tt, &b.xc), 2)
            << errors();
        return b;
    }
};

// A breakdown lists at most three of the withdrawals of its river that fell
// short, the nearest first (counted from each one's section nearest the
// breakdown), of those equally near the first to fall short, of those that
// fell short in the same step the first lateral; then how many more fell
// short; and it advises spreading the first listed where it takes at one
// section.  One river at rest: each lateral withdraws 20 m3/s from the start
// of its step on, 720 m3 a step, more than its section holds, and falls
// short in that step.  In the third step, from 0.02 h, 10 m3/s are sent
// through section 1, which has drained, and the run breaks down there: the
// withdrawals at section 1 and those spread over both sections are 0
// sections away, those at section 2 one (below, within the reach they draw
// from).
TEST_F(BreakdownMessage, ListsTheNearestThreeAndHowManyMore) {
    struct Case {
        const char* what;
        std::vector<std::string> laterals;
        std::vector<Listed> listed;
        int more;
        int spread;  // the lateral whose spreading is advised (0: none)
    };
    const Case cases[] = {
        {"five",
         {withdrawal(At::section2, 20.0), withdrawal(At::section1, 20.0, 0.01),
          withdrawal(At::section1, 20.0), withdrawal(At::section2, 20.0, 0.01),
          withdrawal(At::both, 20.0, 0.02)},
         {{3, "0", false}, {2, "0.01", false}, {5, "0.02", false}},
         2,
         3},
        {"four, the nearest spread over both sections",
         {withdrawal(At::section2, 20.0), withdrawal(At::both, 20.0, 0.01),
          withdrawal(At::section1, 20.0, 0.01), withdrawal(At::section1, 20.0, 0.02)},
         {{2, "0.01", false}, {3, "0.01", false}, {4, "0.02", false}},
         1,
         0},
        {"three",
         {withdrawal(At::section1, 20.0, 0.01), withdrawal(At::section2, 20.0),
          withdrawal(At::section1, 20.0)},
         {{3, "0", false}, {1, "0.01", false}, {2, "0", false}},
         0,
         3},
        {"two, the one below first short",
         {withdrawal(At::section2, 20.0), withdrawal(At::section1, 20.0, 0.01)},
         {{2, "0.01", false}, {1, "0", false}},
         0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(zephra_test::two_section_rivers(true, {laterals(c.laterals)}));
        keep_steps(2);
        rows(1, 10.0, 10.0, 10.0);
        const Breakdown b = break_down();
        EXPECT_EQ(b.message, kPassing + listed_and_remedies(1, c.listed, c.more, c.spread));
        EXPECT_NEAR(b.tt, 0.02, 1e-12);
        EXPECT_EQ(b.xc, 1.0);
    }
}

// Whether the river brought a withdrawal more than it asks is told of each
// one listed, whether it takes at one section or is spread over several;
// spreading is advised only for one that takes at one section.  One river
// 0.3 m deep carrying 10 m3/s, a lateral withdrawing 9 m3/s; in the second
// step, from 0.01 h, the structure draws 40 m3/s out of section 1 while 10
// enter it: it drains and the run breaks down there, the withdrawal falling
// short in that step though the river brought it 10.
TEST_F(BreakdownMessage, SaysTheRiverBroughtMoreOfASpreadWithdrawalToo) {
    struct Case {
        const char* what;
        At at;
        int spread;
    };
    const Case cases[] = {
        {"spread over both sections", At::both, 0},
        {"at the section that broke down", At::section1, 1},
        {"at the section below", At::section2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(zephra_test::two_section_rivers(true, {laterals({withdrawal(c.at, 9.0)})}));
        for (int i = 1; i <= 2; ++i) set_section(i, 100.3, 10.0);
        q(3) = 10.0;
        rows(1, 10.0, 10.0, 10.0);
        keep_steps(1);
        rows(1, 10.0, 40.0, 40.0);
        const Breakdown b = break_down();
        EXPECT_EQ(b.message, kPassing + listed_and_remedies(1, {{1, "0.01", true}}, 0, c.spread));
        EXPECT_NEAR(b.tt, 0.01, 1e-12);
        EXPECT_EQ(b.xc, 1.0);
    }
}

// Once a river of the network has run dry (a section less than a film, 0.1
// m, deep asked for more water than it held), a breakdown with no
// withdrawal to name advises a base flow that keeps every river wet, and a
// tenth of the step as the head of the river that broke down has it: where
// an end condition drew the water, the base flow alone, whatever enters the
// head; where water still entered the head, the tenth of the step first.
// Before any river ran dry, a shorter step.  Rivers at rest; a river runs
// dry in the first step, its first section 5 cm deep, as the structure
// draws 30 m3/s out of it.  The run breaks down in the second step: where
// the outlet draws 40 m3/s, the head giving `head` m3/s and the structure
// as much; or where the structure draws 30 m3/s out of a first section
// that has drained, or 20 cm deep where it has not, while 10 enter it.
TEST_F(BreakdownMessage, TheAdviceOnceARiverOfTheNetworkHasRunDry) {
    const std::string base_flow = "a base flow that keeps every river wet";
    const std::string step_first = "a time step of 0.001 h, or " + base_flow + ", may help";
    const std::string outlet =
        "ERROR in: unsteady_flow: the solution diverged (the outlet of a river that has drained "
        "let out more water than its last cross section held, faster than 140 m/s)";
    struct Case {
        const char* what;
        int rivers;
        int dry;     // the river that runs dry in the first step (0: none)
        int breaks;  // the river that breaks down in the second
        bool outlet_draws;
        double head;  // m3/s entering the head of the river that breaks down
        std::string message;
    };
    const Case cases[] = {
        {"the outlet draws, water entering the head", 1, 1, 1, true, 5.0,
         outlet + "; " + base_flow + " may help, tt, xc ="},
        {"the outlet draws, none entering the head", 1, 1, 1, true, 0.0,
         outlet + "; " + base_flow + " may help, tt, xc ="},
        {"the outlet draws, the head drawing out", 1, 1, 1, true, -5.0,
         outlet + "; " + base_flow + " may help, tt, xc ="},
        {"water passing its drained section, entering the head", 1, 1, 1, false, 10.0,
         kPassing + "; " + step_first + ", tt, xc ="},
        {"another river ran dry", 2, 1, 2, false, 10.0,
         kPassing + "; " + step_first + ", tt, xc ="},
        {"another river ran dry, the first breaks down", 2, 2, 1, false, 10.0,
         kPassing + "; " + step_first + ", tt, xc ="},
        {"no river ran dry", 2, 0, 1, false, 10.0,
         kPassing + "; a shorter time step may help, tt, xc ="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(zephra_test::two_section_rivers(
            true, std::vector<std::string>(static_cast<std::size_t>(c.rivers), "LNF 0\n")));
        if (c.dry > 0) {
            set_section(first(c.dry), 100.05, 0.0);
            rows(c.dry, 0.0, 30.0, 0.0);
        }
        keep_steps(1);
        ASSERT_EQ(zephra::a_river_ran_dry(), c.dry > 0);
        if (c.dry > 0) rows(c.dry, 0.0, 0.0, 0.0);
        if (c.breaks != c.dry) set_section(first(c.breaks), 100.2, 0.0);
        if (c.outlet_draws)
            rows(c.breaks, c.head, c.head, 40.0);
        else
            rows(c.breaks, c.head, 30.0, 0.0);
        const Breakdown b = break_down();
        EXPECT_EQ(b.message, c.message);
        EXPECT_NEAR(b.tt, 0.01, 1e-12);
        EXPECT_EQ(b.xc, c.outlet_draws ? last(c.breaks) : first(c.breaks));
    }
}

// Where none of its withdrawals fell short, a breakdown names one that took
// all it asks near it (here one section below), but not in a river that has
// run dry: the advice after a river ran dry follows.  A withdrawal of 0.1
// m3/s at section 2 of river 1; the run breaks down in the second step as
// the structure draws 30 m3/s out of section 1 while 10 enter it, the
// section 20 cm deep, or 5 cm deep and drained (the river running dry) in
// the first step by 30 m3/s drawn out of it.  River 2, at rest, runs dry so
// in the first step where asked.
TEST_F(BreakdownMessage, NamesAWithdrawalTakingNearOnlyInARiverThatHasNotRunDry) {
    const std::string named = kPassing +
                              " while the withdrawal of lateral inflow 1 of river 1 took all it "
                              "asks; a time step of 0.001 h, or spreading lateral inflow 1 of "
                              "river 1 over the reach it draws from (LFL), may help, tt, xc =";
    const std::string not_named =
        kPassing + "; a time step of 0.001 h, or a base flow that keeps every river wet, may "
                   "help, tt, xc =";
    struct Case {
        const char* what;
        int dry;  // the river that runs dry in the first step (0: none)
        std::string message;
    };
    const Case cases[] = {
        {"no river ran dry", 0, named},
        {"its river ran dry", 1, not_named},
        {"another river ran dry", 2, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(zephra_test::two_section_rivers(
            true, {laterals({withdrawal(At::section2, 0.1)}), "LNF 0\n"}));
        set_section(first(1), 100.2, 0.0);
        if (c.dry > 0) {
            set_section(first(c.dry), 100.05, 0.0);
            rows(c.dry, 0.0, 30.0, 0.0);
        }
        keep_steps(1);
        ASSERT_EQ(zephra::river_ran_dry_since(1) >= 0.0, c.dry == 1);
        rows(1, 10.0, 30.0, 0.0);
        if (c.dry == 2) rows(2, 0.0, 0.0, 0.0);
        const Breakdown b = break_down();
        EXPECT_EQ(b.message, c.message);
        EXPECT_NEAR(b.tt, 0.01, 1e-12);
        EXPECT_EQ(b.xc, 1.0);
    }
}

// In a network a breakdown lists the withdrawals of the river that broke
// down, never another river's.  River 1 withdraws 20 m3/s at section 1 from
// the start; river 2 withdraws 5 m3/s at section 2 from the start and 20 at
// section 1 from 0.01 h.  In the third step, from 0.02 h, 10 m3/s are sent
// through the drained first section of one river or the other.
TEST_F(BreakdownMessage, ListsTheWithdrawalsOfTheRiverThatBrokeDown) {
    struct Case {
        int breaks;
        std::vector<Listed> listed;
        int spread;
    };
    const Case cases[] = {
        {1, {{1, "0", false}}, 1},
        // Lateral 1 of river 2 fell short only in the step that broke down.
        {2, {{2, "0.01", false}, {1, "0.02", false}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "river " << c.breaks);
        TearDown();
        SetUp();
        load_text(zephra_test::two_section_rivers(
            true, {laterals({withdrawal(At::section1, 20.0)}),
                   laterals({withdrawal(At::section2, 5.0),
                             withdrawal(At::section1, 20.0, 0.01)})}));
        keep_steps(2);
        rows(c.breaks, 10.0, 10.0, 10.0);
        const Breakdown b = break_down();
        EXPECT_EQ(b.message, kPassing + listed_and_remedies(c.breaks, c.listed, 0, c.spread));
        EXPECT_NEAR(b.tt, 0.02, 1e-12);
        EXPECT_EQ(b.xc, first(c.breaks));
    }
}

}  // namespace
