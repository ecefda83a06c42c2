// The sediment sub-steps of one flow step, repeated with shorter sub-steps
// when one of them fails.
#pragma once

#include <cstdint>

#include "model/err_sub.hpp"
#include "sediment/sed_step.hpp"

namespace zephra {

// A flow step's sediment is repeated with twice as many sub-steps when a
// sub-step failed, at most this many times.
inline constexpr int kMaxSedimentSplits = 6;
// The shortest sub-step, hours.
inline constexpr double kSmallestSubStep = 1e-8f;

// n sub-steps of dt / n hours at the time tt of the start of the step:
// sub_step(dts) returns the sediment status of one.  When a sub-step
// returns kSedStepFailed, restore() puts the state of the start of the
// step back and the step is repeated with twice as many sub-steps; a
// sub-step shorter than kSmallestSubStep, or a failure after
// kMaxSedimentSplits repetitions, ends the run.  Returns the status of the
// last sub-step.
template <class SubStep, class Restore>
std::int32_t run_sediment_sub_steps(int n, double dt, double tt, SubStep&& sub_step,
                                    Restore&& restore) {
    for (int split = 0;; ++split) {
        const double dts = dt / n;
        if (dts < kSmallestSubStep)
            err_sub("time_loop", "sediment did not converge; tt,dt = ", -1, 2, tt, dts);
        std::int32_t status = 0;
        for (int k = 1; k <= n; ++k) {
            status = sub_step(dts);
            if (status == kSedStepFailed) break;
        }
        if (status != kSedStepFailed) return status;
        if (split == kMaxSedimentSplits)
            err_sub("time_loop", "sediment did not converge; tt,dt = ", -1, 2, tt, dts);
        restore();
        n *= 2;
        err_sub("time_loop", "sediment sub-step failed; the step is repeated with sub-steps: tt,n = ",
                0, 2, tt, double(n));
    }
}

}  // namespace zephra
