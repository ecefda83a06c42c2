// The sparse solver of the network systems against the dense solver
// sparse(), the reference: systems shaped as the network solvers build them
// (a band per river, junction rows reaching other rivers' ends, ties of
// water surfaces to later and earlier rivers), with and without row
// exchanges and with ties of the scaled pivots.  The solutions must be the
// dense ones bit for bit, and solve the system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "error_file_fixture.hpp"
#include "hydraulics/sparse.hpp"
#include "hydraulics/sparse_lu.hpp"

namespace {

using zephra::FArray;
using zephra::SparseLU;
using zephra::SparseMatrix;
using zephra_test::ErrorFileFixture;
using zephra_test::stops_with_screen;

// A system built twice, sparse and dense, by the same writes.
struct Pair {
    SparseMatrix s;
    FArray<double, 2> d;
    explicit Pair(int n) : d(n, n) {
        s.resize(n);
        d.fill(0.0);
    }
    void add(int i, int j, double v) {
        s(i, j) += v;
        d(i, j) += v;
    }
};

enum class Values { dominant, exchanges, ties };

// A network of rivers of the given numbers of slots: per river, a first row
// that either holds the flow balance of its upstream junction (1 on the
// diagonal, 1 or -1 at the ends of the rivers listed) or ties its water
// surface to another river's end section; band rows of the pentadiagonal
// momentum form inside; a last row tied to a river below it or, for the
// outlet, a condition of its own.  `links[r]` lists the rivers joined at the
// upstream end of river r (positive: ends there, negative: starts there).
Pair network(const std::vector<int>& slots, const std::vector<std::vector<int>>& links,
             Values values, std::mt19937& rng) {
    std::vector<int> first(slots.size());
    int n = 0;
    for (std::size_t r = 0; r < slots.size(); ++r) {
        first[r] = n + 1;
        n += slots[r];
    }
    auto last = [&](int r) { return first[static_cast<std::size_t>(r)] + slots[static_cast<std::size_t>(r)] - 1; };
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> small(-2, 2);
    auto entry = [&]() {
        if (values == Values::ties) {
            int v = 0;
            while (v == 0) v = small(rng);
            return static_cast<double>(v);
        }
        return u(rng);
    };
    Pair p(n);
    for (std::size_t r = 0; r < slots.size(); ++r) {
        const int f = first[r], l = last(static_cast<int>(r));
        // Upstream row.
        const auto& up = links[r];
        if (up.empty()) {
            p.add(f, f, 1.0 + 0.5 * u(rng));
            p.add(f, f + 1, 0.3 * u(rng));
        } else if (r % 2 == 0) {
            p.add(f, f, 1.0);
            for (const int e : up) {
                if (e > 0) p.add(f, last(e - 1), -1.0);
                else p.add(f, first[static_cast<std::size_t>(-e - 1)], 1.0);
            }
        } else {
            const int e = up.front();
            const int to = e > 0 ? last(e - 1) : first[static_cast<std::size_t>(-e - 1)];
            p.add(f, f, entry());
            p.add(f, f + 1, entry());
            p.add(f, to, -entry());
            p.add(f, to == n ? to - 1 : to + 1, -entry());
        }
        // Momentum rows.
        for (int i = f + 1; i < l; ++i) {
            for (int j = std::max(f, i - 2); j <= std::min(l, i + 2); ++j) {
                double v = entry();
                if (j == i) {
                    if (values == Values::dominant) v = 6.0 + v;
                    if (values == Values::exchanges) v *= 1e-3;
                }
                p.add(i, j, v);
            }
        }
        // Downstream row: tied to the next river's first section, or a
        // condition of the outlet.
        p.add(l, l, 1.0 + 0.5 * u(rng));
        p.add(l, l - 1, 0.5 * u(rng));
        if (r + 1 < slots.size()) p.add(l, first[r + 1], -entry());
    }
    return p;
}

std::vector<double> random_rhs(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> b(static_cast<std::size_t>(n));
    for (auto& v : b) v = u(rng);
    return b;
}

FArray<double, 1> to_farray(const std::vector<double>& v) {
    FArray<double, 1> a(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
}

struct Topology {
    const char* name;
    std::vector<int> slots;
    std::vector<std::vector<int>> links;
};

const Topology kTopologies[] = {
    {"single river", {40}, {{}}},
    {"Y junction", {30, 25, 35}, {{}, {}, {1, 2}}},
    {"Y junction, tie to a later river", {20, 20, 20}, {{}, {-3}, {1, 2}}},
    {"split and rejoin", {15, 30, 30, 15}, {{}, {1, -3}, {1, -2}, {2, 3}}},
    {"six rivers at one junction", {9, 8, 7, 6, 5, 30}, {{}, {}, {}, {}, {}, {1, 2, 3, 4, 5}}},
    {"chain of junctions", {12, 12, 12, 12, 12}, {{}, {1}, {-4, 2}, {3}, {-3, 4}}},
};

TEST(SparseLU, SolutionsEqualTheDenseSolverBitForBit) {
    std::mt19937 rng(17);
    for (const Topology& t : kTopologies) {
        for (const Values v : {Values::dominant, Values::exchanges, Values::ties}) {
            SCOPED_TRACE(std::string(t.name) + ", values " + std::to_string(static_cast<int>(v)));
            Pair p = network(t.slots, t.links, v, rng);
            const int n = p.s.order();
            const std::vector<double> rhs = random_rhs(n, rng);

            FArray<double, 2> dense = p.d;
            FArray<double, 1> bd = to_farray(rhs), xd(n);
            int sd = 1;
            zephra::sparse(dense, bd, xd, n, sd);
            ASSERT_EQ(sd, 0);

            SparseLU lu;
            FArray<double, 1> bs = to_farray(rhs), xs(n);
            int ss = 1;
            lu.solve(p.s, bs, xs, n, ss);
            ASSERT_EQ(ss, 0);
            for (int i = 1; i <= n; ++i) {
                EXPECT_EQ(std::memcmp(&bs(i), &bd(i), sizeof(double)), 0)
                    << "row " << i << ": " << bs(i) << " dense " << bd(i);
                EXPECT_EQ(xs(i), bs(i));
            }
            // And it solves the system.
            double worst = 0.0;
            for (int i = 1; i <= n; ++i) {
                double r = -rhs[static_cast<std::size_t>(i - 1)];
                for (int j = 1; j <= n; ++j) r += p.d(i, j) * bs(j);
                worst = std::max(worst, std::abs(r));
            }
            EXPECT_LT(worst, 1e-9);
        }
    }
}

TEST(SparseLU, RowExchangesAndScaledTiesAreThoseOfTheDenseSolver) {
    // Column 1: scaled candidates tie at 1 (rows 1 and 3; the upper wins);
    // column 2: the row with the larger unscaled entry loses to a row of
    // small scale.
    Pair p(3);
    p.add(1, 1, 2.0), p.add(1, 2, 1.0);
    p.add(2, 2, 1.0), p.add(2, 3, 1000.0);
    p.add(3, 1, 4.0), p.add(3, 2, 4.0), p.add(3, 3, 1.0);
    const std::vector<double> rhs{3.0, 1001.0, 9.0};  // solution (1, 1, 1)
    FArray<double, 2> dense = p.d;
    FArray<double, 1> bd = to_farray(rhs), xd(3), bs = to_farray(rhs), xs(3);
    int st = 0;
    zephra::sparse(dense, bd, xd, 3, st);
    SparseLU lu;
    lu.solve(p.s, bs, xs, 3, st);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(std::memcmp(&bs(i), &bd(i), sizeof(double)), 0) << i;
        EXPECT_NEAR(bs(i), 1.0, 1e-13);
    }
}

TEST(SparseLU, StorageAndFactorsGrowLinearlyAndARepeatedSolveAllocatesNothing) {
    std::mt19937 rng(5);
    std::size_t elements[2] = {0, 0};
    const int sizes[2] = {300, 3000};
    for (int k = 0; k < 2; ++k) {
        const int m = sizes[k] / 4;
        const Topology loop{"loop", {m, m, m, m}, {{}, {1, -3}, {1, -2}, {2, 3}}};
        Pair p = network(loop.slots, loop.links, Values::exchanges, rng);
        const int n = p.s.order();
        SparseLU lu;
        FArray<double, 1> b = to_farray(random_rhs(n, rng)), x(n);
        int st = 0;
        lu.solve(p.s, b, x, n, st);
        elements[k] = lu.factor_elements();
        // The same pattern again, rewritten after zeroing: no allocation.
        const std::size_t outside = p.s.outside_band().size();
        p.s.zero();
        for (int i = 1; i <= n; ++i)
            for (int j = std::max(1, i - 2); j <= std::min(n, i + 2); ++j) p.s(i, j) = p.d(i, j);
        for (const auto& e : p.s.outside_band()) p.s(e.row, e.col) = p.d(e.row, e.col);
        EXPECT_EQ(p.s.outside_band().size(), outside);
        b = to_farray(random_rhs(n, rng));
        const long before = zephra_test::allocation_count();
        lu.solve(p.s, b, x, n, st);
        EXPECT_EQ(zephra_test::allocation_count(), before) << n;
        EXPECT_EQ(lu.factor_elements(), elements[k]);
    }
    EXPECT_GT(elements[0], 300u * 4);
    EXPECT_LT(elements[1], elements[0] * 12);  // ten times the order, about ten times the fill
}

TEST(SparseMatrix, ElementsInAndOutsideTheBandKeepTheirPattern) {
    SparseMatrix a;
    a.resize(10);
    a(4, 2) = 1.5;   // band, two below
    a(4, 6) += 2.0;  // band, two above
    a(4, 9) = 3.0;   // outside
    a(4, 1) -= 4.0;  // outside, same row
    a(8, 1) = 5.0;   // outside, another row
    EXPECT_EQ(a.value(4, 2), 1.5);
    EXPECT_EQ(a.value(4, 6), 2.0);
    EXPECT_EQ(a.value(4, 9), 3.0);
    EXPECT_EQ(a.value(4, 1), -4.0);
    EXPECT_EQ(a.value(8, 1), 5.0);
    EXPECT_EQ(a.value(8, 9), 0.0);
    EXPECT_EQ(a.band()(4, 1), 1.5);  // the compact band form
    EXPECT_EQ(a.outside_band().size(), 3u);
    a.zero();
    EXPECT_EQ(a.value(4, 9), 0.0);
    EXPECT_EQ(a.value(4, 2), 0.0);
    a(4, 9) += 1.0;
    EXPECT_EQ(a.outside_band().size(), 3u);
    EXPECT_EQ(a.value(4, 9), 1.0);
}

class SparseLUFatal : public ErrorFileFixture {};

TEST_F(SparseLUFatal, EndsTheRunWithTheDenseSolversReports) {
    struct Case {
        const char* name;
        int n;
        std::vector<double> rows;  // row-major
        const char* report;
    };
    const Case cases[] = {
        {"zero row", 3, {1, 2, 0, 0, 0, 0, 0, 5, 7}, "ERROR in: ludcmp: row in matrix is zero, exiting..."},
        {"zero column", 3, {1, 0, 0, 2, 0, 1, 0, 0, 7}, "ERROR in: ludcmp: matrix is singular, exiting..."},
        {"equal rows", 3, {1, 2, 0, 1, 2, 0, 0, 1, 5}, "ERROR in: ludcmp: matrix is singular, exiting..."},
        {"order zero", 0, {}, "ERROR in: lusub: improper array size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::units().rewind(3);
        SparseMatrix a;
        a.resize(c.n);
        for (int i = 1; i <= c.n; ++i)
            for (int j = 1; j <= c.n; ++j) a(i, j) = c.rows[static_cast<std::size_t>((i - 1) * c.n + (j - 1))];
        FArray<double, 1> b(std::max(c.n, 1)), x(std::max(c.n, 1));
        b.fill(1.0);
        SparseLU lu;
        const std::string screen = stops_with_screen([&] {
            int status = 0;
            lu.solve(a, b, x, c.n, status);
        });
        const auto lines = lines_of("t_ERR.DAT");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.report);
        EXPECT_NE(screen.find(c.report), std::string::npos) << screen;
    }
}

// Asked where, the solver leaves a singular system unsolved and names the
// row that is zero or the step (the unknown) that found no pivot, and the
// row as given that stood at that step, for the unsteady solver to report
// with the time; nothing goes to the error file.
TEST_F(SparseLUFatal, NamesWhereASingularSystemLostItsPivot) {
    struct Case {
        const char* name;
        std::vector<double> rows;  // row-major, order 4
        int at;
        int row;
    };
    const Case cases[] = {
        {"zero row 3", {4, 1, 0, 0, 1, 4, 1, 0, 0, 0, 0, 0, 0, 0, 1, 4}, 3, 3},
        {"zero column 2", {4, 0, 0, 0, 1, 0, 1, 0, 0, 0, 4, 1, 0, 0, 1, 4}, 2, 2},
        // Row 3 empties at step 2; row 4 takes step 3, leaving step 4 none,
        // where row 3 stands.
        {"row 3 equal to row 2", {4, 1, 0, 0, 1, 4, 1, 0, 1, 4, 1, 0, 0, 0, 1, 4}, 4, 3},
        // Row 4 (1 of its largest 1) takes step 3 from row 3 (3.73 of 4).
        {"zero last column", {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 0, 0, 0, 1, 0}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SparseMatrix a;
        a.resize(4);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) a(i, j) = c.rows[static_cast<std::size_t>((i - 1) * 4 + (j - 1))];
        FArray<double, 1> b(4), x(4);
        b.fill(3.0);
        x.fill(-1.0);
        SparseLU lu;
        int status = 0, at = 0, row = 0;
        lu.solve(a, b, x, 4, status, &at, &row);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(row, c.row);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(b(i), 3.0);
            EXPECT_EQ(x(i), -1.0);
        }
        EXPECT_TRUE(errors().empty());
        // The same solver then solves a regular system.
        a(3, 3) += 7.0;
        a(2, 2) += 5.0;
        a(4, 4) += 3.0;
        lu.solve(a, b, x, 4, status, &at);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
