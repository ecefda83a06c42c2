// Representative diameters of a grain-size distribution given by size
// classes (finest first): diam() finds the diameter below which a fraction
// of the material lies (D16, D50, D84, ...), diam_sig() the spread of the
// distribution on a base-2 logarithmic scale.
#pragma once

#include <cstddef>
#include <span>

namespace zephra {

// Diameter below which the fraction frac (0.5 for the median) of the
// gradation lies, in the unit of the class bounds.  The n class amounts are
// read as p[0], p[stride], ... (a class slice of a section-and-tube array)
// and normalised by their sum, so fractions and percentages both work.
// Inside the class that reaches frac the logarithm of the diameter is
// interpolated between the class bounds.  When no class reaches frac (the
// amounts are all zero, or add up to less than frac) a warning goes to the
// error file and the geometric mean of the coarsest class is returned.
// n = 0 gives 0.
double diam(int n, const double* p, std::ptrdiff_t stride, double frac, const double* dupper,
            const double* dlower);

inline double diam(int n, std::span<const double> p, double frac, std::span<const double> dupper,
                   std::span<const double> dlower) {
    return diam(n, p.data(), 1, frac, dupper.data(), dlower.data());
}

// Standard deviation, in phi units (base-2 logarithm of the diameter), of
// the n diameters d weighted by the (not normalised) amounts p.
double diam_sig(int n, std::span<const double> p, std::span<const double> d);

}  // namespace zephra
