/*
 * Opens and closes the files of one run and drives its time loop. open derives the base name and
 * opens the error file first. It then opens the input, echo, 13 result and restart files, reads
 * the flow and sediment input, interpolates, and creates and begins the TimeLoop. step forwards
 * one step and writes the end report if the run is terminated. close finishes the loop, keeps its
 * output times, releases the model arrays and closes the units.
 */
#include "run/run.hpp"

#include <algorithm>
#include <string>

#include "console/console.hpp"
#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "output/output_mnt.hpp"
#include "run/time_loop.hpp"
#include "sediment_input/read_sed.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/text.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr std::size_t kMsgLen = 500;  // length of the message buffer
constexpr int kInputUnit = 1;
constexpr int kEchoUnit = 2;
constexpr int kErrorUnit = 3;
constexpr int kFirstResultUnit = 21;
constexpr int kRasUnit = 41;
constexpr int kRestartUnit = 42;

// Suffix k goes to unit 21+k, so the rating-curve file (k = 12) is unit 33, which the loop takes
// as out_units_[12].
const char* const kResultSuffixes[13] = {
    "_OUT_Profile.DAT",        "_OUT_XC.DAT",          "_OUT_Volume.DAT",
    "_OUT_MaterialVolume.DAT", "_OUT_MassBalance.DAT", "_OUT_Conc.DAT",
    "_OUT_BedLayer.DAT",       "_OUT_BedFraction.DAT", "_OUT_Porosity.DAT",
    "_OUT_SedimentLoad.DAT",   "_OUT_SedimentCapacity.DAT", "_OUT_TimeSeries.DAT",
    "_OUT_RatingCurves.DAT"};

// A failed open is a level -1 report, with the message padded to kMsgLen.
void open_or_stop(int unit, const std::string& name, UnitMode mode) {
    if (!units().open(unit, name, mode))
        err_sub("main", pad("could not open file: " + name, kMsgLen), -1);
}

}  // namespace

// For example, "case.v2.dat" gives "case.v2", and "case  " gives "case".
std::string base_name_of(std::string_view input_file) {
    const auto dot = input_file.rfind('.');
    if (dot == std::string_view::npos) return trim_right(input_file);
    return std::string(input_file.substr(0, dot));
}

// active_ is declared after scratch_, so it is built on an already constructed scratch_.
Run::Run(int idebug) : idebug_(idebug), active_(scratch_) {}

Run::~Run() = default;

void Run::reset() { scratch_.reset(); }

void Run::open(const std::string& input_file) {
    base_name_ = base_name_of(input_file);
    const std::string err_name = base_name_ + "_ERR.DAT";
    if (!units().open(kErrorUnit, err_name, UnitMode::write))
        err_sub("main", pad("could not open file: " + err_name, kMsgLen), -1);
    err_sub("FIRST TIME", "", 0);

    open_or_stop(kInputUnit, input_file, UnitMode::read);
    open_or_stop(kEchoUnit, base_name_ + "_OUT.DAT", UnitMode::write);
    out_units_.clear();
    // Units 21 to 33 are opened for appending, and out_units_ keeps them in suffix order for the
    // loop and for close.
    for (int k = 0; k < 13; ++k) {
        out_units_.push_back(kFirstResultUnit + k);
        open_or_stop(kFirstResultUnit + k, base_name_ + kResultSuffixes[k], UnitMode::append);
    }
    set_monitor_base_name(base_name_);
    open_or_stop(kRestartUnit, base_name_ + "_solu.wrt", UnitMode::write);
    open_ = true;

    std::int16_t previous = 0, setting = 0;
    cursor(previous, setting, false);

    int lineno = 0;
    bool l_station_first = false;
    // The version is padded to 10 characters, and both readers get the same lineno and
    // l_station_first.
    read_flow(kInputUnit, kEchoUnit, lineno, pad(zephra_version, 10), l_station_first);
    read_sed(kInputUnit, kEchoUnit, lineno, l_station_first);
    units().close(kInputUnit);
    xc_interpolate();

    loop_ = std::make_unique<TimeLoop>(base_name_ + "_HEC_RAS_GEOMETRY", out_units_, kRasUnit,
                                       idebug_);
    loop_->begin();
}

bool Run::step() {
    try {
        // An end of the run still writes the end report, and the rethrow lets the caller see the
        // termination.
        return loop_->step();
    } catch (const RunTerminated&) {
        // An end that wrote no fatal report of its own still gives the
        // reports the run owes.
        write_end_report();
        throw;
    }
}

int Run::close() {
    int status = 0;
    loop_->finish(status);
    // The times are copied before loop_ is released, so output_times still answers after close.
    closed_times_ = loop_->output_times();
    loop_.reset();
    deallocate_arrays();

    // finish sets status to 0, so the line is written unless finish changes that.
    if (status == 0) screen_line(fio::format("(a18)", "NORMAL TERMINATION"));
    units().close(kEchoUnit);
    for (const int u : out_units_) units().close(u);
    units().close(kRasUnit);
    units().close(kRestartUnit);
    open_ = false;
    return status;
}

// Before open, loop_ is null and the zero closed_times_ are returned.
OutputTimes Run::output_times() const { return loop_ ? loop_->output_times() : closed_times_; }

// These read through loop_, so they need a call of open and no call of close yet.
double Run::time() const { return loop_->time(); }
int Run::step_number() const { return loop_->step_number(); }
const FArray<hyd_prop4, 1>& Run::xc_prop() const { return loop_->xc_prop(); }

}  // namespace zephra
