// The momentum flux of one section under the three unsteady methods and the
// derivatives the momentum rows linearise it with, checked against central
// differences of the flux itself.
//
// With Q^w = (1 - theta) Q^p + theta Q, A^w_i likewise, Qbar the mean of the
// two faces' Q^w and w = min(1, Fr^2) held fixed:
//   method 2  F = beta Qbar^2 / A^w_i;
//   method 3  F = (beta Qbar^2 - w |Qbar| (Q^w_j - Q^w_i)) / den,
//             den = (1 - w) A^w_i + w A_up (A_up the upwind neighbour);
//   method 4  F = beta Qe^2 / den, Qe the upwind-weighted discharge.
// Method 2 takes the exact derivatives.  Methods 3 and 4 take the discharge
// derivatives with the velocity V held (half the exact derivative of a flux
// quadratic in the discharge, the diffusion term of method 3 carrying beta)
// and scale the upwind-area derivative by theta; the relations below follow
// from the flux formulas above.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "hydraulics/unsteady_flow.hpp"

namespace {

// The arguments of flux() apart from the method.
struct State {
    const char* name;
    double qi, qj, qpi, qpj, ai, api, am, aj, fr2, theta, beta;
};

struct Flux {
    double f, v, f_qi, f_qj, f_ai, f_am, f_aj;
};

Flux flux_of(int isolve, const State& s) {
    Flux r{};
    zephra::flux(isolve, s.qi, s.qj, s.qpi, s.qpj, s.ai, s.api, s.am, s.aj, s.fr2, s.theta,
                 1.0 - s.theta, s.beta, r.f, r.v, r.f_qi, r.f_qj, r.f_ai, r.f_am, r.f_aj);
    return r;
}

// The current values the derivatives are taken against.
enum Var { kQi, kQj, kAi, kAm, kAj };

double& var(State& s, Var x) {
    switch (x) {
        case kQi: return s.qi;
        case kQj: return s.qj;
        case kAi: return s.ai;
        case kAm: return s.am;
        case kAj: break;
    }
    return s.aj;
}

// Central difference of the flux F with respect to x.
double dF(int isolve, const State& s, Var x) {
    State up = s, down = s;
    const double h = 1e-6 * std::max(1.0, std::abs(var(up, x)));
    var(up, x) += h;
    var(down, x) -= h;
    return (flux_of(isolve, up).f - flux_of(isolve, down).f) / (2.0 * h);
}

// Forward and reverse flow, sub- and supercritical, still (w = 0), beta
// above 1, theta below 1; all away from the switches of the upwind side.
constexpr std::array kStates = {
    State{"forward subcritical", 50, 55, 45, 48, 40, 38, 42, 37, 0.3, 0.6, 1.05},
    State{"forward supercritical", 80, 75, 82, 70, 20, 21, 25, 18, 1.7, 1.0, 1.0},
    State{"reverse", -30, -35, -28, -33, 30, 31, 28, 33, 0.5, 0.7, 1.1},
    State{"reverse supercritical", -60, -52, -58, -50, 15, 16, 14, 19, 2.5, 0.9, 1.02},
    State{"still", 10, 12, 11, 9, 50, 50, 55, 45, 0.0, 0.55, 1.2},
};

// States with equal time-weighted discharges at both faces (method 3's
// diffusion term vanishes there, not its derivatives).
constexpr std::array kEvenStates = {
    State{"even forward", 40, 40, 35, 35, 30, 28, 33, 26, 0.6, 0.8, 1.15},
    State{"even reverse", -25, -25, -20, -20, 22, 24, 20, 27, 0.4, 0.65, 1.0},
    State{"even supercritical", 70, 70, 70, 70, 12, 12, 15, 10, 1.3, 0.7, 1.08},
    State{"even still", 15, 15, 15, 15, 45, 44, 40, 50, 0.0, 0.6, 1.1},
};

constexpr std::array<std::span<const State>, 2> kAllStates = {kStates, kEvenStates};

// Relative agreement of a derivative with its reference value (the central
// differences reach about 1e-9).
constexpr double kTol = 1e-8;
void expect_close(double got, double want, double scale, const char* what) {
    EXPECT_NEAR(got, want, kTol * std::max(1.0, scale)) << what;
}

TEST(MomentumFlux, CentredMethodTakesTheExactDerivatives) {
    for (const auto states : kAllStates) {
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            const Flux r = flux_of(2, s);
            const double scale = std::abs(r.f_qi) + std::abs(r.f_ai);
            expect_close(r.f_qi, dF(2, s, kQi), scale, "F_Qi");
            expect_close(r.f_qj, dF(2, s, kQj), scale, "F_Qj");
            expect_close(r.f_ai, dF(2, s, kAi), scale, "F_Ai");
            EXPECT_EQ(r.f_am, 0.0);
            EXPECT_EQ(r.f_aj, 0.0);
        }
    }
}

TEST(MomentumFlux, UpwindWeightedMethodHoldsTheVelocityInItsDischargeDerivatives) {
    for (const auto states : kAllStates) {
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            const Flux r = flux_of(4, s);
            const double scale = std::abs(r.f_qi) + std::abs(r.f_ai) + std::abs(r.f_am + r.f_aj);
            expect_close(r.f_qi, 0.5 * dF(4, s, kQi), scale, "F_Qi");
            expect_close(r.f_qj, 0.5 * dF(4, s, kQj), scale, "F_Qj");
            expect_close(r.f_ai, dF(4, s, kAi), scale, "F_Ai");
            expect_close(r.f_am, s.theta * dF(4, s, kAm), scale, "F_Am");
            expect_close(r.f_aj, s.theta * dF(4, s, kAj), scale, "F_Aj");
            // Only the upwind neighbour counts.
            EXPECT_EQ(s.qi + s.qj > 0.0 ? r.f_aj : r.f_am, 0.0);
        }
    }
}

TEST(MomentumFlux, UpwindDiffusedMethodHoldsTheVelocityInItsDischargeDerivatives) {
    // Everywhere: the difference of the two discharge derivatives is the
    // diffusion term's (times beta); only the upwind neighbour counts.
    for (const auto states : kAllStates) {
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            const Flux r = flux_of(3, s);
            const double scale = std::abs(r.f_qi) + std::abs(r.f_ai);
            expect_close(r.f_qi - r.f_qj, s.beta * (dF(3, s, kQi) - dF(3, s, kQj)), scale,
                         "F_Qi - F_Qj");
            const double qbar = (1.0 - s.theta) * (s.qpi + s.qpj) + s.theta * (s.qi + s.qj);
            EXPECT_EQ(qbar > 0.0 ? r.f_aj : r.f_am, 0.0);
        }
    }
    // At even discharges: half the exact sum, the upwind area's derivative
    // times theta, and the section's own area derivative without the
    // weight 1 - w of the blend.
    for (const State& s : kEvenStates) {
        SCOPED_TRACE(s.name);
        const Flux r = flux_of(3, s);
        const double scale = std::abs(r.f_qi) + std::abs(r.f_ai) + std::abs(r.f_am + r.f_aj);
        expect_close(r.f_qi + r.f_qj, 0.5 * (dF(3, s, kQi) + dF(3, s, kQj)), scale,
                     "F_Qi + F_Qj");
        expect_close(r.f_am, s.theta * dF(3, s, kAm), scale, "F_Am");
        expect_close(r.f_aj, s.theta * dF(3, s, kAj), scale, "F_Aj");
        const double w = std::min(1.0, s.fr2);
        expect_close((1.0 - w) * r.f_ai, dF(3, s, kAi), scale, "F_Ai");
    }
}

// The flux and velocity at one state by hand: Q = 60 everywhere (or -60),
// A^w_i = 30, A_m = 20, A_j = 40, w = 0.25, beta = 1.1.  The blended area is
// 0.75 * 30 + 0.25 * 20 = 27.5 downstream-flowing, 0.75 * 30 + 0.25 * 40 =
// 32.5 reverse.
TEST(MomentumFlux, FluxAndVelocityByHand) {
    struct Case {
        int isolve;
        double q, v, f;
    };
    const Case cases[] = {
        {2, 60, 2.0, 132.0},           {2, -60, -2.0, 132.0},
        {3, 60, 60 / 27.5, 144.0},     {3, -60, -60 / 32.5, 3960 / 32.5},
        {4, 60, 60 / 27.5, 144.0},     {4, -60, -60 / 32.5, 3960 / 32.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "isolve " << c.isolve << " Q " << c.q);
        const State s{"", c.q, c.q, c.q, c.q, 30, 30, 20, 40, 0.25, 0.6, 1.1};
        const Flux r = flux_of(c.isolve, s);
        EXPECT_NEAR(r.v, c.v, 1e-13);
        EXPECT_NEAR(r.f, c.f, 1e-11);
    }
    // No flow area: no flux.
    const State dry{"", 5, 5, 5, 5, 0, 0, 20, 40, 0.25, 0.6, 1.1};
    for (int isolve : {2, 3, 4}) {
        const Flux r = flux_of(isolve, dry);
        EXPECT_EQ(r.f, 0.0);
        EXPECT_EQ(r.v, 0.0);
        EXPECT_EQ(r.f_qi, 0.0);
    }
}

}  // namespace
