// Dam breach: outlet and breach outflow, the start of the breach, its growth
// by rate and by erosion (bed load, excess shear, headcut, inner zone), and
// the errors for unknown switches.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "common/run_files.hpp"
#include "hydraulics/dam_break.hpp"
#include "sweep.hpp"

namespace {

using zephra::dam_break;
using zephra::state;

struct Flow {
    double q, du, dd;
};

class DamBreakTest : public zephra_test::RunFilesFixture {
protected:
    DamBreakTest() : RunFilesFixture("dam", Files::errors) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        auto& s = state();  // English units
        s.l_si_units = false;
        s.grav = 32.2;
        s.sqrt2g = std::sqrt(2.0 * s.grav);
        s.manning_k = 1.486;
        s.gamma_w = 62.4269;
        s.conc_max = 0.15;
        s.sg = 2.65;
        s.d_cohesive_max = 0.0625e-3 / 0.3048;

        // Other outlets: 50 at 80, 150 at 100, 250 at 110; the crest (100)
        // opens to an overflow section 200 wide at 110.
        xtab.allocate(4);
        ytab.allocate(4);
        ytab2.allocate(4);
        const double rows[3][3] = {{80.0, 50.0, 0.0}, {100.0, 150.0, 0.0}, {110.0, 250.0, 200.0}};
        for (int k = 1; k <= 3; ++k) {
            xtab(k) = rows[k - 1][0];
            ytab(k) = rows[k - 1][1];
            ytab2(k) = rows[k - 1][2];
        }
        npts = 3;

        // Final breach 60 wide at 80 from a crest at 100, side slopes 1 and
        // 2, Cd 0.5, no trigger, linear growth; state as the reader leaves it.
        const double slots[11] = {0, 60.0, 80.0, 100.0, 1.0, 2.0, 0.5, 0.0, 0.0, 0.0, 1.0};
        for (int k = 1; k <= 10; ++k) coef(k) = slots[k];
        coef(11) = 1.0;
        coef(42) = -1.0;
        coef(45) = 100.0;
    }
    // Erosion parameters: crest 10 wide, faces 3:1, n 0.03, 2 mm grains.
    void erosion_setup() {
        coef(4) = coef(5) = 1.0;
        coef(7) = 3.0;  // starts at the first call (t > -1)
        coef(8) = -1.0;
        coef(10) = 3.0;
        coef(12) = 10.0;
        coef(13) = 3.0;
        coef(14) = 3.0;
        coef(15) = 0.03;
        coef(19) = 2.0;
    }
    void breaching(double B, double zb) {
        coef(42) = 1.0;
        coef(43) = 0.0;
        coef(44) = B;
        coef(45) = zb;
    }

    Flow call(double zu, double Au, double Tu, double zd, double Ad, double Td, double dt = 0.1,
              double t = 0.0) {
        Flow f{-1.0, -1.0, -1.0};
        dam_break(coef, xtab, ytab, ytab2, npts, zu, Au, Tu, zd, Ad, Td, f.q, f.du, f.dd, dt, t, 0,
                  false);
        return f;
    }
    // The usual reservoir: far above a wide tailwater.
    Flow call_high(double t = 0.0, double dt = 0.1) {
        return call(102.0, 1e5, 2000.0, 90.0, 1e4, 500.0, dt, t);
    }

    std::string error_file() { return file_text("t_ERR.DAT"); }

    zephra::FFixed<double, 180> coef{};
    zephra::FArray<double, 1> xtab, ytab, ytab2;
    int npts = 0;
};

// Outflow = outlet table + crest overflow + breach, by the weir form
// Cd (2/3) sqrt(2g) A^1.5 / sqrt(T) of each part or the submerged form
// sqrt(2g) A sqrt(zu - zd) cs when that is smaller.  Breach 10 wide at 95
// (m = 1.5), 25 wide at the crest (100): at zu = 102 the notch holds 87.5
// below the crest and its column of 25 x 2 above it; the crest section (40
// at 102) lies within that column, so A = 137.5 and the notch's part alone
// flows as a weir of top width 25.
TEST_F(DamBreakTest, OutflowMatchesWeirAndSubmergedForms) {
    struct Case {
        const char* what;
        bool open;  // breach open (B 10, zb 95)
        double zu, Au, Tu, zd, Ad, Td;
        Flow expected;
    };
    const Case cases[] = {
        // 170 + 0.5 (2/3) 8.02496 137.5^1.5 / sqrt(25)
        {"weir form", true, 102.0, 1e5, 60.0, 90.0, 1e4, 50.0,
         {1032.592587623046, 4.0875420649533254, 0.0}},
        // cs = 1 / sqrt(2 - (137.5/1000)^2 + (137.5/800)^2)
        {"submerged form", true, 102.0, 1000.0, 60.0, 101.5, 800.0, 50.0,
         {720.25505405335969, 12.005487526602673, -11.005101081067194}},
        {"submerged, cs held at 0.1", true, 102.0, 1000.0, 60.0, 101.5, 15.0, 50.0,
         {254.13157305242885, 1.9767702080977969, -1.6826314610485769}},
        {"submerged, cs held at 0.99", true, 102.0, 137.5, 60.0, 101.5, 1e6, 50.0,
         {942.44190922359985, 16.785871380265416, -15.448838184471997}},
        // Not breached: outlet 170 plus the crest section alone (A 40).
        {"crest only", false, 102.0, 1e5, 60.0, 90.0, 1e4, 50.0,
         {276.9994807879407, 2.841653686365269, 0.0}},
        // 2 above the top row (110): outlet 250 held, and the crest section
        // keeps the top row's width, A = 1000 + 200 x 2, T 200 (it stopped
        // at A 1000, passing 6231.5 at any height).
        {"crest above the table's top row", false, 112.0, 1e5, 60.0, 90.0, 1e4, 50.0,
         {10158.29058022736, 35.38675207224057, 0.0}},
        // Below the crest: outlet 125; a narrow upstream section takes 1.0
        // as the outlet's derivative.
        {"outlet only, narrow upstream", false, 95.0, 1e5, 0.0005, 90.0, 1e4, 50.0,
         {125.0, 1.0, 0.0}},
        {"no head across the dam", true, 102.0, 1e5, 60.0, 102.0, 1e4, 50.0,
         {170.0, 10.0 / 60.0, 0.0}},
        // A dry section on either side has no top width: its slope is 0.
        // Dry below, cs is held at 0.1 and the submerged form carries less.
        {"dry tailwater section", true, 102.0, 1e5, 60.0, 90.0, 0.0, 0.0,
         {552.24010778566912, 2.2853965570443879, 0.0}},
        {"no upstream top width", true, 102.0, 1e5, 0.0, 90.0, 1e4, 50.0,
         {1032.592587623046, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coef(11) = 1e6;  // growth too slow to matter
        coef(42) = -1.0;
        coef(44) = 0.0;
        coef(45) = 100.0;
        if (c.open) breaching(10.0, 95.0);
        const Flow f = call(c.zu, c.Au, c.Tu, c.zd, c.Ad, c.Td);
        EXPECT_NEAR(f.q, c.expected.q, 1e-11 * c.expected.q);
        EXPECT_NEAR(f.du, c.expected.du, 1e-9 * std::abs(c.expected.du));
        EXPECT_NEAR(f.dd, c.expected.dd, 1e-11 * std::abs(c.expected.dd));
    }
}

// An embankment whose top (100) is a crest 300 wide, breached 40 wide at 95
// with side slopes of 1.5: as the headwater rises through the crest's
// level, the crest starts to overflow beside the breach and the outflow
// grows without a jump (the whole section taken as one weir of top width
// 300 made it fall by a third, and the breach's part above the crest was
// counted twice).  Also a breach that has just started, without depth yet,
// passes what the intact dam passed.
TEST_F(DamBreakTest, OutflowIsContinuousAndGrowsWithTheHeadwater) {
    npts = 2;
    xtab(1) = 100.0, ytab(1) = 0.0, ytab2(1) = 300.0;
    xtab(2) = 110.0, ytab(2) = 0.0, ytab2(2) = 300.0;
    coef(11) = 1e6;  // growth too slow to matter
    const zephra::FFixed<double, 180> intact = coef;
    struct Case {
        const char* name;
        double B, zb, m;
    };
    const Case cases[] = {
        {"deep breach", 40.0, 95.0, 1.5},
        {"deep breach with vertical sides", 40.0, 95.0, 0.0},
        {"shallow breach", 10.0, 99.5, 2.0},
        {"breach just started", 0.0, 100.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto q = [&](double zu) {
            coef = intact;
            coef(4) = coef(5) = c.m;
            breaching(c.B, c.zb);
            return call(zu, 1e6, 2000.0, 90.0, 1e4, 500.0).q;
        };
        const zephra_test::SweepResult r = zephra_test::sweep(q, 96.0, 103.0, 200000);
        EXPECT_LT(r.largest_step, 0.002 * r.largest_q) << "at " << r.at;
        double prev = q(96.0);
        for (double zu = 96.01; zu < 103.0; zu += 0.01) {
            const double v = q(zu);
            EXPECT_GE(v, prev) << zu;
            prev = v;
        }
    }
    // Onset: the breach that has started at the top of the embankment, with
    // no width yet, passes exactly the intact dam's crest overflow.
    for (const double zu : {100.5, 102.0}) {
        coef = intact;
        const double closed = call(zu, 1e6, 2000.0, 90.0, 1e4, 500.0).q;
        coef = intact;
        breaching(0.0, 100.0);
        EXPECT_EQ(call(zu, 1e6, 2000.0, 90.0, 1e4, 500.0).q, closed) << zu;
    }
    // A rectangular breach below the crest flows as a weir of fixed width,
    // whose derivative is exact: 1.5 Q / A per unit of height, per unit of
    // upstream area through the top width.
    coef = intact;
    coef(4) = coef(5) = 0.0;
    breaching(40.0, 95.0);
    const zephra::FFixed<double, 180> rect = coef;
    const double Tu = 2000.0, dz = 1e-6;
    const auto at = [&](double zu) {
        coef = rect;
        return call(zu, 1e6, Tu, 90.0, 1e4, 500.0);
    };
    const Flow f = at(98.0);
    EXPECT_NEAR(f.du, (at(98.0 + dz).q - at(98.0 - dz).q) / (2 * dz * Tu), 1e-6 * f.du);
}

// The trigger of each mechanism, for a reservoir held at 102 (crest
// overflow 107 over a width of 40: unit discharge 2.67) in steps of 0.25 h
// from t = 0.  Also: below its trigger a breach never starts, and the timer
// keeps its time when the trigger lapses.
TEST_F(DamBreakTest, BreachStartsOnlyWhenItsTriggerHolds) {
    struct Case {
        const char* what;
        int mechanism;
        double value, duration;
        std::vector<double> zu;  // water surface of each call
        int start_call;          // 0: never
    };
    const Case cases[] = {
        {"no mechanism", 0, 0.0, 0.0, std::vector<double>(8, 102.0), 0},
        {"stage: duration reached", 1, 101.0, 0.5, std::vector<double>(8, 102.0), 3},
        {"stage: below the trigger", 1, 103.0, 0.0, std::vector<double>(8, 102.0), 0},
        {"stage: timer kept while below", 1, 101.0, 0.5, {102.0, 102.0, 99.0, 99.0, 102.0}, 5},
        {"unit discharge: duration exceeded", 2, 2.0, 0.5, std::vector<double>(8, 102.0), 4},
        {"unit discharge: below the trigger", 2, 3.0, 0.0, std::vector<double>(8, 102.0), 0},
        {"time", 3, 0.6, 0.0, std::vector<double>(8, 102.0), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coef(7) = c.mechanism;
        coef(8) = c.value;
        coef(9) = c.duration;
        coef(41) = 0.0;
        coef(42) = -1.0;
        coef(43) = 0.0;
        coef(44) = 0.0;
        coef(45) = 100.0;
        int started = 0;
        for (std::size_t k = 0; k < c.zu.size(); ++k) {
            const double t = 0.25 * static_cast<double>(k);
            call(c.zu[k], 1e5, 2000.0, 90.0, 1e4, 500.0, 0.25, t);
            if (started == 0 && coef(42) > 0.0) {
                started = static_cast<int>(k) + 1;
                EXPECT_EQ(coef(43), t);
            }
        }
        EXPECT_EQ(started, c.start_call);
    }
}

// Growth by rate from a start at t = 0 in steps of 0.25 h with Tf = 1 h:
// linear growth shows a full step in the starting call and holds at Bf, zf;
// the sine follows the time since the start.  The outflow of a call uses
// the breach of the call before.
TEST_F(DamBreakTest, BreachGrowsByRateOverTime) {
    const double s1 = 0.3826834323650898, s2 = 0.7071067811865476, s3 = 0.9238795325112867;
    struct Case {
        const char* what;
        int rate_type;
        std::vector<double> B, zb;  // after each call
    };
    const Case cases[] = {
        {"linear", 1, {15.0, 30.0, 45.0, 60.0, 60.0, 60.0}, {95.0, 90.0, 85.0, 80.0, 80.0, 80.0}},
        {"sine", 2, {0.0, 60 * s1, 60 * s2, 60 * s3, 60.0, 60.0},
         {100.0, 100 - 20 * s1, 100 - 20 * s2, 100 - 20 * s3, 80.0, 80.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        coef(7) = 3.0;
        coef(8) = -1.0;
        coef(10) = c.rate_type;
        coef(42) = -1.0;
        coef(44) = 0.0;
        coef(45) = 100.0;
        double q_prev = 0.0;
        std::array<double, 2> given_prev{0.0, 100.0};
        for (std::size_t k = 0; k < c.B.size(); ++k) {
            SCOPED_TRACE("call " + std::to_string(k + 1));
            const std::array<double, 2> given{coef(44), coef(45)};
            const Flow f = call_high(0.25 * static_cast<double>(k), 0.25);
            EXPECT_NEAR(coef(44), c.B[k], 1e-12);
            EXPECT_NEAR(coef(45), c.zb[k], 1e-12);
            // The starting call still sees the closed dam (outlets and crest);
            // afterwards the outflow grows exactly when the breach it was
            // given has grown.  A breach that has started but not yet grown
            // (the sine's second call) passes what the closed dam passed.
            if (k == 0) {
                EXPECT_NEAR(f.q, 276.9994807879407, 1e-9);
            } else if (given != given_prev) {
                EXPECT_GT(f.q, q_prev);
            } else {
                EXPECT_EQ(f.q, q_prev);
            }
            q_prev = f.q;
            given_prev = given;
        }
    }
}

// Erosion from the crest overflow (reservoir at 102, tailwater at 90,
// steps of 0.1 h): bed load by the Meyer-Peter Mueller capacity, and excess
// shear with a headcut; state after each call (B, zb, X, Hh, De, Le).
TEST_F(DamBreakTest, ErosionGrowsTheBreach) {
    struct State {
        double q, B, zb, X, Hh, De, Le;
    };
    struct Case {
        const char* what;
        bool cohesive;
        std::vector<State> after;
    };
    const Case cases[] = {
        // The 2 mm grains enter the capacity in feet by the survey foot
        // (0.3048006 in single precision).
        {"bed load",
         false,
         {
             {276.99948078794068, 1.0979590186046388, 100, 0,
              0, -0.78425645521626419, 2.3527693656487925},
             {277.99531276495975, 2.2437193679033758, 100, 0,
              0, -1.6026567186526353, 4.8079701559579053},
             {279.10578150553931, 3.4437446457380192, 100, 0,
              0, -2.4598176459890295, 7.3794529379670886},
             // The eroded length passes the crest: the bottom goes down.
             {280.35566790879233, 4.7060582441802188, 99.098347414329098, 0,
              0, -3.3614702316599381, 10.084410694979814},
             {315.35080406401124, 6.4005855522984856, 97.887970745060599, 0,
              0, -4.5718469009284348, 13.715540702785304},
             {411.70650053828547, 9.2615217478691463, 95.844444856280518, 0,
              0, -6.6153727897085162, 19.846118369125548},
             {729.07860579233534, 16.117086076161559, 90.947613109821958, 0,
              0, -11.512204536167072, 34.536613608501213},
             // Held at the final breach.
             {2502.0611174309056, 51.296400206147922, 80, 0,
              0, -36.640286485514586, 109.92085945654375},
         }},
        {"excess shear with headcut",
         true,
         {
             {276.99948078794068, 0.26739350277635543, 100, 0.4755024605817571,
              0.15850082019391903, -0.19099536237859982, 0.57298608713579946},
             {277.23620337624237, 0.53520866543685486, 100, 0.95253597460097383,
              0.31751199153365794, -0.38229191039386023, 1.1468757311815807},
             {277.4769796107671, 0.8034523267339434, 100, 1.4614499067616245,
              0.48714996892054147, -0.57389452886903947, 1.7216835866071185},
             {277.72192188639821, 1.072131506964513, 100, 2.1331415342222328,
              0.71104717807407758, -0.7658082323020029, 2.2974246969060088},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 41; k <= 49; ++k) coef(k) = 0.0;
        coef(42) = -1.0;
        coef(45) = 100.0;
        erosion_setup();
        if (c.cohesive) {
            coef(16) = 1.0;
            coef(17) = 0.5;   // critical shear
            coef(18) = 2e-4;  // erodibility
            coef(20) = 1.0;   // headcut on
            coef(21) = 0.002;
            coef(22) = 0.5;
        }
        for (std::size_t k = 0; k < c.after.size(); ++k) {
            SCOPED_TRACE("call " + std::to_string(k + 1));
            const State& e = c.after[k];
            const Flow f = call_high(0.1 * static_cast<double>(k));
            const double got[7] = {f.q, coef(44), coef(45), coef(46), coef(47), coef(48), coef(49)};
            const double want[7] = {e.q, e.B, e.zb, e.X, e.Hh, e.De, e.Le};
            for (int j = 0; j < 7; ++j) {
                EXPECT_NEAR(got[j], want[j], 1e-9 * (1.0 + std::abs(want[j])));
            }
        }
    }
}

// The inner zone takes over the material once the eroded length passes
// (Wc - Wz)/2 = 3, and the headcut values once the headcut passes
// (sd - sz) H = 40.  The outer zone neither erodes (critical shear far
// above the flow's) nor cuts back (switch off); the inner zone does both.
TEST_F(DamBreakTest, InnerZoneTakesOverPastItsBoundary) {
    struct Case {
        const char* what;
        double Le, X;
        bool erodes, cuts;
    };
    const Case cases[] = {
        {"outer zone", 2.9, 39.0, false, false},
        {"eroded into the inner zone", 3.1, 39.0, true, false},
        {"headcut into the inner zone", 2.9, 41.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        erosion_setup();
        coef(16) = 1.0;   // outer: cohesive, critical shear out of reach
        coef(17) = 1e9;
        coef(18) = 1e-3;
        coef(23) = 4.0;   // inner zone 4 wide at the top, slope 1
        coef(24) = 1.0;
        coef(26) = 0.03;  // inner: cohesive, erodible
        coef(27) = 1.0;
        coef(28) = 0.0;
        coef(29) = 1e-4;
        coef(31) = 1.0;   // inner headcut on, no threshold
        coef(32) = 1e-3;
        coef(33) = 0.0;
        breaching(5.0, 100.0);
        coef(46) = c.X;
        coef(47) = 0.0;
        coef(48) = -c.Le / 3.0;
        coef(49) = c.Le;
        call_high(1.0);
        EXPECT_EQ(coef(48) < -c.Le / 3.0 - 1e-12, c.erodes);
        EXPECT_EQ(coef(46) > c.X, c.cuts);
    }
}

// A step of the erosion path (bed load and headcut) allocates nothing.
TEST_F(DamBreakTest, ErosionStepAllocatesNothing) {
    erosion_setup();
    coef(20) = 1.0;
    coef(21) = 0.002;
    breaching(5.0, 100.0);
    const long before = zephra_test::allocation_count();
    call_high(1.0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
    EXPECT_GT(coef(44), 5.0);
}

// Without flow over the dam there is no erosion and no headcut advance.
TEST_F(DamBreakTest, NoFlowNoErosion) {
    erosion_setup();
    coef(16) = 1.0;  // cohesive, no critical shear: any flow would erode
    coef(18) = 1e-3;
    coef(20) = 1.0;  // headcut on, no threshold
    coef(21) = 1.0;
    breaching(5.0, 100.0);
    const Flow f = call(99.0, 1e5, 2000.0, 90.0, 1e4, 500.0);
    EXPECT_EQ(f.q, 50.0 + 100.0 * 19.0 / 20.0);  // outlets only
    EXPECT_EQ(coef(44), 5.0);
    EXPECT_EQ(coef(45), 100.0);
    EXPECT_EQ(coef(46), 0.0);
    EXPECT_EQ(coef(48), 0.0);
}

// A breach with no top width (no crest section, bottom width 0, vertical
// sides) carries no unit discharge: the erosion rate is 0, not a 0/0 that
// would spoil the breach state.
TEST_F(DamBreakTest, ZeroTopWidthErodesNothing) {
    erosion_setup();
    coef(4) = coef(5) = 0.0;
    for (int k = 1; k <= 3; ++k) ytab2(k) = 0.0;
    breaching(0.0, 100.0);
    const Flow f = call_high(1.0);
    EXPECT_EQ(f.q, 170.0);
    for (int k = 44; k <= 49; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        EXPECT_TRUE(std::isfinite(coef(k)));
    }
    EXPECT_EQ(coef(44), 0.0);
    EXPECT_EQ(coef(45), 100.0);
    EXPECT_EQ(coef(48), 0.0);
}

// Switches without a meaning end the run with their message and value.
TEST_F(DamBreakTest, UnknownSwitchesEndTheRun) {
    struct Case {
        const char* what;
        int slot;
        double value;
        bool breaching;
        const char* message;
    };
    const Case cases[] = {
        {"mechanism", 7, 4.0, false,
         " choosen breach mechanism is not functional, beach_mechanism =  "},
        {"rate type", 10, 5.0, true,
         " choosen breach rate type is not functional, breaching_rate_type =  "},
        {"cohesive flag", 16, 2.0, true,
         " choosen cohesive type is not functional, dam_cohesive_flag =  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        erosion_setup();
        coef(7) = 0.0;
        coef(42) = -1.0;
        if (c.breaching) breaching(5.0, 100.0);
        coef(c.slot) = c.value;
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(call_high(), zephra::RunTerminated);
        ::testing::internal::GetCapturedStdout();
        const std::string err = error_file();
        EXPECT_NE(err.find(std::string("ERROR in: dam_break: ") + c.message), std::string::npos)
            << err;
    }
}

}  // namespace
