// Cost of the sediment step: sub-steps (calls of ssolve) of a 1,000-section
// sand-and-gravel river with 8 size classes and 3 bed layers, once with
// Exner routing under steady flow and once with advection-diffusion under
// unsteady flow.  The model is read from generated input text as a run
// reads it (run files, flow and sediment input, section interpolation);
// the run's first time step solves the flow and sizes the sediment storage,
// and the sub-steps then follow one another on that flow.  Reports the
// time per section per sub-step and the allocations per sub-step, which
// must be 0 (a replaced operator new counts them; a run that allocates is
// marked as an error), and marks a run whose bed or concentrations are not
// finite at the end.
#include "sediment/sed_step.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench_support.hpp"
#include "console/canvas.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zephra;
using namespace zephra_bench;

constexpr double kSlope = kBenchSlope;
constexpr double kQ = 300.0;          // m3/s
constexpr double kSubStep = 0.05;     // hours
constexpr int kSurveyed = 112;        // with 8 interpolated in each reach: 1,000 sections

// The input of the river: flow records (a constant discharge, a power-law
// rating at the outlet, trapezoidal sections 900 m apart with 8 sections
// interpolated in each reach), then the sediment records: 8 classes from
// fine sand to coarse gravel, an upstream load table over discharge, three
// bed layers of a sandy gravel, Engelund-Hansen capacity.
std::string river_input(int isolve, int sed_method) {
    std::ostringstream out;
    const double dt = kSubStep;
    out << "YTT Sediment step benchmark\n"
        << "YSL " << isolve << ' ' << sed_method << " 0.001 0.6 1.0 1 1 1\n"
        << "YTM 100000.0 0 0.0 0.0 1 2026 1 1 0.0\n"
        << "YDT 0.0 " << dt << " 100000.0 100000.0\n"
        << "UFB 2\nU02 0 " << kQ << "\nU02 100000 " << kQ << '\n';
    const double pa = std::pow(0.03 / (80.0 * std::sqrt(kSlope)), 0.6);
    const int interp = 8;
    const double dx = 100.0 * (interp + 1);
    std::ostringstream outlet;
    outlet << "DFB 9\nD09 " << pa << " 0.6 100.0\n";
    river(out, outlet.str(), kSurveyed, interp, 100.0, 80.0, kQ);
    const double x_first = dx * (kSurveyed - 1);
    const double bed_first = 100.0 + kSlope * x_first;
    out << "YST 3 1.0 1 10 0.1 10.0 3\n"
        << "YSP 0.004 0.0625 2.0 0.15 2.65\n"
        << "YFP 0\n";
    double lo = 0.125;
    for (int m = 0; m < 8; ++m, lo *= 2.0) out << "YSG " << lo << ' ' << 2.0 * lo << " 0\n";
    out << "USB 3\nUS3 0.0 0.0\nUS3 300.0 9000.0\nUS3 1000.0 60000.0\n"
        << "USS 0.0 20 30 25 12 6 4 2 1\nUSS 1000.0 20 30 25 12 6 4 2 1\n"
        << "LNS 0\n"
        << "BT1 1 " << kSurveyed << "\nBTT 0.3 2.0\nBTT 0.3 2.0\n"
        << "BP1 1 " << kSurveyed << '\n';
    for (int n = 0; n < 6; ++n) out << "BPL 10 20 20 15 12 10 8 5\n";
    out << "TMP 0 15\n"
        << "FI1 1 " << kSurveyed << '\n'
        << "FIM 6 9999 6 9999 " << bed_first - 3.0 << ' ' << bed_first + 5.0 << '\n'
        << "FIM 6 9999 6 9999 " << 97.0 << ' ' << 105.0 << '\n'
        << "SEQ engelund\n"
        << "SA1 1 " << kSurveyed << "\nSAT 35 32 0.25 1.0 1.0 0 0 0\nSAT 35 32 0.25 1.0 1.0 0 0 0\n"
        << "END\n";
    return out.str();
}

bool all_finite(const auto& a) {
    return std::all_of(a.begin(), a.end(), [](double v) { return std::isfinite(v); });
}

// The first report of an error file.
std::string first_error(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("ERROR in:", 0) == 0) return line;
    return "no report";
}

void sub_steps(benchmark::State& st, int isolve, int sed_method) {
    const fs::path dir =
        fs::temp_directory_path() / ("zephra_bench_sed_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "b.dat") << river_input(isolve, sed_method);
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    {
        QuietScreen quiet;
        try {
            Run run;
            run.open("b.dat");
            run.step();  // the flow of the step and the first sub-step, which sizes the storage
            ModelState& s = state();
            int sections = 0;
            for (int r = 1; r <= s.nriv; ++r) sections += s.nsta(r);
            const FArray<hyd_prop4, 1>& xc_prop = run.xc_prop();
            const FArray<hyd_prop4, 1> pxc_prop = xc_prop;
            FArray<double, 1> mom1, mom2;
            mom1.allocate(s.nxc);
            mom2.allocate(s.nxc);
            mom1.fill(0.0);
            mom2.fill(0.0);
            double tt = run.time();
            std::int32_t istep = run.step_number();
            int failed = 0;
            const long before = allocation_count();
            for (auto _ : st) {
                std::int32_t status = 0;
                ssolve(mom1, mom2, xc_prop, pxc_prop, kSubStep, tt, ++istep, status, 0, 0);
                if (status != 0) ++failed;
                tt += kSubStep;
            }
            const long allocs = allocation_count() - before;
            const double steps = static_cast<double>(st.iterations());
            st.counters["sections"] = sections;
            st.counters["per_section_substep"] = benchmark::Counter(
                steps * sections, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
            st.counters["failed_substeps"] = failed;
            report_allocations(st, "allocs_per_substep", allocs, steps, "ssolve allocated");
            if (!all_finite(s.bottom) || !all_finite(s.conc))
                st.SkipWithError("bed or concentration not finite after the sub-steps");
        } catch (const RunTerminated&) {
            units().flush_all();
            st.SkipWithError(("the run ended: " + first_error(dir / "b_ERR.DAT")).c_str());
        }
    }
    units().close_all();
    reset_state();
    console::close_windows();
    fs::current_path(home);
    fs::remove_all(dir);
}

void BM_exner_steady(benchmark::State& st) { sub_steps(st, 1, 1); }
void BM_advection_diffusion_unsteady(benchmark::State& st) { sub_steps(st, 2, 2); }

BENCHMARK(BM_exner_steady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_advection_diffusion_unsteady)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
