// 1-based, column-major views over the caller's arrays, as the entry point
// receives them: element (i, j) of a view of first extent n1 is
// p[(i - 1) + (j - 1) * n1].  Indices are checked in debug and sanitizer
// builds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace kavu {

[[noreturn]] inline void view_bounds_fault(int index, int extent) {
    std::fprintf(stderr, "view index %d outside 1..%d\n", index, extent);
    std::abort();
}

template <class T>
class View1 {
public:
    View1() = default;
    View1(T* p, int n) : p_(p), n_(n > 0 && p ? n : 0) {}
    T& operator()(int i) const {
#ifdef ZEPHRA_BOUNDS_CHECK
        if (i < 1 || i > n_) view_bounds_fault(i, n_);
#endif
        return p_[i - 1];
    }
    int extent() const { return n_; }

private:
    T* p_ = nullptr;
    int n_ = 0;
};

template <class T>
class View2 {
public:
    View2() = default;
    View2(T* p, int n1, int n2)
        : p_(p), n1_(n1 > 0 && n2 > 0 && p ? n1 : 0), n2_(n1 > 0 && n2 > 0 && p ? n2 : 0) {}
    T& operator()(int i, int j) const {
#ifdef ZEPHRA_BOUNDS_CHECK
        if (i < 1 || i > n1_) view_bounds_fault(i, n1_);
        if (j < 1 || j > n2_) view_bounds_fault(j, n2_);
#endif
        return p_[static_cast<std::size_t>(i - 1) +
                  static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_)];
    }
    int extent(int dim) const { return dim == 1 ? n1_ : n2_; }

private:
    T* p_ = nullptr;
    int n1_ = 0;
    int n2_ = 0;
};

}  // namespace kavu
