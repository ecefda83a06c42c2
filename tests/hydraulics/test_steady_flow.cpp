// Steady profiles of whole input cases: read by the flow reader, solved by
// steady_flow as the time loop calls it, and checked against the physics
// (uniform flow, the gradually-varied-flow equation, junction continuity
// and equal energy).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hydraulics/steadyflow_standardstep.hpp"
#include "steady_case_fixture.hpp"

namespace {

using zephra::state;
using zephra_test::SteadyCase;

// A trapezoidal channel of bottom width b and side slopes 1:1, Manning n,
// in SI units.
struct Trapezoid {
    double b, n;
    double area(double y) const { return (b + y) * y; }
    double top(double y) const { return b + 2.0 * y; }
    double perimeter(double y) const { return b + 2.0 * y * std::sqrt(2.0); }
    double conveyance(double y) const {
        const double a = area(y);
        return a * std::cbrt((a / perimeter(y)) * (a / perimeter(y))) / n;
    }
    double normal_depth(double q, double s) const {
        double lo = 1e-6, hi = 50.0;
        for (int k = 0; k < 200; ++k) {
            const double y = 0.5 * (lo + hi);
            (conveyance(y) * std::sqrt(s) > q ? hi : lo) = y;
        }
        return 0.5 * (lo + hi);
    }
};

TEST_F(SteadyCase, UniformFlowStaysAtNormalDepthAlongTheReach) {
    load("steady_flow_uniform");
    ASSERT_EQ(solve(0, 0.0), 0);
    const double yn = Trapezoid{20.0, 0.03}.normal_depth(50.0, 0.001);
    const double tol = state().conv_tol;
    for (int i = first(1); i <= last(1); ++i) {
        EXPECT_NEAR(depth(i), yn, 2.0 * tol) << "section " << i;
        EXPECT_DOUBLE_EQ(at(i).q, 50.0);
    }
    // A later step from the same state gives the same profile.
    const double z_up = at(first(1)).z;
    ASSERT_EQ(solve(1, 1.0), 0);
    EXPECT_NEAR(at(first(1)).z, z_up, tol);
}

// The M1 curve by RK4 on dy/dx = (S0 - Sf) / (1 - Fr^2), integrated upstream
// in steps of 1 m from the downstream depth; y(xi) at the distance xi.
std::function<double(double)> m1_profile(const Trapezoid& ch, double q, double s0, double y0,
                                         double length) {
    const double g = 9.81;
    const auto slope = [&](double y) {
        const double a = ch.area(y);
        const double sf = (q / ch.conveyance(y)) * (q / ch.conveyance(y));
        const double fr2 = q * q * ch.top(y) / (g * a * a * a);
        return -(s0 - sf) / (1.0 - fr2);  // d y / d xi, xi pointing upstream
    };
    const double h = 1.0;
    const int n = static_cast<int>(length / h);
    auto ys = std::make_shared<std::vector<double>>(static_cast<std::size_t>(n) + 1);
    double y = y0;
    (*ys)[0] = y;
    for (int k = 1; k <= n; ++k) {
        const double k1 = slope(y), k2 = slope(y + 0.5 * h * k1), k3 = slope(y + 0.5 * h * k2),
                     k4 = slope(y + h * k3);
        y += h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
        (*ys)[static_cast<std::size_t>(k)] = y;
    }
    return [ys, h](double xi) { return (*ys)[static_cast<std::size_t>(std::lround(xi / h))]; };
}

TEST_F(SteadyCase, BackwaterCurveFollowsTheGraduallyVariedFlowEquation) {
    load("steady_flow_m1");
    ASSERT_EQ(solve(0, 0.0), 0);
    const Trapezoid ch{20.0, 0.03};
    const int l = last(1);
    ASSERT_NEAR(depth(l), 4.0, 1e-9);
    const auto y = m1_profile(ch, 50.0, 0.0005, 4.0, 4000.0);
    const double yn = ch.normal_depth(50.0, 0.0005);
    for (int i = first(1); i <= l; ++i) {
        const double xi = state().xc(i).xt - state().xc(l).xt;
        EXPECT_NEAR(depth(i), y(xi), 0.001 * y(xi)) << "section " << i << " at " << xi;
    }
    // The curve falls towards the normal depth upstream without reaching it.
    EXPECT_GT(depth(first(1)), yn);
    EXPECT_LT(depth(first(1)), depth(first(1) + 10));
}

TEST_F(SteadyCase, SymmetricTributariesShareTheJunctionLevel) {
    load("steady_flow_y_junction");
    ASSERT_EQ(solve(0, 0.0), 0);
    // Continuity through the junction and along the main stem.
    EXPECT_DOUBLE_EQ(at(first(3)).q, at(last(1)).q + at(last(2)).q);
    EXPECT_NEAR(at(last(3)).q, 50.0, 1e-9);
    // Both tributaries end at the main stem's first water surface and carry
    // identical profiles.
    EXPECT_DOUBLE_EQ(at(last(1)).z, std::max(at(first(3)).z, at(last(1)).zc));
    for (int k = 0; k < state().nsta(1); ++k)
        EXPECT_DOUBLE_EQ(at(first(1) + k).z, at(first(2) + k).z) << "section " << k + 1;
    // Grouping: nothing to solve together here.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(zephra::network_count()(r), 1);
}

// The geometry view of the model state that the solvers evaluate.
zephra::SectionGeometry geometry(int maxit = 60) {
    auto& s = state();
    return {s.xc,       s.crosloc,  s.bottom, s.rr,      s.wpm,     s.dead,
            s.pdead,    s.dry,      s.block,  s.fixed_e, s.fixed_d, s.crosmin,
            s.crosmax,  s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.npt,
            s.floodplain_option, s.manning_k, maxit, 0};
}

TEST_F(SteadyCase, SplitAndRejoinIsSolvedAsOneGroup) {
    load("steady_flow_split");
    ASSERT_EQ(solve(0, 0.0), 0);
    const auto& nc = zephra::network_count();
    EXPECT_EQ(nc(1), 1);
    EXPECT_EQ(nc(2), 2);
    EXPECT_EQ(nc(3), 2);
    EXPECT_EQ(nc(4), 1);
    EXPECT_EQ(zephra::network()(1, 3), 2);
    EXPECT_EQ(zephra::network()(2, 3), 3);

    // The branches carry the whole inflow, the wide one more of it, and the
    // split makes their energy equal where they start.
    const double q2 = at(first(2)).q, q3 = at(first(3)).q;
    EXPECT_NEAR(q2 + q3, 60.0, 1e-9);
    EXPECT_GT(q2, 2.0 * q3);
    EXPECT_NEAR(energy(first(2)), energy(first(3)), 2e-3);
    // Each branch carries its discharge to the end and meets river 4's level.
    for (int r : {2, 3}) {
        for (int i = first(r); i <= last(r); ++i) EXPECT_NEAR(at(i).q, at(first(r)).q, 1e-9);
        EXPECT_NEAR(at(last(r)).z, std::max(at(first(4)).z, at(last(r)).zc), 1e-9);
    }
    EXPECT_NEAR(at(first(4)).q, 60.0, 1e-9);

    // The standard step through a branch at the discharge the group found
    // gives the same water surfaces.
    zephra::FArray<zephra::hyd_prop4, 1> group = prop;
    for (int r : {2, 3}) {
        int st = 0;
        zephra::steadyflow_standardstep(0, first(r), last(r), prop, 0.0, geometry(),
                                        state().xc_id, state().in_bc, 1, state().grav,
                                        state().conv_tol, st);
        ASSERT_EQ(st, 0);
        for (int i = first(r); i <= last(r); ++i)
            EXPECT_NEAR(at(i).z, group(i)(4).z, 5e-3) << "river " << r << " section " << i;
    }
}

TEST_F(SteadyCase, GroupsOfMoreThanTenRiversAreSolved) {
    load("steady_flow_many_branches");
    ASSERT_EQ(solve(0, 0.0), 0);
    const int nb = 11;
    EXPECT_GE(zephra::network().extent(1), nb);
    double sum = 0.0;
    for (int r = 2; r <= nb + 1; ++r) {
        ASSERT_EQ(zephra::network_count()(r), nb) << "river " << r;
        for (int j = 1; j <= nb; ++j) EXPECT_EQ(zephra::network()(j, r), j + 1);
        sum += at(first(r)).q;
        // Identical branches share the flow equally.
        EXPECT_NEAR(at(first(r)).q, 10.0, 1e-6);
        EXPECT_NEAR(at(first(r)).z, at(first(2)).z, 1e-9);
    }
    EXPECT_NEAR(sum, 110.0, 1e-9);
}

}  // namespace
