// Which relations each boundary-condition type offers the flow solvers: the
// steady standard step (internal), the network solver (internal), the
// steady downstream end and the unsteady rows.  A missing relation is what
// makes a solver refuse the type, so the table is the solvers' contract.
#include <gtest/gtest.h>

#include "hydraulics/conditions.hpp"
#include "model/bc_codes.hpp"

namespace {

namespace code = zephra::bc_code;

TEST(ConditionRelations, EachTypeOffersTheRelationsItsSolversTake) {
    const struct {
        int type;
        bool step, network, downstream, unsteady;
    } cases[] = {
        {code::junction, false, false, false, false},  // topology, tied by each solver
        {code::stage, true, true, true, true},
        {code::flow, true, false, true, true},  // steady internal: initial solution only
        {code::rating_table, true, true, true, true},
        {code::weir, true, true, true, true},
        {code::normal_depth, false, false, false, true},  // the unsteady row refuses it
        {code::bridge, true, true, false, true},
        {code::culvert, false, false, false, true},  // the unsteady row refuses it
        {code::radial_gate, true, true, false, true},
        {code::power_law, false, false, true, true},
        {code::unused, false, false, false, false},
        {code::controlled_outlet, false, false, true, true},
        {code::reservoir, false, false, true, true},
        {code::dam_breach, true, false, false, true},
        {-1, false, false, false, false},
        {14, false, false, false, false},
    };
    for (const auto& c : cases) {
        const zephra::ConditionRelations& r = zephra::relations(c.type);
        EXPECT_EQ(r.step_stage != nullptr, c.step) << "type " << c.type;
        EXPECT_EQ(r.network_row != nullptr, c.network) << "type " << c.type;
        EXPECT_EQ(r.downstream_stage != nullptr, c.downstream) << "type " << c.type;
        EXPECT_EQ(r.unsteady_row != nullptr, c.unsteady) << "type " << c.type;
    }
}

// A flow series downstream has no stage of its own: the initial solution of
// an unsteady run starts from the section's initial water surface, and a
// steady run refuses it.
TEST(ConditionRelations, FlowTypesDownstreamTakeTheInitialStageOnlyInUnsteadyRuns) {
    zephra::series_type bc;
    for (const int type : {int(code::flow), int(code::controlled_outlet), int(code::reservoir)}) {
        const auto stage = zephra::relations(type).downstream_stage;
        ASSERT_NE(stage, nullptr);
        double zd = -1.0;
        EXPECT_EQ(stage({bc, 10.0, 0.0, 9.81, 2, 4.5}, zd), zephra::Relation::applied);
        EXPECT_EQ(zd, 4.5) << "type " << type;
        EXPECT_EQ(stage({bc, 10.0, 0.0, 9.81, 1, 4.5}, zd), zephra::Relation::steady_refused);
    }
}

}  // namespace
