#include "model/bc_interp.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zephra {

namespace {

// 1-based row j of the table with x(j) <= point < x(j+1), 1 <= j <= n - 1.
// Requires n >= 2 and x(1) < point < x(n).  The clamp only matters when a
// NaN defeats the comparisons; it keeps every read inside rows 1..n.
int find_row(const double* x, double point, int n) {
    int jl = 0;
    int ju = n + 1;
    while (ju - jl > 1) {
        const int jm = (jl + ju) / 2;
        if (x[jm - 1] <= point) {
            jl = jm;
        } else {
            ju = jm;
        }
    }
    return std::clamp(jl, 1, n - 1);
}

int limited_rows(int n, std::size_t a, std::size_t b) {
    const std::size_t len = std::min(a, b);
    if (n > 0 && static_cast<std::size_t>(n) > len) return static_cast<int>(len);
    return n;
}

}  // namespace

double bc_interp(const double* values, const double* abscissas, double point, int n,
                 int mode) {
    if (n < 2) return values[0];
    if (abscissas[0] >= point) return values[0];
    if (point >= abscissas[n - 1]) return values[n - 1];
    // A NaN point fails both end tests; it has no place in the table.
    if (std::isnan(point)) return point;

    const int j = find_row(abscissas, point, n);
    const double xj = abscissas[j - 1];
    const double xj1 = abscissas[j];
    const double f = mode <= 1 ? 0.0 : (point - xj) / (xj1 - xj);
    return values[j] * f + (1.0 - f) * values[j - 1];
}

void bc_interp(const double* values, const double* abscissas, double point,
               double& result, int n, int mode) {
    result = bc_interp(values, abscissas, point, n, mode);
}

double bc_interp(std::span<const double> values, std::span<const double> abscissas,
                 double point, int n, int mode) {
    if (values.empty()) return 0.0;
    const int rows = limited_rows(n, values.size(), abscissas.size());
    return bc_interp(values.data(), abscissas.data(), point, rows, mode);
}

void bc_interp(std::span<const double> values, std::span<const double> abscissas,
               double point, double& result, int n, int mode) {
    result = bc_interp(values, abscissas, point, n, mode);
}

double time_lookup_point(const double* times, double t, int n, int mode) {
    if (mode <= 1) return time_lookup_point(t, mode);
    // No row after t (a NaN t included): nothing can follow it.
    if (n < 2 || !(t < times[n - 1])) return t;
    // The first row after t (0-based), and whether the row after it shares
    // its time.
    const int next = t < times[0] ? 0 : find_row(times, t, n);
    const double jump = times[next];
    if (jump - time_slack <= t && next + 1 < n && times[next + 1] == jump) return jump;
    return t;
}

double time_interp_at(const double* values, const double* times, double point, int n,
                      int mode) {
    // From the time of a jump that opens the table on, the rows before the
    // jump's last are passed over: bc_interp would hold the first.
    int first = 0;
    if (n >= 2 && point >= times[0])
        while (first + 1 < n && times[first + 1] == times[0]) ++first;
    return bc_interp(values + first, times + first, point, n - first, mode);
}

double time_interp_at(std::span<const double> values, std::span<const double> times,
                      double point, int n, int mode) {
    if (values.empty()) return 0.0;
    const int rows = limited_rows(n, values.size(), times.size());
    return time_interp_at(values.data(), times.data(), point, rows, mode);
}

double time_interp(const double* values, const double* times, double t, int n, int mode) {
    return time_interp_at(values, times, time_lookup_point(times, t, n, mode), n, mode);
}

double time_interp(std::span<const double> values, std::span<const double> times, double t,
                   int n, int mode) {
    if (values.empty()) return 0.0;
    const int rows = limited_rows(n, values.size(), times.size());
    return time_interp(values.data(), times.data(), t, rows, mode);
}

int ibc_interp(const int* values, const double* abscissas, double point, int n) {
    if (n < 2) return values[0];
    if (abscissas[0] >= point) return values[0];
    if (point >= abscissas[n - 1]) return values[n - 1];
    return values[find_row(abscissas, point, n) - 1];
}

void ibc_interp(const int* values, const double* abscissas, double point, int& result,
                int n) {
    result = ibc_interp(values, abscissas, point, n);
}

int ibc_interp(std::span<const int> values, std::span<const double> abscissas,
               double point, int n) {
    if (values.empty()) return 0;
    const int rows = limited_rows(n, values.size(), abscissas.size());
    return ibc_interp(values.data(), abscissas.data(), point, rows);
}

void ibc_interp(std::span<const int> values, std::span<const double> abscissas,
                double point, int& result, int n) {
    result = ibc_interp(values, abscissas, point, n);
}

}  // namespace zephra
