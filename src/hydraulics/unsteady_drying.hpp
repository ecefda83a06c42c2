// The rules of an unsteady step for sections that drain.  The scheme
// itself knows nothing of an empty channel: continuity may ask a control
// volume for more water than it holds, and the water leaving a section
// that has drained must come from somewhere.  These rules keep the water
// accounted for: a withdrawal takes no more than its section can give,
// and a control volume that continuity would empty beyond its last drop
// lets out only what it holds and receives, its neighbours receiving only
// that.
#pragma once

#include <cstdint>

#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// The flow area below which a section's control volume counts as empty.
constexpr double kEmptyArea = 1e-8;

// What the rules read and change of one step, once its discharges are
// solved and corrected: the discharges (whole-section q of xc_prop), the
// continuity coefficient a of each section (theta dt / its control length;
// a change dq of the water entering it changes its area by a dq), and per
// section the water its control volume holds at the step's start (held,
// an area over its control length) and the change continuity asks (dA).
struct DrainingStep {
    FArray<hyd_prop4, 1>& xc_prop;
    const FArray<xc_type, 1>& xc;
    const FArray<series_type, 1>& us_bc;
    const FArray<series_type, 1>& ds_bc;
    const FArray<std::int32_t, 1>& locriv;
    const FArray<std::int32_t, 1>& nsta;
    int nriv;
    const FArray<double, 1>& a;
    const FArray<double, 1>& held;
    FArray<double, 1>& dA;
    FArray<double, 1>& qlat;  // the step's lateral inflows (negative: withdrawals)
    double dts;               // step, seconds
    double theta;
    double trickle;           // discharge a drained section may pass: the speed bound over the least area
    double tt;                // the step's start, h
};

// Where continuity asks a control volume for more water than it holds,
// first what its withdrawals could not take is given back (reported, and
// taken off the lateral flow shown); then the water it lets out into the
// river is cut to what it holds and receives: the discharge leaving it
// downstream, then the one leaving it upstream, down to none, and the
// section that water flowed to receives that much less.  Water leaving a
// river's end into a junction is taken from the junction's other rivers,
// in proportion to what each receives from it.  A section so starved in
// turn gives less itself, until no control volume is asked for more than
// it has.  What a river's first and last sections let out through its ends
// is the ends' conditions' to set; so is the water let out within the step
// by the discharges of its start (weighted by 1 - theta), which no cut of
// the new discharges can take back.  Sections that keep water are left as
// they are.
//
// Returns the slot of the first river's last section that its outlet drew
// on beyond what it held and received by more than a trickle (0 for none):
// the solution has broken down there.
int drain_control_volumes(const DrainingStep& s);

// The section of slots first .. last whose control volume was last asked
// for more water than it held in the run, the latest first and, among
// those of one step, the nearest to slot near; false when none was.  when:
// the start of that step (h).
bool last_drained(int first, int last, int near, int& slot, double& when);

}  // namespace zephra
