// The record groups of the flow input, called by read_flow in the fixed
// record order, and the state they share while the flow records are read.
#pragma once

#include <map>
#include <string>

#include "flow_input/record_reader.hpp"
#include "support/farray.hpp"

namespace zephra {

// State of one read of the flow records, shared by the record groups.
struct FlowInput {
    // Counts of the first pass, per river (1-based).
    FArray<int, 1> xst_per_river;  // cross sections as read
    FArray<int, 1> ni_per_river;   // sections to be interpolated
    // Largest area lists of one section (at least 1), checked by the
    // section records.
    int maxdead = 1, maxpdead = 1, maxlev = 1, maxblock = 1;
    // Internal boundary conditions read so far, and the location of each.
    int ninf = 0;
    FArray<double, 1> ibc_loc;  // nibc_total entries
    // The first record of each weir (I04), bridge (I06) and dam (I13), by
    // internal boundary number, and the D04 of the river's outlet weir (line
    // number 0: none): their elevations are checked against their section
    // once the river's sections are read.
    struct RecordLine {
        std::string text;
        int lineno = 0;
    };
    std::map<int, RecordLine> structure_records;
    RecordLine outlet_record;
    bool l_station_first = false;
    // Per river, the line of the record that gives its upstream and its
    // downstream condition (U00 and D00 at a junction, else UFB and DFB).
    FArray<int, 1> up_line, down_line;
};

// Run-control records.
void read_titles(RecordReader& rd);                       // YTT rows
void read_run_control(RecordReader& rd, FlowInput& fi);   // YSL, VEG, YTM, YDT rows, YRS rows
void read_rating_points(RecordReader& rd, int r);         // YCP rows of river r

// River ends, laterals and name of river r.  The river-end readers return
// the line of the U00 or D00 record at a junction, else of the UFB or DFB
// record.
int read_upstream_bc(RecordReader& rd, int r);    // UFB and its rows
int read_downstream_bc(RecordReader& rd, int r);  // DFB and its rows
void read_laterals(RecordReader& rd, int r);       // LNF, then LFL and LFD rows of each
void read_river_name(RecordReader& rd, int r);     // NAM

// Internal boundary conditions of river r (INF, then each IFB block), and
// their attachment to the river's sections once these are read.
// first_of_river is the number of the river's first internal boundary
// condition (fi.ninf + 1 taken before read_internal_bcs); conditions
// first_of_river .. fi.ninf are attached.
void read_internal_bcs(RecordReader& rd, FlowInput& fi, int r);
void attach_internal_bcs(FlowInput& fi, int r, int first_of_river);
// Refuses, at its record, a weir crest or a final breach bottom among those
// conditions that lies below the lowest point of the section the structure
// is attached to, and an outlet weir's crest (D04) below the lowest point of
// the river's last section.
void check_structure_elevations(const RecordReader& rd, const FlowInput& fi, int r,
                                int first_of_river);
// Warns of a bridge among those conditions whose road crest (I06 item 2 or
// 5) of 0 or less, which means no road, comes with a crest length above 0
// over a section whose lowest point lies below 0: a road meant below sea
// level, which the run leaves out.
void check_bridge_roads(const FlowInput& fi, int r, int first_of_river);

// Structure records of internal boundary number i (called from the IFB
// dispatch): weir, bridge, radial gate and dam breach.  Each returns its
// first record (I04, I06, I13) for the checks against its section.
FlowInput::RecordLine read_weir(RecordReader& rd, int i);        // I04
FlowInput::RecordLine read_bridge(RecordReader& rd, int i);      // I06, I6A rows
void read_radial_gate(RecordReader& rd, int i);                  // I08, I8A rows or I8B
FlowInput::RecordLine read_dam_breach(RecordReader& rd, int i);  // I13, IBG rows, IBT or IBS, IBZ

// The section block of section j of river r in slot `slot`: XIN to XSL.
void read_section(RecordReader& rd, FlowInput& fi, int r, int j, int slot);

}  // namespace zephra
