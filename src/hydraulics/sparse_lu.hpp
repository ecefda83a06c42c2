// Sparse linear systems a·x = b of the river networks, solved in storage
// and work that grow with the order rather than its square or cube.
//
// SparseMatrix holds a system as the solvers build it: a band of two sub-
// and two super-diagonals (the rows of one river) and the few elements
// outside it that tie rivers together at their junctions.  Elements are
// reached as a(i, j), as in a dense matrix; an element outside the band
// joins the stored pattern when first reached and stays in it, so once the
// pattern of a model is known, later systems reuse its storage.
//
// SparseLU factorises such a system with the arithmetic of sparse() (LU in
// Crout's arrangement with the same implicit partial pivoting, the same
// pivots chosen on the same ties, every sum formed in the same order) but
// visits only the elements that are not zero: its solution is bit for bit
// the dense one.  The factorisation works column by column, each column
// solved against the columns before it through the pattern of the factors
// found so far (left-looking), so the work follows the fill of the factors.
// With the rivers numbered in order, that fill is the band plus one row or
// column per junction tie: linear in the order.
#pragma once

#include <cstdint>
#include <vector>

#include "support/farray.hpp"

namespace zephra {

class SparseMatrix {
public:
    static constexpr int kHalf = 2;               // sub- and super-diagonals of the band
    static constexpr int kWidth = 2 * kHalf + 1;  // columns of the band form

    // Order n, every element zero and nothing outside the band stored.
    void resize(int n);
    int order() const { return n_; }
    bool allocated() const { return band_.allocated(); }

    // The element in row i and column j (1 <= i, j <= n).
    double& operator()(int i, int j) {
        const int d = j - i;
        check(i, j);
        if (d >= -kHalf && d <= kHalf) return band_(i, d + kHalf + 1);
        return outside(i, j);
    }
    // Its value, 0 when not stored.
    double value(int i, int j) const;

    // Every stored element to zero; the pattern is kept.
    void zero();

    // The band in compact form, (n, kWidth): row i, column j - i + kHalf + 1
    // (the form of bandec(), with kHalf sub- and super-diagonals).
    FArray<double, 2>& band() { return band_; }
    const FArray<double, 2>& band() const { return band_; }

    // Elements stored outside the band.
    struct Element {
        int row, col;
        double value;
        int next;  // the row's next element outside the band, -1 at the end
    };
    const std::vector<Element>& outside_band() const { return outside_; }

private:
    double& outside(int i, int j);
#ifdef ZEPHRA_BOUNDS_CHECK
    void check(int i, int j) const {
        if (i < 1 || i > n_) farray_bounds_fault(1, i, 1, n_);
        if (j < 1 || j > n_) farray_bounds_fault(2, j, 1, n_);
    }
#else
    void check(int, int) const {}
#endif

    int n_ = 0;
    FArray<double, 2> band_;
    std::vector<Element> outside_;
    std::vector<int> first_;  // per row (0-based), its first element outside the band or -1
};

class SparseLU {
public:
    // Solves the system of order n held in a, as sparse() solves its dense
    // form: b becomes the solution and x(i) = b(i) for i = 1 to the extent
    // of x.  a is not changed.  status: 0 after a solve; 1 when the work
    // storage could not be had, or would have to grow beyond the order
    // limit of sparse() (sparse_limit_scratch), nothing else touched.  A zero row or an
    // exactly zero pivot ends the run (err_sub, with the texts and tags of
    // sparse()); when singular_at is given, it instead receives the row that
    // is zero or the step (the unknown) that found no pivot, status is 2 and
    // b is left unsolved, so that the caller can report where.  singular_row,
    // when given with it, receives the row of a that stood at that step (the
    // zero row itself): the pivots chosen before it may have passed over an
    // equation that repeats others until it stood at a step of its own.
    // n < 1 ends the run.
    void solve(const SparseMatrix& a, FArray<double, 1>& b, FArray<double, 1>& x, int n,
               int& status, int* singular_at = nullptr, int* singular_row = nullptr);

    // Elements of the last factors (lower and upper, the unit diagonal not
    // counted).
    std::size_t factor_elements() const { return Lx_.size() + Ux_.size(); }

private:
    void reserve(int n);
    // Each returns 0, or the row that is zero (load) or the step that found
    // no pivot (factorise), from 1.
    int load(const SparseMatrix& a, int n);
    int factorise(int n);
    void substitute(int n, FArray<double, 1>& b);

    int size_ = 0;
    // The matrix by columns (0-based rows), exact zeros left out.
    std::vector<int> Ap_, Ai_;
    std::vector<double> Ax_;
    // Factors by columns: the lower factor's column k holds original rows,
    // the upper factor's column j the steps k < j, in increasing order.
    std::vector<int> Lp_, Li_, Up_, Ui_;
    std::vector<double> Lx_, Ux_, diag_;
    // The same factors by rows of the final positions, for substitution.
    std::vector<int> Lrp_, Lrj_, Urp_, Urj_;
    std::vector<double> Lrx_, Urx_;
    // Pivoting: step of each row (-1 before), rows at positions and back,
    // pivot positions of the steps (as ludcmp's indx, 0-based), row scales.
    std::vector<int> pinv_, row_at_, pos_of_, indx_;
    std::vector<double> scale_;
    // Per-column work: values, running sums, marks, rows reached, steps.
    std::vector<double> xa_, sum_;
    std::vector<int> mark_, touched_, steps_, stack_, head_;
};

}  // namespace zephra
