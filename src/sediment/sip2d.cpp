/*
 * Solves a five-point linear system on a block of a grid by Stone's strongly implicit procedure,
 * working in a per-run scratch area. First the coefficients are factored into lower factors (LW,
 * LS, LP) and upper factors (UN, UE), with alpha weighting the partial cancellation. Each sweep
 * then computes the residual, applies forward substitution through the lower factors, and applies
 * back substitution through the upper factors to give a correction that is added to the solution.
 * phi is updated after every sweep. The sweeps stop when the residual sum falls below 1e-4 of the
 * first sweep's sum.
 */
#include "sediment/sip2d.hpp"

#include <cmath>

#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Working solution, residual and factors with a border of one cell.
struct Sip2dScratch {
    FArray<double, 2> F, R, LW, LS, LP, UN, UE;
};

}  // namespace

void sip2d(int i1, int i2, int j1, int j2, Grid<const double> ae, Grid<const double> aw,
           Grid<const double> an, Grid<const double> as, Grid<const double> ap,
           Grid<const double> q, Grid<double> phi, double alpha, double& rsm, int n1, int n2,
           int& status) {
    constexpr double kPivotGuard = 1e-20f;
    constexpr double kTolerance = 1.0e-4f;
    constexpr int kMaxSweeps = 1000;
    status = 0;
    Sip2dScratch& w = run_scratch().area<Sip2dScratch>();
    // The scratch persists from call to call. It is reallocated only when n1 or n2 change, and it
    // is zeroed every call, so the border row and column (index 0 and n + 1) and every cell
    // outside the block read as zero.
    for (FArray<double, 2>* a : {&w.F, &w.R, &w.LW, &w.LS, &w.LP, &w.UN, &w.UE}) {
        if (!a->allocated() || a->extent(1) != n1 + 2 || a->extent(2) != n2 + 2)
            a->allocate(Range(0, n1 + 1), Range(0, n2 + 1));
        a->fill(0.0);
    }
    FArray<double, 2>& F = w.F;
    FArray<double, 2>& R = w.R;
    FArray<double, 2>& LW = w.LW;
    FArray<double, 2>& LS = w.LS;
    FArray<double, 2>& LP = w.LP;
    FArray<double, 2>& UN = w.UN;
    FArray<double, 2>& UE = w.UE;
    // The whole n1 by n2 field is copied, so cells next to the block take phi's values as fixed
    // neighbours.
    for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n1; ++i) F(i, j) = phi(i, j);

    // Factorisation runs in the same i-then-j order as the forward sweep, because each cell needs
    // the factors of its i - 1 and j - 1 neighbours. Cells on the block's edge use zero factors
    // for those neighbours.
    for (int i = i1; i <= i2; ++i) {
        for (int j = j1; j <= j2; ++j) {
            LW(i, j) = aw(i, j) / (1.0 + alpha * UN(i - 1, j));
            LS(i, j) = as(i, j) / (1.0 + alpha * UE(i, j - 1));
            const double P1 = alpha * LW(i, j) * UN(i - 1, j);
            const double P2 = alpha * LS(i, j) * UE(i, j - 1);
            // kPivotGuard keeps the divisor from being exactly zero when the terms cancel.
            LP(i, j) = 1.0 / (ap(i, j) + P1 + P2 - LW(i, j) * UE(i - 1, j) -
                              LS(i, j) * UN(i, j - 1) + kPivotGuard);
            UN(i, j) = (an(i, j) - P1) * LP(i, j);
            UE(i, j) = (ae(i, j) - P2) * LP(i, j);
        }
    }

    double S1 = 0.0;
    for (int n = 1; n <= kMaxSweeps; ++n) {
        double S = 0.0;
        for (int i = i1; i <= i2; ++i) {
            for (int j = j1; j <= j2; ++j) {
                // Residual of the current solution F, with neighbours outside the block taken from
                // F as copied.
                const double res = q(i, j) - ae(i, j) * F(i + 1, j) - aw(i, j) * F(i - 1, j) -
                                   an(i, j) * F(i, j + 1) - as(i, j) * F(i, j - 1) -
                                   ap(i, j) * F(i, j);
                S += std::abs(res);
                // Forward substitution through the lower factors. R outside the block stays zero
                // because only block cells are written.
                R(i, j) = (res - LW(i, j) * R(i - 1, j) - LS(i, j) * R(i, j - 1)) * LP(i, j);
            }
        }
        // The first sweep's residual sum is the reference for every later ratio.
        if (n == 1) {
            S1 = S;
            // Nothing to correct: the guess solves the system.
            if (!(S1 > 0.0)) {
                rsm = 0.0;
                return;
            }
        }
        // Example: S1 200 and S 0.01 give rsm 5e-5, which is below the tolerance, so the sweep
        // after this correction is the last.
        rsm = S / S1;
        // Back substitution runs in reverse order so that R(i, j + 1) and R(i + 1, j) are already
        // final corrections when they are used.
        for (int i = i2; i >= i1; --i) {
            for (int j = j2; j >= j1; --j) {
                R(i, j) = R(i, j) - UN(i, j) * R(i, j + 1) - UE(i, j) * R(i + 1, j);
                F(i, j) = F(i, j) + R(i, j);
                phi(i, j) = F(i, j);
            }
        }
        units().write_list(8, "     ", n, " ITER., RSM =", rsm);
        if (rsm < kTolerance) return;
    }
    // All sweeps ran without reaching the tolerance; phi holds the last iterate.
    status = 1;
}

}  // namespace zephra
