// Section properties against closed forms (rectangle, trapezoid, skew), a
// compound section, roughness zones, the ineffective, permanently
// ineffective, levee and blocked areas switching at their elevations, the
// centroid, a dry section, and that a call allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "hyd_fixture.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

using SectionProperties = HydFixture;

// Trapezoid of bottom width b at elevation bed, side run m per unit rise up
// to bed + h (m = 0: vertical walls, a rectangle).
std::vector<Pt> trapezoid(double b, double m, double bed, double h) {
    return {{0.0, bed + h}, {m * h, bed}, {m * h + b, bed}, {2.0 * m * h + b, bed + h}};
}

void expect_near_rel(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-10 * std::max(1.0, std::abs(want))) << what;
}

TEST_F(SectionProperties, PrismaticSectionsMatchClosedForms) {
    struct Case {
        const char* name;
        double b, m, cos_skew, depth, q;
        bool si;
    };
    const Case cases[] = {
        {"rectangle", 30.0, 0.0, 1.0, 4.0, 400.0, false},
        {"rectangle brim-full", 30.0, 0.0, 1.0, 10.0, 400.0, false},
        {"rectangle SI", 9.0, 0.0, 1.0, 1.2, 11.0, true},
        {"trapezoid", 20.0, 2.0, 1.0, 3.36, 400.0, false},
        {"trapezoid reverse flow", 20.0, 2.0, 1.0, 1.5, -150.0, false},
        {"skewed rectangle", 30.0, 0.0, 0.8, 4.0, 400.0, false},
        {"skewed trapezoid", 20.0, 2.0, 0.6, 2.5, 300.0, false},
    };
    const double bed = 100.0, n = 0.025;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.si ? si_units() : english_units();
        const ModelState& s = state();
        set_section(1, trapezoid(c.b, c.m, bed, 10.0), n);
        state().xc(1).cos_skew = c.cos_skew;
        const auto& p = props_at(1, bed + c.depth, c.q);

        const double y = c.depth, k = c.cos_skew;
        const double top = k * (c.b + 2.0 * c.m * y);
        const double area = k * (c.b + c.m * y) * y;
        const double per = k * c.b + 2.0 * y * std::sqrt(k * k * c.m * c.m + 1.0);
        const double conv = manning_conv(s.manning_k, n, area, per);
        const hyd_prop& w = p(4);
        expect_near_rel(w.area, area, "area");
        expect_near_rel(w.topw, top, "topw");
        expect_near_rel(w.wetper, per, "wetper");
        expect_near_rel(w.conv, conv, "conv");
        expect_near_rel(w.hydrad, area / per, "hydrad");
        expect_near_rel(w.hdepth, area / top, "hdepth");
        expect_near_rel(w.alpha, 1.0, "alpha");
        expect_near_rel(w.vel, c.q / area, "vel");
        expect_near_rel(w.fslope, (c.q / conv) * (c.q / conv), "fslope");
        expect_near_rel(w.tau, w.fslope * s.gamma_w * area / per, "tau");
        expect_near_rel(w.ustar, std::sqrt(w.tau / s.rho_water), "ustar");
        EXPECT_EQ(w.istat, 0);
        EXPECT_EQ(w.beta, 1.0);
        EXPECT_EQ(w.prop_fac, 1.0);
        EXPECT_EQ(w.area_dead, 0.0);
        EXPECT_EQ(w.z, bed + y);
        EXPECT_EQ(w.zb, bed);

        // Everything lies in the main channel.
        expect_near_rel(p(3).q, c.q, "main q");
        expect_near_rel(p(3).area, area, "main area");
        expect_near_rel(p(3).vel, c.q / area, "main vel");
        for (int j : {1, 2}) {
            EXPECT_EQ(p(j).istat, -1);
            EXPECT_EQ(p(j).area, 0.0);
            EXPECT_EQ(p(j).q, 0.0);
            EXPECT_EQ(p(j).alpha, 1.0);
            EXPECT_EQ(p(j).zb, bed);
        }

        // The wetted perimeter of each segment is handed back.
        double wpm_sum = 0.0;
        EXPECT_EQ(s.wpm(1, 1, 1), 0.0);
        for (int kk = 2; kk <= s.npt(1); ++kk) wpm_sum += s.wpm(kk, 1, 1);
        expect_near_rel(wpm_sum, per, "wpm");
        if (c.m == 0.0) {  // the walls: no width, their wetted height
            expect_near_rel(s.wpm(2, 1, 1), y, "left wall");
            expect_near_rel(s.wpm(4, 1, 1), y, "right wall");
            expect_near_rel(w.sta_cent, k * c.b / 2.0, "sta_cent");
            expect_near_rel(w.z_cent, bed + y / 2.0, "z_cent");
        }
    }
}

TEST_F(SectionProperties, CompoundSectionSplitsDischargeByConveyance) {
    // Left overbank (0..100) and right overbank (150..250) at 104, main
    // channel (100..150) at 100, walls up to 112.  Each point's n is the n of
    // the segment to its right.
    set_section(1,
                {{0, 112}, {0, 104}, {100, 104}, {100, 100}, {150, 100}, {150, 104}, {250, 104},
                 {250, 112}},
                0.0, 3, 6);
    const double n_pt[] = {0.06, 0.06, 0.03, 0.03, 0.03, 0.08, 0.08, 0.08};
    for (int k = 1; k <= 8; ++k) state().rr(k, 1) = n_pt[k - 1];
    const double kk = state().manning_k, q = 5000.0;

    for (double z : {103.0, 104.0, 105.5, 110.0}) {
        SCOPED_TRACE(z);
        const auto& p = props_at(1, z, q);
        const double y = std::max(0.0, z - 104.0), wall = std::min(z, 104.0) - 100.0;
        struct Part {
            double area, per, top, n;
        };
        const Part want[] = {
            {100.0 * y, z >= 104.0 ? 100.0 + y : 0.0, z >= 104.0 ? 100.0 : 0.0, 0.06},
            {100.0 * y, z >= 104.0 ? 100.0 + y : 0.0, z >= 104.0 ? 100.0 : 0.0, 0.08},
            {50.0 * (z - 100.0), 50.0 + 2.0 * wall, 50.0, 0.03},
        };
        double conv_sum = 0.0, q_sum = 0.0, cubes = 0.0;
        for (int j = 1; j <= 3; ++j) {
            const Part& w = want[j - 1];
            const double conv = w.area > 0.0 ? manning_conv(kk, w.n, w.area, w.per) : 0.0;
            expect_near_rel(p(j).area, w.area, "area " + std::to_string(j));
            expect_near_rel(p(j).wetper, w.per, "wetper " + std::to_string(j));
            expect_near_rel(p(j).topw, w.top, "topw " + std::to_string(j));
            expect_near_rel(p(j).conv, conv, "conv " + std::to_string(j));
            EXPECT_EQ(p(j).istat, w.area > 1e-10 ? 0 : -1) << j;
            conv_sum += p(j).conv;
            q_sum += p(j).q;
            if (w.area > 0.0) cubes += conv * conv * conv / (w.area * w.area);
        }
        expect_near_rel(p(4).conv, conv_sum, "conv sum");
        expect_near_rel(q_sum, q, "discharge sum");
        expect_near_rel(p(3).q, q * p(3).conv / p(4).conv, "main-channel share");
        const double a = p(4).area;
        const double alpha = std::clamp(a * a * cubes / (conv_sum * conv_sum * conv_sum), 1.0, 1.5);
        expect_near_rel(p(4).alpha, alpha, "alpha");
        EXPECT_EQ(p(3).alpha, p(4).alpha);
        EXPECT_EQ(p(1).alpha, 1.0);
        EXPECT_EQ(p(2).alpha, 1.0);
        EXPECT_GE(p(4).alpha, 1.0);
        EXPECT_LE(p(4).alpha, 1.5);
        if (y > 0.0) {
            EXPECT_GT(p(4).alpha, 1.0);
            // The parts of a compound section share one friction slope.
            expect_near_rel(p(1).fslope, p(4).fslope, "fslope");
        }
    }
}

TEST_F(SectionProperties, RoughnessZonesUseTheLeftPointOfTheirLastSegment) {
    // Walls at 0 and 20, bed at 0; points 2 and 3 bound the floor's first
    // half, points 3 and 4 its second.
    struct Case {
        double n[5];
        double n_used;  // n of the zone holding the whole floor
        int walls;      // walls in that zone
    };
    const Case cases[] = {
        // Steps of 0.001 stay in one zone; the step to 0.040 closes it, and
        // the right wall makes a zone of its own without area.
        {{0.030, 0.031, 0.032, 0.040, 0.040}, 0.032, 1},
        // One zone over the whole section, n floored in the conveyance.
        {{0.005, 0.005, 0.005, 0.005, 0.005}, 0.01, 2},
    };
    for (const auto& c : cases) {
        set_section(1, {{0, 10}, {0, 0}, {10, 0}, {20, 0}, {20, 10}}, 0.0);
        for (int k = 1; k <= 5; ++k) state().rr(k, 1) = c.n[k - 1];
        const double y = 3.0;
        const auto& p = props_at(1, y, 100.0);
        expect_near_rel(p(4).conv,
                        manning_conv(state().manning_k, c.n_used, 20 * y, 20 + c.walls * y),
                        "conv");
        expect_near_rel(p(4).wetper, 20 + 2 * y, "wetper");
    }

    // A step of more than 0.0011 splits the floor into two zones.
    set_section(1, {{0, 10}, {0, 0}, {10, 0}, {20, 0}, {20, 10}}, 0.0);
    const double n[] = {0.03, 0.03, 0.05, 0.05, 0.05};
    for (int k = 1; k <= 5; ++k) state().rr(k, 1) = n[k - 1];
    const auto& p = props_at(1, 3.0, 100.0);
    const double kk = state().manning_k;
    expect_near_rel(p(4).conv, manning_conv(kk, 0.03, 30, 13) + manning_conv(kk, 0.05, 30, 13),
                    "two zones");
}

TEST_F(SectionProperties, AreasSwitchAtTheirElevations) {
    // Flat bed at 5 between walls at stations 0 and 100 (up to 20), inner
    // points every 20 stations; the areas cover one or two floor segments.
    struct Props {
        double area, area_dead, topw, topw_dead, wetper;
    };
    struct Case {
        const char* name;
        std::function<void(xc_type&)> add;
        double z_off, z_on;
        Props off, on;
    };
    const Case cases[] = {
        {"ineffective area, elevation 8",
         [](xc_type& x) {
             x.ndead = 1;
             x.dead_1(1) = 20;
             x.dead_2(1) = 40;
             x.dead_3(1) = 8;
         },
         7.9, 8.0,
         {80 * 2.9, 20 * 2.9, 80, 20, 80 + 2 * 2.9},
         {100 * 3.0, 0, 100, 0, 100 + 2 * 3.0}},
        {"permanently ineffective area, elevation 8",
         [](xc_type& x) {
             x.npdead = 1;
             x.pdead_1(1) = 20;
             x.pdead_2(1) = 40;
             x.pdead_3(1) = 8;
         },
         7.9, 9.5,
         {80 * 2.9, 20 * 2.9, 80, 20, 80 + 2 * 2.9},
         {80 * 4.5 + 20 * 1.5, 20 * 4.5 - 20 * 1.5, 100, 0, 100 + 2 * 4.5}},
        {"levee, crest 12",
         [](xc_type& x) {
             x.nlevee = 1;
             x.levee_1(1) = 60;
             x.levee_2(1) = 100;
             x.levee_3(1) = 12;
         },
         11.9, 12.0,
         {60 * 6.9, 0, 60, 0, 60 + 6.9},
         {100 * 7.0, 0, 100, 0, 100 + 2 * 7.0}},
        {"blocked area, top 9",
         [](xc_type& x) {
             x.nblock = 1;
             x.block_1(1) = 20;
             x.block_2(1) = 40;
             x.block_3(1) = 9;
         },
         8.9, 9.5,
         {80 * 3.9, 0, 80, 0, 80 + 2 * 3.9},
         {80 * 4.5 + 20 * 0.5, 0, 100, 0, 100 + 2 * 4.5}},
    };
    const std::vector<Pt> pts = {{0, 20},  {0, 5},  {20, 5},  {40, 5},
                                 {60, 5},  {80, 5}, {100, 5}, {100, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_section(1, pts, 0.03);
        xc_type& x = state().xc(1);
        c.add(x);
        for (const auto& [z, want] : {std::pair{c.z_off, c.off}, std::pair{c.z_on, c.on}}) {
            SCOPED_TRACE(z);
            const hyd_prop& w = props_at(1, z, 100.0)(4);
            expect_near_rel(w.area, want.area, "area");
            expect_near_rel(w.area_dead, want.area_dead, "area_dead");
            expect_near_rel(w.topw, want.topw, "topw");
            expect_near_rel(w.topw_dead, want.topw_dead, "topw_dead");
            expect_near_rel(w.wetper, want.wetper, "wetper");
            // The centroid of the effective area lies inside the wet section.
            EXPECT_GE(w.sta_cent, 0.0);
            EXPECT_LE(w.sta_cent, 100.0);
            EXPECT_GE(w.z_cent, 5.0);
            EXPECT_LE(w.z_cent, z);
        }
    }
}

TEST_F(SectionProperties, CentroidOfPermanentlyIneffectiveSegmentUsesItsEffectiveArea) {
    // The permanently ineffective segment 20..40 forms a roughness zone of
    // its own; only the 0.5 of water above its elevation 8 flows there.
    set_section(1, {{0, 20}, {0, 5}, {20, 5}, {40, 5}, {60, 5}, {80, 5}, {100, 5}, {100, 20}},
                0.03);
    state().rr(3, 1) = 0.04;
    state().rr(4, 1) = 0.05;
    xc_type& x = state().xc(1);
    x.npdead = 1;
    x.pdead_1(1) = 20;
    x.pdead_2(1) = 40;
    x.pdead_3(1) = 8;
    const hyd_prop& w = props_at(1, 8.5, 100.0)(4);
    // Floor segments of 3.5 depth (area 70) at stations 10, 50, 70, 90 and
    // the flowing slab of area 10 over 20..40, all centred at depth 1.75.
    expect_near_rel(w.area, 290.0, "area");
    expect_near_rel(w.area_dead, 60.0, "area_dead");
    expect_near_rel(w.sta_cent, (70.0 * (10 + 50 + 70 + 90) + 10.0 * 30) / 290.0, "sta_cent");
    expect_near_rel(w.z_cent, 8.5 - 1.75, "z_cent");
}

TEST_F(SectionProperties, DrySectionPutsTheDischargeInTheMainChannel) {
    set_section(1, trapezoid(20, 2, 100, 10), 0.03);
    auto& s = state();
    for (int k = 1; k <= s.maxpts; ++k) s.wpm(k, 1, 1) = -1.0;
    const auto& p = props_at(1, 99.0, 250.0);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(p(j).istat, -1) << j;
        EXPECT_EQ(p(j).area, 0.0);
        EXPECT_EQ(p(j).topw, 0.0);
        EXPECT_EQ(p(j).conv, 0.0);
        EXPECT_EQ(p(j).alpha, 1.0);
        EXPECT_EQ(p(j).vel, 0.0);
    }
    EXPECT_EQ(p(3).q, 250.0);
    EXPECT_EQ(p(1).q, 0.0);
    EXPECT_EQ(p(2).q, 0.0);
    EXPECT_EQ(p(4).q, 250.0);
    for (int k = 1; k <= s.npt(1); ++k) EXPECT_EQ(s.wpm(k, 1, 1), 0.0) << k;
    EXPECT_EQ(s.wpm(s.npt(1) + 1, 1, 1), -1.0);  // beyond the section: untouched
}

TEST_F(SectionProperties, CarriedValuesReachThePartsAndStationLimitsCutTheFlow) {
    set_section(1, trapezoid(30, 0, 0, 10), 0.03);
    hyd_prop4& p = prop(1);
    p(4).zc = 1.5;
    p(4).zn = 2.5;
    p(4).qlatf = 7.0;
    p(4).ac = 11.0;
    props_at(1, 4.0, 100.0);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(p(j).zc, 1.5);
        EXPECT_EQ(p(j).zn, 2.5);
        EXPECT_EQ(p(j).qlatf, 7.0);
        EXPECT_EQ(p(j).ac, 11.0);
        EXPECT_EQ(p(j).z, 4.0);
    }

    // Station limits 5..20 leave half of the 30-wide floor.
    auto& s = state();
    int status = 1;
    std::span<double> wpm(&s.wpm(1, 1, 1), static_cast<std::size_t>(s.maxpts));
    section_properties(s.xc(1), p, column(s.bottom, 1), column(s.crosloc, 1), column(s.dry, 1),
                       column(s.dead, 1), column(s.pdead, 1), column(s.block, 1), 5.0, 20.0, wpm,
                       column(s.rr, 1), s.manning_k, 60, s.npt(1), status, 0);
    expect_near_rel(p(4).topw, 15.0, "topw");
    expect_near_rel(p(4).area, 60.0, "area");
}

TEST_F(SectionProperties, AllocatesNothingAndTracesOnlyWhenAsked) {
    auto& s = state();
    set_section(1, trapezoid(20, 2, 100, 10), 0.03);
    props_at(1, 103.0, 400.0);  // the flags of find_bottom at this elevation
    hyd_prop4& p = prop(1);
    std::span<double> wpm(&s.wpm(1, 1, 1), static_cast<std::size_t>(s.maxpts));
    int status = 1;
    const long before = allocation_count();
    for (int rep = 0; rep < 10; ++rep)
        section_properties(s.xc(1), p, column(s.bottom, 1), column(s.crosloc, 1),
                           column(s.dry, 1), column(s.dead, 1), column(s.pdead, 1),
                           column(s.block, 1), 0.0, 60.0, wpm, column(s.rr, 1), s.manning_k, 60,
                           s.npt(1), status, 0);
    EXPECT_EQ(allocation_count() - before, 0);
    EXPECT_EQ(status, 0);

    // A whole solver trial, find_bottom included.
    const long before_trial = allocation_count();
    props_at(1, 104.0, 400.0);
    EXPECT_EQ(allocation_count() - before_trial, 0);

    ASSERT_TRUE(units().open(2, (dir_ / "t_OUT.DAT").string(), UnitMode::write));
    section_properties(s.xc(1), p, column(s.bottom, 1), column(s.crosloc, 1), column(s.dry, 1),
                       column(s.dead, 1), column(s.pdead, 1), column(s.block, 1), 0.0, 60.0, wpm,
                       column(s.rr, 1), s.manning_k, 60, s.npt(1), status, 1);
    units().close(2);
    std::ifstream in(dir_ / "t_OUT.DAT");
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, " entry SECTION_PROPERTIES");
    EXPECT_EQ(l2, " exit  SECTION_PROPERTIES");
}

}  // namespace
