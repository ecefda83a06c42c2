// Active layer and stream-tube averages.
#include <gtest/gtest.h>

#include "bed/tube_ave.hpp"
#include "bed_setup.hpp"

namespace {

using namespace zephra;

// Fixture for tube_ave_of_state: section() must run before average(), which fills the fixture's
// active-thickness and width arrays from the point layers.
class TubeAve : public zephra_test::BedFixture {
protected:
    // One section at stations 0, 2, 6, 10, 12 (point weights 1, 3, 4, 3, 1),
    // two layers, by the given method.
    void section(const std::string& method) {
        build(1, 5, 1, 4, 2, method, 2);
        auto& s = state();
        // Each point weighs half the span to its neighbours; point 3 at 6 spans 2 to 10, so it
        // weighs 4, and the five weights sum to 12.
        const double sta[] = {0, 2, 6, 10, 12};
        for (int k = 1; k <= 5; ++k) s.crosloc(k, 1) = sta[k - 1];
        s.d(2) = 0.004;
        s.sed_parm(1).active_coef = 100.0;
    }
    void average() { tube_ave_of_state(zact, zact_nom, wid_wet, wid_ero, wid_dep, 0); }
};

TEST_F(TubeAve, WidthsAndActiveThicknessOfTheWorkedSection) {
    section("DMAX");
    auto& s = state();
    // Point 1 dry, point 4 not erodible, point 5 closed to deposition;
    // erodible depths 0.1, 0.4 and 2.1 at points 2, 3 and 5.
    s.dry(1, 1) = 1;
    s.fixed_e(4, 1) = 1;
    s.fixed_d(5, 1) = 1;
    s.botmin(1) = 0.0;
    const double bottom[] = {5.0, 0.1, 0.4, 5.0, 2.1};
    const double top[] = {9.0, 0.2, 0.4, 9.0, 1.0};
    for (int k = 1; k <= 5; ++k) {
        s.bottom(k, 1) = bottom[k - 1];
        point_layer(k, 1, 1, top[k - 1], {0.5, 0.5});
        point_layer(k, 1, 2, 3.0, {0.2, 0.8});
    }
    average();
    // Wet width is 12 less dry point 1, so 11; erodible width drops points 1 and 4, giving 3+4+1 =
    // 8; deposition width drops points 1 and 5, giving 10.
    EXPECT_NEAR(wid_wet(1, 1), 11.0, 1e-12);
    EXPECT_NEAR(wid_ero(1, 1), 8.0, 1e-12);
    EXPECT_NEAR(wid_dep(1, 1), 10.0, 1e-12);
    EXPECT_NEAR(zact_nom(1, 1), 0.4, 1e-12);
    // Each erodible point's active thickness is its depth capped at the nominal 0.4, so 3·0.1 +
    // 4·0.4 + 1·0.4 = 2.3 over the erodible width 8; point 5's depth of 2.1 counts only as 0.4.
    EXPECT_NEAR(zact(1, 1), 2.3 / 8.0, 1e-12);
    // The erodible points 2, 3, 5 weigh 3, 4, 1.
    EXPECT_NEAR(s.zlay(1, 1, 1), (3 * 0.2 + 4 * 0.4 + 1 * 1.0) / 8.0, 1e-12);

    // A skewed section: the widths scale, nothing else does.
    const double za = zact(1, 1), z1 = s.zlay(1, 1, 1);
    s.xc(1).cos_skew = 0.5;
    // A cos_skew of 0.5 halves every width, while thicknesses and layers are unchanged.
    average();
    EXPECT_NEAR(wid_wet(1, 1), 5.5, 1e-12);
    EXPECT_NEAR(wid_ero(1, 1), 4.0, 1e-12);
    EXPECT_NEAR(wid_dep(1, 1), 5.0, 1e-12);
    EXPECT_NEAR(zact(1, 1), za, 1e-12);
    EXPECT_NEAR(s.zlay(1, 1, 1), z1, 1e-12);
}

TEST_F(TubeAve, ActiveGradationOfAStackThinnerThanTheActiveLayer) {
    // Layers 0.3, 0.5 and 2.0 under an active thickness of 5: the active
    // gradation covers 2.8 of 5.
    section("DMAX");
    auto& s = state();
    s.nlay(1) = 3;
    s.sed_parm(1).active_coef = 1250.0;
    s.botmin(1) = -100.0;
    for (int k = 1; k <= 5; ++k) {
        point_layer(k, 1, 1, 0.3, {1.0, 0.0});
        point_layer(k, 1, 2, 0.5, {0.0, 1.0});
        point_layer(k, 1, 3, 2.0, {0.5, 0.5});
    }
    average();
    EXPECT_NEAR(zact(1, 1), 5.0, 1e-12);
    // Class 1 is (0.3·1 + 2.0·0.5)/5, since sums are divided by the full active thickness; the
    // fractions therefore add to 2.8/5, not 1.
    EXPECT_NEAR(s.pn_tube(1, 1, 1), (0.3 + 1.0) / 5.0, 1e-12);
    EXPECT_NEAR(s.pn_tube(1, 1, 2), (0.5 + 1.0) / 5.0, 1e-12);
}

TEST_F(TubeAve, FixedResetsThePointTopLayersAndOtherMethodsEndTheRun) {
    section("FIXED");
    auto& s = state();
    s.sed_parm(1).active_coef = 0.25;
    s.botmin(1) = -100.0;
    for (int k = 1; k <= 5; ++k) point_layer(k, 1, 1, 0.7, {0.5, 0.5});
    average();
    // FIXED overwrites each point's top layer, 0.7, with active_coef, 0.25.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.zlayn(k, 1, 1), 0.25);
    EXPECT_NEAR(s.zlay(1, 1, 1), 0.25, 1e-12);

    // The lowercase name is not accepted, so the call stops the run and reports to t_ERR.DAT.
    s.iactive(1) = "fixed   ";
    zephra_test::expect_stop([&] { average(); });
    EXPECT_NE(file_text("t_ERR.DAT").find(" No such active layer method"), std::string::npos);
}

}  // namespace
