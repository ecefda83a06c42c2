// The formatted writer on the records that dominate a long run's results:
// the profile line (23 items, mostly G16.9 reals) and a line of E fields
// (the sediment files' form).  Reports the time per field.
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "support/fortran_format.hpp"

namespace {

using zephra::fio::FItem;

// Values of the kinds a profile holds: elevations, discharges, slopes,
// zeros, a time.
std::vector<double> sample_values(int n) {
    std::vector<double> v;
    double x = 0.123456789;
    for (int k = 0; k < n; ++k) {
        x = x * 1.37 + 0.11 * (k % 19);
        if (x > 1e5) x *= 1e-6;
        v.push_back(k % 19 == 6 ? x * 1e-5 : (k % 19 > 14 ? 0.0 : x));
    }
    return v;
}

// Profile records of 64 sections written over and over (the values repeat
// from output to output, as a run's stations and zeros do); with
// `changing`, every value but the zeros differs from all before it.
void BM_ProfileRecord(benchmark::State& st, bool changing) {
    const std::vector<double> values = sample_values(19 * 64);
    std::vector<FItem> items;
    items.reserve(23);
    std::size_t row = 0, bytes = 0;
    for (auto _ : st) {
        items.clear();
        items.emplace_back(double(row) * 0.02);
        items.emplace_back(1);
        items.emplace_back(std::string_view("interp"));
        items.emplace_back(int(row % 100) + 1);
        const double drift = changing ? 1.0 + 1e-9 * double(row) : 1.0;
        for (int k = 0; k < 19; ++k) items.emplace_back(values[(row % 64) * 19 + std::size_t(k)] * drift);
        const std::string line = zephra::fio::format("(1X,G16.9,1X,I3,1X,A10,1X,I5,100(1X,G16.9))", items);
        bytes += line.size();
        benchmark::DoNotOptimize(line.data());
        ++row;
    }
    st.counters["ns_per_field"] = benchmark::Counter(double(st.iterations()) * 23.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK_CAPTURE(BM_ProfileRecord, repeating, false);
BENCHMARK_CAPTURE(BM_ProfileRecord, changing, true);

void BM_ExponentRecord(benchmark::State& st) {
    const std::vector<double> values = sample_values(64 * 10);
    std::vector<FItem> items;
    items.reserve(12);
    std::size_t row = 0;
    for (auto _ : st) {
        items.clear();
        items.emplace_back(double(row) * 0.02);
        items.emplace_back(int(row % 7) + 1);
        for (int k = 0; k < 10; ++k) items.emplace_back(values[(row % 64) * 10 + std::size_t(k)] * 1e-3);
        const std::string line = zephra::fio::format("(1X,E14.4,1X,I3,200(5E16.7E3,1X))", items);
        benchmark::DoNotOptimize(line.data());
        ++row;
    }
    st.counters["ns_per_field"] = benchmark::Counter(double(st.iterations()) * 12.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExponentRecord);

}  // namespace

BENCHMARK_MAIN();
