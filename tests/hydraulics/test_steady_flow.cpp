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
    return zephra::SectionGeometry::of_state(state(), maxit, 0);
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

// The friction slope of a reach from the records of its two end sections:
// the smaller of the slope of the mean conveyance at the upstream discharge,
// (2 Q_U / (K_U + K_D))^2, and the geometric mean of the two slopes; the
// larger slope when either is not above 2.3e-308.  Values by hand.
TEST(AveFrictionSlope, TableOfEndRecords) {
    struct End {
        double q, conv, fslope;
    };
    struct Case {
        const char* name;
        End u, d;
        double sf;
    };
    const Case cases[] = {
        // (200 / 4000)^2 = 0.0025 below sqrt(0.01 * 0.0016) = 0.004
        {"mean conveyance smaller", {100, 1000, 0.01}, {120, 3000, 0.0016}, 0.0025},
        // (200 / 2000)^2 = 0.01 above sqrt(0.01 * 0.0025) = 0.005
        {"geometric mean smaller", {100, 1000, 0.01}, {50, 1000, 0.0025}, 0.005},
        // (200 / 6000)^2 = 1/900 below sqrt(0.04 * 0.0025) = 0.01
        {"conveyances far apart", {100, 500, 0.04}, {100, 5500, 0.0025}, 1.0 / 900.0},
        {"downstream slope zero", {100, 1000, 0.01}, {0, 2000, 0.0}, 0.01},
        {"upstream slope zero", {0, 1000, 0.0}, {40, 2000, 0.0004}, 0.0004},
        {"upstream slope at the bound", {1, 1000, 2.3e-308}, {10, 1000, 1e-4}, 1e-4},
        {"downstream slope below the bound", {1, 1e100, 3e-308}, {1, 1e100, 1e-308}, 3e-308},
        {"both below the bound", {1e-160, 1, 1e-310}, {1e-160, 1, 2e-309}, 2e-309},
        // (2e-70 / 2)^2 = 1e-140 above sqrt(4e-200 * 1e-100) = 2e-150
        {"both tiny above the bound", {1e-70, 1, 4e-200}, {1e-70, 1, 1e-100}, 2e-150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::hyd_prop u, d;
        u.q = c.u.q;
        u.conv = c.u.conv;
        u.fslope = c.u.fslope;
        d.q = c.d.q;
        d.conv = c.d.conv;
        d.fslope = c.d.fslope;
        EXPECT_NEAR(zephra::ave_friction_slope(u, d), c.sf, 1e-14 * c.sf);
    }
}

}  // namespace
