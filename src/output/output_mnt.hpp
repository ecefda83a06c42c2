// The run monitor: one profile window per river, one window per plotted
// cross section and three status lines in the first river's profile window.
// Each window is a canvas of the console layer (console/canvas.hpp); every
// redraw writes each window as a PNG image in the working directory, named
// by the run's base name and a suffix per window:
//   <base>_MONITOR_Profile.png, <base>_MONITOR_Profile_<r>.png (river r > 1)
//   <base>_MONITOR_XS_<j>.png (plot window j)
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"

namespace zephra {

// Sets up the windows at the first call (istep == istep0), then redraws every
// plot window, every profile window and the status lines, and writes the
// images; but a call within the refresh interval of the set-up or of the
// last redraw draws nothing, except at the run's end (a later call with
// out_flag set), which always redraws.  z_gw is maxpts x nxc; xc_prop,
// bed_rock and plot_xs have one entry per section slot (plot_xs entries 1
// to nplot_xs are read).  idebug completes the common argument list of the
// output routines and is not read.
void output_mnt(const FArray<double, 2>& z_gw, std::int32_t istep0, std::int32_t istep, double tt,
                double dt, const FArray<hyd_prop4, 1>& xc_prop,
                const FArray<bed_rock_type, 1>& bed_rock, const FArray<std::int32_t, 1>& plot_xs,
                std::int32_t out_flag, std::int32_t idebug);

// Least wall-clock time between the set-up or a redraw and the next
// redraw, in seconds (1 by default; 0 redraws at every call).
void set_monitor_refresh(double seconds);

// Base name of the run, which starts the image names.  Without it the
// images are named from the echo file's name (unit 2, "<base>_OUT.DAT"),
// else from "ZEPHRA".
void set_monitor_base_name(const std::string& base_name);

// Draws cross section isec into the active window (plot range xmin..xmax,
// ymin..ymax; window size w x h pixels): legend on the right, areas, beds,
// bedrock, water or groundwater line, bank points and water surface.
void plotxc(const FArray<double, 2>& z_gw, const FArray<hyd_prop4, 1>& xc_prop, double xmin,
            double ymin, double xmax, double ymax, std::int16_t w, std::int16_t h,
            std::int32_t isec);

// The three status lines (80 characters each): computation time in
// minutes, time step number and time step, simulated time of t_end.
std::array<std::string, 3> monitor_status_lines(double minutes, std::int32_t istep, double dt, double tt,
                                                double t_end);

}  // namespace zephra
