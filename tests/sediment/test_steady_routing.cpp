// Exner routing: mass balance per river, tube and class with the width and
// availability limits active, equilibrium and exponential adaptation, and
// the repaired neighbour, low-discharge and floodplain-option-3 cases.
#include <gtest/gtest.h>

#include <cmath>

#include "common/alloc_counter.hpp"
#include "routing_fixture.hpp"
#include "sediment/steady_routing.hpp"

namespace {

using namespace zephra;

class SteadyRouting : public zephra_test::RoutingFixture {
protected:
    static constexpr double dts = 600.0;

    // ds_vol - (dts load_us + sum of (dvol_mat + dts (lat + bank))).
    double imbalance(int r, int j, int m) {
        ModelState& s = state();
        double in = dts * a.load_us(j, m, r);
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i)
            in += a.dvol_mat(i, j, m) + dts * (a.lat_sed(i, j, m) + a.bank_sed(i, j, m));
        return a.ds_vol(j, m, r) - in;
    }
};

// Two rivers, two tubes, three classes (one cohesive, one settling, one
// that only erodes), lateral and bank supply, a narrower erodible and
// depositional width, a thin active layer, a tube without flow and one
// with a trickle: every river, tube and class balances.
TEST_F(SteadyRouting, RoutedSedimentBalancesForOptions0And2) {
    for (int option : {0, 2}) {
        build({4, 5}, 2, 3);
        ModelState& s = state();
        s.floodplain_option = option;
        s.n_cohesive = 1;
        s.d(1) = 0.00002;
        for (int i = 1; i <= s.nxc; ++i) {
            for (int j = 1; j <= 2; ++j) {
                a.width_ero(i, j) = 12.0 + i, a.width_dep(i, j) = 15.0 - j;
                a.active_thick(i, j) = i % 2 == 0 ? 1e-4 : 0.5;
                for (int m = 1; m <= 3; ++m) {
                    a.cap_conc(i, j, m) = 1e-3 * (1 + (i + m) % 3);
                    a.dep_vel(i, j, m) = m == 3 ? 0.0 : 0.002 * m;
                    a.ero_rate(i, j, m) = 1e-5 * (1 + i % 2);
                    a.bank_sed(i, j, m) = i == 3 ? 0.002 : 0.0;
                    a.lat_sed(i, j, m) = i == 7 ? 0.004 : 0.0;
                }
            }
        }
        a.tube_prop(3, 2).q = 0.0;   // no flow
        a.tube_prop(7, 1).q = 5e-8;  // a trickle
        for (int r = 1; r <= 2; ++r)
            for (int j = 1; j <= 2; ++j)
                for (int m = 1; m <= 3; ++m) a.load_us(j, m, r) = 0.01 * m;
        steady_routing_of_state(a, dts, 0);
        for (int r = 1; r <= 2; ++r)
            for (int j = 1; j <= 2; ++j)
                for (int m = 1; m <= 3; ++m)
                    EXPECT_NEAR(imbalance(r, j, m), 0.0, 1e-9 * (1 + dts * a.load_us(j, m, r)))
                        << "option " << option << " river " << r << " tube " << j << " class "
                        << m;
        // The trickle carries no huge concentration; every tube keeps the cap.
        for (int i = 1; i <= s.nxc; ++i)
            for (int j = 1; j <= 2; ++j) {
                double sum = 0.0;
                for (int m = 1; m <= 3; ++m) sum += s.conc(i, j, m);
                EXPECT_LE(sum, s.conc_max * (1 + 1e-12)) << i << " " << j;
            }
        // Erosion stays within 0.95 of each class's store.
        for (int i = 1; i <= s.nxc; ++i)
            for (int j = 1; j <= 2; ++j)
                for (int m = 1; m <= 3; ++m) {
                    const double store = 0.95 * 100.0 * a.active_thick(i, j) *
                                         a.width_ero(i, j) * 0.6 / 3.0;
                    EXPECT_LE(a.dvol_mat(i, j, m), store * (1 + 1e-12));
                }
        TearDown();
        SetUp();
    }
}

// Inflow at capacity on a uniform reach without sources: nothing changes.
// With another inflow, each reach closes the gap to capacity by the factor
// exp(-L B W / (|q| + 1e-7)), exactly 1 below 1e-5 and 0 from 25 on.
TEST_F(SteadyRouting, EquilibriumAndExponentialAdaptation) {
    struct Case {
        double q, W, weight;  // weight expected from the adaptation number
    };
    const Case cases[] = {{1e4, 2e-5, 1.0},  // a = 4e-6
                          {10.0, 0.5 / 200.0, std::exp(-0.5)},
                          {10.0, 3.0 / 200.0, std::exp(-3.0)},
                          {10.0, 25.0 / 200.0 * (1 + 1e-6), 0.0}};
    for (const Case& c : cases) {
        for (double inflow : {2e-3, 5e-3}) {
            build({5}, 1, 1);
            ModelState& s = state();
            for (int i = 1; i <= 5; ++i) {
                a.tube_prop(i, 1).q = c.q;
                a.cap_conc(i, 1, 1) = 2e-3;  // pn_tube 1: ceq = 2e-3
                a.dep_vel(i, 1, 1) = c.W;
                a.active_thick(i, 1) = 100.0;
            }
            a.load_us(1, 1, 1) = inflow * c.q;
            steady_routing_of_state(a, dts, 0);
            const double w = c.weight;
            double prev = inflow;
            for (int i = 1; i <= 5; ++i) {
                const double expect = 2e-3 + (prev - 2e-3) * w;
                EXPECT_NEAR(s.conc(i, 1, 1), expect, 1e-6 * 3e-3)
                    << "W " << c.W << " section " << i;
                if (inflow == 2e-3) {
                    EXPECT_NEAR(a.dvol_mat(i, 1, 1), 0.0, 1e-12);  // fed at capacity
                }
                prev = s.conc(i, 1, 1);
            }
            TearDown();
            SetUp();
        }
    }
}

// A lateral flow without load at the first section of the second river
// tests its reach against that river's own sections.
TEST_F(SteadyRouting, LateralFlowAtFirstSectionOfLaterRiver) {
    build({3, 3}, 1, 1);
    ModelState& s = state();
    // River 1 lies at 1000..1200, river 2 at 2000..2200.
    s.nkqs(2) = 1, s.typeqs(1, 2) = 0, s.x1qs(1, 2) = 2000.0, s.x2qs(1, 2) = 2200.0;
    a.tube_prop(4, 1).qlatf = 2.0;
    a.load_us(1, 1, 2) = 0.03;  // 3e-3 at 10 m3/s
    for (int i = 1; i <= 6; ++i) a.dep_vel(i, 1, 1) = 0.0, a.active_thick(i, 1) = 100.0;
    steady_routing_of_state(a, dts, 0);
    EXPECT_NEAR(a.lat_sed(4, 1, 1), 3e-3 * 2.0, 1e-15);
}

// Floodplain option 3: the section's bed change of a class is shared by
// widths that sum to 1, and no tube's erosion exceeds its store.
TEST_F(SteadyRouting, Option3SharesTheSectionTotal) {
    for (bool eroding : {false, true}) {
        build({3}, 3, 1);
        ModelState& s = state();
        s.floodplain_option = 3;
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                a.width_ero(i, j) = a.width_dep(i, j) = j == 2 ? 10.0 : 5.0;
                // Outer tubes with a thin active layer: their share of an
                // eroding section's total is bounded by their own store.
                a.active_thick(i, j) = eroding ? (j == 2 ? 1.0 : 1e-4) : 10.0;
                a.dep_vel(i, j, 1) = eroding ? 0.0 : 0.01;
                a.ero_rate(i, j, 1) = eroding ? 1e-3 : 0.0;
            }
        }
        for (int j = 1; j <= 3; ++j) a.load_us(j, 1, 1) = eroding ? 0.0 : 0.05;
        // The section total of unlimited deposition, from the routing without
        // redistribution.
        s.floodplain_option = 0;
        steady_routing_of_state(a, dts, 0);
        double total0 = 0.0;
        for (int j = 1; j <= 3; ++j) total0 += a.dvol_mat(2, j, 1);
        s.floodplain_option = 3;
        steady_routing_of_state(a, dts, 0);
        double total = 0.0;
        for (int j = 1; j <= 3; ++j) {
            total += a.dvol_mat(2, j, 1);
            const double store = 0.95 * 100.0 * a.active_thick(2, j) * a.width_ero(2, j) * 0.6;
            EXPECT_LE(a.dvol_mat(2, j, 1), store * (1 + 1e-12)) << j;
        }
        if (!eroding) {
            EXPECT_NEAR(total, total0, 1e-9 * std::abs(total0));
            EXPECT_NEAR(a.dvol_mat(2, 2, 1), 0.5 * total, 1e-9 * std::abs(total));
        }
        TearDown();
        SetUp();
    }
}

// Zero fractions, solids fractions and widths give finite results.
TEST_F(SteadyRouting, DegenerateInputsStayFinite) {
    build({3}, 1, 2);
    ModelState& s = state();
    s.n_cohesive = 1;
    s.d(1) = 0.00002;
    for (int i = 1; i <= 3; ++i) {
        s.pn_tube(i, 1, 1) = 0.0, s.pn_tube(i, 1, 2) = 1.0;
        s.eta_tube(i, 1, 2) = 0.0, s.eta_i(i, 1) = 0.0;
        a.width_tube(i, 1) = 0.0;
        a.cap_conc(i, 1, 2) = 1.0;  // far above conc_max: the check acts
        a.ero_rate(i, 1, 1) = 1.0;
        a.dep_vel(i, 1, 1) = 1e-3;
    }
    a.tube_prop(2, 1).q = 0.0;
    a.load_us(1, 1, 1) = 0.5;
    steady_routing_of_state(a, dts, 0);
    for (int i = 1; i <= 3; ++i)
        for (int m = 1; m <= 2; ++m) {
            EXPECT_TRUE(std::isfinite(s.conc(i, 1, m)));
            EXPECT_TRUE(std::isfinite(a.dvol_bulk(i, 1, m)));
            EXPECT_TRUE(std::isfinite(a.ero_rate(i, 1, m)));
            EXPECT_TRUE(std::isfinite(a.cap_conc(i, 1, m)));
        }
}

TEST_F(SteadyRouting, AllocatesNothingOnceSized) {
    build({4, 3}, 3, 2);
    state().floodplain_option = 3;
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 3; ++j) a.cap_conc(i, j, 1) = a.dep_vel(i, j, 1) = 1e-3;
    steady_routing_of_state(a, dts, 0);
    const long before = zephra_test::allocation_count();
    steady_routing_of_state(a, dts, 0);
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
