// Grain roughness from the bed gradation.
#include "bed/roughness_change.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/termination.hpp"
#include "transport/diam.hpp"

namespace zephra {

namespace {

// The point roughness at the first call, the lower bound of every later
// value; kept for the run.
struct InitialRoughness {
    // Unallocated until the first call copies rr into it.
    FArray<double, 2> rr;
};

}  // namespace

void roughness_change(double /*unused1*/, double /*unused2*/, int nriv,
                      const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
                      const FArray<std::int32_t, 1>& locriv, int /*nxc*/, int /*maxtube*/,
                      int /*maxpts*/, int nf, const FArray<std::int32_t, 1>& npt,
                      const FArray<std::string, 1>& method, const FArray<double, 1>& factor,
                      const FArray<double, 1>& dlower, const FArray<double, 1>& dupper,
                      FArray<double, 2>& rr, const FArray<double, 3>& frac,
                      const FArray<std::int32_t, 1>& lower, const FArray<std::int32_t, 1>& upper) {
    FArray<double, 2>* initial = nullptr;
    try {
        initial = &run_scratch().area<InitialRoughness>().rr;
        // The copy is made only while the stored table is unallocated, so the first call's rr
        // becomes the floor for the rest of the run.
        if (!initial->allocated()) *initial = rr;
    } catch (const std::bad_alloc&) {
        err_sub("roughness_change", " could not allocate memory for arrays in roughness_change",
                -1);
        terminate_run(1);  // not reached: the fatal report ends the run
    }
    // Step between the classes of frac(i, a, m): the class is the last index, so consecutive
    // classes lie extent(1) times extent(2) apart.
    const std::ptrdiff_t class_stride =
        static_cast<std::ptrdiff_t>(frac.extent(1)) * frac.extent(2);

    for (int r = 1; r <= nriv; ++r) {
        // Method names must match exactly, including their padding to eight characters.
        if (method(r) == "FIXED   ") continue;
        for (int a = 1; a <= nstube(r); ++a) {
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                double p = 0.0;
                if (method(r) == "D50     ")
                    p = 0.5;
                else if (method(r) == "D84     ")
                    p = 0.84;
                else if (method(r) == "D90     ")
                    p = 0.9;
                else
                    err_sub("roughness_change", " no such roughness method, jj =", -1, 2, r, 0.0);
                // diam reads nf fractions starting at frac(i, a, 1) with that stride, against the
                // class limits.
                const double d =
                    diam(nf, &frac(i, a, 1), class_stride, p, dupper.data(), dlower.data());
                // Example: d 2 mm and factor 1 give 0.002^(1/6), about 0.355, so n is about
                // 0.0140.
                const double n = 0.039417 * std::pow(d * factor(r) * 0.001, 0.1666667);
                // Only points strictly above lower(i) and up to upper(i) change. Taking the max
                // keeps each one at or above its first-call value.
                for (int k = 1; k <= npt(i); ++k)
                    if (k > lower(i) && k <= upper(i)) rr(k, i) = std::max((*initial)(k, i), n);
            }
        }
    }
}

}  // namespace zephra
