// Two-dimensional views of the per-section, per-tube arrays of the sediment
// step: a whole (nxc, maxtube) array or the (nxc, maxtube) slice of one size
// class of an (nxc, maxtube, nf) array, section index fastest, 1-based.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/farray.hpp"

namespace zephra {

template <class T>
struct Grid {
    T* p = nullptr;
    int n1 = 0;
    int n2 = 0;

    T& operator()(int i, int j) const {
#ifdef ZEPHRA_BOUNDS_CHECK
        if (i < 1 || i > n1) farray_bounds_fault(1, i, 1, n1);
        if (j < 1 || j > n2) farray_bounds_fault(2, j, 1, n2);
#endif
        return p[static_cast<std::size_t>(i - 1) +
                 static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1)];
    }
    // Column j: element i - 1 is section i.
    T* column(int j) const { return &(*this)(1, j); }
    operator Grid<const T>() const { return {p, n1, n2}; }  // NOLINT
};

template <class T>
Grid<T> grid(FArray<T, 2>& a) {
    return {a.data(), a.extent(1), a.extent(2)};
}
template <class T>
Grid<const T> grid(const FArray<T, 2>& a) {
    return {a.data(), a.extent(1), a.extent(2)};
}
// The slice of class m of an (nxc, maxtube, nf) array.
template <class T>
Grid<T> slice(FArray<T, 3>& a, int m) {
    const std::size_t n = static_cast<std::size_t>(a.extent(1)) * a.extent(2);
    return {a.data() + static_cast<std::size_t>(m - 1) * n, a.extent(1), a.extent(2)};
}
template <class T>
Grid<const T> slice(const FArray<T, 3>& a, int m) {
    const std::size_t n = static_cast<std::size_t>(a.extent(1)) * a.extent(2);
    return {a.data() + static_cast<std::size_t>(m - 1) * n, a.extent(1), a.extent(2)};
}

// Sizes a work array once: a new allocation only when the extents change.
template <class T>
void size_once(FArray<T, 2>& a, int n1, int n2) {
    if (!a.allocated() || a.extent(1) != n1 || a.extent(2) != n2) a.allocate(n1, n2);
}
template <class T>
void size_once(FArray<T, 3>& a, int n1, int n2, int n3) {
    if (!a.allocated() || a.extent(1) != n1 || a.extent(2) != n2 || a.extent(3) != n3)
        a.allocate(n1, n2, n3);
}
template <class T>
void size_once(FArray<T, 1>& a, int n1) {
    if (!a.allocated() || a.extent(1) != n1) a.allocate(n1);
}

}  // namespace zephra
