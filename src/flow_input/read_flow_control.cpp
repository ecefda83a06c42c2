// Run-control records of the flow input: the titles, the solution and unit
// switches, the vegetation switch, the time frame, the time-step table, the
// times of the HEC-RAS geometry exports, and the rating-curve stations read
// at the head of each river's block.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "flow_input/commchk.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "flow_input/value_check.hpp"
#include "model/bc_interp.hpp"
#include "model/cal_functions.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr std::string_view kTag = "read_flow";

// Values echoed on a record's own line; further values go on continuation
// lines, the same number per line, in the columns of the first line.
constexpr std::size_t kEchoPerLine = 50;

// Largest item count of a YCP line: the station and 59 flows.
constexpr int kMaxYcpItems = 60;

// Largest number of HEC-RAS export times.
constexpr int kMaxRasTimes = 15;

// Writes the values beyond the first kEchoPerLine, kEchoPerLine per line,
// by the continuation format.
template <class T>
void echo_rest(const RecordReader& rd, std::string_view fmt, std::span<const T> values) {
    for (std::size_t k = kEchoPerLine; k < values.size(); k += kEchoPerLine) {
        const auto part = values.subspan(k, std::min(kEchoPerLine, values.size() - k));
        units().write(rd.unit_echo(), fmt, part);
    }
}

template <class T>
std::span<const T> head(const std::vector<T>& v) {
    return std::span<const T>(v).first(std::min(kEchoPerLine, v.size()));
}

// True when slot i holds a section in the numbering that holds after the
// cross-section interpolation: each river covers its sections as read plus
// those to be interpolated, and one spare slot follows it.
bool is_section_slot(int i, const FlowInput& fi) {
    const ModelState& s = state();
    if (s.nriv < 1) return false;
    int first = s.locriv(1);
    for (int r = 1; r <= s.nriv; ++r) {
        const int n = s.nsta(r) + fi.ni_per_river(r);
        if (i >= first && i <= first + n - 1) return true;
        first += n + 1;
    }
    return false;
}

// YSL: solution method, sediment routing, tolerances, units and point order.
void read_switches(RecordReader& rd, FlowInput& fi) {
    ModelState& s = state();
    rd.mandatory("YSL", 8);
    int units_switch = 0, station_first = 0, map_metres = 0;
    rd.items(s.isolve, s.sed_method, s.conv_tol, s.theta, s.xfactor, units_switch, station_first,
             map_metres);
    rd.echo("2i12,e12.2,2f12.2,3i12", s.isolve, s.sed_method, s.conv_tol, s.theta,
                s.xfactor, units_switch, station_first, map_metres);

    if (s.isolve < 1 || s.isolve > 8) {
        err_sub(kTag, "Improper choice for ISOLVE, ISOLVE = ", -1, 1, s.isolve);
    }
    check_values(rd, "YSL",
                 {double(s.isolve), double(s.sed_method), s.conv_tol, s.theta, s.xfactor,
                  double(units_switch), double(station_first), double(map_metres)});
    s.l_unsteady = s.isolve >= 2;
    s.l_si_units = units_switch != 0;
    fi.l_station_first = station_first != 0;
    s.l_ysl8 = map_metres != 0;
    if (s.theta > 0.5) s.l_theta = true;

    if (s.l_si_units) {
        s.grav = 9.81;
        s.gamma_w = 9810.0;
        s.manning_k = 1.0;
        s.gamma_dep = 15579.6;
        s.ton_rate = 0.11354166666666667;  // 9810 N per metric ton over 86400 s
    } else {
        s.grav = 32.2;
        s.gamma_w = 62.4269;
        s.manning_k = 1.486;
        s.gamma_dep = 99.259;
        s.ton_rate = 0.0231481481;  // 2000 lb over 86400 s, as a rounded literal
    }
    s.rho_water = s.gamma_w / s.grav;
    s.sqrt2g = std::sqrt(s.grav + s.grav);
}

// VEG (optional): vegetation switch.  Without the record the value of the
// counting pass stays.
void read_vegetation(RecordReader& rd) {
    ModelState& s = state();
    if (!rd.optional("VEG")) return;
    data_err_num("VEG", 1, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
    rd.items(s.veg_switch);
    rd.echo("i4", s.veg_switch);
}

// YTM: time frame and start date.
void read_time_frame(RecordReader& rd) {
    ModelState& s = state();
    rd.mandatory("YTM", 9);
    int year = 0, month = 0, day = 0;
    fio::ListReader in(rd.data(), fio::RealValues::finite);
    in.read(s.t_end);
    in.read(s.hotstart_flag);
    in.read(s.ytm_r3);
    in.read(s.t_start);
    in.read(s.out_mode);
    in.read(year);
    in.read(month);
    in.read(day);
    const bool date_read = in.status() == 0;
    in.read(s.start_hour);
    // The date is converted as soon as it is read, so a year 0 is reported
    // before an unreadable hour; a date that could not be read is not
    // converted and the unreadable item is reported instead.
    if (date_read) s.start_julday = julday(month, day, year);
    if (in.status() != 0) rd.fail();
    rd.echo("e12.2,i12,2e12.2,4i7,e12.2", s.t_end, s.hotstart_flag, s.ytm_r3, s.t_start,
                s.out_mode, year, month, day, s.start_hour);
    check_values(rd, "YTM",
                 {s.t_end, double(s.hotstart_flag), s.ytm_r3, s.t_start, double(s.out_mode),
                  double(year), double(month), double(day), s.start_hour});
}

// Largest number of time steps a run may take.
constexpr double kMaxSteps = 1e9;

// Refuses a time frame and time-step table that would not let the run end:
// a step that, added to the model time, leaves it unchanged, or more steps
// than kMaxSteps.  The steps are counted from the table as the time loop
// looks it up (step rows, or straight lines between rows for unsteady
// flow), over the pieces of the run between table rows.
void check_run_length(const std::vector<int>& row_lines) {
    const ModelState& s = state();
    const int n = s.nydt;
    const bool linear = s.isolve >= 2;
    const double t0 = s.t_start, t1 = std::max(s.t_start, s.t_end);
    const double big = std::max(std::abs(s.t_start), std::abs(s.t_end));
    auto dt_at = [&](double t) {
        return time_interp(s.dth_dt.data(), s.dth.data(), t, n, s.isolve);
    };
    double steps = 1.0;  // the first step is always made
    double smallest = dt_at(t0);
    int smallest_row = 1;
    auto piece = [&](double a, double b, double da, double db, int row) {
        if (!(b > a)) return;
        if (std::min(da, db) < smallest) {
            smallest = std::min(da, db);
            smallest_row = row;
        }
        const double len = b - a;
        if (!linear || std::abs(db - da) <= 1e-9 * std::max(da, db))
            steps += len / std::min(da, db);
        else
            steps += len * std::log(db / da) / (db - da);
    };
    // Pieces: before the first row, between rows, after the last row.
    double a = t0;
    for (int k = 1; k <= n && a < t1; ++k) {
        const double edge = std::min(s.dth(k), t1);
        if (edge > a) {
            piece(a, edge, dt_at(a), linear ? dt_at(edge) : dt_at(a), std::max(k - 1, 1));
            a = edge;
        }
    }
    if (a < t1) piece(a, t1, dt_at(a), dt_at(a), n);

    if (!(steps <= kMaxSteps)) {
        err_sub(kTag,
                "ERROR: the run would take more than 1e9 time steps (records YTM and YDT), "
                "number of steps =",
                -1, 1, steps);
    }
    if (big + smallest == big) {
        err_sub(kTag,
                fio::format("(a,i0,a)", "ERROR: time step too small to advance the model time, "
                            "record YDT in line ", row_lines[std::size_t(smallest_row - 1)],
                            "; time, time step ="),
                -1, 2, big, smallest);
    }
}

// YDT rows (at least one): the time-step table and the plotted sections.
void read_time_steps(RecordReader& rd, const FlowInput& fi) {
    ModelState& s = state();
    s.nydt = 0;
    s.nplot_xs = -99;
    std::vector<int> row_lines;
    while (rd.optional("YDT")) {
        const int n = rd.nitems() - 4;
        if (s.nplot_xs >= 0 && n != s.nplot_xs) {
            err_sub(kTag, "Expecting same number of plotted cross sections for every YDT record",
                    -1);
        }
        if (n > s.nxc) {
            err_sub(kTag,
                    "ERROR: more plotted cross sections in record YDT than cross-section "
                    "slots, line:",
                    -1, 1, rd.lineno());
        }
        s.nplot_xs = n;
        const int row = ++s.nydt;
        row_lines.push_back(rd.lineno());

        fio::ListReader in(rd.data(), fio::RealValues::finite);
        in.read(s.dth(row));
        in.read(s.dth_dt(row));
        in.read(s.dth_out1(row));
        in.read(s.dth_out2(row));
        std::vector<int> plotted;
        for (int k = 1; k <= n; ++k) {
            in.read(s.dth_xs(k, row));
            plotted.push_back(s.dth_xs(k, row));
        }
        if (in.status() != 0) rd.fail();

        // A step that is not positive would never let the model time advance.
        if (!(s.dth_dt(row) > 0.0)) {
            err_sub(kTag, "ERROR: time step of record YDT must be positive, line:", -1, 1,
                    rd.lineno());
        }
        for (const int i : plotted) {
            if (!is_section_slot(i, fi)) {
                err_sub(kTag, "Plotting xc does not exist in YDT record, i =", -1, 1, i);
            }
        }

        rd.echo("4g12.2,50i12", s.dth(row), s.dth_dt(row), s.dth_out1(row), s.dth_out2(row),
                    head(plotted));
        echo_rest(rd, "(63x,50i12)", std::span<const int>(plotted));
        const double steps[] = {s.dth(row), s.dth_dt(row), s.dth_out1(row), s.dth_out2(row)};
        check_values(rd, "YDT", steps, InputFile::main, 1, rd.nitems());
        if (row > 1) check_row_order(rd, "YDT", 1, s.dth(row - 1), s.dth(row));
    }
    if (s.nydt == 0) rd.fail_stepped_back();
    check_run_length(row_lines);
}

// YRS rows (optional): times of the HEC-RAS geometry exports; the last row
// counts.  Without a row there is one export at the end time.
void read_ras_times(RecordReader& rd) {
    ModelState& s = state();
    s.ras_times.fill(0.0);
    s.n_ras_times = 1;
    s.ras_times(1) = s.t_end;
    while (rd.optional("YRS")) {
        s.n_ras_times = rd.nitems();
        if (s.n_ras_times > kMaxRasTimes) {
            err_sub(kTag, "too many output times requested for HEC-RAS output", -1);
        }
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        std::vector<double> times;
        for (int k = 1; k <= s.n_ras_times; ++k) {
            in.read(s.ras_times(k));
            times.push_back(s.ras_times(k));
        }
        if (in.status() != 0) rd.fail();
        rd.echo("15e13.4", times);
    }
}

}  // namespace

void read_titles(RecordReader& rd) {
    while (rd.optional("YTT")) {
        units().write(rd.unit_echo(), "(i5,3x,a)", rd.lineno(), rd.line());
    }
}

void read_run_control(RecordReader& rd, FlowInput& fi) {
    read_switches(rd, fi);
    read_vegetation(rd);
    read_time_frame(rd);
    read_time_steps(rd, fi);
    read_ras_times(rd);
}

void read_rating_points(RecordReader& rd, int r) {
    ModelState& s = state();
    s.num_station_rating_curve(r) = 0;
    s.num_flows_rating_curve(r) = 0;

    // Every YCP line of the input must give as many flows as the one before
    // it, over all rivers: the last one read is that of the latest earlier
    // river with stations.
    bool have_previous = false;
    int previous = 0;
    for (int q = r - 1; q >= 1; --q) {
        if (s.num_station_rating_curve(q) > 0) {
            have_previous = true;
            previous = s.num_flows_rating_curve(q);
            break;
        }
    }

    int k = 0;
    while (rd.optional("YCP")) {
        ++k;
        if (k > s.nxc) {
            err_sub(kTag,
                    "ERROR: more YCP records for one river than cross-section slots, line:", -1, 1,
                    rd.lineno());
        }
        s.num_station_rating_curve(r) = k;
        const int n = rd.nitems() - 1;
        s.num_flows_rating_curve(r) = n;
        if (have_previous && n != previous) {
            err_sub(kTag, "number of flows in rating curve in record YCP is not consistent", -1);
        }
        have_previous = true;
        previous = n;
        if (rd.nitems() > kMaxYcpItems) {
            err_sub(kTag, "too many flows requested in record YCP", -1);
        }

        fio::ListReader in(rd.data(), fio::RealValues::finite);
        in.read(s.rating_curve_station(k, r));
        std::vector<double> values{s.rating_curve_station(k, r)};
        for (int f = 1; f <= n; ++f) {
            in.read(s.rating_curve_flows(k, f, r));
            values.push_back(s.rating_curve_flows(k, f, r));
        }
        if (in.status() != 0) rd.fail();

        rd.echo("50e12.4", head(values));
        echo_rest(rd, "(15x,50e12.4)", std::span<const double>(values));
    }
}

}  // namespace zephra
