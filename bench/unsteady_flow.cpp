// Cost of the implicit unsteady solver: 1,000 steps of a 1,000-section
// river (band solve), the same with a pump asking more than reaches it, and
// of a network of three 100-section rivers joined at
// one junction (sparse solve), each carrying a flood wave; then the scaling
// with size: a single river, a Y junction (two tributaries and a main stem
// of a third of the sections each) and a split-and-rejoin loop (a river
// splitting into two branches that join again above a last river) of about
// 300, 1,000 and 3,000 sections, timed step by step.  Every model is read
// from generated input text by the flow reader and the section
// interpolation, as a run reads them.  Reports the time per section per
// step and the allocations per step, which must be 0 (a replaced operator
// new counts them; a run that allocates is marked as an error).
#include "hydraulics/unsteady_flow.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.hpp"
#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "hydraulics/lateral.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/units.hpp"

namespace {

using namespace zephra;
using namespace zephra_bench;

constexpr int kSteps = 1000;
constexpr double kSlope = kBenchSlope;

// A wave of +50 % over six hours on a base flow.
std::string hydrograph(double q) {
    std::ostringstream h;
    h << "UFB 2\nU02 0 " << q << "\nU02 1 " << q << "\nU02 4 " << 1.5 * q << "\nU02 7 " << q
      << "\nU02 1000 " << q << '\n';
    return h.str();
}

std::string header() {
    return "YSL 3 0 0.001 0.6 1.0 1 1 1\n"
           "YTM 100.0 0 0.0 0.0 1 2026 1 1 0.0\n"
           "YDT 0.0 0.01 1.0 1.0\n";
}

// A single river of 112 surveyed sections and 8 interpolated in each reach:
// 1,000 sections; `laterals`: its lateral inflow records.
std::string single_river_input(const std::string& laterals = "LNF 0") {
    std::ostringstream out;
    out << header();
    const double q = 300.0;
    const double pa = std::pow(0.03 / (80.0 * std::sqrt(kSlope)), 0.6);
    river(out, hydrograph(q) + "DFB 9\nD09 " + std::to_string(pa) + " 0.6 100.0\n", 112, 8, 100.0,
          80.0, q, laterals);
    out << "END\n";
    return out.str();
}

// The single river with a pump in its middle asking 400 m3/s of the 300
// to 450 that reach it: drawn down to what keeps its section wet, it is
// limited in every step of the wave's rise and fall but its crest.
std::string pumped_river_input() {
    return single_river_input("LNF 1\nLFL 50000 50000\nLFD 0 -400\nLFD 1000 -400");
}

// Two tributaries of 100 sections join a main stem of 100 sections.
std::string network_input() {
    std::ostringstream out;
    out << header();
    const double pa = std::pow(0.03 / (80.0 * std::sqrt(kSlope)), 0.6);
    const double main_length = 100.0 * 99;
    const double junction_bed = 100.0 + kSlope * main_length;
    river(out, hydrograph(180.0) + "DFB 0\nD00 3\n", 12, 8, junction_bed, 60.0, 180.0);
    river(out, hydrograph(120.0) + "DFB 0\nD00 3\n", 12, 8, junction_bed, 45.0, 120.0);
    river(out, "UFB 0\nU00 1 2\nDFB 9\nD09 " + std::to_string(pa) + " 0.6 100.0\n", 12, 8, 100.0,
          80.0, 300.0);
    out << "END\n";
    return out.str();
}

// Surveyed sections of a river of about n sections (8 interpolated in
// each reach).
int surveyed_for(int n) { return std::max(2, (n + 8 + 4) / 9); }
double length_of(int surveyed) { return 900.0 * (surveyed - 1); }
std::string outlet_record() {
    const double pa = std::pow(0.03 / (80.0 * std::sqrt(kSlope)), 0.6);
    return "DFB 9\nD09 " + std::to_string(pa) + " 0.6 100.0\n";
}

// A single river of about n sections.
std::string single_river_of(int n) {
    std::ostringstream out;
    out << header();
    river(out, hydrograph(300.0) + outlet_record(), surveyed_for(n), 8, 100.0, 80.0, 300.0);
    out << "END\n";
    return out.str();
}

// Two tributaries joining a main stem, each of about n / 3 sections.
std::string y_junction_of(int n) {
    std::ostringstream out;
    out << header();
    const int s = surveyed_for(n / 3);
    const double junction_bed = 100.0 + kSlope * length_of(s);
    river(out, hydrograph(180.0) + "DFB 0\nD00 3\n", s, 8, junction_bed, 60.0, 180.0);
    river(out, hydrograph(120.0) + "DFB 0\nD00 3\n", s, 8, junction_bed, 45.0, 120.0);
    river(out, "UFB 0\nU00 1 2\n" + outlet_record(), s, 8, 100.0, 80.0, 300.0);
    out << "END\n";
    return out.str();
}

// A river of about n / 6 sections splits into two branches of about n / 3
// that join again above a last river of about n / 6.
std::string loop_of(int n) {
    std::ostringstream out;
    out << header();
    const int se = surveyed_for(n / 6);
    const int sb = surveyed_for(n / 3);
    const double join_bed = 100.0 + kSlope * length_of(se);
    const double split_bed = join_bed + kSlope * length_of(sb);
    river(out, hydrograph(300.0) + "DFB 0\nD00 -2 -3\n", se, 8, split_bed, 80.0, 300.0);
    river(out, "UFB 0\nU00 1 -3\nDFB 0\nD00 3 -4\n", sb, 8, join_bed, 40.0, 150.0);
    river(out, "UFB 0\nU00 1 -2\nDFB 0\nD00 2 -4\n", sb, 8, join_bed, 40.0, 150.0);
    river(out, "UFB 0\nU00 2 3\n" + outlet_record(), se, 8, 100.0, 80.0, 300.0);
    out << "END\n";
    return out.str();
}

// The model of the input text, with its time-loop arrays.
struct Model : UnsteadyArrays {
    std::filesystem::path dir;

    explicit Model(const std::string& text) {
        dir = std::filesystem::temp_directory_path() /
              ("zephra_bench_uf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        units().close_all();
        reset_state();
        units().open(3, (dir / "b_ERR.DAT").string(), UnitMode::write);
        err_sub("FIRST TIME", "", 0);
        units().open(2, (dir / "b_OUT.DAT").string(), UnitMode::write);
        std::ofstream(dir / "b.dat") << text;
        units().open(1, (dir / "b.dat").string(), UnitMode::read);
        int lineno = 0;
        bool station_first = false;
        read_flow(1, 2, lineno, "bench     ", station_first);
        xc_interpolate();
        units().close(1);
        const int nxc = state().nxc;
        for (int i = 1; i <= nxc; ++i) no_channel_limits(i);
        UnsteadyArrays::allocate(nxc);
    }
    ~Model() {
        units().close_all();
        std::filesystem::remove_all(dir);
    }

    int step(double tt) {
        int status = 0;
        unsteady_flow_of_state(*this, tt, state().dth_dt(1), status);
        return status;
    }
};

// Steps of the model of text, per_iteration of them in each timed iteration.
void run(benchmark::State& st, const std::string& text, int per_iteration) {
    Model m(text);
    const ModelState& s = state();
    int sections = 0;
    for (int r = 1; r <= s.nriv; ++r) sections += s.nsta(r);
    const double dt = s.dth_dt(1);
    double tt = 0.0;
    m.step(tt);  // the first step sizes the storage
    tt += dt;
    int failed = 0;
    const long before = allocation_count();
    for (auto _ : st) {
        for (int n = 0; n < per_iteration; ++n) {
            if (m.step(tt) != 0) ++failed;
            tt += dt;
        }
    }
    const long allocs = allocation_count() - before;
    const double steps = static_cast<double>(st.iterations()) * per_iteration;
    st.counters["sections"] = sections;
    st.counters["per_section_step"] = benchmark::Counter(
        steps * sections, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.counters["failed_steps"] = failed;
    report_allocations(st, "allocs_per_step", allocs, steps, "unsteady_flow allocated");
}

// One step per iteration, as many as the timing needs.
void run_steps(benchmark::State& st, const std::string& text) { run(st, text, 1); }

void BM_unsteady_river(benchmark::State& st) { run(st, single_river_input(), kSteps); }
void BM_pumped_river(benchmark::State& st) { run(st, pumped_river_input(), kSteps); }
void BM_scaling_river(benchmark::State& st) {
    run_steps(st, single_river_of(static_cast<int>(st.range(0))));
}
void BM_scaling_y_junction(benchmark::State& st) {
    run_steps(st, y_junction_of(static_cast<int>(st.range(0))));
}
void BM_scaling_loop(benchmark::State& st) {
    run_steps(st, loop_of(static_cast<int>(st.range(0))));
}
void BM_unsteady_network(benchmark::State& st) { run(st, network_input(), kSteps); }

BENCHMARK(BM_unsteady_river)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pumped_river)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unsteady_network)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_river)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_y_junction)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_loop)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
