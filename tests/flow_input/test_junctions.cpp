// The junctions of a network: the lists of the rivers that meet there must
// agree, or the network is refused with the rivers and lines at fault.
// Each network is read as the flow reader reads its river ends (UFB and
// DFB groups, river after river), then checked.

#include <string>
#include <vector>

#include "flow_input/junctions.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"

namespace {

using namespace zephra;
using zephra_test::run_to_stop;

// The ends of one river: its UFB group, then its DFB group.
struct RiverEnds {
    // Text of the UFB group and its row for the river's upstream end.
    std::string up;
    // Text of the DFB group and its row for the river's downstream end.
    std::string down;
};

// Groups whose first item is not 0, used where a river end is not at a junction; the refusals show
// that naming such an end from a junction row is refused.
const std::string kInflow = "UFB 2\nU02 0 1";   // lines 1 and 2 of a river
const std::string kOutlet = "DFB 1\nD01 0 1";   // lines 3 and 4 of a river

struct Network {
    const char* name;
    std::vector<RiverEnds> rivers;  // every river's ends take 4 lines
    const char* refusal;            // "" when the network is accepted
};

class Junctions : public zephra_test::InputFixture {
protected:
    // Reads the river ends and checks the junctions; returns whether the
    // check ended the run.
    bool check(const std::vector<RiverEnds>& rivers) {
        // Sizes the model for this network before allocate_arrays: one river per nriv and maxnts,
        // one boundary condition in all, four points and nxc set to three per river.
        ModelState& s = state();
        s.nriv = static_cast<int>(rivers.size());
        s.maxnts = s.nriv;
        s.nibc_total = 1;
        s.maxpts = 4;
        s.nxc = 3 * s.nriv;
        allocate_arrays();
        std::string text;
        for (const RiverEnds& r : rivers) text += r.up + "\n" + r.down + "\n";
        // The END line closes the input after the last river's groups.
        input(text + "END\n");
        // The line of each river's upstream and downstream row, as the two readers return it,
        // indexed from 1; check_junctions uses them to name the lines at fault.
        FArray<int, 1> up_line, down_line;
        up_line.allocate(s.nriv);
        down_line.allocate(s.nriv);
        // run_to_stop runs the reads and the check and keeps the screen text and whether the run
        // was stopped.
        const auto stop = run_to_stop([&] {
            auto rd = reader();
            for (int r = 1; r <= s.nriv; ++r) {
                up_line(r) = read_upstream_bc(rd, r);
                down_line(r) = read_downstream_bc(rd, r);
            }
            check_junctions(up_line, down_line);
        });
        screen_ = stop.screen;
        return stop.stopped;
    }
    std::string screen_;
};

TEST_F(Junctions, ConsistentNetworksAreAccepted) {
    // The refusal texts name a river ending at a junction with a positive number and one starting
    // there with a negative one; the third network shows that a positive number for the river
    // below also passes in a downstream row.
    const Network accepted[] = {
        {"two rivers in series", {{kInflow, "DFB 0\nD00 -2"}, {"UFB 0\nU00 1", kOutlet}}, ""},
        {"tributaries that name each other",
         {{kInflow, "DFB 0\nD00 2 -3"}, {kInflow, "DFB 0\nD00 1 -3"}, {"UFB 0\nU00 1 2", kOutlet}},
         ""},
        {"the river below given as a positive number",
         {{kInflow, "DFB 0\nD00 3"}, {kInflow, "DFB 0\nD00 3"}, {"UFB 0\nU00 1 2", kOutlet}},
         ""},
        {"a split whose branches rejoin, naming each other",
         {{kInflow, "DFB 0\nD00 -2 -3"},
          {"UFB 0\nU00 1 -3", "DFB 0\nD00 3 -4"},
          {"UFB 0\nU00 1 -2", "DFB 0\nD00 2 -4"},
          {"UFB 0\nU00 2 3", kOutlet}},
         ""},
        {"a split whose branches rejoin, naming only the river below",
         {{kInflow, "DFB 0\nD00 -2 -3"},
          {"UFB 0\nU00 1 -3", "DFB 0\nD00 -4"},
          {"UFB 0\nU00 1 -2", "DFB 0\nD00 -4"},
          {"UFB 0\nU00 2 3", kOutlet}},
         ""},
    };
    for (const Network& n : accepted) {
        SCOPED_TRACE(n.name);
        // Each network runs in a fresh fixture, since check sets the model sizes and allocates the
        // arrays anew and the error file must hold only this network's report.
        TearDown();
        SetUp();
        EXPECT_FALSE(check(n.rivers)) << screen_;
    }
}

TEST_F(Junctions, DisagreeingListsAreRefusedNamingRiversAndLines) {
    const RiverEnds trib1{kInflow, "DFB 0\nD00 2 -3"};
    const RiverEnds trib2{kInflow, "DFB 0\nD00 1 -3"};
    const Network refused[] = {
        {"the river below omits a tributary",
         {trib1, trib2, {"UFB 0\nU00 1", kOutlet}},
         "at the junction where rivers 1, 2 end and river 3 starts: river 3 (U00, line 10) does "
         "not name river 2 (as 2), which ends there: river 2 (D00, line 8)"},
        {"a tributary omits the river below",
         {{kInflow, "DFB 0\nD00 2"}, trib2, {"UFB 0\nU00 1 2", kOutlet}},
         "at the junction where rivers 1, 2 end and river 3 starts: river 1 (D00, line 4) does "
         "not name river 3 (as -3), which starts there: river 3 (U00, line 10)"},
        {"a branch omits its sibling",
         {{kInflow, "DFB 0\nD00 -2 -3"}, {"UFB 0\nU00 1", kOutlet}, {"UFB 0\nU00 1 -2", kOutlet}},
         "at the junction where river 1 ends and rivers 2, 3 start: river 2 (U00, line 6) does "
         "not name river 3 (as -3), which starts there too: river 3 (U00, line 10)"},
        {"a tributary given as flowing out",
         {trib1, trib2, {"UFB 0\nU00 1 -2", kOutlet}},
         "river 3 (U00, line 10) names river 2 as starting at its upstream junction, but river 2 "
         "(UFB, line 5) does not start at a junction"},
        {"a river named that ends elsewhere",
         {{kInflow, "DFB 0\nD00 -3"}, {kInflow, kOutlet}, {"UFB 0\nU00 1 2", kOutlet}},
         "river 3 (U00, line 10) names river 2 as ending at its upstream junction, but river 2 "
         "(DFB, line 7) does not end at a junction"},
        {"a river naming itself",
         {{kInflow, "DFB 0\nD00 -2"}, {"UFB 0\nU00 2", kOutlet}},
         "river 2 (U00, line 6) names river 2 itself"},
        {"a river named twice",
         {{kInflow, "DFB 0\nD00 -3"}, {kInflow, kOutlet}, {"UFB 0\nU00 1 1", kOutlet}},
         "river 3 (U00, line 10) names river 1 twice"},
        {"rivers ending together with no river below",
         {{kInflow, "DFB 0\nD00 2"}, {kInflow, "DFB 0\nD00 1"}},
         "at the junction where rivers 1, 2 end: no river starts there (river 1 (D00, line 4), "
         "river 2 (D00, line 8))"},
        {"rivers starting together with no river above",
         {{kInflow, kOutlet}, {"UFB 0\nU00 -3", kOutlet}, {"UFB 0\nU00 -2", kOutlet}},
         "at the junction where rivers 2, 3 start: no river ends there (river 2 (U00, line 6), "
         "river 3 (U00, line 10))"},
        {"an empty upstream list", {{"UFB 0\nU00", kOutlet}},
         "at the junction where river 1 starts: no river ends there (river 1 (U00, line 2))"},
        {"an empty downstream list", {{kInflow, "DFB 0\nD00"}, {"UFB 0\nU00 1", kOutlet}},
         "at the junction where river 1 ends and river 2 starts: river 1 (D00, line 4) does not "
         "name river 2 (as -2), which starts there: river 2 (U00, line 6)"},
        {"a river flowing into its own upstream junction",
         {{kInflow, "DFB 0\nD00 -2 -3"},
          {"UFB 0\nU00 1 -3", "DFB 0\nD00 -3"},
          {"UFB 0\nU00 1 -2", kOutlet}},
         "at the junction where rivers 1, 2 end and rivers 2, 3 start: river 2 both ends and "
         "starts there"},
        {"the river below numbered above its tributary",
         {{"UFB 0\nU00 2", kOutlet}, {kInflow, "DFB 0\nD00 -1"}},
         "at the junction where river 2 ends and river 1 starts: river 2 (D00, line 8) flows in, "
         "river 1 (U00, line 2) flows out: every river flowing into a junction needs a smaller "
         "number than the rivers flowing out of it"},
        // Of two rivers flowing in, the larger-numbered one breaks the rule
        // (the smaller one alone would pass it).
        {"a second tributary numbered above the river below",
         {{kInflow, "DFB 0\nD00 3 -2"}, {"UFB 0\nU00 1 3", kOutlet}, {kInflow, "DFB 0\nD00 1 -2"}},
         "at the junction where rivers 1, 3 end and river 2 starts: river 3 (D00, line 12) flows "
         "in, river 2 (U00, line 6) flows out: every river flowing into a junction needs a "
         "smaller number than the rivers flowing out of it"},
    };
    for (const Network& n : refused) {
        SCOPED_TRACE(n.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(check(n.rivers)) << screen_;
        // The refusal must appear on the screen under the read_flow heading and in the third line
        // of the error file, which must close with the terminating line.
        const std::string shown = std::string("junction lists disagree: ") + n.refusal;
        EXPECT_NE(screen_.find("ERROR in: read_flow: " + shown), std::string::npos) << screen_;
        const std::vector<std::string> err = errors();
        ASSERT_GE(err.size(), 4u);
        EXPECT_NE(err[2].find(shown), std::string::npos) << err[2];
        EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
    }
}

}  // namespace
