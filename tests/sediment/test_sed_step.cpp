// The sediment step's own arithmetic: the loads entering the rivers and
// their shares among the stream tubes, the sinks of structures with a
// lateral outflow, and the budgets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/bc_codes.hpp"
#include "model/model_state.hpp"
#include "model/weir_slots.hpp"
#include "sediment/sed_loads.hpp"
#include "sediment/sed_step_work.hpp"
#include "sediment/sum_sed.hpp"
#include "support/termination.hpp"

namespace {

using namespace zephra;

// Two rivers of three sections, three stream tubes with conveyances 1, 2, 1
// and discharges 2, 6, 2, two size classes; river 1 flows into river 2's
// junction.
class SedStep : public zephra_test::RunFilesFixture {
protected:
    SedStep() : RunFilesFixture("sed_step", Files::errors) {}
    void SetUp() override {
        RunFilesFixture::SetUp();
        zephra_test::allocate_model({.nriv = 2, .nxc = 6, .maxpts = 2, .maxtube = 3,
                                     .maxnts = 3, .nibc_total = 1, .maxlay = 1, .nf = 2});
        zephra_test::si_units();
        ModelState& s = state();
        s.sg = 2.65, s.conc_max = 0.15, s.ton_rate = 9810.0 / 86400.0;
        s.sed_method = 1, s.sed_first = -1;
        s.maxdisch = 2;
        s.qic.allocate(2, 2);
        s.pised.allocate(2, 2, 2);
        xc_prop.allocate(6);
        for (int r = 1; r <= 2; ++r) {
            s.locriv(r) = 3 * r - 2, s.nsta(r) = 3, s.nstube(r) = 3;
            s.ndisch(r) = 2;
            s.qic(1, r) = 5.0, s.qic(2, r) = 15.0;
            // 20 % fines at 5 m3/s, 40 % at 15 m3/s.
            s.pised(1, 1, r) = 0.2, s.pised(1, 2, r) = 0.8;
            s.pised(2, 1, r) = 0.4, s.pised(2, 2, r) = 0.6;
        }
        w.size_for(s);
        for (int i = 1; i <= 6; ++i) {
            const double conv[3] = {1.0, 2.0, 1.0}, q[3] = {2.0, 6.0, 2.0};
            for (int j = 1; j <= 3; ++j) {
                w.a.tube_prop(i, j).conv = conv[j - 1];
                w.a.tube_prop(i, j).q = q[j - 1];
                for (int m = 1; m <= 2; ++m) s.pn_tube(i, j, m) = 0.5;
            }
            xc_prop(i)(4).conv = 4.0;
            xc_prop(i)(4).q = 10.0;
        }
    }

    double load_sum(int m, int r) const {
        return w.a.load_us(1, m, r) + w.a.load_us(2, m, r) + w.a.load_us(3, m, r);
    }

    SedStepWork w;
    FArray<hyd_prop4, 1> xc_prop;
};

TEST_F(SedStep, RatingLoadIsSplitByGradationAndShared) {
    ModelState& s = state();
    s.kus(1) = 2, s.nts(1) = -2, s.aqrc(1) = 0.001, s.bqrc(1) = 1.5;
    s.kus(2) = 1, s.nts(2) = -1;  // not under test here
    s.n_cohesive = 1;
    // Class 2 has capacity in tube 2 only: it all goes there; class 1 is
    // fine and goes by conveyance.
    for (int j = 1; j <= 3; ++j) w.a.cap_conc(1, j, 2) = j == 2 ? 0.01 : 0.0;
    upstream_loads(w, xc_prop, 0.0, 0);
    const double total = 0.001 * std::pow(10.0, 1.5);
    // At 10 m3/s the gradation is halfway: 30 % and 70 %.
    EXPECT_NEAR(load_sum(1, 1), 0.3 * total, 1e-15);
    EXPECT_NEAR(load_sum(2, 1), 0.7 * total, 1e-15);
    EXPECT_NEAR(w.a.load_us(2, 1, 1), 0.5 * 0.3 * total, 1e-15);
    EXPECT_NEAR(w.a.load_us(2, 2, 1), 0.7 * total, 1e-15);
    EXPECT_EQ(w.a.load_us(1, 2, 1), 0.0);

    // A class that no tube can carry still enters, by conveyance.
    for (int j = 1; j <= 3; ++j) w.a.cap_conc(1, j, 2) = 0.0;
    upstream_loads(w, xc_prop, 0.0, 0);
    EXPECT_NEAR(load_sum(2, 1), 0.7 * total, 1e-15);
    EXPECT_NEAR(w.a.load_us(1, 2, 1), 0.25 * 0.7 * total, 1e-15);

    // A section without conveyance shares equally.
    xc_prop(1)(4).conv = 0.0;
    upstream_loads(w, xc_prop, 0.0, 0);
    EXPECT_NEAR(w.a.load_us(3, 1, 1), 0.3 * total / 3.0, 1e-15);
    EXPECT_NEAR(load_sum(1, 1), 0.3 * total, 1e-15);

    // No rating load at a negative (or zero) discharge, even for a negative
    // exponent.
    s.bqrc(1) = -0.5;
    for (double q : {-4.0, 0.0}) {
        xc_prop(1)(4).q = q;
        upstream_loads(w, xc_prop, 0.0, 0);
        EXPECT_EQ(load_sum(1, 1), 0.0);
        EXPECT_EQ(load_sum(2, 1), 0.0);
    }
}

TEST_F(SedStep, JunctionTakesWhatLeavesTheJoinedRiverAndCapacityMultipleIsLimited) {
    ModelState& s = state();
    s.kus(1) = 1, s.nts(1) = -1, s.aqrc(1) = 2.0;
    s.kus(2) = 0, s.nts(2) = 0;
    s.us_bc(2).bc_type = bc_code::junction;
    s.us_bc(2).npts = 1;
    s.us_bc(2).jriv(1) = 1;
    for (int j = 1; j <= 3; ++j)
        for (int m = 1; m <= 2; ++m) {
            s.conc(3, j, m) = 0.001 * m;        // river 1's last section
            w.a.cap_conc(1, j, m) = 0.02 * m;   // river 1's first section
        }
    xc_prop(3)(4).q = 8.0;  // 10 m3/s enter river 2, 8 leave river 1
    upstream_loads(w, xc_prop, 0.0, 0);
    for (int m = 1; m <= 2; ++m)
        EXPECT_NEAR(load_sum(m, 2), 0.001 * m * 10.0 * 10.0 / 8.0, 1e-14) << m;
    EXPECT_NEAR(w.a.load_us(2, 1, 2), 0.5 * 0.0125, 1e-15);

    // Type 1: twice the capacity times the bed fraction, 0.02 + 0.04, is
    // within the largest concentration; ten times is scaled below it.
    EXPECT_NEAR(s.conc(1, 2, 2), 2.0 * 0.04 * 0.5, 1e-15);
    EXPECT_NEAR(w.a.load_us(2, 2, 1), 2.0 * 0.04 * 0.5 * 6.0, 1e-15);
    s.aqrc(1) = 10.0;
    upstream_loads(w, xc_prop, 0.0, 0);
    const double R = (10.0 * 0.01 + 10.0 * 0.02) / 0.15;
    EXPECT_NEAR(s.conc(1, 1, 1), 0.1 / (R + 0.009999999776482582), 1e-15);
    EXPECT_LT(s.conc(1, 1, 1) + s.conc(1, 1, 2), 0.15);
    EXPECT_EQ(s.conc(2, 1, 1), 0.0);  // other sections only on the first sub-step
}

// The lateral load of a section goes to its tubes by their share of the
// section's conveyance: tubes of 0.5, 2.5 and 1 in 4 take 1/8, 5/8 and 1/4
// of every class; a single tube holding only the main channel (3 of 4)
// takes 3/4; a section without conveyance gives every tube nothing, also a
// tube slot that held a load before.
TEST_F(SedStep, LateralLoadsAreSharedByConveyance) {
    ModelState& s = state();
    s.nstube(2) = 1;
    const double conv[3] = {0.5, 2.5, 1.0}, share[3] = {0.125, 0.625, 0.25};
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 3; ++j) w.a.tube_prop(i, j).conv = i <= 3 ? conv[j - 1] : 0.0;
        for (int m = 1; m <= 2; ++m) s.qlats(i, m) = 0.01 * i + 0.001 * m;
    }
    for (int i = 4; i <= 6; ++i) w.a.tube_prop(i, 1).conv = 3.0;
    xc_prop(5)(4).conv = 0.0;
    for (int j = 1; j <= 3; ++j) w.a.lat_sed(5, j, 1) = 7.0;  // stale values

    lateral_loads(w, xc_prop);
    for (int m = 1; m <= 2; ++m) {
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                EXPECT_NEAR(w.a.lat_sed(i, j, m), s.qlats(i, m) * share[j - 1], 1e-17)
                    << "section " << i << " tube " << j << " class " << m;
        for (int i : {4, 6}) EXPECT_NEAR(w.a.lat_sed(i, 1, m), 0.75 * s.qlats(i, m), 1e-17) << i;
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(w.a.lat_sed(5, j, m), 0.0) << j;
    }
}

TEST_F(SedStep, LateralOutflowAtAFlaggedWeirRemovesItsSediment) {
    ModelState& s = state();
    s.xc_id(2) = 1;
    s.in_bc(1).bc_type = bc_code::weir;
    s.in_bc(1).coef(weir_slot::kind) = 1.0;
    xc_prop(2)(4).qlatf = -3.0;
    for (int j = 1; j <= 3; ++j)
        for (int m = 1; m <= 2; ++m) s.conc(2, j, m) = 0.002;
    structure_sinks(w, xc_prop, 1);
    // Tube 2 carries 6 of the section's 10 m3/s.
    EXPECT_NEAR(w.a.lat_sed(2, 2, 1), -3.0 * 0.6 * 0.002, 1e-15);

    // No discharge through the section: no share, no change (and no NaN).
    w.a.lat_sed.fill(0.0);
    xc_prop(2)(4).q = 0.0;
    structure_sinks(w, xc_prop, 1);
    EXPECT_EQ(w.a.lat_sed(2, 2, 1), 0.0);

    // A condition the sediment step does not know stops the run, with its
    // report in the error file too.
    s.in_bc(1).bc_type = 9;
    const zephra_test::StopResult r = zephra_test::run_to_stop([&] { structure_sinks(w, xc_prop, 1); });
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.screen.find("no such internal b.c. for sediment"), std::string::npos);
    const auto err = lines_of("t_ERR.DAT");
    ASSERT_GE(err.size(), 3u);
    EXPECT_NE(err[err.size() - 3].find("no such internal b.c. for sediment"), std::string::npos);
    EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
}

TEST_F(SedStep, BudgetsCountEachVolumeOnce) {
    ModelState& s = state();
    const double dts = 1.0, dts_sec = 3600.0;
    // Upstream inflow as a rate, outflow already a volume.
    w.a.load_us(1, 1, 1) = 0.01;
    w.a.ds_vol(1, 1, 1) = 5.0;
    // Eroded bedrock of 2 m3 at section 1, supplied 30 % and 70 % to the two
    // classes of tube 1 (river 1 has three tubes: the bank tube is tube 2,
    // so use river 2 with one tube).
    s.nstube(2) = 1;
    bed_rock_record& rock = s.bed_rock(4);
    rock.rock_eros_dt = 2.0;
    rock.rock_frac.allocate(2);
    rock.rock_frac(1) = 0.3, rock.rock_frac(2) = 0.7;
    w.a.bank_sed(4, 1, 1) = 0.6 / dts_sec;
    w.a.bank_sed(4, 1, 2) = 1.4 / dts_sec;
    for (int m = 1; m <= 2; ++m) s.eta_tube(4, 1, m) = 0.6;
    s.eta_tube(5, 1, 1) = 0.0;  // a zero solids fraction keeps the budget finite
    w.a.bank_sed(5, 1, 1) = 1.0 / dts_sec;
    w.consol_change(4, 1) = 0.25;

    sum_sed(w, dts, dts_sec);
    EXPECT_DOUBLE_EQ(s.sumin(1, 1, 1), 36.0);
    EXPECT_DOUBLE_EQ(s.sumex(1, 1, 1), 5.0);
    // The rock is solid: 2 m3 of it are 2 m3 of bank erosion.
    EXPECT_NEAR(s.cum_bank_eros(4, 1), 2.0, 1e-12);
    EXPECT_NEAR(s.cum_ssum(4, 1), 2.0, 1e-12);
    EXPECT_NEAR(s.cum_ss_mat(4, 1, 2), 1.4, 1e-12);
    EXPECT_TRUE(std::isfinite(s.cum_ss(5, 1, 1)));
    EXPECT_NEAR(s.cum_bank_eros(5, 1), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.cum_ssumCT(4, 1), 0.25);

    // Added, never reset.
    sum_sed(w, dts, dts_sec);
    EXPECT_DOUBLE_EQ(s.sumin(1, 1, 1), 72.0);
    EXPECT_NEAR(s.cum_bank_eros(4, 1), 4.0, 1e-12);
}

}  // namespace
