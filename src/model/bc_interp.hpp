// Table lookups: the value of a two-column table (abscissas, values) at a
// point.  Rows are numbered from 1 and the first n are in use; the abscissas
// are non-decreasing (equal neighbours mark a jump).  Outside the table the
// end values hold; inside, bisection finds the last row at or before the
// point and the result is that row's value (step) or the straight line to
// the next row (linear).  Neither lookup reports anything or allocates.
#pragma once

#include <span>

#include "support/time_slack.hpp"

namespace zephra {

// The point at which a table in time is looked up at the model time t: a
// step lookup (mode <= 1) takes a row whose time lies within the slack after
// t as in force at t; an interpolation (mode >= 2) is made at t itself.
inline double time_lookup_point(double t, int mode) { return mode <= 1 ? t + time_slack : t; }

// The same for a table whose first n times are given: an interpolation is
// made at t itself unless a jump (two rows or more at one time T) follows
// t within the slack, T - time_slack <= t < T; it is then made at T, so
// that a jump is in force from the step that starts at its time however
// the sum of the steps falls short of it.
double time_lookup_point(const double* times, double t, int n, int mode);

// mode <= 1: step (value of the row at or before the point);
// mode >= 2: linear interpolation between that row and the next.
// The value column comes first, the abscissa column second; passing them the
// other way round reads the inverse of a monotone table.  A NaN point gives
// NaN once the table has two rows or more.
//
// Pointer forms: both columns hold at least max(n, 1) elements.
double bc_interp(const double* values, const double* abscissas, double point, int n,
                 int mode);
void bc_interp(const double* values, const double* abscissas, double point,
               double& result, int n, int mode);

// Span forms: n is limited to the shorter column, so nothing past either
// column is read; an empty value column gives 0.
double bc_interp(std::span<const double> values, std::span<const double> abscissas,
                 double point, int n, int mode);
void bc_interp(std::span<const double> values, std::span<const double> abscissas,
               double point, double& result, int n, int mode);

// A table in time (times in the abscissa column) at the point given, in the
// mode given: bc_interp, save that a jump at the table's first rows is in
// force from its time on, as any other jump (bc_interp holds the first row
// at a point at or before the first abscissa).  The point is taken as it
// is, with no slack; a table that does not open with a jump gives
// bc_interp's value.  The span form limits n to the shorter column, as
// bc_interp's does.
double time_interp_at(const double* values, const double* times, double point, int n,
                      int mode);
double time_interp_at(std::span<const double> values, std::span<const double> times,
                      double point, int n, int mode);

// A table in time at the model time t: time_interp_at at
// time_lookup_point(times, t, n, mode).
double time_interp(const double* values, const double* times, double t, int n, int mode);
double time_interp(std::span<const double> values, std::span<const double> times, double t,
                   int n, int mode);

// Integer-valued table, always a step: the value of the row in force at the
// point.
int ibc_interp(const int* values, const double* abscissas, double point, int n);
void ibc_interp(const int* values, const double* abscissas, double point, int& result,
                int n);
int ibc_interp(std::span<const int> values, std::span<const double> abscissas,
               double point, int n);
void ibc_interp(std::span<const int> values, std::span<const double> abscissas,
                double point, int& result, int n);

}  // namespace zephra
