#include "model/run_scratch.hpp"

#include <algorithm>
#include <atomic>

namespace zephra {

namespace detail {
std::size_t next_scratch_area_id() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
}  // namespace detail

void RunScratch::reset() {
    // Areas may hold resources whose release uses an earlier area (a monitor
    // closing its windows): the latest created goes first.
    std::vector<Slot*> live;
    for (Slot& s : slots_)
        if (s.object) live.push_back(&s);
    std::sort(live.begin(), live.end(),
              [](const Slot* a, const Slot* b) { return a->created > b->created; });
    for (Slot* s : live) {
        void* object = s->object;
        s->object = nullptr;
        s->destroy(object);
    }
    slots_.clear();
    order_ = 0;
}

namespace {
RunScratch*& active() {
    static RunScratch* current = nullptr;
    return current;
}
}  // namespace

RunScratch& standalone_scratch();

RunScratch& run_scratch() {
    RunScratch* current = active();
    return current ? *current : standalone_scratch();
}

ActiveRunScratch::ActiveRunScratch(RunScratch& scratch) : previous_(active()) {
    active() = &scratch;
}

ActiveRunScratch::~ActiveRunScratch() { active() = previous_; }

}  // namespace zephra
