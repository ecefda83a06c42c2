// The grouping of rivers into junction networks, the flow status a pass
// hands back, the junction split, the network solver's failures and debug
// trace, and the storage the steady solution needs once sized.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "hydraulics/steadyflow_network.hpp"
#include "hydraulics/steadyflow_standardstep.hpp"
#include "steady_case_fixture.hpp"

namespace {

using zephra::state;
using zephra_test::SteadyCase;

zephra::SectionGeometry geometry(int maxit = 60) {
    return zephra::SectionGeometry::of_state(state(), maxit, 0);
}

// ---------------------------------------------------------------------------
// Grouping
// ---------------------------------------------------------------------------

TEST(SteadyGrouping, CompareDownstreamRivers) {
    using V = std::vector<int>;
    const struct {
        V a, b;
        int want;
    } cases[] = {
        {{}, {4}, 3},         // an empty first list
        {{}, {}, 3},          //
        {{4}, {4, 5}, 0},     // every river of a in b
        {{5}, {3, 4}, 1},     // a above b
        {{5}, {}, 1},         // an empty b counts as below every river
        {{2}, {3, 4}, 2},     // a below b
        {{3}, {2, 4}, 3},     // interleaved
        {{2, 5}, {3}, 3},     //
        {{4, 6}, {4}, 3},     // not all in b, and 4 is not above 4
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephra::comparedownsteamriver(c.a, c.b), c.want)
            << "a has " << c.a.size() << ", b has " << c.b.size();
    }
    EXPECT_TRUE(zephra::isincluded(3, V{1, 3}));
    EXPECT_FALSE(zephra::isincluded(2, V{1, 3}));
    EXPECT_FALSE(zephra::isincluded(2, V{}));
}

// Downstream records of nriv rivers: a list of negative entries makes a
// junction, an empty list a fixed stage.
zephra::FArray<zephra::series_type, 1> downstream(const std::vector<std::vector<int>>& lists) {
    zephra::FArray<zephra::series_type, 1> ds(static_cast<int>(lists.size()));
    for (int r = 1; r <= ds.extent(1); ++r) {
        const auto& l = lists[static_cast<std::size_t>(r - 1)];
        auto& bc = ds(r);
        bc.bc_type = l.empty() ? zephra::bc_code::stage : zephra::bc_code::junction;
        bc.npts = static_cast<int>(l.size());
        bc.jriv.allocate(std::max<int>(1, ds.extent(1)));
        for (std::size_t j = 0; j < l.size(); ++j) bc.jriv(static_cast<int>(j) + 1) = l[j];
    }
    return ds;
}

TEST(SteadyGrouping, FindNetwork) {
    const struct {
        const char* name;
        std::vector<std::vector<int>> ds;  // downstream lists of rivers 1..n
        std::vector<int> start, want;
    } cases[] = {
        // Branches that meet again in river 4.
        {"rejoining branches", {{-2, -3}, {3, -4}, {2, -4}, {}}, {2, 3}, {2, 3}},
        // River 2 ends at an outlet of its own, river 3 at a junction: the
        // outlet is moved to the closed list and both form the group.
        {"outlet and junction", {{-2, -3}, {}, {-4}, {}}, {3, 2}, {2, 3}},
        {"outlet first", {{-2, -3}, {}, {-4}, {}}, {2, 3}, {2, 3}},
        // Different junctions below: the lower-numbered river's downstream
        // rivers join the search.
        {"chain", {{}, {-4}, {}, {}, {-6}, {}}, {2, 5}, {2, 4, 5}},
        {"alone", {{-2}, {}}, {1}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ds = downstream(c.ds);
        std::vector<int> list = c.start;
        zephra::findnetwork(list, ds, static_cast<int>(c.ds.size()));
        EXPECT_EQ(list, c.want);
    }
}

// ---------------------------------------------------------------------------
// Flow status
// ---------------------------------------------------------------------------

// A discharge that no section of the channel can pass below 120 m of water
// makes the critical- and normal-depth searches fail; the standard step that
// follows does not report the pass as solved.
TEST_F(SteadyCase, FailedDepthSearchLeavesTheStatusFailed) {
    read(replace_block(case_text("steady_flow_uniform"), "UFB", "DFB",
                       "UFB 2\nU02 0.0 1.0e6\nU02 24.0 1.0e6"));
    EXPECT_EQ(solve(0, 0.0), 1);
    EXPECT_NE(errors().find("could not find max wse for critical depth computations"),
              std::string::npos);
}

TEST_F(SteadyCase, StandardStepNeverClearsAFailure) {
    load("steady_flow_m1");
    ASSERT_EQ(solve(0, 0.0), 0);
    const auto solved = prop;

    // A failure from earlier in the pass survives a river that converges.
    int status = 1;
    zephra::steadyflow_standardstep(0, first(1), last(1), prop, 0.0, geometry(), state().xc_id,
                                    state().in_bc, 1, state().grav, state().conv_tol, status);
    EXPECT_EQ(status, 1);
    for (int i = first(1); i <= last(1); ++i) EXPECT_NEAR(at(i).z, solved(i)(4).z, 1e-6);
    EXPECT_EQ(errors().find("did not converge"), std::string::npos);

    // Sections that run out of steps fail the river.
    status = 0;
    zephra::steadyflow_standardstep(0, first(1), last(1), prop, 2.5, geometry(2), state().xc_id,
                                    state().in_bc, 1, state().grav, 1e-12, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors().find("section did not converge: tt, i = "), std::string::npos);
}

// A failure of a group is not cleared by what is solved after it: neither
// by the successful dense solves of a later group, nor inside the solver.
TEST_F(SteadyCase, FailedGroupIsNotClearedByALaterGroup) {
    // The network solver's storage is held to the dense solver's order
    // limit while it grows; both keep their storage for the largest order
    // seen in this process, so a limit below 36 only bites before that.
    if (zephra::sparse_scratch_order() > 20)
        GTEST_SKIP() << "the dense solver has solved larger systems in this process";
    load("steady_flow_two_groups");
    // Rivers 6 and 7 (9 sections each, order 36) are solved before rivers 2
    // and 3 (4 sections each, order 16).
    zephra::sparse_limit_scratch(20);
    EXPECT_EQ(solve(0, 0.0), 1);
    ASSERT_EQ(zephra::network_count()(2), 2);
    ASSERT_EQ(zephra::network_count()(6), 2);
    EXPECT_NE(errors().find(" sparse solve failed"), std::string::npos);
    EXPECT_NEAR(energy(first(2)), energy(first(3)), 2e-3);
    EXPECT_NEAR(at(first(2)).q + at(first(3)).q, 40.0, 1e-9);
}

TEST_F(SteadyCase, NetworkSolverKeepsAFailureFromEarlierInThePass) {
    load("steady_flow_two_groups");
    ASSERT_EQ(solve(0, 0.0), 0);
    auto& s = state();
    const std::vector<std::int32_t> group{2, 3};
    int status = 1;
    zephra::steadyflow_network(group, prop, 0.0, geometry(), s.us_bc, s.ds_bc, s.in_bc, s.xc_id,
                               s.locriv, s.nsta, s.nriv, 1, s.grav, s.conv_tol, status);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(energy(first(2)), energy(first(3)), 2e-3);
}

TEST_F(SteadyCase, GroupThatDoesNotConvergeReportsItsOrder) {
    load("steady_flow_two_groups");
    ASSERT_EQ(solve(0, 0.0), 0);
    auto& s = state();
    const std::vector<std::int32_t> group{6, 7};
    int status = 0;
    // Two systems, with a tolerance that the depth searches meet in two
    // bisection steps.
    zephra::steadyflow_network(group, prop, 0.0, geometry(2), s.us_bc, s.ds_bc, s.in_bc, s.xc_id,
                               s.locriv, s.nsta, s.nriv, 1, s.grav, 6.0, status);
    EXPECT_EQ(status, 1);
    const std::string err = errors();
    const auto at_msg = err.find(" hydraulics did not converge, it =");
    ASSERT_NE(at_msg, std::string::npos) << err;
    EXPECT_NE(err.find("36.0000", at_msg), std::string::npos) << err;
}

// ---------------------------------------------------------------------------
// Discharges of a pass
// ---------------------------------------------------------------------------

TEST_F(SteadyCase, DryStepAndTheJunctionSplitAfterIt) {
    load("steady_flow_series");
    const double floor = 1.0 + static_cast<double>(1e-6f);

    // The initial solution raises a discharge below the minimum.
    ASSERT_EQ(solve(0, 6.0), 0);
    EXPECT_DOUBLE_EQ(at(first(1)).q, floor);
    EXPECT_NEAR(at(last(2)).q, floor, 1e-9);

    // A later step with it lays river 1 dry at its lowest points and stops.
    ASSERT_EQ(solve(1, 6.0), -1);
    for (int i = first(1); i <= last(1); ++i) {
        EXPECT_EQ(at(i).q, 0.0);
        EXPECT_DOUBLE_EQ(at(i).z, state().bottom(2, i));
        EXPECT_EQ(state().wpm(2, i, 1), 0.0);
    }
    EXPECT_EQ(at(first(2)).q, 0.0);

    // The flow comes back: the junction had no inflow on the last step, so
    // its inflow goes on equally instead of by the previous split.
    ASSERT_EQ(solve(2, 12.0), 0);
    for (int i = first(2); i <= last(2); ++i) {
        ASSERT_TRUE(std::isfinite(at(i).q));
        EXPECT_NEAR(at(i).q, 30.0, 1e-9);
        EXPECT_TRUE(std::isfinite(at(i).z));
    }

    // And from then on the previous split carries over.
    ASSERT_EQ(solve(3, 13.0), 0);
    EXPECT_NEAR(at(first(2)).q, 30.0, 1e-9);
}

// A junction river with lateral inflow at its first section: the share of
// the junction's inflow that carries over from the previous solution is that
// solution's discharge without the lateral inflow, so the river carries the
// tributaries' 50 m3/s plus its lateral inflow at every step, not one more
// lateral inflow per step.
TEST_F(SteadyCase, JunctionShareLeavesOutTheLateralInflow) {
    std::string text = case_text("steady_flow_y_junction");
    const std::string lnf = "LNF 0\nNAM 3";
    const auto at3 = text.find(lnf);
    ASSERT_NE(at3, std::string::npos);
    // 2 m3/s spread over the whole main stem (1000 m to 0 m).
    text.replace(at3, lnf.size(),
                 "LNF 1\nLFL 1000.0 0.0\nLFD 0.0 2.0\nLFD 24.0 2.0\nNAM 3");
    ASSERT_NO_FATAL_FAILURE(read(text));
    for (int istep = 0; istep <= 4; ++istep) {
        SCOPED_TRACE(istep);
        ASSERT_EQ(solve(istep, 1.0 * istep), 0);
        const double qlat_first = at(first(3)).qlatf;
        EXPECT_NEAR(qlat_first, 2.0 * 50.0 / 1000.0, 1e-12);  // half the first reach
        EXPECT_NEAR(at(first(3)).q, 50.0 + qlat_first, 1e-9);
        EXPECT_NEAR(at(last(3)).q, 52.0, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Bridge search bracket, debug trace, storage
// ---------------------------------------------------------------------------

// Point slots beyond a section's points hold whatever an earlier geometry
// left there; the bridge's search bracket does not read them.
TEST_F(SteadyCase, BridgeSearchReadsOnlyTheSectionsPoints) {
    load("steady_flow_bridge");
    ASSERT_EQ(solve(0, 0.0), 0);
    const int k = first(1) + 1;
    const double z = at(k).z;
    auto& s = state();
    ASSERT_GT(s.maxpts, s.npt(k));
    for (int p = s.npt(k) + 1; p <= s.maxpts; ++p) s.bottom(p, k) = 1e30;
    ASSERT_EQ(solve(1, 0.0), 0);
    EXPECT_NEAR(at(k).z, z, 1e-9);
    EXPECT_EQ(errors().find("wse did not converge at brigde"), std::string::npos) << errors();
}

TEST_F(SteadyCase, NetworkRowTraceGoesToTheEchoFile) {
    load("steady_flow_two_groups");
    const auto bed_fraction = dir_ / "t_OUT_BedFraction.DAT";
    ASSERT_TRUE(zephra::units().open(28, bed_fraction.string(), zephra::UnitMode::write));
    ::testing::internal::CaptureStdout();
    const int status = solve(0, 0.0, 60, 2);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_NE(screen.find("entry STEADYFLOW_NETWORK"), std::string::npos);
    const std::string out = echo();
    for (const char* line : {"entry STEADY_FLOW", "exit  STEADY_FLOW", "entry STEADYFLOW_NETWORK",
                             "exit  STEADYFLOW_NETWORK", "entry STEADYFLOW_STANDARDSTEP",
                             "internal i=", "u/s1 bc i=", "d/s1 bc i="})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    zephra::units().flush_all();
    EXPECT_EQ(std::filesystem::file_size(bed_fraction), 0u);
}

// Once the first call has sized the tables, a step allocates nothing.
TEST_F(SteadyCase, LaterStepsAllocateNothing) {
    for (const char* name : {"steady_flow_split", "steady_flow_weir", "steady_flow_m1"}) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        load(name);
        ASSERT_EQ(solve(0, 0.0), 0);
        const long before = zephra_test::allocation_count();
        const int status = solve(1, 1.0);
        const long allocated = zephra_test::allocation_count() - before;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(allocated, 0);
    }
}

}  // namespace
