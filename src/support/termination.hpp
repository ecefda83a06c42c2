// The one way a run ends early: a fatal report throws RunTerminated, which
// unwinds to main.  main flushes and closes every open unit and exits with
// the status carried here.  Nothing below main calls exit.
#pragma once

namespace zephra {

struct RunTerminated {
    int exit_status = 1;
};

[[noreturn]] inline void terminate_run(int exit_status = 1) { throw RunTerminated{exit_status}; }

}  // namespace zephra
