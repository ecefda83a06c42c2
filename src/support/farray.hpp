// 1-based, column-major multi-dimensional arrays that own their storage.
//
// FArray<T, Rank> mirrors an allocatable array of the model: every dimension
// has a lower bound (1 unless given) and an extent (possibly 0), the first
// index varies fastest, and a(i, j, k) addresses an element.  An array is
// either unallocated or allocated; an allocated array of extent 0 is valid
// and has no elements.  Bounds are checked when ZEPHRA_BOUNDS_CHECK is set
// (debug and sanitizer builds).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace zephra {

// Inclusive index range lo..hi of one dimension; hi < lo gives extent 0.
struct Range {
    int lo = 1;
    int hi = 0;
    Range(int n) : lo(1), hi(n) {}  // NOLINT: an int means 1..n
    Range(int l, int h) : lo(l), hi(h) {}
    int extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

[[noreturn]] inline void farray_bounds_fault(int dim, int index, int lo, int hi) {
    std::fprintf(stderr, "array index %d of dimension %d outside %d..%d\n", index, dim,
                 lo, hi);
    std::abort();
}

template <class T, int Rank>
class FArray {
    static_assert(Rank >= 1 && Rank <= 7, "rank 1 to 7");

public:
    using value_type = T;

    FArray() = default;
    template <class... R>
        requires(sizeof...(R) == Rank)
    explicit FArray(R... r) {
        allocate(r...);
    }

    FArray(const FArray& o) { copy_from(o); }
    FArray& operator=(const FArray& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    FArray(FArray&&) noexcept = default;
    FArray& operator=(FArray&&) noexcept = default;

    // Allocate with the given ranges (an int n means 1..n).  Elements are
    // value-initialised (zero for numbers, false for logicals).
    template <class... R>
        requires(sizeof...(R) == Rank)
    void allocate(R... r) {
        std::array<Range, Rank> rs{Range(r)...};
        std::size_t n = 1;
        for (int d = 0; d < Rank; ++d) {
            lo_[d] = rs[d].lo;
            ext_[d] = rs[d].extent();
            n *= static_cast<std::size_t>(ext_[d]);
        }
        stride_[0] = 1;
        for (int d = 1; d < Rank; ++d) stride_[d] = stride_[d - 1] * ext_[d - 1];
        data_ = std::make_unique<T[]>(n);  // value-initialised
        size_ = n;
        allocated_ = true;
    }

    void deallocate() {
        data_.reset();
        size_ = 0;
        ext_.fill(0);
        allocated_ = false;
    }

    bool allocated() const { return allocated_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int extent(int dim) const { return ext_[dim - 1]; }  // dim is 1-based
    int lbound(int dim) const { return lo_[dim - 1]; }
    int ubound(int dim) const { return lo_[dim - 1] + ext_[dim - 1] - 1; }

    template <class... I>
        requires(sizeof...(I) == Rank)
    T& operator()(I... i) {
        return data_[offset(i...)];
    }
    template <class... I>
        requires(sizeof...(I) == Rank)
    const T& operator()(I... i) const {
        return data_[offset(i...)];
    }

    // Address of an element, for handing a column to a routine that takes
    // raw column-major data (as the vegetation library does).
    template <class... I>
        requires(sizeof...(I) == Rank)
    T* ptr(I... i) {
        return data_.get() + offset(i...);
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

    void fill(const T& v) { std::fill(begin(), end(), v); }
    FArray& operator=(const T& v) {
        fill(v);
        return *this;
    }

private:
    template <class... I>
    std::size_t offset(I... i) const {
        const std::array<int, Rank> idx{static_cast<int>(i)...};
        std::size_t off = 0;
        for (int d = 0; d < Rank; ++d) {
            const int k = idx[d] - lo_[d];
#ifdef ZEPHRA_BOUNDS_CHECK
            if (!allocated_ || k < 0 || k >= ext_[d])
                farray_bounds_fault(d + 1, idx[d], lo_[d], lo_[d] + ext_[d] - 1);
#endif
            off += static_cast<std::size_t>(k) * static_cast<std::size_t>(stride_[d]);
        }
        return off;
    }

    void copy_from(const FArray& o) {
        // Same size: the storage is kept (a repeated copy allocates nothing).
        if (o.allocated_ && allocated_ && size_ == o.size_) {
            lo_ = o.lo_;
            ext_ = o.ext_;
            stride_ = o.stride_;
            std::copy(o.begin(), o.end(), data_.get());
            return;
        }
        lo_ = o.lo_;
        ext_ = o.ext_;
        stride_ = o.stride_;
        size_ = o.size_;
        allocated_ = o.allocated_;
        if (o.allocated_) {
            data_ = std::make_unique<T[]>(size_);
            std::copy(o.begin(), o.end(), data_.get());
        } else {
            data_.reset();
        }
    }

    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
    std::array<int, Rank> lo_{};
    std::array<int, Rank> ext_{};
    std::array<int, Rank> stride_{};
    bool allocated_ = false;
};

template <class T>
using FArray1 = FArray<T, 1>;
template <class T>
using FArray2 = FArray<T, 2>;
template <class T>
using FArray3 = FArray<T, 3>;
template <class T>
using FArray4 = FArray<T, 4>;

// Fixed-size 1-based array (a component of fixed extent in a record).
template <class T, int N>
struct FFixed {
    std::array<T, N> v{};
    T& operator()(int i) {
#ifdef ZEPHRA_BOUNDS_CHECK
        if (i < 1 || i > N) farray_bounds_fault(1, i, 1, N);
#endif
        return v[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
#ifdef ZEPHRA_BOUNDS_CHECK
        if (i < 1 || i > N) farray_bounds_fault(1, i, 1, N);
#endif
        return v[static_cast<std::size_t>(i - 1)];
    }
    static constexpr int size() { return N; }
    void fill(const T& x) { v.fill(x); }
};

}  // namespace zephra
