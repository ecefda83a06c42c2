// Lateral inflow: the discharge of each lateral at the time, spread over its
// extent and shared among the sections by the half-reach rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/run_scratch.hpp"
#include "alloc_counter.hpp"
#include "error_file_fixture.hpp"
#include "hydraulics/lateral.hpp"

namespace zephra {

// Names why a withdrawal fell short in failure messages.
static void PrintTo(WithdrawalShortfall why, std::ostream* os) {
    *os << (why == WithdrawalShortfall::river_short   ? "river_short"
            : why == WithdrawalShortfall::one_section ? "one_section"
                                                      : "spread");
}

}  // namespace zephra

namespace {

using zephra::FArray;

struct Lateral {
    double x1, x2;
    std::vector<double> times, flows;
};

// Rivers given by their section locations (upstream first), each with its
// laterals; slots numbered river after river.
struct LateralModel {
    static constexpr int kRows = 4;
    static constexpr int kLaterals = 3;

    explicit LateralModel(const std::vector<std::vector<double>>& rivers) {
        nriv = static_cast<int>(rivers.size());
        locriv.allocate(nriv);
        nsta.allocate(nriv);
        nkqf.allocate(nriv);
        for (int r = 1; r <= nriv; ++r) {
            locriv(r) = static_cast<int>(xloc.size()) + 1;
            nsta(r) = static_cast<int>(rivers[r - 1].size());
            xloc.insert(xloc.end(), rivers[r - 1].begin(), rivers[r - 1].end());
        }
        nxc = static_cast<int>(xloc.size());
        qlat.assign(nxc, 0.0);
        nqf.allocate(kLaterals, nriv);
        x1qf.allocate(kLaterals, nriv);
        x2qf.allocate(kLaterals, nriv);
        t3.allocate(kRows, kLaterals, nriv);
        st3.allocate(kRows, kLaterals, nriv);
    }

    void add(int r, const Lateral& l) {
        const int k = ++nkqf(r);
        x1qf(k, r) = l.x1;
        x2qf(k, r) = l.x2;
        nqf(k, r) = static_cast<int>(l.times.size());
        for (int row = 1; row <= nqf(k, r); ++row) {
            t3(row, k, r) = l.times[row - 1];
            st3(row, k, r) = l.flows[row - 1];
        }
    }

    const std::vector<double>& run(double tt, int mode, int idebug = 0) {
        zephra::lateralf(tt, idebug, nriv, st3, t3, nqf, nkqf, xloc, x1qf, x2qf, qlat, locriv,
                         nsta, kRows, kLaterals, nxc, mode);
        return qlat;
    }

    int nriv = 0, nxc = 0;
    std::vector<double> xloc, qlat;
    FArray<std::int32_t, 1> locriv, nsta, nkqf;
    FArray<std::int32_t, 2> nqf;
    FArray<double, 2> x1qf, x2qf;
    FArray<double, 3> t3, st3;
};

class LateralInflow : public zephra_test::NewRunFixture {
protected:
    // Why the withdrawal nearest `slot` fell short, and the end of the
    // run's report of it (the error lines), after half-hour steps from 0 h
    // in each of which its withdrawal at `slot` was short by q m3/s while
    // the river brought it `brought` m3/s (a step: {q, brought}).
    struct Shortfall {
        zephra::WithdrawalShortfall why = zephra::WithdrawalShortfall::river_short;
        std::vector<std::string> errors;
    };
    Shortfall fall_short(LateralModel& m, int slot,
                         const std::vector<std::pair<double, double>>& steps) {
        Shortfall out;
        double t = 0.0;
        for (const auto& [q, brought] : steps) {
            m.run(t, 2);
            zephra::withdrawal_not_met(slot, q, brought);
            zephra::take_withdrawals_not_met(t, 0.5);
            t += 0.5;
        }
        zephra::ShortWithdrawal named[1];
        EXPECT_GE(zephra::withdrawals_fell_short(1, slot, 0.0, -1.0, named), 1);
        out.why = named[0].why;
        zephra::FArray<std::int32_t, 1> nkqf = m.nkqf;
        zephra::report_withdrawals_not_met(nkqf, m.nriv, true);
        out.errors = errors();
        return out;
    }
};

Lateral steady(double x1, double x2, double q) { return {x1, x2, {0.0}, {q}}; }

void expect_shares(const std::vector<double>& got, const std::vector<double>& want,
                   const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::abs(want[i])))
            << what << ", slot " << i + 1;
}

TEST_F(LateralInflow, SharesAmongSectionsByHalfReaches) {
    // Sections at 300, 200 and 100; q = 40.
    struct Case {
        const char* name;
        double x1, x2;
        std::vector<double> shares;
        bool warns;  // part of the extent lies beyond the river's sections
    };
    const Case cases[] = {
        {"whole river", 100, 300, {10, 20, 10}, false},
        {"whole river, reversed", 300, 100, {10, 20, 10}, false},
        {"within the middle control length", 250, 150, {0, 40, 0}, false},
        {"one point", 180, 180, {0, 40, 0}, false},
        {"upper half of the first reach", 280, 260, {40, 0, 0}, false},
        {"across a mid-point", 270, 230, {20, 20, 0}, false},
        {"above the river", 350, 320, {0, 0, 0}, true},
        {"below the river", 90, 50, {0, 0, 0}, true},
        {"partly above", 250, 350, {20, 0, 0}, true},
        {"partly below", 70, 170, {0, 8, 20}, true},
        {"one point at the first section", 300, 300, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zephra::run_scratch().reset();
        zephra::units().rewind(3);
        LateralModel m({{300, 200, 100}});
        m.add(1, steady(c.x1, c.x2, 40.0));
        expect_shares(m.run(0.0, 2), c.shares, c.name);
        const auto lines = lines_of("t_ERR.DAT");
        if (c.warns) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0],
                      "ERROR in: lateralf: lateral inflow 1 of river 1 reaches beyond the cross "
                      "sections of the river; the inflow outside them is not applied");
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        // The same river with its locations rising downstream: the same
        // split, section by section.
        LateralModel rising({{100, 200, 300}});
        rising.add(1, steady(c.x1, c.x2, 40.0));
        const std::vector<double> mirrored(c.shares.rbegin(), c.shares.rend());
        expect_shares(rising.run(0.0, 2), mirrored, std::string(c.name) + ", rising");
    }
}

TEST_F(LateralInflow, SeriesAtATimeBetweenRowsOverAPartlyCoveredReach) {
    // Irregular sections; the lateral covers the river from 180 down and
    // reaches 40 below the last section, so (180 - 20) / 200 of it enters.
    const std::vector<double> river{500, 430, 300, 255, 120, 20};
    const Lateral series{-20, 180, {0.0, 10.0, 20.0}, {100.0, 200.0, 400.0}};
    struct Case {
        double tt;
        int mode;
        double q;
    };
    const Case cases[] = {{15.0, 1, 200.0}, {15.0, 2, 300.0}, {15.0, 4, 300.0},
                          {-1.0, 2, 100.0}, {30.0, 1, 400.0}, {10.0, 1, 200.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("tt " + std::to_string(c.tt) + " mode " + std::to_string(c.mode));
        LateralModel m({river});
        m.add(1, series);
        const auto& q = m.run(c.tt, c.mode);
        const double per_length = c.q / 200.0;
        // The upper end 180 lies below the mid-point 187.5, so slot 4 takes
        // nothing, slot 5 (control length 187.5 .. 70) takes 110 and slot 6
        // (70 .. 20) takes 50.
        expect_shares(q, {0, 0, 0, 0, 110 * per_length, 50 * per_length}, "shares");
        EXPECT_NEAR(std::accumulate(q.begin(), q.end(), 0.0), c.q * 160.0 / 200.0, 1e-9);
    }
}

TEST_F(LateralInflow, FullyCoveredRiverReceivesTheWholeDischarge) {
    // Several overlapping laterals, one a withdrawal, on the first river of
    // two; the second river has none.
    LateralModel m({{1000, 940, 700, 690, 410, 130, 0}, {50, 25, 0}});
    m.add(1, steady(995, 5, 70.0));
    m.add(1, steady(695, 400, -12.0));
    m.add(1, steady(700, 700, 3.0));
    m.qlat.assign(m.nxc, 99.0);  // rewritten by every call
    const auto& q = m.run(0.0, 1);
    EXPECT_NEAR(std::accumulate(q.begin(), q.begin() + 7, 0.0), 61.0, 1e-9);
    for (int i = 7; i < 10; ++i) EXPECT_EQ(q[i], 0.0) << "slot " << i + 1;
    // Upstream of the withdrawal (695 .. 400) and the point inflow (700)
    // only the first lateral enters: 995 .. 970 and 970 .. 820.
    EXPECT_NEAR(q[0], 70.0 / 990 * 25, 1e-9);
    EXPECT_NEAR(q[1], 70.0 / 990 * 150, 1e-9);
    EXPECT_TRUE(errors().empty());
}

TEST_F(LateralInflow, WarnsOncePerLateralForTheRun) {
    LateralModel m({{300, 200, 100}, {80, 40}});
    m.add(1, steady(100, 300, 10.0));
    m.add(1, steady(310, 250, 10.0));  // beyond the first section
    m.add(2, steady(70, 45, 10.0));
    m.add(2, steady(60, 10, 10.0));  // beyond the last section
    for (int call = 0; call < 3; ++call) m.run(call, 2);
    const std::vector<std::string> want{
        "ERROR in: lateralf: lateral inflow 2 of river 1 reaches beyond the cross sections of "
        "the river; the inflow outside them is not applied",
        "ERROR in: lateralf: lateral inflow 2 of river 2 reaches beyond the cross sections of "
        "the river; the inflow outside them is not applied"};
    EXPECT_EQ(errors(), want);
    // Without warnings due, a call allocates nothing.
    const long before = zephra_test::allocation_count();
    m.run(5.0, 2);
    EXPECT_EQ(zephra_test::allocation_count(), before);

    zephra::run_scratch().reset();  // a new run warns again
    m.run(6.0, 2);
    EXPECT_EQ(errors().size(), 4u);
}

// The withdrawals a breakdown names: of the river's laterals that fell
// short (in the steps kept, or only in the step that broke down), those
// taking at or above the broken-down section and those taking within four
// sections below it, where they fell short no later than the step their
// river first ran dry; the nearest first, counted from each one's section
// nearest the breakdown, then the first to fall short.  Half-hour steps.
// River 1 (slots 1 to 7, at 600 to 0): lateral 1 spread over slots 1 to 3,
// short from 1 h; lateral 2 at slot 2, short from 0.5 h and stopped at
// 1.6 h; lateral 3 at slot 7, short from 2 h.  Rivers 2 (slots 8, 9) and 3
// (slots 10, 11): a pump at the second section, short only in the step
// from 2.5 h that broke down, the river bringing it 20 (it asks 10) and 5.
TEST_F(LateralInflow, TheWithdrawalsABreakdownNames) {
    using zephra::WithdrawalShortfall;
    constexpr WithdrawalShortfall less = WithdrawalShortfall::river_short;
    LateralModel m({{600, 500, 400, 300, 200, 100, 0}, {80, 40}, {30, 10}});
    m.add(1, {600, 400, {0.0, 0.9, 0.9, 100.0}, {0.0, 0.0, -10.0, -10.0}});
    m.add(1, {500, 500, {0.0, 1.6, 1.7}, {-10.0, -10.0, 0.0}});
    m.add(1, steady(50, 0, -10.0));
    m.add(2, steady(50, 40, -10.0));
    m.add(3, steady(15, 10, -10.0));
    const double dt = 0.5;
    const auto step = [&](double t, std::vector<std::pair<int, double>> short_at) {
        m.run(t, 2);
        for (const auto& [slot, q] : short_at) zephra::withdrawal_not_met(slot, q, 0.0);
        zephra::take_withdrawals_not_met(t, dt);
    };
    step(0.5, {{2, 1.0}});            // lateral 2 (lateral 1 asks nothing yet)
    step(1.0, {{1, 2.0}});            // lateral 1
    step(2.0, {{2, 2.0}, {7, 1.0}});  // lateral 1 (2 has stopped), lateral 3
    m.run(2.5, 2);                    // the step that breaks down
    zephra::withdrawal_not_met(9, 1.0, 20.0);
    zephra::withdrawal_not_met(11, 1.0, 5.0);
    struct Named {
        int k;
        double first;
        WithdrawalShortfall why;
        int sections;
    };
    const Named one{1, 1.0, less, 3}, two{2, 0.5, less, 1}, three{3, 2.0, less, 1};
    struct Case {
        const char* what;
        int river, slot;
        double dry_since;
        std::vector<Named> named;
    };
    const Case cases[] = {
        {"nearest by its section nearest the breakdown", 1, 4, -1.0, {one, two, three}},
        // Lateral 3 lies five sections below slot 2, four below slot 3.
        {"two at one section: the first to fall short", 1, 2, -1.0, {two, one}},
        {"four sections below is within the reach", 1, 3, -1.0, {one, two, three}},
        {"below, short after its river ran dry", 1, 4, 1.5, {one, two}},
        {"below, short in the step its river ran dry", 1, 4, 2.0, {one, two, three}},
        {"above, however far", 1, 7, -1.0, {three, one, two}},
        {"short only in the failing step, the river bringing more", 2, 9, -1.0,
         {{1, 2.5, WithdrawalShortfall::one_section, 1}}},
        {"the same from the section above", 2, 8, -1.0,
         {{1, 2.5, WithdrawalShortfall::one_section, 1}}},
        {"short only in the failing step, the river bringing less", 3, 11, -1.0,
         {{1, 2.5, less, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zephra::ShortWithdrawal got[3];
        ASSERT_EQ(zephra::withdrawals_fell_short(c.river, c.slot, dt, c.dry_since, got),
                  static_cast<int>(c.named.size()));
        for (std::size_t j = 0; j < c.named.size(); ++j) {
            EXPECT_EQ(got[j].k, c.named[j].k) << j;
            EXPECT_EQ(got[j].first, c.named[j].first) << j;
            EXPECT_EQ(got[j].why, c.named[j].why) << j;
            EXPECT_EQ(got[j].sections, c.named[j].sections) << j;
        }
    }
    // Room for fewer: the nearest, and how many there are.
    zephra::ShortWithdrawal nearest[1];
    EXPECT_EQ(zephra::withdrawals_fell_short(1, 4, dt, -1.0, nearest), 3);
    EXPECT_EQ(nearest[0].k, 1);
    // The volumes not taken, of the steps kept: 1 m3/s over lateral 2's
    // half hour, 2 + 2 over lateral 1's two, 1 over lateral 3's; rivers 2
    // and 3 report nothing.
    zephra::FArray<std::int32_t, 1> nkqf = m.nkqf;
    zephra::report_withdrawals_not_met(nkqf, m.nriv, true);
    const std::vector<std::string> e = errors();
    ASSERT_EQ(e.size(), 6u);
    const struct {
        const char* who;
        double first, volume;
    } reports[] = {{"lateral inflow 1 of river 1", 1.0, 4.0 * 1800.0},
                   {"lateral inflow 2 of river 1", 0.5, 1800.0},
                   {"lateral inflow 3 of river 1", 2.0, 1800.0}};
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NE(e[2 * j].find(reports[j].who), std::string::npos) << e[2 * j];
        double first = 0.0, volume = 0.0;
        ASSERT_EQ(std::sscanf(e[2 * j + 1].c_str(), " %lf , %lf", &first, &volume), 2)
            << e[2 * j + 1];
        EXPECT_EQ(first, reports[j].first);
        EXPECT_NEAR(volume, reports[j].volume, 1e-9);
    }
}

// Where none fell short, a breakdown names the withdrawal that takes
// nearest it in the latest lateralf call, within four sections above or
// below, and never one that fell short or no longer takes.  River 1 (slots
// 1 to 7, at 600 to 0): lateral 1 takes at slot 2; lateral 2 at slot 7 fell
// short at 0.5 h; lateral 3 at slot 5 stopped at 0.9 h.  The latest call
// is at 1 h.
TEST_F(LateralInflow, TheWithdrawalTakingNearABreakdown) {
    LateralModel m({{600, 500, 400, 300, 200, 100, 0}});
    m.add(1, steady(500, 500, -10.0));
    m.add(1, steady(50, 0, -10.0));
    m.add(1, {200, 200, {0.0, 0.8, 0.9}, {-5.0, -5.0, 0.0}});
    m.run(0.5, 2);
    zephra::withdrawal_not_met(7, 1.0, 0.0);
    zephra::take_withdrawals_not_met(0.5, 0.5);
    m.run(1.0, 2);
    const struct {
        int slot, k;
    } cases[] = {{2, 1}, {1, 1}, {4, 1}, {6, 1}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot);
        int sections = 0;
        EXPECT_EQ(zephra::withdrawal_taking_near(1, c.slot, sections), c.k);
        if (c.k != 0) {
            EXPECT_EQ(sections, 1);
        }
    }
}

// Which withdrawals a breakdown lists, and in what order, where they spread
// or tie.  One spread below the breakdown is as near as its section nearest
// it, and within the reach it draws from by that section; one taking at the
// section that broke down, alone or as the first of those it spreads over,
// is listed however late it fell short, unlike those below; of two equally
// near that first fell short in the same step, the first lateral comes
// first.  River 1 (slots 1 to 9, at 800 to 0, 100 apart): lateral 1 at
// slot 2 and lateral 2 spread over slots 4 to 6 fall short in the step from
// 1 h, lateral 3 at slot 7 in the step from 2 h.
TEST_F(LateralInflow, TheOrderOfTheWithdrawalsABreakdownLists) {
    LateralModel m({{800, 700, 600, 500, 400, 300, 200, 100, 0}});
    m.add(1, steady(720, 680, -10.0));
    m.add(1, steady(500, 300, -10.0));
    m.add(1, steady(210, 190, -10.0));
    const double dt = 0.5;
    m.run(1.0, 2);
    zephra::withdrawal_not_met(2, 1.0, 0.0);
    zephra::withdrawal_not_met(5, 1.0, 0.0);
    zephra::take_withdrawals_not_met(1.0, dt);
    m.run(2.0, 2);
    zephra::withdrawal_not_met(7, 1.0, 0.0);
    zephra::take_withdrawals_not_met(2.0, dt);
    m.run(2.5, 2);  // the step that breaks down
    struct Named {
        int k;
        double first;
        int sections;
    };
    const Named one{1, 1.0, 1}, two{2, 1.0, 3}, three{3, 2.0, 1};
    struct Case {
        const char* what;
        int slot;
        double dry_since;
        std::vector<Named> named;
    };
    const Case cases[] = {
        {"one above and one spread below, as near and as early: the first lateral first", 3,
         -1.0, {one, two, three}},
        {"spread below: as near as its section nearest the breakdown", 1, -1.0, {one, two}},
        {"at the section, short after its river ran dry", 7, 1.5, {three, two, one}},
        {"spread from the section, short after its river ran dry", 4, 0.5, {two, one}},
        {"spread below, short after its river ran dry", 3, 0.5, {one}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zephra::ShortWithdrawal got[3];
        ASSERT_EQ(zephra::withdrawals_fell_short(1, c.slot, dt, c.dry_since, got),
                  static_cast<int>(c.named.size()));
        for (std::size_t j = 0; j < c.named.size(); ++j) {
            EXPECT_EQ(got[j].k, c.named[j].k) << j;
            EXPECT_EQ(got[j].first, c.named[j].first) << j;
            EXPECT_EQ(got[j].sections, c.named[j].sections) << j;
        }
    }
}

// The withdrawal taking near a breakdown where none fell short is as near
// as its section nearest the breakdown, and may be the river's last
// lateral.  River 1 (slots 1 to 9, at 800 to 0, 100 apart): lateral 1 at
// slot 1, lateral 2 spread over slots 4 to 8, lateral 3 at slot 9.
TEST_F(LateralInflow, TheWithdrawalTakingNearABreakdownIsAsNearAsItsNearestSection) {
    LateralModel m({{800, 700, 600, 500, 400, 300, 200, 100, 0}});
    m.add(1, steady(790, 760, -10.0));
    m.add(1, steady(500, 100, -10.0));
    m.add(1, steady(30, 10, -10.0));
    m.run(1.0, 2);
    const struct {
        int slot, k, sections;
    } cases[] = {{2, 1, 1}, {3, 2, 5}, {9, 3, 1}, {8, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot);
        int sections = 0;
        EXPECT_EQ(zephra::withdrawal_taking_near(1, c.slot, sections), c.k);
        EXPECT_EQ(sections, c.sections);
    }
}

// Why a withdrawal fell short decides what its reports advise.  Where the
// river brought less than it asks, a smaller withdrawal; where it brought
// more (most of what it could not take), the withdrawal drained its
// sections: spreading it helps where it takes its water at one cross
// section, and is not advised where it is spread already.  Sections at 300,
// 200 and 100; a pump of 10 m3/s at one point (slot 2) or from 300 to 100
// (all three), short by 2 m3/s at slot 2 over two half-hour steps with the
// river bringing `brought` m3/s in each.
TEST_F(LateralInflow, WhyAWithdrawalFellShort) {
    using zephra::WithdrawalShortfall;
    struct Case {
        const char* name;
        double x1, x2;
        double brought1, brought2;  // m3/s, in the two steps
        WithdrawalShortfall why;
        const char* words;  // of the report
    };
    const Case cases[] = {
        {"the river brings less", 200, 200, 8.0, 9.0, WithdrawalShortfall::river_short,
         "(the river held less water than it takes)"},
        {"it brings more, at one section", 200, 200, 12.0, 10.0,
         WithdrawalShortfall::one_section,
         "(the river brings more water than it takes, but taking it at one cross section "
         "drained the section; spreading it over the reach it draws from (LFL) may help)"},
        {"it brings more, spread", 300, 100, 12.0, 12.0, WithdrawalShortfall::spread,
         "(the river brings more water than it takes, but it drained cross sections it draws "
         "from)"},
        {"more for the lesser part", 200, 200, 12.0, 4.0, WithdrawalShortfall::river_short,
         "(the river held less water than it takes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LateralModel m({{300, 200, 100}});
        m.add(1, steady(c.x1, c.x2, -10.0));
        const Shortfall got = fall_short(m, 2, {{2.0, c.brought1}, {3.0, c.brought2}});
        EXPECT_EQ(got.why, c.why);
        const std::vector<std::string>& e = got.errors;
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], std::string("ERROR in: lateralf: the withdrawal of lateral inflow 1 of "
                                    "river 1 could not be met in full ") +
                            c.words + "; first time (h) and volume not taken (m3) =");
        double when = 0.0, volume = 0.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &when, &volume), 2) << e[1];
        EXPECT_EQ(when, 0.0);
        EXPECT_NEAR(volume, 5.0 * 1800.0, 1e-9);
    }
}

// A withdrawal that the river brought enough drained "its cross section"
// where its whole extent lies in one section's control length, however
// many half-reach shares the rule gives that section; it is spread where
// the extent reaches two sections or more, each counted once.  Sections at
// 300, 200 and 100 (mid-points 250 and 150), and the same river with its
// locations rising downstream; a pump of 10 m3/s short by 2 m3/s at `slot`
// over a half-hour step while the river brings it 12.
TEST_F(LateralInflow, AWithdrawalCountsEachOfItsSectionsOnce) {
    using zephra::WithdrawalShortfall;
    struct Case {
        const char* name;
        double x1, x2;
        int slot;  // a section it takes from (of the falling river)
        WithdrawalShortfall why;
    };
    const Case cases[] = {
        // The middle section gets the lower half of the first reach and the
        // upper half of the second: 40 and 40 m, one section.
        {"both halves beside one section", 240, 160, 2, WithdrawalShortfall::one_section},
        // The first section gets 20 m, the second the 0 m below the mid-point.
        {"down to a mid-point", 270, 250, 1, WithdrawalShortfall::one_section},
        // The first section 20 m; the second 50 m and 40 m.
        {"two sections, one of them with two shares", 270, 160, 2, WithdrawalShortfall::spread},
        {"two sections, one share each", 270, 230, 1, WithdrawalShortfall::spread},
    };
    const char* const one_section_words =
        "(the river brings more water than it takes, but taking it at one cross section drained "
        "the section; spreading it over the reach it draws from (LFL) may help)";
    const char* const spread_words =
        "(the river brings more water than it takes, but it drained cross sections it draws "
        "from)";
    for (const Case& c : cases)
        for (const bool rising : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rising ? ", rising" : ""));
            TearDown();
            SetUp();
            LateralModel m({rising ? std::vector<double>{100, 200, 300}
                                   : std::vector<double>{300, 200, 100}});
            m.add(1, steady(c.x1, c.x2, -10.0));
            const Shortfall got = fall_short(m, rising ? 4 - c.slot : c.slot, {{2.0, 12.0}});
            EXPECT_EQ(got.why, c.why);
            const std::vector<std::string>& e = got.errors;
            ASSERT_EQ(e.size(), 2u);
            EXPECT_NE(e[0].find(c.why == WithdrawalShortfall::spread ? spread_words
                                                                     : one_section_words),
                      std::string::npos)
                << e[0];
        }
}

// The river brought a withdrawal more than it asks when most of the volume
// it could not take, more than half, fell short while it did; the order of
// the steps does not matter.  A pump of 10 m3/s at one point (slot 2),
// short over two half-hour steps by q1 and q2 m3/s, the river bringing 12
// m3/s in the steps marked and 4 in the others.
TEST_F(LateralInflow, TheRiverBroughtMoreForMostOfWhatWasNotTaken) {
    using zephra::WithdrawalShortfall;
    struct Case {
        const char* name;
        double q1, q2;
        bool more1, more2;  // the river brought 12 m3/s in the step
        WithdrawalShortfall why;
    };
    const Case cases[] = {
        {"three fifths of it", 3.0, 2.0, true, false, WithdrawalShortfall::one_section},
        {"three fifths of it, the step of less first", 2.0, 3.0, false, true,
         WithdrawalShortfall::one_section},
        {"nine tenths of it", 9.0, 1.0, true, false, WithdrawalShortfall::one_section},
        {"half of it", 2.5, 2.5, true, false, WithdrawalShortfall::river_short},
        {"half of it, the step of less first", 2.5, 2.5, false, true,
         WithdrawalShortfall::river_short},
        {"one tenth of it", 1.0, 9.0, true, false, WithdrawalShortfall::river_short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LateralModel m({{300, 200, 100}});
        m.add(1, steady(200, 200, -10.0));
        const Shortfall got =
            fall_short(m, 2, {{c.q1, c.more1 ? 12.0 : 4.0}, {c.q2, c.more2 ? 12.0 : 4.0}});
        EXPECT_EQ(got.why, c.why);
        const std::vector<std::string>& e = got.errors;
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].find("(the river held less water than it takes)") != std::string::npos,
                  c.why == WithdrawalShortfall::river_short)
            << e[0];
        double when = 0.0, volume = 0.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &when, &volume), 2) << e[1];
        EXPECT_NEAR(volume, (c.q1 + c.q2) * 1800.0, 1e-9);
    }
}

// The sections of each withdrawal of the latest call, as letters in the
// order the withdrawals first appear along the slots ('-': none), so that
// "aab" reads: slots 1 and 2 one withdrawal, slot 3 another.
std::string withdrawal_groups(int slots) {
    std::vector<int> seen;
    std::string groups;
    for (int i = 1; i <= slots; ++i) {
        const int id = zephra::withdrawal_at(i);
        if (id == 0) {
            groups += '-';
            continue;
        }
        auto it = std::find(seen.begin(), seen.end(), id);
        if (it == seen.end()) it = seen.insert(seen.end(), id);
        groups += static_cast<char>('a' + (it - seen.begin()));
    }
    return groups;
}

// Which laterals make up a withdrawal decides what it asks as a whole, and
// so whether a shortfall is said to come from a river that brought less or
// from the withdrawal draining its sections.  Sections at 300, 200 and 100
// (slots 1 to 3, mid-points 250 and 150); the withdrawals of the last call
// are read back, and a shortfall of 2 m3/s at `slot` in the last half-hour
// step, the river bringing `brought`, is reported for lateral `k`.
TEST_F(LateralInflow, WhichLateralsMakeUpAWithdrawal) {
    using zephra::WithdrawalShortfall;
    struct Case {
        const char* name;
        std::vector<Lateral> laterals;
        int steps;  // half-hour steps from 0 h, short in the last only
        int slot;
        double brought;
        std::string groups;  // of the last call
        int k;
        WithdrawalShortfall why;
    };
    const Case cases[] = {
        // 6 over slots 2 and 3, then 4 over slots 1 and 2: 10 together, the
        // river's last section with them.
        {"a merge reaches the river's last section",
         {steady(170, 110, -6.0), steady(270, 230, -4.0)}, 1, 3, 8.0, "aaa", 1,
         WithdrawalShortfall::river_short},
        // Two of 4 over slots 1 and 2: 8 together, counted once although
        // the second lateral meets the merged withdrawal at both sections.
        {"two laterals over the same sections",
         {steady(270, 230, -4.0), steady(270, 230, -4.0)}, 1, 2, 12.0, "aa-", 1,
         WithdrawalShortfall::spread},
        // 270 .. 250 gives slot 2 a share of no length: the pump of 4 at
        // slot 2 is a withdrawal of its own.
        {"a share of no length joins nothing",
         {steady(220, 180, -4.0), steady(270, 250, -6.0)}, 1, 2, 8.0, "ab-", 1,
         WithdrawalShortfall::one_section},
        // A pump of 6 at slot 1 stops at 0.25 h; in the step from 0.5 h the
        // pump of 4 at slot 2 withdraws alone.
        {"a stopped pump's sections are no longer withdrawn from",
         {{280, 260, {0.0, 0.25}, {-6.0, 0.0}}, steady(220, 180, -4.0)}, 2, 2, 6.0, "-a-", 2,
         WithdrawalShortfall::one_section},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        LateralModel m({{300, 200, 100}});
        for (const Lateral& l : c.laterals) m.add(1, l);
        std::vector<std::pair<double, double>> steps(static_cast<std::size_t>(c.steps - 1),
                                                     {0.0, 0.0});
        steps.emplace_back(2.0, c.brought);
        const Shortfall got = fall_short(m, c.slot, steps);
        EXPECT_EQ(withdrawal_groups(m.nxc), c.groups);
        EXPECT_EQ(got.why, c.why);
        ASSERT_FALSE(got.errors.empty());
        const std::string& line = got.errors[0];
        EXPECT_NE(line.find("the withdrawal of lateral inflow " + std::to_string(c.k) +
                            " of river 1 could not be met in full"),
                  std::string::npos)
            << line;
        EXPECT_EQ(line.find("(the river held less water than it takes)") == std::string::npos,
                  c.why != WithdrawalShortfall::river_short)
            << line;
    }
}

TEST_F(LateralInflow, DebugTraceAndSectionsAtOneLocation) {
    LateralModel m({{300, 200, 200, 100}});
    m.add(1, steady(100, 300, 30.0));
    const auto& q = m.run(0.0, 2, 1);
    // The reach between the two sections at 200 receives nothing.
    expect_shares(q, {7.5, 7.5, 7.5, 7.5}, "shares");
    const auto lines = echo();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " entry LATERALF");
    EXPECT_EQ(lines[1], " exit  LATERALF");
}

}  // namespace
