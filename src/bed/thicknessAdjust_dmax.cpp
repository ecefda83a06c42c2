// The "DMAX" method of the bed-layer update: erosion digs each class out of
// the layers within the active depth, a pure deposit becomes a new top
// layer, then thin layers are removed, thick ones split and the layer count
// limited; the tube's points follow the tube stack.
#include <algorithm>
#include <cmath>

#include "bed/thicknessAdjust_parts.hpp"
#include "model/err_sub.hpp"

namespace zephra::thickness_detail {

namespace {

void copy_in_tube(AdjustCall& a, BedStack& s) {
    for (int k = 1; k <= a.maxlay; ++k) {
        s.z(k) = a.zlay(a.i, a.j, k);
        for (int m = 1; m <= a.nf; ++m) {
            s.p(k, m) = a.pn(a.i, a.j, k, m);
            s.e(k, m) = a.eta(a.i, a.j, k, m);
        }
    }
    s.count = a.nlay(a.i);
}

void copy_out_tube(AdjustCall& a, const BedStack& s) {
    for (int k = 1; k <= a.maxlay; ++k) {
        a.zlay(a.i, a.j, k) = s.z(k);
        for (int m = 1; m <= a.nf; ++m) {
            a.pn(a.i, a.j, k, m) = s.p(k, m);
            a.eta(a.i, a.j, k, m) = s.e(k, m);
        }
    }
    a.nlay(a.i) = s.count;
}

// Splits an upper part of thickness h off layer k (same composition).  The
// layer below gives up h only when a layer was really inserted; when the
// part could only be merged back into layer k, layer k stays as it was.
// Returns the error flag of the insertion.
int split_layer(AdjustCall& a, BedStack& s, int k, double h) {
    const int before = s.count;
    int ierr = 0;
    create_layer(k, h, row(s.p, k), row(s.e, k), s.z, s.p, s.e, a.Tmin, a.maxlay, s.count, a.nf,
                 ierr);
    if (ierr != 0) return ierr;
    if (s.count > before)
        s.z(k + 1) -= h;
    else
        s.z(k) -= h;
    return 0;
}

// Erosion class by class from the top down, or a deposit on top.
void erode_or_deposit(AdjustCall& a, BedStack& s) {
    const int i = a.i, j = a.j, nf = a.nf;
    const double zact = a.zact(i, j);
    FArray<double, 1>& dz = a.w.dz;
    FArray<double, 1>& T = a.w.T;
    FArray<double, 1>& t = a.w.t;
    FArray<double, 1>& M = a.w.M;
    for (int m = 1; m <= nf; ++m) T(m) = 0.0;
    double D = 0.0;
    int prev_flag = 0;
    int k = 0;
    int ierr = 0;
    for (;;) {
        ++k;
        for (int m = 1; m <= nf; ++m) t(m) = 0.0;
        const bool examine = D + 1e-10 > zact ? k == 1 : (k == 1 || prev_flag != 0);
        if (!examine) return;
        const double zin = std::min(s.z(k), zact - D);
        D += s.z(k);
        int F = 0;
        for (int m = 1; m <= nf; ++m) {
            if (std::abs(T(m)) + 1e-10 > std::abs(dz(m))) continue;
            if (dz(m) <= 0.0) {
                t(m) = dz(m);
                continue;
            }
            const double avail = zin * s.p(k, m) * s.e(k, m);
            if (F == 0) F = 1;
            if (T(m) + avail > dz(m)) {
                t(m) = dz(m) - T(m);
                if (D > a.Tmin + zact) F = 2;
            } else {
                t(m) = avail;
            }
        }

        if (F == 0) {
            if (k > 1) return;
            // A deposit that meets no erosion: a new top layer (or merged
            // into layer 1 when thin or when the stack is full).
            const double d = -a.dzb;
            double sum = 0.0;
            for (int m = 1; m <= nf; ++m) sum += a.dvol_class(i, j, m);
            if (d > 1e-10 && std::abs(sum) > 1e-10) {
                FArray<double, 1>& q = a.w.q;
                for (int m = 1; m <= nf; ++m) q(m) = std::abs(a.dvol_class(i, j, m) / sum);
                create_layer(1, d, vec(q), class_slice(a.eta_i, i), s.z, s.p, s.e, a.Tmin, a.maxlay,
                             s.count, nf, ierr);
                if (ierr != 0)
                    err_sub("thicknessAdjust", " could not create layer: i, n = ", 0, 2, i, 1);
            }
            return;
        }
        if (F == 2 && split_layer(a, s, k, zin) != 0)
            err_sub("thicknessAdjust", " could not create layer: i, n = ", 0, 2, i, k);

        // Take the classes out of layer k.
        const double z = s.z(k);
        double S = 0.0, dzk = 0.0;
        for (int m = 1; m <= nf; ++m) {
            const double content = z * s.p(k, m) * s.e(k, m);
            M(m) = content - t(m);
            if (M(m) < 0.0) {
                M(m) = 0.0;
                t(m) = content;
            }
            if (t(m) != 0.0) dzk += t(m) / s.e(k, m);
            S += M(m);
        }
        s.z(k) = z - dzk;
        if (S > 1e-10 && s.z(k) > 1e-10) {
            for (int m = 1; m <= nf; ++m) s.p(k, m) = M(m) / S;
        } else {
            // Used up: what is left goes into the layer below.
            s.z(k) = std::max(s.z(k), 0.0);
            remove_layer(k, s.z, s.p, s.e, a.maxlay, s.count, nf, ierr);
            if (ierr == 0) --k;
        }
        for (int m = 1; m <= nf; ++m) T(m) += t(m);
        prev_flag = F;
        if (k >= s.count) return;
    }
}

// Thin layers removed, thick ones split, the count held below its limit.
void maintain(AdjustCall& a, BedStack& s) {
    int ierr = 0;
    if (s.count > 1) {
        for (int k = 1; k < s.count; ++k)
            if (s.z(k) < a.Tmin) remove_layer(k, s.z, s.p, s.e, a.maxlay, s.count, a.nf, ierr);
        for (int k = 1; k < s.count && s.count < a.maxlay; ++k)
            if (s.z(k) > a.Tmax) split_layer(a, s, k, 0.5 * s.z(k));
    }
    if (s.count > a.maxlay - 3)
        filter_layers(s.z, s.p, s.e, 0.0, a.maxlay, s.count, a.nf, ierr, a.maxlay - 3);
}

// An inactive point keeps its material; its layers are fitted to the
// tube's layering.
void fit_point(AdjustCall& a, BedStack& P, int pt) {
    const int i = a.i, j = a.j, nf = a.nf, nl = a.nlay(i);
    const double zact = a.zact(i, j);
    int ierr = 0;
    for (int k = 1; k <= a.maxlay; ++k) {
        P.z(k) = a.zlayn(pt, i, k);
        for (int m = 1; m <= nf; ++m) {
            P.p(k, m) = a.pnn_mass(pt, i, k, m);
            P.e(k, m) = a.etan(pt, i, k, m);
        }
    }
    P.count = a.w.nlay_pts(pt, i);

    // Layer count.
    int passes = 0;
    while (P.count != nl) {
        if (++passes > 60)
            err_sub("thicknessAdjust",
                    " could not reconcile point layers with XC average layers: xc :", -1, 2, i,
                    0.0);
        const int n = P.count;
        if (n < nl) {
            double thick = 0.0;
            int l = 1;
            for (int k = 1; k <= n - 1; ++k)
                if (P.z(k) > thick) {
                    thick = P.z(k);
                    l = k;
                }
            double h = std::min(zact, 0.5 * thick);
            if (h < a.Tmin) {
                h = std::max(2e-10, h);
                l = n;
            }
            P.z(l) -= h;
            create_layer(l, h, row(P.p, l), row(P.e, l), P.z, P.p, P.e, 1e-10, a.maxlay, P.count,
                         nf, ierr);
            if (ierr != 0)
                err_sub("thicknessAdjust", " could not merge create layer : xc, thickness:", 0, 2,
                        i, h);
        } else {
            filter_layers(P.z, P.p, P.e, 0.0, a.maxlay, P.count, nf, ierr, nl);
        }
    }

    // Thicknesses of the layers above the bottom.
    for (int k = 1; k <= nl - 1; ++k) {
        const double diff = P.z(k) - a.zlay(i, j, k);
        if (diff > 1e-9) {
            P.z(k) -= diff;
            mergestation(diff, row(P.p, k), row(P.e, k), P.z(k + 1), row(P.p, k + 1),
                         row(P.e, k + 1), nf, ierr);
            if (ierr != 0)
                err_sub("thicknessAdjust", " could not merge material from xc, layer:", 0, 2, i, k);
        } else if (diff < -1e-9) {
            // Each lower layer offers at most what is still missing.
            const double need = -diff;
            double received = 0.0;
            for (int l = k + 1; l <= nl; ++l) {
                const double x = std::min(need - received, P.z(l) - a.Tmin);
                if (x > 1e-10) {
                    if (l < nl) P.z(l) -= x;
                    mergestation(x, row(P.p, l), row(P.e, l), P.z(k), row(P.p, k), row(P.e, k), nf,
                                 ierr);
                    if (ierr != 0)
                        err_sub("thicknessAdjust", " could not merge material from xc, layer:", 0,
                                2, i, k);
                    received += x;
                }
                if (received >= need - 1e-10) break;
            }
        }
    }

    for (int k = 1; k <= a.maxlay; ++k) {
        a.zlayn(pt, i, k) = P.z(k);
        for (int m = 1; m <= nf; ++m) {
            a.pnn_mass(pt, i, k, m) = P.p(k, m);
            a.etan(pt, i, k, m) = P.e(k, m);
        }
    }
    a.w.nlay_pts(pt, i) = P.count;
}

}  // namespace

void dmax_update(AdjustCall& a) {
    const int i = a.i, j = a.j, nf = a.nf;
    BedStack& s = a.w.stack;
    copy_in_tube(a, s);
    if (s.count > 0) erode_or_deposit(a, s);
    maintain(a, s);
    copy_out_tube(a, s);

    // The tube's points: active points take the whole tube stack, the
    // others are fitted to its layering.
    for (int pt = 1; pt <= a.npt(i); ++pt) {
        if (!in_tube(a, pt)) continue;
        const bool active = !flag_set(a.dry(pt, i)) && !flag_set(a.dead(pt, i)) &&
                            !flag_set(a.fixed_e(pt, i)) && !flag_set(a.fixed_d(pt, i)) &&
                            !a.bed_rock(i).on_rock(pt);
        if (active) {
            for (int k = 1; k <= a.nlay(i); ++k) {
                a.zlayn(pt, i, k) = a.zlay(i, j, k);
                for (int m = 1; m <= nf; ++m) {
                    a.pnn_mass(pt, i, k, m) = a.pn(i, j, k, m);
                    a.etan(pt, i, k, m) = a.eta(i, j, k, m);
                }
            }
        } else {
            fit_point(a, s, pt);
        }
    }
}

}  // namespace zephra::thickness_detail
