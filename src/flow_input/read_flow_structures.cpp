// Structure records of the internal boundary conditions: weir, bridge,
// radial gate and dam breach.  Each fills the coef slots of its condition in
// in_bc, which the structure computations of the hydraulics read as they are
// laid out here, and, for the bridge, the gate and the dam, a table of rows.

#include <string>

#include "flow_input/read_flow_parts.hpp"
#include "flow_input/read_flow_rows.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"

namespace zephra {

using flow_rows::describe;
using flow_rows::read_rows;
using flow_rows::read_slot_record;
using flow_rows::read_slots;

// Weir: slots 1 crest elevation, 2 weir coefficient, 3 crest length,
// 4 weir kind (0 inline, 1 lateral).  No table.
void read_weir(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    describe(rd, "Internal boundary: weir");
    read_slot_record(rd, bc, "I04", 1, 4);
}

// Bridge: slots 1 pressure-flow discharge coefficient, 2-4 crest elevation,
// length and breadth of the first overflow section, 5-7 those of the
// second; I6A rows hold elevation and opening width.
void read_bridge(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    describe(rd, "Internal boundary: bridge");
    read_slot_record(rd, bc, "I06", 1, 7);
    bc.npts = read_rows(rd, bc, "I6A", 2);
}

// Radial gate: slots 1-10 from I08 (GCoef, Wd, H, Inv, Exp_T, Exp_O, Exp_H,
// WCoef, weir kind, formula switch); then either I8A rows of time and
// opening, or the I8B operating rule in slots 11-17 with npts 0.
void read_radial_gate(RecordReader& rd, int i) {
    ModelState& s = state();
    series_type& bc = s.in_bc(i);
    describe(rd, "Internal boundary: radial gate");
    read_slot_record(rd, bc, "I08", 1, 10);

    rd.next();
    rd.set_key(rd.record_key());
    if (rd.is("I8A")) {
        rd.step_back();
        bc.npts = read_rows(rd, bc, "I8A", 2, " records, increase maxnts, line: ");
    } else if (rd.is("I8B")) {
        bc.npts = 0;
        if (s.maxnts < 15) {
            err_sub("read_flow",
                    "error in reading radial gate data, increase maxnts to at least 15, line: ", -1,
                    1, rd.lineno());
        }
        data_err_num("I8B", 7, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
        read_slots(rd, bc, 11, 7);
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
void read_dam_breach(RecordReader& rd, int i) {
    series_type& bc = state().in_bc(i);
    describe(rd, "Internal boundary: Dam breaching");
    describe(rd, "Internal boundary: dam breaching");
    read_slot_record(rd, bc, "I13", 1, 10);

    // The rate type picks the records that follow and the growth of the
    // breach: only the three known types are accepted.
    const double rate_type = bc.coef(10);
    if (rate_type != 1.0 && rate_type != 2.0 && rate_type != 3.0) {
        err_sub("read_flow",
                "error in read_flow: dam breach rate type (I13 item 10) must be 1, 2 or 3, line:",
                -1, 1, rd.lineno());
    }

    bc.npts = read_rows(rd, bc, "IBG", 3);

    if (rate_type == 1.0 || rate_type == 2.0) {
        describe(rd, "specified rate for dam breaching");
        read_slot_record(rd, bc, "IBT", 11, 1);
    } else {
        describe(rd, "WINDAM methodology for dam breaching");
        read_slot_record(rd, bc, "IBS", 12, 11);
    }

    for (int k = 23; k <= 60; ++k) bc.coef(k) = 0.0;
    rd.next();
    rd.set_key(rd.record_key());
    if (rd.is("IBZ")) {
        describe(rd, "zoned embankment is simulated");
        data_err_num("IBZ", 11, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
        read_slots(rd, bc, 23, 11);
    } else {
        rd.step_back();
    }

    // Initial breach state: trigger time, not started, start time, width,
    // bottom elevation at the start value.
    bc.coef(41) = 0.0;
    bc.coef(42) = -1.0;
    bc.coef(43) = 0.0;
    bc.coef(44) = 0.0;
    bc.coef(45) = bc.coef(3);
}

}  // namespace zephra
