// Internal boundary conditions of a river: the INF count, each IFB record
// with the records of its type, and their attachment to the river's cross
// sections once these are read.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "flow_input/commchk.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "flow_input/read_flow_rows.hpp"
#include "flow_input/value_check.hpp"
#include "model/err_sub.hpp"
#include "model/bridge_slots.hpp"
#include "model/model_state.hpp"
#include "model/weir_slots.hpp"
#include "support/value_ranges.hpp"

namespace zephra {

namespace {

// Description line of the series types 1, 2, 3 and 5 (empty for the others).
const char* series_description(int type) {
    switch (type) {
        case bc_code::stage: return "Internal boundary: fixed depth";
        case bc_code::flow: return "Internal boundary: fixed flow rate";
        case bc_code::rating_table: return "Internal boundary: rating curve table";
        case bc_code::normal_depth: return "Internal boundary: normal depth downstream";
        default: return "";
    }
}

// Rows of a series type t (I01, I02, I03 or I05), at least one.
void read_series(RecordReader& rd, int i, int t) {
    series_type& bc = state().in_bc(i);
    rd.describe(series_description(t));
    const std::string row_key = "I0" + std::to_string(t);
    bc.npts = flow_rows::read_rows(rd, bc, row_key, 2);
}

}  // namespace

void read_internal_bcs(RecordReader& rd, FlowInput& fi, int r) {
    (void)r;
    ModelState& s = state();
    if (!fi.ibc_loc.allocated()) fi.ibc_loc.allocate(s.nibc_total);

    const int b = fi.ninf;
    rd.mandatory("INF", 1);
    const int inf_line = rd.lineno();
    int count = 0;
    rd.items(count);
    rd.echo("i12.2", count);
    if (count < 0) {
        // A negative count would hand later rivers the numbers of earlier ones.
        err_sub("read_flow", "error in read_flow: negative number of internal B.C, line:", -1, 1,
                inf_line);
    }
    fi.ninf = b + count;
    if (fi.ninf > s.nibc_total) {
        err_sub("read_flow", "error in read_flow: too many internal B.C, line:", -1, 1, inf_line);
    }

    for (int i = b + 1; i <= fi.ninf; ++i) {
        rd.mandatory("IFB", 2);
        const int ifb_line = rd.lineno();
        series_type& bc = s.in_bc(i);
        rd.items(fi.ibc_loc(i), bc.bc_type);
        rd.echo("e12.2,1x,i4", fi.ibc_loc(i), bc.bc_type);

        switch (bc.bc_type) {
            case bc_code::stage:
            case bc_code::flow:
            case bc_code::rating_table:
            case bc_code::normal_depth: read_series(rd, i, bc.bc_type); break;
            case bc_code::weir: fi.structure_records[i] = read_weir(rd, i); break;
            case bc_code::bridge: fi.structure_records[i] = read_bridge(rd, i); break;
            case bc_code::radial_gate: read_radial_gate(rd, i); break;
            case bc_code::dam_breach: fi.structure_records[i] = read_dam_breach(rd, i); break;
            default:
                // The expected key is still IFB here, so the text names it.
                err_sub("read_flow", "internal b.c. type " + rd.key() + " not available, line: ",
                        -1, 1, ifb_line);
        }
    }
}

void attach_internal_bcs(FlowInput& fi, int r, int first_of_river) {
    ModelState& s = state();
    const int first = s.locriv(r);
    const int last = first + s.nsta(r) - 1;

    for (int j = first_of_river; j <= fi.ninf; ++j) {
        const double loc = fi.ibc_loc(j);
        // Side of section k: -1 when the location lies below xt(k), else +1.
        auto side = [&](int k) { return loc < s.xc(k).xt ? -1 : 1; };
        const int side_first = side(first);

        int k = first + 1;
        while (k <= last && side(k) == side_first) ++k;
        if (k > last) {
            // No pair of sections encloses the location: the condition would
            // take no part in the run.
            err_sub("read_flow",
                    "error in read_flow: internal B.C location is not between two cross sections "
                    "of its river, internal B.C number and location:",
                    -1, 2, j, loc);
        }

        // Section k-1 is the last one on the same side as the river's first.
        const int slot = k - 1;
        if (s.xc_id(slot) != 0) {
            // One section holds one condition: the earlier one would be lost.
            err_sub("read_flow",
                    "error in read_flow: two internal B.C between the same cross sections, "
                    "internal B.C numbers:",
                    -1, 2, s.xc_id(slot), j);
        }
        s.xc_id(slot) = j;
        s.in_bc(j).xloc = std::abs(loc - s.xc(slot).xt);
    }
}

namespace {

// The lowest point of section slot i, as its points stand.
double lowest_point(int i) {
    const ModelState& s = state();
    double z = s.bottom(1, i);
    for (int k = 2; k <= s.npt(i); ++k) z = std::min(z, s.bottom(k, i));
    return z;
}

// Section slot i of river r as the reports name it: "section 2 (W002) of
// river 1".
std::string section_name(int r, int i) {
    const ModelState& s = state();
    std::string id = s.xc(i).xcid;
    id.erase(id.find_last_not_of(' ') + 1);
    return "section " + std::to_string(i - s.locriv(r) + 1) + " (" + id + ") of river " +
           std::to_string(r);
}

// Calls f(i, bc, record) for every section slot i of river r to which one
// of the conditions first_of_river .. fi.ninf with a kept first record is
// attached.
template <class F>
void for_each_structure(const FlowInput& fi, int r, int first_of_river, F f) {
    const ModelState& s = state();
    const int first = s.locriv(r);
    const int last = first + s.nsta(r) - 1;
    for (int i = first; i <= last; ++i) {
        const int j = s.xc_id(i);
        if (j < first_of_river || j > fi.ninf) continue;
        const auto record = fi.structure_records.find(j);
        if (record != fi.structure_records.end()) f(i, s.in_bc(j), record->second);
    }
}

// Refuses the record of key (values: its items from 1 on) when the table
// bounds one of its items by the lowest point of section slot i of river r,
// and the item lies below it.
void check_against_section(const RecordReader& rd, std::string_view key,
                           std::span<const double> values, const FlowInput::RecordLine& record,
                           int r, int i) {
    RangeContext context = range_context();
    context.lowest_point = lowest_point(i);
    const std::string problem = range_problem(InputFile::main, key, values, context);
    if (problem.empty()) return;
    data_err_value(key, problem + ", " + section_name(r, i), record.text, record.lineno,
                   rd.unit_echo());
}

std::span<const double> slots(const series_type& bc, int n) {
    return std::span<const double>(&bc.coef(1), static_cast<std::size_t>(n));
}

}  // namespace

void check_structure_elevations(const RecordReader& rd, const FlowInput& fi, int r,
                                int first_of_river) {
    const ModelState& s = state();
    for_each_structure(fi, r, first_of_river,
                       [&](int i, const series_type& bc, const FlowInput::RecordLine& record) {
                           if (bc.bc_type == bc_code::weir)
                               check_against_section(rd, "I04", slots(bc, 4), record, r, i);
                           else if (bc.bc_type == bc_code::dam_breach)
                               check_against_section(rd, "I13", slots(bc, 10), record, r, i);
                       });
    if (s.ds_bc(r).bc_type == bc_code::weir && fi.outlet_record.lineno > 0)
        check_against_section(rd, "D04", slots(s.ds_bc(r), 3), fi.outlet_record, r,
                              s.locriv(r) + s.nsta(r) - 1);
}

void check_bridge_roads(const FlowInput& fi, int r, int first_of_river) {
    for_each_structure(fi, r, first_of_river, [&](int i, const series_type& bc,
                                                  const FlowInput::RecordLine& record) {
        if (bc.bc_type != bc_code::bridge) return;
        const double thalweg = lowest_point(i);
        if (!(thalweg < 0.0)) return;
        for (int road = 0; road < bridge_slot::overflow_sections; ++road) {
            const double crest = bc.coef(bridge_slot::overflow_crest(road));
            const double length = bc.coef(bridge_slot::overflow_length(road));
            if (crest > 0.0 || !(length > 0.0)) continue;
            const int item = bridge_slot::overflow_crest(road);
            err_sub("read_flow",
                    "warning: bridge road crest (I06 item " + std::to_string(item) + ") = " +
                        value_text(crest) + " at line " + std::to_string(record.lineno) +
                        " is 0 or less and means no road, though its crest length (item " +
                        std::to_string(item + 1) + ") is " + value_text(length) +
                        " and its cross section, " + section_name(r, i) + ", reaches down to " +
                        value_text(thalweg) +
                        ", below 0; a river below sea level needs a datum offset on every "
                        "elevation (see the input reference)",
                    0);
        }
    });
}

}  // namespace zephra
