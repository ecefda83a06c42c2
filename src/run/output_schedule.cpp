/*
 * Decides when the periodic results, time series and plot outputs are due, when a RAS export is
 * due and what its file name is, and draws a text progress meter. start_output_schedule must run
 * first to set the three reference times. After that, each due output moves its reference forward
 * by one interval instead of setting it to the current time.
 */
#include "run/output_schedule.hpp"

#include <algorithm>
#include <cmath>

#include "model/bc_interp.hpp"
#include "support/fortran_format.hpp"

namespace zephra {

namespace {

// Longest time-series interval (hours).
constexpr double kMaxSeriesInterval = 24.0;

}  // namespace

void start_output_schedule(OutputSchedule& s, double tt) {
    s.last_out1 = tt;
    s.last_ts = tt;
    s.last_plot = tt;
}

OutputsDue periodic_outputs_due(OutputSchedule& s, double tt, double out_int1, double out_int2,
                                std::int32_t& out_done) {
    OutputsDue due;
    // Once results are due, out_done becomes 1, so in that same call the series and plot checks
    // below are never due.
    if (tt - s.last_out1 > out_int1 - time_slack && out_done == 0) {
        out_done = 1;
        due.results = true;
        // Adding the interval keeps output times on a fixed grid even when steps overshoot it.
        s.last_out1 += out_int1;
    }
    // The series interval is capped at 24 hours; out_int2 of 48 gives 24.
    const double ts_interval = std::min(kMaxSeriesInterval, out_int2);
    if (tt - s.last_ts - ts_interval > -time_slack && out_done == 0) {
        due.series = true;
        s.last_ts += ts_interval;
    }
    if (tt - out_int2 - s.last_plot > -time_slack && out_done == 0) {
        due.plots = true;
        s.last_plot += out_int2;
    }
    return due;
}

bool results_due_after_step(const OutputSchedule& s, double tt, double dt, double out_int1) {
    return tt + dt - s.last_out1 > out_int1 - time_slack;
}

bool ras_export_due(int k, int n_ras_times, const FFixed<double, 15>& ras_times, double tt) {
    // k counts the exports done so far. ras_times is 1-based, so the next export time is
    // ras_times(k+1), and there are at most 15 exports.
    return k < n_ras_times && k < 15 && tt > ras_times(k + 1) - time_slack;
}

std::string ras_file_name(std::string_view ras_name, int k) {
    const auto first = ras_name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = ras_name.find_last_not_of(' ');
    // A name of "plan" with k = 3 gives "plan.g03". A name of all blanks gives an empty string.
    return std::string(ras_name.substr(first, last - first + 1)) + fio::format("('.g',i2.2)", k);
}

const char* const ProgressMeter::header[3] = {
    "--------------------------------------------------------------------------------",
    "                               PROGRESS METER                                   ",
    "0%               25%                 50%                 75%                100%"};

std::string ProgressMeter::step(double tt, double t_start, double t_end,
                                std::int32_t flow_status) {
    meter_symbol_ = flow_status > 0 ? 'f' : '#';
    std::string out;
    const double period = t_end - t_start;
    if (period == 0.0) return out;  // no period to share out
    const double f = (tt - t_start) / period;
    // Adds one symbol for each full share of the period reached. At f = 0.5, symbols are added
    // while the count divided by width stays at or below one half.
    while (meter_count_ < width && meter_count_ / width <= f) {
        out += meter_symbol_;
        meter_count_ += 1.0;
    }
    return out;
}

std::string ProgressMeter::finish() {
    // Whatever is still missing is filled in the last symbol used, so the meter ends full.
    const int rest = std::max(0, width - static_cast<int>(meter_count_));
    meter_count_ += rest;
    return std::string(static_cast<std::size_t>(rest), meter_symbol_);
}

}  // namespace zephra
