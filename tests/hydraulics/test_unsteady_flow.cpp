// The implicit unsteady solver on whole cases read from input files: states
// that must hold still, volume and junction balances, wave speed, structures
// and the repaired faults of its boundary and junction rows.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/run_scratch.hpp"
#include "alloc_counter.hpp"
#include "model/bc_codes.hpp"
#include "hydraulics/conditions.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/steady_flow.hpp"
#include "hydraulics/unsteady_drying.hpp"
#include "hydraulics/unsteady_rows.hpp"
#include "hydraulics/weir.hpp"
#include "support/termination.hpp"
#include "common/prismatic_channel.hpp"
#include "hydraulics/sparse.hpp"
#include "two_section_river.hpp"
#include "unsteady_case.hpp"

using namespace zephra;
using zephra_test::UnsteadyCase;

namespace {

class UnsteadyFlow : public UnsteadyCase {
protected:
    // The states of the steps that find no pivot: the junction of three
    // rivers (sparse solver), or one prismatic river of `sections` sections
    // 0.5 m deep (band solver), under method 2, their control lengths
    // without end, so that continuity ties no section's area to the
    // discharges of its faces.
    void load_endless(bool network, int sections) {
        TearDown();
        SetUp();
        if (network) {
            load("unsteady_junction");
        } else {
            zephra_test::PrismaticChannel river;
            river.sections = sections;
            river.isolve = 2;
            river.wet = 0.5;
            river.series = 3;
            load_text(zephra_test::prismatic_channel_text(river));
        }
        ModelState& s = state();
        s.isolve = 2;
        for (int i = 1; i <= s.nxc; ++i) {
            s.xc(i).cvlen_l = s.xc(i).cvlen_r = 0.0;
            s.xc(i).cvlen_ch = std::numeric_limits<double>::infinity();
        }
    }
};

TEST_F(UnsteadyFlow, LakeAtRestOverAnIrregularBedStaysAtRest) {
    load("unsteady_lake");
    for (int n = 0; n < 100; ++n) {
        ASSERT_EQ(step(), 0) << "step " << n;
        for (int i = first(1); i <= last(1); ++i) {
            ASSERT_NEAR(z(i), 10.0, 1e-9) << "section " << i << " step " << n;
            ASSERT_NEAR(q(i), 0.0, 1e-9) << "section " << i << " step " << n;
        }
    }
}

// A water surface more than 1000 m above its section's bed, deeper than any
// river, is a solution that has blown up: it ends the run.  The lake
// (thalwegs 2 to 7.5 m) raised by 991 m, its water surface above 1000 m but
// every depth within the bound, stays at rest.
TEST_F(UnsteadyFlow, AStateDeeperThanAnyRiverEndsTheRun) {
    for (const double rise : {991.0, 1000.0}) {
        SCOPED_TRACE(rise);
        TearDown();
        SetUp();
        load("unsteady_lake");
        ModelState& s = state();
        const double level = 10.0 + rise;
        for (int k = 1; k <= s.ds_bc(1).npts; ++k) s.ds_bc(1).ytab(k) = level;
        double deepest = 0.0;
        for (int i = first(1); i <= last(1); ++i) {
            set_section(i, level, 0.0);
            deepest = std::max(deepest, z(i) - prop(i)(4).zb);
        }
        if (rise < 1000.0) {
            ASSERT_LT(deepest, 1000.0);
            ASSERT_EQ(step(), 0);
            for (int i = first(1); i <= last(1); ++i) EXPECT_NEAR(z(i), level, 1e-6) << i;
        } else {
            const std::string screen = zephra_test::expect_stop([&] { step(); });
            EXPECT_NE(screen.find("the solution diverged (a water surface more than 1000 m above "
                                  "its section's bed); a shorter time step may help"),
                      std::string::npos)
                << screen;
        }
    }
}

using zephra_test::two_section_river;
using zephra_test::two_section_rivers;
using zephra_test::two_sections;

// Water passing a section faster than 140 m/s (459 ft/s), measured over
// at least 0.01 m2 (0.1076 ft2), has blown up: it ends the run; a trickle
// of up to 1.4 m3/s through a section that has drained does not.  A river of two sections
// whose three rows all give the discharge (upstream, at a structure
// between the sections, downstream) keeps each section's area through the
// step, so the water passes at the given discharge over that area: just
// below and just above the bound in either unit system and direction.
// Water that enters a dry section and does not leave it at the other side
// (a wetting front, a tide turning in from below) does not pass it: with
// steps of 0.18 s it fills the section at more than 140 m/s and goes on.
TEST_F(UnsteadyFlow, WaterFasterThanAnyRiverEndsTheRun) {
    struct Case {
        const char* what;
        bool si;
        double speed;  // of the water passing section 1, in the run's unit
        bool dry2;     // section 2 starts dry; then 1 enters it from above
        double below;  // the downstream row's discharge, times the one above
        double dt;     // h
        bool ends;
        double trickle = 1.0;  // m3/s through a dry section
    };
    const double limit_si = 140.0, limit_en = 140.0 / 0.3048;
    // A dry section's speed is measured over 0.01 m2: 1.4 m3/s may trickle
    // through it.
    const Case cases[] = {
        {"just below the bound", true, 0.999 * limit_si, false, 1.0, 0.01, false},
        {"just above the bound", true, 1.001 * limit_si, false, 1.0, 0.01, true},
        {"just above, flowing upstream", true, -1.001 * limit_si, false, 1.0, 0.01, true},
        {"just below, English units", false, 0.999 * limit_en, false, 1.0, 0.01, false},
        {"just above, English units", false, 1.001 * limit_en, false, 1.0, 0.01, true},
        {"through a dry section", true, 0.0, true, 1.0, 0.01, true, 10.0},
        {"a trickle through a dry section", true, 0.0, true, 1.0, 0.01, false, 0.999 * 1.4},
        {"just more than a trickle", true, 0.0, true, 1.0, 0.01, true, 1.001 * 1.4},
        {"just more than a trickle, English units", false, 0.0, true, 1.0, 0.01, true,
         1.001 * 1.4 / (0.3048 * 0.3048 * 0.3048)},
        {"into a dry section from above", true, 0.0, true, 0.0, 0.00005, false},
        {"into a dry section from both sides", true, 0.0, true, -1.0, 0.00005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(two_sections(c.si, "LNF 0\n"));
        ModelState& s = state();
        dt = c.dt;
        const double area = prop(1)(4).area;
        const double qq = c.speed != 0.0 ? c.speed * area : c.trickle;
        s.us_bc(1).ytab(1) = qq;
        s.in_bc(1).ytab(1) = qq;
        s.ds_bc(1).ytab(1) = c.below * qq;
        // The state the first step starts from (its XIN values).
        for (int i = 1; i <= 2; ++i) {
            s.xc(i).z_init = i == 2 && c.dry2 ? 99.0 : 101.0;
            s.xc(i).q_init = qq;
            set_section(i, s.xc(i).z_init, qq);
        }
        if (!c.ends) {
            ASSERT_EQ(step(), 0);
            EXPECT_NEAR(prop(1)(4).area, area, 1e-9 * area);
            EXPECT_DOUBLE_EQ(q(2), qq);
            EXPECT_DOUBLE_EQ(q(3), c.below * qq);
            if (c.dry2) {
                EXPECT_GT(q(2) / prop(2)(4).area, limit_si);
            }
        } else {
            const std::string screen = zephra_test::expect_stop([&] { step(); });
            EXPECT_NE(screen.find("ERROR in: unsteady_flow: the solution diverged (water passing a "
                                  "cross section faster than 140 m/s, or with no flow area); a "
                                  "shorter time step may help, tt, xc ="),
                      std::string::npos)
                << screen;
            EXPECT_NE(errors().find("....TERMINATING PROGRAM...."), std::string::npos);
        }
    }
}

// A withdrawal takes no more water than its section can give over a step:
// what reaches it and what it holds above the little it keeps to stay wet
// while water passes it; what it could not take is reported at the end of
// the run with the time it first fell short, and the lateral flow shown is
// what it took.  Where water still passes the section once it has drained
// (here: rows that draw 15 m3/s out while 5 come in, from rest), the run
// ends as diverged with a message that keeps why it diverged and names the
// withdrawal, short from the start of that step: the report counts only the
// steps the run kept, none here.  Section 2 of the river holds 10.1 m2 over its control
// length of 50 m (505 m3); the lateral takes out 10 or 20 m3/s there over
// one step of 36 s.  Checked by the balance of the section: what it holds
// after the step is what it held, less what was taken, plus what the rows
// bring in less what they take out (time-weighted as the scheme weights
// them).
TEST_F(UnsteadyFlow, AWithdrawalTakesNoMoreThanTheSectionCanGive) {
    struct Case {
        const char* what;
        double withdrawal;  // m3/s
        double in, out;     // m3/s: the rows above and below section 2
        bool at_rest;       // the river starts without flow, else with `in`
        bool short_of_water, ends;
        std::string points = "XSP 0 110 1 100 11 100 12 110\n";  // and area lists
        bool then_breaks = false;  // a second step draws 15 m3/s out while 5 come in
    };
    const Case cases[] = {
        {"less than the section holds", 10.0, 0.0, 0.0, true, false, false},
        {"more than the section holds", 20.0, 0.0, 0.0, true, true, false},
        {"more than the section holds, half of it ineffective", 20.0, 0.0, 0.0, true, true,
         false, "XSP 0 110 1 100 6 100 11 100 12 110\nXIX 1 6 105\n"},
        {"more, with water passing the section", 20.0, 10.0, 10.0, false, true, false},
        {"more, while more drains out below, from rest", 20.0, 0.0, 5.0, true, true, false,
         "XSP 0 110 1 100 11 100 12 110\n", true},
        {"more, while more leaves than enters", 20.0, 5.0, 15.0, true, true, true},
    };
    const std::string report =
        "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not be met in "
        "full (the river held less water than it takes); first time (h) and volume not taken "
        "(m3) =";
    // The area of the section (10 m wide at its bed, sides rising 10 m over
    // 1 m) at which q passes it at critical flow, q^2 B = g A^3.
    const auto critical_area = [](double q) {
        double lo = 0.0, hi = 10.0;
        for (int k = 0; k < 200; ++k) {
            const double y = (lo + hi) / 2.0, a = (10.0 + 0.1 * y) * y, b = 10.0 + 0.2 * y;
            (q * q * b > 9.81 * a * a * a ? lo : hi) = y;
        }
        const double y = (lo + hi) / 2.0;
        return (10.0 + 0.1 * y) * y;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(two_sections(true,
                               "LNF 1\nLFL 40.0 10.0\nLFD 0.0 " + std::to_string(-c.withdrawal) +
                                   "\n",
                               c.points));
        ModelState& s = state();
        s.us_bc(1).ytab(1) = s.in_bc(1).ytab(1) = c.in;
        s.ds_bc(1).ytab(1) = c.out;
        const double q0 = c.at_rest ? 0.0 : c.in;
        for (int i = 1; i <= 2; ++i) {
            s.xc(i).q_init = q0;
            set_section(i, 101.0, q0);
        }
        const double held = section_volume(2);
        ASSERT_NEAR(held, 10.1 * 50.0, 1e-9);
        if (c.points.find("XIX") != std::string::npos) {
            ASSERT_NEAR(prop(2)(4).area_dead, 5.0, 1e-9);
        }
        const double dts = 3600.0 * dt;
        const double t0 = tt;
        double taken = 0.0;
        if (c.ends) {
            const std::string screen = zephra_test::expect_stop([&] { step(); });
            EXPECT_NE(screen.find("ERROR in: unsteady_flow: the solution diverged (water passing "
                                  "a cross section faster than 140 m/s, or with no flow area) "
                                  "after withdrawals fell short (lateral inflow 1 of river 1 "
                                  "from 0 h on, the river bringing it less than it asks); a time "
                                  "step of 0.001 h, or spreading lateral inflow 1 of river 1 "
                                  "over the reach it draws from (LFL), may help, tt, xc ="),
                      std::string::npos)
                << screen;
        } else {
            ASSERT_EQ(step(), 0);
            taken = -prop(2)(4).qlatf * dts;
            // The section's balance over the step: the rows' discharges
            // change from q0 to in and out, weighted by theta.
            const double net = s.theta * (c.in - c.out) * dts;
            EXPECT_NEAR(section_volume(2), held - taken + net, 10.2 * s.conv_tol * 50.0);
            if (c.short_of_water && c.in > 0.0) {
                // Water passes: the section stays wet, drawn well below the
                // area at which that water passes it at critical flow.
                EXPECT_GT(section_volume(2), 0.0);
                EXPECT_LT(section_volume(2), 0.75 * critical_area(c.in) * 50.0);
            } else if (c.short_of_water) {
                // Nothing arrives: it gives all it holds, the water held in
                // its ineffective area too.
                EXPECT_LT(section_volume(2), 1e-6 * held);
            }
            take_withdrawals_not_met(t0, dt);
            if (c.then_breaks) {
                // The run breaks down a step after the withdrawal first fell
                // short, its outlet drawing 15 m3/s from the drained river:
                // the message names the outlet, not the withdrawal, whose
                // report above gives the time it first fell short.
                s.us_bc(1).ytab(1) = s.in_bc(1).ytab(1) = 5.0;
                s.ds_bc(1).ytab(1) = 15.0;
                const std::string screen = zephra_test::expect_stop([&] { step(); });
                EXPECT_NE(screen.find("ERROR in: unsteady_flow: the solution diverged (the outlet "
                                      "of a river that has drained let out more water than its "
                                      "last cross section held"),
                          std::string::npos)
                    << screen;
                EXPECT_EQ(screen.find("withdrawal"), std::string::npos) << screen;
                const std::vector<std::string> lines = zephra_test::split_lines(errors());
                ASSERT_GE(lines.size(), 4u);
                EXPECT_EQ(lines[2], report);
                double first = -1.0, volume = -1.0;
                ASSERT_EQ(std::sscanf(lines[3].c_str(), " %lf , %lf", &first, &volume), 2);
                EXPECT_EQ(first, t0);
                // The breakdown's own step, its values above the last line.
                ASSERT_EQ(lines.back(), " ....TERMINATING PROGRAM....");
                double when = -1.0, where = -1.0;
                ASSERT_EQ(std::sscanf(lines[lines.size() - 2].c_str(), " %lf , %lf", &when,
                                      &where),
                          2)
                    << errors();
                EXPECT_EQ(when, dt);
                continue;
            }
            report_withdrawals_not_met(s.nkqf, s.nriv, true);
        }
        const std::vector<std::string> lines = zephra_test::split_lines(errors());
        if (!c.short_of_water) {
            EXPECT_EQ(lines.size(), 2u) << errors();
            EXPECT_NEAR(taken, c.withdrawal * dts, 1e-9 * taken);
            continue;
        }
        if (c.ends) {
            // Nothing of the step that broke down is reported short.
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[2].rfind("ERROR in: unsteady_flow: the solution diverged", 0), 0u)
                << errors();
            continue;
        }
        ASSERT_GE(lines.size(), 4u) << errors();
        EXPECT_EQ(lines[2], report);
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(lines[3].c_str(), " %lf , %lf", &first, &volume), 2) << lines[3];
        EXPECT_EQ(first, t0);
        {
            // What was not taken is what was asked less what was taken.
            EXPECT_NEAR(volume, c.withdrawal * dts - taken, 1e-5 * volume);
        }
    }
}

// A control volume that continuity would empty beyond its last drop lets
// out only what it holds and receives, and the section its water flows to
// receives only that: no water is made.  The river of two sections at rest
// (10.1 m2 over 50 m each, 505 m3) whose structure between them passes 30
// m3/s from the first into the second over a step of 36 s (theta 0.6: 648
// m3 asked of the 505 held): the first section is emptied, the second
// receives the 505 m3 and the discharge shown between them is what passed
// (505 m3 over theta times the step).  The emptying rule used to make the
// 143 m3 missing.  Flowing upstream, the same.
TEST_F(UnsteadyFlow, AControlVolumeThatDrainsLetsOutOnlyWhatItHolds) {
    for (const double passed : {30.0, -30.0}) {
        SCOPED_TRACE(passed);
        TearDown();
        SetUp();
        load_text(two_sections(true, "LNF 0\n"));
        ModelState& s = state();
        s.us_bc(1).ytab(1) = 0.0;
        s.in_bc(1).ytab(1) = passed;
        s.ds_bc(1).ytab(1) = 0.0;
        const double held = volume(1);
        ASSERT_NEAR(held, 2.0 * 505.0, 1e-9);
        const int from = passed > 0.0 ? 1 : 2, to = passed > 0.0 ? 2 : 1;
        ASSERT_EQ(step(), 0);
        EXPECT_NEAR(volume(1), held, 1e-6 * held);
        EXPECT_LT(section_volume(from), 1e-6 * held);
        EXPECT_NEAR(section_volume(to), held, 10.2 * s.conv_tol * 50.0);
        EXPECT_NEAR(q(2), (passed > 0.0 ? 1.0 : -1.0) * 505.0 / (s.theta * 3600.0 * dt), 1e-9 * 30.0);
    }
}

// A run that breaks down says first where and when its river last ran dry:
// the time is that of the step in which one of its sections was last asked
// for more water than it held, not the breakdown's, and another river's
// drying does not count.  Two rivers of two sections at rest.  A river
// runs dry when the structure between its sections passes 30 m3/s from
// the first into the second for a step, and again in the next step, when
// no row passes anything but the 23 m3/s the step starts with still lets
// water out of the empty section (weighted by 1 - theta).  River 1 does so
// in steps 1 and 2, river 2 in steps 2 and 3; in step 4 every row of
// river 1 passes 100 m3/s, through its dry first section.
TEST_F(UnsteadyFlow, ARunThatBreaksDownSaysWhenItsRiverLastRanDry) {
    load_text(two_section_rivers(true, {"LNF 0\n", "LNF 0\n"}));
    ModelState& s = state();
    ASSERT_EQ(s.nriv, 2);
    const auto rows = [&](int r, double up, double between, double down) {
        s.us_bc(r).ytab(1) = up;
        s.in_bc(r).ytab(1) = between;
        s.ds_bc(r).ytab(1) = down;
    };
    rows(1, 0.0, 30.0, 0.0);
    ASSERT_EQ(step(), 0);
    ASSERT_LT(section_volume(first(1)), 1e-6 * 505.0);
    rows(1, 0.0, 0.0, 0.0);
    rows(2, 0.0, 30.0, 0.0);
    ASSERT_EQ(step(), 0);
    ASSERT_LT(section_volume(first(2)), 1e-6 * 505.0);
    rows(2, 0.0, 0.0, 0.0);
    ASSERT_EQ(step(), 0);
    rows(1, 100.0, 100.0, 100.0);
    const std::string screen = zephra_test::expect_stop([&] { step(); });
    // The reports of the water the rivers made as they ran dry come first
    // (the 1 - theta share of the start discharges of their second steps).
    std::vector<std::string> lines = zephra_test::split_lines(errors());
    for (const int r : {1, 2}) {
        ASSERT_GE(lines.size(), 4u) << errors();
        EXPECT_EQ(lines[2].rfind("ERROR in: unsteady_flow: river " + std::to_string(r) +
                                     " made water where its sections ran dry",
                                 0),
                  0u)
            << lines[2];
        lines.erase(lines.begin() + 2, lines.begin() + 4);
    }
    ASSERT_GE(lines.size(), 6u) << errors();
    EXPECT_EQ(lines[2],
              "ERROR in: unsteady_flow: river 1 ran dry at a cross section before the solution "
              "diverged (continuity asked it for more water than it held); last time (h) and xc =");
    double when = -1.0, where = -1.0, tt_end = -1.0;
    ASSERT_EQ(std::sscanf(lines[3].c_str(), " %lf , %lf", &when, &where), 2) << lines[3];
    EXPECT_NEAR(when, dt, 1e-12);  // the second step's start
    EXPECT_EQ(where, first(1));
    EXPECT_EQ(lines[4].rfind("ERROR in: unsteady_flow: the solution diverged (water passing", 0),
              0u);
    ASSERT_EQ(std::sscanf(lines[5].c_str(), " %lf , %lf", &tt_end, &where), 2) << lines[5];
    EXPECT_NEAR(tt_end, 3.0 * dt, 1e-12);  // the breakdown's step
    EXPECT_EQ(where, first(1));
}

// What a run that breaks down advises where a section drained.  Once a
// river has run dry, that is, once a section less than a film deep (0.1 m,
// 0.328 ft) at a step's start was asked for more water than it held: a
// tenth of the step, then a base flow that keeps the rivers wet (a base
// flow alone where the river's head draws water out: the head draws of
// tests/e2e).  A shorter step where only deeper sections were (a solution
// blowing up).  The two-section river at rest, section 1 `depth` deep (in
// the run's unit), section 2 at 101; in the run's first step of 0.01 h,
// from 0 h, the upstream row brings q (10 m3/s, 353 ft3/s) and the
// structure between the sections takes 3 q out of section 1: it drains,
// and the water still passing it, with no flow area left, breaks the
// solution down in that step.
TEST_F(UnsteadyFlow, TheAdviceOfARunThatBreaksDownWhereASectionDrained) {
    struct Case {
        const char* what;
        bool si;
        double depth;
        bool ran_dry;
    };
    const Case cases[] = {
        {"5 cm deep", true, 0.05, true},
        {"20 cm deep", true, 0.2, false},
        {"0.2 ft (6 cm) deep", false, 0.2, true},
        {"0.5 ft (15 cm) deep", false, 0.5, false},
    };
    const std::string diverged =
        "ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster "
        "than 140 m/s, or with no flow area); ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load_text(two_sections(c.si, "LNF 0\n"));
        ModelState& s = state();
        const double qq = c.si ? 10.0 : 10.0 / (0.3048 * 0.3048 * 0.3048);
        s.us_bc(1).ytab(1) = qq;
        s.in_bc(1).ytab(1) = 3.0 * qq;
        s.ds_bc(1).ytab(1) = 0.0;
        s.xc(1).z_init = 100.0 + c.depth;
        set_section(1, s.xc(1).z_init, 0.0);
        ASSERT_EQ(tt, 0.0);
        zephra_test::expect_stop([&] { step(); });
        EXPECT_EQ(a_river_ran_dry(), c.ran_dry);
        const std::string advice =
            c.ran_dry
                ? "a time step of 0.001 h, or a base flow that keeps every river wet, may help"
                : "a shorter time step may help";
        EXPECT_NE(errors().find(diverged + advice + ", tt, xc ="), std::string::npos) << errors();
    }
}

// A river that ran dry in the run's first step, the one starting at 0 h,
// has run dry: a run that breaks down steps later advises a tenth of the
// step and a base flow.
// The two-section river at rest, section 1 5 cm deep: the structure takes
// 30 m3/s out of it over the first step; in the third every row passes 100
// m3/s, through the drained section.
TEST_F(UnsteadyFlow, ARiverThatRanDryInTheFirstStepGetsTheBaseFlowAdvice) {
    load_text(two_sections(true, "LNF 0\n"));
    ModelState& s = state();
    s.xc(1).z_init = 100.05;
    set_section(1, s.xc(1).z_init, 0.0);
    const auto rows = [&](double up, double between, double down) {
        s.us_bc(1).ytab(1) = up;
        s.in_bc(1).ytab(1) = between;
        s.ds_bc(1).ytab(1) = down;
    };
    rows(0.0, 30.0, 0.0);
    ASSERT_EQ(tt, 0.0);
    ASSERT_EQ(step(), 0);
    ASSERT_TRUE(ran_dry_in_latest_step(first(1)));
    rows(0.0, 0.0, 0.0);
    ASSERT_EQ(step(), 0);
    rows(100.0, 100.0, 100.0);
    zephra_test::expect_stop([&] { step(); });
    EXPECT_NE(errors().find("ERROR in: unsteady_flow: the solution diverged (water passing a "
                            "cross section faster than 140 m/s, or with no flow area); a time "
                            "step of 0.001 h, or a base flow that keeps every river wet, may "
                            "help, tt, xc ="),
              std::string::npos)
        << errors();
}

// Where withdrawals of several rivers fell short before a run broke down
// where an end condition drew the water, the message names that condition,
// not a withdrawal: the withdrawals' own reports above it say what each
// missed in the steps the run kept.  Two rivers of two sections at rest,
// each withdrawing at its second section (505 m3): river 1 20 m3/s, short
// from the first step of 36 s on; river 2 10 m3/s, met in the first step,
// short in the second, in which 15 m3/s leave the river's end while 5 enter
// it and the run breaks down: river 2's shortfall is that step's alone, and
// not reported, as the water made in that step is not.
TEST_F(UnsteadyFlow, ABreakdownWhereAnOutletDrewNamesTheOutlet) {
    load_text(two_section_rivers(true, {"LNF 1\nLFL 40.0 10.0\nLFD 0.0 -20.0\n",
                                        "LNF 1\nLFL 40.0 10.0\nLFD 0.0 -10.0\n"}));
    ModelState& s = state();
    ASSERT_EQ(s.nriv, 2);
    ASSERT_EQ(step(), 0);
    take_withdrawals_not_met(0.0, dt);  // as the time loop does after each step
    s.us_bc(2).ytab(1) = s.in_bc(2).ytab(1) = 5.0;
    s.ds_bc(2).ytab(1) = 15.0;
    const std::string screen = zephra_test::expect_stop([&] { step(); });
    EXPECT_NE(screen.find("the solution diverged (the outlet of a river that has drained let "
                          "out more water than its last cross section held, faster than 140 "
                          "m/s)"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("withdrawal"), std::string::npos) << screen;
    // River 1's report, then the breakdown at its step, at river 2's last
    // section.
    const std::vector<std::string> lines = zephra_test::split_lines(errors());
    ASSERT_GE(lines.size(), 6u) << errors();
    EXPECT_EQ(lines[2].rfind("ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 "
                             "could not be met in full",
                             0),
              0u)
        << errors();
    EXPECT_EQ(errors().find("lateral inflow 1 of river 2"), std::string::npos) << errors();
    ASSERT_EQ(lines.back(), " ....TERMINATING PROGRAM....");
    double tt_end = -1.0, where = -1.0;
    ASSERT_EQ(std::sscanf(lines[lines.size() - 2].c_str(), " %lf , %lf", &tt_end, &where), 2)
        << errors();
    EXPECT_NEAR(tt_end, dt, 1e-12);
    EXPECT_EQ(where, last(2));
}

// Where a run breaks down after the withdrawals of several rivers fell
// short, the message names those of the river that broke down, at or
// above the section where it did, by their own number and their river's,
// from the time each first fell short.  Three rivers of two sections at rest,
// each withdrawing 20 m3/s at its first section (505 m3): every one is
// short from the first step of 36 s on (river 1's is its second lateral,
// after an inflow of 1 m3/s at its second section).  In the second step 10
// m3/s pass river 2's drained first section, and the run breaks down there.
TEST_F(UnsteadyFlow, ABreakdownNamesTheWithdrawalOfTheRiverThatBrokeDown) {
    const std::string pump = "LNF 1\nLFL 100.0 60.0\nLFD 0.0 -20.0\n";
    load_text(two_section_rivers(
        true, {"LNF 2\nLFL 40.0 10.0\nLFD 0.0 1.0\nLFL 100.0 60.0\nLFD 0.0 -20.0\n", pump, pump}));
    ModelState& s = state();
    ASSERT_EQ(s.nriv, 3);
    ASSERT_EQ(step(), 0);
    take_withdrawals_not_met(0.0, dt);
    s.us_bc(2).ytab(1) = s.in_bc(2).ytab(1) = s.ds_bc(2).ytab(1) = 10.0;
    const std::string screen = zephra_test::expect_stop([&] { step(); });
    EXPECT_NE(screen.find("ERROR in: unsteady_flow: the solution diverged (water passing a cross "
                          "section faster than 140 m/s, or with no flow area) after withdrawals "
                          "fell short (lateral inflow 1 of river 2 from 0 h on, the river "
                          "bringing it less than it asks); a time step of 0.001 h, or spreading "
                          "lateral inflow 1 of river 2 over the reach it draws from (LFL), may "
                          "help, tt, xc ="),
              std::string::npos)
        << screen;
    const std::vector<std::string> lines = zephra_test::split_lines(errors());
    ASSERT_GE(lines.size(), 3u);
    double when = -1.0, where = -1.0;
    ASSERT_EQ(std::sscanf(lines[lines.size() - 2].c_str(), " %lf , %lf", &when, &where), 2)
        << errors();
    EXPECT_NEAR(when, dt, 1e-12);
    EXPECT_EQ(where, first(2));
}

// A reservoir outlet releases nothing from a last section that already
// stands below the least area it keeps (10 m2), whatever its rules ask
// (here at least 20 m3/s), and draws no water back in through the outlet:
// the pool of the draining-reservoir case left 2 cm deep over its 200 m
// wide floor (4 m2), nothing flowing in.
TEST_F(UnsteadyFlow, AReservoirBelowItsFloorReleasesNothing) {
    load("unsteady_reservoir_drain");
    ModelState& s = state();
    for (int k = 1; k <= s.us_bc(1).npts; ++k) s.us_bc(1).ytab(k) = 0.0;
    const int l = last(1);
    for (int i = first(1); i <= l + 1; ++i) q(i) = 0.0;
    for (int i = first(1); i <= l; ++i) {
        // The state the first step starts from.
        s.xc(i).z_init = prop(i)(4).zb + 0.02;
        s.xc(i).q_init = 0.0;
        set_section(i, s.xc(i).z_init, 0.0);
    }
    ASSERT_LT(prop(l)(4).area, 10.0);
    const double held = volume(1);
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(step(), 0) << "step " << n;
        EXPECT_EQ(q(l + 1), 0.0) << "step " << n;
        EXPECT_NEAR(volume(1), held, 1e-9 * held) << "step " << n;
    }
}

// Uniform flow is a steady state of the scheme: with the normal-depth
// stage, rating or power law downstream and the same discharge upstream,
// every method keeps the profile and the discharge.
TEST_F(UnsteadyFlow, UniformFlowStaysUniformUnderEveryMethodAndOutlet) {
    enum Outlet { stage, rating, power_law };
    struct Case {
        int isolve;
        Outlet outlet;
    };
    const double yn = 1.6867;  // normal depth, m
    for (const Case c : {Case{2, stage}, Case{3, stage}, Case{4, stage}, Case{2, rating},
                         Case{4, rating}, Case{3, power_law}}) {
        SCOPED_TRACE(::testing::Message() << "isolve " << c.isolve << " outlet " << c.outlet);
        TearDown();
        SetUp();
        load("unsteady_uniform");
        ModelState& s = state();
        s.isolve = c.isolve;
        series_type& ds = s.ds_bc(1);
        if (c.outlet == rating) {
            // Manning discharges of the last section around the normal depth.
            ds.bc_type = zephra::bc_code::rating_table;
            ds.npts = 3;  // the table's extent
            const int l = last(1);
            const double zn = z(l);
            for (int k = 1; k <= 3; ++k) {
                const double zk = zn + 0.2 * (k - 2);
                set_section(l, zk, 50.0);
                ds.xtab(k) = prop(l)(4).conv * std::sqrt(0.001);
                ds.ytab(k) = zk;
            }
            set_section(l, zn, 50.0);
        } else if (c.outlet == power_law) {
            // z = pa Q^0.6 + bed, through the normal depth at 50 m3/s.
            ds.bc_type = zephra::bc_code::power_law;
            ds.coef(1) = yn / std::pow(50.0, 0.6);
            ds.coef(2) = 0.6;
            ds.coef(3) = 100.0;
        }
        std::vector<double> z0;
        for (int i = first(1); i <= last(1); ++i) z0.push_back(z(i));
        for (int n = 0; n < 30; ++n) ASSERT_EQ(step(), 0) << "step " << n;
        for (int i = first(1); i <= last(1) + 1; ++i) EXPECT_NEAR(q(i), 50.0, 2e-3) << i;
        for (int i = first(1); i <= last(1); ++i)
            EXPECT_NEAR(z(i), z0[static_cast<std::size_t>(i - first(1))], 1e-4) << i;
    }
}

// Stage conditions.  Upstream, a rising stage draws more water in (the
// inflow follows the stage it must feed; repaired from the drained-section
// form that holds only at the outlet).  Downstream, a stage below the
// section's critical elevation is raised to it: the outlet cannot draw the
// river below critical flow.
TEST_F(UnsteadyFlow, StageConditionsFeedAndDrainTheirSections) {
    load("unsteady_uniform");
    ModelState& s = state();
    series_type& us = s.us_bc(1);
    us.bc_type = zephra::bc_code::stage;
    us.npts = 3;
    us.xtab(1) = 0.0;
    us.xtab(2) = 0.5;
    us.xtab(3) = 100.0;
    us.ytab(1) = z(first(1));
    us.ytab(2) = us.ytab(3) = z(first(1)) + 0.2;
    s.ds_bc(1).ytab(1) = s.ds_bc(1).ytab(2) = 100.0;  // the outlet's bed
    while (tt < 2.0) ASSERT_EQ(step(), 0) << "t = " << tt;
    EXPECT_NEAR(z(first(1)), us.ytab(3), 0.01);
    EXPECT_GT(q(first(1)), 55.0);  // more than the normal-depth flow
    const hyd_prop& out = prop(last(1))(4);
    EXPECT_GT(out.z, out.zc - 0.01);
    EXPECT_LT(out.z, out.zc + 0.1);
}

// A backwater profile from the steady solution (the downstream stage 1.3 m
// above the normal-depth stage) under the same constant inflow: the
// unsteady scheme keeps it, up to the small difference between the steady
// solver's energy balance and its own momentum balance.
TEST_F(UnsteadyFlow, ConstantInflowKeepsTheSteadyBackwaterProfile) {
    load("unsteady_uniform");
    ModelState& s = state();
    s.ds_bc(1).ytab(1) = s.ds_bc(1).ytab(2) = 103.0;
    for (int i = 1; i <= s.nxc; ++i) {
        // No initial values of the sections' own: the steady state stands.
        s.xc(i).q_init = 0.0;
        s.xc(i).z_init = 0.0;
    }
    run_scratch().reset();
    int status = -1;
    zephra::steady_flow_of_state(xc_prop, 0, 0.0, status);
    ASSERT_EQ(status, 0);
    std::vector<double> z0;
    for (int i = first(1); i <= last(1); ++i) z0.push_back(z(i));
    ASSERT_GT(z0.front() - 102.0, 1.75);  // a backwater profile, not normal depth

    double dz = 0.0, dq = 0.0;
    for (int n = 0; n < 200; ++n) {
        ASSERT_EQ(step(), 0) << "step " << n;
        for (int i = first(1); i <= last(1); ++i) {
            dz = std::max(dz, std::abs(z(i) - z0[static_cast<std::size_t>(i - first(1))]));
            dq = std::max(dq, std::abs(q(i) - 50.0));
        }
        dq = std::max(dq, std::abs(q(last(1) + 1) - 50.0));
    }
    EXPECT_LT(dz, 0.02);
    EXPECT_LT(dq, 1.0);  // 2 %, while the profile settles by its centimetre
    for (int i = first(1); i <= last(1) + 1; ++i) EXPECT_NEAR(q(i), 50.0, 0.05) << i;
}

// With the downstream end closed every drop of the inflow stays in the
// river: the stored volume grows by the inflow volume.
TEST_F(UnsteadyFlow, ClosedEndStoresTheInflowVolume) {
    load("unsteady_lake");
    ModelState& s = state();
    const double q_in = 40.0;
    series_type& us = s.us_bc(1);
    us.ytab(1) = us.ytab(2) = q_in;
    series_type& ds = s.ds_bc(1);
    ds.bc_type = zephra::bc_code::flow;  // no outflow
    ds.ytab(1) = ds.ytab(2) = 0.0;
    q(first(1)) = q_in;  // the inflow runs from the start

    const double v0 = volume(1);
    const int steps = 100;
    for (int n = 0; n < steps; ++n) ASSERT_EQ(step(), 0) << "step " << n;
    EXPECT_NEAR(q(last(1) + 1), 0.0, 1e-9);
    const double stored = volume(1) - v0;
    const double inflow = steps * 3600.0 * dt * q_in;
    EXPECT_NEAR(stored / inflow, 1.0, 1e-3) << stored << " " << inflow;
    EXPECT_GT(z(last(1)), 10.0);  // the water has reached the closed end
}

// A lake closed at both ends and filled from its side by two laterals of
// 30 and 10 m3/s stores all of their water, under every method.
TEST_F(UnsteadyFlow, ClosedLakeStoresTheLateralInflowVolume) {
    for (const int isolve : {2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "isolve " << isolve);
        TearDown();
        SetUp();
        load("unsteady_lake_lateral");
        state().isolve = isolve;
        const double v0 = volume(1);
        const int steps = 100;
        for (int n = 0; n < steps; ++n) ASSERT_EQ(step(), 0) << "step " << n;
        EXPECT_NEAR(q(first(1)), 0.0, 1e-9);
        EXPECT_NEAR(q(last(1) + 1), 0.0, 1e-9);
        const double stored = volume(1) - v0;
        const double inflow = steps * 3600.0 * dt * (30.0 + 10.0);
        // The last water-surface search leaves about 1.3e-9 of it unstored.
        EXPECT_NEAR(stored / inflow, 1.0, 5e-9) << stored << " " << inflow;
        EXPECT_GT(z(last(1)), 10.5);  // the lake has risen at its closed end
    }
}

// A closed bend filled from upstream until the flood spills onto both
// overbanks: the left (outer) bank runs 200 m from section to section, the
// right (inner) one 50 m, the channel 100 m (control lengths 100, 25 and
// 50 m at the end sections).  The water the reach holds is what the
// geometry gives: each part's area times its own control length.  At every
// step it grows by the inflow of the step (time-weighted), to the
// water-surface search's tolerance.  (Repaired: the search took the whole
// area times the conveyance-weighted control length, about 128 m here with
// the banks flooded; the reach gained 30 % more water than flowed in, and the
// flood stood 0.66 m too high after 5 hours.)  The same with the left bank
// as long as the channel: a section of which one bank alone differs holds
// each part over its own length too.
//
// By hand, with the four sections alike: above 3.8 m the left bank holds
// (z-3)^2 + 50 (z-2.75) m2, the channel 20 z - 6, the right bank
// 15 (z-3.65) + (5/8.4) (z-3.8)^2; the reach 600 (or 300), 300 and 150 m
// times these.  It starts with 34.742857 m2 in the channel at 2.0 m
// (10422.857 m3) and takes 5 m3/s for 5 hours (90000 m3): the level at
// which the geometry holds 100422.857 m3 is 4.979358 m (6.353909 m), where
// the left bank holds 69231.46 m3 (57433.25), the right bank 3115.24 m3
// (6666.16) and the channel 28076.15 m3 (36323.45).
TEST_F(UnsteadyFlow, FloodedOverbanksStoreWaterOverTheirOwnLengths) {
    struct Case {
        const char* what;
        double left;                        // XST item 2, m
        double z, left_v, right_v, chan_v;  // by hand after 5 hours
    } cases[] = {
        {"both banks differ", 200.0, 4.979358, 69231.46, 3115.24, 28076.15},
        {"the right bank alone differs", 100.0, 6.353909, 57433.25, 6666.16, 36323.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A tight tolerance of the water-surface search (YSL item 3) for a
        // tight balance.
        std::string text =
            "YTT Closed bend with overbanks of unequal length\n"
            "YSL 2 0 1e-7 0.6 1.0 1 1 1\n"
            "YTM 10.0 0 0.0 0.0 1 2026 1 1 0.0\n"
            "YDT 0.0 0.05 1.0 1.0\n"
            "UFB 2\nU02 0.0 5.0\nU02 100.0 5.0\n"
            "DFB 2\nD02 0.0 0.0\nD02 100.0 0.0\n"
            "INF 0\nLNF 0\n";
        for (int k = 0; k < 4; ++k) {
            const std::string x = std::to_string(300 - 100 * k);
            // Left bank from 3.0 down to 2.5 m, right bank 3.5 to 3.8 m, a
            // channel 16 m wide at its bottom, 0 m.
            text += "XIN B" + std::to_string(k + 1) + " 2.0 0.0\n" + "XST " + x + " " +
                    std::to_string(c.left) + " 50.0 0.0 0 0 0.0\n" +
                    "XSP 0 8 10 3 60 2.5 62 0 78 0 80 3.5 95 3.8 100 8\n" +
                    "XRH 0 0.06 60 0.03 80 0.08\nXOX 60 80\nXFL 0.1 0.3\n" + "XSL 0 " + x +
                    " 100 " + x + "\n";
        }
        load_text(text + "END\n");
        ASSERT_EQ(last(1) - first(1), 3);
        const ModelState& s = state();
        ASSERT_EQ(s.xc(first(1)).cvlen_l, c.left / 2.0);
        ASSERT_EQ(s.xc(first(1) + 1).cvlen_r, 50.0);
        ASSERT_EQ(volume(1, 1) + volume(1, 2), 0.0);  // in the channel at the start
        EXPECT_NEAR(volume(1), 10422.857, 1e-3);
        const double theta = s.theta;
        q(first(1)) = 5.0;  // the inflow runs from the start

        double v = volume(1), exchange = q(first(1)) - q(last(1) + 1), off = 0.0;
        for (int n = 0; n < 100; ++n) {
            ASSERT_EQ(step(), 0) << "step " << n;
            const double now = q(first(1)) - q(last(1) + 1);
            const double inflow = 3600.0 * dt * (theta * now + (1.0 - theta) * exchange);
            const double v_new = volume(1);
            off = std::max(off, std::abs(v_new - v - inflow) / inflow);
            v = v_new;
            exchange = now;
        }
        // 1.3e-8 (5.7e-9) at most, measured, as the banks start to flood.
        EXPECT_LT(off, 5e-8);
        for (int i = first(1); i <= last(1); ++i) EXPECT_NEAR(z(i), c.z, 2e-5) << i;
        // Left bank, right bank and channel at that level.
        EXPECT_NEAR(volume(1, 1), c.left_v, 1.0);
        EXPECT_NEAR(volume(1, 2), c.right_v, 0.1);
        EXPECT_NEAR(volume(1, 3), c.chan_v, 0.5);
    }
}

// The junction of the tributaries 1 and 2 with the main stem 3: what the
// tributaries deliver is what the main stem takes, at every step, and the
// network as a whole stores what enters less what leaves.
// The tributaries may name the main stem as a river that starts at their
// downstream junction (a negative entry) or just name it (as the case file
// does); both describe the same junction.
TEST_F(UnsteadyFlow, JunctionConservesWaterAtEveryStep) {
    for (const bool signed_entries : {false, true}) {
        SCOPED_TRACE(signed_entries ? "negative entries" : "entries as read");
        TearDown();
        SetUp();
        load("unsteady_junction");
        if (signed_entries) state().ds_bc(1).jriv(1) = state().ds_bc(2).jriv(1) = -3;
        const double theta = state().theta;
        const auto into_junction = [&] { return q(last(1) + 1) + q(last(2) + 1); };
        const auto boundary_flow = [&] { return q(first(1)) + q(first(2)) - q(last(3) + 1); };
        const auto stored = [&] { return volume(1) + volume(2) + volume(3); };

        double v = stored();
        double exchange = boundary_flow();
        double off_balance = 0.0;
        for (int n = 0; n < 150; ++n) {
            ASSERT_EQ(step(), 0) << "step " << n;
            EXPECT_NEAR(into_junction(), q(first(3)), 1e-9 * (1.0 + q(first(3)))) << "step " << n;
            // Continuity weighs the two time levels of the boundary flows.
            const double now = boundary_flow();
            const double expected = 3600.0 * dt * (theta * now + (1.0 - theta) * exchange);
            const double v_new = stored();
            off_balance = std::max(off_balance, std::abs(v_new - v - expected) / v_new);
            v = v_new;
            exchange = now;
        }
        EXPECT_LT(off_balance, 1e-6);
        // The flow has set in: the main stem carries both tributaries.
        EXPECT_NEAR(q(first(3)), 50.0, 2.5);
        // Its first section and the tributaries' last ones stand level.
        EXPECT_NEAR(z(last(1)), z(first(3)), 0.01);
        EXPECT_NEAR(z(last(2)), z(first(3)), 0.01);
    }
}

// Repaired: the flow balance of a junction removes an imbalance that is
// there at the start of a step (here from the initial discharges) instead of
// carrying it on, and the stage ties remove a difference of the junction
// water surfaces instead of only tying their changes.
TEST_F(UnsteadyFlow, JunctionRowsRemoveAnExistingImbalance) {
    load("unsteady_junction");
    q(first(3)) = 15.0;  // the tributaries deliver nothing yet
    set_section(last(1), 104.8, 0.0);
    ASSERT_EQ(step(), 0);
    EXPECT_NEAR(q(last(1) + 1) + q(last(2) + 1), q(first(3)), 1e-9);
    EXPECT_NEAR(z(last(1)), z(first(3)), 0.01);
    EXPECT_NEAR(z(last(2)), z(first(3)), 0.01);
}

// Time of the largest value of a series sampled every dt, refined by the
// parabola through the largest sample and its neighbours.
double peak_time(const std::vector<double>& v, double dt) {
    const auto k = static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
    if (k == 0 || k + 1 >= v.size()) return static_cast<double>(k) * dt;
    const double a = v[k - 1], b = v[k], c = v[k + 1];
    return (static_cast<double>(k) + 0.5 * (a - c) / (a - 2.0 * b + c)) * dt;
}

// A small flood wave in a wide channel travels at the kinematic celerity,
// 5/3 of the mean velocity.
TEST_F(UnsteadyFlow, SmallFloodWaveTravelsAtFiveThirdsOfTheVelocity) {
    load("unsteady_wave");
    // Far enough down the channel for the pulse to have taken its travelling
    // shape (nearer the inflow its peak still runs ahead as it spreads).
    const double x_a = 10000.0, x_b = 4000.0;
    int a = 0, b = 0;
    for (int i = first(1); i <= last(1); ++i) {
        if (std::abs(state().xc(i).xt - x_a) < 1.0) a = i;
        if (std::abs(state().xc(i).xt - x_b) < 1.0) b = i;
    }
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    const double v_mean = 0.5 * (q(a) / prop(a)(4).area + q(b) / prop(b)(4).area);

    std::vector<double> qa, qb;
    while (tt < 5.6) {
        ASSERT_EQ(step(), 0) << "t = " << tt;
        qa.push_back(q(a));
        qb.push_back(q(b));
    }
    const double travel = 3600.0 * (peak_time(qb, dt) - peak_time(qa, dt));
    const double celerity = (x_a - x_b) / travel;
    EXPECT_NEAR(celerity / (5.0 / 3.0 * v_mean), 1.0, 0.05)
        << "celerity " << celerity << " m/s, mean velocity " << v_mean << " m/s";
    // The wave is small and damped, not lost.
    EXPECT_GT(*std::max_element(qb.begin(), qb.end()), 150.0);
}

// Slot of the section of river 1 at location x.
int section_at(double x) {
    const ModelState& s = state();
    for (int i = s.locriv(1); i < s.locriv(1) + s.nsta(1); ++i)
        if (std::abs(s.xc(i).xt - x) < 1e-6) return i;
    return 0;
}

// An embankment dam starts to breach at 0.5 h; its breach grows to its
// final size and the outflow runs down the channel as a flood wave.
TEST_F(UnsteadyFlow, DamBreachDrivesAWaveDownstream) {
    load("unsteady_dam_breach");
    const int pool = first(1);
    const int below = section_at(3000.0);
    ASSERT_GT(below, 0);
    const double q_base = q(below);
    double peak = q_base, t_peak = 0.0;
    while (tt < 2.5) {
        ASSERT_EQ(step(), 0) << "t = " << tt;
        for (int i = first(1); i <= last(1) + 1; ++i)
            ASSERT_TRUE(std::isfinite(q(i)) && std::isfinite(z(i))) << i;
        if (q(below) > peak) {
            peak = q(below);
            t_peak = tt;
        }
    }
    const series_type& dam = state().in_bc(1);
    EXPECT_EQ(dam.coef(42), 1.0);               // breaching
    EXPECT_NEAR(dam.coef(43), 0.5, dt + 1e-9);  // started at the trigger time
    EXPECT_NEAR(dam.coef(44), 10.0, 1e-9);      // final width
    EXPECT_NEAR(dam.coef(45), 106.0, 1e-9);     // final bottom
    EXPECT_GT(peak, 5.0 * q_base);
    EXPECT_GT(t_peak, 1.0);
    EXPECT_LT(z(pool), 110.0 - 0.3);  // the pool drains
}

// A reservoir above the highest pool elevation of its rule ramps the
// release up to the largest release, draws the pool down below that
// elevation and ramps back to the inflow; what leaves is what the pool loses.
TEST_F(UnsteadyFlow, ReservoirReleaseRampsAndDrawsThePoolDown) {
    load("unsteady_reservoir");
    const double theta = state().theta;
    const int out = last(1) + 1;
    double v = volume(1), prev_in = q(first(1)), prev_out = q(out);
    double q_max = 0.0, off_balance = 0.0, q_at_1h = 0.0;
    while (tt < 6.0 - 1e-9) {
        const double before = q(out);
        ASSERT_EQ(step(), 0) << "t = " << tt;
        EXPECT_LE(std::abs(q(out) - before), 50.0 * dt + 1e-9) << "ramp at t = " << tt;
        if (std::abs(tt - 1.0) < 1e-9) q_at_1h = q(out);
        q_max = std::max(q_max, q(out));
        const double expected =
            3600.0 * dt * (theta * (q(first(1)) - q(out)) + (1.0 - theta) * (prev_in - prev_out));
        const double v_new = volume(1);
        off_balance = std::max(off_balance, std::abs(v_new - v - expected) / v_new);
        v = v_new;
        prev_in = q(first(1));
        prev_out = q(out);
    }
    EXPECT_NEAR(q_at_1h, 100.0, 1e-6);
    EXPECT_NEAR(q_max, 200.0, 1e-6);
    EXPECT_LT(z(last(1)), 107.0);
    EXPECT_LT(q(out), 150.0);  // back towards the inflow once in the band
    EXPECT_LT(off_balance, 1e-6);
}

// An outlet releases no more water than its pool holds (the case
// tests/cases/unsteady_reservoir_drain: the rules keep the release above
// 150 m3/s while the pool runs out at the outlet).  In every step the
// release is what the last section received plus what it held above a
// flow area of 10 m2 at most, never negative, and the river's volume
// changes by what came in less what was released.  The release used to be
// limited by the last section's water at the start of the step alone: the
// section ran dry and the run ended as diverged at 8.725 h.  Once the pool
// has run out the release falls to what arrives, and the run goes on.
TEST_F(UnsteadyFlow, AReservoirReleasesNoMoreThanItsPoolHolds) {
    load("unsteady_reservoir_drain");
    const double theta = state().theta, dts = 3600.0 * dt;
    const int l = last(1), out = l + 1;
    // The run starts from the steady solution: 50 m3/s, 103 m at the outlet.
    int status = 0;
    steady_flow_of_state(xc_prop, 0, tt, status, 0, 60);
    ASSERT_EQ(status, 0);
    q(out) = q(l);
    const double floor_volume = 10.0 * state().xc(l).cvlen_ch;
    double off_balance = 0.0, cut = 0.0, released = 0.0, arrived = 0.0;
    while (tt < 12.0 - 1e-9) {
        const double v = volume(1), held = section_volume(l);
        const double in0 = q(first(1)), q_l0 = q(l), q_out0 = q(out);
        ASSERT_EQ(step(), 0) << "t = " << tt;
        // What the last section received and released over the step.
        const double received = dts * (theta * q(l) + (1.0 - theta) * q_l0);
        const double release = dts * (theta * q(out) + (1.0 - theta) * q_out0);
        ASSERT_LE(release, received + held - floor_volume + 1e-6 * held) << "t = " << tt;
        ASSERT_GE(q(out), 0.0) << "t = " << tt;
        const double expected =
            dts * (theta * (q(first(1)) - q(out)) + (1.0 - theta) * (in0 - q_out0));
        off_balance = std::max(off_balance, std::abs(volume(1) - v - expected));
        cut = std::max(cut, q_out0 - q(out));
        if (tt > 10.0 + 1e-9) {
            released += release;
            arrived += received;
        }
    }
    // Cut in a step by 41 m3/s, measured, where the rules change it by
    // 0.5 m3/s a step.
    EXPECT_GT(cut, 30.0);
    // Over the last two hours the pool, at its floor, released what arrived
    // (13 m3/s, the reach above still draining), not the 20 m3/s the rules
    // ask for.
    EXPECT_NEAR(released / arrived, 1.0, 0.02);
    EXPECT_LT(released / (2.0 * 3600.0), 15.0);
    // Within 5e-4 m3 a step, measured.
    EXPECT_LT(off_balance, 5e-3);
}

// A weir at the river's end passes the free overfall
// q = (2/3) sqrt(2g) C L h^1.5 of the water over its crest at the last
// section, the law of the steady solution (its unsteady row used to take
// q = C L h^1.5, a third of it in SI units, so that a pool started from the
// steady solution rose by 0.23 m and its outflow dipped to half).  The
// steady water surface for the inflow is a state the scheme keeps.
TEST_F(UnsteadyFlow, DownstreamWeirKeepsTheSteadyPool) {
    load("unsteady_weir");
    ModelState& s = state();
    const int l = last(1);
    const double crest = 101.0, cl = 1.7 * 20.0;
    const auto overfall = [&](double zl) {
        const double h = zl - crest;
        return (2.0 / 3.0) * std::sqrt(2.0 * s.grav) * cl * h * std::sqrt(h);
    };
    // The steady solution of the case, the state the run starts from (the
    // sections' initial values cleared, so that it is not replaced by them).
    for (int i = first(1); i <= l; ++i) s.xc(i).z_init = s.xc(i).q_init = 0.0;
    int status = 0;
    steady_flow_of_state(xc_prop, 0, tt, status, 0, 60);
    ASSERT_EQ(status, 0);
    const double z_steady = z(l);
    EXPECT_NEAR(overfall(z_steady), 20.0, 1e-3);
    q(l + 1) = q(l);
    double dz = 0.0, dq = 0.0;
    for (int n = 0; n < 300; ++n) {
        ASSERT_EQ(step(), 0) << "step " << n;
        dz = std::max(dz, std::abs(z(l) - z_steady));
        dq = std::max(dq, std::abs(q(l + 1) - 20.0));
    }
    // Within the steady solution's tolerance (1e-4 m) of its water surface:
    // 3e-4 m and 0.026 m3/s at most, measured.
    EXPECT_LT(dz, 1e-3);
    EXPECT_LT(dq, 0.05);
    EXPECT_NEAR(q(l + 1), overfall(z(l)), 1e-9 * q(l + 1));
}

// Repaired: the derivatives of a gate are per unit of the neighbouring
// sections' top widths; a dry section above the gate has none, and the
// derivative is 0 there instead of an infinite coefficient.
TEST_F(UnsteadyFlow, GateBelowADryReachKeepsThePoolAtRest) {
    load("unsteady_gate");
    ASSERT_EQ(prop(first(1) + 1)(4).topw, 0.0);  // dry above the gate
    for (int n = 0; n < 20; ++n) {
        ASSERT_EQ(step(), 0) << "step " << n;
        for (int i = first(1); i <= last(1) + 1; ++i) {
            ASSERT_TRUE(std::isfinite(q(i)) && std::isfinite(z(i))) << i;
            ASSERT_NEAR(q(i), 0.0, 1e-6) << i;
        }
        for (int i = first(1) + 2; i <= last(1); ++i) ASSERT_NEAR(z(i), 102.0, 1e-6) << i;
    }
}

// Repaired: the power-law outlet's slope, h^(1/pb - 1) / (pb pa) per unit
// width, is 0 where it has no finite value: no depth over pc, or no width.
TEST(UnsteadyRows, PowerLawOutletDischargeAndSlope) {
    struct Case {
        double pa, pb, pc, z, b;
        double q;    // expected discharge
        bool slope;  // a finite, non-zero slope is expected
    };
    const double pa = 0.05, pb = 0.6, pc = 100.0;
    const Case cases[] = {
        {pa, pb, pc, 101.0, 50.0, std::pow(1.0 / pa, 1.0 / pb), true},
        {pa, pb, pc, 100.0, 50.0, 0.0, false},   // at pc: no depth
        {pa, pb, pc, 99.0, 50.0, 0.0, false},    // below pc
        {pa, 1.5, pc, 100.0, 50.0, 0.0, false},  // pb > 1: h^(1/pb - 1) unbounded at h = 0
        {pa, pb, pc, 101.0, 0.0, std::pow(1.0 / pa, 1.0 / pb), false},  // no width
        {0.0, pb, pc, 101.0, 50.0, 0.0, false},                         // no rating
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pb " << c.pb << " z " << c.z << " b " << c.b);
        double qb = -1.0, d1 = -1.0;
        power_law_outlet(c.pa, c.pb, c.pc, c.z, c.b, qb, d1);
        EXPECT_NEAR(qb, c.q, 1e-9 * (1.0 + c.q));
        if (c.slope) {
            // dQ/dA = dQ/dz / B, checked by a central difference.
            double qp, qm, dd;
            power_law_outlet(c.pa, c.pb, c.pc, c.z + 1e-5, c.b, qp, dd);
            power_law_outlet(c.pa, c.pb, c.pc, c.z - 1e-5, c.b, qm, dd);
            EXPECT_NEAR(d1, (qp - qm) / 2e-5 / c.b, 1e-6 * d1);
        } else {
            EXPECT_EQ(d1, 0.0);
        }
    }
}

// A bridge's row states the discharge of its slot as the bridge passes it
// between the two water surfaces.  The friction slopes and the approach
// velocity head of the bridge's law move with that same discharge, and the
// row's slope against it (the diagonal 1 - dq) is the derivative of the
// bridge's discharge: checked by a central difference in the slot's
// discharge, in pressure flow through a narrow opening, with the reach
// below the bridge longer than the reach it spans.
TEST_F(UnsteadyFlow, BridgeRowTakesItsSlopeAgainstItsOwnDischarge) {
    load("steady_flow_bridge");
    ModelState& s = state();
    s.xc(3).len_ch = 250.0;  // the reach below the bridge's
    const double zs[] = {101.5, 101.4, 101.25, 101.2};
    for (int k = 1; k <= 4; ++k) set_section(k, zs[k - 1], 20.0);
    const int i = 3;  // the bridge couples sections 2 and 3
    ASSERT_GT(s.xc_id(i - 1), 0);
    series_type& rec = s.in_bc(s.xc_id(i - 1));
    ASSERT_EQ(rec.bc_type, bc_code::bridge);

    const SectionGeometry geo = SectionGeometry::of_state(s, 60, 0);
    SparseMatrix qmat;
    qmat.resize(s.nxc);
    FArray<double, 1> qrhs;
    qrhs.allocate(s.nxc);
    UnsteadyWork w;
    w.reserve(s.nxc);
    const UnsteadyRowArgs g{.geo = geo,
                            .xc_prop = xc_prop,
                            .us_bc = s.us_bc,
                            .ds_bc = s.ds_bc,
                            .ds_bc2 = s.ds_bc2,
                            .ds_bc3 = s.ds_bc3,
                            .in_bc = s.in_bc,
                            .xc_id = s.xc_id,
                            .locriv = s.locriv,
                            .nsta = s.nsta,
                            .qmat = qmat,
                            .qrhs = qrhs,
                            .nriv = s.nriv,
                            .tt = 0.0,
                            .dt = dt,
                            .start_julday = 0,
                            .isolve = 2,
                            .grav = s.grav,
                            .conv_tol = 1e-4,
                            .l_si_units = s.l_si_units};
    int status = 0;
    auto row_at = [&](double qi) {
        q(i) = qi;
        UnsteadyRow row;
        relations(bc_code::bridge)
            .unsteady_row({g, w, rec, &rec, 1, i, 1, 4, false, z(i - 1), prop(i - 1)(4).topw, 1.0,
                           0.0, 3600.0 * dt, status},
                          row);
        return row;
    };
    const double q0 = 20.0, dq = 1e-4;
    const UnsteadyRow row = row_at(q0);
    ASSERT_GT(row.qb, 0.0);
    const double fd = (row_at(q0 + dq).qb - row_at(q0 - dq).qb) / (2.0 * dq);
    ASSERT_GT(std::abs(fd), 0.1);
    EXPECT_NEAR(row.dq, fd, 1e-6 * std::abs(fd));
}

// With theta of 0.5 or less the step is explicit: no solve, every
// correction is its row's right-hand side, so a flow condition sets its
// discharge outright.
TEST_F(UnsteadyFlow, ExplicitStepTakesTheConditionValue) {
    load("unsteady_uniform");
    ModelState& s = state();
    s.theta = 0.5;
    s.us_bc(1).ytab(1) = s.us_bc(1).ytab(2) = 60.0;
    ASSERT_EQ(step(), 0);
    EXPECT_DOUBLE_EQ(q(first(1)), 60.0);
    EXPECT_NEAR(q(last(1) + 1), 50.0, 1e-3);  // the stage outlet still passes 50
}

// Once sized, a step allocates nothing: a single river (band solve) and a
// network (dense solve), both with stage conditions.
TEST_F(UnsteadyFlow, StepsAllocateNothingOnceSized) {
    for (const char* name : {"unsteady_uniform", "unsteady_junction", "unsteady_dam_breach"}) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        load(name);
        ASSERT_EQ(step(), 0);
        ASSERT_EQ(step(), 0);
        const long before = zephra_test::allocation_count();
        for (int n = 0; n < 5; ++n) ASSERT_EQ(step(), 0);
        EXPECT_EQ(zephra_test::allocation_count(), before);
    }
}

// Conditions that the unsteady solution does not have end the run with
// their own message.
TEST_F(UnsteadyFlow, UnavailableConditionTypesEndTheRun) {
    struct Case {
        int type;
        const char* message;
    };
    const Case cases[] = {
        {5, "normal depth boundary condition not available for unsteady flow"},
        {7, "culvert boundary condition not available"},
        {10, "no such boundary condition available"},
        {14, "no such boundary condition available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        load("unsteady_uniform");
        state().ds_bc(1).bc_type = c.type;
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(step(), RunTerminated);
        ::testing::internal::GetCapturedStdout();
        EXPECT_NE(errors().find(std::string("unsteady_flow: ") + c.message), std::string::npos)
            << errors();
    }
}

// A step whose system cannot be solved ends the run, naming the time and
// the slot whose discharge the equations leave undetermined, instead of
// keeping the state of the step's start as if the flow had moved.  The
// states: channels whose control lengths have no end, so that continuity
// ties no section's area to the discharges of its faces.  In one river
// (band form) a reach whose inertia has faded (method 2 at a Froude number
// of 1 or more: 100 m3/s through a section 0.5 m deep) with no flow at its
// lower face then leaves the discharge at that face undetermined; at the
// junction of three rivers (sparse solver) the row that ties the water
// surface of the first river's end to the main stem's ties nothing.
TEST_F(UnsteadyFlow, ASystemThatCannotBeSolvedEndsTheRunAtItsSection) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "junction, sparse" : "one river, band");
        load_endless(network, 5);
        ModelState& s = state();
        int lost = last(1) + 1;  // the tie of the first river's end
        if (!network) {
            const int fast = 2;
            const double qq = 100.0;
            for (int i = 1; i <= s.nxc; ++i) s.xc(i).q_init = 0.0;
            s.xc(fast).q_init = qq;
            set_section(fast, s.xc(fast).z_init, qq);
            ASSERT_GT(prop(fast)(4).topw * qq * qq / (9.81 * std::pow(prop(fast)(4).area, 3)),
                      1.0);
            lost = fast + 1;
        }
        tt = 2.5;
        const std::string screen = zephra_test::expect_stop([&] { step(); });
        const std::string text =
            "ERROR in: unsteady_flow: the flow system could not be solved (no pivot at a cross "
            "section that holds no water to carry its flow); a start with water where the river "
            "flows, or a shorter time step, may help, tt, xc =";
        EXPECT_NE(screen.find(text), std::string::npos) << screen;
        const std::string e = errors();
        const auto at = e.find(text);
        ASSERT_NE(at, std::string::npos) << e;
        double when = 0.0, where = 0.0;
        ASSERT_EQ(std::sscanf(e.c_str() + at + text.size(), " %lf , %lf", &when, &where), 2) << e;
        EXPECT_EQ(when, 2.5);
        EXPECT_EQ(where, lost);
        EXPECT_NE(e.find("....TERMINATING PROGRAM...."), std::string::npos);
    }
}

// Where the step that found no pivot is a section that holds water, the
// run names the drained section nearest the equation that lost the pivot,
// in that equation's river, the upper of two equally near; where its river
// has none, the step.  The states are those above (control lengths without
// end); a section at 90 m, below every bed, holds no water.  One river of
// 12 sections 0.5 m deep (band solver; slot 13 its outlet): 1 m3/s enters
// section 5 and 100 m3/s section 6, none section 7, so that the reach from
// 6 to 7, its inertia faded and no flow at its lower face, says nothing:
// row 7 is empty and step 7 finds no pivot.  Where 1 m3/s flows on into
// every section below, the row of each reach below also ties the discharge
// entering its upper section; the row exchanges then carry the empty
// equation down to the last section's step, 12, which finds none, unless a
// drained section below stops it there.  At the junction of three rivers of six, six and eleven
// sections (sparse solver), the tie of river 1's end to the main stem, at
// its outlet slot 7 (river 2's sections are slots 8 to 13, river 3's 15 to
// 25), is empty.  The run names the slot, counting every section of the
// rivers above and their outlets, with the time of the step.
TEST_F(UnsteadyFlow, ASystemWithoutAPivotNamesTheDrainedSectionNearestTheRowThatLostIt) {
    struct Case {
        const char* what;
        bool network;
        bool flow_below;           // the river carries 1 m3/s below section 7
        std::vector<int> drained;  // slots
        int named;
    };
    const Case cases[] = {
        {"nothing drained: the step", false, false, {}, 7},
        {"two drained, four sections above and below the row", false, false, {3, 11}, 3},
        {"only the river's last section drained", false, false, {12}, 12},
        {"the row carried down, nothing drained: the step, not the row", false, true, {}, 12},
        {"the row carried down, a section above it drained", false, true, {3}, 3},
        {"the row carried down to a drained section: that step, another as near the row", false,
         true, {3, 11}, 11},
        {"junction, nothing drained: the step", true, false, {}, 7},
        {"junction, river 1's first section drained, six above its outlet", true, false, {1}, 1},
        {"junction, only a section of the main stem drained", true, false, {20}, 7},
    };
    const std::string message =
        "ERROR in: unsteady_flow: the flow system could not be solved (no pivot at a cross "
        "section that holds no water to carry its flow); a start with water where the river "
        "flows, or a shorter time step, may help, tt, xc =";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_endless(c.network, 12);
        ModelState& s = state();
        const auto drained = [&c](int i) {
            return std::find(c.drained.begin(), c.drained.end(), i) != c.drained.end();
        };
        if (!c.network) {
            for (int i = 1; i <= last(1); ++i) {
                double qq = i == 5 ? 1.0 : i == 6 ? 100.0 : i > 7 && c.flow_below ? 1.0 : 0.0;
                if (drained(i)) qq = 0.0;
                s.xc(i).q_init = qq;
                set_section(i, s.xc(i).z_init, qq);
            }
            q(last(1) + 1) = q(last(1));
            ASSERT_GE(prop(6)(4).topw * 100.0 * 100.0 / (9.81 * std::pow(prop(6)(4).area, 3)),
                      1.0);
        }
        for (int i = 1; i <= s.nxc; ++i)
            if (drained(i)) {
                s.xc(i).z_init = 90.0;
                set_section(i, 90.0, 0.0);
                ASSERT_EQ(prop(i)(4).area, 0.0) << "slot " << i;
            }
        tt = 2.5;
        zephra_test::expect_stop([&] { step(); });
        const std::string e = errors();
        const auto at = e.find(message + "\n");
        ASSERT_NE(at, std::string::npos) << e;
        double when = 0.0, where = 0.0;
        ASSERT_EQ(std::sscanf(e.c_str() + at + message.size(), " %lf , %lf", &when, &where), 2)
            << e;
        EXPECT_EQ(when, 2.5);
        EXPECT_EQ(where, c.named);
    }
}

// A network whose factors cannot be given the storage they need is not
// solved either: the run ends, where it went on with the state of the
// step's start.
TEST_F(UnsteadyFlow, ANetworkWithoutStorageForItsFactorsEndsTheRun) {
    load("unsteady_junction");
    sparse_limit_scratch(1);
    const std::string screen = zephra_test::expect_stop([&] { step(); });
    sparse_limit_scratch(std::numeric_limits<int>::max());
    EXPECT_NE(screen.find("ERROR in: unsteady_flow: the flow system could not be solved (the "
                          "storage its factors need could not be had), tt, slots ="),
              std::string::npos)
        << screen;
}

// With a debug level the step is traced on the echo file.
TEST_F(UnsteadyFlow, DebugLevelTracesTheStep) {
    load("unsteady_lake");
    ASSERT_EQ(step(1), 0);
    const std::string e = echo();
    const auto entry = e.find(" entry unsteady_flow");
    const auto exit = e.find(" exit  unsteady_flow");
    ASSERT_NE(entry, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(entry, exit);
}

}  // namespace

namespace {

// A solution that is no longer finite ends the run instead of being written
// out as results.
TEST_F(UnsteadyCase, ADivergedSolutionEndsTheRun) {
    load("unsteady_uniform");
    ASSERT_EQ(step(), 0);
    q(first(1) + 2) = std::numeric_limits<double>::quiet_NaN();
    const std::string screen = zephra_test::expect_stop([&] { step(); });
    EXPECT_NE(screen.find("ERROR in: unsteady_flow: the solution diverged (discharge or water "
                          "surface not finite); a shorter time step may help, tt, xc ="),
              std::string::npos)
        << screen;
    EXPECT_NE(errors().find("....TERMINATING PROGRAM...."), std::string::npos);
}

}  // namespace
