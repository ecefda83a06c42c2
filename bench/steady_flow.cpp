// Cost of one steady solution: a single river of 2,000 sections of 50 points
// (standard step), three rivers of 200 sections meeting at a junction
// (standard step river by river), and a split whose two 200-section branches
// are solved together by the network solver (dense Newton system of order
// 800).  Reports the time per steady solution and per section.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "hydraulics/lateral.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/steady_flow.hpp"
#include "run/allocate_arrays.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"
#include "support/units.hpp"

namespace {

using namespace zephra;

constexpr int kPoints = 50;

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
    int lob = 1, rob = kPoints;
    for (int k = 1; k <= kPoints; ++k) {
        const double sta = width * (k - 1) / (kPoints - 1);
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
        if (sta >= 140.0 && rob == kPoints) rob = k;
    }
    s.npt(i) = kPoints;
    xc_type& x = s.xc(i);
    x.lob_point = lob;
    x.rob_point = rob;
    x.cos_skew = 1.0;
    x.cexp = 0.3;
    x.ccon = 0.1;
    s.crosmin(i) = s.crosmin2(i) = s.botmin(i) = -1e30;
    s.crosmax(i) = s.crosmax2(i) = s.botmax(i) = 1e30;
}

void build(const std::vector<RiverSpec>& rivers) {
    reset_state();
    steady_flow_reset();
    lateralf_reset();
    ModelState& s = state();
    s.nriv = static_cast<int>(rivers.size());
    s.nxc = 0;
    for (const auto& r : rivers) s.nxc += r.nsec + 1;
    s.maxpts = kPoints;
    s.maxarea = 1;
    s.maxnbp = 1;
    s.maxtube = 1;
    s.maxnts = 3;
    s.nibc_total = 1;
    allocate_arrays();
    s.l_si_units = true;
    s.grav = 9.81;
    s.manning_k = 1.0;
    s.gamma_w = 9810.0;
    s.rho_water = 1000.0;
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
        series_type& us = s.us_bc(r);
        us.bc_type = spec.us_type;
        if (spec.us_type == 2) {
            us.npts = 2;
            us.xtab(1) = 0.0;
            us.xtab(2) = 24.0;
            us.ytab(1) = us.ytab(2) = spec.q;
        } else {
            us.npts = static_cast<int>(spec.us_list.size());
            for (int k = 0; k < us.npts; ++k) us.jriv(k + 1) = spec.us_list[static_cast<std::size_t>(k)];
        }
        series_type& ds = s.ds_bc(r);
        ds.bc_type = spec.ds_type;
        if (spec.ds_type == 1) {
            ds.npts = 2;
            ds.xtab(1) = 0.0;
            ds.xtab(2) = 24.0;
            ds.ytab(1) = ds.ytab(2) = spec.stage;
        } else {
            ds.npts = static_cast<int>(spec.ds_list.size());
            for (int k = 0; k < ds.npts; ++k) ds.jriv(k + 1) = spec.ds_list[static_cast<std::size_t>(k)];
        }
        loc += spec.nsec + 1;
    }
}

void run(benchmark::State& st, const std::vector<RiverSpec>& rivers) {
    build(rivers);
    ModelState& s = state();
    FArray<hyd_prop4, 1> prop(s.nxc);
    int sections = 0;
    for (const auto& r : rivers) sections += r.nsec;
    int status = 0;
    const auto solve = [&](int istep) {
        steady_flow(s.xc, prop, istep, 1.0, s.ytm_r3, s.isolve, s.l_unsteady, s.crosloc, s.bottom,
                    s.rr, s.wpm, s.dead, s.pdead, s.dry, s.block, s.fixed_e, s.fixed_d,
                    s.crosmin, s.crosmax, s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.us_bc,
                    s.ds_bc, s.in_bc, s.xc_id, s.st3, s.t3, s.nqf, s.nkqf, s.x1qf, s.x2qf,
                    s.locriv, s.nxc, s.maxnts, s.maxpts, s.nibc_total, s.maxarea, s.nriv, s.nsta,
                    s.npt, s.grav, s.conv_tol, s.floodplain_option, status, 0, s.manning_k, 60);
    };
    solve(0);  // groups the rivers and sizes the work storage
    for (auto _ : st) {
        solve(1);
        benchmark::DoNotOptimize(prop);
    }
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

BENCHMARK(BM_single_river)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_junction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_split_group)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Warnings of the solution go to an error file of the benchmark's own.
    units().open(3, "bench_steady_flow_ERR.DAT", UnitMode::write);
    err_sub("FIRST TIME", "", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    units().close_all();
    return 0;
}
