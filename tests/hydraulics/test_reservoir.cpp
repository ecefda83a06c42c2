// Controlled outlet (maximum rating read backwards) and reservoir operation:
// seasonal release inside the bands, the pool limits, the outlet ratings,
// the drawdown limit, the fill-start time from forecast rows, and two
// reservoirs of one run keeping their own state.
#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.hpp"
#include "hydraulics/reservoir.hpp"
#include "model/cal_functions.hpp"

namespace {

using zephra::series_type;
namespace Slot = zephra::reservoir_slot;

constexpr int kRows = 8;
constexpr double kStep = 3600.0;  // one-hour step, seconds
constexpr double kAreaFull = 1e6;
constexpr double kLc = 100.0;

const int jd0 = zephra::julday(1, 1, 2021);

// Hours from the model start (1 January 2021, 00:00) to a date and hour.
double at(int month, int day, double hour = 0.0, int year = 2021) {
    return 24.0 * (zephra::julday(month, day, year) - jd0) + hour;
}

void allocate(series_type& s) {
    for (auto* c : {&s.xtab, &s.ytab, &s.ytab2, &s.ytab3, &s.ytab4}) c->allocate(kRows);
}

// Rows of up to five columns.
void set_rows(series_type& s, std::initializer_list<std::vector<double>> rows) {
    allocate(s);
    zephra::FArray<double, 1>* cols[] = {&s.xtab, &s.ytab, &s.ytab2, &s.ytab3, &s.ytab4};
    int n = 0;
    for (const auto& r : rows) {
        ++n;
        for (std::size_t c = 0; c < r.size(); ++c) (*cols[c])(n) = r[c];
    }
    s.npts = n;
}

// A type-12 river end.  Pool band 100 to 110; minimum release 199 + day of
// the year; maximum release 1000; inflow 700.  Outlet ratings R1 and R2 at
// the stage: linear from 0 at 90 by slope1 and slope2 per unit of stage.
struct Reservoir {
    series_type us, ds, ds2, ds3;

    explicit Reservoir(double rate, double slope1 = 1000.0, double slope2 = 0.0) {
        set_rows(us, {{0.0, 700.0}, {1e6, 700.0}});
        set_rows(ds, {{1.0, 100.0, 110.0, 200.0, 1000.0}, {366.0, 100.0, 110.0, 565.0, 1000.0}});
        ds.coef(Slot::rate) = rate;
        set_rows(ds2, {{90.0, 0.0, 0.0}, {120.0, 30.0 * slope1, 30.0 * slope2}});
        allocate(ds3);
    }

    struct Result {
        double q, dq_dAu, dq_dAd;
    };
    Result run(double t, double zu, double q0, double Tu = 50.0, double Au = kAreaFull,
               double qu = 0.0) {
        Result r{q0, -7.0, -7.0};
        zephra::reservoircalculation(jd0, t, kStep, us, ds, ds2, ds3, kLc, zu, Au, Tu, qu, r.q,
                                     r.dq_dAu, r.dq_dAd, 0);
        return r;
    }
    double fill() const { return ds.coef(Slot::fill); }
    bool hold() const { return ds.coef(Slot::hold) != 0.0; }
};

// ---------------------------------------------------------------------------
// Type 11: the schedule passes unless the maximum rating at the stage is
// smaller.  The rating holds discharges (xtab) against stages (ytab):
// 0 at 90, 500 at 100, 1500 at 110.

TEST(ControlledOutlet, ScheduleLimitedByMaximumRatingReadBackwards) {
    series_type ds, ds2;
    set_rows(ds, {{0.0, 100.0}, {10.0, 1000.0}});
    set_rows(ds2, {{0.0, 90.0}, {500.0, 100.0}, {1500.0, 110.0}});
    struct Case {
        const char* what;
        double t, z, b, qb, d1;
    } cases[] = {
        {"schedule below the curve", 5.0, 106.0, 20.0, 550.0, 0.0},
        {"capped on the lower limb", 5.0, 92.0, 20.0, 100.0, 50.0 / 20.0},
        {"capped on the upper limb", 10.0, 101.0, 40.0, 600.0, 100.0 / 40.0},
        {"capped, no top width", 10.0, 101.0, 0.001, 600.0, 1.0},
        {"stage above the curve", 20.0, 130.0, 20.0, 1000.0, 0.0},
        {"stage below the curve", 5.0, 85.0, 20.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double qb = -1.0, d1 = -1.0;
        zephra::controlled_outlet(c.t, ds, ds2, c.z, c.b, qb, d1);
        EXPECT_NEAR(qb, c.qb, 1e-9);
        EXPECT_NEAR(d1, c.d1, 1e-9);
    }
    // Without a maximum rating (D03 rows left out) the schedule passes
    // whatever the stage: it used to release nothing.
    ds2.npts = 0;
    for (const double z : {85.0, 101.0, 130.0}) {
        double qb = -1.0, d1 = -1.0;
        zephra::controlled_outlet(5.0, ds, ds2, z, 20.0, qb, d1);
        EXPECT_NEAR(qb, 550.0, 1e-9) << "stage " << z;
        EXPECT_EQ(d1, 0.0);
    }
    // A maximum rating of one row caps the release at its discharge,
    // whatever the stage.
    set_rows(ds2, {{300.0, 100.0}});
    for (const double z : {85.0, 101.0, 130.0}) {
        double qb = -1.0, d1 = -1.0;
        zephra::controlled_outlet(5.0, ds, ds2, z, 20.0, qb, d1);
        EXPECT_NEAR(qb, 300.0, 1e-9) << "stage " << z;
        EXPECT_EQ(d1, 0.0);
    }
}

// A schedule that opens with a jump releases the value after it from the
// jump's time on, as a jump at its later rows does; before it the first
// row holds.  The maximum rating (1100 at the stage 106) does not bind.
TEST(ControlledOutlet, AScheduleOpeningWithAJumpReleasesItFromItsTime) {
    series_type ds, ds2;
    set_rows(ds, {{2.0, 100.0}, {2.0, 400.0}, {10.0, 400.0}});
    set_rows(ds2, {{0.0, 90.0}, {500.0, 100.0}, {1500.0, 110.0}});
    for (const auto& [t, q] : {std::pair{1.5, 100.0}, {2.0, 400.0}, {6.0, 400.0}}) {
        double qb = -1.0, d1 = -1.0;
        zephra::controlled_outlet(t, ds, ds2, 106.0, 20.0, qb, d1);
        EXPECT_EQ(qb, q) << "at " << t << " h";
        EXPECT_EQ(d1, 0.0);
    }
}

// The schedule is read at the time given, with no slack: a jump, at its
// first rows or later, is released from its time on and not at a time
// short of it by less than 1e-6 h (as a sum of steps may fall short).
// Jumps at 2 h (100 to 400) and 6 h (400 to 700); the maximum rating (1100
// at the stage 106) does not bind.
TEST(ControlledOutlet, AJumpIsNotReleasedBeforeItsTime) {
    series_type ds, ds2;
    set_rows(ds, {{2.0, 100.0}, {2.0, 400.0}, {6.0, 400.0}, {6.0, 700.0}, {10.0, 700.0}});
    set_rows(ds2, {{0.0, 90.0}, {500.0, 100.0}, {1500.0, 110.0}});
    double sum = 0.0;  // 120 steps of 0.05 h: 5.999999999999987 h
    for (int k = 0; k < 120; ++k) sum += 0.05;
    ASSERT_LT(sum, 6.0);
    const std::pair<double, double> cases[] = {
        {2.0 - 5e-7, 100.0}, {2.0, 400.0}, {6.0 - 5e-7, 400.0}, {sum, 400.0}, {6.0, 700.0}};
    for (const auto& [t, q] : cases) {
        double qb = -1.0, d1 = -1.0;
        zephra::controlled_outlet(t, ds, ds2, 106.0, 20.0, qb, d1);
        EXPECT_EQ(qb, q) << "at " << t << " h";
    }
}

// ---------------------------------------------------------------------------
// Type 12 release by season and pool, from a fresh reservoir (ramp limit
// 100 per one-hour step; ratings that never bind).

TEST(ReservoirRelease, BySeasonAndPool) {
    struct Case {
        const char* what;
        int month, day;
        double zu, q0, q;
    } cases[] = {
        {"January in the band: hold at Qmin (day 15)", 1, 15, 105.0, 214.0, 214.0},
        {"January in the band: ramped down to Qmin", 1, 15, 105.0, 500.0, 400.0},
        {"August in the band: pass the inflow", 8, 10, 105.0, 700.0, 700.0},
        {"August in the band: ramped up to the inflow", 8, 10, 105.0, 550.0, 650.0},
        {"15 November passes the inflow", 11, 15, 105.0, 700.0, 700.0},
        {"16 November holds at Qmin (day 320)", 11, 16, 105.0, 519.0, 519.0},
        {"fill season without forecast: pass", 4, 10, 105.0, 700.0, 700.0},
        {"below the pool in August: Qmin (day 222)", 8, 10, 99.0, 421.0, 421.0},
        {"above the pool in January: Qmax", 1, 15, 111.0, 950.0, 1000.0},
        {"above the pool in August: Qmax, ramped", 8, 10, 112.0, 700.0, 800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservoir res(100.0);
        const auto r = res.run(at(c.month, c.day, 13.5), c.zu, c.q0);
        EXPECT_DOUBLE_EQ(r.q, c.q);
        EXPECT_EQ(r.dq_dAu, 0.0);  // between R2 and R1 + R2
        EXPECT_EQ(r.dq_dAd, 0.0);
    }
}

// The hold switch over a year, with the release in force carried from one
// call to the next; 1 March ends the winter hold.
TEST(ReservoirRelease, HoldSwitchOverTheYear) {
    Reservoir res(1e6);
    double q = 700.0;
    struct Step {
        int month, day;
        bool hold;
        double q;
    } steps[] = {
        {2, 28, true, 258.0}, {3, 1, false, 700.0}, {3, 2, false, 700.0},
        {6, 30, false, 700.0}, {7, 1, false, 700.0}, {12, 1, true, 534.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.month) + "/" + std::to_string(s.day));
        q = res.run(at(s.month, s.day, 6.0), 105.0, q).q;
        EXPECT_EQ(res.hold(), s.hold);
        EXPECT_DOUBLE_EQ(q, s.q);
        EXPECT_EQ(res.fill(), zephra::kNoFillTime);
    }
}

// The outlet ratings at the stage bound the release: R1 = 20 and R2 = 40
// per unit of stage above 90, so [600, 900] at 105 and [840, 1260] at 111.
// Outside the band the release keeps the rating slope (60 per unit of stage
// over the top width); inside it the derivative is 0.
TEST(ReservoirRelease, OutletRatingLimits) {
    struct Case {
        const char* what;
        int month, day;
        double zu, Tu, q, dq;
    } cases[] = {
        {"Qmin below R2: raised to R2", 1, 15, 105.0, 50.0, 600.0, 60.0 / 50.0},
        {"no top width: derivative 1", 1, 15, 105.0, 0.001, 600.0, 1.0},
        {"inflow between R2 and R1 + R2", 8, 10, 105.0, 50.0, 700.0, 0.0},
        {"Qmax between R2 and R1 + R2", 1, 15, 111.0, 50.0, 1000.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservoir res(1e6, 20.0, 40.0);
        const auto r = res.run(at(c.month, c.day), c.zu, 700.0, c.Tu);
        EXPECT_NEAR(r.q, c.q, 1e-9);
        EXPECT_NEAR(r.dq_dAu, c.dq, 1e-9);
    }
    // With a smaller maximum outlet the cap binds above the pool.
    Reservoir small(1e6, 10.0, 20.0);  // [420, 630] at 111
    const auto r = small.run(at(1, 15), 111.0, 700.0, 30.0);
    EXPECT_NEAR(r.q, 630.0, 1e-9);
    EXPECT_NEAR(r.dq_dAu, 30.0 / 30.0, 1e-9);
}

// Without outlet ratings (no DLB rows) the rules alone set the release:
// no floor at R2, no cap at R1 + R2, and the release does not follow the
// stage.  The ratings that would bind ([600, 900] at 105, [840, 1260] at
// 111 with slopes 20 and 40) are left out.
TEST(ReservoirRelease, WithoutOutletRatingsTheRulesAlone) {
    struct Case {
        const char* what;
        int month, day;
        double zu, rate, q0, q;
    } cases[] = {
        {"Qmin (day 15), not raised to R2", 1, 15, 105.0, 1e6, 700.0, 214.0},
        {"Qmax above the pool, not capped", 1, 15, 111.0, 1e6, 700.0, 1000.0},
        {"the inflow in August", 8, 10, 105.0, 1e6, 300.0, 700.0},
        {"ramped towards Qmax", 1, 15, 111.0, 50.0, 700.0, 750.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservoir res(c.rate, 20.0, 40.0);
        res.ds2.npts = 0;
        const auto r = res.run(at(c.month, c.day), c.zu, c.q0);
        EXPECT_NEAR(r.q, c.q, 1e-9);
        EXPECT_EQ(r.dq_dAu, 0.0);
        EXPECT_EQ(r.dq_dAd, 0.0);
    }
}

// The reach is not drawn below a flow area of 10 in one step, and the
// release never turns negative.
TEST(ReservoirRelease, DrawdownLimit) {
    Reservoir res(1e6);
    // Area 10.36 with qu 600: at most 600 + 0.36 * 100 / 3600 = 600.01.
    EXPECT_NEAR(res.run(at(8, 10), 105.0, 700.0, 50.0, 10.36, 600.0).q, 600.01, 1e-9);
    // Area below 10 with nothing flowing in: 0.
    EXPECT_EQ(res.run(at(8, 10), 105.0, 700.0, 50.0, 5.0, 0.0).q, 0.0);
}

// ---------------------------------------------------------------------------
// Fill-start time.  Inflow 3 volume units per one-hour step (36.3 ft3/s is
// one acre-foot per hour times 3); minimum release 0 to day 120, 2 units per
// step from day 121, linear between.  Season steps i = 1..2928 from 1 March
// (t1 = 1416 h).  From step 1465 on the volume left is VT - 5858 - i, so
// VT - Vs = 7858.5 first qualifies at step 2001: F = t1 + 2000.

struct FillTables {
    series_type us, ds;
    FillTables() {
        set_rows(us, {{0.0, 36.3}, {1e6, 36.3}});
        set_rows(ds, {{1.0, 0, 0, 0.0}, {120.0, 0, 0, 0.0}, {121.0, 0, 0, 24.2},
                      {366.0, 0, 0, 24.2}});
    }
    double fill(double VT, double Vs) const {
        return zephra::reservoirfilltime(jd0, kStep, 2021, VT, Vs, us.xtab, us.ytab, us.npts,
                                         ds.xtab, ds.ytab3, ds.npts);
    }
};

TEST(ReservoirFillTime, FromForecastVolume) {
    const FillTables f;
    EXPECT_DOUBLE_EQ(f.fill(8858.5, 1000.0), at(3, 1) + 2000.0);
    // A forecast that can never be met: 8 June, 12:00.
    EXPECT_DOUBLE_EQ(f.fill(1e9, 1000.0), at(6, 8, 12.0));
    // Storage already enough: the first step, 1 March.
    EXPECT_DOUBLE_EQ(f.fill(0.0, 1000.0), at(3, 1));
}

// A reservoir with the fill tables and the forecast rows given (date,
// season start and end, forecast volume); storage to fill 1000.
Reservoir filling(std::initializer_list<std::vector<double>> forecasts) {
    Reservoir res(1e6);
    set_rows(res.us, {{0.0, 36.3}, {1e6, 36.3}});
    res.ds.coef(Slot::vs) = 1000.0;
    // Minimum release of the fill tables; Qmax 1000 and the pool band 100-110.
    set_rows(res.ds, {{1.0, 100, 110, 0.0, 1000}, {120.0, 100, 110, 0.0, 1000},
                      {121.0, 100, 110, 24.2, 1000}, {366.0, 100, 110, 24.2, 1000}});
    set_rows(res.ds3, forecasts);
    return res;
}

// A step of a filling reservoir at time t (105 m, 30 m3/s entering): the
// fill start, whether the smallest release is held, and the release.
struct FillStep {
    double t, fill;
    bool hold;
    double q;
};
void expect_steps(Reservoir& res, std::span<const FillStep> steps) {
    for (const FillStep& s : steps) {
        SCOPED_TRACE(s.t);
        EXPECT_NEAR(res.run(s.t, 105.0, 30.0).q, s.q, 1e-9);
        EXPECT_DOUBLE_EQ(res.fill(), s.fill);
        EXPECT_EQ(res.hold(), s.hold);
    }
}

// The fill tables of the reservoir with forecast rows on 15 March and
// 15 April: a row is reached on its date (the last row only after it), the
// later replacing F; the hold starts at F and ends on 1 July.
TEST(ReservoirFillTime, FromForecastRows) {
    Reservoir res = filling({{at(3, 15), at(3, 1), at(6, 30), 8858.5},
                             {at(4, 15), at(3, 1), at(6, 30), 1e9}});

    const double f1 = at(3, 1) + 2000.0;  // 23 May, 08:00
    const FillStep steps[] = {
        {at(3, 10), zephra::kNoFillTime, false, 36.3},  // before any forecast
        {at(3, 15), f1, false, 36.3},
        {at(4, 1), f1, false, 36.3},
        {at(4, 15), f1, false, 36.3},              // the last row's date itself
        {at(4, 15, 1.0), at(6, 8, 12.0), false, 36.3},
        {at(5, 25), at(6, 8, 12.0), false, 36.3},  // the first F has passed, no hold
        {at(6, 9), at(6, 8, 12.0), true, 24.2},    // held at the minimum release
        {at(7, 1), zephra::kNoFillTime, false, 36.3},
    };
    expect_steps(res, steps);
}

// The smallest release, once held from the fill start, is held to 30 June
// also when a later forecast row moves the fill start later: the row of
// 15 March (a forecast of 0: F 1 March) starts the hold, the row of
// 15 April (never met: F 8 June 12:00) leaves it on.
TEST(ReservoirFillTime, AHoldBegunStaysWhenALaterRowMovesTheFillStart) {
    Reservoir res = filling({{at(3, 15), at(3, 1), at(6, 30), 0.0},
                             {at(4, 15), at(3, 1), at(6, 30), 1e9}});
    const FillStep steps[] = {
        {at(3, 10), zephra::kNoFillTime, false, 36.3},
        {at(3, 16), at(3, 1), true, 0.0},            // the smallest release of day 75
        {at(4, 15, 1.0), at(6, 8, 12.0), true, 0.0},  // F moved on: still held
        {at(5, 10), at(6, 8, 12.0), true, 24.2},
        {at(7, 1), zephra::kNoFillTime, false, 36.3},
    };
    expect_steps(res, steps);
}

// The model time after k steps of dt hours, summed as the time loop sums
// them.
double summed(int k, double dt) {
    double t = 0.0;
    for (int i = 0; i < k; ++i) t += dt;
    return t;
}

// A step that a sum of steps starts just short of a forecast row's date or
// of the fill start takes them, as a step starting on them does; a start
// twice the slack (2e-6 h) short does not.  Forecast rows on 15 March
// (F 23 May 08:00), 15 April (never met: F 8 June 12:00) and 20 June.  The
// sums fall short by 1e-9 to 3e-9 h; the row of 15 April and the hold were
// each taken a step late.
TEST(ReservoirFillTime, AStepStartShortOfADateByRoundingTakesIt) {
    Reservoir res = filling({{at(3, 15), at(3, 1), at(6, 30), 8858.5},
                               {at(4, 15), at(3, 1), at(6, 30), 1e9},
                               {at(6, 20), at(3, 1), at(6, 30), 1e9}});
    const double f1 = at(3, 1) + 2000.0, f2 = at(6, 8, 12.0);
    const double mar15 = summed(35040, 0.05), apr15 = summed(24960, 0.1), fill = summed(38040, 0.1);
    for (const auto& [sum, exact] : {std::pair{mar15, at(3, 15)}, {apr15, at(4, 15)}, {fill, f2}}) {
        ASSERT_LT(sum, exact);  // what the fault needs: sums falling short
        ASSERT_GT(sum, exact - 1e-8);
    }
    struct Step {
        const char* what;
        double t, fill;
        bool hold;
        double q;
    } steps[] = {
        {"twice the slack before 15 March", at(3, 15) - 2e-6, zephra::kNoFillTime, false, 36.3},
        {"35040 steps of 0.05 h: 15 March", mar15, f1, false, 36.3},
        {"twice the slack before 15 April", at(4, 15) - 2e-6, f1, false, 36.3},
        {"24960 steps of 0.1 h: 15 April", apr15, f2, false, 36.3},
        {"twice the slack before the fill start", f2 - 2e-6, f2, false, 36.3},
        {"38040 steps of 0.1 h: the fill start", fill, f2, true, 24.2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_NEAR(res.run(s.t, 105.0, 30.0).q, s.q, 1e-9);
        EXPECT_DOUBLE_EQ(res.fill(), s.fill);
        EXPECT_EQ(res.hold(), s.hold);
    }

    // A row not reached before the next row's date is passed over: a first
    // call on 15 April, the last row's date, takes neither the row of
    // 15 March (F 1 March) nor that last row, and no hold; nor does a start
    // short of it by rounding (which took the row of 15 March, and the hold
    // for the rest of the spring).
    for (const double t : {at(4, 15), apr15}) {
        SCOPED_TRACE(t);
        Reservoir first = filling(
            {{at(3, 15), at(3, 1), at(6, 30), 0.0}, {at(4, 15), at(3, 1), at(6, 30), 1e9}});
        EXPECT_NEAR(first.run(t, 105.0, 30.0).q, 36.3, 1e-9);
        EXPECT_EQ(first.fill(), zephra::kNoFillTime);
        EXPECT_FALSE(first.hold());
    }
}

// ---------------------------------------------------------------------------
// Two reservoirs of one run, evaluated alternately, keep their own ramp
// limit, storage volume, forecast rows, fill-start time and hold switch.
TEST(ReservoirState, TwoReservoirsOperateIndependently) {
    Reservoir a(1e6), b(50.0);
    a.ds.coef(Slot::vs) = 1000.0;
    b.ds.coef(Slot::vs) = 0.0;
    // Only the first has a forecast; its fill-start time is 1 March.
    set_rows(a.ds3, {{at(3, 15), at(3, 1), at(6, 30), 0.0}});

    double qa = 0.0, qb = 300.0;
    for (int day = 14; day <= 17; ++day) {
        qa = a.run(at(3, day, 12.0), 105.0, qa).q;
        qb = b.run(at(3, day, 12.0), 105.0, qb).q;
    }
    EXPECT_EQ(a.fill(), at(3, 1));
    EXPECT_TRUE(a.hold());
    EXPECT_DOUBLE_EQ(qa, 199.0 + 76.0);  // Qmin of day 76
    EXPECT_EQ(b.fill(), zephra::kNoFillTime);
    EXPECT_FALSE(b.hold());
    EXPECT_DOUBLE_EQ(qb, 300.0 + 4 * 50.0);  // towards the inflow at its own rate

    // Neither evaluation allocates once the forecast row is used.
    const long before = zephra_test::allocation_count();
    a.run(at(3, 18), 105.0, qa);
    b.run(at(3, 18), 105.0, qb);
    EXPECT_EQ(zephra_test::allocation_count() - before, 0);
}

// ---------------------------------------------------------------------------
// The simpler rule: Qmin unless above the pool, bounded to
// [R2, min(Qmax, R1 + R2)], then ramped by 100; R1 = 10 and R2 = 30 per
// unit of stage above 90.
TEST(ReservoirRulesOriginal, BoundsThenRamp) {
    Reservoir res(100.0, 10.0, 30.0);
    struct Case {
        const char* what;
        double zu, q0, q;
    } cases[] = {
        {"in the band: Qmin (214) raised to R2", 105.0, 400.0, 450.0},
        {"below the pool: Qmin capped at R1 + R2", 95.0, 250.0, 200.0},
        {"above the pool: Qmax capped at R1 + R2", 111.0, 800.0, 840.0},
        {"the ramp may end outside the rating", 105.0, 800.0, 700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double q = c.q0;
        zephra::reservoir_rules_original(15, kStep, res.ds, res.ds2, c.zu, q);
        EXPECT_DOUBLE_EQ(q, c.q);
    }
}

}  // namespace
