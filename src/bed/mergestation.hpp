// Operations on one bed-layer stack: merging a body of material into a
// layer, inserting a layer, removing a layer, and reducing the layer count
// by merging the most similar neighbours.
//
// A stack in the form these operations take: a thickness vector with room
// for ld layers, a fraction-by-mass table and a solids-fraction table of ld
// rows (layer first) by nf columns, and its layer count.  Layer 1 is the
// top.  Callers copy a point's or tube's stack into this form (BedStack)
// and back.  The operations report failure only through their error flag
// (0 success, 1 failure); they allocate nothing.
#pragma once

#include <array>
#include <cstddef>

#include "support/farray.hpp"

namespace zephra {

// nf values of one class vector read with a stride (1-based): a row of a
// layer table, or the class slice of a model-state array.
struct ClassVec {
    double* p = nullptr;
    std::ptrdiff_t stride = 1;
    double& operator()(int m) const { return p[(m - 1) * stride]; }
};
struct ClassCVec {
    const double* p = nullptr;
    std::ptrdiff_t stride = 1;
    ClassCVec() = default;
    ClassCVec(const double* q, std::ptrdiff_t s) : p(q), stride(s) {}
    ClassCVec(ClassVec v) : p(v.p), stride(v.stride) {}  // NOLINT: a view reads as a const view
    double operator()(int m) const { return p[(m - 1) * stride]; }
};

// Row k of a layer table (ld, nf).
inline ClassVec row(FArray<double, 2>& t, int k) {
    return {t.data() + (k - 1), static_cast<std::ptrdiff_t>(t.extent(1))};
}
inline ClassVec vec(FArray<double, 1>& v) { return {v.data(), 1}; }

// The class slice a(.., m) of an array whose last index is the class.
template <int R, class... I>
ClassVec class_slice(FArray<double, R>& a, I... i) {
    std::ptrdiff_t stride = 1;
    for (int d = 1; d < R; ++d) stride *= a.extent(d);
    return {a.ptr(i..., 1), stride};
}
template <int R, class... I>
ClassCVec class_slice(const FArray<double, R>& a, I... i) {
    std::ptrdiff_t stride = 1;
    for (int d = 1; d < R; ++d) stride *= a.extent(d);
    return {&a(i..., 1), stride};
}

// A stack in the operations' form, sized once.
struct BedStack {
    FArray<double, 1> z;  // (ld)
    FArray<double, 2> p;  // (ld, nf)
    FArray<double, 2> e;  // (ld, nf)
    int count = 0;
    void size(int ld, int nf) {
        if (z.allocated() && z.extent(1) == ld && p.extent(2) == nf) return;
        z.allocate(ld);
        p.allocate(ld, nf);
        e.allocate(ld, nf);
    }
};

// Merges an upper body (dz1, p1, eta1) into a lower layer (dz2, p2, eta2):
// the fractions by mass follow the summed class contents dz*S*p (S the
// solids content, sum of p*eta), each class's solids fraction is the
// content-weighted mean (thickness-weighted for a class absent from both),
// and the thickness is dz1 + dz2.  Fails (ierr 1, nothing changed) when
// dz1 + dz2 is at most 1e-10.  The lower side may be the upper one's own
// storage.
void mergestation(double dz1, ClassCVec p1, ClassCVec eta1, double& dz2, ClassVec p2, ClassVec eta2,
                  int nf, int& ierr);

// Puts new material (dz_new, p_new, eta_new) at position n of a stack:
// thicker than dz_min and with room, it becomes layer n and pushes layers
// n..count down; otherwise (or in a full stack) it is merged into layer n.
// n above count fails.  p_new and eta_new may be row n of the stack itself.
void create_layer(int n, double dz_new, ClassCVec p_new, ClassCVec eta_new, FArray<double, 1>& zl,
                  FArray<double, 2>& pl, FArray<double, 2>& el, double dz_min, int ld, int& count,
                  int nf, int& ierr);

// Removes layer n by merging it into the layer below; the bottom layer and
// a one-layer stack cannot be removed.  The vacated last slot keeps its
// contents.
void remove_layer(int n, FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                  int ld, int& count, int nf, int& ierr);

// With more than nmax layers, merges the neighbouring pair (k, k+1) above
// the bottom layer whose fractions differ least (the upper pair on ties).
// One pair per call; with count <= nmax nothing changes, ierr included.
void filter_layers(FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                   double unused, int ld, int& count, int nf, int& ierr, int nmax);

// Like filter_layers, but removes the interior layer lying closest to the
// straight lines (thickness, fraction) through its two neighbours.
void filter_layers_line(FArray<double, 1>& zl, FArray<double, 2>& pl, FArray<double, 2>& el,
                        double unused, int ld, int& count, int nf, int& ierr, int nmax);

// Distance of point c from the straight line through a and b.
double pdis(const std::array<double, 2>& a, const std::array<double, 2>& b,
            const std::array<double, 2>& c);

}  // namespace zephra
