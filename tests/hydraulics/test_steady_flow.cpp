// Steady profiles of whole input cases: read by the flow reader, solved by
// steady_flow as the time loop calls it, and checked against the physics
// (uniform flow, the gradually-varied-flow equation, junction continuity
// and equal energy).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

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

// A river that splits into two branches of nb sections 50 m apart, which
// join again above a last river held at 103.5 m: compound sections of 20
// points 240 m wide (a channel 20 m wide at the bed with 3 m banks, n 0.035,
// floodplains of n 0.06), the bed falling 0.0005.  Branch 3's channel has
// Manning n n3.  Branches of a hundred sections and more take the network
// iteration from its start just above critical to the point where it
// pushes sections near the outlets down to critical.
void build_long_loop(int nb, double n3) {
    const int ne = nb / 2;
    const int nsec[] = {ne, nb, nb, ne};
    const double le = 50.0 * (ne - 1), lb = 50.0 * (nb - 1);
    const double z_down[] = {100.0 + 0.0005 * (le + lb), 100.0 + 0.0005 * le,
                             100.0 + 0.0005 * le, 100.0};
    const int np = 20;
    zephra_test::allocate_model({.nriv = 4, .nxc = 2 * (ne + nb) + 4, .maxpts = np, .maxarea = 1,
                                 .maxnbp = 1, .maxtube = 1, .maxnts = 3, .nibc_total = 1});
    zephra_test::si_units();
    auto& s = state();
    s.sqrt2g = std::sqrt(2.0 * 9.81);
    s.conv_tol = 0.001;
    s.isolve = 1;
    const auto set_end = [](zephra::series_type& bc, int type, std::vector<int> list, double v) {
        bc.bc_type = type;
        bc.npts = list.empty() ? 2 : static_cast<int>(list.size());
        for (std::size_t k = 0; k < list.size(); ++k) bc.jriv(static_cast<int>(k) + 1) = list[k];
        if (list.empty()) {
            bc.xtab(1) = 0.0;
            bc.xtab(2) = 24.0;
            bc.ytab(1) = bc.ytab(2) = v;
        }
    };
    int loc = 1;
    for (int r = 1; r <= 4; ++r) {
        const int n = nsec[r - 1];
        s.locriv(r) = loc;
        s.nsta(r) = n;
        for (int j = 1; j <= n; ++j) {
            const int i = loc + j - 1;
            const double xt = 50.0 * (n - j);
            const double zb = z_down[r - 1] + 0.0005 * xt;
            int lob = 1, rob = np;
            for (int k = 1; k <= np; ++k) {
                const double sta = 240.0 * (k - 1) / (np - 1);
                const double d = std::abs(sta - 120.0);
                s.crosloc(k, i) = sta;
                s.bottom(k, i) = d <= 10.0   ? zb
                                 : d <= 20.0 ? zb + 0.3 * (d - 10.0)
                                             : zb + 3.0 + 0.005 * (d - 20.0) +
                                                   0.1 * std::sin(0.3 * sta);
                s.rr(k, i) = d > 20.0 ? 0.06 : r == 3 ? n3 : 0.035;
                if (sta <= 100.0) lob = k;
                if (sta >= 140.0 && rob == np) rob = k;
            }
            s.npt(i) = np;
            auto& x = s.xc(i);
            x.xt = xt;
            x.lob_point = lob;
            x.rob_point = rob;
            x.cos_skew = 1.0;
            x.cexp = 0.3;
            x.ccon = 0.1;
            x.len_ch = x.len_l = x.len_r = j < n ? 50.0 : 25.0;
            zephra_test::no_channel_limits(i);
        }
        loc += n + 1;
    }
    using zephra::bc_code::flow, zephra::bc_code::junction, zephra::bc_code::stage;
    set_end(s.us_bc(1), flow, {}, 150.0);
    set_end(s.ds_bc(1), junction, {-2, -3}, 0.0);
    set_end(s.us_bc(2), junction, {1, -3}, 0.0);
    set_end(s.ds_bc(2), junction, {3, -4}, 0.0);
    set_end(s.us_bc(3), junction, {1, -2}, 0.0);
    set_end(s.ds_bc(3), junction, {2, -4}, 0.0);
    set_end(s.us_bc(4), junction, {2, 3}, 0.0);
    set_end(s.ds_bc(4), stage, {}, 103.5);
}

TEST_F(SteadyCase, LongSplitAndRejoinConvergesToTheBackwaterProfiles) {
    build_long_loop(120, 0.036);
    prop.allocate(state().nxc);
    ASSERT_EQ(solve(0, 1.0), 0) << errors();
    EXPECT_EQ(errors().find("did not converge"), std::string::npos);

    // The whole inflow passes the branches, less of it through the rougher.
    const double q2 = at(first(2)).q, q3 = at(first(3)).q;
    EXPECT_NEAR(q2 + q3, 150.0, 1e-9);
    EXPECT_GT(q2, q3);
    EXPECT_NEAR(energy(first(2)), energy(first(3)), 2e-3);
    for (int r : {2, 3}) {
        for (int i = first(r); i <= last(r); ++i) EXPECT_NEAR(at(i).q, at(first(r)).q, 1e-9);
        EXPECT_NEAR(at(last(r)).z, std::max(at(first(4)).z, at(last(r)).zc), 1e-9);
    }

    // Every section of a branch lies on the standard-step profile at the
    // branch's discharge, also the ones near its head that the iteration
    // reaches last.
    zephra::FArray<zephra::hyd_prop4, 1> group = prop;
    for (int r : {2, 3}) {
        int st = 0;
        zephra::steadyflow_standardstep(1, first(r), last(r), prop, 1.0, geometry(),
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
