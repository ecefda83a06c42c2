/*
 * Solves banded linear systems held in compact band storage. bandec factors the band in place with
 * partial pivoting, leaving the multipliers in al and the row exchanges in indx. banbks replays
 * those exchanges and multipliers on one right-hand side, then back-substitutes. band_solve chains
 * the two and reports a singular band instead of solving it. The nrutil helpers check that extents
 * agree (stopping the program when they do not), find maxima, swap values and build arithmetic
 * sequences.
 */
#include "hydraulics/band.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.hpp"
#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace nrutil {

namespace {

// screen_fatal is declared noreturn, so every failed assert_eqN ends the program here and never
// returns to its caller.
[[noreturn]] void assert_failed(std::string_view routine, std::string_view tag) {
    const std::string head = "ERROR: " + std::string(routine) + " failed with this tag:";
    const std::string lines[2] = {fio::list_write(head, tag),
                                  fio::list_write("PROGRAM TERMINATED by " + std::string(routine))};
    screen_fatal(lines);
}

template <class T>
int imaxloc(std::span<const T> v) {
    // best is 1-based. The strict comparison keeps the first maximum on ties, and an empty span
    // leaves it at 1.
    int best = 1;
    for (std::size_t k = 1; k < v.size(); ++k)
        if (v[k] > v[static_cast<std::size_t>(best - 1)]) best = static_cast<int>(k) + 1;
    return best;
}

template <class T>
std::vector<T> arth(T first, T increment, int n) {
    constexpr int kSequential = 300;
    std::vector<T> r(static_cast<std::size_t>(std::max(n, 0)));
    if (n < 1) return r;
    r[0] = first;
    const int seq = std::min(n, kSequential);
    for (int k = 1; k < seq; ++k) r[k] = r[k - 1] + increment;
    // Example with first 0, increment 1, n 700: positions 0..299 get 0..299. The block from 300
    // gets 300 plus positions 0..299. The block from 600 gets 600 plus positions 0..99.
    T step = increment * static_cast<T>(kSequential);
    int k = kSequential;
    while (k < n) {
        const int k2 = k + k;
        const int count = std::min(k2, n) - k;
        for (int j = 0; j < count; ++j) r[k + j] = step + r[j];
        step = step + step;
        k = k2;
    }
    return r;
}

}  // namespace

int assert_eq2(int n1, int n2, std::string_view tag) {
    if (n1 != n2) assert_failed("assert_eq2", tag);
    return n1;
}

int assert_eq3(int n1, int n2, int n3, std::string_view tag) {
    if (n1 != n2 || n1 != n3) assert_failed("assert_eq3", tag);
    return n1;
}

int assert_eq4(int n1, int n2, int n3, int n4, std::string_view tag) {
    if (n1 != n2 || n1 != n3 || n1 != n4) assert_failed("assert_eq4", tag);
    return n1;
}

int assert_eqn(std::span<const int> nn, std::string_view tag) {
    // An empty list has no first value to compare against, so it returns 0 without asserting.
    if (nn.empty()) return 0;
    for (int v : nn)
        if (v != nn[0]) assert_failed("assert_eqn", tag);
    return nn[0];
}

int imaxloc_r(std::span<const double> v) { return imaxloc(v); }
int imaxloc_i(std::span<const int> v) { return imaxloc(v); }

void swap_r(double& a, double& b) { std::swap(a, b); }
void swap_i(int& a, int& b) { std::swap(a, b); }

void swap_rv(std::span<double> a, std::span<double> b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) std::swap(a[k], b[k]);
}
void swap_iv(std::span<int> a, std::span<int> b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) std::swap(a[k], b[k]);
}

std::vector<int> arth_i(int first, int increment, int n) { return arth(first, increment, n); }
std::vector<double> arth_r(double first, double increment, int n) {
    return arth(first, increment, n);
}

}  // namespace nrutil

void bandec(FArray<double, 2>& a, int m1, int m2, FArray<double, 2>& al,
            FArray<std::int32_t, 1>& indx, double& d, int np, int n, int& status, int* lost,
            int* lost_row) {
    (void)np;  // the row extent of the arrays; checked through their extents
    const int mm = m1 + m2 + 1;
    nrutil::assert_eq3(a.extent(1), al.extent(1), indx.extent(1), "bandec:n");
    nrutil::assert_eq2(a.extent(2), mm, "bandec:mm");
    nrutil::assert_eq2(al.extent(2), m1, "bandec:mdum");

    // Shift the first m1 rows left so that column 1 of every row holds its
    // leftmost band element; row i moves by m1 + 1 - i, zero-filled.
    const int shifted_rows = std::min(m1, a.extent(1));
    // Example with m1 = 2: row 1 moves left by 2 and row 2 by 1. From row 3 on, the leftmost band
    // element already sits in column 1.
    for (int i = 1; i <= shifted_rows; ++i) {
        const int shift = m1 + 1 - i;
        for (int c = 1; c <= mm - shift; ++c) a(i, c) = a(i, c + shift);
        for (int c = std::max(mm - shift + 1, 1); c <= mm; ++c) a(i, c) = 0.0;
    }

    d = 1.0;
    status = 0;
    if (lost) *lost = 0;
    if (lost_row) *lost_row = 0;
    for (int k = 1; k <= n; ++k) {
        // l is the last row that can hold a non-zero in matrix column k, which the band's m1
        // sub-diagonals bound.
        const int l = std::min(m1 + k, n);
        // Pivot: the largest magnitude in column 1 of rows k..l, the upper
        // row on ties.
        int i = k;
        double big = std::abs(a(k, 1));
        for (int j = k + 1; j <= l; ++j) {
            const double v = std::abs(a(j, 1));
            if (v > big) {
                big = v;
                i = j;
            }
        }
        // The tiny pivot lets elimination continue without dividing by zero. Only the first such
        // step sets lost and lost_row, because status is already 1 after it.
        if (big == 0.0) {
            a(k, 1) = kBandTinyPivot;
            if (status == 0) {
                if (lost) *lost = k;
                if (lost_row) {
                    // The row at position k came there through the exchanges
                    // of steps k - 1 down to 1.
                    int row = k;
                    // Example with k = 3, indx(1) = 3 and indx(2) = 2: step 2 changes nothing, and
                    // step 1 maps row 3 back to row 1.
                    for (int s = k - 1; s >= 1; --s) {
                        if (row == s)
                            row = indx(s);
                        else if (row == indx(s))
                            row = s;
                    }
                    *lost_row = row;
                }
            }
            status = 1;
        }
        // indx(k) is written even without an exchange, because banbks swaps b(indx(k)) with b(k)
        // at every step.
        indx(k) = i;
        if (i != k) {
            // Each exchange flips the sign of the permutation that d records.
            d = -d;
            for (int c = 1; c <= mm; ++c) std::swap(a(k, c), a(i, c));
        }
        // Eliminate below the pivot; each reduced row moves one column left.
        for (int j = k + 1; j <= l; ++j) {
            const double f = a(j, 1) / a(k, 1);
            al(k, j - k) = f;
            // Column 1 of row j held matrix column k, which this step eliminates, so the remaining
            // entries move one column left and the freed last column is zeroed.
            for (int c = 1; c < mm; ++c) a(j, c) = a(j, c + 1) - f * a(k, c + 1);
            a(j, mm) = 0.0;
        }
    }
}

void banbks(const FArray<double, 2>& a, int m1, int m2, const FArray<double, 2>& al,
            const FArray<std::int32_t, 1>& indx, FArray<double, 1>& b, int np, int n,
            int& status) {
    (void)np;
    const int mm = m1 + m2 + 1;
    nrutil::assert_eq4(a.extent(1), al.extent(1), b.extent(1), indx.extent(1), "banbks:n");
    nrutil::assert_eq2(a.extent(2), mm, "banbks:mm");
    nrutil::assert_eq2(al.extent(2), m1, "banbks:mdum");
    status = 0;
    if (n < 1) return;

    // Forward substitution with the row exchanges of the decomposition.
    for (int k = 1; k <= n; ++k) {
        // The exchanges must be replayed in the same order as bandec made them, so that each
        // multiplier meets the same row of b.
        const int i = indx(k);
        if (i != k) std::swap(b(i), b(k));
        const int l = std::min(m1 + k, n);
        const double bk = b(k);
        for (int j = k + 1; j <= l; ++j) b(j) -= al(k, j - k) * bk;
    }
    // Back substitution with U.
    for (int i = n; i >= 1; --i) {
        // Near the bottom the band runs past column n. Example with n = 5 and i = 5: l is 1, the
        // sum stays empty, and b(5) is simply divided by the pivot.
        const int l = std::min(mm, n - i + 1);
        double sum = 0.0;
        // Column c of row i of U holds matrix column i + c - 1, which is why it multiplies b(i + c
        // - 1).
        for (int c = 2; c <= l; ++c) sum += a(i, c) * b(i + c - 1);
        b(i) = (b(i) - sum) / a(i, 1);
    }
}

void band_solve(FArray<double, 2>& a, int m1, int m2, FArray<double, 2>& al,
                FArray<std::int32_t, 1>& indx, FArray<double, 1>& b, int np, int n, double tt,
                int& status, int* lost, int* lost_row) {
    double d = 1.0;
    int flag = 0;
    bandec(a, m1, m2, al, indx, d, np, n, flag, lost, lost_row);
    // On a singular band b is returned unsolved, and lost and lost_row keep what bandec reported.
    if (flag != 0) {
        // A singular band: the tiny pivot would give a meaningless solution,
        // so the flow step fails instead.
        err_sub("unsteady_flow", "bandec solver failed, tt,flag:", 0, 2, tt,
                static_cast<double>(flag));
        status = 1;
        return;
    }
    banbks(a, m1, m2, al, indx, b, np, n, status);
}

}  // namespace zephra
