/*
 * Solves a tridiagonal system by forward elimination and back substitution. The elimination
 * factors are kept in a run-wide scratch vector that grows to the largest system seen and is
 * reused by later calls.
 */
#include "hydraulics/thompson.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/run_scratch.hpp"

namespace zephra {

namespace {

// Elimination factors g(j) at index j - 1, sized for the largest system
// of the run so far.
struct ThompsonScratch {
    std::vector<double> factors;
};

inline std::size_t at(int j) { return static_cast<std::size_t>(j - 1); }

}  // namespace

void thompson(std::span<const double> a, std::span<const double> b, std::span<const double> c,
              std::span<const double> r, std::span<double> x, int i1, int i2, int n,
              int& status) {
    constexpr double kVanishing = 2.3e-308;
    status = 0;
    if (i2 < i1) return;
    const std::size_t need = static_cast<std::size_t>(std::max(n, i2));
    std::vector<double>& factors = run_scratch().area<ThompsonScratch>().factors;
    // The table only grows: a smaller system reuses the front of a table sized for a larger one.
    if (factors.size() < need) factors.resize(need);
    double* const g = factors.data();

    for (int j = i1; j <= i2; ++j) x[at(j)] = r[at(j)];
    double beta = b[at(i1)];
    x[at(i1)] = x[at(i1)] / beta;
    for (int j = i1 + 1; j <= i2; ++j) {
        g[at(j)] = c[at(j - 1)] / beta;
        beta = b[at(j)] - a[at(j)] * g[at(j)];
        if (std::abs(beta) < kVanishing) {
            status = 2;
            return;
        }
        x[at(j)] = (r[at(j)] - a[at(j)] * x[at(j - 1)]) / beta;
    }
    // Back substitution runs upward from row i2 - 1, because x(i2) is already final after the
    // forward sweep.
    for (int j = i2 - 1; j >= i1; --j) x[at(j)] = x[at(j)] - g[at(j + 1)] * x[at(j + 1)];
    status = 0;
}

}  // namespace zephra
