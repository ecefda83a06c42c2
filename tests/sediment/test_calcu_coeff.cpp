// Five-point coefficients against hand values, and the fatal end of a
// singular tridiagonal system in the advection-diffusion step.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "routing_fixture.hpp"
#include "sediment/advects.hpp"
#include "sediment/calcu_coeff.hpp"

namespace {

using namespace zephra;

class Coefficients : public zephra_test::RoutingFixture {
protected:
    // The coefficients of class 1 with time weight theta.
    void assemble(double theta, double dts) {
        ModelState& s = state();
        size = s.nxc;
        for (FArray<double, 2>* g : {&ap, &ae, &aw, &an, &as, &b, &q, &area})
            g->allocate(s.nxc, s.maxtube);
        for (int i = 1; i <= s.nxc; ++i)
            for (int j = 1; j <= s.maxtube; ++j) {
                q(i, j) = a.tube_prop(i, j).q;
                area(i, j) = a.tube_prop(i, j).area;
                a.istat(i, j) = 0;
            }
        for (int i = 1; i <= s.nxc; ++i) a.len_ch(i) = a.cvlen_ch(i) = 100.0;
        for (int r = 1; r <= s.nriv; ++r)
            for (int j = 1; j <= s.maxtube; ++j) a.load_us_class(j, r) = a.load_us(j, 1, r);
        calcuCoeff(grid(ap), grid(ae), grid(aw), grid(an), grid(as), grid(b),
                   slice(std::as_const(s.pconc), 1), grid(std::as_const(q)),
                   slice(std::as_const(a.trans_flux), 1), slice(std::as_const(a.long_disp), 1),
                   slice(std::as_const(a.trans_disp), 1), grid(std::as_const(area)),
                   grid(std::as_const(area)), grid(std::as_const(area)),
                   grid(std::as_const(a.istat)), a.len_ch, a.cvlen_ch, s.xc_id, a.load_us_class,
                   theta, s.nsta, s.nxc, s.nstube, s.maxtube, s.locriv, s.nriv, dts,
                   s.transverse_flow, s.transverse_diffusion, s.sed_method, s.isolve);
    }
    int size = 0;
    FArray<double, 2> ap, ae, aw, an, as, b, q, area;
};

// A river of one section (q 10, area 20, length 100, dt 50, theta 0.5):
// ap = theta q + A L / dt, b = load - (1 - theta) q cp + A L cp / dt.  A
// tube beyond the river's count stays zero.
TEST_F(Coefficients, OneSectionRiver) {
    build({1, 3}, 2, 1);
    ModelState& s = state();
    s.nstube(1) = 1;
    s.pconc(1, 1, 1) = 0.01;
    a.load_us(1, 1, 1) = 0.2;
    assemble(0.5, 50.0);
    EXPECT_DOUBLE_EQ(ap(1, 1), 0.5 * 10.0 + 20.0 * 100.0 / 50.0);
    EXPECT_DOUBLE_EQ(b(1, 1), 0.2 - 0.5 * 10.0 * 0.01 + 20.0 * 100.0 * 0.01 / 50.0);
    EXPECT_EQ(ae(1, 1), 0.0);
    EXPECT_EQ(aw(1, 1), 0.0);
    EXPECT_EQ(ap(1, 2), 0.0);
    EXPECT_EQ(b(1, 2), 0.0);
}

// The flux-limited weight: uniform concentration gives the upwind weight
// |F|; a linear profile (r = 1) gives |F| Cr, central for a small Courant
// number.  Cr = dt F / (A L) is dimensionless: 0.5 for F 10, dt 100, A 20,
// L 100.
TEST_F(Coefficients, LimitedWeight) {
    for (bool linear : {false, true}) {
        build({5}, 1, 1);
        ModelState& s = state();
        s.sed_method = 3;
        for (int i = 1; i <= 5; ++i) s.pconc(i, 1, 1) = linear ? 0.001 * i : 0.004;
        const double dts = 100.0, Cr = dts * 10.0 / (20.0 * 100.0);
        assemble(1.0, dts);
        const double G = linear ? 10.0 * Cr : 10.0;  // face 2 (r = 1 there)
        // aw of section 3 is -(F + G) / 2 of face 2.
        EXPECT_NEAR(aw(3, 1), -(10.0 + G) / 2, 1e-12) << linear;
        EXPECT_NEAR(ae(2, 1), (10.0 - G) / 2, 1e-12) << linear;
        TearDown();
        SetUp();
    }
    // A Courant number above 1 gives the upwind weight, not more.
    build({5}, 1, 1);
    ModelState& s = state();
    s.sed_method = 3;
    for (int i = 1; i <= 5; ++i) s.pconc(i, 1, 1) = 0.001 * i;
    assemble(1.0, 1000.0);  // Cr = 5
    EXPECT_NEAR(aw(3, 1), -10.0, 1e-12);
}

// A section without storage and without flow makes the tridiagonal system
// singular: the step ends the run.
TEST_F(Coefficients, SingularSystemEndsTheRun) {
    build({3}, 1, 1);
    for (int i = 1; i <= 3; ++i) a.tube_prop(i, 1).q = 0.0;
    a.tube_prop(2, 1).area = 0.0;
    double change = 0.0;
    int status = 0;
    zephra_test::expect_stop([&] { advects_of_state(1, a, 60.0, change, status); });
    EXPECT_NE(file_text("t_ERR.DAT").find("ERROR in: advects: thompson aglorithm failed"),
              std::string::npos);
}

}  // namespace
