// Dense linear systems a·x = b, as the network steady solver and the
// unsteady solver of a river network build them.
//
// sparse() factorises the full matrix (despite its name) by LU
// decomposition in Crout's arrangement with implicit partial pivoting (each
// row scaled by its largest magnitude), then solves by forward and back
// substitution.  ludcmp() and lusub() are its two stages; their fatal
// reports carry their own names as tags.
//
// The factorisation forms its sums a panel of columns at a time in a work
// area, with the products of the finished columns added in register tiles
// (256-bit vectors where the processor has them), but each element of the
// factors gets exactly the operations of the element-by-element Crout
// loops, in the same order: the results are bit for bit those loops'.
//
// The pivot and row-scale tables and that work area are scratch storage of
// this module, sized by the order of the system: they grow when a larger
// system arrives and are reused afterwards, so a solve of an order already
// seen allocates nothing.  Not reentrant (one program thread).
#pragma once

#include <cstdint>

#include "support/farray.hpp"

namespace zephra {

// Solves the system of order n held in rows and columns 1..n of a (stored by
// columns; any leading extent of at least n).  On return a holds the LU
// factors of the row-permuted matrix (unit lower diagonal implied), b the
// solution, and x(i) = b(i) for i = 1 to the extent of x.
// status: 0 after a solve (whatever it held before); 1 when the scratch
// tables could not be sized for n, in which case nothing else is touched.
// A zero row, an exactly zero pivot or n < 1 end the run (err_sub).
void sparse(FArray<double, 2>& a, FArray<double, 1>& b, FArray<double, 1>& x, int n,
            int& status);

// Factorisation stage: rows 1..n of a are replaced by the factors; indx(j)
// receives the pivot row of column j and vv the scale of each row (both at
// least n entries).  Fatal: "row in matrix is zero, exiting...", "matrix is
// singular, exiting..." (tag "ludcmp"); a is then left as the column-by-column
// elimination leaves it at that column.  Grows the work area when n exceeds
// it; above the sparse_limit_scratch order, or when the area cannot be had,
// works element by element without it (same results, slower).
void ludcmp(FArray<double, 2>& a, int n, FArray<std::int32_t, 1>& indx, FArray<double, 1>& vv);

// Substitution stage on b, in place, with the factors and pivots of ludcmp.
// Fatal: "improper array size" when n < 1, "could not find indx array" when
// a pivot entry is below 1 (tag "lusub").
void lusub(const FArray<double, 2>& a, int n, const FArray<std::int32_t, 1>& indx,
           FArray<double, 1>& b);

// Largest order for which sparse() will size its scratch tables; a larger
// order is treated as a failed allocation (status 1).  Default: no limit.
// Lets a run cap the memory of the dense solver and tests reach that path.
void sparse_limit_scratch(int max_order);

// Order the scratch tables currently serve (0 before the first solve).
int sparse_scratch_order();

// The limit set by sparse_limit_scratch (the largest int when none).
int sparse_scratch_limit();

}  // namespace zephra
