/*
 * Stores a banded system with a few elements outside the band, and solves it by a left-looking
 * sparse LU with row-scaled partial pivoting. SparseMatrix keeps the band in compact form and
 * chains each row's outside elements through indices into one vector. SparseLU::solve sizes the
 * work vectors (reserve), copies the non-zeros into compressed columns with the inverse row maxima
 * (load), factorises column by column (factorise), then substitutes in b (substitute). factorise
 * needs load's columns and scales, and substitute needs the pivots, diagonal and row-form factors
 * that factorise leaves.
 */
#include "hydraulics/sparse_lu.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "hydraulics/sparse.hpp"
#include "model/err_sub.hpp"

namespace zephra {

// --- SparseMatrix ------------------------------------------------------------

void SparseMatrix::resize(int n) {
    // A negative order becomes 0; the band and the chain heads keep at least one row even at order
    // 0.
    n_ = std::max(n, 0);
    band_.allocate(std::max(n_, 1), kWidth);
    band_.fill(0.0);
    // Unlike zero(), this forgets the stored pattern: every outside element goes and every chain
    // head becomes -1.
    outside_.clear();
    first_.assign(static_cast<std::size_t>(std::max(n_, 1)), -1);
}

// Walks row i's chain; an unseen column is appended as a zero element at the chain's tail, so a
// chain lists columns in the order first reached. push_back can move the vector, so a reference
// returned earlier must not be held across a call that adds an element.
double& SparseMatrix::outside(int i, int j) {
    std::size_t link_row = static_cast<std::size_t>(i - 1);
    int last = -1;  // the row's last element, -1 while none
    for (int k = first_[link_row]; k >= 0; k = outside_[static_cast<std::size_t>(k)].next) {
        if (outside_[static_cast<std::size_t>(k)].col == j)
            return outside_[static_cast<std::size_t>(k)].value;
        last = k;
    }
    // New in the pattern: it ends the row's chain.
    const int at = static_cast<int>(outside_.size());
    outside_.push_back({i, j, 0.0, -1});
    if (last < 0)
        first_[link_row] = at;
    else
        outside_[static_cast<std::size_t>(last)].next = at;
    return outside_.back().value;
}

double SparseMatrix::value(int i, int j) const {
    // Out-of-range indices read as 0 here, where operator() would report a bounds fault when
    // checking is on.
    if (i < 1 || i > n_ || j < 1 || j > n_) return 0.0;
    const int d = j - i;
    // Band column is d + kHalf + 1: for i = 5, j = 4, d = -1 gives column 2.
    if (d >= -kHalf && d <= kHalf) return band_(i, d + kHalf + 1);
    for (int k = first_[static_cast<std::size_t>(i - 1)]; k >= 0;
         k = outside_[static_cast<std::size_t>(k)].next)
        if (outside_[static_cast<std::size_t>(k)].col == j)
            return outside_[static_cast<std::size_t>(k)].value;
    return 0.0;
}

// Chain links are kept, so the next system built on the same pattern adds no elements.
void SparseMatrix::zero() {
    band_.fill(0.0);
    for (Element& e : outside_) e.value = 0.0;
}

// --- SparseLU -----------------------------------------------------------------

void SparseLU::reserve(int n) {
    // Only grows: an order already served reuses every vector, and size_ changes only after all
    // assigns succeed.
    if (n <= size_) return;
    const auto un = static_cast<std::size_t>(n);
    for (auto* v : {&pinv_, &row_at_, &pos_of_, &indx_, &mark_, &head_}) v->assign(un, 0);
    for (auto* v : {&scale_, &xa_, &sum_, &diag_}) v->assign(un, 0.0);
    // Column and row pointer arrays need n + 1 entries, the last marking the end.
    Ap_.assign(un + 1, 0);
    Lp_.assign(un + 1, 0);
    Up_.assign(un + 1, 0);
    Lrp_.assign(un + 1, 0);
    Urp_.assign(un + 1, 0);
    touched_.reserve(un);
    steps_.reserve(un);
    stack_.reserve(un);
    size_ = n;
}

// Columns of rows and columns 1..n of a, exact zeros left out (they add
// nothing to any sum of the factorisation), and the row scales.
int SparseLU::load(const SparseMatrix& a, int n) {
    const FArray<double, 2>& band = a.band();
    constexpr int h = SparseMatrix::kHalf;
    // Visits band elements row by row, then outside elements; it runs twice (count, then place),
    // so both passes see the same elements. For i = 1, h = 2 the band columns are 1 to 3. Elements
    // past row or column n are skipped, leaving the leading n-by-n block.
    auto each = [&](auto&& put) {
        for (int i = 1; i <= n; ++i)
            for (int j = std::max(1, i - h); j <= std::min(n, i + h); ++j) {
                const double v = band(i, j - i + h + 1);
                if (v != 0.0) put(i - 1, j - 1, v);
            }
        for (const SparseMatrix::Element& e : a.outside_band())
            if (e.row <= n && e.col <= n && e.value != 0.0) put(e.row - 1, e.col - 1, e.value);
    };
    std::fill_n(head_.begin(), n, 0);
    std::size_t nnz = 0;
    each([&](int, int j, double) {
        ++head_[static_cast<std::size_t>(j)];
        ++nnz;
    });
    Ai_.resize(nnz);
    Ax_.resize(nnz);
    Ap_[0] = 0;
    // Prefix sums give column starts, and head_ becomes each column's insertion cursor: counts 2,
    // 3 give Ap 0, 2, 5 and cursors 0, 2.
    for (int j = 0; j < n; ++j) {
        Ap_[static_cast<std::size_t>(j) + 1] = Ap_[static_cast<std::size_t>(j)] + head_[static_cast<std::size_t>(j)];
        head_[static_cast<std::size_t>(j)] = Ap_[static_cast<std::size_t>(j)];
    }
    // Row maxima (a NaN is passed over, as the dense solver's comparisons do).
    std::fill_n(scale_.begin(), n, 0.0);
    each([&](int i, int j, double v) {
        const int p = head_[static_cast<std::size_t>(j)]++;
        Ai_[static_cast<std::size_t>(p)] = i;
        Ax_[static_cast<std::size_t>(p)] = v;
        double& big = scale_[static_cast<std::size_t>(i)];
        const double m = std::abs(v);
        // A NaN makes m > big false, so it never becomes the row maximum.
        big = m > big ? m : big;
    });
    for (int i = 0; i < n; ++i) {
        double& s = scale_[static_cast<std::size_t>(i)];
        // A row with no non-zero stops before factorising; the stored reciprocal lets the pivot
        // search multiply.
        if (s == 0.0) return i + 1;
        s = 1.0 / s;
    }
    return 0;
}

int SparseLU::factorise(int n) {
    for (int i = 0; i < n; ++i) {
        const auto u = static_cast<std::size_t>(i);
        pinv_[u] = -1;
        row_at_[u] = pos_of_[u] = i;
        mark_[u] = 0;
        xa_[u] = sum_[u] = 0.0;
    }
    Li_.clear();
    Lx_.clear();
    Ui_.clear();
    Ux_.clear();
    Lp_[0] = Up_[0] = 0;

    for (int j = 0; j < n; ++j) {
        // Stamps start at 1 while factorise resets marks to 0, so marks need no clearing between
        // columns.
        const int stamp = j + 1;
        touched_.clear();
        steps_.clear();
        // Rows the column reaches: its own rows and, through the lower
        // factor's columns of the steps they were pivoted at, every row
        // whose sum can take a product.
        auto reach = [&](int r) {
            if (mark_[static_cast<std::size_t>(r)] == stamp) return;
            mark_[static_cast<std::size_t>(r)] = stamp;
            touched_.push_back(r);
            stack_.push_back(r);
        };
        for (int p = Ap_[static_cast<std::size_t>(j)]; p < Ap_[static_cast<std::size_t>(j) + 1]; ++p) {
            const int r = Ai_[static_cast<std::size_t>(p)];
            xa_[static_cast<std::size_t>(r)] = Ax_[static_cast<std::size_t>(p)];
            reach(r);
        }
        // Depth-first walk: a row pivoted at step k brings in the rows of lower column k; a row
        // not yet pivoted ends its branch.
        while (!stack_.empty()) {
            const int r = stack_.back();
            stack_.pop_back();
            const int k = pinv_[static_cast<std::size_t>(r)];
            if (k < 0) continue;
            steps_.push_back(k);
            for (int p = Lp_[static_cast<std::size_t>(k)]; p < Lp_[static_cast<std::size_t>(k) + 1]; ++p)
                reach(Li_[static_cast<std::size_t>(p)]);
        }
        // Sorting makes products be added in increasing step, the order the dense Crout loops use.
        std::sort(steps_.begin(), steps_.end());

        // Upper factor of the column, step by step: u = a - (sum of the
        // products of the earlier steps, added in increasing step); each u
        // then adds its products to the sums of the rows below it.
        for (const int k : steps_) {
            // row_at_[k] is the row pivoted at step k; because steps are sorted, its sum already
            // holds every earlier step's product.
            const int r = row_at_[static_cast<std::size_t>(k)];
            const double u = xa_[static_cast<std::size_t>(r)] - sum_[static_cast<std::size_t>(r)];
            Ui_.push_back(k);
            Ux_.push_back(u);
            for (int p = Lp_[static_cast<std::size_t>(k)]; p < Lp_[static_cast<std::size_t>(k) + 1]; ++p)
                sum_[static_cast<std::size_t>(Li_[static_cast<std::size_t>(p)])] +=
                    Lx_[static_cast<std::size_t>(p)] * u;
        }

        // Pivot: the largest scaled candidate, the upper position on ties;
        // the row at position j when every candidate is zero.
        int piv = -1;
        double best = 0.0;
        int best_pos = n;
        for (const int r : touched_) {
            const auto u = static_cast<std::size_t>(r);
            if (pinv_[u] >= 0) continue;
            const double v = scale_[u] * std::abs(xa_[u] - sum_[u]);
            // Ties go to the smaller position only for a positive value; with best starting at 0,
            // an all-zero column selects nothing.
            if (v > best || (v == best && v > 0.0 && pos_of_[u] < best_pos)) {
                best = v;
                piv = r;
                best_pos = pos_of_[u];
            }
        }
        // The fallback row may not have been reached, in which case the pivot below is taken as 0.
        if (piv < 0) piv = row_at_[static_cast<std::size_t>(j)];
        // Exchanges the rows at positions j and imax, as the dense elimination swaps rows;
        // indx_[j] records imax. With piv at position 4 and j = 1, the rows at 1 and 4 trade
        // places.
        const int imax = pos_of_[static_cast<std::size_t>(piv)];
        const int displaced = row_at_[static_cast<std::size_t>(j)];
        row_at_[static_cast<std::size_t>(j)] = piv;
        row_at_[static_cast<std::size_t>(imax)] = displaced;
        pos_of_[static_cast<std::size_t>(piv)] = j;
        pos_of_[static_cast<std::size_t>(displaced)] = imax;
        indx_[static_cast<std::size_t>(j)] = imax;
        pinv_[static_cast<std::size_t>(piv)] = j;

        // A row not reached in this column takes no value from it, so its pivot is 0.
        const double pivot = mark_[static_cast<std::size_t>(piv)] == stamp
                                 ? xa_[static_cast<std::size_t>(piv)] - sum_[static_cast<std::size_t>(piv)]
                                 : 0.0;
        // Only an exactly zero pivot fails; the 1-based step is returned.
        if (pivot == 0.0) return j + 1;
        diag_[static_cast<std::size_t>(j)] = pivot;

        // Lower factor of the column: the other candidates over the pivot.
        for (const int r : touched_) {
            const auto u = static_cast<std::size_t>(r);
            if (pinv_[u] < 0) {
                const double c = xa_[u] - sum_[u];
                if (c != 0.0) {
                    Li_.push_back(r);
                    Lx_.push_back(c / pivot);
                }
            }
            // Every touched row is cleared, pivoted or not, restoring the all-zero state the next
            // column reads.
            xa_[u] = 0.0;
            sum_[u] = 0.0;
        }
        Lp_[static_cast<std::size_t>(j) + 1] = static_cast<int>(Li_.size());
        Up_[static_cast<std::size_t>(j) + 1] = static_cast<int>(Ui_.size());
    }

    // The factors by rows of their final positions, columns increasing.
    // Lower: the row pivoted at step s sits at position s.
    std::fill_n(head_.begin(), n, 0);
    for (const int r : Li_) ++head_[static_cast<std::size_t>(pinv_[static_cast<std::size_t>(r)])];
    Lrp_[0] = 0;
    for (int i = 0; i < n; ++i) {
        Lrp_[static_cast<std::size_t>(i) + 1] = Lrp_[static_cast<std::size_t>(i)] + head_[static_cast<std::size_t>(i)];
        head_[static_cast<std::size_t>(i)] = Lrp_[static_cast<std::size_t>(i)];
    }
    Lrj_.resize(Li_.size());
    Lrx_.resize(Li_.size());
    for (int k = 0; k < n; ++k)
        for (int p = Lp_[static_cast<std::size_t>(k)]; p < Lp_[static_cast<std::size_t>(k) + 1]; ++p) {
            const int row = pinv_[static_cast<std::size_t>(Li_[static_cast<std::size_t>(p)])];
            const int q = head_[static_cast<std::size_t>(row)]++;
            Lrj_[static_cast<std::size_t>(q)] = k;
            Lrx_[static_cast<std::size_t>(q)] = Lx_[static_cast<std::size_t>(p)];
        }
    // Upper row k collects the columns j at which step k appeared, in increasing j.
    std::fill_n(head_.begin(), n, 0);
    for (const int k : Ui_) ++head_[static_cast<std::size_t>(k)];
    Urp_[0] = 0;
    for (int i = 0; i < n; ++i) {
        Urp_[static_cast<std::size_t>(i) + 1] = Urp_[static_cast<std::size_t>(i)] + head_[static_cast<std::size_t>(i)];
        head_[static_cast<std::size_t>(i)] = Urp_[static_cast<std::size_t>(i)];
    }
    Urj_.resize(Ui_.size());
    Urx_.resize(Ui_.size());
    for (int j = 0; j < n; ++j)
        for (int p = Up_[static_cast<std::size_t>(j)]; p < Up_[static_cast<std::size_t>(j) + 1]; ++p) {
            const int q = head_[static_cast<std::size_t>(Ui_[static_cast<std::size_t>(p)])]++;
            Urj_[static_cast<std::size_t>(q)] = j;
            Urx_[static_cast<std::size_t>(q)] = Ux_[static_cast<std::size_t>(p)];
        }
    return 0;
}

// Forward substitution with the row exchanges applied as they come (sums
// from the first non-zero entry of the permuted right-hand side), then back
// substitution: lusub's operations on the elements that are not zero.
void SparseLU::substitute(int n, FArray<double, 1>& b) {
    double* const v = &b(1);
    // ii stays -1 until the first non-zero permuted entry; later sums start at that column.
    int ii = -1;
    for (int i = 0; i < n; ++i) {
        const int ll = indx_[static_cast<std::size_t>(i)];
        double s = v[ll];
        v[ll] = v[i];
        if (ii >= 0) {
            double sum = 0.0;
            for (int p = Lrp_[static_cast<std::size_t>(i)]; p < Lrp_[static_cast<std::size_t>(i) + 1]; ++p) {
                const int j = Lrj_[static_cast<std::size_t>(p)];
                // Terms left of ii are skipped so the sum takes the same terms, in the same order,
                // as lusub.
                if (j >= ii) sum += Lrx_[static_cast<std::size_t>(p)] * v[j];
            }
            s -= sum;
        } else if (s != 0.0) {  // a NaN counts as non-zero
            ii = i;
        }
        v[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int p = Urp_[static_cast<std::size_t>(i)]; p < Urp_[static_cast<std::size_t>(i) + 1]; ++p)
            sum += Urx_[static_cast<std::size_t>(p)] * v[Urj_[static_cast<std::size_t>(p)]];
        // Upper rows hold only columns above the diagonal, which is divided out separately.
        v[i] = (v[i] - sum) / diag_[static_cast<std::size_t>(i)];
    }
}

void SparseLU::solve(const SparseMatrix& a, FArray<double, 1>& b, FArray<double, 1>& x, int n,
                     int& status, int* singular_at, int* singular_row) {
    if (n < 1) err_sub("lusub", "improper array size", -1);
    if (n > a.order()) farray_bounds_fault(1, n, 1, a.order());
    if (n > b.extent(1)) farray_bounds_fault(1, n, 1, b.extent(1));
    // The order limit applies only when the work vectors would have to grow.
    if (n > size_ && n > sparse_scratch_limit()) {
        status = 1;
        return;
    }
    int zero_row = 0, no_pivot = 0;
    // Any of the three stages can grow a vector; an allocation failure yields status 1 before b is
    // touched.
    try {
        reserve(n);
        zero_row = load(a, n);
        if (zero_row == 0) no_pivot = factorise(n);
    } catch (const std::bad_alloc&) {
        status = 1;
        return;
    }
    if (zero_row != 0 || no_pivot != 0) {
        if (!singular_at) {
            // Without singular_at these are ludcmp's fatal reports and end the run.
            if (zero_row != 0) err_sub("ludcmp", "row in matrix is zero, exiting...", -1);
            err_sub("ludcmp", "matrix is singular, exiting...", -1);
        }
        *singular_at = zero_row != 0 ? zero_row : no_pivot;
        if (singular_row)
            *singular_row =
                zero_row != 0 ? zero_row : row_at_[static_cast<std::size_t>(no_pivot - 1)] + 1;
        status = 2;
        return;
    }
    substitute(n, b);
    // Copies only as many entries as both x and b hold.
    const int m = std::min(x.extent(1), b.extent(1));
    for (int i = 1; i <= m; ++i) x(i) = b(i);
    status = 0;
}

}  // namespace zephra
