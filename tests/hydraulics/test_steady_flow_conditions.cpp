// Conditions of the steady solution read from whole input cases: the
// structures between two sections (alone and inside a junction group), the
// downstream conditions the steady solution accepts, and the ones it
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/channel_case.hpp"
#include "hydraulics/bridge.hpp"
#include "hydraulics/dam_break.hpp"
#include "hydraulics/radial_gate.hpp"
#include "steady_case_fixture.hpp"

namespace {

using zephra::state;
using zephra_test::SteadyCase;

enum class Kind { weir, bridge, gate };

struct Structure {
    const char* name;
    Kind kind;
    const char* records;  // IFB and its records, for branch 2 of the split case
};

// Checks the upstream water surface of the structure after section k
// against the structure's own relation: the free weir's head for the
// discharge; the bridge's discharge at the two water surfaces; the gate's
// upstream water surface for the discharge against the tailwater (its
// discharge jumps where the flow turns from free to submerged, so the
// surface is checked, not the discharge).
void expect_relation(Kind kind, int k, zephra::FArray<zephra::hyd_prop4, 1>& prop, double z_tol,
                     double q_rel) {
    auto& bc = state().in_bc(state().xc_id(k));
    const auto& U = prop(k)(4);
    const auto& D = prop(k + 1)(4);
    double q = U.q, d1 = 0.0, d2 = 0.0;
    switch (kind) {
        case Kind::weir: {
            const double crest = bc.coef(1), c = bc.coef(2), len = bc.coef(3);
            const double h = std::pow(U.q / (c * len), 2.0 / 3.0);
            ASSERT_LT(D.z - crest, 2.0 / 3.0 * h) << "the weir should flow free";
            EXPECT_NEAR(U.z, crest + h, z_tol);
            break;
        }
        case Kind::bridge:
            zephra::bridge(bc.coef, bc.xtab, bc.ytab, bc.npts, U.z, U.area, U.hydrad, U.topw,
                           U.fslope, D.z, D.area, D.hydrad, D.topw, D.fslope,
                           state().xc(k).len_ch, 1.0, q, d1, d2, 0);
            EXPECT_NEAR(q, U.q, q_rel * U.q);
            break;
        case Kind::gate: {
            double zu = U.z;
            zephra::gateRadial(bc.coef, bc.xtab, bc.ytab, bc.npts, zu, D.z, U.vel, D.vel, 0.0, q,
                               d1, d2, 1);
            EXPECT_NEAR(U.z, zu, z_tol);
            break;
        }
    }
}

// One river, the structure between its sections 2 and 3.
TEST_F(SteadyCase, StructureSetsTheUpstreamStageOfASingleRiver) {
    // The gate's search ends within 1e-4 m of its root, with the approach
    // velocity of the water surface it returns.
    const struct {
        const char* name;
        Kind kind;
        double z_tol;
    } cases[] = {{"steady_flow_weir", Kind::weir, 1e-6},
                 {"steady_flow_bridge", Kind::bridge, 0.0},
                 {"steady_flow_gate", Kind::gate, 2e-4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        load(c.name);
        ASSERT_EQ(solve(0, 0.0), 0);
        const int k = first(1) + 1;
        ASSERT_GT(state().xc_id(k), 0);
        expect_relation(c.kind, k, prop, c.z_tol, 1e-3);
        // The structure holds the water above the level downstream.
        EXPECT_GT(at(k).z, at(k + 1).z + 0.1);
        EXPECT_EQ(errors().find("ERROR in"), std::string::npos) << errors();
    }
}

// The same structures on the wide branch of the split: the group's
// structure row takes the place of that reach's energy row.
TEST_F(SteadyCase, StructureInsideAJunctionGroup) {
    const Structure cases[] = {
        {"weir", Kind::weir, "IFB 550.0 4\nI04 102.6 1.7 20.0 0"},
        {"bridge", Kind::bridge, "IFB 550.0 6\nI06 0.8 0 0 0 0 0 0\nI6A 101.05 4.0\nI6A 107.05 4.0"},
        {"gate", Kind::gate,
         "IFB 550.0 8\nI08 0.7 12.0 3.0 101.05 0.0 1.0 0.5 1.7 0 1\nI8A 0.0 1.0\nI8A 24.0 1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string text = case_text("steady_flow_split");
        const std::string at_branch = "INF 0\nLNF 0\nNAM 2 Wide branch";
        ASSERT_NE(text.find(at_branch), std::string::npos);
        text.replace(text.find(at_branch), at_branch.size(),
                     std::string("INF 1\n") + c.records + "\nLNF 0\nNAM 2 Wide branch");
        read(text);
        ASSERT_EQ(solve(0, 0.0), 0) << errors();
        const int k = first(2) + 4;
        ASSERT_GT(state().xc_id(k), 0);
        expect_relation(c.kind, k, prop, 2e-3, 1e-2);
        EXPECT_NEAR(at(first(2)).q + at(first(3)).q, 60.0, 1e-9);
        EXPECT_NEAR(energy(first(2)), energy(first(3)), 2e-3);
    }
}

// Downstream conditions: the water surface they give the last section,
// never below its critical elevation.
TEST_F(SteadyCase, DownstreamConditionsSetTheLastWaterSurface) {
    const double sqrt2g = std::sqrt(2.0 * 9.81);
    const struct {
        const char* name;
        const char* records;
        int isolve;
        double zd;  // NaN: the critical elevation
        bool warns;
    } cases[] = {
        {"rating table", "DFB 3\nD03 0.0 100.5\nD03 100.0 103.5", 1, 102.0, false},
        {"weir", "DFB 4\nD04 100.5 1.7 20.0", 1,
         100.5 + std::pow(50.0 / (2.0 / 3.0 * sqrt2g * 1.7 * 20.0), 2.0 / 3.0), false},
        {"power law", "DFB 9\nD09 0.5 0.5 100.0", 1, 100.0 + 0.5 * std::sqrt(50.0), false},
        {"power law of exponent 0", "DFB 9\nD09 1.5 0.0 100.5", 1, 102.0, false},
        {"stage below the critical level", "DFB 1\nD01 0.0 100.5\nD01 24.0 100.5", 1, NAN,
         false},
        {"stage below the thalweg", "DFB 1\nD01 0.0 99.0\nD01 24.0 99.0", 1, NAN, true},
        {"flow in the steady start of an unsteady run", "DFB 2\nD02 0.0 50.0\nD02 24.0 50.0", 2,
         101.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string text = replace_block(case_text("steady_flow_uniform"), "DFB", "INF", c.records);
        if (c.isolve != 1) text = replace_block(text, "YSL 1", "*", "YSL 2 0 0.0001 0.6 1.0 1 1 1");
        read(text);
        ASSERT_EQ(solve(0, 0.0), 0);
        const int l = last(1);
        const double want = std::isnan(c.zd) ? at(l).zc : std::max(c.zd, at(l).zc);
        EXPECT_NEAR(at(l).z, want, 1e-9);
        EXPECT_GT(at(l).z, at(l).zb);
        const bool warned =
            errors().find("downstream WSE is lower than thalweg elevation, setting to critical "
                          "depth, time = ") != std::string::npos;
        EXPECT_EQ(warned, c.warns) << errors();
        // The profile above rises from the water surface set at the end.
        EXPECT_GT(at(first(1)).z, at(l).z);
    }
}

// What the steady solution refuses ends the run through a fatal report
// (the run's exit status is not 0), with its message on the screen and in
// the error file.
TEST_F(SteadyCase, RefusedConditionsEndTheRun) {
    const struct {
        const char* name;
        const char* base;
        const char* from;
        const char* until;
        const char* records;
        int istep;
        const char* message;
    } cases[] = {
        {"upstream stage", "steady_flow_uniform", "UFB", "DFB", "UFB 1\nU01 0.0 105\nU01 24.0 105",
         0, " given upstream wse is not allowed with steady flow"},
        {"downstream flow", "steady_flow_uniform", "DFB", "INF",
         "DFB 2\nD02 0.0 50.0\nD02 24.0 50.0", 0,
         "cannot specify flow b.c. at downstream point for steady flow simulations"},
        {"downstream outlet rule", "steady_flow_uniform", "DFB", "INF",
         "DFB 11\nD02 0.0 50.0\nD02 24.0 50.0", 0,
         "cannot specify flow b.c. at downstream point for steady flow simulations"},
        {"internal normal depth", "steady_flow_weir", "IFB", "LNF", "IFB 150.0 5\nI05 0.0 1.0",
         0, "no such internal b.c.: id =  "},
        {"internal flow series after the start", "steady_flow_weir", "IFB", "LNF",
         "IFB 150.0 2\nI02 0.0 20.0\nI02 24.0 20.0", 1, "no such internal b.c.: id =  "},
        {"lateral weir", "steady_flow_weir", "IFB", "LNF", "IFB 150.0 4\nI04 102.15 1.7 10.0 1",
         0, "lateral weir not working for steady flow solution"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        read(replace_block(case_text(c.base), c.from, c.until, c.records));
        const std::string err = stops([&] { solve(c.istep, 0.0); });
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(screen_.find(c.message), std::string::npos) << screen_;
    }

    // A type the input never gives the steady solution.
    TearDown();
    SetUp();
    load("steady_flow_uniform");
    state().ds_bc(1).bc_type = zephra::bc_code::bridge;
    const std::string err = stops([&] { solve(0, 0.0); });
    EXPECT_NE(err.find("this downstream b.c. option is not operable for steady flow, "
                       "exiting....."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("6.00000"), std::string::npos) << err;

    // A downstream junction that names no river (the input refuses one,
    // but the solver must not read past the list).
    TearDown();
    SetUp();
    load("steady_flow_series");
    state().ds_bc(1).npts = 0;
    const std::string err_empty = stops([&] { solve(0, 0.0); });
    EXPECT_NE(err_empty.find(" downstream junction lists no river to take its water surface "
                             "from, river ="),
              std::string::npos)
        << err_empty;
}

// A flow series between sections is an ordinary section on the initial
// solution.
TEST_F(SteadyCase, InternalFlowSeriesIsPassedOverOnTheInitialSolution) {
    read(replace_block(case_text("steady_flow_weir"), "IFB", "LNF",
                       "IFB 150.0 2\nI02 0.0 20.0\nI02 24.0 20.0"));
    ASSERT_EQ(solve(0, 0.0), 0);
    // No weir: the water stays near the normal depth of the channel.
    EXPECT_LT(at(first(1) + 1).z, 102.15);
}

// Fresh property records: the state of a run's first steady solution.
void clear(zephra::FArray<zephra::hyd_prop4, 1>& prop) {
    for (int i = 1; i <= prop.extent(1); ++i) prop(i) = zephra::hyd_prop4{};
}

// As the tailwater rises from free flow under the gate to a gate drowned by
// 3 m, the headwater (section 6, above the gate) never falls.  Each stage
// is a run's first steady solution.  The gate's search moved the water
// surface by one more step after the test that ended it: the headwater
// fell by up to 11 mm at 20 m3/s and 3 mm at 25 m3/s.
TEST_F(SteadyCase, GateHeadwaterRisesWithTheTailwater) {
    for (const double q : {20.0, 25.0}) {
        SCOPED_TRACE(q);
        TearDown();
        SetUp();
        read(zephra_test::channel_case_text({zephra_test::kChannelGate, q, 100.9}));
        ASSERT_GT(state().xc_id(6), 0);
        zephra::series_type& outlet = state().ds_bc(1);
        double prev = 0.0, largest_fall = 0.0, at_stage = 0.0;
        for (int k = 0; k <= 3000; ++k) {
            const double stage = 100.9 + 0.001 * k;
            outlet.ytab(1) = outlet.ytab(2) = stage;
            clear(prop);
            ASSERT_EQ(solve(0, 0.0), 0) << stage;
            const double z = at(6).z;
            if (k > 0 && prev - z > largest_fall) {
                largest_fall = prev - z;
                at_stage = stage;
            }
            prev = z;
        }
        EXPECT_LT(largest_fall, 1e-3) << "at the stage " << at_stage;
        // Drowned at the top: the headwater stands above the stage.
        EXPECT_GT(prev, 103.9);
        EXPECT_EQ(errors().find("ERROR in"), std::string::npos) << errors();
    }
}

// The steady gate solution takes the approach velocity of the water surface
// it returns, not that of the section's previous solution (none at the
// first): at a constant inflow every step gives the same profile, and after
// the inflow rises from 22 to 60 m3/s the first step stands where the next
// one does.  The first profile used to stand 3 cm above the next, and the
// headwater lagged one step after a rise.
TEST_F(SteadyCase, GateSolutionDoesNotDependOnTheStepBefore) {
    read(zephra_test::channel_case_text({zephra_test::kChannelGate, 25.0, 101.5}));
    const int n = last(1);
    const auto profile = [&] {
        std::vector<double> z;
        for (int i = 1; i <= n; ++i) z.push_back(at(i).z);
        return z;
    };
    ASSERT_EQ(solve(0, 0.0), 0);
    const std::vector<double> first_profile = profile();
    ASSERT_EQ(solve(1, 1.0), 0);
    EXPECT_EQ(profile(), first_profile);
    ASSERT_EQ(solve(2, 2.0), 0);
    EXPECT_EQ(profile(), first_profile);
    // The gate's relation with the velocity at the water surface found.
    zephra::series_type& gate = state().in_bc(state().xc_id(6));
    double zu = at(6).z, qq = at(6).q, d1 = 0.0, d2 = 0.0;
    zephra::gateRadial(gate.coef, gate.xtab, gate.ytab, gate.npts, zu, at(7).z, at(6).vel,
                       at(7).vel, 2.0, qq, d1, d2, 1);
    EXPECT_NEAR(zu, at(6).z, 2e-4);
    EXPECT_GT(at(6).vel, 0.5);

    zephra::series_type& inflow = state().us_bc(1);
    inflow.ytab(1) = inflow.ytab(2) = 22.0;
    ASSERT_EQ(solve(3, 3.0), 0);
    const double z22 = at(6).z;
    inflow.ytab(1) = inflow.ytab(2) = 60.0;
    ASSERT_EQ(solve(4, 4.0), 0);
    const double z60 = at(6).z;
    EXPECT_GT(z60, z22 + 1.0);
    ASSERT_EQ(solve(5, 5.0), 0);
    EXPECT_EQ(at(6).z, z60);
}

// The dam's outflow at the water surfaces of sections 6 and 7, by the law
// of the unsteady solution.
double dam_outflow(const zephra::hyd_prop& u, const zephra::hyd_prop& d) {
    zephra::series_type& dam = state().in_bc(state().xc_id(6));
    zephra::FFixed<double, 180> coef = dam.coef;
    double q = 0.0, d1 = 0.0, d2 = 0.0;
    zephra::dam_break(coef, dam.xtab, dam.ytab, dam.ytab2, dam.npts, u.z, u.area, u.topw, d.z,
                      d.area, d.topw, q, d1, d2, 0.05, 0.0, 0, true);
    return q;
}

// A dam in a steady solution sets the headwater at which its outflow, the
// outlets' table plus the flow over the crest, passes the discharge.  The
// steady solution used to read the table alone: at 20 m3/s it set 105.0 m,
// where the dam passes 111.5 m3/s.  Below the crest the table alone sets
// it, as before.  A tailwater over the crest drowns the flow over it.
TEST_F(SteadyCase, DamHeadwaterPassesTheDischargeOverTheCrest) {
    const struct {
        double q, stage;
        double z;  // the table's water surface, or 0 when over the crest
    } cases[] = {{20.0, 101.5, 0.0},
                 {30.0, 101.5, 0.0},
                 {20.0, 103.3, 0.0},
                 {5.0, 101.5, 101.8},
                 {10.0, 101.5, 103.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.q << " m3/s, outlet at " << c.stage << " m");
        TearDown();
        SetUp();
        read(zephra_test::channel_case_text({zephra_test::kChannelDam, c.q, c.stage}));
        ASSERT_GT(state().xc_id(6), 0);
        ASSERT_EQ(solve(0, 0.0), 0);
        const double z = at(6).z;
        if (c.z > 0.0) {
            EXPECT_NEAR(z, c.z, 1e-9);
        } else {
            EXPECT_GT(z, 103.0);
            EXPECT_LT(z, 103.0 + 1.5 * (c.q - 10.0) / 15.0);
        }
        // Within the steady tolerance of 1e-4 m of the root: the outflow's
        // slope there is below 60 m2/s.
        EXPECT_NEAR(dam_outflow(at(6), at(7)), c.q, 6e-3);
        EXPECT_EQ(errors().find("ERROR in"), std::string::npos) << errors();
    }
}

}  // namespace

namespace {

// Water above the top row of a dam's table, in a channel with walls 10 m
// high: above its top row the table keeps the top row's outlet discharge
// and crest width, and the steady headwater is where the dam passes the
// discharge there, as the unsteady run needs to hold its pool.  The
// steady solution stopped at the top row (106 m for the channel's dam,
// where it passes 193.4 m3/s, or only its outlets' 25 m3/s under a
// tailwater above that row), and the unsteady run from it diverged.  A dam
// that passes no more at any height keeps the top row.  The water above
// the top row is reported once, naming the section above the dam.
TEST_F(SteadyCase, DamHeadwaterAboveTheTopRowOfItsTable) {
    const char* const one_row =
        "IFB 550.0 13\nI13 10.0 100.6 103.0 1.0 1.0 0.55 0 0.0 0.0 0\nIBG 103.0 10.0 20.0";
    const char* const no_crest =
        "IFB 550.0 13\nI13 10.0 100.6 103.0 1.0 1.0 0.55 0 0.0 0.0 0\nIBG 100.6 0.0 0.0\n"
        "IBG 106.0 25.0 0.0";
    const struct {
        const char* name;
        const char* dam;
        double q, top;
        bool passes;  // the dam passes q somewhere above its top row
    } cases[] = {{"tailwater below the top row", zephra_test::kChannelDam, 250.0, 106.0, true},
                 {"tailwater above the top row", zephra_test::kChannelDam, 400.0, 106.0, true},
                 {"a table of one row", one_row, 150.0, 103.0, true},
                 {"no crest at the top row", no_crest, 100.0, 106.0, false}};
    const std::string warning =
        "ERROR in: steadyflow_standardstep: water above the top row of the dam's IBG table "
        "(give rows above the highest water): xc =\n             6.00000";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        read(zephra_test::channel_case_text(
            {.structure = c.dam, .inflow = c.q, .stage = 101.5, .walls = 10.0}));
        ASSERT_GT(state().xc_id(6), 0);
        ASSERT_EQ(solve(0, 0.0), 0);
        const double z = at(6).z;
        if (c.passes) {
            EXPECT_GT(z, c.top + 0.5);
            // Within the steady tolerance of 1e-4 m of the root: the
            // outflow's slope there is below 120 m2/s.
            EXPECT_NEAR(dam_outflow(at(6), at(7)), c.q, 1.2e-2);
        } else {
            EXPECT_EQ(z, c.top);
        }
        // A second solution finds the same and says nothing more.
        ASSERT_EQ(solve(1, 1.0), 0);
        EXPECT_EQ(at(6).z, z);
        const std::string err = errors();
        const auto first = err.find(warning);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find("ERROR in", err.find("ERROR in") + 1), std::string::npos) << err;
    }
}

}  // namespace
