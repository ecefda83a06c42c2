// Bridge: pressure flow through the opening, overflow of the deck and the
// approaches, their derivatives, and the unit systems.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "alloc_counter.hpp"
#include "hydraulics/bridge.hpp"
#include "model/model_state.hpp"
#include "sweep.hpp"

namespace {

using zephra::bridge;
using zephra::state;

// Water surface, flow area, hydraulic radius, top width and friction slope
// of one side of the bridge.
struct Side {
    double z, A, R, T, Sf;
};

struct Crest {
    double z, L, W;  // z <= 0: no overflow section
};

struct Result {
    double q, du, dd;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephra::reset_state();
        english();
        xtab.allocate(6);
        ytab.allocate(6);
        // A rectangular opening 20 wide from 100 to 110; rows beyond npts
        // hold values that must never be read.
        set_opening({{100.0, 20.0}, {110.0, 20.0}});
        for (int k = 3; k <= 6; ++k) {
            xtab(k) = 200.0 + k;
            ytab(k) = 1000.0;
        }
        coef(1) = 0.8;
    }
    void TearDown() override { zephra::reset_state(); }

    static void english() {
        auto& s = state();
        s.l_si_units = false;
        s.grav = 32.2;
        s.sqrt2g = std::sqrt(2.0 * s.grav);
    }
    static void si() {
        auto& s = state();
        s.l_si_units = true;
        s.grav = 9.81;
        s.sqrt2g = std::sqrt(2.0 * s.grav);
    }

    void set_opening(const std::vector<std::array<double, 2>>& rows) {
        npts = static_cast<int>(rows.size());
        for (int k = 1; k <= npts; ++k) {
            xtab(k) = rows[k - 1][0];
            ytab(k) = rows[k - 1][1];
        }
    }
    void set_crests(const Crest& c1, const Crest& c2) {
        coef(2) = c1.z, coef(3) = c1.L, coef(4) = c1.W;
        coef(5) = c2.z, coef(6) = c2.L, coef(7) = c2.W;
    }

    Result run(const Side& u, const Side& d, double q_in, double f = 1.0, double Lr = 100.0) {
        Result r{q_in, -77.0, -88.0};
        bridge(coef, xtab, ytab, npts, u.z, u.A, u.R, u.T, u.Sf, d.z, d.A, d.R, d.T, d.Sf, Lr, f,
               r.q, r.du, r.dd, 0);
        return r;
    }

    zephra::FFixed<double, 180> coef{};
    zephra::FArray<double, 1> xtab, ytab;
    int npts = 0;
};

// The three regimes against values worked out from the discharge laws:
// q = sqrt(2g) Ao Cq sqrt(dH) (linear in dH below 0.2^2), plus
// L Cw S h^1.5 per overflow section.
TEST_F(BridgeTest, RegimesMatchTheDischargeLaws) {
    struct Case {
        const char* what;
        Side u, d;
        double q_in;
        Crest c1, c2;
        double q;  // expected discharge
    };
    const Crest none{0.0, 0.0, 0.0};
    const Case cases[] = {
        // Opening filled to zd (Ao = 90), coefficient 0.8, dH = 0.5.
        {"low flow", {105.0, 200.0, 4.0, 40.0, 0.0}, {104.5, 180.0, 3.8, 40.0, 0.0}, 0.0, none,
         none, 408.5643156224},
        // dH = 0.5 - 0.5 (0.001 + 0.002) 100 + 2^2 / 64.4.
        {"friction and approach velocity", {105.0, 200.0, 4.0, 40.0, 0.001},
         {104.5, 180.0, 3.8, 40.0, 0.002}, 400.0, none, none, 370.9223099248683},
        // dH = 0.02 < 0.04: root dH / 0.2.
        {"small head, linear root", {105.0, 200.0, 4.0, 40.0, 0.0}, {104.98, 180.0, 3.8, 40.0, 0.0},
         0.0, none, none, 63.9428895235615},
        // Full opening (200), x = 2 * 40 / 400 = 0.2: Cq = 0.8 (1.09 - 0.2).
        {"pressure flow", {112.0, 400.0, 6.0, 40.0, 0.0}, {111.0, 380.0, 6.0, 40.0, 0.0}, 0.0, none,
         none, 1142.7544976731226},
        // Plus a free crest (h 0.5, h/W 0.05) and one submerged at r = 0.8
        // with h/W = 2.5.
        {"overtopping", {112.0, 400.0, 6.0, 40.0, 0.0}, {111.0, 380.0, 6.0, 40.0, 0.0}, 0.0,
         {111.5, 50.0, 10.0}, {107.0, 30.0, 2.0}, 2433.757795414238},
        // A crest submerged beyond r = 0.96 (r = 5.9 / 6): the reduction
        // curve tapered by (1 - r) / 0.04.
        {"deeply submerged crest", {112.0, 400.0, 6.0, 40.0, 0.0}, {111.9, 380.0, 6.0, 40.0, 0.0},
         0.0, none, {106.0, 25.0, 3.0}, 643.2620000254446},
        // A crest at elevation 0 or below is no crest, whatever the water.
        {"absent crest", {112.0, 400.0, 6.0, 40.0, 0.0}, {111.0, 380.0, 6.0, 40.0, 0.0}, 0.0,
         {-1.0, 50.0, 10.0}, {0.0, 30.0, 2.0}, 1142.7544976731226},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_crests(c.c1, c.c2);
        const Result r = run(c.u, c.d, c.q_in);
        EXPECT_NEAR(r.q, c.q, 1e-12 * c.q);
    }
}

// The opening's area below a level integrates the width interpolated
// linearly between the rows: the segment holding the level is the
// trapezoid up to it.  It used to take the mean of the segment's two widths
// times the wetted height: 22 instead of 20.5 below 102 in the opening
// widening from 20 at 101 to 24 at 105, and too little (up to half of the
// segment's share) where the opening narrows upwards: 29 instead of 29.9
// below 103.8 in the arch-like opening closing at 104.  A rectangular
// opening and every full segment keep their areas bit for bit, and the
// width returned is the area's slope.
TEST_F(BridgeTest, OpeningAreaIntegratesTheWidthBetweenRows) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 2>> rows;
        double zr, area, width;
    };
    const Case cases[] = {
        {"widening, 1 m up", {{101.0, 20.0}, {105.0, 24.0}}, 102.0, 20.5, 21.0},
        {"widening, 3 m up", {{101.0, 20.0}, {105.0, 24.0}}, 104.0, 64.5, 23.0},
        // 2 x 10 full below 102, then 10 narrowing to 0 at 104.
        {"arch, near the crown", {{100.0, 10.0}, {102.0, 10.0}, {104.0, 0.0}}, 103.8, 29.9, 1.0},
        {"arch, below the springing", {{100.0, 10.0}, {102.0, 10.0}, {104.0, 0.0}}, 101.5, 15.0,
         10.0},
        {"arch, full", {{100.0, 10.0}, {102.0, 10.0}, {104.0, 0.0}}, 104.0, 30.0, 0.0},
        {"above the top", {{101.0, 20.0}, {105.0, 24.0}}, 107.0, 88.0, 0.0},
        {"below the floor", {{101.0, 20.0}, {105.0, 24.0}}, 100.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_opening(c.rows);
        double width = -1.0;
        EXPECT_NEAR(zephra::opening_area(xtab, ytab, npts, c.zr, width), c.area, 1e-12 * c.area);
        EXPECT_NEAR(width, c.width, 1e-12 * c.width);
        // The width is the slope of the area (inside the opening).
        if (c.width > 0.0) {
            const double h = 1e-4;
            double w = 0.0;
            const double slope = (zephra::opening_area(xtab, ytab, npts, c.zr + h, w) -
                                  zephra::opening_area(xtab, ytab, npts, c.zr - h, w)) /
                                 (2.0 * h);
            EXPECT_NEAR(slope, c.width, 1e-6 * c.width);
        }
    }

    // Bit for bit as before: a rectangular opening filled part way, and the
    // full segments below the one holding the level.
    double width = 0.0;
    set_opening({{100.15, 2.0}, {108.15, 2.0}});
    for (const double zr : {100.15, 100.7, 103.123456789, 108.1499}) {
        EXPECT_EQ(zephra::opening_area(xtab, ytab, npts, zr, width),
                  0.5 * (2.0 + 2.0) * (zr - 100.15));
    }
    set_opening({{100.1, 3.3}, {100.7, 4.1}, {101.3, 5.7}, {102.9, 5.7}});
    const double full = 0.5 * (3.3 + 4.1) * (100.7 - 100.1) + 0.5 * (4.1 + 5.7) * (101.3 - 100.7);
    EXPECT_EQ(zephra::opening_area(xtab, ytab, npts, 101.3, width), full);
    EXPECT_EQ(zephra::opening_area(xtab, ytab, npts, 102.2, width),
              full + 0.5 * (5.7 + 5.7) * (102.2 - 101.3));
}

// On rectangular approach channels (friction slope from Manning at a fixed
// discharge) the derivatives are those of the discharge with the opening
// area and the coefficient fixed: checked against central differences.
TEST_F(BridgeTest, DerivativesMatchFiniteDifferences) {
    const double width = 40.0, bed = 95.0, n = 0.03, q_in = 400.0;
    auto side = [&](double A) {
        const double y = A / width;
        const double R = A / (width + 2.0 * y);
        const double K = 1.486 / n * A * std::pow(R, 2.0 / 3.0);
        return Side{bed + y, A, R, width, (q_in / K) * (q_in / K)};
    };
    const double dA = 1e-3;

    // Upstream: low flow, the opening filled to zd, the coefficient constant.
    {
        const Side d = side(width * 9.5);
        const double A = width * 10.0;
        const Result r = run(side(A), d, q_in);
        const double fd = (run(side(A + dA), d, q_in).q - run(side(A - dA), d, q_in).q) / (2 * dA);
        EXPECT_NEAR(r.du, fd, 1e-6 * std::abs(fd));
    }
    // Downstream: opening full, so Ao and the coefficient do not move with zd.
    {
        const Side u = side(width * 17.5);
        const double A = width * 16.0;
        const Result r = run(u, side(A), q_in);
        const double fd = (run(u, side(A + dA), q_in).q - run(u, side(A - dA), q_in).q) / (2 * dA);
        EXPECT_NEAR(r.dd, fd, 1e-6 * std::abs(fd));
    }
}

// No water in the opening: no pressure flow, whatever discharge was handed
// in (it used to come back as the bridge's discharge), and an overflow
// section under water still passes its flow: h = 4 on a crest 10 wide,
// Cw = 3.06 + 0.27 (0.4 - 0.15), r = 0.75.
TEST_F(BridgeTest, DryOpeningPassesOnlyTheOverflow) {
    const Side u{99.0, 50.0, 1.0, 40.0, 0.0}, d{98.0, 40.0, 1.0, 40.0, 0.0};
    const Result dry = run(u, d, 123.0);
    EXPECT_EQ(dry.q, 0.0);
    EXPECT_EQ(dry.du, 0.0);
    EXPECT_EQ(dry.dd, 0.0);
    set_crests({95.0, 50.0, 10.0}, {0.0, 0.0, 0.0});
    const Result r = run(u, d, 123.0);
    const double cw = 3.06f + 0.27f * (0.4 - 0.15f);
    EXPECT_NEAR(r.q, 50.0 * cw * 4.0 * 2.0, 1e-9);
}

// Rectangular approach channels 40 wide with their bed at 95 (Manning
// n 0.03 at a fixed discharge for the friction slope): the sides of the
// bridge at a water surface z.
Side channel(double z, double q_in = 400.0) {
    const double width = 40.0, bed = 95.0, n = 0.03;
    const double A = width * (z - bed);
    const double R = A / (width + 2.0 * (z - bed));
    const double K = 1.486 / n * A * std::pow(R, 2.0 / 3.0);
    return Side{z, A, R, width, (q_in / K) * (q_in / K)};
}

// The discharge is continuous as the tailwater rises through the opening
// (its level used to switch from the headwater to the tailwater at the
// opening's bottom, a jump of 45 to 100 %), as the headwater rises past the
// top of the opening and over the deck, and as the tailwater rises above a
// submerged deck (whose reduction factor fell without bound below 0 once the
// tailwater was above the headwater).  The discharge never turns negative,
// and once the tailwater stands at 2/3 of the head on the opening's bottom
// it only falls as the tailwater rises.
TEST_F(BridgeTest, DischargeIsContinuousAcrossEveryRegime) {
    struct Case {
        const char* name;
        bool tailwater;  // sweep zd at zu = fixed; else zu at zd = fixed
        double fixed, from, to;
        Crest c1;
    };
    const Crest none{0.0, 0.0, 0.0}, deck{111.5, 50.0, 10.0};
    const Case cases[] = {
        {"tailwater through a part-full opening", true, 108.0, 96.0, 108.5, none},
        {"tailwater through a full opening", true, 109.9, 96.0, 110.0, none},
        {"tailwater up to and above an overtopped deck", true, 112.0, 96.0, 112.3, deck},
        {"headwater over a low tailwater", false, 98.0, 99.0, 114.0, deck},
        {"headwater over a tailwater in the opening", false, 104.0, 104.1, 114.0, deck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_crests(c.c1, none);
        const auto q = [&](double x) {
            return c.tailwater ? run(channel(c.fixed), channel(x), 0.0).q
                               : run(channel(x), channel(c.fixed), 0.0).q;
        };
        const zephra_test::SweepResult r = zephra_test::sweep(q, c.from, c.to, 200000);
        ASSERT_GT(r.largest_q, 100.0);
        EXPECT_LT(r.largest_step, 0.005 * r.largest_q) << "at " << r.at;
        EXPECT_GE(r.smallest_q, 0.0);
    }
    // Past 2/3 of the head on the opening's bottom (100 + 2/3 x 8) the
    // discharge only falls as the tailwater rises.
    double prev = run(channel(108.0), channel(100.0 + 16.0 / 3.0), 0.0).q;
    for (double zd = 105.4; zd < 108.0; zd += 0.01) {
        const double q = run(channel(108.0), channel(zd), 0.0).q;
        EXPECT_LE(q, prev) << zd;
        prev = q;
    }
}

// Away from the regime boundaries the derivatives are those of the
// discharge returned (checked against central differences per unit of
// area), in the regimes where the opening's level or the coefficient moves
// with the water and where the overflow is free or submerged.
TEST_F(BridgeTest, DerivativesFollowTheDischargeInEveryRegime) {
    struct Case {
        const char* name;
        double zu, zd;
        Crest c1;
    };
    const Crest none{0.0, 0.0, 0.0};
    const Case cases[] = {
        {"tailwater low in the opening (level between the two)", 108.0, 102.0, none},
        {"tailwater high in the opening (level at the tailwater)", 108.0, 107.0, none},
        {"coefficient falling above the opening", 111.5, 104.0, none},
        {"free overflow, flat crest", 112.0, 106.0, {111.8, 50.0, 10.0}},
        {"free overflow, high head on a narrow crest", 112.0, 106.0, {110.5, 30.0, 2.0}},
        {"overflow submerged between 0.76 and 0.96", 112.0, 111.7, {110.5, 30.0, 2.0}},
        {"overflow submerged beyond 0.96", 112.0, 111.95, {110.5, 30.0, 2.0}},
        {"overflow submerged close to the headwater", 112.0, 111.985, {110.5, 30.0, 2.0}},
    };
    const double dz = 1e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_crests(c.c1, none);
        const Result r = run(channel(c.zu), channel(c.zd), 0.0);
        const double T = 40.0;
        const double du = (run(channel(c.zu + dz), channel(c.zd), 0.0).q -
                           run(channel(c.zu - dz), channel(c.zd), 0.0).q) / (2 * dz * T);
        const double dd = (run(channel(c.zu), channel(c.zd + dz), 0.0).q -
                           run(channel(c.zu), channel(c.zd - dz), 0.0).q) / (2 * dz * T);
        EXPECT_NEAR(r.du, du, 1e-5 * (std::abs(du) + std::abs(dd)));
        EXPECT_NEAR(r.dd, dd, 1e-5 * (std::abs(du) + std::abs(dd)));
    }
}

// The solvers evaluate the bridge inside their iterations: no allocation.
TEST_F(BridgeTest, EvaluationAllocatesNothing) {
    set_crests({111.5, 50.0, 10.0}, {107.0, 30.0, 2.0});
    const Side u{112.0, 400.0, 6.0, 40.0, 0.001}, d{111.0, 380.0, 6.0, 40.0, 0.001};
    const long before = zephra_test::allocation_count();
    const Result r = run(u, d, 300.0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
    EXPECT_GT(r.q, 0.0);
}

// Reverse flow (f = -1) turns the pressure flow, the friction loss and the
// overflow around.
TEST_F(BridgeTest, ReverseFlowChangesSign) {
    set_crests({111.5, 50.0, 10.0}, {0.0, 0.0, 0.0});
    const Side u{112.0, 400.0, 6.0, 40.0, 0.0}, d{111.0, 380.0, 6.0, 40.0, 0.0};
    EXPECT_DOUBLE_EQ(run(u, d, 0.0, -1.0).q, -run(u, d, 0.0, 1.0).q);
    // The friction term adds to the head when f = -1.
    const Side uf{112.0, 400.0, 6.0, 40.0, 0.002}, df{111.0, 380.0, 6.0, 40.0, 0.002};
    EXPECT_LT(run(uf, df, 0.0, 1.0).q, run(u, d, 0.0, 1.0).q);
    EXPECT_LT(run(uf, df, 0.0, -1.0).q, run(u, d, 0.0, -1.0).q);
}

// The overflow coefficients are English (ft^0.5/s).  The same bridge
// described in metres must give the same overflow, converted to m^3/s; before
// the conversion it came out about 1.81 times too large.
TEST_F(BridgeTest, OverflowInSiUnitsEqualsEnglishConverted) {
    const double ft = 0.3048;
    struct Case {
        const char* what;
        Crest c1, c2;
        double zu, zd;
    };
    const Case cases[] = {
        {"low head on a broad crest (head law)", {111.5, 50.0, 10.0}, {0.0, 0.0, 0.0}, 112.0,
         111.0},
        {"high head, submerged", {0.0, 0.0, 0.0}, {107.0, 30.0, 2.0}, 112.0, 111.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto overflow = [&](double k) {  // k: length of one model unit in feet
            set_opening({{100.0 * k, 20.0 * k}, {110.0 * k, 20.0 * k}});
            const Side u{c.zu * k, 400.0 * k * k, 6.0 * k, 40.0 * k, 0.0};
            const Side d{c.zd * k, 380.0 * k * k, 6.0 * k, 40.0 * k, 0.0};
            set_crests({0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
            const double base = run(u, d, 0.0).q;
            set_crests({c.c1.z * k, c.c1.L * k, c.c1.W * k}, {c.c2.z * k, c.c2.L * k, c.c2.W * k});
            return run(u, d, 0.0).q - base;
        };
        english();
        const double q_us = overflow(1.0);
        si();
        const double q_si = overflow(ft);
        EXPECT_GT(q_us, 0.0);
        EXPECT_NEAR(q_si, q_us * ft * ft * ft, 1e-11 * q_si);
    }
}

// The reduction of a submerged overflow against the ratio r of the
// tailwater's to the headwater's head on the crest: the curve up to 0.96,
// tapered linearly from there to 0 at r = 1, and 0 beyond.  The curve alone
// still passed 0.31 of the free flow at r = 1 and reached 0 only near 1.02,
// so water went over the road towards a higher water surface.  An overflow
// alone (both water surfaces below the opening): h = 4 on a crest 10 wide,
// Cw = 3.06 + 0.27 (0.4 - 0.15).
TEST_F(BridgeTest, SubmergedOverflowStopsWhereTheTailwaterReachesTheHeadwater) {
    set_crests({95.0, 50.0, 10.0}, {0.0, 0.0, 0.0});
    const double free = 50.0 * (3.06f + 0.27f * (0.4 - 0.15f)) * 8.0;
    struct Case {
        double r, S;
    };
    const Case cases[] = {
        {0.5, 1.0},       {0.9, 0.92876576}, {0.95, 0.77632801}, {0.98, 0.276392},
        {0.999, 0.00807162044}, {1.0, 0.0},   {1.01, 0.0},        {1.2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const Result r = run({99.0, 50.0, 1.0, 40.0, 0.0}, {95.0 + 4.0 * c.r, 40.0, 1.0, 40.0, 0.0},
                             0.0);
        EXPECT_NEAR(r.q, free * c.S, 1e-6 * free);
        if (c.S == 0.0) {
            EXPECT_EQ(r.du, 0.0);
            EXPECT_EQ(r.dd, 0.0);
        }
    }
}

// The pressure-flow coefficient falls with the height of the water above the
// opening but stops at 0: no negative discharge from a drowned bridge.
TEST_F(BridgeTest, PressureCoefficientNeverNegative) {
    // x = (112 - 110) * 40 / 60 = 1.33, beyond the 1.09 where Cp (1.09 - x)
    // reaches 0.
    const Result r = run({112.0, 60.0, 1.4, 40.0, 0.0}, {111.0, 60.0, 1.4, 40.0, 0.0}, 0.0);
    EXPECT_EQ(r.q, 0.0);
    EXPECT_EQ(r.du, 0.0);
    EXPECT_EQ(r.dd, 0.0);
}

// With no head across the bridge there is no flow, and the derivative stays
// bounded by the slope 1/0.2 of the linear root near zero, on both sides of
// zero; far below zero it follows 0.5 / sqrt(|dH|).
TEST_F(BridgeTest, DerivativeAtZeroHeadIsBounded) {
    const double Tu = 40.0;
    // Opening filled to zd = 105: Ao = 100, coefficient 0.8.
    const double P_unit = state().sqrt2g * 100.0 * 0.8 / Tu;
    const double eps = 0.2f * std::sqrt(32.2 / 32.2f);
    struct Case {
        const char* what;
        double zu, droot;
    };
    const Case cases[] = {
        {"zero head", 105.0, 1.0 / eps},
        {"slightly negative head", 105.0 - 1e-13, 1.0 / eps},
        {"negative head", 104.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({c.zu, 200.0, 4.0, Tu, 0.0}, {105.0, 200.0, 4.0, Tu, 0.0}, 0.0);
        EXPECT_EQ(r.q, 0.0);
        ASSERT_TRUE(std::isfinite(r.du));
        ASSERT_TRUE(std::isfinite(r.dd));
        EXPECT_NEAR(r.du, P_unit * c.droot, 1e-9 * P_unit * c.droot);
        EXPECT_NEAR(r.dd, -r.du, 1e-9 * r.du);
    }
}

// Below a small energy difference the pressure flow grows linearly with it.
// That band is a head of 0.04 ft, 0.0122 m: the same bridge in metres
// passes, within it, the flow in feet converted, with the derivatives per
// unit of area converted alike.  The band used to end at 0.0037 m in SI
// runs, with a slope 1.81 times steeper.
TEST_F(BridgeTest, LowHeadBandIsTheSameInBothUnitSystems) {
    const double ft = 0.3048;
    struct Case {
        const char* what;
        double zd;  // headwater 105 ft
    };
    const Case cases[] = {
        {"head 0.02 ft (6.1 mm)", 104.98},
        {"head 0.005 ft (1.5 mm)", 104.995},
        {"no head", 105.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto at = [&](double k) {  // k: length of one model unit in feet
            set_opening({{100.0 * k, 20.0 * k}, {110.0 * k, 20.0 * k}});
            return run({105.0 * k, 200.0 * k * k, 4.0 * k, 40.0 * k, 0.0},
                       {c.zd * k, 180.0 * k * k, 3.8 * k, 40.0 * k, 0.0}, 0.0);
        };
        english();
        const Result us = at(1.0);
        si();
        const Result m = at(ft);
        EXPECT_NEAR(m.q, us.q * ft * ft * ft, 1e-12 * us.q);
        EXPECT_NEAR(m.du, us.du * ft, 1e-12 * us.du);
        EXPECT_NEAR(m.dd, us.dd * ft, 1e-12 * std::abs(us.dd));
        EXPECT_GT(us.du, 0.0);
    }
}

// Only the rows 1..npts of the opening and only the npt points of a section
// are read: the stale values beyond them (set up by the fixture) change
// nothing.
TEST_F(BridgeTest, ReadsOnlyRowsAndPointsInUse) {
    // Full opening of rows 1..2 and top at xtab(2) = 110, as in the
    // pressure-flow case.
    const Result r = run({112.0, 400.0, 6.0, 40.0, 0.0}, {111.0, 380.0, 6.0, 40.0, 0.0}, 0.0);
    EXPECT_NEAR(r.q, 1142.7544976731226, 1e-9);

    const std::array<double, 6> bottom{104.0, 96.0, 102.5, 500.0, 800.0, 0.0};
    EXPECT_EQ(zephra::bridge_search_top(bottom, 3), 144.0);
    EXPECT_EQ(zephra::bridge_search_top(bottom, 5), 840.0);
}

}  // namespace
