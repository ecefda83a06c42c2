// Radial gate: discharge in its regimes, the opening from a series or the
// operating rule, and the search for the upstream water surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_counter.hpp"
#include "flow_input/input_fixture.hpp"
#include "hydraulics/hyd_fixture.hpp"
#include "hydraulics/radial_gate.hpp"
#include "sweep.hpp"

namespace {

using namespace zephra;

// The test gate: sill at 0, so water surfaces are heads above it.
constexpr double kGCoef = 0.7, kWd = 10.0, kT = 8.0, kExpT = 0.16, kExpO = 0.72,
                 kExpH = 0.62, kWCoef = 3.0;
const double kS2g = std::sqrt(2.0 * 32.2);

// Free orifice factor of the radial form at opening b.
double k_radial(double b) { return kS2g * kWd * kGCoef * std::pow(kT, kExpT) * std::pow(b, kExpO); }
double weir(double h) { return kWCoef * kWd * std::pow(h, 1.5); }

struct Flow {
    double q = -1.0, dzu = -1.0, dzd = -1.0;
};

class GateTest : public zephra_test::HydFixture {
protected:
    void SetUp() override {
        HydFixture::SetUp();
        state().sqrt2g = kS2g;
        const double items[] = {kGCoef, kWd, kT, 0.0, kExpT, kExpO, kExpH, kWCoef, 0.0, 0.0};
        for (int k = 1; k <= 10; ++k) coef(k) = items[k - 1];
        xtab.allocate(3);
        ytab.allocate(3);
        set_opening(2.0);
    }

    void set_opening(double b) {
        npts = 1;
        xtab(1) = 0.0;
        ytab(1) = b;
    }
    // Opens above 105 at 0.01 per minute, closes below 103 at 0.02, within
    // 0.5 to 4, from the initial opening init.
    void set_rule(double init = 2.0) {
        npts = 0;
        const double items[] = {105.0, 103.0, 0.01, 0.02, 4.0, 0.5, init};
        for (int k = 11; k <= 17; ++k) coef(k) = items[k - 11];
    }

    Flow eval(double zu, double zd, double vu = 0.0, double t = 1.0) {
        Flow f;
        gateRadial(coef, xtab, ytab, npts, zu, zd, vu, 0.0, t, f.q, f.dzu, f.dzd, 2);
        return f;
    }
    // Search mode: the upstream water surface for q; q must come back as is.
    double search(double q, double zd, double zu = 0.0, double vu = 0.0, double t = 1.0) {
        double qq = q, d1 = 0.0, d2 = 0.0;
        gateRadial(coef, xtab, ytab, npts, zu, zd, vu, 0.0, t, qq, d1, d2, 1);
        EXPECT_EQ(qq, q);
        return zu;
    }

    FFixed<double, 180> coef{};
    FArray<double, 1> xtab, ytab;
    int npts = 0;
};

// Each regime against its formula.  Derivatives are checked against central
// differences as ratio = returned / true: 1 where the returned derivative is
// exact (free orifice, the blend), 2 where it is doubled on purpose (weir,
// fully submerged orifice), 2/3 for the partly submerged orifice (slope
// 2*dp*K of q = K*(3(E - zd))^e, whose true slope is 3*dp*K); 0 skips the
// check (at a regime boundary).  The fully submerged orifice is the square
// root law scaled to meet the partly submerged one at the ratio 0.8:
// K (3 f)^e sqrt(E - zd) / sqrt(f), f = h (1 - 0.8) the fall there.
TEST_F(GateTest, RegimesFollowTheirFormulas) {
    struct Case {
        const char* name;
        double b;
        int lateral, form;
        double zu, zd, vu, q, ratio;
    };
    const double e4 = 6.0 + 16.0 / (2.0 * 32.2);
    const double r08 = 0.8f;  // single-precision 0.8
    const Case cases[] = {
        {"free orifice", 2.0, 0, 0, 6.0, 1.0, 0.0, k_radial(2.0) * std::pow(6.0, kExpH), 1.0},
        {"free orifice, approach velocity", 2.0, 0, 0, 6.0, 1.0, 4.0, k_radial(2.0) * std::pow(e4, kExpH), 1.0},
        {"free orifice, vertical gate", 2.0, 0, 1, 6.0, 1.0, 0.0, kS2g * kWd * kGCoef * 2.0 * std::pow(6.0, kExpH), 1.0},
        {"free orifice, tapered head", 0.004, 0, 0, 0.006, -1.0, 0.0,
         k_radial(0.004) * std::pow(0.006, kExpH) * std::pow(0.006 / static_cast<double>(0.01f), kExpH), 1.0},
        {"partly submerged orifice", 2.0, 0, 0, 6.0, 4.2, 0.0, k_radial(2.0) * std::pow(3.0 * (6.0 - 4.2), kExpH), 2.0 / 3.0},
        {"fully submerged orifice", 2.0, 0, 0, 6.0, 5.4, 0.0,
         k_radial(2.0) * std::pow(3.0 * 6.0 * (1.0 - r08), kExpH) * std::sqrt((6.0 - 5.4) / (6.0 * (1.0 - r08))),
         2.0},
        {"fully submerged, vertical gate", 2.0, 0, 1, 6.0, 5.4, 0.0,
         kS2g * kWd * kGCoef * 2.0 * std::pow(3.0 * 6.0 * (1.0 - r08), kExpH) *
             std::sqrt((6.0 - 5.4) / (6.0 * (1.0 - r08))),
         2.0},
        {"fully submerged, approach velocity", 2.0, 0, 0, 6.0, 5.4, 4.0,
         k_radial(2.0) * std::pow(3.0 * e4 * (1.0 - r08), kExpH) * std::sqrt((e4 - 5.4) / (e4 * (1.0 - r08))),
         2.0},
        {"fully submerged at ratio 0.8", 0.5, 0, 0, 1.0, r08, 0.0, k_radial(0.5) * std::pow(3.0 * (1.0 - r08), kExpH), 0.0},
        {"partly submerged just below ratio 0.8f", 0.5, 0, 0, 1.0, 0.8, 0.0,
         k_radial(0.5) * std::pow(3.0 * (1.0 - 0.8), kExpH), 0.0},
        {"lateral gate under a higher tailwater", 2.0, 1, 0, 6.0, 7.0, 0.0, k_radial(2.0) * std::pow(6.0, kExpH), 1.0},
        {"orifice at head 1.25 b", 2.0, 0, 0, 2.5, 0.0, 0.0, k_radial(2.0) * std::pow(2.5, kExpH), 0.0},
        {"weir", 2.0, 0, 0, 1.5, 0.0, 0.0, weir(1.5), 2.0},
        {"weir at head b", 2.0, 0, 0, 2.0, 0.0, 0.0, weir(2.0), 0.0},
        {"transition halfway", 2.0, 0, 0, 2.25, 0.0, 0.0,
         0.5 * weir(2.25) + 0.5 * k_radial(2.0) * std::pow(2.25, kExpH), 1.0},
    };
    const double eps = 1e-6;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_opening(k.b);
        coef(9) = k.lateral;
        coef(10) = k.form;
        const Flow f = eval(k.zu, k.zd, k.vu);
        EXPECT_NEAR(f.q, k.q, 1e-12 * k.q);
        if (k.ratio == 0.0) continue;
        const double du = (eval(k.zu + eps, k.zd, k.vu).q - eval(k.zu - eps, k.zd, k.vu).q) / (2 * eps);
        const double dd = (eval(k.zu, k.zd + eps, k.vu).q - eval(k.zu, k.zd - eps, k.vu).q) / (2 * eps);
        EXPECT_NEAR(f.dzu, k.ratio * du, 1e-6 * std::abs(f.dzu));
        EXPECT_NEAR(f.dzd, k.ratio * dd, 1e-6 * std::abs(f.dzu));
    }
}

// The two regimes the blend mixes, from their formulas (sill at 0, so water
// surfaces are heads above it), with the slopes as the gate returns them.
// Weir: q = WCoef Wd hu sqrt(H - sill), or submerged above a ratio of 2/3
// q = k WCoef Wd hd sqrt(H - zd), k = 1.5 sqrt(H / (hu/3 + hv)) meeting the
// free form at 2/3; H carries the velocity head hv of an inline gate only;
// both slopes doubled, the head under the root floored at 0.01.
Flow weir_regime(double zu, double zd, double vu, int lateral) {
    const double g = 32.2;
    const double cl = kWCoef * kWd;
    const double big_h = lateral == 0 ? zu + vu * vu / (2.0 * g) : zu;
    const double floor = static_cast<double>(0.01f);
    Flow f;
    if (lateral == 0 && zd / zu > 2.0 / 3.0) {
        const double hv = big_h - zu;
        const double k = 1.5 * std::sqrt(big_h / (zu / 3.0 + hv));
        const double dk = 0.5 * k * (1.0 / big_h - 1.0 / (3.0 * (zu / 3.0 + hv)));
        f.q = k * cl * zd * std::sqrt(big_h - zd);
        const double d = std::max(floor, big_h - zd);
        f.dzu = 2.0 * (0.5 * f.q / d + f.q * dk / k);
        f.dzd = 2.0 * (f.q / zd - 0.5 * f.q / d);
    } else {
        f.q = cl * zu * std::sqrt(big_h);
        f.dzu = 2.0 * f.q * (1.0 / zu + 0.5 / std::max(floor, big_h));
        f.dzd = 0.0;
    }
    return f;
}

// Orifice under the opening b: fully submerged from a ratio of 0.8f (the
// square root of the fall E - zd, scaled to meet the partly submerged form
// at 0.8f: K (3 f)^e sqrt(E - zd) / sqrt(f), f = E (1 - 0.8f)), partly from
// 2/3 (head 3 (E - zd)), free below; a lateral gate always free on the
// depth.  Head factor of the radial form T^ExpT b^ExpO, of the vertical
// form b.  Submerged slopes doubled.
Flow orifice_regime(double b, double zu, double zd, double vu, int lateral, int form) {
    const double g = 32.2;
    const double e = lateral == 0 ? zu + vu * vu / (2.0 * g) : zu;
    const double r = zd / e;
    const double gf = form == 0 ? std::pow(kT, kExpT) * std::pow(b, kExpO) : b;
    Flow f;
    if (lateral == 0 && r >= static_cast<double>(0.8f)) {
        // q = c fall^(ExpH - 0.5) sqrt(E - zd), c = K 3^ExpH.
        const double c = kS2g * kWd * kGCoef * gf * std::pow(3.0, kExpH);
        const double r08 = 1.0 - static_cast<double>(0.8f);
        const double fall = e * r08;
        const double root = std::sqrt(e - zd);
        f.q = c * std::pow(fall, kExpH - 0.5) * root;
        f.dzd = -2.0 * c * std::pow(fall, kExpH - 0.5) * 0.5 / root;
        f.dzu = 2.0 * c * (kExpH - 0.5) * std::pow(fall, kExpH - 1.5) * r08 * root - f.dzd;
    } else if (lateral == 0 && r >= 2.0 / 3.0) {
        const double k = kS2g * kWd * kGCoef * gf;
        const double hh = 3.0 * (e - zd);
        f.q = k * std::pow(hh, kExpH);
        f.dzu = 2.0 * k * kExpH * std::pow(hh, kExpH) / hh;
        f.dzd = -f.dzu;
    } else {
        const double k = kS2g * kWd * kGCoef * gf;
        f.q = k * std::pow(e, kExpH);
        f.dzu = k * kExpH * std::pow(e, kExpH) / e;
        f.dzd = 0.0;
    }
    return f;
}

// Gate settings and tailwaters under which the blend is taken: free flow
// (tailwater below the sill), an approach velocity (the blend weight
// follows the energy head), a partly and a fully submerged orifice under a
// submerged weir, a lateral gate under a higher tailwater, a vertical gate.
struct BlendSetting {
    const char* name;
    int lateral, form;
    double vu;
    double zd_ratio;  // tailwater over head; 0: below the sill (-1)
};
constexpr BlendSetting kBlendSettings[] = {
    {"free", 0, 0, 0.0, 0.0},
    {"approach velocity", 0, 0, 4.0, 0.0},
    {"partly submerged", 0, 0, 0.0, 0.7},
    {"fully submerged, approach velocity", 0, 0, 3.0, 0.85},
    {"lateral, higher tailwater", 1, 0, 2.0, 1.2},
    {"vertical gate, partly submerged", 0, 1, 0.0, 0.72},
};

// Between heads b and 1.25 b the gate blends the weir and the orifice
// linearly in the head above the sill, w = (h - b) / (0.25 b); its slopes
// are those of the blended discharge, the weight's own slope included
// (checked against central differences).  Checked at weights across the
// range, not only halfway, and a little outside it, where one regime alone
// holds with its own slopes.
TEST_F(GateTest, BlendOfWeirAndOrificeAcrossTheTransition) {
    const double b = 2.0, g = 32.2;
    for (const BlendSetting& s : kBlendSettings) {
        coef(9) = s.lateral;
        coef(10) = s.form;
        set_opening(b);
        for (const double w_target : {-0.4, -0.02, 0.05, 0.3, 0.5, 0.7, 0.95, 1.02, 1.1, 1.4}) {
            SCOPED_TRACE(::testing::Message() << s.name << ", weight " << w_target);
            const double vhead = s.lateral == 0 ? s.vu * s.vu / (2.0 * g) : 0.0;
            const double h = b * (1.0 + 0.25 * w_target);
            const double zu = h - vhead;
            const double zd = s.zd_ratio == 0.0 ? -1.0 : s.zd_ratio * h;
            const double w = std::clamp((zu + vhead - b) / (0.25 * b), 0.0, 1.0);
            ASSERT_NEAR(w, std::clamp(w_target, 0.0, 1.0), 1e-12);
            const Flow fw = weir_regime(zu, zd, s.vu, s.lateral);
            const Flow fo = orifice_regime(b, zu, zd, s.vu, s.lateral, s.form);
            const Flow f = eval(zu, zd, s.vu);
            EXPECT_NEAR(f.q, (1.0 - w) * fw.q + w * fo.q, 1e-12 * f.q);
            if (w == 0.0 || w == 1.0) {
                const Flow& pure = w == 0.0 ? fw : fo;
                EXPECT_NEAR(f.dzu, pure.dzu, 1e-12 * std::abs(f.dzu));
                EXPECT_NEAR(f.dzd, pure.dzd, 1e-12 * std::abs(f.dzu));
            } else {
                const double eps = 1e-6;
                const double du = (eval(zu + eps, zd, s.vu).q - eval(zu - eps, zd, s.vu).q) / (2 * eps);
                const double dd = (eval(zu, zd + eps, s.vu).q - eval(zu, zd - eps, s.vu).q) / (2 * eps);
                EXPECT_NEAR(f.dzu, du, 1e-6 * std::abs(du));
                EXPECT_NEAR(f.dzd, dd, 1e-6 * std::abs(du));
            }
            // The two regimes differ here, so the weight shows.
            EXPECT_GT(std::abs(fw.q - fo.q), 0.2 * f.q);
        }
    }
}

// The blend meets the pure regimes at its edges: of two neighbouring water
// surfaces (adjacent doubles) on either side of head b, the lower gets the
// weir (checked against its formula) and the upper the blend; on either side
// of 1.25 b, the lower the blend and the upper the orifice.  The discharge
// agrees across each edge to round-off (its slope does not: the weight's
// own slope starts at the edge).
TEST_F(GateTest, BlendIsContinuousAtBothEdges) {
    const double b = 2.0;
    for (const BlendSetting& s : kBlendSettings) {
        coef(9) = s.lateral;
        coef(10) = s.form;
        set_opening(b);
        // Head above the sill as the gate forms it (sill at 0).
        const auto head = [&](double zu) {
            return s.lateral == 0 ? zu + s.vu * s.vu / (2.0 * state().grav) : zu;
        };
        const auto tailwater = [&](double h) { return s.zd_ratio == 0.0 ? -1.0 : s.zd_ratio * h; };
        struct Edge {
            const char* name;
            double h;
            bool upper;  // the orifice starts at the edge itself
        };
        for (const Edge e : {Edge{"weir edge", b, false}, Edge{"orifice edge", 1.25 * b, true}}) {
            SCOPED_TRACE(::testing::Message() << s.name << ", " << e.name);
            // The first water surface above the edge's side: h > b at the
            // weir edge, h >= 1.25 b at the orifice edge.
            const auto above = [&](double zu) { return e.upper ? head(zu) >= e.h : head(zu) > e.h; };
            double zu = e.h - (head(e.h) - e.h);
            while (above(zu)) zu = std::nextafter(zu, -1e300);
            while (!above(zu)) zu = std::nextafter(zu, 1e300);
            const double zu_below = std::nextafter(zu, -1e300);
            const double zd = tailwater(e.h);
            const Flow lo = eval(zu_below, zd, s.vu);
            const Flow hi = eval(zu, zd, s.vu);
            // The pure regime on the outer side, from its formula.
            const Flow pure = e.upper ? orifice_regime(b, zu, zd, s.vu, s.lateral, s.form)
                                      : weir_regime(zu_below, zd, s.vu, s.lateral);
            const Flow& outer = e.upper ? hi : lo;
            EXPECT_NEAR(outer.q, pure.q, 1e-12 * pure.q);
            EXPECT_NEAR(outer.dzu, pure.dzu, 1e-12 * std::abs(pure.dzu));
            EXPECT_NEAR(outer.dzd, pure.dzd, 1e-12 * std::abs(pure.dzu));
            // Across the edge.
            EXPECT_NEAR(hi.q, lo.q, 1e-13 * lo.q);
        }
    }
}

// The discharge is continuous across every boundary of the gate's law: the
// orifice's submergence limits 2/3 and 0.8 (where the fully submerged form
// dropped the flow by 36-71 %), the weir regime's limit 2/3, the blend's
// edges, the tailwater reaching the approach energy, for the radial and
// the vertical form and several openings.  Sweeps of a million steps: a
// continuous law moves by well under 1 % of its largest value per step.
TEST_F(GateTest, DischargeIsContinuousAcrossEveryRegime) {
    struct Case {
        const char* name;
        int form;
        double b, vu;
        bool tailwater;  // sweep zd at zu = fixed; else zu at zd = fixed
        double fixed, from, to;
    };
    const Case cases[] = {
        {"orifice, radial, tailwater", 0, 2.0, 0.0, true, 6.0, -1.0, 6.5},
        {"orifice, radial, approach velocity, tailwater", 0, 2.0, 4.0, true, 6.0, -1.0, 6.5},
        {"orifice, vertical, tailwater", 1, 2.0, 0.0, true, 6.0, -1.0, 6.5},
        {"orifice, small radial opening, tailwater", 0, 0.3, 0.0, true, 6.0, -1.0, 6.5},
        {"orifice, wide vertical opening, tailwater", 1, 4.0, 2.0, true, 9.0, -1.0, 9.5},
        {"weir regime, tailwater", 0, 2.0, 0.0, true, 1.5, -1.0, 2.0},
        {"weir regime, approach velocity, tailwater", 0, 2.0, 3.0, true, 1.5, -1.0, 2.0},
        {"headwater through every regime, free", 0, 2.0, 0.0, false, -1.0, -0.5, 8.0},
        {"headwater through every regime, submerged", 0, 2.0, 0.0, false, 1.6, 1.0, 8.0},
        {"headwater, vertical gate, submerged", 1, 2.0, 2.0, false, 1.6, 1.0, 8.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        coef(9) = 0;
        coef(10) = k.form;
        set_opening(k.b);
        const auto q = [&](double x) {
            const Flow f = k.tailwater ? eval(k.fixed, x, k.vu) : eval(x, k.fixed, k.vu);
            return f.q;
        };
        const zephra_test::SweepResult r = zephra_test::sweep(q, k.from, k.to, 1000000);
        ASSERT_GT(r.largest_q, 1.0);
        EXPECT_LT(r.largest_step, 0.005 * r.largest_q) << "at " << r.at;
        EXPECT_GE(r.smallest_q, 0.0);
    }
}

TEST_F(GateTest, NoFlowAndClosedGate) {
    struct Case {
        const char* name;
        int lateral;
        double zu, zd;
    };
    const Case cases[] = {
        {"inline, level water", 0, 3.0, 3.0},
        {"inline, below the sill", 0, -0.5, -1.0},
        {"lateral, below the sill", 1, -0.5, -1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        coef(9) = k.lateral;
        const Flow f = eval(k.zu, k.zd);
        EXPECT_EQ(f.q, 1e-10);
        EXPECT_EQ(f.dzu, 99999.0);
        EXPECT_EQ(f.dzd, -99999.0);
    }

    // Closed gate: any head is orifice flow through a zero opening.
    coef(9) = 0;
    set_opening(0.0);
    const Flow f = eval(3.0, 0.0);
    EXPECT_EQ(f.q, 0.0);
    EXPECT_EQ(f.dzu, 0.0);

    // Below 1e-4 of head the head term is the head itself with slope 1,
    // taken as a fully submerged orifice (slopes doubled).
    set_opening(0.00005);
    const Flow tiny = eval(0.00008, -1.0);
    const double k = kS2g * kWd * 0.00005 * kGCoef;
    EXPECT_NEAR(tiny.q, 0.00008 * k, 1e-15);
    EXPECT_NEAR(tiny.dzu, 2.0 * k, 1e-12);
    EXPECT_NEAR(tiny.dzd, -2.0 * k, 1e-12);
}

// A derivative whose formula divides by a zero head is 0, not NaN: the
// weir regime with the water surface on the sill (energy above it from the
// approach velocity), and an orifice without fall.
TEST_F(GateTest, ZeroHeadDerivativesAreZero) {
    const Flow on_sill = eval(0.0, -1.0, 2.0);
    EXPECT_EQ(on_sill.q, 0.0);
    EXPECT_EQ(on_sill.dzu, 0.0);
    EXPECT_EQ(on_sill.dzd, 0.0);

    Flow f;
    gate_q(coef, 2.0, 3.0, 3.0, 0.0, f.q, f.dzu, f.dzd);
    EXPECT_EQ(f.q, 0.0);
    EXPECT_EQ(f.dzu, 0.0);
    EXPECT_EQ(f.dzd, 0.0);
}

// Series opening, linear in time and held at the ends; every evaluation
// leaves opening, water surface and time in slots 21 to 23.
TEST_F(GateTest, OpeningSeriesAndStoredState) {
    npts = 3;
    const double tx[] = {1.0, 3.0, 5.0}, ty[] = {1.0, 2.0, 1.5};
    for (int k = 1; k <= 3; ++k) xtab(k) = tx[k - 1], ytab(k) = ty[k - 1];
    const double t[] = {0.0, 2.0, 4.0, 6.0}, b[] = {1.0, 1.5, 1.75, 1.5};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(t[k]);
        const Flow f = eval(6.0, 1.0, 0.0, t[k]);
        EXPECT_NEAR(f.q, k_radial(b[k]) * std::pow(6.0, kExpH), 1e-12 * f.q);
        EXPECT_EQ(coef(21), b[k]);
        EXPECT_EQ(coef(22), 6.0);
        EXPECT_EQ(coef(23), t[k]);
    }
}

// The rule integrates the opening over successive evaluations: it moves
// only while the water on entry is strictly outside [103, 105], at its
// rates, within [0.5, 4].  The search-mode call uses the water surface it
// is given on entry.
TEST_F(GateTest, OperatingRuleOverTime) {
    set_rule();
    struct Step {
        double t, zu;
        int mode;
        double b;
    };
    const Step steps[] = {
        {0.0, 106.0, 2, 2.0},  {0.5, 106.0, 2, 2.3}, {1.0, 104.0, 2, 2.3},
        {1.5, 105.0, 2, 2.3},  {2.0, 102.0, 2, 1.7}, {3.0, 103.0, 2, 1.7},
        {4.0, 102.0, 2, 0.5},  {4.5, 102.0, 2, 0.5}, {5.0, 110.0, 1, 0.8},
        {20.0, 110.0, 2, 4.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        if (s.mode == 2) {
            eval(s.zu, 100.0, 0.0, s.t);
            EXPECT_EQ(coef(22), s.zu);
        } else {
            EXPECT_LT(search(100.0, 1.0, s.zu, 0.0, s.t), 50.0);
        }
        EXPECT_NEAR(coef(21), s.b, 1e-12);
        EXPECT_EQ(coef(23), s.t);
    }
}

// A rule's first evaluation starts from the initial opening at the run's
// start time, whenever the run starts and whenever that evaluation comes.
TEST_F(GateTest, RuleStartsFromTheInitialOpeningAtTheStartTime) {
    struct Case {
        const char* name;
        double t_start, t, zu, init, b;
    };
    const Case cases[] = {
        {"at hour 0", 0.0, 0.0, 106.0, 2.0, 2.0},
        {"initial opening bounded", 0.0, 0.0, 106.0, 5.0, 4.0},
        {"half an hour after hour 0", 0.0, 0.5, 106.0, 2.0, 2.3},
        {"at a later start", 24.0, 24.0, 106.0, 2.0, 2.0},
        {"before a later start", 24.0, 23.5, 106.0, 2.0, 2.0},
        {"an hour after a later start", 24.0, 25.0, 106.0, 2.0, 2.6},
        {"inside the band after a later start", 24.0, 25.0, 104.0, 2.0, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int s = 21; s <= 23; ++s) coef(s) = 0.0;
        set_rule(k.init);
        state().t_start = k.t_start;
        eval(k.zu, 100.0, 0.0, k.t);
        EXPECT_NEAR(coef(21), k.b, 1e-12);
    }
    // After an evaluation before the start, the rule runs from the start.
    for (int s = 21; s <= 23; ++s) coef(s) = 0.0;
    set_rule(2.0);
    eval(106.0, 100.0, 0.0, 23.5);
    eval(106.0, 100.0, 0.0, 24.5);
    EXPECT_NEAR(coef(21), 2.3, 1e-12);
}

// The search returns the water surface at which evaluation passes the
// target (root found here by bisection of the evaluation mode).
TEST_F(GateTest, SearchInvertsTheEvaluation) {
    struct Case {
        const char* name;
        double b, zd, q;
    };
    const Case cases[] = {
        {"weir", 2.0, 0.0, 50.0},
        {"transition", 2.0, -1.0, 100.0},
        {"free orifice", 2.0, -3.0, 300.0},
        {"small opening", 0.5, 0.0, 80.0},
    };
    const auto reports = errors().size();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_opening(k.b);
        double lo = 0.0, hi = 58.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (eval(mid, k.zd).q < k.q ? lo : hi) = mid;
        }
        const double zu = search(k.q, k.zd);
        EXPECT_NEAR(zu, lo, 1e-3);
        EXPECT_EQ(coef(22), zu);
    }
    EXPECT_EQ(errors().size(), reports);
}

// The search returns the water surface it tried last, with that trial's
// flow: within the bracket's tolerance (0.1 mm, here in feet) of the root,
// found by bisection of the evaluation, and with the evaluation's
// derivatives there.  The residual's tolerance follows the discharge: a
// discharge below 1e-4 over a narrow sill gets its head, a large one its
// water surface.  (The search used to move by one more step after the
// test that ended it, and to take any discharge below 1e-4 as passed: 5e-5
// stood 14.5 ft above the sill.)
TEST_F(GateTest, SearchReturnsTheWaterSurfaceItTested) {
    struct Case {
        const char* name;
        double b, wd, zd, q;
    };
    const Case cases[] = {
        {"weir", 2.0, kWd, 0.0, 50.0},
        {"transition", 2.0, kWd, -1.0, 100.0},
        {"free orifice", 2.0, kWd, -3.0, 300.0},
        {"submerged orifice", 2.0, kWd, 4.0, 120.0},
        {"large discharge", 2.0, kWd, -3.0, 3000.0},
        {"tiny discharge", 2.0, kWd, -1.0, 5e-5},
        {"tiny discharge, narrow sill", 2.0, 0.01, -1.0, 9e-5},
    };
    const double ft_tol = 1e-4 / 0.3048;
    const auto reports = errors().size();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_opening(k.b);
        coef(2) = k.wd;
        double lo = std::max(0.0, k.zd), hi = 200.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (eval(mid, k.zd).q < k.q ? lo : hi) = mid;
        }
        double q = k.q, dzu = 0.0, dzd = 0.0, zu = 0.0;
        gateRadial(coef, xtab, ytab, npts, zu, k.zd, 0.0, 0.0, 1.0, q, dzu, dzd, 1);
        EXPECT_NEAR(zu, lo, ft_tol);
        const Flow at = eval(zu, k.zd);
        EXPECT_EQ(dzu, at.dzu);
        EXPECT_EQ(dzd, at.dzd);
        EXPECT_EQ(coef(22), zu);
    }
    EXPECT_EQ(errors().size(), reports);
}

// With the approach velocity's head the gate can pass the discharge with
// the water at the tailwater already: the search returns that lowest water
// surface (it used to march up by 14.5 ft a trial, 870 ft in all, and
// warn).
TEST_F(GateTest, SearchStopsAtTheTailwaterWhenTheApproachPassesTheFlow) {
    set_opening(2.0);
    const double zd = 5.0, vu = 4.0;
    ASSERT_GT(eval(zd, zd, vu).q, 60.0);
    const auto reports = errors().size();
    double q = 60.0, dzu = 0.0, dzd = 0.0, zu = 0.0;
    gateRadial(coef, xtab, ytab, npts, zu, zd, vu, 0.0, 1.0, q, dzu, dzd, 1);
    EXPECT_EQ(zu, zd);
    EXPECT_EQ(errors().size(), reports);
}

// The search does not depend on the unit system: the same gate in feet and
// in metres gives the same water surface.  The gate (vertical, head
// exponent 0.5, weak orifice under a strong weir) passes 30 ft3/s at three
// water surfaces, so the search's first step, a length, decides which it
// finds; as a bare number it found the weir's in feet (1.0 ft) and the
// orifice's in metres (3.5 ft).  The first step is a quarter of the gate's
// height plus 50 m, in either unit.
TEST_F(GateTest, SearchIsTheSameInBothUnitSystems) {
    const double ft = 0.3048;
    struct Units {
        bool si;
        double len;  // the unit's length in feet
    };
    double zu_ft[2] = {0.0, 0.0};
    for (const Units u : {Units{false, 1.0}, Units{true, 1.0 / ft}}) {
        SCOPED_TRACE(u.si ? "SI" : "English");
        if (u.si) {
            zephra_test::si_units();
        } else {
            zephra_test::english_units();
        }
        state().sqrt2g = std::sqrt(2.0 * state().grav);
        const double l = 1.0 / u.len;  // feet to the run's unit
        const double items[] = {0.1, kWd * l, kT * l, 0.0, 0.0,
                                1.0, 0.5,     kWCoef * std::sqrt(l), 0.0, 1.0};
        for (int k = 1; k <= 10; ++k) coef(k) = items[k - 1];
        set_opening(2.0 * l);
        const double q = 30.0 * l * l * l;
        // Three roots: the weir's, one in the blend, the orifice's.
        int roots = 0;
        double prev = eval(0.0, -1.0 * l).q - q;
        for (int i = 1; i <= 4000; ++i) {
            const double r = eval(i * 0.001 * l, -1.0 * l).q - q;
            if ((r > 0.0) != (prev > 0.0)) ++roots;
            prev = r;
        }
        ASSERT_EQ(roots, 3);
        zu_ft[u.si] = search(q, -1.0 * l) / l;
    }
    // g of 9.81 m/s2 and 32.2 ft/s2 differ by 5e-4: the roots by 5e-4 of the head.
    EXPECT_NEAR(zu_ft[1], zu_ft[0], 1e-3 * zu_ft[0]);
}

// Asked for no flow, the water stands at the sill or the tailwater,
// whichever is higher.
TEST_F(GateTest, SearchForZeroFlowStopsAtSillOrTailwater) {
    struct Case {
        double zd, vu, zu;
    };
    const Case cases[] = {{-1.0, 0.0, 0.0}, {-1.0, 2.0, 0.0}, {2.5, 0.0, 2.5}, {2.5, 3.0, 2.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.zd);
        EXPECT_EQ(search(0.0, k.zd, 7.0, k.vu), k.zu);
        EXPECT_EQ(coef(22), k.zu);
    }
}

// A closed gate passes nothing at any height: 60 trials, a warning, and the
// last trial kept and stored.
TEST_F(GateTest, SearchWarnsWhenNothingPasses) {
    set_opening(0.0);
    const double zu = search(50.0, 0.0);
    EXPECT_GT(zu, 50.0);
    EXPECT_EQ(coef(22), zu);
    EXPECT_EQ(coef(21), 0.0);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back(), "ERROR in: gateRadial: steady flow wse did not converge");
}

TEST_F(GateTest, NegativeRowCountIsFatal) {
    npts = -1;
    const std::string screen = zephra_test::expect_stop([&] { eval(6.0, 1.0); });
    EXPECT_NE(screen.find("ERROR in: gateRadial: error in gate opening input"), std::string::npos);
}

TEST_F(GateTest, AllocatesNothing) {
    set_rule();
    const long before = zephra_test::allocation_count();
    eval(106.0, 100.0, 1.0, 0.5);
    search(100.0, 1.0, 106.0, 0.0, 1.0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
