// The rules of an unsteady step for withdrawals and for sections that drain.  The scheme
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

// What the rules read and change of one step: the discharges (whole-section
// q of xc_prop) and the lateral inflows; once the discharges are solved and
// corrected, the continuity coefficient a of each section (theta dt / its
// control length; a change dq of the water entering it changes its area by
// a dq), and per section the water its control volume holds at the step's
// start (held, an area over its control length) and the change continuity
// asks (dA).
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
    double grav;
    double trickle;           // discharge a drained section may pass: the bound over the least area
    double film_depth;        // a section shallower than this that drains has run dry: 0.1 m
    double tt;                // the step's start, h
};

// Before the step is solved, at its start: a withdrawal no larger than the
// water reaching its section (from either side) is taken in full.  One that
// asks for more takes no more than what reaches the section over the step
// and what the section holds above the area it keeps to stay wet (half the
// area at which what the river brings passes at critical flow; a section
// holding less keeps what arrives until it holds that).  What it cannot
// take is reported and taken off the lateral flow (qlat and the qlatf
// shown).  What the river brings the section, which the rules below
// remember: the most water flowing down to its withdrawal (all that one
// lateral takes, or laterals sharing a section take) after every other
// withdrawal above took its share, with the lateral inflows between.
void limit_withdrawals(const DrainingStep& s);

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
// What is still asked of a control volume beyond what it holds after these
// rules, by more than the empty area, is made: the update empties the
// section and no more.  That volume is counted per river, with the step
// and the section where it first was, once the step is kept
// (keep_water_made; report_water_made).  A deficit within the empty area
// is round-off: it neither counts nor marks the section as drained.
//
// Returns the first river end whose condition itself draws on its drained
// end section, beyond what the section held and received, more than a
// trickle: the outlet (its discharge) on its river's last section, or an
// upstream condition drawing water out through its river's first section
// (slot 0 for none).  The solution has broken down there.  The rest of an
// end section's deficit is water made, as anywhere else.
struct DrawnEnd {
    int slot = 0;
    bool upstream = false;  // the river's head, not its outlet
};
DrawnEnd drain_control_volumes(const DrainingStep& s);

// Adds the latest step's water made to the run's: called once the step is
// kept (not for a step that ends the run).
void keep_water_made();

// One warning per river whose steps made water where its sections ran dry:
// the section (its number in the river and its identifier) and the start of
// the step where it first did, and the volume made in the run (m3 or ft3).
// Once for the run: a later call writes nothing.
void report_water_made(const FArray<xc_type, 1>& xc, const FArray<std::int32_t, 1>& locriv,
                       int nriv, bool l_si_units);

// Whether a river of the network has run dry in the run: a control volume
// was asked for more water than it held where its section stood less than
// a film deep at the step's start.  (A deep section asked for more than it
// holds is a solution blowing up, as a rule of a step far too long.)
bool a_river_ran_dry();

// The start of the first step in which river r ran dry so (-1: never).
double river_ran_dry_since(int r);

// Whether the control volume of slot was asked for more water than it
// held in the latest step of the run.
bool ran_dry_in_latest_step(int slot);

// The section of slots first .. last whose control volume was last asked
// for more water than it held in the run, the latest first and, among
// those of one step, the nearest to slot near; false when none was.  when:
// the start of that step (h).
bool last_drained(int first, int last, int near, int& slot, double& when);

}  // namespace zephra
