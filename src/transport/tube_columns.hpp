// Work columns for the class vectors of one tube, gathered from the state's
// (section, tube, class) arrays without allocating once sized.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "model/run_scratch.hpp"
#include "support/farray.hpp"

namespace zephra {

// A (rows, cols) array of the run scratch, one for each Owner.
template <class Owner>
struct TubeColumns {
    FArray<double, 2> v;

    // Column col (from 1), its first n values.
    std::span<double> column(int col, int n) {
        return {&v(1, col), static_cast<std::size_t>(n)};
    }
};

// Owner's columns, at least rows by cols; they are allocated again only
// when more are asked than they hold.
template <class Owner>
TubeColumns<Owner>& tube_columns(int rows, int cols) {
    TubeColumns<Owner>& t = run_scratch().area<TubeColumns<Owner>>();
    if (t.v.extent(1) < rows || t.v.extent(2) < cols) t.v.allocate(std::max(rows, 1), cols);
    return t;
}

}  // namespace zephra
