#include "hydraulics/sparse.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {

constexpr int kPanel = 32;  // columns factorised together
constexpr int kStrip = 8;   // rows of one tile of the product kernel
static_assert(kPanel % kStrip == 0, "panels start on a strip boundary");

// Scratch of the solver, kept for the run: pivot rows and row scales sized
// for the largest order solved so far, and the work area of the
// factorisation, the running sums of one panel of columns (kPanel columns of
// n rows; the first n entries hold the row maxima while the scales are
// found), sized for work_order rows and grown like the tables.
struct SparseScratch {
    FArray<std::int32_t, 1> indx;
    FArray<double, 1> vv;
    int order = 0;
    int limit = std::numeric_limits<int>::max();
    FArray<double, 1> work;
    int work_order = 0;
};

SparseScratch& scratch() { return run_scratch().area<SparseScratch>(); }

// Makes the work area serve order n.  False when it cannot.
bool size_work(int n) {
    if (n <= scratch().work_order) return true;
    if (n > std::numeric_limits<int>::max() / kPanel) return false;
    try {
        FArray<double, 1> work(n * kPanel);
        scratch().work = std::move(work);
    } catch (const std::bad_alloc&) {
        return false;
    }
    scratch().work_order = n;
    return true;
}

// Makes the scratch tables hold at least n entries.  False when they cannot
// (the previous tables are then kept).
bool size_scratch(int n) {
    if (n <= scratch().order && n <= scratch().work_order) return true;
    if (n > scratch().limit) return false;
    if (n > scratch().order) {
        try {
            FArray<std::int32_t, 1> indx(n);
            FArray<double, 1> vv(n);
            scratch().indx = std::move(indx);
            scratch().vv = std::move(vv);
        } catch (const std::bad_alloc&) {
            return false;
        }
        scratch().order = n;
    }
    return size_work(n);
}

// The work area for a factorisation of order n; null above the order limit
// or when it cannot be had.
double* work_for(int n) {
    if (n > scratch().limit || !size_work(n)) return nullptr;
    return scratch().work.data();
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

// Vectors of two and four doubles.  Only separate multiplications and
// additions are written on them, each lane rounded exactly as the scalar
// operation (no fused multiply-add is enabled, neither by the build nor by
// the instruction set chosen below).
typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));

// One tile: s(r, c) += l(r, k) * u(k, c) for the kStrip rows r and the C
// columns c, k = 0..kc-1 in increasing order, the sums held in registers
// (kStrip / lanes of V vectors per column) over all k.
template <class V, int C>
[[gnu::always_inline]] inline void add_tile(const double* l, std::size_t ldl, const double* u,
                                            std::size_t ldu, double* s, std::size_t lds,
                                            int kc) {
    constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
    constexpr int kVecs = kStrip / kLanes;
    static_assert(kVecs * kLanes == kStrip, "a tile column is whole vectors");
    V acc[C][kVecs];
    for (int c = 0; c < C; ++c)
        for (int v = 0; v < kVecs; ++v)
            std::memcpy(&acc[c][v], s + static_cast<std::size_t>(c) * lds + v * kLanes,
                        sizeof(V));
    const double* lk = l;
    for (int k = 0; k < kc; ++k, lk += ldl) {
        V lv[kVecs];
        for (int v = 0; v < kVecs; ++v) std::memcpy(&lv[v], lk + v * kLanes, sizeof(V));
        for (int c = 0; c < C; ++c) {
            const double f = u[static_cast<std::size_t>(c) * ldu + k];
            for (int v = 0; v < kVecs; ++v) acc[c][v] += lv[v] * f;
        }
    }
    for (int c = 0; c < C; ++c)
        for (int v = 0; v < kVecs; ++v)
            std::memcpy(s + static_cast<std::size_t>(c) * lds + v * kLanes, &acc[c][v],
                        sizeof(V));
}

// s(r, c) += sum over k = 0..kc-1 of l(r, k) * u(k, c), each product added
// to s(r, c) in increasing k, for rows r < rows and columns c < cols
// (column-major blocks with leading dimensions ldl, ldu, lds).  Every
// element sees exactly the additions of a plain loop over k, so sums
// continued in pieces of k equal one sum over the whole range.  Strips of
// kStrip rows go through the tiles (Cols columns at a time, then single
// columns), the rows below the last strip element by element.
template <class V, int Cols>
[[gnu::always_inline]] inline void add_products_tiled(const double* l, std::size_t ldl,
                                                      const double* u, std::size_t ldu,
                                                      double* s, std::size_t lds, int kc,
                                                      int rows, int cols) {
    const int full = rows - rows % kStrip;
    for (int r0 = 0; r0 < full; r0 += kStrip) {
        int c0 = 0;
        for (; c0 + Cols <= cols; c0 += Cols)
            add_tile<V, Cols>(l + r0, ldl, u + static_cast<std::size_t>(c0) * ldu, ldu,
                              s + r0 + static_cast<std::size_t>(c0) * lds, lds, kc);
        for (; c0 < cols; ++c0)
            add_tile<V, 1>(l + r0, ldl, u + static_cast<std::size_t>(c0) * ldu, ldu,
                           s + r0 + static_cast<std::size_t>(c0) * lds, lds, kc);
    }
    for (int c = 0; c < cols; ++c) {
        const double* uc = u + static_cast<std::size_t>(c) * ldu;
        double* sc = s + static_cast<std::size_t>(c) * lds;
        for (int r = full; r < rows; ++r) {
            double sum = sc[r];
            const double* lk = l + r;
            for (int k = 0; k < kc; ++k, lk += ldl) sum += *lk * uc[k];
            sc[r] = sum;
        }
    }
}

void add_products_base(const double* l, std::size_t ldl, const double* u, std::size_t ldu,
                       double* s, std::size_t lds, int kc, int rows, int cols) {
    add_products_tiled<v2d, 2>(l, ldl, u, ldu, s, lds, kc, rows, cols);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same kernel on 256-bit registers where the processor has them, chosen
// once at run time.  Only AVX is enabled for it: its multiply and add round
// as the scalar ones, and it has no fused multiply-add (a separate
// extension, deliberately not enabled) the compiler could contract into.
__attribute__((target("avx"))) void add_products_avx(const double* l, std::size_t ldl,
                                                     const double* u, std::size_t ldu,
                                                     double* s, std::size_t lds, int kc,
                                                     int rows, int cols) {
    add_products_tiled<v4d, 4>(l, ldl, u, ldu, s, lds, kc, rows, cols);
}

using AddProducts = void (*)(const double*, std::size_t, const double*, std::size_t, double*,
                             std::size_t, int, int, int);
AddProducts choose_add_products() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? add_products_avx : add_products_base;
}
void add_products(const double* l, std::size_t ldl, const double* u, std::size_t ldu, double* s,
                  std::size_t lds, int kc, int rows, int cols) {
    static const AddProducts chosen = choose_add_products();
    chosen(l, ldl, u, ldu, s, lds, kc, rows, cols);
}
#else
constexpr auto add_products = add_products_base;
#endif

// Applies the row exchanges of columns from..to-1 (0-based, pivot rows in
// indx) to columns [c_lo, c_hi) of the matrix, in order.
void exchange_rows(double* base, std::size_t lda, const FArray<std::int32_t, 1>& indx, int from,
                   int to, int c_lo, int c_hi) {
    for (int col = c_lo; col < c_hi; ++col) {
        double* ac = base + static_cast<std::size_t>(col) * lda;
        for (int t = from; t < to; ++t) {
            const int r = indx(t + 1) - 1;
            if (r != t) std::swap(ac[t], ac[r]);
        }
    }
}

// The factorisation element by element, without a work area: row by row in
// each column, every sum over k in increasing order.  Used when the work
// area cannot be had; gives the same bits as the panel form.
void ludcmp_direct(double* const base, std::size_t lda, int n, FArray<std::int32_t, 1>& indx,
                   FArray<double, 1>& vv) {
    auto A = [base, lda](int i, int j) -> double& {
        return base[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * lda];
    };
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
        for (int i = 1; i < j; ++i) {
            double sum = 0.0;
            for (int k = 1; k < i; ++k) sum += A(i, k) * A(k, j);
            A(i, j) -= sum;
        }
        for (int i = j; i <= n; ++i) {
            double sum = 0.0;
            for (int k = 1; k < j; ++k) sum += A(i, k) * A(k, j);
            A(i, j) -= sum;
        }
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

}  // namespace

void sparse_limit_scratch(int max_order) { scratch().limit = max_order; }

int sparse_scratch_order() { return scratch().order; }

int sparse_scratch_limit() { return scratch().limit; }

// Crout's arrangement: element (i, j) of the factors is a(i, j) less the sum,
// over k < min(i, j) in increasing order, of l(i, k) * u(k, j) (divided by
// the pivot below the diagonal).  The sums are independent of each other, so
// they are formed here a panel of kPanel columns at a time, in a work area,
// with the products of the columns already factorised added in a register
// tiled kernel; only the order of the additions within each sum matters,
// and it is kept.  Row exchanges found inside a panel are applied at once to
// the panel and its sums, and to the other columns when the panel is done
// (or before a fatal report, so the matrix is left as a column-by-column
// factorisation leaves it).
void ludcmp(FArray<double, 2>& a, int n, FArray<std::int32_t, 1>& indx, FArray<double, 1>& vv) {
    if (n < 1) return;
    check_square(a, n);
    check_vector(vv, n);
    const std::size_t lda = static_cast<std::size_t>(a.extent(1));
    double* const base = a.data();
    double* const work = work_for(n);
    if (work == nullptr) {
        ludcmp_direct(base, lda, n, indx, vv);
        return;
    }
    auto col = [base, lda](int j) { return base + static_cast<std::size_t>(j) * lda; };

    // Scale of each row: the reciprocal of its largest magnitude.  The
    // maxima are gathered column by column (same comparisons per row).
    double* const big = work;
    std::fill_n(big, n, 0.0);
    for (int j = 0; j < n; ++j) {
        const double* aj = col(j);
        for (int i = 0; i < n; ++i) {
            const double v = std::abs(aj[i]);
            big[i] = v > big[i] ? v : big[i];
        }
    }
    double* const vvp = &vv(1);
    for (int i = 0; i < n; ++i) {
        if (big[i] == 0.0) err_sub("ludcmp", "row in matrix is zero, exiting...", -1);
        vvp[i] = 1.0 / big[i];
    }

    // Panel of columns j0..j1-1 (0-based); sums s(i, c) of column j0 + c.
    const std::size_t lds = static_cast<std::size_t>(n);
    double* const s = work;
    for (int j0 = 0; j0 < n; j0 += kPanel) {
        const int j1 = std::min(n, j0 + kPanel);
        const int w = j1 - j0;
        std::fill_n(s, lds * static_cast<std::size_t>(w), 0.0);

        // Products with the columns factorised before the panel.  Above the
        // panel the upper factor is finished a strip of rows at a time (each
        // row feeds the rows below it) and kept in the work area.
        for (int i0 = 0; i0 < j0; i0 += kStrip) {
            if (i0 > 0) add_products(col(0) + i0, lda, s, lds, s + i0, lds, i0, kStrip, w);
            // Finish the strip's rows in order, all panel columns side by
            // side (their chains are independent).
            double t[kPanel][kStrip];
            for (int c = 0; c < w; ++c)
                std::copy_n(s + static_cast<std::size_t>(c) * lds + i0, kStrip, t[c]);
            for (int k = 0; k < kStrip; ++k) {
                const double* const lk = col(i0 + k) + i0;
                for (int c = 0; c < w; ++c) {
                    const double u = col(j0 + c)[i0 + k] - t[c][k];
                    t[c][k] = u;
                    for (int i = k + 1; i < kStrip; ++i) t[c][i] += lk[i] * u;
                }
            }
            for (int c = 0; c < w; ++c)
                std::copy_n(t[c], kStrip, s + static_cast<std::size_t>(c) * lds + i0);
        }
        if (j0 > 0) add_products(col(0) + j0, lda, s, lds, s + j0, lds, j0, n - j0, w);

        // The panel itself, column by column.
        for (int j = j0; j < j1; ++j) {
            const int c = j - j0;
            double* const sc = s + static_cast<std::size_t>(c) * lds;
            double* const aj = col(j);
            // Upper factor within the panel, row by row; then the products
            // with the panel's earlier columns for the rows below.
            for (int k = j0; k < j; ++k) {
                const double u = aj[k] - sc[k];
                sc[k] = u;
                const double* const lk = col(k);
                for (int i = k + 1; i < j; ++i) sc[i] += lk[i] * u;
            }
            if (j > j0) add_products(col(j0) + j, lda, sc + j0, lds, sc + j, lds, j - j0, n - j, 1);
            for (int i = 0; i < j; ++i) aj[i] = sc[i];
            for (int i = j; i < n; ++i) aj[i] -= sc[i];

            // Pivot: the largest scaled candidate, the upper row on ties.
            int imax = j;
            double best = 0.0;
            for (int i = j; i < n; ++i) {
                const double v = vvp[i] * std::abs(aj[i]);
                if (v > best) {
                    best = v;
                    imax = i;
                }
            }
            if (imax != j) {
                for (int cc = j0; cc < j1; ++cc) std::swap(col(cc)[imax], col(cc)[j]);
                for (int c2 = c + 1; c2 < w; ++c2) {
                    double* s2 = s + static_cast<std::size_t>(c2) * lds;
                    std::swap(s2[imax], s2[j]);
                }
                vvp[imax] = vvp[j];
            }
            indx(j + 1) = imax + 1;
            if (aj[j] == 0.0) {
                exchange_rows(base, lda, indx, j0, j + 1, 0, j0);
                exchange_rows(base, lda, indx, j0, j + 1, j1, n);
                err_sub("ludcmp", "matrix is singular, exiting...", -1);
            }
            const double pivot = aj[j];
            for (int i = j + 1; i < n; ++i) aj[i] /= pivot;
        }
        exchange_rows(base, lda, indx, j0, j1, 0, j0);
        exchange_rows(base, lda, indx, j0, j1, j1, n);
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
    for (int i = 1; i <= n; ++i) scratch().indx(i) = 0;

    ludcmp(a, n, scratch().indx, scratch().vv);
    lusub(a, n, scratch().indx, b);

    const int m = std::min(x.extent(1), b.extent(1));
    for (int i = 1; i <= m; ++i) x(i) = b(i);
    status = 0;
}

}  // namespace zephra
