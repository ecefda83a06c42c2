// Cost of the section properties, which every solver evaluates at every
// trial water surface: synthetic natural sections of 20, 100 and 400 points
// at a low, a bank-full and an overbank water surface.  Reports the time per
// call and per point (items are points), and the allocations per call,
// which must be 0 (a replaced operator new counts them; a run that
// allocates is marked as an error).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "hydraulics/find_bottom.hpp"
#include "hydraulics/section_properties.hpp"
#include "run/allocate_arrays.hpp"
#include "run/model_state.hpp"

namespace {

std::atomic<long> allocations{0};

// Out of line, so that the compiler does not pair an inlined free() with
// the operator new it cannot see through.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using namespace zephra;

constexpr int kMaxPts = 400;

// One section slot of npt points: overbanks at 10 with a gentle cross
// slope and a wavy surface, a parabolic main channel down to 0 in the
// middle half, Manning n changing every few points, and one ineffective
// area on the left overbank.
void build_section(int npt) {
    static bool allocated = false;
    ModelState& s = state();
    if (!allocated) {
        s.nriv = 1;
        s.nxc = 1;
        s.maxpts = kMaxPts;
        s.maxarea = 2;
        s.maxnbp = 1;
        s.maxtube = 1;
        s.maxnts = 3;
        s.nibc_total = 1;
        allocate_arrays();
        s.grav = 32.2;
        s.manning_k = 1.486;
        s.gamma_w = 62.4269;
        s.rho_water = 62.4269 / 32.2;
        s.crosmin(1) = s.crosmin2(1) = s.botmin(1) = -1e30;
        s.crosmax(1) = s.crosmax2(1) = s.botmax(1) = 1e30;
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
    ModelState& s = state();
    prop(4).z = z;
    prop(4).q = 5000.0;
    find_bottom(1, s.npt(1), z, column(s.bottom, 1), column(s.crosloc, 1), prop(4).sta_zb,
                prop(4).zb, 0, s.xc(1), column(s.dead, 1), column(s.pdead, 1), column(s.dry, 1),
                column(s.block, 1), column(s.fixed_e, 1), column(s.fixed_d, 1), s.crosmin(1),
                s.crosmax(1), s.crosmin2(1), s.crosmax2(1), s.botmin(1), s.botmax(1));
}

void report(benchmark::State& st, int npt, long allocs) {
    st.SetItemsProcessed(st.iterations() * npt);
    st.counters["points"] = npt;
    st.counters["per_point"] =
        benchmark::Counter(static_cast<double>(npt), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    st.counters["allocs_per_call"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<long>(st.iterations(), 1));
    if (allocs != 0) st.SkipWithError("section_properties allocated");
}

// section_properties alone, with the flags of find_bottom at the level.
void BM_section_properties(benchmark::State& st) {
    const int npt = static_cast<int>(st.range(0));
    const double z = kLevels[st.range(1)];
    build_section(npt);
    ModelState& s = state();
    hyd_prop4 prop{};
    classify(z, prop);
    std::span<double> wpm(&s.wpm(1, 1, 1), static_cast<std::size_t>(s.maxpts));
    int status = 0;
    const long before = allocations.load();
    for (auto _ : st) {
        prop(4).z = z;
        section_properties(s.xc(1), prop, column(s.bottom, 1), column(s.crosloc, 1),
                           column(s.dry, 1), column(s.dead, 1), column(s.pdead, 1),
                           column(s.block, 1), s.crosloc(1, 1), s.crosloc(npt, 1), wpm,
                           column(s.rr, 1), s.manning_k, 60, npt, status, 0);
        benchmark::DoNotOptimize(prop);
    }
    report(st, npt, allocations.load() - before);
}

// One solver trial: find_bottom then section_properties.
void BM_trial(benchmark::State& st) {
    const int npt = static_cast<int>(st.range(0));
    const double z = kLevels[st.range(1)];
    build_section(npt);
    ModelState& s = state();
    hyd_prop4 prop{};
    std::span<double> wpm(&s.wpm(1, 1, 1), static_cast<std::size_t>(s.maxpts));
    int status = 0;
    const long before = allocations.load();
    for (auto _ : st) {
        classify(z, prop);
        section_properties(s.xc(1), prop, column(s.bottom, 1), column(s.crosloc, 1),
                           column(s.dry, 1), column(s.dead, 1), column(s.pdead, 1),
                           column(s.block, 1), s.crosloc(1, 1), s.crosloc(npt, 1), wpm,
                           column(s.rr, 1), s.manning_k, 60, npt, status, 0);
        benchmark::DoNotOptimize(prop);
    }
    report(st, npt, allocations.load() - before);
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
