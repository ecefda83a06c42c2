#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "model/bc_interp.hpp"
#include "support/farray.hpp"

namespace zephra {
namespace {

// Rows (0, 10), (2, 30), (5, 0), (5, 100), (8, 40), (10, 40): a rise, a jump
// at 5 and a flat end.
struct Table {
    std::vector<double> x{0.0, 2.0, 5.0, 5.0, 8.0, 10.0};
    std::vector<double> y{10.0, 30.0, 0.0, 100.0, 40.0, 40.0};
    int n() const { return static_cast<int>(x.size()); }
};

struct LookupCase {
    double point;
    double step;    // mode 1
    double linear;  // mode 2
};

TEST(BcInterp, StepAndLinearOverTheTable) {
    const Table t;
    const LookupCase cases[] = {
        {-1e30, 10.0, 10.0},  // far before: first value
        {-1.0, 10.0, 10.0},
        {0.0, 10.0, 10.0},    // on the first abscissa
        {1.0, 10.0, 20.0},    // between rows 1 and 2
        {0.5, 10.0, 15.0},
        {2.0, 30.0, 30.0},    // on an interior abscissa
        {3.5, 30.0, 15.0},    // between (2, 30) and (5, 0)
        {5.0, 100.0, 100.0},  // on a repeated abscissa: the later row
        {6.5, 100.0, 70.0},   // after the jump
        {8.0, 40.0, 40.0},
        {9.0, 40.0, 40.0},
        {10.0, 40.0, 40.0},   // on the last abscissa
        {11.0, 40.0, 40.0},   // beyond: last value
        {1e30, 40.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_DOUBLE_EQ(bc_interp(t.y.data(), t.x.data(), c.point, t.n(), 1), c.step);
        EXPECT_DOUBLE_EQ(bc_interp(t.y.data(), t.x.data(), c.point, t.n(), 2), c.linear);
    }
}

TEST(BcInterp, JustBelowARepeatedAbscissaApproachesTheEarlierRow) {
    const Table t;
    const double below = std::nextafter(5.0, 0.0);
    EXPECT_NEAR(bc_interp(t.y.data(), t.x.data(), below, t.n(), 2), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(bc_interp(t.y.data(), t.x.data(), below, t.n(), 1), 30.0);
}

// Rating tables and inverse lookups hold the first row at a repeated first
// abscissa (only tables in time take a jump there: TimeInterp below).
TEST(BcInterp, ARepeatedFirstAbscissaHoldsTheFirstRowOnIt) {
    const std::vector<double> x{5.0, 5.0, 8.0};
    const std::vector<double> y{0.0, 100.0, 40.0};
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(bc_interp(y.data(), x.data(), 5.0, 3, mode), 0.0);
        EXPECT_EQ(bc_interp(std::span<const double>(y), std::span<const double>(x), 5.0, 3, mode),
                  0.0);
        EXPECT_EQ(bc_interp(y.data(), x.data(), 6.5, 3, mode), mode == 1 ? 100.0 : 70.0);
    }
}

TEST(BcInterp, ModeBelowOneStepsAndAboveTwoInterpolates) {
    const Table t;
    for (int mode : {-5, 0, 1}) {
        EXPECT_DOUBLE_EQ(bc_interp(t.y.data(), t.x.data(), 1.0, t.n(), mode), 10.0) << mode;
    }
    for (int mode : {2, 3, 4, 99}) {
        EXPECT_DOUBLE_EQ(bc_interp(t.y.data(), t.x.data(), 1.0, t.n(), mode), 20.0) << mode;
    }
}

TEST(BcInterp, FewerThanTwoRowsGiveTheFirstValueEverywhere) {
    // The columns are longer than the rows in use, as the series are.
    const std::vector<double> x{5.0, 1.0, 2.0};
    const std::vector<double> y{7.0, 8.0, 9.0};
    for (int n : {1, 0, -3}) {
        for (double p : {-100.0, 5.0, 6.0, 1e9}) {
            EXPECT_EQ(bc_interp(y.data(), x.data(), p, n, 2), 7.0) << n << " " << p;
            EXPECT_EQ(bc_interp(y.data(), x.data(), p, n, 1), 7.0) << n << " " << p;
        }
    }
}

TEST(BcInterp, OnlyTheFirstNRowsAreUsed) {
    // Rows beyond n hold garbage that must not be reached.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x{0.0, 10.0, 20.0, nan, -1.0};
    const std::vector<double> y{0.0, 100.0, 50.0, nan, 1e9};
    EXPECT_DOUBLE_EQ(bc_interp(y.data(), x.data(), 15.0, 3, 2), 75.0);
    EXPECT_DOUBLE_EQ(bc_interp(y.data(), x.data(), 25.0, 3, 2), 50.0);
    EXPECT_DOUBLE_EQ(bc_interp(y.data(), x.data(), 15.0, 2, 2), 100.0);
}

TEST(BcInterp, BisectionFindsTheRightRowInALongTable) {
    // y = 3x + 1 on x = 0, 1, ..., 999 (linear is exact), and a step that
    // reports the row's own abscissa.
    constexpr int n = 1000;
    std::vector<double> x(n), y(n);
    for (int k = 0; k < n; ++k) {
        x[k] = k;
        y[k] = 3.0 * k + 1.0;
    }
    for (double p = 0.25; p < n - 1; p += 7.3) {
        EXPECT_NEAR(bc_interp(y.data(), x.data(), p, n, 2), 3.0 * p + 1.0, 1e-9) << p;
        EXPECT_DOUBLE_EQ(bc_interp(y.data(), x.data(), p, n, 1), 3.0 * std::floor(p) + 1.0)
            << p;
    }
}

TEST(BcInterp, SwappedColumnsGiveTheInverseOfAMonotoneTable) {
    // Stage against discharge, read backwards: the discharge at a stage.
    const std::vector<double> q{0.0, 10.0, 50.0, 200.0};
    const std::vector<double> z{100.0, 101.0, 102.0, 104.0};
    EXPECT_DOUBLE_EQ(bc_interp(q.data(), z.data(), 101.5, 4, 2), 30.0);
    EXPECT_DOUBLE_EQ(bc_interp(z.data(), q.data(), 30.0, 4, 2), 101.5);
}

TEST(BcInterp, DecreasingAbscissasStayInsideTheTable) {
    // A caller fault; the lookup must still read only rows 1..n.
    const std::vector<double> x{0.0, 5.0, 3.0, 1.0, 9.0};
    const std::vector<double> y{1.0, 2.0, 3.0, 4.0, 5.0};
    for (double p = 0.5; p < 9.0; p += 0.5) {
        const double r = bc_interp(y.data(), x.data(), p, 5, 2);
        EXPECT_TRUE(std::isfinite(r)) << p;
    }
}

TEST(BcInterp, NaNPointGivesNaNAndReadsNothingOutside) {
    const Table t;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(bc_interp(t.y.data(), t.x.data(), nan, t.n(), 2)));
    EXPECT_TRUE(std::isnan(bc_interp(t.y.data(), t.x.data(), nan, t.n(), 1)));
    EXPECT_EQ(bc_interp(t.y.data(), t.x.data(), nan, 1, 2), 10.0);
}

TEST(BcInterp, OutParameterAndSpanFormsAgree) {
    const Table t;
    double r = -1.0;
    bc_interp(t.y.data(), t.x.data(), 3.5, r, t.n(), 2);
    EXPECT_DOUBLE_EQ(r, 15.0);
    EXPECT_DOUBLE_EQ(bc_interp(std::span<const double>(t.y), std::span<const double>(t.x),
                               3.5, t.n(), 2),
                     15.0);
    bc_interp(std::span<const double>(t.y), std::span<const double>(t.x), 1.0, r, t.n(), 1);
    EXPECT_DOUBLE_EQ(r, 10.0);
}

TEST(BcInterp, FArrayColumnsPassAsSpansOrPointers) {
    FArray<double, 1> x(4), y(4);
    FArray<double, 2> tab(4, 2);  // column 1 abscissas, column 2 values
    for (int k = 1; k <= 4; ++k) {
        x(k) = 10.0 * k;
        y(k) = k * k;
        tab(k, 1) = x(k);
        tab(k, 2) = y(k);
    }
    EXPECT_DOUBLE_EQ(bc_interp(y, x, 25.0, 4, 2), 6.5);  // between (20, 4) and (30, 9)
    EXPECT_DOUBLE_EQ(bc_interp(&tab(1, 2), &tab(1, 1), 25.0, 4, 2), 6.5);
}

TEST(BcInterp, SpanFormNeverReadsPastAColumn) {
    // n larger than the columns is limited to the shorter column.
    const std::vector<double> x{0.0, 1.0, 2.0};
    const std::vector<double> y{0.0, 10.0};
    EXPECT_DOUBLE_EQ(bc_interp(std::span<const double>(y), std::span<const double>(x), 5.0,
                               50, 2),
                     10.0);
    EXPECT_DOUBLE_EQ(bc_interp(std::span<const double>(y), std::span<const double>(x), 0.5,
                               50, 2),
                     5.0);
    EXPECT_EQ(bc_interp(std::span<const double>(), std::span<const double>(), 0.5, 3, 2), 0.0);
    EXPECT_EQ(bc_interp(std::span<const double>(y), std::span<const double>(), 0.5, 3, 2), 0.0);
}

// The model time after k steps of dt hours, summed as the time loop sums
// them: 120 steps of 0.05 h make 5.999999999999987 h.
double summed(int k, double dt) {
    double t = 0.0;
    for (int i = 0; i < k; ++i) t += dt;
    return t;
}

// A table in time read by an interpolation takes a jump (rows at one time
// T) from T - time_slack on, so that a step whose start falls short of T by
// rounding takes it; everywhere else it interpolates at the time itself.
// Rows: a rise to 12 at 6 h, a jump there to -4, -4 up to 80 h, a jump back
// to 0 there, a rise to 10 at 100 h and a fall to 0 at 110 h.  The same
// rows less the first make a table that opens with the jump at 6 h: from
// the jump on it reads as the whole table (bc_interp alone would hold its
// first row at 6 h), before it its first row holds.
TEST(TimeInterp, AJumpFollowingWithinTheSlackIsInForce) {
    const std::vector<double> t{0.0, 6.0, 6.0, 80.0, 80.0, 100.0, 110.0};
    const std::vector<double> q{0.0, 12.0, -4.0, -4.0, 0.0, 10.0, 0.0};
    const int n = static_cast<int>(t.size());
    const double step_sum_6 = summed(120, 0.05), step_sum_80 = summed(1600, 0.05);
    ASSERT_LT(step_sum_6, 6.0);   // what the fault needs: sums falling short
    ASSERT_LT(step_sum_80, 80.0);
    struct Case {
        const char* what;
        double time;
        double expected;
        double opening;  // the table that opens with the jump at 6 h
    };
    const Case cases[] = {
        {"120 steps of 0.05 h: the jump at 6 h", step_sum_6, -4.0, -4.0},
        {"1600 steps of 0.05 h: the jump at 80 h", step_sum_80, 0.0, 0.0},
        {"one ulp before 6 h", std::nextafter(6.0, 0.0), -4.0, -4.0},
        {"the slack before 6 h", 6.0 - time_slack, -4.0, -4.0},
        {"exactly 6 h", 6.0, -4.0, -4.0},
        {"exactly 80 h", 80.0, 0.0, 0.0},
        {"well before 6 h: a straight line", 3.0, 6.0, 12.0},
        {"twice the slack before 6 h: a straight line", 6.0 - 2e-6, 12.0 - 4e-6, 12.0},
        {"after the jump at 6 h", 43.0, -4.0, -4.0},
        {"just before 100 h, no jump: at the time itself", 100.0 - 5e-7, 10.0 - 2.5e-7,
         10.0 - 2.5e-7},
        {"just before 110 h, the last row: at the time itself", 110.0 - 5e-7, 5e-7, 5e-7},
    };
    const std::span<const double> qs(q), ts(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(time_interp(q.data(), t.data(), c.time, n, 2), c.expected, 1e-12);
        EXPECT_NEAR(time_interp(qs, ts, c.time, n, 4), c.expected, 1e-12);
        EXPECT_NEAR(time_interp(q.data() + 1, t.data() + 1, c.time, n - 1, 2), c.opening, 1e-12);
        EXPECT_NEAR(time_interp(qs.subspan(1), ts.subspan(1), c.time, n - 1, 4), c.opening, 1e-12);
    }
}

TEST(TimeInterp, WithoutAJumpAheadTheLookupIsUnchanged) {
    // Rows at distinct times: every lookup is bc_interp's at the time
    // itself, bit for bit, also within the slack before a row.
    const std::vector<double> t{0.0, 6.0, 12.0, 80.0};
    const std::vector<double> q{0.0, 12.0, 0.0, 7.0};
    for (const double time : {summed(120, 0.05), 6.0 - 1e-9, 6.0, 12.0 - 1e-7, summed(1600, 0.05),
                              -1.0, 0.0, 3.3, 1e6}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(time_interp(q.data(), t.data(), time, 4, 2), bc_interp(q.data(), t.data(), time, 4, 2));
        EXPECT_EQ(time_lookup_point(t.data(), time, 4, 2), time);
    }
    EXPECT_NE(time_interp(q.data(), t.data(), 6.0 - 1e-9, 4, 2), 12.0);

    // Rows past n are not read: a jump that only they would make is none.
    const std::vector<double> tj{0.0, 6.0, 6.0};
    const std::vector<double> qj{0.0, 12.0, -4.0};
    EXPECT_NEAR(time_interp(qj.data(), tj.data(), 6.0 - 5e-7, 2, 2), 12.0 - 1e-6, 1e-12);
    EXPECT_NEAR(time_interp(std::span<const double>(qj), std::span<const double>(tj).first(2),
                            6.0 - 5e-7, 3, 2),
                12.0 - 1e-6, 1e-12);
    EXPECT_EQ(time_interp(std::span<const double>(), std::span<const double>(tj), 1.0, 3, 2), 0.0);

    // A NaN time stays NaN.
    EXPECT_TRUE(std::isnan(time_interp(qj.data(), tj.data(), std::nan(""), 3, 2)));
}

TEST(TimeInterp, AStepLookupTakesAnyRowWithinTheSlack) {
    // Step tables (mode 1) take every row within the slack after the time,
    // jump or not, and hold it; their point does not depend on the table.
    // The same rows less the first open with the jump at 6 h, which is in
    // force as soon as the point reaches 6 h (at a time the slack before
    // it, the point lies on it).
    const std::vector<double> t{0.0, 6.0, 6.0, 12.0};
    const std::vector<double> q{1.0, 2.0, 3.0, 4.0};
    const double on_jump = 6.0 - time_slack;
    ASSERT_EQ(time_lookup_point(on_jump, 1), 6.0);
    struct Case {
        double time;
        double expected;
        double opening;  // the table that opens with the jump at 6 h
    };
    const Case cases[] = {
        {summed(120, 0.05), 3.0, 3.0},  {summed(240, 0.05) - 1e-7, 4.0, 4.0},
        {6.0 - 2e-6, 1.0, 2.0},         {on_jump, 3.0, 3.0},
        {6.0, 3.0, 3.0},
    };
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(time_lookup_point(t.data(), 5.0, 4, mode), 5.0 + time_slack);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.time);
            EXPECT_EQ(time_interp(q.data(), t.data(), c.time, 4, mode), c.expected);
            EXPECT_EQ(time_interp(q.data() + 1, t.data() + 1, c.time, 3, mode), c.opening);
        }
    }
}

// Tables that open with a jump and hold nothing else at first: the two
// rows of a jump alone (LFD 2 0, LFD 2 -5), and three rows at one time
// before a later row (2 0, 2 -3, 2 -5, 10 -5).  Interpolated from the step
// that starts at 2 h (or at most the slack before it) on, each gives the
// value of its last row at 2 h, -5; before, its first row holds.
TEST(TimeInterp, ATableOfJumpRowsTakesTheirLastValueFromTheJumpOn) {
    struct Case {
        const char* what;
        std::vector<double> t, q;
        double time, expected;
    };
    const std::vector<double> two_t{2.0, 2.0}, two_q{0.0, -5.0};
    const std::vector<double> three_t{2.0, 2.0, 2.0, 10.0}, three_q{0.0, -3.0, -5.0, -5.0};
    const Case cases[] = {
        {"two rows, 1.9 h", two_t, two_q, 1.9, 0.0},
        {"two rows, 1e-7 h before 2 h", two_t, two_q, 2.0 - 1e-7, -5.0},
        {"two rows, 2 h", two_t, two_q, 2.0, -5.0},
        {"two rows, 50 h", two_t, two_q, 50.0, -5.0},
        {"three rows, 1.9 h", three_t, three_q, 1.9, 0.0},
        {"three rows, 1e-7 h before 2 h", three_t, three_q, 2.0 - 1e-7, -5.0},
        {"three rows, 2 h", three_t, three_q, 2.0, -5.0},
        {"three rows, 6 h", three_t, three_q, 6.0, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.t.size());
        EXPECT_EQ(time_interp(c.q.data(), c.t.data(), c.time, n, 2), c.expected);
        EXPECT_EQ(time_interp(std::span<const double>(c.q), std::span<const double>(c.t), c.time,
                              n, 2),
                  c.expected);
    }
}

// A series in time read at a point of its own (the unsteady solver's
// boundary series at half a step before the step's start): a jump at the
// first rows is in force from the jump's time on, as one at later rows is,
// with no slack: U02 1.25 5 / 1.25 20 / 100 20 reads as the same rows after
// a leading U02 0 5.  bc_interp holds the first row at 1.25 h.
TEST(TimeInterpAt, AJumpOpeningTheTableIsInForceFromItsTimeOn) {
    const std::vector<double> t{1.25, 1.25, 100.0};
    const std::vector<double> q{5.0, 20.0, 20.0};
    const std::vector<double> led_t{0.0, 1.25, 1.25, 100.0};
    const std::vector<double> led_q{5.0, 5.0, 20.0, 20.0};
    ASSERT_EQ(bc_interp(q.data(), t.data(), 1.25, 3, 2), 5.0);  // what the lookup mends
    struct Case {
        const char* what;
        double point, expected;
    };
    const Case cases[] = {
        {"long before", -1e30, 5.0},
        {"the step from 0 h, less half a step", -0.25, 5.0},
        {"one ulp before the jump", std::nextafter(1.25, 0.0), 5.0},
        {"the slack before the jump: no slack of its own", 1.25 - time_slack, 5.0},
        {"the jump's time", 1.25, 20.0},
        {"after it", 1.75, 20.0},
        {"the last row", 100.0, 20.0},
        {"beyond", 1e30, 20.0},
    };
    for (const int mode : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            EXPECT_EQ(time_interp_at(q.data(), t.data(), c.point, 3, mode), c.expected);
            EXPECT_EQ(time_interp_at(std::span<const double>(q), std::span<const double>(t),
                                     c.point, 3, mode),
                      c.expected);
            EXPECT_EQ(time_interp_at(led_q.data(), led_t.data(), c.point, 4, mode), c.expected);
        }
    }
    // A NaN point stays NaN.
    EXPECT_TRUE(std::isnan(time_interp_at(q.data(), t.data(), std::nan(""), 3, 2)));
}

// A table that does not open with a jump is read as bc_interp reads it, bit
// for bit, jumps at later rows and points within the slack before a row
// included; rows past n make no jump.
TEST(TimeInterpAt, WithoutAnOpeningJumpItIsBcInterp) {
    const Table tab;
    for (const double point : {-1.0, 0.0, 1.0, 2.0 - 5e-7, 3.5, std::nextafter(5.0, 0.0), 5.0,
                               5.0 - time_slack, 6.5, 10.0, 11.0}) {
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(std::to_string(point) + ", mode " + std::to_string(mode));
            EXPECT_EQ(time_interp_at(tab.y.data(), tab.x.data(), point, tab.n(), mode),
                      bc_interp(tab.y.data(), tab.x.data(), point, tab.n(), mode));
        }
    }
    const std::vector<double> t{2.0, 2.0, 6.0};
    const std::vector<double> q{7.0, -4.0, -4.0};
    EXPECT_EQ(time_interp_at(q.data(), t.data(), 2.0, 1, 2), 7.0);
    EXPECT_EQ(time_interp_at(std::span<const double>(q), std::span<const double>(t).first(1),
                             2.0, 3, 2),
              7.0);
    EXPECT_EQ(time_interp_at(std::span<const double>(), std::span<const double>(t), 2.0, 3, 2),
              0.0);
}

TEST(IbcInterp, ReturnsTheRowInForceAtThePoint) {
    // Rows starting at hours 0, 24 and 48.
    const std::vector<double> hours{0.0, 24.0, 48.0};
    const std::vector<int> sections{3, 7, 11};
    struct Case {
        double point;
        int expected;
    };
    const Case cases[] = {{-5.0, 3}, {0.0, 3}, {23.9, 3}, {24.0, 7}, {30.0, 7},
                          {47.99, 7}, {48.0, 11}, {1e6, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(ibc_interp(sections.data(), hours.data(), c.point, 3), c.expected) << c.point;
        int r = -1;
        ibc_interp(sections.data(), hours.data(), c.point, r, 3);
        EXPECT_EQ(r, c.expected) << c.point;
        EXPECT_EQ(ibc_interp(std::span<const int>(sections), std::span<const double>(hours),
                             c.point, 3),
                  c.expected)
            << c.point;
    }
}

TEST(IbcInterp, EdgeTables) {
    const std::vector<double> x{0.0, 10.0, 10.0, 20.0};
    const std::vector<int> v{1, 2, 3, 4};
    EXPECT_EQ(ibc_interp(v.data(), x.data(), 10.0, 4), 3);  // last of the repeated rows
    EXPECT_EQ(ibc_interp(v.data(), x.data(), 9.0, 4), 1);
    EXPECT_EQ(ibc_interp(v.data(), x.data(), 50.0, 1), 1);  // one row
    EXPECT_EQ(ibc_interp(v.data(), x.data(), 50.0, 0), 1);
    EXPECT_EQ(ibc_interp(v.data(), x.data(), std::numeric_limits<double>::quiet_NaN(), 4), 1);
    EXPECT_EQ(ibc_interp(std::span<const int>(v), std::span<const double>(x), 99.0, 40), 4);
}

}  // namespace
}  // namespace zephra
