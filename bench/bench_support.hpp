// What the benchmarks share: the allocation counter (a replaced global
// operator new; every benchmark program is one source file, which includes
// this header once) and the set-up of a synthetic model state, which they
// take from the tests' common/model_setup.hpp.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "common/alloc_counter_impl.hpp"
#include "common/model_setup.hpp"

namespace zephra_bench {

using zephra_test::allocate_model;
using zephra_test::allocation_count;
using zephra_test::english_units;
using zephra_test::find_bottom_at;
using zephra_test::no_channel_limits;
using zephra_test::section_properties_at;
using zephra_test::si_units;
using zephra::steady_flow_of_state;
using zephra_test::unsteady_flow_of_state;
using zephra_test::UnsteadyArrays;

// Reports the allocations of the timed loop per unit of work (a call, a
// step) as the counter `name`; any allocation marks the run as an error.
inline void report_allocations(benchmark::State& st, const char* name, long allocs, double units,
                               const char* error) {
    st.counters[name] = static_cast<double>(allocs) / std::max(units, 1.0);
    if (allocs != 0) st.SkipWithError(error);
}

// Standard output to /dev/null for the lifetime of the object.
class QuietScreen {
public:
    QuietScreen() {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~QuietScreen() {
        std::cout.flush();
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, 1);
            ::close(saved_);
        }
    }
    QuietScreen(const QuietScreen&) = delete;
    QuietScreen& operator=(const QuietScreen&) = delete;

private:
    int saved_ = -1;
};


}  // namespace zephra_bench
