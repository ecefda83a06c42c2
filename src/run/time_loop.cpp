#include "run/time_loop.hpp"

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bed/base_level.hpp"
#include "console/console.hpp"
#include "groundwater/groundwater.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/steady_flow.hpp"
#include "hydraulics/unsteady_drying.hpp"
#include "hydraulics/unsteady_flow.hpp"
#include "output/output_mnt.hpp"
#include "output/output_xc_veg.hpp"
#include "output/outputras_veg.hpp"
#include "output/outputt_veg.hpp"
#include "output/result_files.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "run/output_schedule.hpp"
#include "run/rating_curves.hpp"
#include "run/sediment_sub_steps.hpp"
#include "run/state_check.hpp"
#include "sediment/sed_step.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"
#include "vegetation/veg_kavu.hpp"

namespace zephra {

// Arrays the loop owns for the whole run.
struct LoopArrays {
    FArray<hyd_prop4, 1> xc_prop;   // hydraulic properties of the current step
    FArray<hyd_prop4, 1> pxc_prop;  // those of the previous step
    FArray<double, 2> z_gw;         // (maxpts, nxc)
    FArray<double, 2> z_cap;        // (maxpts, nxc)
    FArray<double, 2> velk;         // (maxpts, nxc)
    FArray<std::int32_t, 1> gw_zone;
    FArray<std::int32_t, 1> plot_xs;
    FArray<double, 1> sed_mom1;
    FArray<double, 1> sed_mom2;
    FArray<std::int32_t, 1> xs_row;  // one row of the plotted-section table
};

namespace {

// Adds the processor time of its scope to a total (seconds): the work
// itself, whatever else the machine is doing.
class Stopwatch {
public:
    explicit Stopwatch(double& total) : total_(total), start_(std::clock()) {}
    ~Stopwatch() { total_ += double(std::clock() - start_) / CLOCKS_PER_SEC; }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    double& total_;
    std::clock_t start_;
};

constexpr int kMaxIterations = 60;        // iteration limit of the flow solvers
constexpr std::int32_t istep0 = 0;       // step number of the initial outputs


// Creates the loop's arrays.  A failure is reported as a warning naming the
// arrays; the loop cannot go on without them, so the run then ends.
void allocate_loop_arrays(LoopArrays& a, const ModelState& s) {
    const int nxc = std::max(s.nxc, 0);
    const int maxpts = std::max(s.maxpts, 0);
    bool failed = false;
    auto attempt = [&](const char* text, auto&& alloc) {
        try {
            alloc();
        } catch (const std::bad_alloc&) {
            err_sub("Time_loop", text, 0);
            failed = true;
        }
    };
    attempt("ERROR allocating memory for xc_prop,pxc_prop array", [&] {
        a.xc_prop.allocate(nxc);
        a.pxc_prop.allocate(nxc);
    });
    attempt("ERROR allocating memory for z_gw array", [&] { a.z_gw.allocate(maxpts, nxc); });
    attempt("ERROR allocating memory for z_cap array", [&] { a.z_cap.allocate(maxpts, nxc); });
    attempt("ERROR allocating memory for velk array", [&] { a.velk.allocate(maxpts, nxc); });
    attempt("ERROR allocating memory for gw_zone array", [&] {
        a.gw_zone.allocate(nxc);
        a.plot_xs.allocate(std::max(nxc, s.nplot_xs));
        a.sed_mom1.allocate(nxc);
        a.sed_mom2.allocate(nxc);
        a.xs_row.allocate(std::max(s.maxnts, 1));
    });
    if (failed) err_sub("time_loop", "the time loop cannot go on without its arrays", -1);
}

// Copies the elements of `from` into `to` (same extents after allocation).
template <class T, int R>
void copy_into(FArray<T, R>& to, const FArray<T, R>& from) {
    if (to.allocated() && to.size() == from.size())
        std::copy(from.begin(), from.end(), to.begin());
    else
        to = from;
}

}  // namespace

TimeLoop::TimeLoop(std::string ras_name, std::vector<int> out_units, int ras_unit, int idebug)
    : ras_name_(std::move(ras_name)), out_units_(std::move(out_units)), ras_unit_(ras_unit),
      idebug_(idebug) {}

namespace {
// What a run owes at any end of it, once: the withdrawals its rivers could
// not meet, then the water the unsteady steps made where rivers ran dry.
void report_run_owed() {
    const ModelState& s = state();
    report_withdrawals_not_met(s.nkqf, s.nriv, s.l_si_units);
    report_water_made(s.xc, s.locriv, s.nriv, s.l_si_units);
}
}  // namespace

TimeLoop::~TimeLoop() { set_end_report(nullptr); }

void TimeLoop::begin() {
    ModelState& s = state();
    set_end_report(report_run_owed);

    a_ = std::make_unique<LoopArrays>();
    rc_ = std::make_unique<RatingCurveArrays>();
    allocate_loop_arrays(*a_, s);
    allocate_rating_arrays(*rc_);

    istep_ = istep0;
    s.sed_first = 0;
    s.tox_first = 0;
    gw_first_ = veg_first_ = bl_state_ = 0;
    ras_count_ = 0;
    first_done_ = false;
    a_->sed_mom1.fill(0.0);
    a_->sed_mom2.fill(0.0);

    for (const char* line : ProgressMeter::header) screen_line(line);
    if (s.vol_water.allocated()) s.vol_water.fill(0.0);
    meter_ = ProgressMeter{};

    if (s.hotstart_flag == 1) {
        err_sub("time_loop", "no hotstart available ", -1);
    } else {
        for (const int u : out_units_) units().rewind(u);
    }
    rating_unit_ = out_units_.size() >= 13 ? out_units_[12] : 33;

    schedule_ = OutputSchedule{};
    tt_ = s.t_start;
    dt_ = 0.0;
    flow_status_ = 0;
    ended_ = false;
}

std::int32_t TimeLoop::sediment_sub_steps(double dt, int idebug) {
    ModelState& s = state();
    LoopArrays& a = *a_;
    // Only the unsteady routing can fail; the state is saved for it so that
    // a failed step can be repeated.
    if (s.sed_method >= 2) save_sediment_state();
    return run_sediment_sub_steps(
        s.n_sed_sub, dt, tt_,
        [&](double dts) {
            std::int32_t sed_status = 0;
            ssolve(a.sed_mom1, a.sed_mom2, a.xc_prop, a.pxc_prop, dts, tt_, istep_, sed_status,
                   idebug, 0);
            state().sed_first = -1;
            return sed_status;
        },
        restore_sediment_state);
}

bool TimeLoop::step() {
    // Result lines written a second ago or more reach their files.
    units().flush_due();
    ModelState& s = state();
    LoopArrays& a = *a_;
    const int idebug = idebug_;
    const std::span<const int> out_units(out_units_);
    const int ras_unit = ras_unit_;
    double& tt = tt_;
    double& dt = dt_;
    std::int32_t& istep = istep_;
    std::int32_t& flow_status = flow_status_;
    std::int32_t out_done = 0;

    // The step's values from the time-step table.
    dt = time_interp(s.dth_dt.data(), s.dth.data(), tt, s.nydt, s.isolve);
    const double out_int1 = time_interp(s.dth_out1.data(), s.dth.data(), tt, s.nydt, 1);
    const double out_int2 = time_interp(s.dth_out2.data(), s.dth.data(), tt, s.nydt, 1);
    const double t_row = time_lookup_point(tt, 1);  // the plotted sections, a step table
    for (int i = 1; i <= s.nplot_xs; ++i) {
        for (int row = 1; row <= s.nydt; ++row) a.xs_row(row) = s.dth_xs(i, row);
        a.plot_xs(i) = ibc_interp(a.xs_row.data(), s.dth.data(), t_row, s.nydt);
    }

    // The initial state, once.
    if (!first_done_) {
        steady_flow_of_state(a.xc_prop, 0, tt, flow_status, idebug, kMaxIterations);
        check_state_finite(a.xc_prop, "initial flow", 0, tt);
        // An unsteady run's outlet slots carry their rivers' outflow, and
        // the result files report it from the start: the steady profile's
        // is its last section's discharge.
        if (s.isolve >= 2 && s.isolve <= 4)
            for (int r = 1; r <= s.nriv; ++r) {
                const int l = s.locriv(r) + s.nsta(r) - 1;
                a.xc_prop(l + 1)(4).q = a.xc_prop(l)(4).q;
            }
        first_done_ = true;
    }

    // The initial outputs on the first pass.
    if (istep == istep0) {
        out_done = 1;
        // The time series is written first, and shows the main-channel
        // bed that the result writer keeps: make it current now.
        update_zba(a.xc_prop);
        {
            Stopwatch sw(out_times_.results);
            output_xc_veg(istep0, istep, tt, dt, out_units, ras_unit, a.xc_prop, a.plot_xs,
                          out_done, idebug);
            outputt_veg(a.z_gw, istep0, istep, tt, dt, out_units, ras_unit, a.xc_prop, a.plot_xs,
                        out_done, idebug);
        }
        {
            Stopwatch sw(out_times_.monitor);
            output_mnt(a.z_gw, istep0, istep, tt, dt, a.xc_prop, s.bed_rock, a.plot_xs, out_done,
                       idebug);
        }
        start_output_schedule(schedule_, tt);
        write_rating_header(rating_unit_);
    }

    // Rating curves before a step at whose end the result files are due.
    if (istep == istep0 || results_due_after_step(schedule_, tt, dt, out_int1))
        rating_curves(*rc_, a.xc_prop, tt, rating_unit_, idebug);

    ++istep;
    copy_into(s.pconc, s.conc);
    copy_into(a.pxc_prop, a.xc_prop);

    // The flow solution of the step.
    std::int32_t sed_status = 0;
    switch (s.isolve) {
        case 0:
        case 1:
            steady_flow_of_state(a.xc_prop, istep, tt, flow_status, idebug, kMaxIterations);
            break;
        case 2:
        case 3:
        case 4:
            unsteady_flow_of_state(a.sed_mom1, a.sed_mom2, a.xc_prop, a.pxc_prop, istep, tt, dt,
                                   flow_status, idebug, kMaxIterations);
            break;
        default:
            err_sub("time_loop",
                    fio::format("(a,i0,a)", "flow solution method: ", s.isolve,
                                " not available, exiting..."),
                    -1);
    }
    check_state_finite(a.xc_prop, "flow", istep, tt);

    // Water volume through each section.
    for (int i = 1; i <= s.nxc; ++i) s.vol_water(i) += 3600.0 * dt * a.xc_prop(i)(4).q;
    take_withdrawals_not_met(tt, dt);

    if (flow_status == 1) {
        err_sub("time_loop", "nonfatal fluid failure-- sediment transport skipped at time:tt = ", 0,
                1, tt);
    } else if (flow_status == 2) {
        err_sub("time_loop", "fatal fluid failure, tt=", -1, 1, tt);
    } else if (flow_status == 0 && s.sed_method > 0 && s.n_sed_sub > 0) {
        sed_status = sediment_sub_steps(dt, idebug);
        check_state_finite(a.xc_prop, "sediment step", istep, tt);
    }

    // Groundwater and vegetation.
    const int combined = flow_status + sed_status;
    if ((combined == 0 || combined == -1) && s.veg_switch > 0) {
        for (int i = 1; i <= s.nxc; ++i) {
            const double v = flow_status == 0 ? a.xc_prop(i)(4).vel : 0.0;
            for (int j = 1; j <= s.maxpts; ++j) a.velk(j, i) = v;
        }
        ground_water(s.l_si_units, gw_first_, s.nriv, s.nsta, s.npt, s.locriv, s.xc, a.xc_prop, tt,
                     s.crosloc, s.bottom, s.wpm, s.dry, a.z_gw, a.z_cap, a.gw_zone);
        MAIN_VEG_KAVU(s.l_si_units, veg_first_, s.nriv, s.nxc, s.maxpts, s.nsta, s.npt, s.locriv,
                      s.loc_rr, s.sect_rr, s.num_rr, tt, s.start_julday, s.start_hour, s.xc,
                      a.xc_prop, s.crosloc, s.bottom, s.rr, s.wpm, a.velk, a.z_gw, a.z_cap,
                      a.gw_zone, s.x_gis, s.y_gis, a.plot_xs, s.nplot_xs);
    }

    base_level_of_state(bl_state_, tt);

    screen_write(meter_.step(tt, s.t_start, s.t_end, flow_status));

    // End of the step: the outputs that are due.
    tt += dt;
    const OutputsDue due = periodic_outputs_due(schedule_, tt, out_int1, out_int2, out_done);
    if (due.results) {
        Stopwatch sw(out_times_.results);
        outputt_veg(a.z_gw, istep0, istep, tt, dt, out_units, ras_unit, a.xc_prop, a.plot_xs, 1,
                    idebug);
    }
    if (due.series) {
        Stopwatch sw(out_times_.results);
        output_xc_veg(istep0, istep, tt, dt, out_units, ras_unit, a.xc_prop, a.plot_xs, 0, idebug);
    }
    if (due.plots) {
        Stopwatch sw(out_times_.monitor);
        output_mnt(a.z_gw, istep0, istep, tt, dt, a.xc_prop, s.bed_rock, a.plot_xs, 0, idebug);
    }

    if (ras_export_due(ras_count_, s.n_ras_times, s.ras_times, tt)) {
        ++ras_count_;
        const std::string name = ras_file_name(ras_name_, ras_count_);
        if (name.empty()) err_sub("time_loop", "could not create HEC_RAS geometry file", -1);
        if (!units().open(ras_unit, name, UnitMode::write))
            err_sub("time_loop", "could not open HEC_RAS geometry file", -1);
        Stopwatch sw(out_times_.results);
        outputras_veg(tt, ras_unit, idebug);
        units().close(ras_unit);
    }

    ended_ = tt > s.t_end - time_slack;
    return !ended_;
}

void TimeLoop::finish(int& status) {
    ModelState& s = state();
    LoopArrays& a = *a_;
    const std::span<const int> out_units(out_units_);
    status = 0;
    const std::int32_t out_done = 1;
    {
        Stopwatch sw(out_times_.monitor);
        output_mnt(a.z_gw, istep0, istep_, tt_, dt_, a.xc_prop, s.bed_rock, a.plot_xs, out_done,
                   idebug_);
    }
    {
        Stopwatch sw(out_times_.results);
        outputt_veg(a.z_gw, istep0, istep_, tt_, dt_, out_units, ras_unit_, a.xc_prop, a.plot_xs,
                    out_done, idebug_);
        output_xc_veg(istep0, istep_, tt_, dt_, out_units, ras_unit_, a.xc_prop, a.plot_xs,
                      out_done, idebug_);
    }
    screen_write(meter_.finish());
    screen_line("");
    write_end_report();
}

const FArray<hyd_prop4, 1>& TimeLoop::xc_prop() const { return a_->xc_prop; }

void time_loop(const std::string& /*hot_read_name*/, const std::string& ras_name,
               int /*unit_echo*/, std::span<const int> out_units, int n_out_units, int ras_unit,
               int /*hot_unit*/, int& status, int idebug) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(n_out_units, 0)),
                                                out_units.size());
    TimeLoop loop(ras_name, std::vector<int>(out_units.begin(), out_units.begin() + n), ras_unit,
                  idebug);
    loop.begin();
    while (loop.step()) {
    }
    loop.finish(status);
}

}  // namespace zephra
