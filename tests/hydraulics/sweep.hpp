// Sweeps of a structure's discharge across its regime boundaries: the
// largest change between neighbouring points shows a jump that a fine
// enough sweep of a continuous law cannot.
#pragma once

#include <algorithm>
#include <cmath>

namespace zephra_test {

struct SweepResult {
    double largest_step = 0.0;  // largest |q(x_k+1) - q(x_k)|
    double largest_q = 0.0;     // largest |q| met
    double smallest_q = 0.0;    // smallest q met
    double at = 0.0;            // x_k of the largest step
};

// q(x) at n + 1 points evenly spread over [a, b].
template <class Q>
SweepResult sweep(Q&& q, double a, double b, int n) {
    SweepResult r;
    double prev = q(a);
    r.largest_q = std::abs(prev);
    r.smallest_q = prev;
    for (int k = 1; k <= n; ++k) {
        const double x = a + (b - a) * k / n;
        const double v = q(x);
        if (std::abs(v - prev) > r.largest_step) {
            r.largest_step = std::abs(v - prev);
            r.at = x;
        }
        r.largest_q = std::max(r.largest_q, std::abs(v));
        r.smallest_q = std::min(r.smallest_q, v);
        prev = v;
    }
    return r;
}

}  // namespace zephra_test
