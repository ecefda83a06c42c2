#include "model/model_state.hpp"

namespace zephra {

// A function-local instance, so that it exists before first use whatever
// the order in which static objects of other files are set up.
ModelState& state() {
    static ModelState the_state;
    return the_state;
}

void reset_state() { state() = ModelState{}; }

}  // namespace zephra
