// Consolidation of cohesive layers: solid volume kept per layer, the bed
// sinking by the thinning, the compaction law over successive updates and
// the refill of an active layer of fixed thickness.
#include <gtest/gtest.h>

#include <cmath>

#include "bed/consolidation.hpp"
#include "bed/section_fixture.hpp"
#include "common/alloc_counter.hpp"
#include "transport/erosion_vel.hpp"

namespace {

using namespace zephra;
using zephra_test::SectionFixture;

class Consolidation : public SectionFixture {
protected:
    // One section of 4 points, one tube, three layers of one cohesive class
    // at solids fraction 0.3, thicknesses 0.2, 0.5 and 1.
    void SetUp() override {
        SectionFixture::SetUp();
        river(1, 4, 1, 3, 1);
        ModelState& s = state();
        s.n_cohesive = 1;
        const double z[3] = {0.2, 0.5, 1.0};
        for (int k = 1; k <= 3; ++k) {
            s.zlay(1, 1, k) = z[k - 1];
            s.pn(1, 1, k, 1) = 1.0;
            s.eta(1, 1, k, 1) = 0.3;
            for (int p = 1; p <= 4; ++p) {
                s.zlayn(p, 1, k) = z[k - 1];
                s.etan(p, 1, k, 1) = 0.3;
            }
        }
        s.sed_parm(1).etaC_f = 0.6;
        s.sed_parm(1).consol_rate = 0.005;
        prop_tube(1, 1).topw = 25.0, prop_tube(1, 1).topw_dead = 5.0;
        deta.allocate(1, 1, 3, 1);
        vol.allocate(1, 1);
    }
    void consolidate() { consolidation_of_state(deta, prop_tube, vol); }
    FArray<double, 4> deta;
    FArray<double, 2> vol;
};

// Each compacted layer keeps thickness × solids fraction; the interior wet
// points sink by the sum of the layer changes, the end points and dry
// points stay, and so do their point stacks; the bottom layer never
// changes; the volume is the sinking over the tube's top width and the
// control length.
TEST_F(Consolidation, LayersKeepTheirSolidsAndTheBedSinksByTheirThinning) {
    ModelState& s = state();
    s.dry(3, 1) = 1;
    deta(1, 1, 1, 1) = 0.1, deta(1, 1, 2, 1) = 0.2, deta(1, 1, 3, 1) = 0.3;
    consolidate();
    EXPECT_NEAR(s.zlay(1, 1, 1) * s.eta(1, 1, 1, 1), 0.2 * 0.3, 1e-15);
    EXPECT_NEAR(s.zlay(1, 1, 2) * s.eta(1, 1, 2, 1), 0.5 * 0.3, 1e-15);
    EXPECT_DOUBLE_EQ(s.eta(1, 1, 1, 1), 0.4);
    EXPECT_EQ(s.zlay(1, 1, 3), 1.0);
    EXPECT_EQ(s.eta(1, 1, 3, 1), 0.3);
    const double sink = (0.2 * 0.3 / 0.4 - 0.2) + (0.5 * 0.3 / 0.5 - 0.5);
    EXPECT_NEAR(s.bottom(2, 1), sink, 1e-15);
    EXPECT_EQ(s.bottom(1, 1), 0.0);
    EXPECT_EQ(s.bottom(3, 1), 0.0);
    EXPECT_EQ(s.bottom(4, 1), 0.0);
    EXPECT_NEAR(vol(1, 1), -sink * 100.0 * 30.0, 1e-12);
    // In a "DMAX" river the point that sank takes the compacted layers
    // (above the bottom layer); the end points and the dry point keep theirs.
    EXPECT_NEAR(s.zlayn(2, 1, 1), 0.2 * 0.3 / 0.4, 1e-15);
    EXPECT_NEAR(s.zlayn(2, 1, 2), 0.5 * 0.3 / 0.5, 1e-15);
    EXPECT_EQ(s.zlayn(2, 1, 3), 1.0);
    EXPECT_DOUBLE_EQ(s.etan(2, 1, 1, 1), 0.4);
    EXPECT_DOUBLE_EQ(s.etan(2, 1, 2, 1), 0.5);
    EXPECT_EQ(s.etan(2, 1, 3, 1), 0.3);
    for (const int p : {1, 3, 4}) {
        EXPECT_EQ(s.zlayn(p, 1, 2), 0.5) << p;
        EXPECT_EQ(s.etan(p, 1, 1, 1), 0.3) << p;
    }
}

// With the increments of the cohesive update every 49 h, the solids
// fraction follows ηf − ηn = (ηf − η0)(1 − Δt·kc)^n; an update comes only
// more than 48 h after the previous one.
TEST_F(Consolidation, RepeatedUpdatesFollowTheDiscreteLaw) {
    ModelState& s = state();
    std::int32_t flag = 0;
    critical_cohesive_of_state(48.0, deta, flag);
    EXPECT_EQ(flag, 0);
    const double solids = 0.2 * 0.3;
    for (int n = 1; n <= 4; ++n) {
        critical_cohesive_of_state(49.0 * n, deta, flag);
        ASSERT_EQ(flag, 1);
        consolidate();
        const double expect = 0.6 - 0.3 * std::pow(1.0 - 49.0 * 0.005, n);
        EXPECT_NEAR(s.eta(1, 1, 1, 1), expect, 1e-14) << n;
        EXPECT_NEAR(s.eta(1, 1, 2, 1), expect, 1e-14) << n;
        EXPECT_NEAR(s.zlay(1, 1, 1) * s.eta(1, 1, 1, 1), solids, 1e-15);
    }
}

// A fixed-thickness active layer thinned by 0.02 while layer 2 stays 0.5:
// the active layer returns to its thickness with layer-2 material, layer 2
// ends 0.48, and each wet interior point's layer 2 takes both changes.
TEST_F(Consolidation, FixedActiveLayerIsRefilledFromLayerTwo) {
    ModelState& s = state();
    s.iactive(1) = "FIXED   ";
    s.eta(1, 1, 1, 1) = 0.54;
    deta(1, 1, 1, 1) = 0.06;  // 0.54 → 0.6: layer 1 to 0.18
    consolidate();
    EXPECT_NEAR(s.zlay(1, 1, 1), 0.2, 1e-14);
    EXPECT_NEAR(s.zlay(1, 1, 2), 0.48, 1e-14);
    // Mixed: 0.18 at 0.6 and 0.02 at 0.3, weighted by their solid content.
    const double a = 0.18 * 0.6, b = 0.02 * 0.3;
    EXPECT_NEAR(s.eta(1, 1, 1, 1), (a * 0.6 + b * 0.3) / (a + b), 1e-14);
    EXPECT_NEAR(s.zlayn(2, 1, 2), 0.48, 1e-14);
    EXPECT_EQ(s.zlayn(1, 1, 2), 0.5);  // end point: no thickness change
    EXPECT_EQ(s.zlayn(2, 1, 1), 0.2);
    EXPECT_NEAR(s.etan(1, 1, 1, 1), s.eta(1, 1, 1, 1), 1e-15);
    EXPECT_TRUE(errors().empty());
}

// A refill thicker than layer 2 takes only what layer 2 holds: no layer
// thickness falls below zero, and the shortfall is reported.
TEST_F(Consolidation, RefillIsCappedAtWhatLayerTwoHolds) {
    ModelState& s = state();
    s.iactive(1) = "FIXED   ";
    s.eta(1, 1, 1, 1) = 0.54;
    s.zlay(1, 1, 2) = 0.01;
    for (int p = 1; p <= 4; ++p) s.zlayn(p, 1, 2) = 0.01;
    deta(1, 1, 1, 1) = 0.06;
    consolidate();
    EXPECT_NEAR(s.zlay(1, 1, 1), 0.19, 1e-14);
    EXPECT_GE(s.zlay(1, 1, 2), 0.0);
    EXPECT_NEAR(s.zlay(1, 1, 2), 0.0, 1e-15);
    EXPECT_GE(s.zlayn(2, 1, 2), 0.0);
    EXPECT_NEAR(s.zlayn(2, 1, 1), 0.19, 1e-14);
    EXPECT_TRUE(reported("could not merge layers at station i"));
}

// Three tubes: only tube 2 compacts; a second call allocates nothing.
TEST_F(Consolidation, OnlyTheMainTubeCompactsAndNothingIsAllocatedOnceSized) {
    river(1, 4, 3, 3, 1);
    ModelState& s = state();
    for (int t = 1; t <= 3; ++t)
        for (int k = 1; k <= 3; ++k)
            s.zlay(1, t, k) = 0.5, s.pn(1, t, k, 1) = 1.0, s.eta(1, t, k, 1) = 0.3;
    deta.allocate(1, 3, 3, 1);
    vol.allocate(1, 3);
    for (int t = 1; t <= 3; ++t) deta(1, t, 1, 1) = 0.2;
    consolidate();
    EXPECT_EQ(s.zlay(1, 1, 1), 0.5);
    EXPECT_EQ(s.zlay(1, 3, 1), 0.5);
    EXPECT_NEAR(s.zlay(1, 2, 1), 0.3, 1e-15);
    EXPECT_EQ(vol(1, 1), 0.0);
    const long before = zephra_test::allocation_count();
    consolidate();
    EXPECT_EQ(zephra_test::allocation_count(), before);
}

}  // namespace
