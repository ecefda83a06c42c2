// Cost of the transport capacity of one stream tube of one section with 8
// size classes, for three representative equations: Engelund-Hansen (an
// inline total-load formula), Ackers-White (a routine with per-class
// coefficients) and Wilcock-Crowe (grain shear by Einstein's partition,
// then the surface-based function).  Reports the time per section and the
// allocations per call, which must be 0.
#include "bench_support.hpp"
#include "common/sediment_tube.hpp"
#include "transport/transport_capacity.hpp"

namespace {

using namespace zephra;
using namespace zephra_bench;

struct Keyword {
    const char* kw;
    double c1, c2, c3;
};
constexpr Keyword kKeywords[] = {
    {"ENGELUND", 0.035, 0.8, 1.0}, {"ACKERS", 0.039, 0.0, 1.0}, {"WILCOCK", 0.021, 0.33, 1.0}};

void BM_transport_capacity(benchmark::State& st) {
    const Keyword& k = kKeywords[st.range(0)];
    zephra_test::SedimentTube t = zephra_test::build_sediment_tube(8, k.kw, k.c1, k.c2, k.c3);
    transport_capacity_of_state(1, 1, 1, t.P, t.ws, t.cap);  // sizes the work storage
    const long before = allocation_count();
    for (auto _ : st) {
        transport_capacity_of_state(1, 1, 1, t.P, t.ws, t.cap);
        benchmark::DoNotOptimize(t.cap.data());
        benchmark::ClobberMemory();
    }
    const long allocs = allocation_count() - before;
    st.SetLabel(k.kw);
    st.counters["classes"] = 8;
    report_allocations(st, "allocs_per_call", allocs,
                       static_cast<double>(st.iterations()), "transport_capacity allocated");
}

BENCHMARK(BM_transport_capacity)
    ->DenseRange(0, 2)
    ->ArgName("equation")
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
