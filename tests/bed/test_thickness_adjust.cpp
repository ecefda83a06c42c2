// The bed-layer update after a sediment sub-step.
#include <gtest/gtest.h>

#include <vector>

#include "bed/tube_ave.hpp"
#include "bed_setup.hpp"
#include "common/alloc_counter.hpp"

namespace {

using namespace zephra;

class ThicknessAdjust : public zephra_test::BedFixture {};

// FIXED, equal solids fractions 0.6, four layers, L 100 and W 20: the
// eroded (or deposited) solid volume of each class leaves (or joins) the
// tube stack exactly, and the stack's thickness changes by
// volume / (W L 0.6).
TEST_F(ThicknessAdjust, FixedMovesEachClassByItsExchangedVolume) {
    const std::vector<std::vector<double>> exchanges{{60.0, 120.0}, {-30.0, -60.0}};
    for (const auto& vol : exchanges) {
        build(1, 4, 1, 6, 2, "FIXED", 4);
        tube_layer(1, 1, 1, 0.2, {0.3, 0.7});
        tube_layer(1, 1, 2, 0.5, {0.6, 0.4});
        tube_layer(1, 1, 3, 1.0, {0.5, 0.5});
        tube_layer(1, 1, 4, 3.0, {0.2, 0.8});
        active_from_top(1, 1, 0.2, 0.2);
        exchange(1, 1, vol);
        const double c1 = tube_content(1, 1, 1), c2 = tube_content(1, 1, 2);
        const double t0 = tube_thickness(1, 1);
        adjust();
        const double area = 100.0 * 20.0;
        EXPECT_NEAR(tube_content(1, 1, 1), c1 - vol[0] / area, 1e-13) << vol[0];
        EXPECT_NEAR(tube_content(1, 1, 2), c2 - vol[1] / area, 1e-13) << vol[0];
        EXPECT_NEAR(tube_thickness(1, 1), t0 - (vol[0] + vol[1]) / (area * 0.6), 1e-13) << vol[0];
        EXPECT_EQ(state().zlay(1, 1, 1), 0.2);  // the active layer keeps its thickness
        // Every point of the one tube holds the tube's upper layers.
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(state().zlayn(k, 1, 2), state().zlay(1, 1, 2));
        TearDown();
        SetUp();
    }
}

// Several tubes: each tube's points, and only they, take that tube's
// layers.
TEST_F(ThicknessAdjust, EachTubeWritesOnlyItsOwnPoints) {
    for (const char* method : {"FIXED", "DMAX"}) {
        build(1, 6, 3, 6, 2, method, 3);  // tube edges 0, 16.7, 33.3, 50
        for (int j = 1; j <= 3; ++j) {
            tube_layer(1, j, 1, 0.2, {0.5, 0.5});
            tube_layer(1, j, 2, 0.3 + 0.1 * j, {0.4, 0.6});
            tube_layer(1, j, 3, 3.0, {0.2, 0.8});
            active_from_top(1, j, 0.2, 0.2);
        }
        for (int k = 1; k <= 6; ++k) {
            point_layer(k, 1, 1, 0.2, {0.5, 0.5});
            point_layer(k, 1, 2, 0.4, {0.4, 0.6});
            point_layer(k, 1, 3, 3.0, {0.2, 0.8});
        }
        adjust();
        const int tube_of_point[] = {1, 1, 2, 2, 3, 3};  // stations 0, 10 | 20, 30 | 40, 50
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(state().zlayn(k, 1, 2), 0.3 + 0.1 * tube_of_point[k - 1], 1e-12)
                << method << " point " << k;
        TearDown();
        SetUp();
    }
}

// DMAX with equal solids fractions: erosion and deposition, with new top
// layers, removals, splits and the layer-count limit on the way, move
// each class's content in the tube stack by exactly its exchanged volume.
TEST_F(ThicknessAdjust, DmaxConservesClassContentsThroughCycles) {
    const double area = 100.0 * 20.0;
    struct Case {
        const char* what;
        double zact;
        std::vector<std::pair<double, std::vector<double>>> layers;
        std::vector<std::vector<double>> steps;
    };
    const Case cases[] = {
        {"cycles",
         0.3,
         {{0.25, {0.5, 0.3, 0.2}},
          {0.5, {0.2, 0.3, 0.5}},
          {0.4, {0.6, 0.2, 0.2}},
          {5.0, {0.3, 0.3, 0.4}}},
         {{-12.0, -6.0, -3.0},
          {5.0, 8.0, 2.0},
          {-1.0, -0.5, -0.2},
          {-30.0, -20.0, -10.0},
          {10.0, 3.0, 6.0},
          {-24.0, -2.0, -8.0},
          {-18.0, -9.0, -3.0},
          {16.0, 12.0, 4.0},
          {-40.0, -4.0, -4.0},
          {2.0, 20.0, 1.0}}},
        // The class demand is met in layer 2 just below the active depth,
        // where a part too thin for a layer of its own is split off.
        {"thin split at the active depth",
         0.1,
         {{0.0995, {0.5, 0.5, 0.0}},
          {0.15, {0.9, 0.1, 0.0}},
          {0.15, {0.1, 0.9, 0.0}},
          {5.0, {0.3, 0.3, 0.4}}},
         {{0.0995 * 0.6 * 0.5 * area + 0.02, 0.0, 0.0}}},
    };
    for (const Case& c : cases) {
        build(1, 3, 1, 8, 3, "DMAX", 4);
        for (int k = 1; k <= 4; ++k)
            tube_layer(1, 1, k, c.layers[k - 1].first, c.layers[k - 1].second);
        active_from_top(1, 1, c.zact, c.zact);
        for (int m = 1; m <= 3; ++m) state().eta_tube(1, 1, m) = 0.6;
        int step = 0;
        for (const auto& vol : c.steps) {
            ++step;
            exchange(1, 1, vol);
            double before[3];
            for (int m = 1; m <= 3; ++m) before[m - 1] = tube_content(1, 1, m);
            const double t0 = tube_thickness(1, 1);
            adjust();
            for (int m = 1; m <= 3; ++m)
                EXPECT_NEAR(tube_content(1, 1, m), before[m - 1] - vol[m - 1] / area, 1e-12)
                    << c.what << " step " << step << " class " << m;
            EXPECT_NEAR(tube_thickness(1, 1), t0 - (vol[0] + vol[1] + vol[2]) / (area * 0.6), 1e-12)
                << c.what << " step " << step;
        }
        if (c.steps.size() > 1) {
            EXPECT_GT(state().nlay(1), 4) << "deposits made new layers";
        }
        TearDown();
        SetUp();
    }
}

// An inactive point keeps its material, and filling a short layer from
// below takes no more than the shortfall.
TEST_F(ThicknessAdjust, DmaxInactivePointLayersNeverThickerThanTheTubes) {
    build(1, 3, 1, 8, 2, "DMAX", 4);
    for (int k = 1; k <= 3; ++k) tube_layer(1, 1, k, 0.3, {0.5, 0.5});
    tube_layer(1, 1, 4, 5.0, {0.5, 0.5});
    active_from_top(1, 1, 0.3, 0.3);
    auto& s = state();
    s.dry(2, 1) = 1;
    point_layer(2, 1, 1, 0.1, {1.0, 0.0});
    point_layer(2, 1, 2, 0.05, {0.0, 1.0});
    point_layer(2, 1, 3, 0.2, {0.5, 0.5});
    point_layer(2, 1, 4, 5.0, {0.5, 0.5});
    adjust();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_LE(s.zlayn(2, 1, k), s.zlay(1, 1, k) + 1e-12) << "layer " << k;
        EXPECT_NEAR(s.zlayn(2, 1, k), s.zlay(1, 1, k), 1e-9) << "layer " << k;
    }
    // Its first layer took 0.047 of layer 2 and the rest of its shortfall,
    // 0.153, of layer 3.
    const double c1 = 0.1 * 0.6 * 1.0, c2 = 0.047 * 0.6 * 1.0;
    const double c3 = 0.153 * 0.6 * 0.5;
    EXPECT_NEAR(s.pnn_mass(2, 1, 1, 1), (c1 + c3) / (0.3 * 0.6), 1e-9);
    EXPECT_NEAR(s.pnn_mass(2, 1, 1, 2), (c2 + c3) / (0.3 * 0.6), 1e-9);
}

TEST_F(ThicknessAdjust, WorkStorageThatCannotBeHadEndsTheRun) {
    build(1, 3, 1, 6, 2, "FIXED", 3);
    zephra_test::expect_stop([&] {
        zephra_test::fail_next_allocation();
        adjust();
    });
    EXPECT_NE(file_text("t_ERR.DAT").find("ERROR allocating memory for nlay_pts array"),
              std::string::npos);
}

// Once the work storage is sized, averaging and updating allocate nothing.
TEST_F(ThicknessAdjust, SubStepsAllocateNothing) {
    for (const char* method : {"FIXED", "DMAX"}) {
        build(2, 4, 3, 8, 2, method, 4);
        auto& s = state();
        s.d(2) = 0.002;
        for (int i = 1; i <= 2; ++i) {
            s.sed_parm(i).active_coef = method[0] == 'F' ? 0.2 : 100.0;
            s.botmin(i) = -10.0;
            for (int k = 1; k <= 4; ++k) {
                point_layer(k, i, 1, 0.2, {0.5, 0.5});
                point_layer(k, i, 2, 0.4, {0.3, 0.7});
                point_layer(k, i, 3, 0.5, {0.6, 0.4});
                point_layer(k, i, 4, 5.0, {0.4, 0.6});
            }
            for (int j = 1; j <= 3; ++j) exchange(i, j, {j * 1.0, -0.5 * i});
        }
        auto sub_step = [&] {
            tube_ave_of_state(zact, zact_nom, wid_wet, wid_ero, wid_dep, 0);
            adjust();
        };
        sub_step();
        const long before = zephra_test::allocation_count();
        sub_step();
        sub_step();
        EXPECT_EQ(zephra_test::allocation_count(), before) << method;
        EXPECT_TRUE(lines_of("t_ERR.DAT").size() <= 2) << method << ": no warnings";
        TearDown();
        SetUp();
    }
}

}  // namespace
