// Work arrays of the bed routines that live from call to call in the run's
// work areas: sized at the first call that needs them (grown later only when
// the model is larger), so that a sediment sub-step allocates nothing.  A
// failed allocation ends the run: the routines cannot work without them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "model/allocate_arrays.hpp"

namespace zephra {

// At least n elements in v, the first n set to zero when clear is true.  A
// failure is the fatal report of tag "ERROR allocating memory for " what.
template <class T>
void size_work(std::vector<T>& v, std::size_t n, std::string_view tag, std::string_view what,
               bool clear = true) {
    if (v.size() < n) allocate_or_stop(tag, what, [&] { v.resize(n); });
    if (clear) std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), T{});
}

}  // namespace zephra
