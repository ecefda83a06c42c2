// The time loop of a run: from t_start to t_end, one pass per time step.
//
// Each step looks up its time step and output intervals in the time-step
// table, solves the flow (the first step also computes the initial steady
// state, writes the initial outputs and the rating-curve header), routes the
// sediment in sub-steps, runs the groundwater model and the vegetation
// library, applies the base-level change, advances the progress meter and
// the time, and writes the results, time series, plots and HEC-RAS
// geometry files that are due.  At the end the final outputs are written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/hyd_prop.hpp"
#include "run/output_schedule.hpp"
#include "run/run.hpp"

namespace zephra {

struct LoopArrays;
struct RatingCurveArrays;

// The loop's own state from step to step: its arrays (hydraulic properties
// of the current and previous step, groundwater results, plotted sections),
// the output schedule, the progress meter and the clock of the run.
class TimeLoop {
public:
    // ras_name: the base name of the run followed by "_HEC_RAS_GEOMETRY".
    // out_units: the result units; the 13th is the rating-curve file.
    // ras_unit: the unit of the HEC-RAS files, opened and closed per export.
    TimeLoop(std::string ras_name, std::vector<int> out_units, int ras_unit, int idebug);
    ~TimeLoop();
    TimeLoop(const TimeLoop&) = delete;
    TimeLoop& operator=(const TimeLoop&) = delete;

    // Sizes the loop's arrays, shows the meter's head and rewinds the
    // result files.
    void begin();
    // One time step (the first also solves the initial state and writes the
    // initial outputs).  False once the end time is reached.
    bool step();
    // The final outputs; status 0.
    void finish(int& status);

    double time() const { return tt_; }
    std::int32_t step_number() const { return istep_; }
    const FArray<hyd_prop4, 1>& xc_prop() const;
    const OutputTimes& output_times() const { return out_times_; }

private:
    // The sediment sub-steps of a flow step of dt hours; the sediment
    // status of the step.
    std::int32_t sediment_sub_steps(double dt, int idebug);

    std::string ras_name_;
    std::vector<int> out_units_;
    int ras_unit_;
    int idebug_;
    int rating_unit_ = 33;
    std::unique_ptr<LoopArrays> a_;
    std::unique_ptr<RatingCurveArrays> rc_;
    OutputSchedule schedule_;
    ProgressMeter meter_;
    double tt_ = 0.0;
    double dt_ = 0.0;
    std::int32_t istep_ = 0;
    std::int32_t flow_status_ = 0;
    std::int32_t gw_first_ = 0, veg_first_ = 0, bl_state_ = 0;
    int ras_count_ = 0;
    bool first_done_ = false;
    bool ended_ = false;
    OutputTimes out_times_;
};

// The whole loop at once: begin, every step, finish.

// hot_read_name and hot_unit are not used (hot starts are refused).
// ras_name: the base name of the run followed by "_HEC_RAS_GEOMETRY".
// out_units: the n_out_units (13) result units; element 12 (the 13th) is the
// rating-curve file.  ras_unit: the unit of the HEC-RAS files (41), opened
// and closed here per export.  status: 0 when the loop returns.  Every
// failure ends the run through err_sub.
void time_loop(const std::string& hot_read_name, const std::string& ras_name, int unit_echo,
               std::span<const int> out_units, int n_out_units, int ras_unit, int hot_unit,
               int& status, int idebug);

}  // namespace zephra
