// Log-gamma, error function, equality test, Parker's strain function,
// Cui's Wilcock-Crowe variant and the suspended-load profile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/run_files.hpp"
#include "transport/transport_aux.hpp"
#include "transport/transport_capacity.hpp"

namespace {

using namespace zephra;

class Aux : public zephra_test::RunFilesFixture {
protected:
    Aux() : RunFilesFixture("transport_aux", Files::errors) {}
};

TEST_F(Aux, LogGammaAgainstClosedForms) {
    EXPECT_NEAR(LnofGamma(0.5), 0.5723649429, 1e-10);  // ln sqrt(pi)
    EXPECT_NEAR(LnofGamma(1.0), 0.0, 1e-10);
    EXPECT_NEAR(LnofGamma(2.0), 0.0, 1e-10);
    EXPECT_NEAR(LnofGamma(5.0), std::log(24.0), 1e-10);
    const std::string screen = zephra_test::expect_stop([] { LnofGamma(0.0); });
    EXPECT_NE(screen.find("Error in function LnofGamma."), std::string::npos);
}

TEST_F(Aux, ErrorFunctionOnBothSidesOfTheSeriesLimit) {
    for (double x : {0.0, 1e-3, 0.3, 1.0, 1.2247, 1.3, 2.0, 4.0}) {
        EXPECT_NEAR(errorf(x), std::erf(x), 1e-13) << x;
        EXPECT_EQ(errorf(-x), -errorf(x)) << x;
    }
    EXPECT_TRUE(equals(0.0, 1e-308));
    EXPECT_FALSE(equals(0.0, 1e-300));
    EXPECT_TRUE(equals(1.0, 1.0 + 1e-16));
    EXPECT_FALSE(equals(1.0, 1.0 + 1e-15));
}

TEST_F(Aux, StrainFunctionAndCuiVariant) {
    for (double phi : {0.5, 0.6684, 1.0, 1.5, 20.0, 2320.0, 5000.0})
        EXPECT_DOUBLE_EQ(parker_strain_function(phi, 0.0), 1.0) << phi;
    // At phi = 1 the published table gives omega0 0.9997, sigma0 0.8439.
    EXPECT_NEAR(parker_strain_function(1.0, 0.8439), 0.9997, 1e-6);
    // Cui's branches meet at phi = 1.2.
    EXPECT_NEAR(gg_wilcock_cui(1.2), gg_wilcock_cui(1.2 + 1e-9), 1e-3 * gg_wilcock_cui(1.2));
    EXPECT_EQ(gg_wilcock_cui(0.0099999), 0.0);
}

// Sand in a 2 m deep river: a positive suspended load for each sand class,
// none for silt or gravel; a profile that cannot settle (a slope that is
// not a number) warns once per run.
TEST_F(Aux, SuspendedLoadProfile) {
    auto& s = state();
    s.grav = 9.81, s.gamma_w = 9810.0, s.rho_water = 1000.0, s.sg = 2.65;
    s.d_cohesive_max = 0.0000625;
    const std::vector<double> frac{0.1, 0.4, 0.4, 0.1}, drl{0.031, 0.125, 0.25, 16.0},
        dru{0.0625, 0.25, 0.5, 32.0};
    std::vector<double> d, ws{0.002, 0.015, 0.05, 1.0};
    for (std::size_t k = 0; k < frac.size(); ++k) d.push_back(std::sqrt(dru[k] * drl[k]) * 0.001);
    std::vector<double> load(4, -1.0);
    double tau = 0.0;
    suspended_ref(frac, dru, drl, d, ws, 4, 1e-6, 2.0, 100.0, 50.0, 150.0, 0.0005, true, load, tau);
    EXPECT_EQ(load[0], 0.0);
    EXPECT_GT(load[1], load[2]);
    EXPECT_GT(load[2], 0.0);
    EXPECT_EQ(load[3], 0.0);
    EXPECT_GT(tau, 0.0);
    // A coarsest class without an upper limit: the roughness height of its
    // D84 is not a number.
    const std::vector<double> frac2{0.1, 0.4, 0.2, 0.3}, dru2{0.0625, 0.25, 0.5, std::nan("")};
    for (int k = 0; k < 2; ++k)
        suspended_ref(frac2, dru2, drl, d, ws, 4, 1e-6, 2.0, 100.0, 50.0, 150.0, 0.0005, true,
                      load, tau);
    const std::string e = file_text("t_ERR.DAT");
    const std::string line = "ERROR in: suspended_ref: did not converge";
    ASSERT_NE(e.find(line), std::string::npos);
    EXPECT_EQ(e.find(line, e.find(line) + 1), std::string::npos);
    run_scratch().reset();
}

}  // namespace
