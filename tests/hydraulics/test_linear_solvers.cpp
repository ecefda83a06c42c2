// The dense, band and tridiagonal solvers against a reference elimination
// written here, on random systems of several orders, and their failure
// paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "error_file_fixture.hpp"
#include "hydraulics/band.hpp"
#include "hydraulics/sparse.hpp"
#include "hydraulics/thompson.hpp"

namespace {

using zephra::FArray;
using zephra_test::ErrorFileFixture;
using zephra_test::stops_with_screen;

// Dense square matrix, row-major, 1-based accessor.
struct Dense {
    int n = 0;
    std::vector<double> m;
    explicit Dense(int order) : n(order), m(static_cast<std::size_t>(order) * order, 0.0) {}
    double& operator()(int i, int j) { return m[static_cast<std::size_t>(i - 1) * n + (j - 1)]; }
    double operator()(int i, int j) const {
        return m[static_cast<std::size_t>(i - 1) * n + (j - 1)];
    }
};

// Gaussian elimination with partial pivoting; det receives the determinant.
std::vector<double> reference_solve(Dense a, std::vector<double> b, double* det = nullptr) {
    const int n = a.n;
    double sign = 1.0;
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::abs(a(i, k)) > std::abs(a(p, k))) p = i;
        if (p != k) {
            for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(p, j));
            std::swap(b[k - 1], b[p - 1]);
            sign = -sign;
        }
        for (int i = k + 1; i <= n; ++i) {
            const double f = a(i, k) / a(k, k);
            if (f == 0.0) continue;
            for (int j = k; j <= n; ++j) a(i, j) -= f * a(k, j);
            b[i - 1] -= f * b[k - 1];
        }
    }
    std::vector<double> x(n);
    for (int i = n; i >= 1; --i) {
        double s = b[i - 1];
        for (int j = i + 1; j <= n; ++j) s -= a(i, j) * x[j - 1];
        x[i - 1] = s / a(i, i);
    }
    if (det) {
        double d = sign;
        for (int i = 1; i <= n; ++i) d *= a(i, i);
        *det = d;
    }
    return x;
}

double max_abs(const std::vector<double>& v) {
    double m = 0.0;
    for (double e : v) m = std::max(m, std::abs(e));
    return m;
}

// Random matrix, entries in (-1, 1) within |i - j| bands (m1 below, m2
// above); dominant: a diagonal larger than the sums of its row and its
// column, so elimination needs no row exchanges.
Dense random_matrix(int n, int m1, int m2, bool dominant, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Dense a(n);
    for (int i = 1; i <= n; ++i)
        for (int j = std::max(1, i - m1); j <= std::min(n, i + m2); ++j) a(i, j) = u(rng);
    if (dominant) {
        for (int i = 1; i <= n; ++i) {
            double s = 1.0;
            for (int j = 1; j <= n; ++j)
                if (j != i) s += std::abs(a(i, j)) + std::abs(a(j, i));
            a(i, i) = (a(i, i) < 0 ? -1.0 : 1.0) * s;
        }
    }
    return a;
}

std::vector<double> random_vector(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    std::vector<double> v(n);
    for (double& e : v) e = u(rng);
    return v;
}

void expect_close(const std::vector<double>& got, const std::vector<double>& want, double rel,
                  const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    const double tol = rel * std::max(1.0, max_abs(want));
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tol) << what << ", element " << i + 1;
}

// ---------------------------------------------------------------- sparse

FArray<double, 2> to_farray(const Dense& d) {
    FArray<double, 2> a(d.n, d.n);
    for (int i = 1; i <= d.n; ++i)
        for (int j = 1; j <= d.n; ++j) a(i, j) = d(i, j);
    return a;
}

FArray<double, 1> to_farray(const std::vector<double>& v) {
    FArray<double, 1> a(static_cast<int>(v.size()));
    for (int i = 1; i <= a.extent(1); ++i) a(i) = v[i - 1];
    return a;
}

std::vector<double> to_vector(const FArray<double, 1>& a) { return {a.begin(), a.end()}; }

struct DenseCase {
    int n;
    bool permuted;      // rows shuffled: the pivoting must find the diagonal
    int leading_zeros;  // leading zeros of the right-hand side
};

TEST(Sparse, SolvesRandomSystemsLikeTheReference) {
    const DenseCase cases[] = {{1, false, 0},  {2, true, 0},   {7, true, 3},
                               {60, false, 5}, {60, true, 0},  {1005, true, 2}};
    std::mt19937 rng(17);
    for (const auto& c : cases) {
        const std::string what = "order " + std::to_string(c.n);
        Dense d = random_matrix(c.n, c.n, c.n, true, rng);
        if (c.permuted) {
            std::vector<int> perm(c.n);
            std::iota(perm.begin(), perm.end(), 1);
            std::shuffle(perm.begin(), perm.end(), rng);
            Dense p(c.n);
            for (int i = 1; i <= c.n; ++i)
                for (int j = 1; j <= c.n; ++j) p(i, j) = d(perm[i - 1], j);
            d = p;
        }
        std::vector<double> rhs = random_vector(c.n, rng);
        for (int i = 0; i < c.leading_zeros; ++i) rhs[i] = 0.0;
        const std::vector<double> want = reference_solve(d, rhs);

        FArray<double, 2> a = to_farray(d);
        FArray<double, 1> b = to_farray(rhs);
        FArray<double, 1> x(c.n);
        int status = 1;  // a solve resets what the caller held
        zephra::sparse(a, b, x, c.n, status);
        EXPECT_EQ(status, 0) << what;
        expect_close(to_vector(x), want, 1e-10, what);
        EXPECT_EQ(to_vector(x), to_vector(b)) << what;
    }
    EXPECT_GE(zephra::sparse_scratch_order(), 1005);
}

TEST(Sparse, ScaledPivotPrefersTheUpperRowOnTies) {
    // Scaled column-1 candidates: {1, 1} tie (upper row wins); {0.002, 1}
    // where the unscaled magnitudes would pick row 1.
    struct Case {
        double a11, a12, a21, a22;
        int pivot;
    };
    const Case cases[] = {{2.0, 1.0, 2.0, 1.5, 1}, {2.0, 1000.0, 1.0, 1.0, 2}};
    for (const auto& c : cases) {
        FArray<double, 2> a(2, 2);
        a(1, 1) = c.a11, a(1, 2) = c.a12, a(2, 1) = c.a21, a(2, 2) = c.a22;
        FArray<std::int32_t, 1> indx(2);
        FArray<double, 1> vv(2);
        zephra::ludcmp(a, 2, indx, vv);
        EXPECT_EQ(indx(1), c.pivot) << c.a11 << " " << c.a12;
        FArray<double, 1> b(2);
        b(1) = c.a11 + c.a12, b(2) = c.a21 + c.a22;  // solution (1, 1)
        zephra::lusub(a, 2, indx, b);
        EXPECT_NEAR(b(1), 1.0, 1e-12);
        EXPECT_NEAR(b(2), 1.0, 1e-12);
    }
}

TEST(Sparse, ScratchSizedOnceIsReused) {
    std::mt19937 rng(3);
    const Dense d = random_matrix(40, 40, 40, true, rng);
    const std::vector<double> rhs = random_vector(40, rng);
    FArray<double, 1> x(40);
    int status = 0;
    {
        FArray<double, 2> a = to_farray(d);
        FArray<double, 1> b = to_farray(rhs);
        zephra::sparse(a, b, x, 40, status);
    }
    FArray<double, 2> a = to_farray(d);
    FArray<double, 1> b = to_farray(rhs);
    const long before = zephra_test::allocation_count();
    zephra::sparse(a, b, x, 40, status);
    EXPECT_EQ(zephra_test::allocation_count(), before);
    EXPECT_EQ(status, 0);
}

TEST(Sparse, FailedScratchAllocationReturnsAtOnce) {
    struct RestoreLimit {
        ~RestoreLimit() { zephra::sparse_limit_scratch(INT_MAX); }
    } restore;
    const int n = zephra::sparse_scratch_order() + 1;
    zephra::sparse_limit_scratch(n - 1);
    FArray<double, 2> a(n, n);
    FArray<double, 1> b(n), x(n);
    a.fill(2.0);
    b.fill(3.0);
    x.fill(4.0);
    int status = 0;
    zephra::sparse(a, b, x, n, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](double v) { return v == 2.0; }));
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](double v) { return v == 3.0; }));
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v == 4.0; }));
}

// The element-by-element Crout factorisation with scaled partial pivoting
// and its substitutions, as plain loops (each sum over k in increasing
// order, then subtracted): the factors and solutions of sparse, ludcmp and
// lusub must equal these bit for bit.  False where ludcmp stops (zero row,
// zero pivot), the matrix left as it is at that point.
bool crout_ludcmp(FArray<double, 2>& m, int n, FArray<std::int32_t, 1>& indx,
                  FArray<double, 1>& vv) {
    const int lda = m.extent(1);
    auto a = [&m, lda](int i, int j) -> double& { return m.data()[(i - 1) + (j - 1) * lda]; };
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            if (std::abs(a(i, j)) > big) big = std::abs(a(i, j));
        if (big == 0.0) return false;
        vv(i) = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = 0.0;
            for (int k = 1; k < i; ++k) sum += a(i, k) * a(k, j);
            a(i, j) -= sum;
        }
        for (int i = j; i <= n; ++i) {
            double sum = 0.0;
            for (int k = 1; k < j; ++k) sum += a(i, k) * a(k, j);
            a(i, j) -= sum;
        }
        int imax = j;
        double best = 0.0;
        for (int i = j; i <= n; ++i) {
            if (vv(i) * std::abs(a(i, j)) > best) {
                best = vv(i) * std::abs(a(i, j));
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) std::swap(a(imax, k), a(j, k));
            vv(imax) = vv(j);
        }
        indx(j) = imax;
        if (a(j, j) == 0.0) return false;
        for (int i = j + 1; i <= n; ++i) a(i, j) /= a(j, j);
    }
    return true;
}

void crout_lusub(const FArray<double, 2>& m, int n, const FArray<std::int32_t, 1>& indx,
                 FArray<double, 1>& b) {
    const int lda = m.extent(1);
    auto a = [&m, lda](int i, int j) { return m.data()[(i - 1) + (j - 1) * lda]; };
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        double s = b(indx(i));
        b(indx(i)) = b(i);
        if (ii != 0) {
            double sum = 0.0;
            for (int j = ii; j < i; ++j) sum += a(i, j) * b(j);
            s -= sum;
        } else if (s != 0.0) {
            ii = i;
        }
        b(i) = s;
    }
    for (int i = n; i >= 1; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= n; ++j) sum += a(i, j) * b(j);
        b(i) = (b(i) - sum) / a(i, i);
    }
}

// memcmp of the whole storage of two arrays of the same shape (0: same bits).
template <class T, int R>
int compare_bits(const FArray<T, R>& x, const FArray<T, R>& y) {
    if (x.size() != y.size()) return 1;
    return std::memcmp(x.data(), y.data(), x.size() * sizeof(T));
}

struct BitCase {
    const char* name;
    int n;
    int spare_rows;     // leading extent of the matrix beyond n
    bool dominant;      // otherwise entries of every row alike, rows scaled apart
    int leading_zeros;  // of the right-hand side
};

// A random system of the case, rows shuffled (dominant) or scaled by factors
// 1e-6..1e6 (not dominant); spare rows hold a marker.
FArray<double, 2> bit_case_matrix(const BitCase& c, std::mt19937& rng) {
    Dense d = random_matrix(c.n, c.n, c.n, c.dominant, rng);
    std::vector<int> perm(c.n);
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::uniform_real_distribution<double> expo(-6.0, 6.0);
    FArray<double, 2> a(c.n + c.spare_rows, c.n);
    a.fill(-777.25);
    for (int i = 1; i <= c.n; ++i) {
        const double scale = c.dominant ? 1.0 : std::pow(10.0, expo(rng));
        for (int j = 1; j <= c.n; ++j) a(i, j) = scale * d(c.dominant ? perm[i - 1] : i, j);
    }
    return a;
}

TEST(Sparse, FactorsAndSolutionsEqualTheElementByElementLoopsBitForBit) {
    struct RestoreLimit {
        ~RestoreLimit() { zephra::sparse_limit_scratch(INT_MAX); }
    } restore;
    // Orders below, at and across the panel and tile sizes of the solver.
    const BitCase cases[] = {
        {"order 1", 1, 0, true, 0},     {"order 2", 2, 1, true, 0},
        {"order 7", 7, 0, true, 3},     {"order 60", 60, 5, true, 0},
        {"order 300", 300, 0, true, 2}, {"not dominant, order 131", 131, 3, false, 0},
    };
    std::mt19937 rng(2024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FArray<double, 2> original = bit_case_matrix(c, rng);
        std::vector<double> rhs = random_vector(c.n, rng);
        for (int i = 0; i < c.leading_zeros; ++i) rhs[i] = 0.0;

        FArray<double, 2> a_ref = original;
        FArray<std::int32_t, 1> indx_ref(c.n);
        FArray<double, 1> vv_ref(c.n);
        FArray<double, 1> b_ref = to_farray(rhs);
        ASSERT_TRUE(crout_ludcmp(a_ref, c.n, indx_ref, vv_ref));
        crout_lusub(a_ref, c.n, indx_ref, b_ref);
        if (!c.dominant) {  // the scaled pivoting has exchanged rows
            int exchanges = 0;
            for (int j = 1; j <= c.n; ++j) exchanges += indx_ref(j) != j;
            EXPECT_GT(exchanges, c.n / 2);
        }

        FArray<double, 2> a = original;
        FArray<double, 1> b = to_farray(rhs), x(c.n);
        int status = 1;
        zephra::sparse(a, b, x, c.n, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(compare_bits(a, a_ref), 0) << "factors of sparse";
        EXPECT_EQ(compare_bits(b, b_ref), 0) << "solution in b";
        EXPECT_EQ(compare_bits(x, b_ref), 0) << "solution in x";

        // ludcmp called directly, with its work area and (above the scratch
        // limit) without it.
        for (const bool withheld : {false, true}) {
            zephra::sparse_limit_scratch(withheld ? c.n - 1 : INT_MAX);
            FArray<double, 2> f = original;
            FArray<std::int32_t, 1> indx(c.n);
            FArray<double, 1> vv(c.n);
            zephra::ludcmp(f, c.n, indx, vv);
            EXPECT_EQ(compare_bits(f, a_ref), 0) << "factors, work area withheld " << withheld;
            EXPECT_EQ(compare_bits(indx, indx_ref), 0) << "pivots, withheld " << withheld;
            EXPECT_EQ(compare_bits(vv, vv_ref), 0) << "scales, withheld " << withheld;
        }
        zephra::sparse_limit_scratch(INT_MAX);
    }
}

class SparseFatal : public ErrorFileFixture {};

TEST_F(SparseFatal, EndsTheRunWithItsReport) {
    struct Case {
        const char* name;
        int n;
        std::vector<double> rows;  // row-major
        bool substitution_only;    // lusub with a pivot table never filled
        const char* report;
    };
    const Case cases[] = {
        {"zero row", 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}, false,
         "ERROR in: ludcmp: row in matrix is zero, exiting..."},
        {"order one, zero", 1, {0}, false, "ERROR in: ludcmp: row in matrix is zero, exiting..."},
        {"zero column", 3, {1, 0, 3, 2, 0, 1, 4, 0, 7}, false,
         "ERROR in: ludcmp: matrix is singular, exiting..."},
        {"equal rows", 3, {1, 2, 3, 1, 2, 3, 0, 1, 5}, false,
         "ERROR in: ludcmp: matrix is singular, exiting..."},
        {"order zero", 0, {}, false, "ERROR in: lusub: improper array size"},
        {"no pivots", 2, {1, 0, 0, 1}, true, "ERROR in: lusub: could not find indx array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::units().rewind(3);
        FArray<double, 2> a(c.n, c.n);
        for (int i = 1; i <= c.n; ++i)
            for (int j = 1; j <= c.n; ++j) a(i, j) = c.rows[(i - 1) * c.n + (j - 1)];
        FArray<double, 1> b(c.n), x(c.n);
        b.fill(1.0);
        const std::string screen = stops_with_screen([&] {
            if (c.substitution_only) {
                FArray<std::int32_t, 1> indx(c.n);
                zephra::lusub(a, c.n, indx, b);
            } else {
                int status = 0;
                zephra::sparse(a, b, x, c.n, status);
            }
        });
        const auto lines = lines_of("t_ERR.DAT");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.report);
        EXPECT_EQ(lines[1], " ....TERMINATING PROGRAM....");
        EXPECT_NE(screen.find(c.report), std::string::npos) << screen;
    }
}

TEST_F(SparseFatal, ZeroPivotLeavesTheMatrixAsTheElementByElementLoops) {
    // Column 45 zero: its pivot is exactly zero, after row exchanges in the
    // columns before it that the other columns must also have received.
    const BitCase c{"order 70", 70, 2, false, 0};
    std::mt19937 rng(99);
    FArray<double, 2> original = bit_case_matrix(c, rng);
    for (int i = 1; i <= c.n; ++i) original(i, 45) = 0.0;

    FArray<double, 2> a_ref = original;
    FArray<std::int32_t, 1> indx_ref(c.n);
    FArray<double, 1> vv_ref(c.n);
    ASSERT_FALSE(crout_ludcmp(a_ref, c.n, indx_ref, vv_ref));
    int exchanges = 0;
    for (int j = 33; j < 45; ++j) exchanges += indx_ref(j) != j;
    ASSERT_GT(exchanges, 0);

    FArray<double, 2> a = original;
    FArray<std::int32_t, 1> indx(c.n);
    FArray<double, 1> vv(c.n);
    stops_with_screen([&] { zephra::ludcmp(a, c.n, indx, vv); });
    const auto lines = errors();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ERROR in: ludcmp: matrix is singular, exiting...");
    EXPECT_EQ(compare_bits(a, a_ref), 0);
    EXPECT_EQ(compare_bits(indx, indx_ref), 0);
    EXPECT_EQ(compare_bits(vv, vv_ref), 0);
}

// ------------------------------------------------------------------ band

// Compact band storage of d; positions outside the matrix hold junk.
FArray<double, 2> to_band(const Dense& d, int m1, int m2) {
    const int n = d.n;
    FArray<double, 2> a(n, m1 + m2 + 1);
    a.fill(777.0);
    for (int i = 1; i <= n; ++i)
        for (int j = i - m1; j <= i + m2; ++j)
            if (j >= 1 && j <= n) a(i, j - i + m1 + 1) = d(i, j);
    return a;
}

struct BandCase {
    int n, m1, m2;
    bool dominant;
};

TEST(Band, SolvesRandomBandSystemsLikeTheReference) {
    const BandCase cases[] = {{1, 2, 2, true},   {5, 2, 2, true},   {40, 2, 2, true},
                              {40, 2, 2, false}, {30, 1, 3, false}, {25, 3, 0, false},
                              {25, 0, 2, true},  {3, 2, 2, false}};
    std::mt19937 rng(29);
    for (const auto& c : cases) {
        const std::string what = "n " + std::to_string(c.n) + " m1 " + std::to_string(c.m1) +
                                 " m2 " + std::to_string(c.m2) + (c.dominant ? " dominant" : "");
        const Dense d = random_matrix(c.n, c.m1, c.m2, c.dominant, rng);
        const std::vector<double> rhs = random_vector(c.n, rng);
        double det = 0.0;
        const std::vector<double> want = reference_solve(d, rhs, &det);

        FArray<double, 2> a = to_band(d, c.m1, c.m2);
        const FArray<double, 2> original = a;
        FArray<double, 2> al(c.n, c.m1);
        FArray<std::int32_t, 1> indx(c.n);
        FArray<double, 1> b = to_farray(rhs);
        double sign = 0.0;
        int status = -1;
        zephra::bandec(a, c.m1, c.m2, al, indx, sign, c.n, c.n, status);
        EXPECT_EQ(status, 0) << what;
        zephra::banbks(a, c.m1, c.m2, al, indx, b, c.n, c.n, status);
        EXPECT_EQ(status, 0) << what;
        expect_close(to_vector(b), want, 1e-9, what);

        // The sign and the diagonal of U give the determinant.
        double prod = sign;
        for (int i = 1; i <= c.n; ++i) prod *= a(i, 1);
        EXPECT_NEAR(prod, det, 1e-9 * std::abs(det)) << what;

        if (c.dominant) {
            EXPECT_EQ(sign, 1.0) << what;
            for (int k = 1; k <= c.n; ++k) EXPECT_EQ(indx(k), k) << what;
        }
        if (c.m1 == 0) {
            for (int i = 1; i <= c.n; ++i)
                for (int j = 1; j <= c.m2 + 1; ++j)
                    EXPECT_EQ(a(i, j), original(i, j)) << what << " a(" << i << "," << j << ")";
        }
    }
}

TEST(Band, PivotCandidatesTieToTheUpperRow) {
    // Column 1 candidates 2 and -2: no exchange at the first step.
    Dense d(2);
    d(1, 1) = 2.0, d(1, 2) = 1.0, d(2, 1) = -2.0, d(2, 2) = 3.0;
    FArray<double, 2> a = to_band(d, 1, 1);
    FArray<double, 2> al(2, 1);
    FArray<std::int32_t, 1> indx(2);
    double sign = 0.0;
    int status = -1;
    zephra::bandec(a, 1, 1, al, indx, sign, 2, 2, status);
    EXPECT_EQ(indx(1), 1);
    EXPECT_EQ(sign, 1.0);
    EXPECT_EQ(al(1, 1), -1.0);
}

class BandFailure : public ErrorFileFixture {};

TEST_F(BandFailure, ZeroPivotColumnFailsTheFlowStep) {
    // Column 3 of the matrix is zero: no pivot candidate at step 3.
    std::mt19937 rng(5);
    Dense d = random_matrix(5, 2, 2, true, rng);
    for (int i = 1; i <= 5; ++i) d(i, 3) = 0.0;

    {
        FArray<double, 2> a = to_band(d, 2, 2);
        FArray<double, 2> al(5, 2);
        FArray<std::int32_t, 1> indx(5);
        double sign = 0.0;
        int status = 0;
        zephra::bandec(a, 2, 2, al, indx, sign, 5, 5, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(a(3, 1), zephra::kBandTinyPivot);
        EXPECT_EQ(indx(3), 3);
    }

    FArray<double, 2> a = to_band(d, 2, 2);
    FArray<double, 2> al(5, 2);
    FArray<std::int32_t, 1> indx(5);
    FArray<double, 1> b(5);
    b.fill(6.0);
    int status = 0;
    zephra::band_solve(a, 2, 2, al, indx, b, 5, 5, 12.5, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](double v) { return v == 6.0; }));
    const auto lines = errors();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR in: unsteady_flow: bandec solver failed, tt,flag:");
    EXPECT_NE(lines[1].find("12.5000"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("1.00000"), std::string::npos) << lines[1];

    // A regular band through the same interface: solved, no report.
    d(3, 3) = 50.0;
    a = to_band(d, 2, 2);
    const std::vector<double> rhs = random_vector(5, rng);
    b = to_farray(rhs);
    zephra::band_solve(a, 2, 2, al, indx, b, 5, 5, 13.0, status);
    EXPECT_EQ(status, 0);
    expect_close(to_vector(b), reference_solve(d, rhs), 1e-10, "regular band");
    EXPECT_EQ(errors().size(), 2u);
}

// The step at which the band lost its pivot names the unknown whose column
// had no candidate left, so that a failed flow step can name its section:
// a zero column, a row that repeats the one above (its column empties only
// once the row above is eliminated), and a zero last row; the first such
// step counts when there are two.
TEST(Band, ReportsTheFirstStepWithoutAPivot) {
    struct Case {
        const char* what;
        std::function<void(Dense&)> make;
        int lost;
    };
    const Case cases[] = {
        {"regular", [](Dense&) {}, 0},
        {"zero column 3", [](Dense& d) { for (int i = 1; i <= 6; ++i) d(i, 3) = 0.0; }, 3},
        {"row 4 repeats row 3 in columns 3 and 4",
         [](Dense& d) {
             for (int j = 1; j <= 6; ++j) d(3, j) = d(4, j) = 0.0;
             d(3, 3) = d(4, 3) = 2.0;
             d(3, 4) = d(4, 4) = 1.0;
             for (int i = 1; i <= 6; ++i)
                 if (i != 3 && i != 4) d(i, 3) = d(i, 4) = 0.0;
         },
         4},
        {"zero last row", [](Dense& d) { for (int j = 1; j <= 6; ++j) d(6, j) = 0.0; }, 6},
        {"zero columns 2 and 5",
         [](Dense& d) {
             for (int i = 1; i <= 6; ++i) d(i, 2) = d(i, 5) = 0.0;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(11);
        Dense d = random_matrix(6, 2, 2, true, rng);
        c.make(d);
        FArray<double, 2> a = to_band(d, 2, 2);
        FArray<double, 2> al(6, 2);
        FArray<std::int32_t, 1> indx(6);
        double sign = 0.0;
        int status = -1, lost = -1;
        zephra::bandec(a, 2, 2, al, indx, sign, 6, 6, status, &lost);
        EXPECT_EQ(status, c.lost == 0 ? 0 : 1);
        EXPECT_EQ(lost, c.lost);
    }
}

// An equation that repeats the one above it (as the momentum rows on either
// side of a pool between drained sections do) empties at its step and is
// passed over by every later pivot: the row exchanges carry it down to the
// last step, which finds no pivot.  The row that stood there is reported as
// the equation it was before the exchanges: the lower of the two where the
// upper takes the pivot on a tie, the upper where the lower is larger.  The
// pair stands in rows `top` and `top` + 1 (columns `top` and `top` + 1);
// the rows above it hold 1 on the diagonal, each row below it reaches one
// column back, so that it takes the pivot of the step above its own.  With
// the pair on top, the first step's exchange is among those undone.
TEST(Band, NamesTheRowThatLostItsPivotAsGiven) {
    struct Case {
        const char* what;
        int top;       // the first row of the pair
        double lower;  // row top + 1 is -lower times row top
        int lost, row;
    };
    const Case cases[] = {
        {"row 3 repeats row 2, equal pivots", 2, 1.0, 6, 3},
        {"row 3 repeats row 2, larger", 2, 2.0, 6, 2},
        {"regular", 2, 0.0, 0, 0},
        {"row 2 repeats row 1, equal pivots", 1, 1.0, 6, 2},
        {"row 2 repeats row 1, larger: exchanged at the first step", 1, 2.0, 6, 1},
        {"regular, the pair on top", 1, 0.0, 0, 0},
    };
    // The rows below the pair: their elements one column back, on the
    // diagonal and one column on.
    const double below[4][3] = {
        {-3.0, 2.0, 3.0}, {-4.0, 5.0, 1.0}, {-2.0, 3.0, 1.0}, {-1.0, 2.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dense d(6);
        for (int i = 1; i < c.top; ++i) d(i, i) = 1.0;
        const int p = c.top;
        d(p, p) = 0.5, d(p, p + 1) = -0.5;
        d(p + 1, p) = -0.5 * c.lower, d(p + 1, p + 1) = 0.5 * c.lower;
        if (c.lower == 0.0) d(p + 1, p + 1) = 1.0;
        for (int i = p + 2; i <= 6; ++i)
            for (int k = 0; k < 3; ++k)
                if (i - 1 + k <= 6) d(i, i - 1 + k) = below[i - p - 2][k];
        FArray<double, 2> a = to_band(d, 2, 2);
        FArray<double, 2> al(6, 2);
        FArray<std::int32_t, 1> indx(6);
        double sign = 0.0;
        int status = -1, lost = -1, row = -1;
        zephra::bandec(a, 2, 2, al, indx, sign, 6, 6, status, &lost, &row);
        EXPECT_EQ(status, c.lost == 0 ? 0 : 1);
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(row, c.row);
        if (c.lost != 0) {
            // The pivots of the steps after the pair's first came from the
            // rows below.
            for (int k = p + 1; k <= 5; ++k) EXPECT_EQ(indx(k), k + 1) << "step " << k;
            EXPECT_EQ(indx(p), c.lower > 1.0 ? p + 1 : p);
        }
    }
}

TEST(Band, OrderZeroOnlySetsTheFlags) {
    FArray<double, 2> a(3, 5), al(3, 2);
    FArray<std::int32_t, 1> indx(3);
    FArray<double, 1> b(3);
    a.fill(1.0);
    indx.fill(-4);
    b.fill(9.0);
    double sign = 0.0;
    int status = 7;
    zephra::bandec(a, 2, 2, al, indx, sign, 3, 0, status);
    EXPECT_EQ(sign, 1.0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(indx(1), -4);
    status = 7;
    zephra::banbks(a, 2, 2, al, indx, b, 3, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](double v) { return v == 9.0; }));
}

TEST(Band, DisagreeingExtentsStopTheProgram) {
    struct Case {
        bool decompose;
        int m1, m2;
        int indx_rows;
        const char* routine;
        const char* tag;
    };
    const Case cases[] = {
        {true, 0, -3, 4, "assert_eq2", "bandec:mm"},    {true, -1, 1, 4, "assert_eq2", "bandec:mdum"},
        {true, 2, 2, 3, "assert_eq3", "bandec:n"},      {false, 0, -3, 4, "assert_eq2", "banbks:mm"},
        {false, -1, 1, 4, "assert_eq2", "banbks:mdum"}, {false, 2, 2, 3, "assert_eq4", "banbks:n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        FArray<double, 2> a(4, std::max(c.m1 + c.m2 + 1, 0)), al(4, std::max(c.m1, 0));
        FArray<std::int32_t, 1> indx(c.indx_rows);
        FArray<double, 1> b(4);
        const std::string screen = stops_with_screen([&] {
            double sign = 0.0;
            int status = 0;
            if (c.decompose)
                zephra::bandec(a, c.m1, c.m2, al, indx, sign, 4, 4, status);
            else
                zephra::banbks(a, c.m1, c.m2, al, indx, b, 4, 4, status);
        });
        EXPECT_EQ(screen, std::string(" ERROR: ") + c.routine + " failed with this tag:" + c.tag +
                              "\n PROGRAM TERMINATED by " + c.routine + "\n");
    }
}

TEST(BandUtilities, ProgressionsMaximaSwapsAndAssertions) {
    using namespace zephra::nrutil;
    EXPECT_EQ(arth_i(3, -1, 3), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(arth_i(1, 1, 0).empty());
    EXPECT_TRUE(arth_r(1.0, 1.0, -2).empty());
    // Past the sequential part the blocks must continue the progression.
    for (int count : {300, 301, 600, 1000}) {
        const auto vi = arth_i(5, 7, count);
        const auto vr = arth_r(1.0, 0.5, count);
        ASSERT_EQ(static_cast<int>(vi.size()), count);
        ASSERT_EQ(static_cast<int>(vr.size()), count);
        for (int k = 1; k <= count; ++k) {
            ASSERT_EQ(vi[k - 1], 5 + 7 * (k - 1)) << count << " " << k;
            ASSERT_EQ(vr[k - 1], 1.0 + 0.5 * (k - 1)) << count << " " << k;
        }
    }

    const std::vector<double> r{1.0, 3.0, -4.0, 3.0};
    const std::vector<int> iv{2, 2, 1};
    EXPECT_EQ(imaxloc_r(r), 2);
    EXPECT_EQ(imaxloc_i(iv), 1);
    EXPECT_EQ(imaxloc_r(std::span<const double>()), 1);

    std::vector<double> x{1, 2, 3}, y{4, 5, 6};
    swap_rv(x, y);
    EXPECT_EQ(x, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));

    EXPECT_EQ(assert_eq2(4, 4, "t"), 4);
    EXPECT_EQ(assert_eq3(5, 5, 5, "t"), 5);
    EXPECT_EQ(assert_eq4(6, 6, 6, 6, "t"), 6);
    const std::vector<int> same{7, 7, 7};
    EXPECT_EQ(assert_eqn(same, "t"), 7);
    const std::vector<int> differ{7, 7, 8};
    const std::string screen = stops_with_screen([&] { assert_eqn(differ, "list"); });
    EXPECT_EQ(screen,
              " ERROR: assert_eqn failed with this tag:list\n PROGRAM TERMINATED by assert_eqn\n");
}

// ------------------------------------------------------------ tridiagonal

struct TriCase {
    int i1, i2, len;
};

TEST(Thompson, SolvesRandomTridiagonalSystemsLikeTheReference) {
    const TriCase cases[] = {{1, 1, 1}, {1, 2, 2}, {1, 10, 10}, {5, 9, 10}, {1, 300, 300}};
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const auto& c : cases) {
        const std::string what = "rows " + std::to_string(c.i1) + ".." + std::to_string(c.i2);
        std::vector<double> a(c.len), b(c.len), cc(c.len), r(c.len);
        for (int j = 0; j < c.len; ++j) {
            a[j] = u(rng), cc[j] = u(rng), r[j] = 10.0 * u(rng);
            b[j] = (u(rng) < 0 ? -1.0 : 1.0) * (2.5 + u(rng));
        }
        const int m = c.i2 - c.i1 + 1;
        Dense d(m);
        std::vector<double> rhs(m);
        for (int j = c.i1; j <= c.i2; ++j) {
            const int row = j - c.i1 + 1;
            d(row, row) = b[j - 1];
            if (j > c.i1) d(row, row - 1) = a[j - 1];
            if (j < c.i2) d(row, row + 1) = cc[j - 1];
            rhs[row - 1] = r[j - 1];
        }
        const std::vector<double> want = reference_solve(d, rhs);

        const std::vector<double> r_before = r;
        std::vector<double> x(c.len, -999.0);
        int status = -1;
        zephra::thompson(a, b, cc, r, x, c.i1, c.i2, c.len, status);
        EXPECT_EQ(status, 0) << what;
        const std::vector<double> got(x.begin() + (c.i1 - 1), x.begin() + c.i2);
        expect_close(got, want, 1e-11, what);
        for (int j = 1; j <= c.len; ++j) {
            if (j < c.i1 || j > c.i2) {
                EXPECT_EQ(x[j - 1], -999.0) << what << " x(" << j << ")";
            }
        }
        EXPECT_EQ(r, r_before) << what;
    }
}

TEST(Thompson, VanishingPivotReportsFailure) {
    const std::vector<double> a{0.0, 1.0}, b{1.0, 1.0}, c{1.0, 0.0}, r{1.0, 2.0};
    std::vector<double> x(2, 0.0);
    int status = 0;
    zephra::thompson(a, b, c, r, x, 1, 2, 2, status);
    EXPECT_EQ(status, 2);
}

TEST(Thompson, AllocatesNothingOnceSized) {
    const std::vector<double> a(50, -1.0), b(50, 4.0), c(50, -1.0), r(50, 2.0);
    std::vector<double> x(50);
    int status = -1;
    zephra::thompson(a, b, c, r, x, 1, 50, 50, status);
    const long before = zephra_test::allocation_count();
    zephra::thompson(a, b, c, r, x, 1, 50, 50, status);
    zephra::thompson(a, b, c, r, x, 3, 40, 50, status);
    EXPECT_EQ(zephra_test::allocation_count(), before);
    EXPECT_EQ(status, 0);
}

}  // namespace
