// Fuzz targets of the input path: one input file is read (flow and geometry
// records, sediment records, section interpolation) as the program reads
// it, but in this process and in a scratch folder.  Built with
// ZEPHRA_FUZZ_FIRST_STEP (fuzz_first_step) the input is also run for its
// first step, results written; without it (fuzz_reader) the reading alone,
// many times faster, is fuzzed.
//
// A fatal report ends the input through the termination exception, as it
// ends the program; any other exception, a hang or a sanitizer report is a
// finding.  A run that ends normally must leave no Inf or NaN in its
// profile and geometry results.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "output/output_mnt.hpp"
#include "run/time_loop.hpp"
#include "sediment_input/read_sed.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace {

using namespace zephra;

const char* const kSuffixes[13] = {
    "_OUT_Profile.DAT",        "_OUT_XC.DAT",          "_OUT_Volume.DAT",
    "_OUT_MaterialVolume.DAT", "_OUT_MassBalance.DAT", "_OUT_Conc.DAT",
    "_OUT_BedLayer.DAT",       "_OUT_BedFraction.DAT", "_OUT_Porosity.DAT",
    "_OUT_SedimentLoad.DAT",   "_OUT_SedimentCapacity.DAT", "_OUT_TimeSeries.DAT",
    "_OUT_RatingCurves.DAT"};

bool holds_non_finite(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return text.find("Inf") != std::string::npos || text.find("NaN") != std::string::npos;
}

// Everything one input leaves behind goes, so that the next starts afresh.
void reset_run() {
    units().close_all();
    deallocate_arrays();
    reset_state();
    err_sub_reset();
    reset_monitor();
}

void run_input(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream in("fuzz.dat", std::ios::binary | std::ios::trunc);
        in.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove("fuzz_HEC_RAS_GEOMETRY.g01");
    if (!units().open(3, "fuzz_ERR.DAT", UnitMode::write)) std::abort();
    err_sub("FIRST TIME", "", 0);
    units().open(1, "fuzz.dat", UnitMode::read);
    units().open(2, "fuzz_OUT.DAT", UnitMode::write);
    std::vector<int> out_units;
    for (int k = 0; k < 13; ++k) {
        out_units.push_back(21 + k);
        units().open(21 + k, std::string("fuzz") + kSuffixes[k], UnitMode::write);
    }
    units().open(42, "fuzz_solu.wrt", UnitMode::write);

    int lineno = 0;
    bool l_station_first = false;
    read_flow(1, 2, lineno, "4.0.1     ", l_station_first);
    read_sed(1, 2, lineno, l_station_first);
    units().close(1);
    xc_interpolate();
#ifndef ZEPHRA_FUZZ_FIRST_STEP
    units().close_all();
    return;
#endif

    // The first step only: a longer run is cut short.
    ModelState& s = state();
    if (s.nydt >= 1 && s.dth_dt.allocated() && s.t_end > s.t_start + s.dth_dt(1))
        s.t_end = s.t_start + s.dth_dt(1);
    int status = 0;
    time_loop("fuzz_solu.read", "fuzz_HEC_RAS_GEOMETRY", 2, out_units, 13, 41, 42, status, 0);
    units().close_all();

    // A normal end: no result may be non-finite.
    if (holds_non_finite("fuzz_OUT_Profile.DAT") ||
        holds_non_finite("fuzz_HEC_RAS_GEOMETRY.g01")) {
        std::fprintf(stderr, "non-finite result after a normal end\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch folder of this process; the screen output goes nowhere.
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    const auto dir = std::filesystem::path(base) / ("zephra_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    // Inputs may ask for huge states; the fuzzer's memory is limited.
    zephra::set_memory_budget(std::uint64_t{64} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        run_input(data, size);
    } catch (const zephra::RunTerminated&) {
        // The fatal path: a report was written and the run ended.
    } catch (const std::bad_alloc&) {
        // The program ends this through its fatal path too.
    }
    reset_run();
    return 0;
}
