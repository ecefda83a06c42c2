// Merge of an upper body of material into a lower layer, as the layer stack
// defines it: thicknesses add, fractions by mass follow each side's solid
// content of every class, solids fractions the content-weighted mean (the
// thickness-weighted mean for a class neither side holds).  ierr: 1 and
// nothing changed when the merged thickness is not above 1e-10, else 0.
// Stand-in until the layer-stack routines join this folder.
#pragma once

#include <cstddef>
#include <span>

namespace zephra {

inline void mergestation(double dz1, std::span<const double> p1, std::span<const double> eta1,
                         double& dz2, std::span<double> p2, std::span<double> eta2, int nf,
                         int& ierr) {
    if (!(dz1 + dz2 > 1e-10)) {
        ierr = 1;
        return;
    }
    ierr = 0;
    if (nf < 1) {
        dz2 = dz1 + dz2;
        return;
    }
    const std::size_t n = static_cast<std::size_t>(nf);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t m = 0; m < n; ++m) {
        s1 += p1[m] * eta1[m];
        s2 += p2[m] * eta2[m];
    }
    double total = 0.0;
    for (std::size_t m = 0; m < n; ++m) total += dz1 * s1 * p1[m] + dz2 * s2 * p2[m];
    for (std::size_t m = 0; m < n; ++m) {
        const double a = dz1 * s1 * p1[m], b = dz2 * s2 * p2[m];
        const double c = a + b;
        eta2[m] = c > 1e-10 ? (a * eta1[m] + b * eta2[m]) / c
                            : (dz1 * eta1[m] + dz2 * eta2[m]) / (dz1 + dz2);
        if (total > 0.0) p2[m] = c / total;
    }
    dz2 = dz1 + dz2;
}

}  // namespace zephra
