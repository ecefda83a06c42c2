// Normal and critical depth against closed forms in both unit systems, the
// bed slope the normal-depth search uses, and the warnings and the fatal
// end when a search does not converge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hyd_fixture.hpp"
#include "hydraulics/normal_depth.hpp"
#include "support/termination.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

constexpr double ft = 0.3048;

// Root of an increasing function f on [lo, hi] by plain bisection.
double root(const std::function<double(double)>& f, double lo, double hi) {
    for (int it = 0; it < 200; ++it) {
        const double mid = (lo + hi) / 2.0;
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

// Trapezoid (m = 0: rectangle) of bottom width b and side run m per unit
// rise, with sides h high above the bed.
std::vector<Pt> trapezoid(double b, double m, double bed, double h) {
    return {{0.0, bed + h}, {m * h, bed}, {m * h + b, bed}, {2.0 * m * h + b, bed + h}};
}
double trap_area(double b, double m, double y) { return (b + m * y) * y; }
double trap_per(double b, double m, double y) { return b + 2.0 * y * std::sqrt(1.0 + m * m); }

class Depths : public HydFixture {
protected:
    void normal(int first, int last, bool all, double tol, int maxit, int& status) {
        auto& s = state();
        normal_depth1(first, last, all, s.crosloc, s.bottom, s.rr, s.npt, s.crosmin, s.crosmax,
                      s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.xc, prop, tol, s.manning_k,
                      maxit, status, 0);
    }
    void critical(int first, int last, bool all, double tol, int maxit, int& status,
                  int floodplain_option = 0, CriticalTrials* trials = nullptr) {
        auto& s = state();
        critical_depth1(first, last, all, s.crosloc, s.bottom, s.npt, s.crosmin, s.crosmax,
                        s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.xc, prop, s.grav, tol,
                        floodplain_option, maxit, status, 0, trials);
    }
    // Two sections of one shape, the second lower by drop over len_ch(1).
    void reach(const std::vector<Pt>& shape, double n, double drop, double len, double q) {
        for (int i = 1; i <= 2; ++i) {
            std::vector<Pt> pts = shape;
            for (auto& p : pts) p.z -= (i - 1) * drop;
            set_section(i, pts, n);
            prop(i)(4).q = q;
            prop(i)(4).zb = shape[1].z - (i - 1) * drop;
            prop(i)(4).zn = -999.0;
        }
        state().xc(1).len_ch = len;
        state().xc(2).len_ch = 37.0;  // must not be used
    }
    static std::string value_line(int i) {
        return "             " + std::to_string(i) + ".00000    ";
    }
};

TEST_F(Depths, NormalDepthSolvesManningsEquation) {
    struct Case {
        const char* name;
        bool si;
        double b, m, n, drop, len, q;
        double s_used;  // slope after its limits
        double known;   // depth quoted in the literature, 0 for none
    };
    const float s_floor = 1e-6f;
    const Case cases[] = {
        {"Chow's trapezoid", false, 20, 2, 0.025, 1.6, 1000, 400, 0.0016, 3.36},
        {"Chow's trapezoid in SI", true, 20 * ft, 2, 0.025, 1.6 * ft, 1000 * ft,
         400 * ft * ft * ft, 0.0016, 3.36 * ft},
        {"rectangle", false, 30, 0, 0.03, 2.0, 1000, 1500, 0.002, 0},
        {"rectangle in SI", true, 10, 0, 0.035, 0.5, 500, 60, 0.001, 0},
        {"bed rising downstream", false, 30, 0, 0.025, -1.0, 1000, 400, s_floor, 0},
        {"steep bed", false, 30, 0, 0.03, 500.0, 1000, 4000, 0.2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.si ? si_units() : english_units();
        const double k = state().manning_k;
        reach(trapezoid(c.b, c.m, 100.0, 60.0), c.n, c.drop, c.len, c.q);
        int status = -1;
        normal(1, 2, true, 1e-7, 60, status);
        EXPECT_EQ(status, 0);

        const double y = root(
            [&](double d) {
                return manning_conv(k, c.n, trap_area(c.b, c.m, d), trap_per(c.b, c.m, d)) *
                           std::sqrt(c.s_used) -
                       c.q;
            },
            0.0, 60.0);
        if (c.known > 0.0) {
            EXPECT_NEAR(y, c.known, 0.005 * (c.si ? ft : 1.0));
        }
        for (int i = 1; i <= 2; ++i) {
            const double bed = 100.0 - (i - 1) * c.drop;
            EXPECT_NEAR(prop(i)(4).zn - bed, y, 1e-6) << i;
            EXPECT_NEAR(prop(i)(4).an, trap_area(c.b, c.m, y), 1e-4 * trap_area(c.b, c.m, y)) << i;
            EXPECT_EQ(prop(i)(4).zb, bed) << i;  // the thalweg of its trials
        }
    }
    EXPECT_EQ(errors().size(), 2u);  // no warnings
}

TEST_F(Depths, CriticalDepthMakesTheFroudeNumberOne) {
    struct Case {
        const char* name;
        bool si;
        double b, m, q;
    };
    const Case cases[] = {
        {"rectangle", false, 30, 0, 400},
        {"rectangle in SI", true, 9, 0, 11},
        {"triangle", false, 0, 2, 300},
        {"triangle in SI", true, 0, 1.5, 8},
        {"trapezoid", false, 20, 2, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.si ? si_units() : english_units();
        const double g = state().grav;
        reach(trapezoid(c.b, c.m, 100.0, 20.0), 0.03, 0.0, 1000.0, c.q);
        prop(1)(4).zc = -999.0;
        int status = -1;
        critical(1, 2, false, 1e-8, 60, status);  // the last section only
        EXPECT_EQ(status, 0);
        EXPECT_EQ(prop(1)(4).zc, -999.0);

        double yc;
        if (c.m == 0.0)
            yc = std::cbrt(c.q * c.q / (g * c.b * c.b));
        else if (c.b == 0.0)
            yc = std::pow(2.0 * c.q * c.q / (g * c.m * c.m), 0.2);
        else
            yc = root(
                [&](double y) {
                    const double a = trap_area(c.b, c.m, y), t = c.b + 2 * c.m * y;
                    return a * a * a / t - c.q * c.q / g;
                },
                0.0, 20.0);
        EXPECT_NEAR(prop(2)(4).zc - 100.0, yc, 1e-6);
        EXPECT_NEAR(prop(2)(4).ac, trap_area(c.b, c.m, yc), 1e-5 * trap_area(c.b, c.m, yc));
        EXPECT_EQ(prop(2)(4).zb, 100.0);
    }
    EXPECT_EQ(errors().size(), 2u);
}

// Searches that keep their trials give bit for bit what a fresh search
// gives, whether a discharge lies where every decision of the last search
// holds (the same discharge, one a hair away), shares only the start of its
// path, or none of it; a reset after the geometry changed forgets them.
TEST_F(Depths, CriticalDepthWithKeptTrialsIsTheFreshSearch) {
    si_units();
    reach(trapezoid(12.0, 1.5, 100.0, 8.0), 0.03, 0.2, 500.0, 40.0);
    CriticalTrials trials;
    trials.reset(state().nxc);
    const double qs[] = {40.0, 40.0, 40.0 * (1.0 + 1e-13), 40.0 * (1.0 - 1e-13), 40.04, 39.9,
                         80.0, 40.0, 0.5, 400.0, 40.0};
    for (const double q : qs) {
        SCOPED_TRACE(q);
        for (int i = 1; i <= 2; ++i) prop(i)(4).q = q;
        const auto start = prop;
        int st_fresh = -1, st_kept = -1;
        critical(1, 2, true, 1e-4, 60, st_fresh);
        const auto fresh = prop;
        prop = start;
        critical(1, 2, true, 1e-4, 60, st_kept, 0, &trials);
        EXPECT_EQ(st_kept, st_fresh);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(prop(i)(4).zc, fresh(i)(4).zc) << i;
            EXPECT_EQ(prop(i)(4).ac, fresh(i)(4).ac) << i;
            EXPECT_EQ(prop(i)(4).zb, fresh(i)(4).zb) << i;
        }
    }
    // A bed 0.7 m lower: the kept searches no longer hold.
    reach(trapezoid(12.0, 1.5, 99.3, 8.0), 0.03, 0.2, 500.0, 40.0);
    trials.reset(state().nxc);
    int st = -1;
    critical(1, 2, true, 1e-4, 60, st, 0, &trials);
    EXPECT_NEAR(prop(2)(4).zc - prop(2)(4).zb,
                root([&](double y) {
                    const double a = trap_area(12.0, 1.5, y), t = 12.0 + 3.0 * y;
                    return a * a * a / t - 40.0 * 40.0 / 9.81;
                }, 0.0, 8.0),
                1e-4);
    EXPECT_EQ(prop(2)(4).zb, 99.3 - 0.2);
}

TEST_F(Depths, NormalDepthWarnsWhenItDoesNotConverge) {
    reach(trapezoid(30, 0, 100, 60), 0.03, 2.0, 1000, 1500);
    int status = 0;
    normal(1, 2, true, 0.0, 60, status);  // a tolerance no bisection meets
    EXPECT_EQ(status, 1);
    const std::string text = "ERROR in: normal_depth1: normal depth did not converge at xc, i = ";
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error file", "==========", text,
                                                  value_line(1), text, value_line(2)}));
    // The last trial is kept, close to the answer.
    EXPECT_NEAR(prop(1)(4).zn, prop(2)(4).zn + 2.0, 1e-6);

    // No bracket within two trials (from the top at 158): a warning, and
    // the bisection starts and ends at the elevation reached.
    reach(trapezoid(30, 0, 100, 60), 0.03, 2.0, 1000, 1e12);
    normal(1, 2, false, 1e-6, 2, status);
    EXPECT_EQ(status, 1);
    const auto lines = errors();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], text);
    EXPECT_EQ(lines[7], value_line(2));
    EXPECT_EQ(prop(1)(4).zn, -999.0);  // only the last section was searched
    EXPECT_EQ(prop(2)(4).zn, 162.0);
}

TEST_F(Depths, CriticalDepthWarnsWithoutBracketAndEndsTheRunWithoutConvergence) {
    reach(trapezoid(30, 0, 100, 20), 0.03, 0.0, 1000, 1e9);
    int status = 0;
    critical(2, 2, true, 1000.0, 3, status);  // every trial supercritical
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Error file", "==========",
                            "ERROR in: critical_depth1: could not find max wse for critical "
                            "depth computations at xc, i = ",
                            value_line(2)}));

    reach(trapezoid(30, 0, 100, 20), 0.03, 0.0, 1000, 400);
    testing::internal::CaptureStdout();
    EXPECT_THROW(critical(1, 2, true, 0.0, 60, status), RunTerminated);
    const std::string screen = testing::internal::GetCapturedStdout();
    const std::string text = "ERROR in: critical_depth1: critical depth did not converge at xc, i = ";
    const auto lines = errors();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], text);
    EXPECT_EQ(lines[5], value_line(2));  // the search runs from the last section up
    EXPECT_EQ(lines[6], " ....TERMINATING PROGRAM....");
    EXPECT_NE(screen.find(text), std::string::npos);
}

}  // namespace
