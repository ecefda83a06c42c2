// What the benchmarks share: the allocation counter (a replaced global
// operator new; every benchmark program is one source file, which includes
// this header once) and the set-up of a synthetic model state, which they
// take from the tests' common/model_setup.hpp.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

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


// Bed slope of the generated rivers.
inline constexpr double kBenchSlope = 0.0005;

// One river of the generated input: its boundary records, then `surveyed`
// trapezoidal sections 100*(interp+1) m apart with `interp` interpolated
// sections in each reach.  Bottom widths and roughness vary a little from
// section to section; the water starts at about the normal depth of q on
// the bed slope kBenchSlope.  `laterals`: its lateral inflow records.
inline void river(std::ostream& out, const std::string& head, int surveyed, int interp,
           double bed_end, double width, double q, const std::string& laterals = "LNF 0") {
    out << head << "INF 0\n" << laterals << '\n';
    const double dx = 100.0 * (interp + 1);
    for (int k = 0; k < surveyed; ++k) {
        const double x = dx * (surveyed - 1 - k);
        const double bed = bed_end + kBenchSlope * x;
        const double b = width * (1.0 + 0.1 * std::sin(0.7 * k));
        const double n = 0.03 + 0.003 * std::cos(0.3 * k);
        const double depth = std::pow(q * n / (b * std::sqrt(kBenchSlope)), 0.6);
        out << "XIN S" << k + 1 << ' ' << bed + depth << ' ' << q << '\n'
            << "XST " << x << " 0 0 0 " << (k + 1 < surveyed ? interp : 0) << " 0 0\n"
            << "XSP 0 " << bed + 8 << " 5 " << bed + 1 << " 10 " << bed << ' ' << 10 + b << ' '
            << bed << ' ' << 15 + b << ' ' << bed + 1 << ' ' << 20 + b << ' ' << bed + 8 << '\n'
            << "XRH 0 " << n << '\n'
            << "XOX 5 " << 15 + b << '\n'
            << "XFL 0.1 0.3\n"
            << "XSL 0 " << x << ' ' << 20 + b << ' ' << x << '\n';
    }
}

}  // namespace zephra_bench
