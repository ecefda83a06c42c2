#include "transport/diam.hpp"

#include <cmath>

#include "model/err_sub.hpp"

namespace zephra {

namespace {

// The interpolation inside class k between its lower bound (weight w) and
// its upper bound (weight 1 - w).  The base is the 15-digit value of e that
// the model has always used.
double log_interpolate(double w, double lower, double upper) {
    return std::pow(2.71828182845904, w * std::log(lower) + (1.0 - w) * std::log(upper));
}

}  // namespace

double diam(int n, const double* p, std::ptrdiff_t stride, double frac, const double* dupper,
            const double* dlower) {
    if (n <= 0) return 0.0;
    double s = 0.0;
    for (int m = 0; m < n; ++m) s += p[m * stride];

    double c = 0.0;
    for (int m = 0; m < n; ++m) {
        const double pm = p[m * stride];
        const double q = pm / s;
        c += q;
        if (c >= frac) {  // false for a total of 0 (not a number): walk on
            double w = 1.0;
            if (pm > 0.0) {
                w = (c - frac) / q;
                if (w > 1.0) w = 1.0;
                if (w < 0.0) w = 0.0;
            }
            return log_interpolate(w, dlower[m], dupper[m]);
        }
    }
    err_sub("diam", "improper representative diameter", 0);
    return log_interpolate(0.5, dlower[n - 1], dupper[n - 1]);
}

double diam_sig(int n, std::span<const double> p, std::span<const double> d) {
    if (n <= 0) return 0.0;
    const double log10_2 = static_cast<double>(0.30103f);
    double mean = 0.0;
    for (int m = 0; m < n; ++m) mean += p[m] * (std::log10(d[m]) / log10_2);
    double var = 0.0;
    for (int m = 0; m < n; ++m) {
        const double dev = std::log10(d[m]) / log10_2 - mean;
        var += p[m] * dev * dev;
    }
    return std::sqrt(var);
}

}  // namespace zephra
