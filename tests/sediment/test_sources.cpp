// Lateral sediment and dissolved-substance sources, the momentum terms of
// sediment-laden flow, dissolved-substance transport and the transverse
// exchange of stream tubes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/alloc_counter.hpp"
#include "routing_fixture.hpp"
#include "sediment/contaminant.hpp"
#include "sediment/laterals.hpp"
#include "sediment/sediment_momentum.hpp"
#include "sediment/transverse.hpp"

namespace {

using namespace zephra;

class Sources : public zephra_test::RoutingFixture {
protected:
    // Source k of river 1 from x1 to x2 of the given type, its table with
    // two rows (0 h: load0, 10 h: load1) for every class and substance.
    void source(int k, int type, double x1, double x2, double load0, double load1) {
        ModelState& s = state();
        s.nkqs(1) = std::max(s.nkqs(1), k);
        s.typeqs(k, 1) = type, s.x1qs(k, 1) = x1, s.x2qs(k, 1) = x2, s.nqs(k, 1) = 2;
        s.t4(1, k, 1) = 0.0, s.t4(2, k, 1) = 10.0;
        for (int m = 1; m <= s.nf; ++m) s.st4(1, m, k, 1) = load0, s.st4(2, m, k, 1) = load1;
        for (int m = 1; m <= s.ncontam; ++m)
            s.st5(1, m, k, 1) = 2 * load0, s.st5(2, m, k, 1) = 2 * load1;
    }
    double total(int m) {
        double sum = 0.0;
        for (int i = 1; i <= state().nxc; ++i) sum += state().qlats(i, m);
        return sum;
    }
};

// River 1 lies at 1000 (last) to 1400 (first): the load of a reach inside it
// is spread in full, split at the midpoints of the sections; a reach of
// zero length gives all its load to the section holding it.
TEST_F(Sources, SpreadLoadsSumToTheInterpolatedLoad) {
    build({5}, 1, 2);
    ModelState& s = state();
    s.isolve = 2;
    source(1, 2, 1030.0, 1270.0, 1.0, 3.0);
    laterals_of_state(5.0, 0);  // load 2 at 5 h
    EXPECT_NEAR(total(1), 2.0, 1e-12);
    EXPECT_NEAR(total(2), 2.0, 1e-12);
    // 1270..1250 to section 2 (x 1300), 1250..1150 to section 3 (x 1200),
    // 1150..1050 to section 4, 1050..1030 to section 5.
    const double per_m = 2.0 / 240.0;
    EXPECT_NEAR(s.qlats(2, 1), 20 * per_m, 1e-12);
    EXPECT_NEAR(s.qlats(3, 1), 100 * per_m, 1e-12);
    EXPECT_NEAR(s.qlats(5, 1), 20 * per_m, 1e-12);
    s.isolve = 1;  // steps: the row at or before 5 h
    laterals_of_state(5.0, 0);
    EXPECT_NEAR(total(1), 1.0, 1e-12);

    TearDown();
    SetUp();
    build({5}, 1, 1);
    state().isolve = 2;
    source(1, 3, 1120.0, 1120.0, 4.0, 4.0);
    laterals_of_state(1.0, 0);
    EXPECT_NEAR(total(1), 4.0, 1e-9);
    EXPECT_NEAR(state().qlats(4, 1), 4.0, 1e-9);  // 1120..1120.1 lies in section 4's interval
    EXPECT_EQ(file_text("t_ERR.DAT").find("reaches beyond"), std::string::npos);

    // A reach straddling the midpoint 1250 of sections 2 and 3 is split
    // there; one within the lower half goes to section 3 alone.
    for (const auto& [x1, x2, s2, s3] : {std::array<double, 4>{1280.0, 1220.0, 3.0, 3.0},
                                         std::array<double, 4>{1240.0, 1210.0, 0.0, 6.0},
                                         std::array<double, 4>{1290.0, 1260.0, 6.0, 0.0}}) {
        source(1, 3, x1, x2, 6.0, 6.0);
        laterals_of_state(1.0, 0);
        EXPECT_NEAR(state().qlats(2, 1), s2, 1e-12) << x1;
        EXPECT_NEAR(state().qlats(3, 1), s3, 1e-12) << x1;
        EXPECT_NEAR(total(1), 6.0, 1e-12) << x1;
    }
}

// A reach partly outside its river delivers only its inside part and says
// so once for the run; a source without load (type 0) gives nothing.
TEST_F(Sources, ReachOutsideTheRiverWarnsOnce) {
    build({5}, 1, 1);
    state().isolve = 2;
    source(1, 4, 900.0, 1100.0, 2.0, 2.0);
    source(2, 0, 1000.0, 1400.0, 5.0, 5.0);
    laterals_of_state(1.0, 0);
    laterals_of_state(2.0, 0);
    EXPECT_NEAR(total(1), 1.0, 1e-12);
    const std::string err = file_text("t_ERR.DAT");
    const auto first = err.find("lateral source 1 of river 1 reaches beyond");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("reaches beyond", first + 50), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR in: laterals"), std::string::npos);
}

// Dissolved substances take only the sources of type 5.
TEST_F(Sources, DissolvedSubstancesComeFromType5Only) {
    zephra_test::allocate_model({.nriv = 1, .nxc = 3, .maxpts = 2, .maxtube = 1, .maxnts = 3,
                                 .nibc_total = 2, .maxlay = 1, .nf = 1, .ncontam = 1});
    ModelState& s = state();
    s.isolve = 2, s.locriv(1) = 1, s.nsta(1) = 3, s.nstube(1) = 1;
    std::vector<double> x{1200.0, 1100.0, 1000.0};
    source(1, 5, 1000.0, 1200.0, 1.0, 1.0);
    source(2, 2, 1000.0, 1200.0, 7.0, 7.0);
    lateralt(0.0, 0, x);
    double sum = 0.0;
    for (int i = 1; i <= 3; ++i) sum += s.qlatt(i, 1);
    EXPECT_NEAR(sum, 2.0, 1e-12);
}

// Clear water over a bed of solids fraction eb: only the exchange term
// vel dvol topw (sg - 1) eb; no term on rivers of fewer than four sections,
// nor at dry sections; the second array is cleared.
TEST_F(Sources, MomentumOfClearWater) {
    build({3, 6}, 1, 2);
    ModelState& s = state();
    FArray<double, 1> src(s.nxc), aux(s.nxc);
    aux.fill(7.0);
    for (int i = 1; i <= s.nxc; ++i) {
        a.dvol_mat_tube(i, 1) = -0.5 * i;
        for (int m = 1; m <= 2; ++m) s.eta_tube(i, 1, m) = 0.3;
    }
    a.tube_prop(8, 1).istat = -1;
    sediment_momentum_of_state(src, aux, a, 60.0, 0);
    for (int i = 1; i <= s.nxc; ++i) {
        EXPECT_EQ(aux(i), 0.0);
        // River 2 is slots 4..9; terms at its sections 3 .. nsta - 1: 6, 7, 8
        // (8 dry, and 9 sees the dry 8 upstream).
        double expect = 0.0;
        if (i == 6 || i == 7) expect = 0.5 * (-0.5 * (i - 1)) * 20.0 * 1.65 * 0.6;
        EXPECT_NEAR(src(i), expect, 1e-12) << i;
    }
}

// One river of one tube with a lateral outflow halfway: a constant upstream
// load keeps the concentration load / Q at every section, the outflow
// taking the substance out at that concentration.
TEST_F(Sources, DissolvedSubstanceKeepsItsConcentrationPastAnOutflow) {
    zephra_test::allocate_model({.nriv = 1, .nxc = 4, .maxpts = 2, .maxtube = 1, .maxnts = 3,
                                 .nibc_total = 2, .maxlay = 1, .nf = 1, .ncontam = 1});
    zephra_test::si_units();
    ModelState& s = state();
    s.isolve = 2, s.sed_method = 2, s.yst_r2 = 1.0, s.floodplain_option = 0;
    s.locriv(1) = 1, s.nsta(1) = 4, s.nstube(1) = 1;
    s.kut(1) = 5, s.ntt(1) = 1, s.ttoxin(1, 1) = 0.0, s.qti(1, 1, 1) = 3.0;
    FArray<hyd_prop4, 1> props(4);
    for (int i = 1; i <= 4; ++i) {
        s.xc(i).len_ch = s.xc(i).cvlen_ch = 100.0;
        s.xc(i).xt = 300.0 - 100.0 * (i - 1);
        hyd_prop& P = props(i)(4);
        P.q = i <= 2 ? 10.0 : 6.0;
        P.area = 20.0, P.topw = 20.0;
        P.qlatf = i == 2 ? -4.0 : 0.0;  // the flow of face 2 is that of section 3
    }
    std::int32_t st = -1;
    contaminant(props, props, 0.1, 0.0, st, 0);
    EXPECT_EQ(st, 0);
    EXPECT_NE(s.tox_first, 0);
    for (int i = 1; i <= 4; ++i) s.conc_tox(i, 1, 1) = 0.0;  // later calls keep the state
    for (int n = 0; n < 300; ++n) contaminant(props, props, 0.1, 0.0, st, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(s.conc_tox(i, 1, 1), 0.3, 1e-9) << i;
}

// Straight reach, three tubes with the bed falling from tube 1 to tube 3:
// the slope term 0.75 st rho^0.25 with rho = (sg - 1) d theta_c / (R S),
// theta_c by Soulsby's critical Shields parameter.
TEST_F(Sources, TransverseExchangeFromTheBedSlope) {
    zephra_test::allocate_model({.nriv = 1, .nxc = 1, .maxpts = 4, .maxtube = 3, .nf = 1});
    zephra_test::si_units();
    ModelState& s = state();
    s.sg = 2.65, s.nu_water = 1e-6;
    s.locriv(1) = 1, s.nsta(1) = 1, s.nstube(1) = 3;
    FArray<double, 2> z(4, 1), y(4, 1), a2(1, 3), kc(1, 3), p(1, 3), g(1, 3), f(1, 3), q(1, 3),
        qt(1, 3);
    FArray<double, 3> w(4, 1, 3);
    FArray<double, 1> rb(1), cx(1);
    FArray<bool, 2> skip(1, 3);
    FArray<std::int32_t, 1> npt(1);
    npt(1) = 4;
    const double zz[] = {5.0, 2.0, 1.5, 1.0}, yy[] = {0.0, 10.0, 20.0, 30.0};
    for (int k = 1; k <= 4; ++k) z(k, 1) = zz[k - 1], y(k, 1) = yy[k - 1];
    for (int j = 1; j <= 3; ++j) {
        w(j + 1, 1, j) = 1.0;
        a2(1, j) = 20.0, kc(1, j) = 1000.0, p(1, j) = 12.0, q(1, j) = 10.0, g(1, j) = 1.0;
    }
    cx(1) = 1.0;
    const double d = 0.0005;
    transverse(z, y, w, a2, kc, p, g, f, rb, q, qt, skip, cx, d, npt, 4, s.nstube, s.nsta, 1, 1,
               3, s.locriv, 0);
    const double R = 60.0 / 36.0, S = (30.0 / 3000.0) * (30.0 / 3000.0);
    const double dstar = d * std::cbrt(1.65 * 9.81 / 1e-12);
    const double thc = 0.24 / dstar + 0.055 * (1 - std::exp(-0.02 * dstar));
    const double rho = 1.65 * d * thc / (R * S);
    ASSERT_GT(rho, 0.0);
    ASSERT_LT(rho, 1.0);
    // Tube 2: slope to tube 3 (1.5 - 1.0) / (20 - 30) < 0 is dropped by max(0, .),
    // slope to tube 1 min(0, (2 - 1.5) / (10 - 20)) = -0.05.
    EXPECT_NEAR(qt(1, 2), 10.0 * 0.75 * -0.05 * std::pow(rho, 0.25), 1e-5);
    EXPECT_EQ(qt(1, 1), 0.0);  // tube 1 passes nothing toward a tube 0
}

}  // namespace
