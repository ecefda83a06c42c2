// Run-scoped work areas: solver storage, search scratch, warning-once flags,
// output and monitor state.  Each routine that keeps something from call to
// call keeps it in an area of the active run's RunScratch, found by its type,
// so a run owns all of it and one reset() forgets all of it: a second run in
// the same process starts clean.
//
// The run owner activates its own RunScratch for the length of the run
// (ActiveRunScratch).  Routines called outside a run (tests, benchmarks) use
// a standalone scratch, forgotten by reset_state() with the model state.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zephra {

namespace detail {
std::size_t next_scratch_area_id();
template <class T>
std::size_t scratch_area_id() {
    static const std::size_t id = next_scratch_area_id();
    return id;
}
}  // namespace detail

class RunScratch {
public:
    RunScratch() = default;
    RunScratch(const RunScratch&) = delete;
    RunScratch& operator=(const RunScratch&) = delete;
    ~RunScratch() { reset(); }

    // The area of type T, default-constructed at its first use in the run.
    template <class T>
    T& area() {
        const std::size_t id = detail::scratch_area_id<T>();
        if (id < slots_.size() && slots_[id].object) return *static_cast<T*>(slots_[id].object);
        if (id >= slots_.size()) slots_.resize(id + 1);
        T* object = new T();
        slots_[id] = Slot{object, [](void* p) { delete static_cast<T*>(p); }, order_++};
        return *object;
    }

    // Forgets every area, the latest created first.
    void reset();

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        std::size_t created = 0;
    };
    std::vector<Slot> slots_;
    std::size_t order_ = 0;
};

// The scratch of the active run, or the standalone scratch outside a run.
RunScratch& run_scratch();

// Makes a run's scratch the active one for its lifetime, then restores the
// previous one.
class ActiveRunScratch {
public:
    explicit ActiveRunScratch(RunScratch& scratch);
    ~ActiveRunScratch();
    ActiveRunScratch(const ActiveRunScratch&) = delete;
    ActiveRunScratch& operator=(const ActiveRunScratch&) = delete;

private:
    RunScratch* previous_;
};

}  // namespace zephra
