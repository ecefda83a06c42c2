// Advection-diffusion step: conservation, plug flow, a travelling pulse,
// positivity, the erosion limiter, dry cells; the five-point solver against
// a dense solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/alloc_counter.hpp"
#include "routing_fixture.hpp"
#include "sediment/advects.hpp"
#include "sediment/sip2d.hpp"

namespace {

using namespace zephra;

class Advects : public zephra_test::RoutingFixture {
protected:
    static constexpr double dts = 60.0;
    int step(int m = 1) {
        double change = 0.0;
        int status = -1;
        advects_of_state(m, a, dts, change, status);
        return status;
    }
    // Storage change - (dts load + bed + sources - outflow) of river r, tube j.
    double imbalance(int r, int j) {
        ModelState& s = state();
        double lhs = 0.0, rhs = dts * a.load_us(j, 1, r) - a.ds_vol(j, 1, r);
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
            lhs += (a.tube_prop(i, j).area * s.conc(i, j, 1) -
                    a.ptube_prop(i, j).area * s.pconc(i, j, 1)) *
                   s.xc(i).cvlen_ch;
            rhs += a.dvol_mat(i, j, 1) + dts * (a.lat_sed(i, j, 1) + a.bank_sed(i, j, 1));
        }
        return lhs - rhs;
    }
};

// Methods 2 and 3, steady and changing areas, varying discharge, erosion,
// deposition, sources and diffusion; one dry cell, which exchanges nothing
// with its bed.
TEST_F(Advects, ConservesMass) {
    for (int method : {2, 3}) {
        for (bool unsteady : {false, true}) {
            build({6, 4}, 2, 1);
            ModelState& s = state();
            s.sed_method = method;
            for (int i = 1; i <= 10; ++i) {
                for (int j = 1; j <= 2; ++j) {
                    a.tube_prop(i, j).q = 8.0 + i + j;
                    if (unsteady) a.ptube_prop(i, j).area = 18.0 + i % 3;
                    s.pconc(i, j, 1) = s.conc(i, j, 1) = 1e-3 * (1 + i % 4);
                    a.dep_vel(i, j, 1) = 1e-3;
                    a.ero_rate(i, j, 1) = 2e-6;
                    a.long_disp(i, j, 1) = 0.5;
                    a.lat_sed(i, j, 1) = i == 3 ? 0.01 : 0.0;
                    a.bank_sed(i, j, 1) = i == 8 ? 0.02 : 0.0;
                }
            }
            a.tube_prop(4, 2).istat = -1;  // dry
            for (int r = 1; r <= 2; ++r)
                for (int j = 1; j <= 2; ++j) a.load_us(j, 1, r) = 0.02;
            EXPECT_EQ(step(), 0);
            EXPECT_EQ(a.dvol_mat(4, 2, 1), 0.0);
            for (int r = 1; r <= 2; ++r)
                for (int j = 1; j <= 2; ++j)
                    EXPECT_NEAR(imbalance(r, j), 0.0, 1e-10)
                        << "method " << method << " unsteady " << unsteady << " river " << r
                        << " tube " << j;
            TearDown();
            SetUp();
        }
    }
}

// Without bed exchange a constant load settles to load / q everywhere.
TEST_F(Advects, PlugFlowConvergesToLoadOverDischarge) {
    build({5}, 1, 1);
    ModelState& s = state();
    a.load_us(1, 1, 1) = 0.03;
    for (int n = 0; n < 400; ++n) {
        step();
        for (int i = 1; i <= 5; ++i) s.pconc(i, 1, 1) = s.conc(i, 1, 1);
    }
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(s.conc(i, 1, 1), 3e-3, 1e-9);
}

// Upwind implicit step on a long uniform reach: the centroid of a pulse
// moves u dt per step; its variance grows by 2 D dt with the scheme's
// diffusion D = u dx / 2 + u^2 dt / 2; nothing turns negative.
TEST_F(Advects, PulseTravelsAtFlowVelocity) {
    const int n = 300;
    build({n}, 1, 1);
    ModelState& s = state();
    const double u = 0.5, dx = 100.0;  // q 10, area 20
    for (int i = 1; i <= n; ++i) s.pconc(i, 1, 1) = std::exp(-std::pow((i - 60) / 5.0, 2));
    auto moments = [&](double& mean, double& var) {
        double m0 = 0, m1 = 0, m2 = 0;
        for (int i = 1; i <= n; ++i) {
            const double c = s.conc(i, 1, 1), x = i * dx;
            m0 += c, m1 += c * x, m2 += c * x * x;
        }
        mean = m1 / m0;
        var = m2 / m0 - mean * mean;
    };
    const double big_dt = 100.0;
    double change = 0.0;
    int status = 0;
    std::vector<double> mean(2), var(2);
    for (int k = 0; k < 2; ++k) {
        for (int rep = 0; rep < 20; ++rep) {
            advects_of_state(1, a, big_dt, change, status);
            for (int i = 1; i <= n; ++i) {
                EXPECT_GE(s.conc(i, 1, 1), 0.0);
                s.pconc(i, 1, 1) = s.conc(i, 1, 1);
            }
        }
        moments(mean[k], var[k]);
    }
    EXPECT_NEAR(mean[1] - mean[0], 20 * u * big_dt, 1e-6 * dx);
    const double D = u * dx / 2 + u * u * big_dt / 2;
    EXPECT_NEAR(var[1] - var[0], 20 * 2 * D * big_dt, 0.02 * 20 * 2 * D * big_dt);
}

// After the limiter every wet cell's net erosion fits half its store, or
// the status says the limiter still acted; limited rates drop to at most
// 0.49 times the old ones.
TEST_F(Advects, LimiterKeepsErosionWithinTheStore) {
    for (double rate : {1e-6, 1e-3, 10.0}) {
        build({4}, 1, 1);
        for (int i = 1; i <= 4; ++i) {
            a.ero_rate(i, 1, 1) = rate;
            a.active_thick(i, 1) = 0.01;
        }
        const int status = step();
        for (int i = 1; i <= 4; ++i) {
            const double avail = 0.5 * 100.0 * 0.01 * 1.0 * 20.0 * 0.6;
            if (status == 0) {
                EXPECT_LE(a.dvol_mat(i, 1, 1), avail * (1 + 1e-12)) << rate;
            }
            if (a.ero_rate(i, 1, 1) != rate) {
                EXPECT_LE(a.ero_rate(i, 1, 1), 0.49 * rate);
            }
        }
        if (rate == 1e-6) {
            EXPECT_EQ(a.ero_rate(1, 1, 1), rate);  // nothing to limit
        }
        TearDown();
        SetUp();
    }
}

// A tube that erodes over 5 m of its bed and takes deposits over 15 m: two
// cells of 100 m, area 20 m2, discharge 10 m3/s, 60 s steps, a load of
// 0.01 m3/s from clear water, deposition velocity 1 mm/s. With upwind
// fluxes the cells solve one after the other:
//   (q + A L / dt + w_s W_dep L) C_i = q C_(i-1) + E_i W_ero L  (load for i = 1),
// and the bed gives dt L (E_i W_ero - w_s W_dep C_i). Erosion rates of
// 0.01 m/s take more than half the store of the active layer (1 m thick,
// 5 m wide, solids 0.6) and are cut once to 0.49 E avail / net.
TEST_F(Advects, ErodibleAndDepositionalWidthsApart) {
    const double L = 100.0, A = 20.0, q = 10.0, ws = 1e-3, w_ero = 5.0, w_dep = 15.0;
    const double load = 0.01, avail = 0.5 * L * 1.0 * w_ero * 0.6;
    const double diag = q + A * L / dts + ws * w_dep * L;
    struct Cells {
        double C[2], net[2];
    };
    auto solve = [&](const double E[2]) {
        Cells c{};
        double in = load;
        for (int k = 0; k < 2; ++k) {
            c.C[k] = (in + E[k] * w_ero * L) / diag;
            c.net[k] = dts * L * (E[k] * w_ero - ws * w_dep * c.C[k]);
            in = q * c.C[k];
        }
        return c;
    };
    for (double rate : {1e-6, 0.01}) {
        SCOPED_TRACE(rate);
        build({2}, 1, 1);
        ModelState& s = state();
        for (int i = 1; i <= 2; ++i) {
            a.width_ero(i, 1) = w_ero;
            a.width_dep(i, 1) = w_dep;
            a.dep_vel(i, 1, 1) = ws;
            a.ero_rate(i, 1, 1) = rate;
        }
        a.load_us(1, 1, 1) = load;
        EXPECT_EQ(step(), 0);

        double E[2] = {rate, rate};
        Cells c = solve(E);
        if (rate > 1e-3) {
            for (int k = 0; k < 2; ++k) {
                ASSERT_GT(c.net[k], avail);
                E[k] = 0.49 * rate * avail / c.net[k];
            }
            c = solve(E);
        }
        for (int k = 0; k < 2; ++k) {
            const int i = k + 1;
            EXPECT_NEAR(a.ero_rate(i, 1, 1), E[k], 1e-14 * E[k]) << i;
            EXPECT_NEAR(s.conc(i, 1, 1), c.C[k], 1e-12 * c.C[k]) << i;
            EXPECT_NEAR(a.dvol_mat(i, 1, 1), c.net[k], 1e-9 * std::abs(c.net[k])) << i;
            EXPECT_LE(a.dvol_mat(i, 1, 1), avail);
        }
        EXPECT_NEAR(a.ds_vol(1, 1, 1), q * c.C[1] * dts, 1e-12 * q * c.C[1] * dts);
        TearDown();
        SetUp();
    }
}

// With transverse flow switched on but no transverse flux or diffusion,
// the two-dimensional solve of a river gives the tube-by-tube result.
TEST_F(Advects, TwoDimensionalSolveMatchesTubeByTube) {
    ASSERT_TRUE(units().open(8, (dir_ / "fort.8").string(), UnitMode::write));
    std::vector<double> result[2];
    for (int two_d : {0, 1}) {
        build({5}, 3, 1);
        ModelState& s = state();
        s.transverse_flow(1) = two_d;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 3; ++j) {
                a.tube_prop(i, j).q = 5.0 * j;
                s.pconc(i, j, 1) = 1e-3 * (i + j);
                a.dep_vel(i, j, 1) = 1e-3;
            }
        for (int j = 1; j <= 3; ++j) a.load_us(j, 1, 1) = 0.01 * j;
        EXPECT_EQ(step(), 0);
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 3; ++j) result[two_d].push_back(s.conc(i, j, 1));
        if (two_d == 0) {
            TearDown();
            SetUp();
            ASSERT_TRUE(units().open(8, (dir_ / "fort.8").string(), UnitMode::write));
        }
    }
    for (std::size_t k = 0; k < result[0].size(); ++k)
        EXPECT_NEAR(result[1][k], result[0][k], 1e-4 * result[0][k]) << k;
    EXPECT_EQ(file_text("t_ERR.DAT").find("did not converge"), std::string::npos);
}

TEST_F(Advects, AllocatesNothingOnceSized) {
    build({5, 4}, 3, 2);
    for (int i = 1; i <= 9; ++i) a.dep_vel(i, 1, 2) = 1e-3, a.ero_rate(i, 1, 2) = 1e-6;
    step(2);
    const long before = zephra_test::allocation_count();
    step(1);
    step(2);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

// A diagonally dominant five-point system on a 6 x 3 block inside 7 x 4
// arrays, against Gaussian elimination.
TEST_F(Advects, Sip2dAgreesWithDenseSolve) {
    ASSERT_TRUE(units().open(8, (dir_ / "fort.8").string(), UnitMode::write));
    const int n1 = 7, n2 = 4, i1 = 2, i2 = 7, j1 = 1, j2 = 3;
    FArray<double, 2> ae(n1, n2), aw(n1, n2), an(n1, n2), as(n1, n2), ap(n1, n2), q(n1, n2),
        phi(n1, n2);
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
            ae(i, j) = i < i2 ? -1.0 - 0.1 * j : 0.0;
            aw(i, j) = i > i1 ? -0.7 : 0.0;
            an(i, j) = j < j2 ? -0.3 * i / 7.0 : 0.0;
            as(i, j) = j > j1 ? -0.4 : 0.0;
            ap(i, j) = 3.0 + 0.2 * i;
            q(i, j) = std::sin(i + 2.0 * j);
        }
    // Dense matrix of the block, cells numbered (i - i1) + (j - j1) * 6.
    const int ni = i2 - i1 + 1, nj = j2 - j1 + 1, N = ni * nj;
    std::vector<double> A(N * N, 0.0), x(N);
    auto id = [&](int i, int j) { return (i - i1) + (j - j1) * ni; };
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) {
            const int k = id(i, j);
            A[k * N + k] = ap(i, j);
            if (i < i2) A[k * N + id(i + 1, j)] = ae(i, j);
            if (i > i1) A[k * N + id(i - 1, j)] = aw(i, j);
            if (j < j2) A[k * N + id(i, j + 1)] = an(i, j);
            if (j > j1) A[k * N + id(i, j - 1)] = as(i, j);
            x[k] = q(i, j);
        }
    for (int c = 0; c < N; ++c)
        for (int r = c + 1; r < N; ++r) {
            const double f = A[r * N + c] / A[c * N + c];
            for (int k = c; k < N; ++k) A[r * N + k] -= f * A[c * N + k];
            x[r] -= f * x[c];
        }
    for (int r = N - 1; r >= 0; --r) {
        for (int k = r + 1; k < N; ++k) x[r] -= A[r * N + k] * x[k];
        x[r] /= A[r * N + r];
    }
    double rsm = 0.0;
    int status = -1;
    sip2d(i1, i2, j1, j2, grid(ae), grid(aw), grid(an), grid(as), grid(ap), grid(q), grid(phi),
          1.0, rsm, n1, n2, status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(rsm, 1e-4);
    double scale = 0.0;
    for (double v : x) scale = std::max(scale, std::abs(v));
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) EXPECT_NEAR(phi(i, j), x[id(i, j)], 1e-3 * scale);
    EXPECT_EQ(phi(1, 1), 0.0);  // outside the block

    // A guess that solves the system (zero for a zero right-hand side): no
    // sweep, no trace line, status 0.
    FArray<double, 2> zero(n1, n2);
    phi.fill(0.0);
    const auto lines = lines_of("fort.8").size();
    sip2d(i1, i2, j1, j2, grid(ae), grid(aw), grid(an), grid(as), grid(ap), grid(zero),
          grid(phi), 1.0, rsm, n1, n2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines_of("fort.8").size(), lines);
    EXPECT_EQ(phi(3, 2), 0.0);

    // A system the procedure cannot solve: reported after the sweeps.
    for (int i = i1; i <= i2; ++i)
        for (int j = j1; j <= j2; ++j) ap(i, j) = 0.01, phi(i, j) = 0.0;
    sip2d(i1, i2, j1, j2, grid(ae), grid(aw), grid(an), grid(as), grid(ap), grid(q), grid(phi),
          1.0, rsm, n1, n2, status);
    EXPECT_EQ(status, 1);
}

}  // namespace
