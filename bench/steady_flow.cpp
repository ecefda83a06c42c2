// Cost of one steady solution: a single river of 2,000 sections of 50 points
// (standard step), three rivers of 200 sections meeting at a junction
// (standard step river by river), and a split whose two 200-section branches
// are solved together by the network solver (sparse Newton system of order
// 800); then the scaling with size: a single river, a Y junction and a
// split-and-rejoin loop (a river splitting into two branches that join
// again above a last river, solved by the network solver) of 300, 1,000 and
// 3,000 sections of 20 points.  Reports the time per steady solution and
// per section.
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench_support.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/steady_flow.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/units.hpp"

namespace {

using namespace zephra;
using namespace zephra_bench;

constexpr int kPoints = 50;
int g_points = kPoints;  // points of the sections being built

struct RiverSpec {
    int nsec;
    double length;    // m
    double zb_down;   // bed of the last section
    int us_type;      // 0 junction, 2 flow
    std::vector<int> us_list;
    int ds_type;      // 0 junction, 1 stage
    std::vector<int> ds_list;
    double q;         // upstream discharge (type 2)
    double stage;     // downstream stage (type 1)
};

// A compound section of 50 points: floodplains 3 m above a trapezoidal main
// channel 40 m wide at the top, Manning n 0.06 and 0.035.
void fill_section(ModelState& s, int i, double zb) {
    const double width = 240.0;
    const int np = g_points;
    int lob = 1, rob = np;
    for (int k = 1; k <= np; ++k) {
        const double sta = width * (k - 1) / (np - 1);
        const double d = std::abs(sta - 120.0);
        double z;
        if (d <= 10.0)
            z = zb;  // channel bed
        else if (d <= 20.0)
            z = zb + 3.0 * (d - 10.0) / 10.0;  // banks
        else
            z = zb + 3.0 + 0.005 * (d - 20.0) + 0.1 * std::sin(0.3 * sta);  // floodplains
        s.crosloc(k, i) = sta;
        s.bottom(k, i) = z;
        s.rr(k, i) = d <= 20.0 ? 0.035 : 0.06;
        if (sta <= 100.0) lob = k;
        if (sta >= 140.0 && rob == np) rob = k;
    }
    s.npt(i) = np;
    xc_type& x = s.xc(i);
    x.lob_point = lob;
    x.rob_point = rob;
    x.cos_skew = 1.0;
    x.cexp = 0.3;
    x.ccon = 0.1;
    no_channel_limits(i);
}

// A river end of the given type: a constant value over a day when
// `constant`, else a junction with the rivers of the list.
void set_end(series_type& bc, int type, bool constant, double value, const std::vector<int>& list) {
    bc.bc_type = type;
    if (constant) {
        bc.npts = 2;
        bc.xtab(1) = 0.0;
        bc.xtab(2) = 24.0;
        bc.ytab(1) = bc.ytab(2) = value;
    } else {
        bc.npts = static_cast<int>(list.size());
        for (int k = 0; k < bc.npts; ++k) bc.jriv(k + 1) = list[static_cast<std::size_t>(k)];
    }
}

void build(const std::vector<RiverSpec>& rivers) {
    reset_state();
    int nxc = 0;
    for (const auto& r : rivers) nxc += r.nsec + 1;
    allocate_model({.nriv = static_cast<int>(rivers.size()), .nxc = nxc, .maxpts = kPoints,
        .maxarea = 1, .maxnbp = 1, .maxtube = 1, .maxnts = 3, .nibc_total = 1});
    si_units();
    ModelState& s = state();
    s.sqrt2g = std::sqrt(2.0 * 9.81);
    s.conv_tol = 0.001;
    s.isolve = 1;

    int loc = 1;
    for (int r = 1; r <= s.nriv; ++r) {
        const RiverSpec& spec = rivers[static_cast<std::size_t>(r - 1)];
        s.locriv(r) = loc;
        s.nsta(r) = spec.nsec;
        const double dx = spec.length / (spec.nsec - 1);
        for (int j = 1; j <= spec.nsec; ++j) {
            const int i = loc + j - 1;
            const double xt = spec.length - dx * (j - 1);
            fill_section(s, i, spec.zb_down + 0.0005 * xt);
            xc_type& x = s.xc(i);
            x.xt = xt;
            x.len_ch = x.len_l = x.len_r = j < spec.nsec ? dx : dx / 2.0;
        }
        set_end(s.us_bc(r), spec.us_type, spec.us_type == 2, spec.q, spec.us_list);
        set_end(s.ds_bc(r), spec.ds_type, spec.ds_type == 1, spec.stage, spec.ds_list);
        loc += spec.nsec + 1;
    }
}

void run(benchmark::State& st, const std::vector<RiverSpec>& rivers) {
    const int maxit = 60;
    build(rivers);
    ModelState& s = state();
    FArray<hyd_prop4, 1> prop(s.nxc);
    int sections = 0;
    for (const auto& r : rivers) sections += r.nsec;
    int status = 0;
    const auto solve = [&](int istep) { steady_flow_of_state(prop, istep, 1.0, status, 0, maxit); };
    solve(0);  // groups the rivers and sizes the work storage
    for (auto _ : st) {
        solve(1);
        benchmark::DoNotOptimize(prop);
    }
    st.counters["converged"] = status == 0;
    if (status != 0) st.SkipWithError("the steady solution failed");
    st.counters["sections"] = sections;
    st.counters["per_section"] = benchmark::Counter(
        static_cast<double>(sections),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_single_river(benchmark::State& st) {
    run(st, {{2000, 100000.0, 100.0, 2, {}, 1, {}, 150.0, 103.5}});
}

void BM_junction(benchmark::State& st) {
    run(st, {{200, 10000.0, 105.0, 2, {}, 0, {2, -3}, 80.0, 0.0},
             {200, 10000.0, 105.0, 2, {}, 0, {1, -3}, 70.0, 0.0},
             {200, 10000.0, 100.0, 0, {1, 2}, 1, {}, 0.0, 103.0}});
}

void BM_split_group(benchmark::State& st) {
    run(st, {{100, 5000.0, 105.0, 2, {}, 0, {-2, -3}, 150.0, 0.0},
             {200, 10000.0, 100.0, 0, {1, -3}, 0, {3, -4}, 0.0, 0.0},
             {200, 10000.0, 100.0, 0, {1, -2}, 0, {2, -4}, 0.0, 0.0},
             {100, 5000.0, 97.5, 0, {2, 3}, 1, {}, 0.0, 100.5}});
}

// The scaling cases of about n sections of 20 points, 50 m apart, solved
// to convergence with the time loop's iteration limit.
void run_scaled(benchmark::State& st, const std::vector<RiverSpec>& rivers) {
    g_points = 20;
    run(st, rivers);
    g_points = kPoints;
}

void BM_scaling_river(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    run_scaled(st, {{n, 50.0 * (n - 1), 100.0, 2, {}, 1, {}, 150.0, 103.5}});
}

void BM_scaling_y_junction(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0)) / 3;
    const double len = 50.0 * (n - 1);
    const double zj = 100.0 + 0.0005 * len;
    run_scaled(st, {{n, len, zj, 2, {}, 0, {2, -3}, 80.0, 0.0},
                    {n, len, zj, 2, {}, 0, {1, -3}, 70.0, 0.0},
                    {n, len, 100.0, 0, {1, 2}, 1, {}, 0.0, 103.5}});
}

void BM_scaling_loop(benchmark::State& st) {
    const int ne = static_cast<int>(st.range(0)) / 6;
    const int nb = static_cast<int>(st.range(0)) / 3;
    const double le = 50.0 * (ne - 1), lb = 50.0 * (nb - 1);
    const double zj = 100.0 + 0.0005 * le;
    const double zs = zj + 0.0005 * lb;
    run_scaled(st, {{ne, le, zs, 2, {}, 0, {-2, -3}, 150.0, 0.0},
                    {nb, lb, zj, 0, {1, -3}, 0, {3, -4}, 0.0, 0.0},
                    {nb, lb, zj, 0, {1, -2}, 0, {2, -4}, 0.0, 0.0},
                    {ne, le, 100.0, 0, {2, 3}, 1, {}, 0.0, 103.5}});
}

BENCHMARK(BM_single_river)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_junction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_split_group)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_river)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_y_junction)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_loop)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Warnings of the solution go to an error file of the benchmark's own,
    // in the temporary folder.
    const auto err = std::filesystem::temp_directory_path() / "zephra_bench_steady_flow_ERR.DAT";
    units().open(3, err.string(), UnitMode::write);
    err_sub("FIRST TIME", "", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    units().close_all();
    return 0;
}
