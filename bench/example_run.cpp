// The example's whole run (examples/steady: three rivers, 48 hourly steady
// profiles, monitor images every 6 hours) driven by the run owner as the
// program drives it, in a scratch folder: open, every step, close.  Reports
// the processor time of the run and the share of it spent writing the
// monitor images and the formatted results (the run's own output clocks),
// and the wall time.  Screen output goes to /dev/null while the run goes on.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench_support.hpp"
#include "console/canvas.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "support/units.hpp"

namespace {

namespace fs = std::filesystem;

void BM_ExampleRun(benchmark::State& st) {
    const fs::path example = fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "steady" / "case.dat";
    const fs::path dir =
        fs::temp_directory_path() / ("zephra_bench_example_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(example, dir / "case.dat");
    const fs::path home = fs::current_path();
    fs::current_path(dir);

    double wall = 0.0, total = 0.0, monitor = 0.0, results = 0.0;
    int steps = 0;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        zephra::OutputTimes times;
        {
            zephra_bench::QuietScreen quiet;
            zephra::Run run;
            run.open("case.dat");
            while (run.step()) {
            }
            steps = run.step_number();
            if (run.close() != 0) st.SkipWithError("the example's run failed");
            times = run.output_times();
        }
        total += double(std::clock() - c0) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        monitor += times.monitor;
        results += times.results;
        // As the program ends: units closed, model state and windows forgotten.
        zephra::units().close_all();
        zephra::reset_state();
        zephra::console::close_windows();
    }
    fs::current_path(home);
    fs::remove_all(dir);

    const double n = double(st.iterations());
    st.counters["run_cpu_ms"] = 1e3 * total / n;
    st.counters["run_wall_ms"] = 1e3 * wall / n;
    st.counters["steps"] = steps;
    st.counters["monitor_ms"] = 1e3 * monitor / n;
    st.counters["results_ms"] = 1e3 * results / n;
    st.counters["output_share_%"] = total > 0.0 ? 100.0 * (monitor + results) / total : 0.0;
}
// The first run of the process, as the program makes it (storage, files and
// caches cold), then repeated runs.
BENCHMARK(BM_ExampleRun)->Name("BM_ExampleRunFirst")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExampleRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
