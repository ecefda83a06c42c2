// The finiteness check of the model state after a step: a value that is no
// longer a finite number (an overflow, a division by zero, a blown-up
// solution) ends the run with a report of what, where and when, before it
// can reach a result file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/hyd_prop.hpp"
#include "model/model_state.hpp"

namespace zephra {

// One array of the model state under the check: its values in storage
// order, and the section slot that holds the value at a given position.
struct CheckedArray {
    const char* what;
    std::span<const double> (*values)(const ModelState&);
    int (*section_of)(const ModelState&, std::size_t position);
};

// The arrays checked after every step.
std::span<const CheckedArray> checked_arrays();

// Checks the hydraulic properties of every section of every river and the
// arrays of checked_arrays().  The first value that is not finite ends the
// run: "time_loop" reports the step (after_what, e.g. "flow"), the step
// number, the quantity, the section and river, with the time and section as
// values.
void check_state_finite(const FArray<hyd_prop4, 1>& xc_prop, const char* after_what,
                        std::int32_t istep, double tt);

}  // namespace zephra
