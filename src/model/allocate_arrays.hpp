// Creation and release of the arrays of the model state.
//
// allocate_arrays() sizes every array and every array component of the
// record elements from the sizes in the model state (a negative size counts
// as 0) and stores the initial values; arrays without an initial value are
// zero (texts blank).  A failed allocation ends the run through err_sub.
// deallocate_arrays() releases every array again.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/termination.hpp"

namespace zephra {

// Runs one allocation statement; a failure is a fatal report of tag:
// "ERROR allocating memory for " followed by what.
template <class F>
void allocate_or_stop(std::string_view tag, std::string_view what, F&& body) {
    bool failed = false;
    try {
        body();
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        err_sub(tag, "ERROR allocating memory for " + std::string(what), -1);
        terminate_run();  // a fatal report does not return; never reached
    }
}

void allocate_arrays();
void deallocate_arrays();

// The same on a given state (for tests that build a state of their own).
void allocate_arrays(ModelState& s);
void deallocate_arrays(ModelState& s);

// The memory the model state may take: the machine's physical memory unless
// set here (0 goes back to that).  Sizes that need more are refused before
// anything is allocated.
void set_memory_budget(std::uint64_t bytes);
std::uint64_t memory_budget();

// Bytes the large arrays of the state take with its current sizes: a lower
// bound of what allocate_arrays asks for.
double state_bytes_needed(const ModelState& s);

}  // namespace zephra
