// Weir discharge, derivatives and the upstream water surface of a given
// discharge.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "alloc_counter.hpp"
#include "hydraulics/hyd_fixture.hpp"
#include "hydraulics/weir.hpp"
#include "sweep.hpp"

namespace {

using namespace zephra;

constexpr double kG = 32.2;  // English units, as the fixture sets them

struct Flow {
    double q = -1.0, dzu = -1.0, dzd = -1.0;
};

Flow flow(double zc, double c, double l, double zu, double zd, double vu, int iflag) {
    Flow f;
    weir_q(zc, c, l, zu, zd, vu, 0.0, f.q, f.dzu, f.dzd, iflag);
    return f;
}

class WeirTest : public zephra_test::HydFixture {};

// Free flow: q = C*L*(zu - zc)*sqrt(H - zc), which is C*L*h^1.5 for a still
// approach; H carries the velocity head only for an inline weir.
TEST_F(WeirTest, FreeFlowFollowsThePowerLaw) {
    struct Case {
        const char* name;
        double zc, c, l, zu, zd, vu;
        int iflag;
        double q;
    };
    const double vh = 4.0 * 4.0 / (2.0 * kG);
    const Case cases[] = {
        {"inline, still approach", 100.0, 3.1, 20.0, 102.0, 99.0, 0.0, 0, 3.1 * 20.0 * std::pow(2.0, 1.5)},
        {"inline, approach velocity", 100.0, 3.1, 20.0, 102.0, 99.0, 4.0, 0,
         3.1 * 20.0 * 2.0 * std::sqrt(2.0 + vh)},
        {"inline, ratio exactly 2/3", 0.0, 1.7, 5.0, 3.0, 2.0, 0.0, 0, 1.7 * 5.0 * std::pow(3.0, 1.5)},
        {"lateral below the tailwater", 100.0, 3.1, 20.0, 101.0, 101.5, 4.0, 1, 3.1 * 20.0},
        {"other kind, head without velocity", 100.0, 3.1, 20.0, 101.0, 99.0, 4.0, 2, 3.1 * 20.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Flow f = flow(k.zc, k.c, k.l, k.zu, k.zd, k.vu, k.iflag);
        EXPECT_NEAR(f.q, k.q, 1e-12 * k.q);
        EXPECT_EQ(f.dzd, 0.0);
        EXPECT_GT(f.dzu, 0.0);
    }
}

// No flow while the water surface is not above the crest (whatever the
// approach energy), and for an inline weir while the tailwater stands at or
// above the approach energy.
TEST_F(WeirTest, NoFlowWithoutFallOrHead) {
    struct Case {
        const char* name;
        double zu, zd, vu;
        int iflag;
    };
    const double vh = 3.0 * 3.0 / (2.0 * kG);
    const Case cases[] = {
        {"inline, level water, still approach", 102.0, 102.0, 0.0, 0},
        {"inline, tailwater at the approach energy", 102.0, 102.0 + vh, 3.0, 0},
        {"inline, below the crest with the energy above it", 99.9, 98.0, 6.0, 0},
        {"other kind, tailwater above", 101.0, 101.5, 0.0, 2},
        {"inline, below the crest", 99.5, 98.0, 0.0, 0},
        {"lateral, below the crest", 99.5, 98.0, 0.0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Flow f = flow(100.0, 3.0, 10.0, k.zu, k.zd, k.vu, k.iflag);
        EXPECT_EQ(f.q, 0.0);
        EXPECT_EQ(f.dzu, 0.0);
        EXPECT_EQ(f.dzd, 0.0);
    }
}

// Above a tailwater ratio of 2/3 an inline weir takes the submerged form
// q = k*C*L*(zd - zc)*sqrt(H - zd) times sub_fact, which is 1: the form alone
// reduces the flow; k = 3*sqrt(3)/2 for a still approach, so that the form
// meets C*L*h^1.5 at the ratio 2/3 (without it the flow dropped by 61.5 %
// there).  A lateral weir never submerges.
TEST_F(WeirTest, SubmergenceReducesInlineFlowOnly) {
    for (const double r : {0.3, 0.5, 0.9, 2.0}) EXPECT_EQ(sub_fact(r, 2.0 / 3.0), 1.0);

    const double zc = 100.0, cl = 3.0 * 10.0, zu = 103.0, k = 1.5 * std::sqrt(3.0);
    for (const double zd : {102.1, 102.5, 102.9}) {
        SCOPED_TRACE(zd);
        const double r = (zd - zc) / (zu - zc);
        const Flow sub = flow(zc, 3.0, 10.0, zu, zd, 0.0, 0);
        EXPECT_NEAR(sub.q, k * cl * (zd - zc) * std::sqrt(zu - zd) * sub_fact(r, 2.0 / 3.0), 1e-12 * sub.q);
        const Flow lateral = flow(zc, 3.0, 10.0, zu, zd, 0.0, 1);
        EXPECT_NEAR(lateral.q, cl * std::pow(3.0, 1.5), 1e-12 * lateral.q);
        EXPECT_LT(sub.q, lateral.q);
    }
}

// The derivatives come back at twice the partial derivatives of q (vu held
// fixed), checked against central differences in both regimes.
TEST_F(WeirTest, DerivativesAreTwiceThePartials) {
    struct Case {
        const char* name;
        double zu, zd, vu;
        int iflag;
    };
    const Case cases[] = {
        {"free", 102.0, 99.0, 0.0, 0},
        {"free with velocity", 101.3, 100.2, 3.0, 0},
        {"submerged", 102.0, 101.6, 0.0, 0},
        {"submerged with velocity", 102.0, 101.9, 2.5, 0},
        {"tailwater between water surface and energy", 102.0, 102.05, 2.5, 0},
        {"lateral", 101.0, 101.5, 0.0, 1},
    };
    const double eps = 1e-6;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Flow f = flow(100.0, 3.0, 10.0, k.zu, k.zd, k.vu, k.iflag);
        const double du = (flow(100.0, 3.0, 10.0, k.zu + eps, k.zd, k.vu, k.iflag).q -
                           flow(100.0, 3.0, 10.0, k.zu - eps, k.zd, k.vu, k.iflag).q) / (2 * eps);
        const double dd = (flow(100.0, 3.0, 10.0, k.zu, k.zd + eps, k.vu, k.iflag).q -
                           flow(100.0, 3.0, 10.0, k.zu, k.zd - eps, k.vu, k.iflag).q) / (2 * eps);
        EXPECT_NEAR(f.dzu, 2.0 * du, 1e-6 * std::abs(f.dzu));
        EXPECT_NEAR(f.dzd, 2.0 * dd, 1e-6 * std::abs(f.dzu));
    }
}

// Energy heads below 0.01: q uses the true head, the 0.5/head term of the
// derivative uses 0.01 (single precision).  With the water surface exactly
// on the crest and energy above it, q is 0 and so is the derivative.
TEST_F(WeirTest, SmallHeadsKeepDerivativesFinite) {
    const Flow f = flow(100.0, 3.0, 10.0, 100.004, 99.0, 0.0, 0);
    const double h = 100.004 - 100.0;
    EXPECT_NEAR(f.q, 30.0 * h * std::sqrt(h), 1e-12);
    EXPECT_NEAR(f.dzu, 2.0 * f.q * (1.0 / h + 0.5 / static_cast<double>(0.01f)), 1e-9);

    const Flow on_crest = flow(100.0, 3.0, 10.0, 100.0, 99.0, 2.0, 0);
    EXPECT_EQ(on_crest.q, 0.0);
    EXPECT_EQ(on_crest.dzu, 0.0);
    EXPECT_EQ(on_crest.dzd, 0.0);
}

// weir_z returns the water surface at which weir_q (still approach) passes
// the discharge, free or submerged.
TEST_F(WeirTest, WeirZInvertsWeirQ) {
    struct Case {
        const char* name;
        double zd, q;
        int iflag;
    };
    const Case cases[] = {
        {"free, low tailwater", 98.0, 150.0, 0},
        {"free, tailwater below 2/3 of the head", 101.0, 400.0, 0},
        {"submerged", 103.0, 60.0, 0},
        {"submerged, deep tailwater", 110.0, 250.0, 0},
        {"lateral under a deep tailwater", 104.0, 150.0, 1},
    };
    const auto reports = errors().size();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double zu = -1.0;
        weir_z(100.0, 3.0, 10.0, zu, k.zd, 0.0, k.q, k.iflag);
        const Flow f = flow(100.0, 3.0, 10.0, zu, k.zd, 0.0, k.iflag);
        // 1e-4 in the water surface, through the rating's slope.
        EXPECT_NEAR(f.q, k.q, 1e-4 * f.dzu);
    }
    EXPECT_EQ(errors().size(), reports);  // no warning

    double zu = -1.0;
    weir_z(100.0, 3.0, 10.0, zu, 97.0, 0.0, 5e-11, 0);
    EXPECT_EQ(zu, 97.0);
}

// At an elevation of 1e12 neighbouring doubles are 1.2e-4 apart, so the
// averaged updates stall one spacing from the answer: the warning, and the
// last estimate.
TEST_F(WeirTest, WeirZWarnsWhenTheIterationStalls) {
    const double zd = 1e12, q = 3.59e12, k = 1.5 * std::sqrt(3.0);
    double zu = -1.0;
    weir_z(0.0, 1.0, 1.0, zu, zd, 0.0, q, 0);
    EXPECT_NEAR(zu, zd + (3.59 / k) * (3.59 / k), 1e-3);
    const auto err = errors();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "ERROR in: weir: wse did not converge");
}

// The discharge is continuous across every boundary of the law: the
// submergence limit 2/3 (where the unscaled submerged form dropped the flow
// by 61.5 %), the tailwater reaching the water surface and then the
// approach energy (where the flow fell to 0 from a finite value), and the
// water surface reaching the crest (where an approach velocity gave a
// negative discharge).  Sweeps of a million steps: a continuous law moves
// by well under 1 % of its largest value from one step to the next.
TEST_F(WeirTest, DischargeIsContinuousAcrossEveryRegime) {
    struct Case {
        const char* name;
        bool tailwater;  // sweep zd at the fixed zu; else zu at the fixed zd
        double fixed, vu;
        int iflag;
        double from, to;
    };
    const double zc = 100.0;
    const Case cases[] = {
        {"tailwater, still approach", true, 102.0, 0.0, 0, 98.0, 102.5},
        {"tailwater, approach velocity", true, 102.0, 4.0, 0, 98.0, 102.5},
        {"tailwater, shallow head, fast approach", true, 100.3, 6.0, 0, 99.0, 101.0},
        {"tailwater, lateral weir", true, 102.0, 4.0, 1, 98.0, 104.0},
        {"headwater over a low tailwater, approach velocity", false, 98.0, 5.0, 0, 99.0, 103.0},
        {"headwater over a submerging tailwater", false, 101.5, 0.0, 0, 99.0, 104.0},
        {"headwater over a submerging tailwater, approach velocity", false, 101.5, 3.0, 0, 99.0, 104.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto q = [&](double x) {
            return k.tailwater ? flow(zc, 3.0, 10.0, k.fixed, x, k.vu, k.iflag).q
                               : flow(zc, 3.0, 10.0, x, k.fixed, k.vu, k.iflag).q;
        };
        const zephra_test::SweepResult r = zephra_test::sweep(q, k.from, k.to, 1000000);
        ASSERT_GT(r.largest_q, 1.0);
        EXPECT_LT(r.largest_step, 0.005 * r.largest_q) << "at " << r.at;
        EXPECT_GE(r.smallest_q, 0.0);
    }
}

TEST_F(WeirTest, AllocatesNothing) {
    double q = 0, d1 = 0, d2 = 0, zu = 0;
    const long before = zephra_test::allocation_count();
    weir_q(100.0, 3.0, 10.0, 102.0, 101.8, 1.0, 0.0, q, d1, d2, 0);
    weir_z(100.0, 3.0, 10.0, zu, 103.0, 0.0, 60.0, 0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
