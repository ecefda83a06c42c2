// Creation and release of the arrays of the model state.
//
// allocate_arrays() sizes every array and every array component of the
// record elements from the sizes in the model state (a negative size counts
// as 0) and stores the initial values; arrays without an initial value are
// zero (texts blank).  A failed allocation ends the run through err_sub.
// deallocate_arrays() releases every array again.
#pragma once

#include "model/model_state.hpp"

namespace zephra {

void allocate_arrays();
void deallocate_arrays();

// The same on a given state (for tests that build a state of their own).
void allocate_arrays(ModelState& s);
void deallocate_arrays(ModelState& s);

}  // namespace zephra
