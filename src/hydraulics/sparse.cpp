#include "hydraulics/sparse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "run/err_sub.hpp"

namespace zephra {

namespace {

// Scratch tables of the solver: pivot rows and row scales, sized for the
// largest order solved so far.
FArray<std::int32_t, 1> g_indx;
FArray<double, 1> g_vv;
int g_order = 0;
int g_limit = std::numeric_limits<int>::max();

// Makes the scratch tables hold at least n entries.  False when they cannot
// (the previous tables are then kept).
bool size_scratch(int n) {
    if (n <= g_order) return true;
    if (n > g_limit) return false;
    try {
        FArray<std::int32_t, 1> indx(n);
        FArray<double, 1> vv(n);
        g_indx = std::move(indx);
        g_vv = std::move(vv);
    } catch (const std::bad_alloc&) {
        return false;
    }
    g_order = n;
    return true;
}

#ifdef ZEPHRA_BOUNDS_CHECK
// The solver works on raw column data; check once that rows and columns
// 1..n exist (a bounds fault, as an element access would give).
void check_square(const FArray<double, 2>& a, int n) {
    if (n > a.extent(1)) farray_bounds_fault(1, n, 1, a.extent(1));
    if (n > a.extent(2)) farray_bounds_fault(2, n, 1, a.extent(2));
}
void check_vector(const FArray<double, 1>& v, int n) {
    if (n > v.extent(1)) farray_bounds_fault(1, n, 1, v.extent(1));
}
#else
void check_square(const FArray<double, 2>&, int) {}
void check_vector(const FArray<double, 1>&, int) {}
#endif

}  // namespace

void sparse_limit_scratch(int max_order) { g_limit = max_order; }

int sparse_scratch_order() { return g_order; }

void ludcmp(FArray<double, 2>& a, int n, FArray<std::int32_t, 1>& indx, FArray<double, 1>& vv) {
    if (n < 1) return;
    check_square(a, n);
    check_vector(vv, n);
    const std::size_t lda = static_cast<std::size_t>(a.extent(1));
    double* const base = a.data();
    auto A = [base, lda](int i, int j) -> double& {
        return base[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * lda];
    };

    // Scale of each row: the reciprocal of its largest magnitude.
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double v = std::abs(A(i, j));
            if (v > big) big = v;
        }
        if (big == 0.0) err_sub("ludcmp", "row in matrix is zero, exiting...", -1);
        vv(i) = 1.0 / big;
    }

    for (int j = 1; j <= n; ++j) {
        // Upper factor above the diagonal.
        for (int i = 1; i < j; ++i) {
            double sum = 0.0;
            for (int k = 1; k < i; ++k) sum += A(i, k) * A(k, j);
            A(i, j) -= sum;
        }
        // Diagonal and below, before division by the pivot.
        for (int i = j; i <= n; ++i) {
            double sum = 0.0;
            for (int k = 1; k < j; ++k) sum += A(i, k) * A(k, j);
            A(i, j) -= sum;
        }
        // Pivot: the largest scaled candidate, the upper row on ties.
        int imax = j;
        double best = 0.0;
        for (int i = j; i <= n; ++i) {
            const double v = vv(i) * std::abs(A(i, j));
            if (v > best) {
                best = v;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) std::swap(A(imax, k), A(j, k));
            vv(imax) = vv(j);
        }
        indx(j) = imax;
        if (A(j, j) == 0.0) err_sub("ludcmp", "matrix is singular, exiting...", -1);
        const double pivot = A(j, j);
        for (int i = j + 1; i <= n; ++i) A(i, j) /= pivot;
    }
}

void lusub(const FArray<double, 2>& a, int n, const FArray<std::int32_t, 1>& indx,
           FArray<double, 1>& b) {
    if (n < 1) err_sub("lusub", "improper array size", -1);
    check_square(a, n);
    check_vector(b, n);
    const std::size_t lda = static_cast<std::size_t>(a.extent(1));
    const double* const base = a.data();
    auto A = [base, lda](int i, int j) -> double {
        return base[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * lda];
    };

    // Forward substitution; the sums start at the first non-zero entry of
    // the permuted right-hand side.
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ll = indx(i);
        if (ll < 1) err_sub("lusub", "could not find indx array", -1);
        double s = b(ll);
        b(ll) = b(i);
        if (ii != 0) {
            double sum = 0.0;
            for (int j = ii; j < i; ++j) sum += A(i, j) * b(j);
            s -= sum;
        } else if (s != 0.0) {  // a NaN counts as non-zero
            ii = i;
        }
        b(i) = s;
    }
    // Back substitution.
    for (int i = n; i >= 1; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= n; ++j) sum += A(i, j) * b(j);
        b(i) = (b(i) - sum) / A(i, i);
    }
}

void sparse(FArray<double, 2>& a, FArray<double, 1>& b, FArray<double, 1>& x, int n,
            int& status) {
    if (!size_scratch(n)) {
        status = 1;
        return;
    }
    for (int i = 1; i <= n; ++i) g_indx(i) = 0;

    ludcmp(a, n, g_indx, g_vv);
    lusub(a, n, g_indx, b);

    const int m = std::min(x.extent(1), b.extent(1));
    for (int i = 1; i <= m; ++i) x(i) = b(i);
    status = 0;
}

}  // namespace zephra
