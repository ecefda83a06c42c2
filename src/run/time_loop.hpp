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

#include <span>
#include <string>

namespace zephra {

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
