// The groundwater model: its input file, its implicit step checked against
// an independent backward-Euler solve, and the bounds it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "common/working_dir.hpp"
#include "groundwater/groundwater.hpp"

namespace {

using zephra::FArray;

// One river of sections given by their stations; every array the model
// reads, with the model's state.
struct GwModel {
    int nxc = 0, maxpts = 0;
    FArray<std::int32_t, 1> nsta, npt, locriv, gw_zone;
    FArray<zephra::xc_type, 1> xc;
    FArray<zephra::hyd_prop4, 1> xc_prop;
    FArray<double, 2> crosloc, bottom, z_gw, z_cap;
    FArray<double, 3> wpm;
    FArray<zephra::point_flag, 2> dry;
    std::int32_t gw_first = 0;

    explicit GwModel(const std::vector<std::vector<double>>& stations) {
        nxc = static_cast<int>(stations.size());
        for (const auto& s : stations) maxpts = std::max<int>(maxpts, static_cast<int>(s.size()));
        nsta.allocate(1);
        locriv.allocate(1);
        nsta(1) = nxc;
        locriv(1) = 1;
        npt.allocate(nxc);
        gw_zone.allocate(nxc);
        xc.allocate(nxc);
        xc_prop.allocate(nxc);
        crosloc.allocate(maxpts, nxc);
        bottom.allocate(maxpts, nxc);
        z_gw.allocate(maxpts, nxc);
        z_cap.allocate(maxpts, nxc);
        wpm.allocate(maxpts, nxc, 1);
        dry.allocate(maxpts, nxc);
        for (int i = 1; i <= nxc; ++i) {
            const auto& s = stations[static_cast<std::size_t>(i - 1)];
            npt(i) = static_cast<int>(s.size());
            xc(i).xt = 100.0 * (i - 1);
            for (int j = 1; j <= npt(i); ++j) {
                crosloc(j, i) = s[static_cast<std::size_t>(j - 1)];
                bottom(j, i) = 50.0;  // above every level: the aquifer coefficient applies
            }
        }
    }
    void call(double tt) {
        zephra::ground_water(true, gw_first, 1, nsta, npt, locriv, xc, xc_prop, tt, crosloc,
                             bottom, wpm, dry, z_gw, z_cap, gw_zone);
    }
};

// Gaussian elimination with partial pivoting of a dense system.
std::vector<double> dense_solve(std::vector<std::vector<double>> m, std::vector<double> r) {
    const std::size_t n = r.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t k = c + 1; k < n; ++k)
            if (std::abs(m[k][c]) > std::abs(m[p][c])) p = k;
        std::swap(m[c], m[p]);
        std::swap(r[c], r[p]);
        for (std::size_t k = c + 1; k < n; ++k) {
            const double f = m[k][c] / m[c][c];
            for (std::size_t q = c; q < n; ++q) m[k][q] -= f * m[c][q];
            r[k] -= f * r[c];
        }
    }
    std::vector<double> x(n);
    for (std::size_t c = n; c-- > 0;) {
        double s = r[c];
        for (std::size_t q = c + 1; q < n; ++q) s -= m[c][q] * x[q];
        x[c] = s / m[c][c];
    }
    return x;
}

// Backward Euler of dh/dt = K d2h/dx2 on one dry stretch s..e (1-based)
// of a section of stations x, written as a conservative finite-volume
// balance: h_j - dt K_j / w_j (flux_right - flux_left) = old_j, with w_j the
// point's half-spacing width.  A wet neighbour holds the water surface; the
// section's own end is closed when the section has other stretches and
// falls at the decline rate when this stretch is the only one.
std::vector<double> backward_euler(const std::vector<double>& x, const std::vector<double>& old,
                                   int s, int e, int nstretch, double dt, double wse,
                                   double decline, int lob, int rob, double kl, double kr) {
    const int n = static_cast<int>(x.size());
    const int m = e - s + 1;
    std::vector<std::vector<double>> a(static_cast<std::size_t>(m),
                                       std::vector<double>(static_cast<std::size_t>(m), 0.0));
    std::vector<double> rhs(static_cast<std::size_t>(m));
    auto X = [&](int j) { return x[static_cast<std::size_t>(j - 1)]; };
    for (int j = s; j <= e; ++j) {
        const auto row = static_cast<std::size_t>(j - s);
        rhs[row] = old[static_cast<std::size_t>(j - 1)];
        const bool fixed_end = nstretch == 1 && (j == 1 || j == n);
        if (fixed_end) {
            a[row][row] = 1.0;
            rhs[row] -= decline * dt;
            continue;
        }
        const double hl = j > 1 ? X(j) - X(j - 1) : X(2) - X(1);
        const double hr = j < n ? X(j + 1) - X(j) : X(n) - X(n - 1);
        const double w = j == 1 || j == n ? (j == 1 ? hr : hl) : (X(j + 1) - X(j - 1)) / 2.0;
        const double k = j <= lob ? kl : j >= rob ? kr : (kl + kr) / 2.0;
        const double c = dt * k / w;
        a[row][row] = 1.0;
        // Left face.
        if (j > 1) {
            a[row][row] += c / hl;
            if (j - 1 >= s) a[row][row - 1] -= c / hl;
            else rhs[row] += c / hl * wse;
        }
        // Right face.
        if (j < n) {
            a[row][row] += c / hr;
            if (j + 1 <= e) a[row][row + 1] -= c / hr;
            else rhs[row] += c / hr * wse;
        }
    }
    return dense_solve(a, rhs);
}

class Groundwater : public zephra_test::RunFilesFixture {
protected:
    Groundwater() : RunFilesFixture("gw", Files::errors) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        cwd_ = std::make_unique<zephra_test::WorkingDir>(dir_);
        zephra::ground_water_reset();
    }
    void TearDown() override {
        zephra::ground_water_reset();
        cwd_.reset();
        RunFilesFixture::TearDown();
    }
    void write_input(const std::string& text) { std::ofstream(dir_ / "groundwater.txt") << text; }
    std::unique_ptr<zephra_test::WorkingDir> cwd_;
};

TEST_F(Groundwater, StepsEqualAnIndependentBackwardEulerSolve) {
    // Section 1: one dry stretch from point 1 to point 5, wet points 6 to 8.
    // Section 2: both banks dry (points 1-5 and 9-13), channel wet.
    const std::vector<double> x1 = {0, 1, 3, 4.5, 7, 8, 10, 13};
    const std::vector<double> x2 = {0, 2, 2.5, 4, 7, 9, 10, 12, 15, 16, 18.5, 19, 23};
    GwModel g({x1, x2});
    g.xc(1).lob_point = 2;
    g.xc(1).rob_point = 6;
    g.xc(2).lob_point = 3;
    g.xc(2).rob_point = 11;
    for (int j = 6; j <= 8; ++j) g.wpm(j, 1, 1) = 1.0;
    for (int j = 6; j <= 8; ++j) g.wpm(j, 2, 1) = 0.5;
    g.xc_prop(1)(4).z = 5.0;
    g.xc_prop(2)(4).z = 6.0;
    write_input("GMT 1\nGH0\n"
                "GHC 1 10 20 0.5 0.2 100 100\n"
                "GHC 1 4 30 0.5 0.2 100 100\n"
                "END\n");
    g.call(0.0);
    ASSERT_EQ(g.gw_first, 1);

    // A groundwater profile of its own, then two steps of 12 h and 24 h.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= g.npt(i); ++j) g.z_gw(j, i) = 3.0 + 0.3 * j - 0.02 * j * j;
    double t = 0.0;
    for (double step : {12.0, 24.0}) {
        std::vector<double> old1, old2;
        for (int j = 1; j <= 8; ++j) old1.push_back(g.z_gw(j, 1));
        for (int j = 1; j <= 13; ++j) old2.push_back(g.z_gw(j, 2));
        t += step;
        g.call(t);
        const double dt = step / 24.0;
        const auto want1 = backward_euler(x1, old1, 1, 5, 1, dt, 5.0, 0.2, 2, 6, 10, 20);
        for (int j = 1; j <= 5; ++j) EXPECT_NEAR(g.z_gw(j, 1), want1[j - 1], 1e-12) << j;
        for (int j = 6; j <= 8; ++j) EXPECT_EQ(g.z_gw(j, 1), 5.0);
        const auto left = backward_euler(x2, old2, 1, 5, 2, dt, 6.0, 0.2, 3, 11, 4, 30);
        const auto right = backward_euler(x2, old2, 9, 13, 2, dt, 6.0, 0.2, 3, 11, 4, 30);
        for (int j = 1; j <= 5; ++j) EXPECT_NEAR(g.z_gw(j, 2), left[j - 1], 1e-12) << j;
        for (int j = 9; j <= 13; ++j) EXPECT_NEAR(g.z_gw(j, 2), right[j - 9], 1e-12) << j;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= g.npt(i); ++j)
                EXPECT_NEAR(g.z_cap(j, i), g.z_gw(j, i) + 0.5, 1e-12);
    }

    // A call at the time of the last advance changes nothing.
    const FArray<double, 2> before = g.z_gw;
    g.call(t);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g.z_gw.begin()));
}

TEST_F(Groundwater, LinearWaterTableBetweenFixedEndsStaysPut) {
    // The whole section dry: one stretch, both ends fixed (decline 0).
    const std::vector<double> x = {0, 0.5, 3, 3.2, 8, 8.1, 15, 21};
    GwModel g({x});
    g.xc(1).lob_point = 3;
    g.xc(1).rob_point = 6;
    g.xc_prop(1)(4).istat = -1;
    g.xc_prop(1)(4).z = 2.0;
    write_input("GMT 1\nGH0\nGHC 1 7 70 0.25 0.0 100 100\nEND\n");
    g.call(0.0);
    for (int j = 1; j <= 8; ++j) g.z_gw(j, 1) = 10.0 - 0.4 * x[j - 1];
    for (double t : {6.0, 30.0, 500.0}) {
        g.call(t);
        for (int j = 1; j <= 8; ++j) EXPECT_NEAR(g.z_gw(j, 1), 10.0 - 0.4 * x[j - 1], 1e-11);
    }
}

TEST_F(Groundwater, BoundsHold) {
    // Decline 2 per day on a whole dry section: the ends fall fast, but
    // never below the water surface minus 1.5; dry points never stand
    // above their bed plus 0.3; the fringe (0.4) stays above the table.
    const std::vector<double> x = {0, 1, 2, 3, 4, 5};
    GwModel g({x});
    g.xc(1).lob_point = 1;
    g.xc(1).rob_point = 6;
    g.xc_prop(1)(4).istat = -1;
    g.xc_prop(1)(4).z = 4.0;
    for (int j = 1; j <= 6; ++j) g.bottom(j, 1) = 3.0 + 0.3 * j;
    g.dry(2, 1) = -1;
    g.dry(5, 1) = -1;
    write_input("GMT 1\nGH0\nGHC 1 5 5 0.4 2.0 1.5 0.3\nEND\n");
    g.call(0.0);
    // The first call gives the fringe already: capped at dry points, but
    // not below the table (at the water surface on the first call).
    EXPECT_DOUBLE_EQ(g.z_cap(1, 1), 4.4);
    EXPECT_DOUBLE_EQ(g.z_cap(2, 1), 4.0);
    for (double t : {24.0, 48.0, 96.0}) {
        g.call(t);
        for (int j = 1; j <= 6; ++j) {
            SCOPED_TRACE(j);
            EXPECT_GE(g.z_gw(j, 1), 4.0 - 1.5 - 1e-12);
            if (g.dry(j, 1)) {
                EXPECT_LE(g.z_gw(j, 1), g.bottom(j, 1) + 0.3 + 1e-12);
                EXPECT_LE(g.z_cap(j, 1), g.bottom(j, 1) + 0.3 + 1e-12);
            }
            EXPECT_GE(g.z_cap(j, 1), g.z_gw(j, 1));
        }
    }
    // After four days the ends have reached the lower bound.
    EXPECT_DOUBLE_EQ(g.z_gw(1, 1), 2.5);
    EXPECT_DOUBLE_EQ(g.z_gw(6, 1), 2.5);
    EXPECT_NEAR(g.z_cap(1, 1), 2.9, 1e-14);
}

TEST_F(Groundwater, ShortStretchesZonesAndVerticalWalls) {
    // Section 1: a dry stretch of three points takes the water surface.
    // Section 2: two points at one station inside a stretch: finite levels.
    GwModel g({{0, 1, 2, 3, 4}, {0, 1, 1, 2, 3, 4}});
    for (int j = 4; j <= 5; ++j) g.wpm(j, 1, 1) = 1.0;
    g.wpm(6, 2, 1) = 1.0;
    g.xc_prop(1)(4).z = 7.0;
    g.xc_prop(2)(4).z = 7.0;
    write_input("* zones by location\nGMT 0\nGH2\nGH2 0 100\n"
                "GHC 2.5 1 1 0 0 100 100\nGHC 1.5 1 1 0 0 100 100\nEND\n");
    g.call(0.0);
    EXPECT_EQ(g.gw_zone(1), 3);
    EXPECT_EQ(g.gw_zone(2), 2);
    for (int j = 1; j <= 6; ++j) g.z_gw(j, 2) = 5.0 + j;
    for (int j = 1; j <= 3; ++j) g.z_gw(j, 1) = 1.0;
    g.call(24.0);
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(g.z_gw(j, 1), 7.0);
    for (int j = 1; j <= 6; ++j) EXPECT_TRUE(std::isfinite(g.z_gw(j, 2))) << j;
    EXPECT_NEAR(g.z_gw(2, 2), g.z_gw(3, 2), 1e-6);  // the wall's two points move together
    const auto echo = lines_of("gw_err.dat");
    ASSERT_FALSE(echo.empty());
    EXPECT_EQ(zephra_test::read_lines(dir_ / "gw_out.dat").size(), 0u);
}

// GH2 locations that all lie beyond the river: no section lies between two
// entries, so every section takes the row of the end entry nearest the
// river, whichever end of the list that is, and nothing is extrapolated.
// The river's three sections lie at 0, 100 and 200; entry rows A (zone 1,
// fringe 0.25) and B (zone 3, fringe 0.75) show which row a section got.
// The rows given to the sections are echoed in gw_err.dat after the rows
// read.
TEST_F(Groundwater, LocationsBeyondTheRiverGiveEverySectionTheNearestEntrysRow) {
    const std::string row_a = "GHC 1 10 20 0.25 0.1 2 0.5\n";
    const std::string row_b = "GHC 3 30 40 0.75 0.3 4 0.7\n";
    const std::vector<double> values_a{1, 10, 20, 0.25, 0.1, 2, 0.5};
    const std::vector<double> values_b{3, 30, 40, 0.75, 0.3, 4, 0.7};
    struct Case {
        const char* what;
        const char* locations;  // of entries A and B, in that order
        bool takes_a;
    };
    const Case cases[] = {
        {"above the river, rising: the first entry", "500 900", true},
        {"above the river, falling: the last entry", "900 500", false},
        {"below the river, rising: the last entry", "-900 -500", false},
        {"below the river, falling: the first entry", "-500 -900", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zephra::ground_water_reset();
        write_input(std::string("GMT 1\nGH2\nGH2 ") + c.locations + "\n" + row_a + row_b +
                    "END\n");
        GwModel g({{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}});
        for (int i = 1; i <= 3; ++i) g.xc_prop(i)(4).z = 5.0;
        g.call(0.0);
        ASSERT_EQ(g.gw_first, 1);
        const std::vector<double>& want = c.takes_a ? values_a : values_b;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(g.gw_zone(i), c.takes_a ? 1 : 3) << "section " << i;
            // The fringe stands the row's height above the water table.
            for (int j = 1; j <= 4; ++j)
                EXPECT_NEAR(g.z_cap(j, i) - g.z_gw(j, i), want[3], 1e-12) << "section " << i;
        }
        // The last three lines: section number and its seven values.
        const auto echo = lines_of("gw_err.dat");
        ASSERT_GE(echo.size(), 3u);
        for (int i = 1; i <= 3; ++i) {
            std::istringstream line(echo[echo.size() - 4 + static_cast<std::size_t>(i)]);
            int section = 0;
            line >> section;
            EXPECT_EQ(section, i);
            std::vector<double> row(7, -1.0);
            for (double& v : row) line >> v;
            EXPECT_EQ(row, want) << "section " << i;
        }
    }
}

TEST_F(Groundwater, BadInputEndsTheRun) {
    struct Case {
        const char* what;
        const char* text;  // groundwater.txt, or nullptr for none
        const char* screen;
    };
    const Case cases[] = {
        {"missing file", nullptr, "ERROR in: ground_water: could not open file"},
        {"wrong first record", "GHC 1\n", "Expecting record GMT - found:"},
        {"short GHC row", "GMT 1\nGH0\nGHC 1 1 1 1 1 1\n", "Error at record GHC at line:"},
        {"missing END", "GMT 1\nGH0\nGHC 1 1 1 1 1 1 1\nGHC 1 1 1 1 1 1 1\nXYZ\n",
         "Expecting record END - found:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zephra::ground_water_reset();
        std::filesystem::remove(dir_ / "groundwater.txt");
        if (c.text) write_input(c.text);
        GwModel g({{0, 1, 2, 3}, {0, 1, 2, 3}});
        const std::string screen = zephra_test::expect_stop([&] { g.call(0.0); });
        EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
}

}  // namespace
