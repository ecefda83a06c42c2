// Structure records of the internal boundary conditions: weir, bridge,
// radial gate and dam breach.  Each fills the coef slots of its condition in
// in_bc, which the structure computations of the hydraulics read as they are
// laid out here, and, for the bridge, the gate and the dam, a table of rows.

#include <cmath>
#include <string>
#include <string_view>

#include "flow_input/read_flow_parts.hpp"
#include "flow_input/read_flow_rows.hpp"
#include "model/breach_slots.hpp"
#include "model/bridge_slots.hpp"
#include "model/err_sub.hpp"
#include "model/gate_slots.hpp"
#include "model/model_state.hpp"
#include "model/weir_slots.hpp"

namespace zephra {

using flow_rows::check_slots;
using flow_rows::read_rows;
using flow_rows::read_slot_record;
using flow_rows::read_slots;

namespace {

constexpr const char* kTag = "read_flow";

// Fatal report of a value the structure computations cannot work with, the
// current record's line number as its value.
void refuse(const RecordReader& rd, std::string_view text) {
    err_sub(kTag, text, -1, 1, rd.lineno());
}

// A code the hydraulics truncates to an integer and gives a meaning to
// whatever its value: the truncation needs a finite value within the range
// of int, and a million leaves room to spare.
bool open_code(double v) { return std::isfinite(v) && std::abs(v) <= 1e6; }

// A code whose truncation must be one of lo .. hi (false for NaN).
bool code_within(double v, int lo, int hi) { return v > lo - 1.0 && v < hi + 1.0; }

// The breach's erosion divides the headcut advance by the downstream slope
// and the headcut's lowering by the upstream slope.
void check_headcut_slopes(const RecordReader& rd, const series_type& bc) {
    if (bc.coef(breach_slot::ds_slope) == 0.0)
        refuse(rd,
               "error in read_flow: dam breach downstream slope (IBS item 2) must not be 0 with "
               "a headcut switched on, line:");
    if (bc.coef(breach_slot::us_slope) == 0.0)
        refuse(rd,
               "error in read_flow: dam breach upstream slope (IBS item 3) must not be 0 with a "
               "headcut switched on, line:");
}

}  // namespace

// Weir: slots 1 crest elevation, 2 weir coefficient, 3 crest length,
// 4 weir kind (0 inline, 1 lateral).  No table.
FlowInput::RecordLine read_weir(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    rd.describe("Internal boundary: weir");
    read_slot_record(rd, bc, "I04", weir_slot::crest, 4);
    const FlowInput::RecordLine i04{rd.line(), rd.lineno()};
    // Kind 0 or 1, a fraction truncated: other kinds had free flow right up
    // to a level tailwater and none beyond it.
    if (!code_within(bc.coef(weir_slot::kind), 0, 1))
        refuse(rd,
               "error in read_flow: weir kind (I04 item 4) must be 0 (inline) or 1 (lateral), "
               "line:");
    // The steady solvers find the head on an inline weir from q / (C L).
    if (static_cast<int>(bc.coef(weir_slot::kind)) == 0 &&
        !(bc.coef(weir_slot::coefficient) * bc.coef(weir_slot::length) > 0.0))
        refuse(rd,
               "error in read_flow: weir coefficient times crest length (I04 items 2 and 3) "
               "must be positive for an inline weir, line:");
    check_slots(rd, "I04", bc, weir_slot::crest, 4);
    return i04;
}

// Bridge: slots 1 pressure-flow discharge coefficient, 2-4 crest elevation,
// length and breadth of the first overflow section, 5-7 those of the
// second; I6A rows hold elevation and opening width.
FlowInput::RecordLine read_bridge(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    rd.describe("Internal boundary: bridge");
    read_slot_record(rd, bc, "I06", bridge_slot::pressure_coef, 7);
    const FlowInput::RecordLine i06{rd.line(), rd.lineno()};
    // An overflow section with its crest above 0 divides its head by its
    // breadth; a crest of 0 or less leaves the section out.
    if (bc.coef(bridge_slot::overflow_crest(0)) > 0.0 &&
        !(bc.coef(bridge_slot::overflow_breadth(0)) > 0.0))
        refuse(rd,
               "error in read_flow: bridge overflow breadth (I06 item 4) must be positive when "
               "its crest (item 2) is above 0, line:");
    if (bc.coef(bridge_slot::overflow_crest(1)) > 0.0 &&
        !(bc.coef(bridge_slot::overflow_breadth(1)) > 0.0))
        refuse(rd,
               "error in read_flow: bridge overflow breadth (I06 item 7) must be positive when "
               "its crest (item 5) is above 0, line:");
    check_slots(rd, "I06", bc, bridge_slot::pressure_coef, 7);
    bc.npts = read_rows(rd, bc, "I6A", 2);
    return i06;
}

// Radial gate: slots 1-10 from I08 (GCoef, Wd, H, Inv, Exp_T, Exp_O, Exp_H,
// WCoef, weir kind, formula switch); then either I8A rows of time and
// opening, or the I8B operating rule in slots 11-17 with npts 0.
void read_radial_gate(RecordReader& rd, int i) {
    ModelState& s = state();
    series_type& bc = s.in_bc(i);
    rd.describe("Internal boundary: radial gate");
    read_slot_record(rd, bc, "I08", gate_slot::gcoef, 10);
    if (!code_within(bc.coef(gate_slot::kind), 0, 1))
        refuse(rd,
               "error in read_flow: radial gate weir kind (I08 item 9) must be 0 (inline) or 1 "
               "(lateral), line:");
    if (!open_code(bc.coef(gate_slot::form)))
        refuse(rd,
               "error in read_flow: radial gate formula switch (I08 item 10) must be a finite "
               "number from -1e6 to 1e6, line:");
    // The radial formula takes H^Exp_T times opening^Exp_O: a negative H
    // with a fractional exponent or an H of 0 with a negative one give NaN
    // or an infinity, and a closed gate does with a negative Exp_O.
    const bool radial = static_cast<int>(bc.coef(gate_slot::form)) == 0;
    if (radial && !std::isfinite(std::pow(bc.coef(gate_slot::trunnion_height), bc.coef(gate_slot::exp_trunnion))))
        refuse(rd,
               "error in read_flow: radial gate trunnion height (I08 item 3) raised to its "
               "exponent (item 5) must be a finite number for the radial formula, line:");
    const bool closed_gate_fails = radial && bc.coef(gate_slot::exp_opening) < 0.0;
    check_slots(rd, "I08", bc, gate_slot::gcoef, 10);

    rd.next();
    rd.set_key(rd.record_key());
    if (rd.is("I8A")) {
        // A negative opening has no discharge: the radial formula raises it
        // to a fractional power.
        rd.step_back();
        bc.npts = read_rows(rd, bc, "I8A", 2, " records, increase maxnts, line: ", [&](int n) {
            if (!(bc.ytab(n) >= 0.0))
                refuse(rd,
                       "error in read_flow: radial gate opening (I8A item 2) must not be "
                       "negative, line:");
            if (closed_gate_fails && bc.ytab(n) == 0.0)
                refuse(rd,
                       "error in read_flow: radial gate opening (I8A item 2) must not be 0 with "
                       "a negative opening exponent (I08 item 6) in the radial formula, line:");
        });
    } else if (rd.is("I8B")) {
        bc.npts = 0;
        if (s.maxnts < 15) {
            err_sub("read_flow",
                    "error in reading radial gate data, increase maxnts to at least 15, line: ", -1,
                    1, rd.lineno());
        }
        data_err_num("I8B", 7, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
        read_slots(rd, bc, gate_slot::rule_upper, 7);
        // The rule's opening is held between these two.
        if (!(bc.coef(gate_slot::rule_largest) >= 0.0) || !(bc.coef(gate_slot::rule_smallest) >= 0.0))
            refuse(rd,
                   "error in read_flow: radial gate largest and smallest openings (I8B items 5 "
                   "and 6) must not be negative, line:");
        // The rule holds the opening between them, so 0 is within reach when
        // either is 0 (whether the rates get there depends on the water).
        if (closed_gate_fails && (bc.coef(gate_slot::rule_largest) == 0.0 ||
                              bc.coef(gate_slot::rule_smallest) == 0.0))
            refuse(rd,
                   "error in read_flow: radial gate largest and smallest openings (I8B items 5 "
                   "and 6) must be above 0 with a negative opening exponent (I08 item 6) in the "
                   "radial formula, line:");
        check_slots(rd, "I8B", bc, gate_slot::rule_upper, 7);
    } else {
        // Neither opening series nor rule: the line found is reported.
        data_err(rd.key(), rd.line(), rd.lineno(), rd.unit_echo());
    }
}

// Dam breach: slots 1-10 from I13 (final breach width and bottom, start
// bottom, side slopes, discharge coefficient, mechanism, its threshold and
// duration, rate type); IBG rows of elevation, discharge and flow width;
// slot 11 from IBT (rate types 1, 2) or slots 12-22 from IBS (rate type 3);
// slots 23-33 from the optional IBZ core; slots 41-45 the breach state.
FlowInput::RecordLine read_dam_breach(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    rd.describe("Internal boundary: Dam breaching");
    rd.describe("Internal boundary: dam breaching");
    read_slot_record(rd, bc, "I13", breach_slot::final_width, 10);
    const FlowInput::RecordLine i13{rd.line(), rd.lineno()};

    if (!code_within(bc.coef(breach_slot::mechanism), 0, 3))
        refuse(rd,
               "error in read_flow: dam breach mechanism (I13 item 7) must be 0, 1, 2 or 3, "
               "line:");

    // The rate type picks the records that follow (IBT for 1 and 2, IBS for
    // 3, none for another value) and the growth of a breach once it starts.
    // A dam that can breach needs one of the three known types; one that
    // never breaches (mechanism 0) does not grow, whatever its type.
    const double rate_type = bc.coef(breach_slot::rate_type);
    const bool can_breach = static_cast<int>(bc.coef(breach_slot::mechanism)) != 0;
    if (can_breach && rate_type != 1.0 && rate_type != 2.0 && rate_type != 3.0) {
        err_sub("read_flow",
                "error in read_flow: dam breach rate type (I13 item 10) must be 1, 2 or 3 when "
                "the breach mechanism (item 7) is 1, 2 or 3, line:",
                -1, 1, rd.lineno());
    }

    // A side slope is horizontal per unit rise; the erosion divides by the
    // mean slope plus the widening, which a negative mean can bring to 0 or
    // below.
    if (!(bc.coef(breach_slot::side_slope_1) >= 0.0) || !(bc.coef(breach_slot::side_slope_2) >= 0.0))
        refuse(rd,
               "error in read_flow: dam breach side slopes (I13 items 4 and 5) must not be "
               "negative, line:");
    check_slots(rd, "I13", bc, breach_slot::final_width, 10);

    // The crest profile is interpolated between successive elevations.
    bc.npts = read_rows(rd, bc, "IBG", 3, " records, increase maxnts, line:", [&](int n) {
        if (n > 1 && !(bc.xtab(n) > bc.xtab(n - 1)))
            refuse(rd,
                   "error in read_flow: dam breach IBG elevations must increase from row to row, "
                   "line:");
    });

    const double height = bc.coef(breach_slot::start_bottom) - bc.coef(breach_slot::final_bottom);
    if (rate_type == 1.0 || rate_type == 2.0) {
        rd.describe("specified rate for dam breaching");
        read_slot_record(rd, bc, "IBT", breach_slot::formation_time, 1);
        // The growth is spread over the formation time.
        if (!(bc.coef(breach_slot::formation_time) > 0.0))
            refuse(rd,
                   "error in read_flow: dam breach formation time (IBT item 1) must be positive, "
                   "line:");
    } else if (rate_type == 3.0) {
        rd.describe("WINDAM methodology for dam breaching");
        read_slot_record(rd, bc, "IBS", breach_slot::crest_width, 11);
        if (!code_within(bc.coef(breach_slot::material + breach_slot::off_cohesive), 0, 1))
            refuse(rd,
                   "error in read_flow: dam breach material switch (IBS item 5) must be 0 or 1, "
                   "line:");
        // The depth of the flow on the face grows with the roughness to a
        // fractional power.
        if (!(bc.coef(breach_slot::material) > 0.0))
            refuse(rd,
                   "error in read_flow: dam breach Manning n (IBS item 4) must be positive, "
                   "line:");
        if (!open_code(bc.coef(breach_slot::headcut)))
            refuse(rd,
                   "error in read_flow: dam breach headcut switch (IBS item 9) must be a finite "
                   "number from -1e6 to 1e6, line:");
        // The energy slope of the erosion is the head over this length.
        if (!(bc.coef(breach_slot::crest_width) + bc.coef(breach_slot::ds_slope) * height > 0.0))
            refuse(rd,
                   "error in read_flow: dam breach crest width plus downstream slope times "
                   "height (IBS items 1 and 2, I13 items 3 and 2) must be positive, line:");
        if (static_cast<int>(bc.coef(breach_slot::headcut)) == 1) check_headcut_slopes(rd, bc);
        check_slots(rd, "IBS", bc, breach_slot::crest_width, 11);
    }

    for (int k = breach_slot::cleared_first; k <= breach_slot::cleared_last; ++k) bc.coef(k) = 0.0;
    rd.next();
    rd.set_key(rd.record_key());
    if (rd.is("IBZ")) {
        rd.describe("zoned embankment is simulated");
        data_err_num("IBZ", 11, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
        read_slots(rd, bc, breach_slot::core_width, 11);
        // The erosion takes the core's values only when the core has a
        // slope (as the breach computation tests it) and the breach grows
        // by erosion.
        if (rate_type == 3.0 && bc.coef(breach_slot::core_slope) * height > 1e-10) {
            if (!(bc.coef(breach_slot::core_material) > 0.0))
                refuse(rd,
                       "error in read_flow: dam breach core Manning n (IBZ item 4) must be "
                       "positive, line:");
            if (!code_within(bc.coef(breach_slot::core_material + breach_slot::off_cohesive), 0, 1))
                refuse(rd,
                       "error in read_flow: dam breach core material switch (IBZ item 5) must "
                       "be 0 or 1, line:");
            if (!open_code(bc.coef(breach_slot::core_headcut)))
                refuse(rd,
                       "error in read_flow: dam breach core headcut switch (IBZ item 9) must be "
                       "a finite number from -1e6 to 1e6, line:");
            if (static_cast<int>(bc.coef(breach_slot::core_headcut)) == 1) check_headcut_slopes(rd, bc);
        }
        check_slots(rd, "IBZ", bc, breach_slot::core_width, 11);
    } else {
        rd.step_back();
    }

    // Initial breach state: trigger time, not started, start time, width,
    // bottom elevation at the start value.
    bc.coef(breach_slot::timer) = 0.0;
    bc.coef(breach_slot::breaching) = -1.0;
    bc.coef(breach_slot::start_time) = 0.0;
    bc.coef(breach_slot::width) = 0.0;
    bc.coef(breach_slot::bottom) = bc.coef(breach_slot::start_bottom);
    return i13;
}

}  // namespace zephra
