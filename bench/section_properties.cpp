// Cost of the section properties, which every solver evaluates at every
// trial water surface: synthetic natural sections of 20, 100 and 400 points
// at a low, a bank-full and an overbank water surface.  Reports the time per
// call and per point (items are points), and the allocations per call,
// which must be 0 (a replaced operator new counts them; a run that
// allocates is marked as an error).
#include <algorithm>
#include <cmath>

#include "bench_support.hpp"
#include "hydraulics/find_bottom.hpp"
#include "hydraulics/section_properties.hpp"
#include "model/model_state.hpp"

namespace {

using namespace zephra;
using namespace zephra_bench;

constexpr int kMaxPts = 400;

// One section slot of npt points: overbanks at 10 with a gentle cross
// slope and a wavy surface, a parabolic main channel down to 0 in the
// middle half, Manning n changing every few points, and one ineffective
// area on the left overbank.
void build_section(int npt) {
    static bool allocated = false;
    ModelState& s = state();
    if (!allocated) {
        allocate_model({.nriv = 1, .nxc = 1, .maxpts = kMaxPts, .maxarea = 2, .maxnbp = 1,
            .maxtube = 1, .maxnts = 3, .nibc_total = 1});
        english_units();
        no_channel_limits(1);
        allocated = true;
    }
    const double width = 1000.0;
    const int lob = npt / 4, rob = 3 * npt / 4;
    for (int k = 1; k <= npt; ++k) {
        const double sta = width * (k - 1) / (npt - 1);
        double z = 10.0 + 0.002 * std::abs(sta - width / 2) + 0.3 * std::sin(0.05 * sta);
        if (k > lob && k < rob) {
            const double u = (sta - width / 2) / (width / 4);
            z = std::min(z, 10.0 * u * u);
        }
        s.crosloc(k, 1) = sta;
        s.bottom(k, 1) = z;
        s.rr(k, 1) = (k > lob && k <= rob) ? 0.03 : 0.06 + 0.01 * ((k / 5) % 3);
    }
    s.npt(1) = npt;
    xc_type& x = s.xc(1);
    x.lob_point = lob;
    x.rob_point = rob;
    x.cos_skew = 1.0;
    x.ndead = 1;
    x.dead_1(1) = 0.05 * width;
    x.dead_2(1) = 0.15 * width;
    x.dead_3(1) = 13.0;
}

// Water surfaces: in the main channel, bank-full, over the overbanks.
constexpr double kLevels[] = {5.0, 10.0, 14.0};

void classify(double z, hyd_prop4& prop) {
    prop(4).z = z;
    prop(4).q = 5000.0;
    find_bottom_at(1, z, prop);
}

void report(benchmark::State& st, int npt, long allocs) {
    st.SetItemsProcessed(st.iterations() * npt);
    st.counters["points"] = npt;
    st.counters["per_point"] =
        benchmark::Counter(static_cast<double>(npt), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    report_allocations(st, "allocs_per_call", allocs, static_cast<double>(st.iterations()),
                       "section_properties allocated");
}

// section_properties alone, with the flags of find_bottom at the level.
void BM_section_properties(benchmark::State& st) {
    const int npt = static_cast<int>(st.range(0));
    const double z = kLevels[st.range(1)];
    build_section(npt);
    hyd_prop4 prop{};
    classify(z, prop);
    int status = 0;
    const long before = allocation_count();
    for (auto _ : st) {
        prop(4).z = z;
        section_properties_at(1, prop, status);
        benchmark::DoNotOptimize(prop);
    }
    report(st, npt, allocation_count() - before);
}

// One solver trial: find_bottom then section_properties.
void BM_trial(benchmark::State& st) {
    const int npt = static_cast<int>(st.range(0));
    const double z = kLevels[st.range(1)];
    build_section(npt);
    hyd_prop4 prop{};
    int status = 0;
    const long before = allocation_count();
    for (auto _ : st) {
        classify(z, prop);
        section_properties_at(1, prop, status);
        benchmark::DoNotOptimize(prop);
    }
    report(st, npt, allocation_count() - before);
}

void levels(benchmark::internal::Benchmark* b) {
    for (int npt : {20, 100, 400})
        for (int level = 0; level < 3; ++level) b->Args({npt, level});
    b->ArgNames({"npt", "level"});
}

BENCHMARK(BM_section_properties)->Apply(levels);
BENCHMARK(BM_trial)->Apply(levels);

}  // namespace

BENCHMARK_MAIN();
