/*
 * Picks the gradation row for discharge q by a forward scan, blends it with the row before it when
 * q falls between the two, and scales each class fraction by the total load.
 */
#include "sediment/inflow.hpp"

#include <cstddef>

#include "support/units.hpp"

namespace zephra {

void inflow(double q, double total, const double* qic, const double* frac, double* out, int nf,
            int n, int ld, int idebug) {
    if (idebug > 0) units().write_list(2, "entry INFLOW");
    auto f = [&](int k, int m) {
        return frac[static_cast<std::size_t>(k - 1) +
                    static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(ld)];
    };
    int k = 1;
    while (k < n && qic[k - 1] < q) ++k;
    const bool between = k > 1 && qic[k - 1] >= q;
    for (int m = 1; m <= nf; ++m) {
        double p = f(k, m);
        if (between) {
            // The scan passed row k - 1 only because qic[k - 2] < q <= qic[k - 1], so the divisor
            // is positive. With discharges 10 and 20 and q = 15, w = 0.5.
            const double w = (q - qic[k - 2]) / (qic[k - 1] - qic[k - 2]);
            p = w * f(k, m) + (1.0 - w) * f(k - 1, m);
        }
        out[m - 1] = total * p;
    }
    if (idebug > 0) units().write_list(2, "exit  INFLOW");
}

}  // namespace zephra
