// The counting pass of the flow reader, its summary block and its
// finishing step, each callable on its own.
#pragma once

#include <string>

#include "flow_input/read_flow_parts.hpp"
#include "flow_input/record_reader.hpp"
#include "model/wall_clock.hpp"
#include "support/farray.hpp"

namespace zephra {

// What the counting pass finds besides the sizes it stores in the model
// state.
struct FlowCounts {
    FArray<int, 1> xst_per_river;  // nriv: cross sections as read, per river
    FArray<int, 1> ni_per_river;   // nriv: sections to interpolate, per river
    // Largest number of entries of one section, per area list (0 when none).
    int max_dead = 0;    // ineffective areas (XIX)
    int max_pdead = 0;   // permanent ineffective areas (XPX)
    int max_levee = 0;   // levees (XLX)
    int max_block = 0;   // blocked areas (XBX)
    int max_riprap = 0;  // riprap pairs (XRX)
    bool interpolation = false;  // some XST record asks for intermediate sections
};

// First pass: walks the records up to END from the reader's position and
// sets the sizes of the model state (nriv, nxc, maxpts, maxarea, maxnbp,
// maxtube, maxnts, nibc_total, maxlay, nf) and the switches and values read
// on the way (floodplain_option, veg_switch, the YST values).
FlowCounts count_flow_records(RecordReader& rd);

// The summary block at the head of the echo file, dated by the clock
// reading given.
void write_flow_summary(int unit_echo, const std::string& version, const FlowCounts& counts,
                        const ClockReading& now);

// After the last river: the closing echo lines, the run modes, the scaling
// of the section locations and the reach lengths of the sections read.
void finish_flow_input(int unit_echo);

}  // namespace zephra
