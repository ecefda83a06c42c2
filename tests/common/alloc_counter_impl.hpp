// Replaced global allocation functions that count every allocation.  The
// deallocation functions are replaced too, so that every block goes back
// through free() (the sanitizers then see matching pairs).
//
// Include this in exactly one source file of a program: it defines the
// program's operator new and operator delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#include "common/alloc_counter.hpp"

namespace zephra_test::alloc_detail {

inline std::atomic<long> allocations{0};
inline std::atomic<bool> fail_next{false};

// Out of line, so that the compiler does not pair an inlined free() with
// the operator new it cannot see through.
[[gnu::noinline]] inline void release(void* p) noexcept { std::free(p); }

inline void* counted(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (fail_next.exchange(false)) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

inline void* counted_nothrow(std::size_t n) noexcept {
    try {
        return counted(n);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace zephra_test::alloc_detail

long zephra_test::allocation_count() { return alloc_detail::allocations.load(); }
void zephra_test::fail_next_allocation() { alloc_detail::fail_next.store(true); }

void* operator new(std::size_t n) { return zephra_test::alloc_detail::counted(n); }
void* operator new[](std::size_t n) { return zephra_test::alloc_detail::counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return zephra_test::alloc_detail::counted_nothrow(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return zephra_test::alloc_detail::counted_nothrow(n);
}
void operator delete(void* p) noexcept { zephra_test::alloc_detail::release(p); }
void operator delete[](void* p) noexcept { zephra_test::alloc_detail::release(p); }
void operator delete(void* p, std::size_t) noexcept { zephra_test::alloc_detail::release(p); }
void operator delete[](void* p, std::size_t) noexcept { zephra_test::alloc_detail::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { zephra_test::alloc_detail::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { zephra_test::alloc_detail::release(p); }
