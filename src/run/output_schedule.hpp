// When the time loop writes what: the result files, the time series and the
// run-monitor plots on their intervals, the HEC-RAS geometry exports at
// their times, and the 80-column progress meter on the screen.
//
// Everything here only decides and counts; the time loop makes the calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/farray.hpp"

namespace zephra {

// Times (hours) of the last result-file, time-series and plot outputs.
struct OutputSchedule {
    double last_out1 = 0.0;
    double last_ts = 0.0;
    double last_plot = 0.0;
};

// The periodic outputs due at the end of a step.
struct OutputsDue {
    bool results = false;  // outputt_veg
    bool series = false;   // output_xc_veg
    bool plots = false;    // output_mnt
};

// After the initial outputs: every last-output time becomes tt.
void start_output_schedule(OutputSchedule& s, double tt);

// The periodic outputs due at tt (the time after the step), in the order
// results, time series, plots.  A step that writes the result files (or a
// step whose out_done is already 1) writes neither the time series nor the
// plots: they follow at the next step.  The result files set out_done to 1;
// each output due moves its last-output time on by its interval, not to tt.
// The time-series interval is the smaller of 24 h and out_int2.
OutputsDue periodic_outputs_due(OutputSchedule& s, double tt, double out_int1, double out_int2,
                                std::int32_t& out_done);

// True when the result files will be due at the end of a step that starts at
// tt and lasts dt (the rating curves are computed before such a step).
bool results_due_after_step(const OutputSchedule& s, double tt, double dt, double out_int1);

// --- HEC-RAS geometry export -------------------------------------------------

// True when export k + 1 is due at tt: fewer than n_ras_times exports made
// and tt has passed ras_times(k + 1) (less 1e-6 h).
bool ras_export_due(int k, int n_ras_times, const FFixed<double, 15>& ras_times, double tt);

// Name of export k: the whole of ras_name without its leading and trailing
// blanks, then ".g" and k in two digits with a leading zero.  Empty when
// ras_name is blank (no file can be named).
std::string ras_file_name(std::string_view ras_name, int k);

// --- Progress meter ----------------------------------------------------------

// An 80-column line of symbols, one per eightieth of the simulated period:
// "#" for a step whose flow solved, "f" for one whose flow failed.
class ProgressMeter {
public:
    static constexpr int width = 80;

    // The three header lines, 80 columns each: a rule, the title, the scale.
    static const char* const header[3];

    // Symbols to write for the step that starts at tt: enough to bring the
    // line to the share of the period reached at tt.  The first step writes
    // one; a long step writes several; nothing is written past 80 columns, and
    // a period of no length (t_end equal to t_start) writes nothing here.
    std::string step(double tt, double t_start, double t_end, std::int32_t flow_status);

    // Symbols that complete the line to 80 columns (the last step's symbol).
    std::string finish();

    int count() const { return static_cast<int>(meter_count_); }

private:
    double meter_count_ = 0.0;
    char meter_symbol_ = '#';
};

}  // namespace zephra
