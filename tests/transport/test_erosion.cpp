// Erosion and deposition coefficients, critical stresses of cohesive
// layers, erodible-width weights and the non-equilibrium factors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "transport/erosion_vel.hpp"
#include "transport/erosion_width.hpp"
#include "transport/getbeta.hpp"
#include "transport/transport_capacity.hpp"

namespace {

using namespace zephra;

class Erosion : public zephra_test::RunFilesFixture {
protected:
    Erosion() : RunFilesFixture("erosion", Files::errors) {}
    void SetUp() override {
        RunFilesFixture::SetUp();
        zephra_test::si_units();
        auto& s = state();
        s.sg = 2.65;
        s.d_cohesive_max = 0.0000625;
        s.nu_water = 1e-6;
        run_scratch().reset();
    }
    void TearDown() override {
        run_scratch().reset();
        RunFilesFixture::TearDown();
    }

    // A clay deposit: full deposition below 0.1 Pa, partial below 0.2 Pa
    // down to 2.65 kg/m3 (a volume fraction of 0.001), surface erosion from
    // 0.3 Pa at 0.36 kg/(m2 h), mass erosion from 0.6 Pa at 0.72 kg/(m2 h).
    static sed_parm_record clay() {
        sed_parm_record p;
        p.tau_dep_full = 0.1, p.tau_dep_part = 0.2, p.conc_eq_part = 2.65;
        p.tau_ero_surf = 0.3, p.tau_ero_mass = 0.6;
        p.ero_rate_surf = 0.36, p.ero_rate_mass = 0.72;
        p.ER_LIM = 1.0, p.ALPHAD = 0.5, p.ALPHAS = 1.0;
        return p;
    }

    struct Rates {
        double ero, dep;
    };
    // One clay class at shear tau and concentration c.
    Rates clay_rates(const sed_parm_record& p, double tau, double c, int has_fines = 1) {
        std::vector<double> conc{c}, ws{1e-4}, cap{0.0}, pn{1.0}, eta{0.5}, rel{1.0}, fs{1.0},
            d{0.00003}, ero(1), dep(1);
        erosion_vel(conc, ws, cap, pn, eta, rel, fs, d, ero, dep, 1.0, p, tau, 10.0, 10.0, 10.0,
                    60.0, 1, 1, has_fines, 1, true);
        return {ero[0], dep[0]};
    }
};

// Krone deposition and Partheniades erosion of a clay class, against the
// rates worked out by hand (kg/(m2 h) over 3600 s and 2650 kg/m3).
TEST_F(Erosion, CohesiveRatesByShearRange) {
    const sed_parm_record p = clay();
    struct Case {
        const char* what;
        double tau, c, ero, dep;
    };
    const Case cases[] = {
        {"full deposition", 0.05, 0.002, 0.0, 1e-4 * 0.5},
        {"partial deposition", 0.15, 0.002, 0.0, 0.25 * 1e-4 * 0.5},
        {"partial, below the floor", 0.15, 0.0005, 0.0, 0.0},
        {"between deposition and erosion", 0.25, 0.002, 0.0, 0.0},
        {"surface erosion", 0.45, 0.002, 0.5 * 0.36 / 3600 / 2650, 0.0},
        {"at the mass threshold", 0.6, 0.002, 0.36 / 3600 / 2650, 0.0},
        {"mass erosion", 0.9, 0.002, (0.5 * 0.72 + 0.36) / 3600 / 2650, 0.0},
    };
    for (const Case& c : cases) {
        const Rates r = clay_rates(p, c.tau, c.c);
        EXPECT_NEAR(r.ero, c.ero, 1e-12 * c.ero + 1e-20) << c.what;
        EXPECT_NEAR(r.dep, c.dep, 1e-12 * c.dep + 1e-20) << c.what;
    }
}

// Zero thresholds of mass erosion, and a mean over cohesive classes that
// hold nothing, stay finite.
TEST_F(Erosion, DegenerateCohesiveParametersStayFinite) {
    sed_parm_record p = clay();
    p.tau_ero_surf = p.tau_ero_mass = 0.0;
    p.tau_dep_full = p.tau_dep_part = 0.0;
    const Rates r = clay_rates(p, 0.5, 0.002);
    EXPECT_TRUE(std::isfinite(r.ero));
    EXPECT_GT(r.ero, 0.0);

    // Clay class without clay in the layer, a limit below zero: the sand
    // class is limited by what the (empty) clay releases.
    p = clay();
    p.ER_LIM = -1.0;
    std::vector<double> conc{0.001, 0.001}, ws{1e-4, 0.02}, cap{0.0, 0.01}, pn{0.0, 1.0},
        eta{0.5, 0.6}, rel{1.0, 1.0}, fs{1.0, 0.5}, d{0.00003, 0.0003}, ero(2), dep(2);
    erosion_vel(conc, ws, cap, pn, eta, rel, fs, d, ero, dep, 1.0, p, 0.9, 10.0, 10.0, 10.0,
                60.0, 2, 1, 1, 1, true);
    EXPECT_TRUE(std::isfinite(ero[1]));
    EXPECT_NEAR(ero[1], dep[1] * conc[1], 1e-15);
}

// A non-cohesive class that deposits: dep = ero / cap = qu / L with the
// adaptation length of the bed-load and suspended-load lengths.
TEST_F(Erosion, NonCohesiveExchangeByHand) {
    const sed_parm_record p = clay();
    std::vector<double> conc{0.01}, ws{0.02}, cap{0.005}, pn{1.0}, eta{0.6}, rel{0.8},
        fs{0.3}, d{0.0005}, ero(1), dep(1);
    // q 20 m3/s over 10 m: qu = 2; L = 0.7 * 4 + 0.3 * 2 / (0.5 * 0.02) = 62.8
    for (int method : {1, 2}) {
        erosion_vel(conc, ws, cap, pn, eta, rel, fs, d, ero, dep, 4.0, p, 5.0, 20.0, 15.0, 10.0,
                    60.0, 1, 0, 0, method, true);
        EXPECT_NEAR(dep[0], 2.0 / 62.8 * (method > 1 ? 0.8 : 1.0), 1e-12) << method;
        EXPECT_NEAR(ero[0], 2.0 / 62.8 * 0.005, 1e-14) << method;
    }
}

TEST_F(Erosion, ClayWithoutFinesEndsTheRun) {
    const std::string screen =
        zephra_test::expect_stop([&] { clay_rates(clay(), 0.5, 0.002, 0); });
    EXPECT_NE(screen.find("no such clay transport"), std::string::npos);
    EXPECT_NE(screen.find("exiting...."), std::string::npos);
}

// Critical stresses follow each tube's own top layer; the section keeps
// the main channel's (tube 2 of three); the consolidation clock starts at
// the run's start time.
TEST_F(Erosion, CriticalStressesPerTubeAndConsolidationClock) {
    zephra_test::allocate_model({.nriv = 1, .nxc = 1, .maxpts = 2, .maxtube = 3, .maxlay = 2,
                                 .nf = 2});
    zephra_test::si_units();
    auto& s = state();
    s.sg = 2.65;
    s.n_cohesive = 1;
    s.locriv(1) = 1, s.nsta(1) = 1, s.nstube(1) = 3, s.nlay(1) = 2;
    s.ity_sess(1) = s.ity_ser(1) = 1;
    sed_parm_record& p = s.sed_parm(1);
    p.cer_coef.v = {0.1, 1.5, 0.05, 1.1, 2.0, -1.8};
    p.etaC_f = 0.7, p.consol_rate = 0.001;
    const double eta_top[3] = {0.2, 0.4, 0.6};
    for (int j = 1; j <= 3; ++j) s.eta(1, j, 1, 1) = eta_top[j - 1];
    FArray<double, 4> inc(1, 3, 2, 2);
    std::int32_t flag = -1;

    s.t_start = 1000.0;  // the consolidation clock starts at the run's start
    run_scratch().reset();
    critical_cohesive_of_state(1010.0, inc, flag);
    EXPECT_EQ(flag, 0);  // 10 h after the start: no consolidation yet
    for (int j = 1; j <= 3; ++j) {
        const double rho = 1.0 + 1.65 * eta_top[j - 1];  // g/cm3
        const double surf = 0.1 * std::pow(rho - 1.1, 1.5) + 0.05;
        const double mass = std::max(surf + 1e-5, 2.0 * rho - 1.8);
        EXPECT_NEAR(s.tau_ero_surf_tube(1, j), surf, 1e-12) << j;
        EXPECT_NEAR(s.tau_ero_mass_tube(1, j), mass, 1e-6) << j;
    }
    EXPECT_EQ(p.tau_ero_surf, s.tau_ero_surf_tube(1, 2));
    EXPECT_EQ(p.tau_ero_mass, s.tau_ero_mass_tube(1, 2));

    critical_cohesive_of_state(1049.0, inc, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(inc(1, 2, 1, 1), 49 * 0.001 * 0.3, 1e-12);  // layer 1 at 0.4
    EXPECT_NEAR(inc(1, 2, 2, 1), 49 * 0.001 * 0.7, 1e-12);  // layer 2 empty
    EXPECT_EQ(inc(1, 2, 1, 2), 0.0);                        // not cohesive
    critical_cohesive_of_state(1060.0, inc, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(inc(1, 2, 2, 1), 0.0);
}

// Weights of the tube's points, and band marks that follow the current
// band of each tube: tube 1's band does not mark tube 2's points, and a
// wider band in the next sub-step clears the old marks; points fixed by the
// input stay fixed.
TEST_F(Erosion, ErodibleWidthMarksFollowEachTube) {
    std::vector<double> sta;
    for (int k = 0; k <= 10; ++k) sta.push_back(k);
    std::vector<point_flag> flag(11, 0);
    flag[9] = 1;  // fixed by the input
    auto weights = [&](double lo, double hi, double width, double centre) {
        std::vector<double> wt(11, 1.0);
        erosion_width(sta, flag, lo, hi, width, wt, centre, 11);
        return wt;
    };
    // One tube over the whole section: half weights at the ends.
    std::vector<double> w = weights(0.0, 10.0, 1e10, 5.0);
    EXPECT_EQ(w[0], 0.5);
    EXPECT_EQ(w[5], 1.0);
    EXPECT_EQ(w[10], 0.5);
    // Tube 2 of [3, 7): points 3 to 6.
    w = weights(3.0, 7.0, 1e10, 5.0);
    EXPECT_EQ(w[2], 0.0);
    EXPECT_EQ(w[3], 1.0);
    EXPECT_EQ(w[6], 1.0);
    EXPECT_EQ(w[7], 0.0);

    // Sub-step 1: bands of width 2 in each of three tubes.
    weights(0.0, 3.0, 2.0, 1.5);   // band 0.5..2.5
    weights(3.0, 7.0, 2.0, 5.0);   // band 4..6
    weights(7.0, 10.0, 2.0, 9.5);  // band 8..10 after the shift to the right bank
    const std::vector<point_flag> want1{-1, 0, 0, -1, 0, 0, 0, -1, 0, 1, 0};
    EXPECT_EQ(flag, want1);
    // Sub-step 2: tube 2 without a band, tube 1's band moved to the left
    // bank: old marks go, input marks stay.
    weights(0.0, 3.0, 2.0, 0.2);   // shifted to 0..2
    weights(3.0, 7.0, 1e10, 5.0);
    weights(7.0, 10.0, 1e10, 9.5);
    const std::vector<point_flag> want2{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(flag, want2);
}

// The non-equilibrium factors: 1 in still water and for clay; the Rouse
// form of the suspended fraction and the bounds of the ratios otherwise.
TEST_F(Erosion, NonEquilibriumFactors) {
    std::vector<double> pn{0.2, 0.8}, eta{0.5, 0.6}, ws{1e-5, 0.05}, d{0.00003, 0.0005};
    std::vector<double> fs(2), vr(2), cr(2);
    getbeta(fs, vr, cr, pn, eta, ws, 0.001, d, 2.0, 0.08, 0.0, 0.03, 2, 0);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(fs[k] + vr[k] + cr[k], 3.0);
    getbeta(fs, vr, cr, pn, eta, ws, 0.001, d, 2.0, 0.08, -1.5, 0.03, 2, 0);
    EXPECT_EQ(fs[0] + vr[0] + cr[0], 3.0);  // clay
    const double u_e = 0.08 + 1e-6 / (0.4 * 2.0);
    EXPECT_NEAR(fs[1], std::min(1.0, 2.5 * std::exp(-0.05 / (0.4 * u_e))), 1e-12);
    EXPECT_GE(vr[1], 0.05);
    EXPECT_LE(vr[1], 1.0);
    EXPECT_LE(cr[1], 1.0);
    EXPECT_GE(cr[1], 2.0 * d[1] / 2.0);
}

}  // namespace
