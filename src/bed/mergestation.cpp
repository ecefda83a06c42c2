// Operations on one bed-layer stack.
#include "bed/mergestation.hpp"

#include <cmath>

namespace zephra {

namespace {

// Merge of (dz1, p1, e1) and (dz2, p2, e2) written to (dz, p, e), which may
// be the storage of either side: every class reads its own inputs before
// writing its own outputs.  False when the thicknesses sum to at most 1e-10.
bool merge_into(double dz1, ClassCVec p1, ClassCVec e1, double dz2, ClassCVec p2, ClassCVec e2,
                int nf, double& dz, ClassVec p, ClassVec e) {
    const double dzt = dz1 + dz2;
    if (dzt <= 1e-10) return false;
    if (nf < 1) {
        dz = dzt;
        return true;
    }
    double S1 = 0.0, S2 = 0.0;
    for (int m = 1; m <= nf; ++m) {
        S1 += p1(m) * e1(m);
        S2 += p2(m) * e2(m);
    }
    double K = 0.0;
    for (int m = 1; m <= nf; ++m) K += dz1 * S1 * p1(m) + dz2 * S2 * p2(m);
    for (int m = 1; m <= nf; ++m) {
        const double a = dz1 * S1 * p1(m), b = dz2 * S2 * p2(m);
        const double c = a + b;
        const double em =
            c > 1e-10 ? (a * e1(m) + b * e2(m)) / c : (dz1 * e1(m) + dz2 * e2(m)) / dzt;
        // No solids at all on either side: the fractions by thickness.
        p(m) = K > 0.0 ? c / K : (dz1 * p1(m) + dz2 * p2(m)) / dzt;
        e(m) = em;
    }
    dz = dzt;
    return true;
}

void copy_row(FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el, int from, int to,
              int nf) {
    zl(to) = zl(from);
    for (int m = 1; m <= nf; ++m) {
        pl(to, m) = pl(from, m);
        el(to, m) = el(from, m);
    }
}

// The k in first..last of the smallest score(k), the first of equal ones;
// 1 when none scores below 1e10.
template <class Score>
int least_score(int first, int last, Score&& score) {
    double dmin = 1e10;
    int kmin = 1;
    for (int k = first; k <= last; ++k) {
        const double d = score(k);
        if (d < dmin) {
            dmin = d;
            kmin = k;
        }
    }
    return kmin;
}

}  // namespace

void mergestation(double dz1, ClassCVec p1, ClassCVec eta1, double& dz2, ClassVec p2, ClassVec eta2,
                  int nf, int& ierr) {
    const double lower = dz2;
    ierr = merge_into(dz1, p1, eta1, lower, p2, eta2, nf, dz2, p2, eta2) ? 0 : 1;
}

void create_layer(int n, double dz_new, ClassCVec p_new, ClassCVec eta_new, FArray<double, 1>& zl,
                  FArray<double, 2>& pl, FArray<double, 2>& el, double dz_min, int ld, int& count,
                  int nf, int& ierr) {
    if (n < 1 || n > count) {
        ierr = 1;
        return;
    }
    if (count < ld && dz_new > dz_min) {
        ierr = 0;
        for (int k = count; k >= n; --k) copy_row(zl, pl, el, k, k + 1, nf);
        // Row n still holds its old values, so new material taken from row n
        // itself is read intact.
        zl(n) = dz_new;
        for (int m = 1; m <= nf; ++m) {
            pl(n, m) = p_new(m);
            el(n, m) = eta_new(m);
        }
        ++count;
        return;
    }
    mergestation(dz_new, p_new, eta_new, zl(n), row(pl, n), row(el, n), nf, ierr);
}

void remove_layer(int n, FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                  int /*ld*/, int& count, int nf, int& ierr) {
    if (count < 2 || n < 1 || n >= count) {
        ierr = 1;
        return;
    }
    // Layer n merged into layer n + 1 lands at position n; the layers below
    // move up one place and the last slot keeps its contents.
    ierr = 0;
    if (!merge_into(zl(n), row(pl, n), row(el, n), zl(n + 1), row(pl, n + 1), row(el, n + 1), nf,
                    zl(n), row(pl, n), row(el, n))) {
        ierr = 1;
        copy_row(zl, pl, el, n + 1, n, nf);
    }
    for (int k = n + 1; k < count; ++k) copy_row(zl, pl, el, k + 1, k, nf);
    --count;
}

void filter_layers(FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                   double /*unused*/, int ld, int& count, int nf, int& ierr, int nmax) {
    if (count <= nmax) return;
    // The layer whose gradation differs least from the next one's.
    const int kmin = least_score(1, count - 2, [&](int k) {
        double d = 0.0;
        for (int m = 1; m <= nf; ++m) d += std::abs(pl(k + 1, m) - pl(k, m));
        return d;
    });
    remove_layer(kmin, zl, pl, el, ld, count, nf, ierr);
}

void filter_layers_line(FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                        double /*unused*/, int ld, int& count, int nf, int& ierr, int nmax) {
    if (count <= nmax) return;
    // The layer nearest the line through its neighbours, summed over the
    // classes.
    const int kmin = least_score(2, count - 2, [&](int k) {
        double score = 0.0;
        for (int m = 1; m <= nf; ++m)
            score += pdis({zl(k - 1), pl(k - 1, m)}, {zl(k + 1), pl(k + 1, m)}, {zl(k), pl(k, m)});
        return score;
    });
    remove_layer(kmin, zl, pl, el, ld, count, nf, ierr);
}

double pdis(const std::array<double, 2>& a, const std::array<double, 2>& b,
            const std::array<double, 2>& c) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len, uy = dy / len;
    return std::abs((c[0] - a[0]) * -uy + (c[1] - a[1]) * ux);
}

}  // namespace zephra
