// Settling velocities: the closed formula against Cheng's (1997), hindered
// settling, the cohesive settling table with equal or zero points, and the
// check of what it cannot interpolate.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/water_properties.hpp"
#include "sediment/fallvel.hpp"

namespace {

using namespace zephra;

class Fallvel : public zephra_test::RunFilesFixture {
protected:
    Fallvel() : RunFilesFixture("fallvel", Files::errors) {}

    // One river of one section and one tube with the given class sizes.
    void build(const std::vector<double>& d, bool si = true) {
        zephra_test::allocate_model({.nriv = 1, .nxc = 1, .maxpts = 2, .maxtube = 3,
                                     .maxlay = 1, .nf = static_cast<int>(d.size())});
        si ? zephra_test::si_units() : zephra_test::english_units();
        auto& s = state();
        s.sg = 2.65;
        s.d_cohesive_max = 0.0000625 * (si ? 1.0 : 3.28084);
        s.locriv(1) = 1, s.nsta(1) = 1, s.nstube(1) = 1;
        for (std::size_t k = 0; k < d.size(); ++k) s.d(static_cast<int>(k) + 1) = d[k];
        sed_parm_record& p = s.sed_parm(1);
        p.fv_conc.v = {1.0, 10.0, 100.0, 1000.0};  // kg/m3
        p.fv_vel.v = {0.1, 1.0, 2.0, 0.5};          // mm/s
        ws_.allocate(1, 3, static_cast<int>(d.size()));
        temp_.allocate(1);
        temp_(1) = si ? 20.0 : 68.0;
    }
    double ws(int m) {
        fallvel_of_state(ws_, temp_, 0);
        return ws_(1, 1, m);
    }

    FArray<double, 3> ws_;
    FArray<double, 1> temp_;
};

// Cheng (1997): w = nu / d (sqrt(25 + 1.2 d*^2) - 5)^1.5, within 5 % over
// d* from 2.5 to 1600.
TEST_F(Fallvel, ClearWaterAgreesWithCheng) {
    const double nu = water_property_values(20.0, true, 9.81).nu;
    const double scale = std::cbrt(1.65 * 9.81 / (nu * nu));
    const std::vector<double> dstar{2.5, 5, 10, 20, 50, 100, 200, 400, 800, 1600};
    std::vector<double> d;
    for (double x : dstar) d.push_back(x / scale);
    build(d);
    for (std::size_t k = 0; k < d.size(); ++k) {
        const double cheng =
            nu / d[k] * std::pow(std::sqrt(25.0 + 1.2 * dstar[k] * dstar[k]) - 5.0, 1.5);
        EXPECT_NEAR(ws(static_cast<int>(k) + 1), cheng, 0.05 * cheng) << "d* " << dstar[k];
    }
}

// Hindered settling: (1 - Cv)^2.5, floored at 0.01^2.5.
TEST_F(Fallvel, HinderedSettlingRatio) {
    build({0.0002, 0.002});
    const double clear = ws(1), clear2 = ws(2);
    for (double cv : {0.05, 0.3, 0.995}) {
        state().conc(1, 1, 1) = cv;
        const double f = std::pow(std::max(1.0 - cv, 0.01), 2.5);
        EXPECT_NEAR(ws(1), clear * f, 1e-12 * clear) << cv;
        EXPECT_NEAR(ws(2), clear2 * f, 1e-12 * clear2) << cv;
    }
}

// The cohesive table in log-log space at 1000 sg Cv, in mm/s; a class at
// the silt/sand limit is cohesive; English units convert by 3.281.
TEST_F(Fallvel, CohesiveSettlingTable) {
    for (bool si : {true, false}) {
        const double f = si ? 1.0 : 3.28084;
        build({0.00003 * f, 0.0000625 * f, 0.001 * f}, si);
        const double unit = si ? 0.001 : 0.001 * 3.281;
        struct Case {
            double cm, mm_s;
        };
        for (const Case& c : {Case{0.0, 0.1}, Case{1.0, 0.1}, Case{10.0, 1.0},
                              Case{std::sqrt(1000.0), std::sqrt(2.0)}, Case{5000.0, 0.5}}) {
            state().conc(1, 1, 1) = c.cm / (1000.0 * 2.65);
            EXPECT_NEAR(ws(1), c.mm_s * unit, 1e-7 * unit)  // 0.001 in single precision
                << c.cm << (si ? " SI" : " English");
            EXPECT_EQ(ws(2), ws(1));
            if (c.cm < 100.0) {  // sand settles faster
                EXPECT_GT(ws(3), 10.0 * ws(1));
            }
        }
    }
}

// Mended: the first table point at or above the concentration decides, so
// two equal concentrations are never interpolated between, and the
// all-zero table of CF0 99 gives no settling; both run.
TEST_F(Fallvel, TablesWithEqualOrZeroPointsAreUsed) {
    struct Case {
        std::array<double, 4> c, w;
        double cm, mm_s;
    };
    const Case cases[] = {
        // Equal first and second, third and fourth points.
        {{1, 1, 100, 100}, {0.1, 1.0, 2.0, 0.5}, 0.5, 0.1},
        {{1, 1, 100, 100}, {0.1, 1.0, 2.0, 0.5}, 1.0, 0.1},
        {{1, 1, 100, 100}, {0.1, 1.0, 2.0, 0.5}, 10.0, std::sqrt(2.0)},
        {{1, 1, 100, 100}, {0.1, 1.0, 2.0, 0.5}, 50.0, std::pow(2.0, std::log10(50.0) / 2.0)},
        {{1, 1, 100, 100}, {0.1, 1.0, 2.0, 0.5}, 1000.0, 0.5},
        // The middle two equal: above them the last interval.
        {{1, 10, 10, 1000}, {0.1, 1.0, 2.0, 0.5}, 100.0, 1.0},
        // CF0 99: no settling at any concentration.
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0, 0.0},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 50.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "c2 " << c.c[1] << ", Cm " << c.cm);
        build({0.00003, 0.001});
        sed_parm_record& p = state().sed_parm(1);
        p.fv_conc.v = c.c;
        p.fv_vel.v = c.w;
        state().conc(1, 1, 1) = c.cm / (1000.0 * 2.65);
        EXPECT_NEAR(ws(1), c.mm_s * 0.001, 1e-7 * 0.001);
        EXPECT_GT(ws(2), 0.0);  // the sand class by its formula
    }
}

// Two concentrations one unit in the last place apart, whose logarithms
// are equal: at the upper one the velocity is its point's, not NaN.
TEST_F(Fallvel, ConcentrationsWithEqualLogarithms) {
    build({0.00003});
    state().sg = 2.5;  // 1000 sg is exact
    const double cv = 0.0024;
    const double c2 = 1000.0 * 2.5 * cv;  // the concentration fallvel forms
    const double c1 = std::nextafter(c2, 0.0);
    ASSERT_EQ(std::log10(c1), std::log10(c2));
    sed_parm_record& p = state().sed_parm(1);
    p.fv_conc.v = {c1, c2, 100.0, 1000.0};
    p.fv_vel.v = {0.1, 1.0, 2.0, 0.5};
    state().conc(1, 1, 1) = cv;
    EXPECT_EQ(ws(1), 1.0 * static_cast<double>(0.001f));
}

// A table whose interpolated interval has a point of 0 or below cannot
// take its logarithms; no input gives one, and the run stops.
TEST_F(Fallvel, TableNotPositiveWhereInterpolatedStops) {
    for (int bad = 0; bad < 2; ++bad) {
        build({0.00003, 0.001});
        sed_parm_record& p = state().sed_parm(1);
        if (bad == 0) p.fv_vel(4) = 0.0;   // last interval
        else p.fv_conc(1) = 0.0;           // first interval from 0
        zephra_test::expect_stop([&] { ws(1); });
        const std::string want =
            "ERROR in: fallvel: settling table not positive where it is interpolated at section";
        EXPECT_NE(file_text("t_ERR.DAT").find(want), std::string::npos);
    }
    // Without cohesive classes the table is not read.
    build({0.0005, 0.001});
    state().sed_parm(1).fv_conc.v = {-1.0, 0.0, 1.0, 2.0};
    EXPECT_GT(ws(1), 0.0);
}

}  // namespace
