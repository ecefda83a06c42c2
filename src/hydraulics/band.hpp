// Band LU solver for the single-river system of the unsteady solver, and the
// small array utilities it is built on.
//
// Compact band storage of a matrix of order n with m1 sub- and m2
// super-diagonals (mm = m1 + m2 + 1 columns): row i of the matrix is row i
// of a (np x mm, np >= n); the element of matrix column j lies in column
// j - i + m1 + 1, so the diagonal is column m1 + 1.  Positions outside the
// matrix do not matter.
//
// bandec() decomposes in place with partial pivoting on the band alone;
// banbks() then solves for one right-hand side.  band_solve() is the pair as
// the unsteady solver uses it: a singular band is a failed flow step there,
// not a solution.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "support/farray.hpp"

namespace zephra {

// Pivot put in place of a zero pivot column by bandec().
inline constexpr double kBandTinyPivot = 1.0e-10;

// Decomposes rows 1..n of a.  On return row i of a holds row i of U (its
// diagonal in column 1, the elements to its right in columns 2..mm, zeros
// beyond), al(k, j) the multiplier by which row k + j was reduced with pivot
// row k, indx(k) the row exchanged with row k at step k (k when none), d the
// sign of the row permutation.  status: 0, or 1 when some column had no
// non-zero pivot candidate and its pivot was replaced by kBandTinyPivot;
// lost, when given, receives the first step k without a pivot candidate (the
// unknown whose column lost its pivot), 0 when every step had one.
// lost_row, when given, receives the row of a as given that stood at that
// step, found by undoing the row exchanges of the steps before it (0 when
// every step had one): an equation that repeats those above it is pushed
// down by the exchanges until no row is left below it, so that the step
// alone would name the last row in its place.
// a is np x mm, al np x m1 (allocated, possibly with 0 columns), indx np;
// extents that disagree stop the program (assertions "bandec:n",
// "bandec:mm", "bandec:mdum").
void bandec(FArray<double, 2>& a, int m1, int m2, FArray<double, 2>& al,
            FArray<std::int32_t, 1>& indx, double& d, int np, int n, int& status,
            int* lost = nullptr, int* lost_row = nullptr);

// Solves with the output of bandec(); b (np) becomes the solution.  status
// is always 0.  Assertions "banbks:n", "banbks:mm", "banbks:mdum".
void banbks(const FArray<double, 2>& a, int m1, int m2, const FArray<double, 2>& al,
            const FArray<std::int32_t, 1>& indx, FArray<double, 1>& b, int np, int n,
            int& status);

// bandec() then banbks() for the unsteady solver at time tt.  When the band
// is singular (bandec status 1) the warning "bandec solver failed, tt,flag:"
// with tt and the flag goes to the error file (tag "unsteady_flow"), status
// is 1, b is left unsolved and lost and lost_row (when given) receive the
// first step that had no pivot and the row that stood there, as bandec()
// finds them; otherwise status is 0 and b holds the solution.  The unsteady
// solver ends the run on a band left unsolved.
void band_solve(FArray<double, 2>& a, int m1, int m2, FArray<double, 2>& al,
                FArray<std::int32_t, 1>& indx, FArray<double, 1>& b, int np, int n, double tt,
                int& status, int* lost = nullptr, int* lost_row = nullptr);

// Array utilities.
namespace nrutil {

// The first value when all are equal; otherwise two screen lines ("ERROR:
// assert_eqN failed with this tag:" and the tag, "PROGRAM TERMINATED by
// assert_eqN") and the program stops.
int assert_eq2(int n1, int n2, std::string_view tag);
int assert_eq3(int n1, int n2, int n3, std::string_view tag);
int assert_eq4(int n1, int n2, int n3, int n4, std::string_view tag);
int assert_eqn(std::span<const int> nn, std::string_view tag);  // 0 for an empty list

// Position (from 1) of the largest element, the first on ties; 1 when empty.
int imaxloc_r(std::span<const double> v);
int imaxloc_i(std::span<const int> v);

void swap_r(double& a, double& b);
void swap_i(int& a, int& b);
// Element by element over the common length.
void swap_rv(std::span<double> a, std::span<double> b);
void swap_iv(std::span<int> a, std::span<int> b);

// first, first + increment, ... (n values; none when n < 1).  The first 300
// are formed by repeated addition, the rest in doubling blocks: with k
// values present and s = 300 * increment (doubling with k), values k + 1 to
// min(2k, n) are the first ones plus s.
std::vector<int> arth_i(int first, int increment, int n);
std::vector<double> arth_r(double first, double increment, int n);

}  // namespace nrutil

}  // namespace zephra
