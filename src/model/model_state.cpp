#include "model/model_state.hpp"

#include "model/run_scratch.hpp"

namespace zephra {

// A function-local instance, so that it exists before first use whatever
// the order in which static objects of other files are set up.
ModelState& state() {
    static ModelState the_state;
    return the_state;
}

// The scratch of routines called outside a run.  Never destroyed: its areas
// may release console resources, which must not outlive the console.
RunScratch& standalone_scratch() {
    static RunScratch* const s = new RunScratch;
    return *s;
}

void reset_state() {
    state() = ModelState{};
    standalone_scratch().reset();
}

}  // namespace zephra
