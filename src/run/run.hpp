// The owner of one run: its files, the model state it reads, the time loop
// and every run-scoped work area.
//
//   Run run;
//   run.open("case.dat");        // run files, input, interpolation, loop set-up
//   while (run.step()) {}        // one time step per call
//   run.close();                 // final outputs, release, NORMAL TERMINATION
//
// A fatal report anywhere ends the run by the termination exception; the
// destructor then forgets the run's work areas, and the caller closes the
// units.  A second Run in the same process starts clean.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/hyd_prop.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

// The program's version, as the banner and the echo file show it.
inline constexpr std::string_view zephra_version = "4.0.1";

class TimeLoop;

// Processor seconds a run spent writing its outputs: the monitor images,
// and the formatted results (result files, time series, HEC-RAS geometry).
struct OutputTimes {
    double monitor = 0.0;
    double results = 0.0;
};

class Run {
public:
    explicit Run(int idebug = 0);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Opens the error file, the input, the echo and the result files of
    // input_file (a file of the working directory or a path), reads the flow
    // and sediment input, interpolates the sections and sets up the loop.
    void open(const std::string& input_file);
    // One time step; false once the end time is reached.
    bool step();
    // The final outputs, release of the model state, "NORMAL TERMINATION" and
    // the closing of the echo and result files.  Returns the loop's status.
    int close();

    double time() const;
    int step_number() const;
    const FArray<hyd_prop4, 1>& xc_prop() const;
    const std::string& base_name() const { return base_name_; }
    // Time spent in the outputs so far (after close: in the whole run).
    OutputTimes output_times() const;

    // Forgets every run-scoped work area (solver storage, search scratch,
    // warnings given once, output and monitor state).
    void reset();

private:
    int idebug_;
    RunScratch scratch_;
    ActiveRunScratch active_;
    std::string base_name_;
    std::vector<int> out_units_;
    std::unique_ptr<TimeLoop> loop_;
    OutputTimes closed_times_;
    bool open_ = false;
};

// Base name of the run's files: the name up to, not including, its last
// "."; without a "." the whole name without trailing blanks.
std::string base_name_of(std::string_view input_file);

}  // namespace zephra
