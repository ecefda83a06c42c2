// The steps of a vegetation update on small hand-made models: the planting
// rule, starting sizes, the degree-day window, growth, mortality, the zone
// roughness and the areas of the result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "common/text_files.hpp"
#include "kavu_files.hpp"
#include "veg_steps.hpp"

namespace {

using kavu::kLiving;
using kavu::plant_type;
using kavu::veg_kind_type;

// A model of nsec sections (one river each, or all in one river) with np
// points each, stations given, bed 1 and water at 2.
struct Sections {
    int nsec, np;
    std::vector<int32_t> nsta, locriv, npt, num_rr, gw_zone, plot_xs;
    std::vector<double> loc_rr, sect_rr, crosloc, bottom, velk, z_gw, z_cap, x, y, rr;
    std::vector<kavu_cross_section> xc;

    Sections(int nsec_, int np_, const std::vector<double>& stations, bool one_river = false)
        : nsec(nsec_), np(np_) {
        const int nriv = one_river ? 1 : nsec;
        nsta.assign(static_cast<std::size_t>(nriv), one_river ? nsec : 1);
        for (int r = 0; r < nriv; ++r) locriv.push_back(r + 1);
        npt.assign(static_cast<std::size_t>(nsec), np);
        num_rr.assign(static_cast<std::size_t>(nsec), 0);
        gw_zone.assign(static_cast<std::size_t>(nsec), 1);
        plot_xs.assign(static_cast<std::size_t>(nsec), 0);
        loc_rr.assign(static_cast<std::size_t>(KAVU_MAX_RR_ZONES * nsec), 0.0);
        sect_rr = loc_rr;
        const std::size_t n = static_cast<std::size_t>(np * nsec);
        for (int i = 0; i < nsec; ++i) crosloc.insert(crosloc.end(), stations.begin(), stations.end());
        bottom.assign(n, 1.0);
        velk.assign(n, 0.0);
        z_gw.assign(n, 2.0);
        z_cap.assign(n, 2.0);
        x.assign(n, 0.0);
        y.assign(n, 0.0);
        rr.assign(n, 0.02);
        xc.assign(static_cast<std::size_t>(nsec), kavu_cross_section{});
    }

    kavu::Model model(double tt = 0.0) {
        kavu::Model M;
        M.nriv = static_cast<int>(nsta.size());
        M.nxc = nsec;
        M.maxpts = np;
        M.tt = tt;
        M.nsta = {nsta.data(), M.nriv};
        M.locriv = {locriv.data(), M.nriv};
        M.npt = {npt.data(), nsec};
        M.num_rr = {num_rr.data(), nsec};
        M.gw_zone = {gw_zone.data(), nsec};
        M.plot_xs = {plot_xs.data(), nsec};
        M.xc = {xc.data(), nsec};
        M.loc_rr = {loc_rr.data(), KAVU_MAX_RR_ZONES, nsec};
        M.sect_rr = {sect_rr.data(), KAVU_MAX_RR_ZONES, nsec};
        M.crosloc = {crosloc.data(), np, nsec};
        M.bottom = {bottom.data(), np, nsec};
        M.velk = {velk.data(), np, nsec};
        M.z_gw = {z_gw.data(), np, nsec};
        M.z_cap = {z_cap.data(), np, nsec};
        M.x_gis = {x.data(), np, nsec};
        M.y_gis = {y.data(), np, nsec};
        M.rr = {rr.data(), np, nsec};
        M.wse_sec.assign(static_cast<std::size_t>(nsec), 2.0);
        M.q_sec.assign(static_cast<std::size_t>(nsec), 0.0);
        return M;
    }
};

// The library's state with the given kinds and an empty plant table.
kavu::VegLibrary& library(const std::vector<veg_kind_type>& kinds, int maxpts, int nxc) {
    kavu::reset_library();
    kavu::VegLibrary& L = kavu::lib();
    L.num_veg_kinds = static_cast<int>(kinds.size());
    L.veg_kind = kinds;
    L.maxpts = maxpts;
    L.nxc = nxc;
    L.veg_point.assign(static_cast<std::size_t>(maxpts * nxc) * kinds.size(), plant_type{});
    L.z_init.assign(static_cast<std::size_t>(nxc), 2.0);
    return L;
}

template <class T>
void constant_rate(T& t, double age, double rate) {
    const int r = ++t.rows;
    t(r, 1) = age;
    for (int c = 2; c <= 13; ++c) t(r, c) = rate;
}

plant_type living(double age) {
    plant_type p;
    p.dth_id = kLiving;
    p.age = age;
    return p;
}

// The q-th of n points of a code gets the kind: above 0.5 NINT(n - p n)
// points are left empty, point 1 among them; at 0.5 or less NINT(max(1,
// n p)) are planted, point 1 among them; the others at ceiling(s n / count
// + 1).  NINT rounds halves away from zero: 2.5 plants 3 points, not 2,
// and 0.5 leaves 1 empty, not 0.
TEST(VegSetUp, SelectionRuleSpreadsThePlantedPoints) {
    struct Case {
        int n;
        double density;
        std::vector<int> planted;
    };
    const Case cases[] = {{10, 0.3, {1, 5, 8}},
                          {10, 0.8, {2, 3, 4, 5, 7, 8, 9, 10}},
                          {10, 0.5, {1, 3, 5, 7, 9}},
                          {10, 0.995, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // none left empty
                          {5, 0.5, {1, 3, 5}},                           // NINT(2.5) = 3
                          {5, 0.9, {2, 3, 4, 5}},                        // NINT(0.5) = 1
                          {6, 0.3, {1, 4}},                              // NINT(1.8) = 2
                          {6, 0.7, {2, 3, 5, 6}},                        // NINT(1.8) = 2
                          {4, 0.1, {1}}};                                // at least one
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int q = 1; q <= c.n; ++q)
            if (kavu::vegExist(q, c.n, c.density)) got.push_back(q);
        EXPECT_EQ(got, c.planted) << c.n << " points at " << c.density;
    }
}

// The set-up plants each kind of a code's row by its own density, on the
// same numbering of the code's points, and the levee kind alone on levee
// stretches.  Ten points (stations 0 to 90) of one section lie in the one
// polygon, "Willow"; two kinds without growth tables; beds at 3.0, 1.0
// above the water surface at the first call (2.0), so a planted kind
// starts with roots of 1.0 and a height of 2.0.  Density 0.3 plants points
// 1, 5 and 8 of ten, 0.7 all but those; above 0.99 every point, keeping its
// density (a planted record has 1.0 otherwise).  A kind its density leaves
// out has no plant and its crown at the bed; a kind of age 0 is not
// touched (crown 0).  The levee stretch from 30.00005 to 39.99995 holds
// stations 30 and 40 within its 1e-4: there kind 2 stands alone, aged 1,
// with roots and height 5, and willow's plant at point 5 is taken away.
TEST(VegSetUp, EachKindOfACodeTakesItsOwnPointsAndTheLeveeKindStandsAlone) {
    struct Planted {
        std::vector<int> points;  // the points planted
        double age, density;      // of the planted records
        double crown_elsewhere;   // the crown of the others
    };
    struct Case {
        const char* what;
        double age1, density1, age2, density2;
        int lev;
        Planted kind[2];
    };
    const Case cases[] = {
        {"willow at 0.3, poplar at 0.7: one kind a point", 1.0, 0.3, 4.0, 0.7, 0,
         {{{1, 5, 8}, 1.0, 1.0, 3.0}, {{2, 3, 4, 6, 7, 9, 10}, 4.0, 1.0, 3.0}}},
        {"above 0.99 every point at that density; a kind of age 0 untouched", 2.0, 0.995,
         0.0, 0.0, 0,
         {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2.0, 0.995, 0.0}, {{}, 0.0, 0.0, 0.0}}},
        {"the levee kind alone at stations 30 and 40", 1.0, 0.3, 4.0, 0.7, 2,
         {{{1, 8}, 1.0, 1.0, 3.0}, {{2, 3, 4, 5, 6, 7, 9, 10}, 4.0, 1.0, 3.0}}},
    };
    const double from[] = {30.00005}, to[] = {39.99995};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sections s(1, 10, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0});
        std::fill(s.bottom.begin(), s.bottom.end(), 3.0);
        if (c.lev > 0) {
            s.xc[0].nlevee = s.xc[0].maxarea = 1;
            s.xc[0].levee_1 = from;
            s.xc[0].levee_2 = to;
        }
        kavu::VegLibrary& L = library({veg_kind_type{}, veg_kind_type{}}, 10, 1);
        // A square around the points' map position (0, 0).
        L.ENpg = {kavu_test::rectangle(-1.0, -1.0, 1.0, 1.0, "Willow")};
        L.n_polygon = 1;
        kavu::viv_row row;
        row.code = "Willow";
        row.age[0] = c.age1;
        row.density[0] = c.density1;
        row.age[1] = c.age2;
        row.density[1] = c.density2;
        L.viv_entry = {row};
        L.n_viv = 1;
        L.lev_flag = c.lev;
        kavu::read_veg(L, s.model());
        for (int m = 1; m <= 2; ++m) {
            const Planted& w = c.kind[m - 1];
            for (int k = 1; k <= 10; ++k) {
                SCOPED_TRACE("kind " + std::to_string(m) + ", point " + std::to_string(k));
                const plant_type& p = kavu::plants_at(L, k, 1)[m - 1];
                const bool on_levee = c.lev == m && (k == 4 || k == 5);
                if (!on_levee &&
                    std::find(w.points.begin(), w.points.end(), k) == w.points.end()) {
                    EXPECT_EQ(p.dth_id, kavu::kNoPlant);
                    EXPECT_EQ(p.init_dth_id, kavu::kNoPlant);
                    EXPECT_EQ(p.crown_ele, w.crown_elsewhere);
                    continue;
                }
                EXPECT_EQ(p.dth_id, kLiving);
                EXPECT_EQ(p.init_dth_id, kLiving);
                EXPECT_EQ(p.crown_ele, 3.0);
                EXPECT_EQ(p.age, on_levee ? 1.0 : w.age);
                EXPECT_EQ(p.root_depth, on_levee ? 5.0 : 1.0);
                EXPECT_EQ(p.plant_height, on_levee ? 5.0 : 2.0);
                EXPECT_EQ(p.density, on_levee ? 1.0 : w.density);
            }
        }
    }
}

// The kinds each point of a section gets, as planted: a row per point, a
// column per kind (true where the kind is planted).
std::vector<std::vector<bool>> planted(kavu::VegLibrary& L, int np, int nk) {
    std::vector<std::vector<bool>> out;
    for (int k = 1; k <= np; ++k) {
        out.emplace_back();
        for (int m = 0; m < nk; ++m)
            out.back().push_back(kavu::plants_at(L, k, 1)[m].dth_id == kLiving);
    }
    return out;
}

// Two codes in one section: each code's points are numbered and counted
// over that code's own points alone, in the section's point order.  Ten
// points at stations 0 to 90; points 1 to 3 and 9 to 10 lie in "Willow"
// (map x 0), points 4 to 8 in "Mixed" (map x 10).  "Willow" plants willow
// at 0.5 on its 5 points: its points 1, 3 and 5 (NINT(2.5) = 3), section
// points 1, 3 and 10.  "Mixed" plants willow at 0.3 on its points 1 and 4
// (NINT(1.5) = 2) and poplar at 0.7 on all but those (NINT(5 - 3.5) = 2
// left empty): section points 4 and 7, and 5, 6 and 8.  Counted over all
// ten coded points, "Mixed" would plant willow at its points 1 and 5 and
// poplar at 2, 3 and 4.
TEST(VegSetUp, TwoCodesInASectionEachCountTheirOwnPoints) {
    Sections s(1, 10, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0});
    for (int k = 4; k <= 8; ++k) s.x[static_cast<std::size_t>(k - 1)] = 10.0;
    kavu::VegLibrary& L = library({veg_kind_type{}, veg_kind_type{}}, 10, 1);
    L.ENpg = {kavu_test::rectangle(-1.0, -1.0, 1.0, 1.0, "Willow"),
              kavu_test::rectangle(9.0, -1.0, 11.0, 1.0, "Mixed")};
    L.n_polygon = 2;
    kavu::viv_row willow, mixed;
    willow.code = "Willow";
    willow.age[0] = 1.0;
    willow.density[0] = 0.5;
    mixed.code = "Mixed";
    mixed.age = {1.0, 4.0};
    mixed.density = {0.3, 0.7};
    L.viv_entry = {willow, mixed};
    L.n_viv = 2;
    kavu::read_veg(L, s.model());
    const bool W = true, o = false;
    const std::vector<std::vector<bool>> expected = {
        {W, o}, {o, o}, {W, o},                   // "Willow" 1 to 3
        {W, o}, {o, W}, {o, W}, {W, o}, {o, W},   // "Mixed" 1 to 5
        {o, o}, {W, o}};                          // "Willow" 4 and 5
    EXPECT_EQ(planted(L, 10, 2), expected);
}

// A density above 0.99 plants every point of a code, however many: on 100
// points at 0.995 the spreading rule would leave NINT(0.5) = 1 point empty.
// At 0.99 the rule holds and leaves point 1 empty.
TEST(VegSetUp, ADensityAboveNinetyNineHundredthsPlantsEveryOneOfAHundredPoints) {
    for (auto [density, first_planted, kept] :
         {std::tuple{0.995, true, 0.995}, std::tuple{0.99, false, 1.0}}) {
        SCOPED_TRACE(density);
        std::vector<double> stations;
        for (int k = 0; k < 100; ++k) stations.push_back(k);
        Sections s(1, 100, stations);
        kavu::VegLibrary& L = library({veg_kind_type{}}, 100, 1);
        L.ENpg = {kavu_test::rectangle(-1.0, -1.0, 1.0, 1.0, "Willow")};
        L.n_polygon = 1;
        kavu::viv_row row;
        row.code = "Willow";
        row.age[0] = 3.0;
        row.density[0] = density;
        L.viv_entry = {row};
        L.n_viv = 1;
        kavu::read_veg(L, s.model());
        std::vector<std::vector<bool>> expected(100, {true});
        expected[0] = {first_planted};
        EXPECT_EQ(planted(L, 100, 1), expected);
        EXPECT_EQ(kavu::plants_at(L, 2, 1)[0].density, kept);
    }
}

TEST(VegSetUp, StartingSizesSumTheMonthlyRatesOfTheWholeYears) {
    veg_kind_type k;
    k.growth_method = 1;
    constant_rate(k.gst_table, 0.0, 0.01);  // 12 * 30.4375 * 0.01 = 3.6525 a year
    constant_rate(k.grt_table, 0.0, 0.01);
    constant_rate(k.gcp_table, 0.0, 0.01);
    k.gsm_r1 = 10.0;
    k.grs_r2 = 5.0;
    k.gcm_r1 = 1.0;
    const std::vector<veg_kind_type> kinds{k};
    for (auto [age, height, root, canopy] :
         {std::tuple{2.5, 7.305, 5.0, 1.0}, std::tuple{0.7, 0.0, 0.0, 0.0}}) {
        plant_type p = living(age);
        kavu::init_veg_points(kinds, &p);
        EXPECT_NEAR(p.plant_height, height, 1e-12) << age;
        EXPECT_NEAR(p.root_depth, root, 1e-12) << age;
        EXPECT_NEAR(p.canopy_radius, canopy, 1e-12) << age;
    }
}

// The starting sizes of old plants: every whole year below the age at the
// tables' rates of its start, rates interpolated between rows and held
// before the first and beyond the last, as a year-by-year sum gives them,
// up to an age of 5000 years.
TEST(VegSetUp, StartingSizesOfOldPlantsSumTheYearsBetweenAndBeyondTheRows) {
    veg_kind_type k;
    k.growth_method = 1;
    // Height: five rows at whole and fractional ages, two of the same age,
    // rates that rise, fall and vary by month; root: rows starting at a
    // fractional age; canopy: one row.
    const double height_rows[][3] = {{1.5, 0.02, 0.01},     {4.0, 0.05, 0.0},
                                     {4.0, 0.01, 0.03},     {12.6, 0.004, 0.008},
                                     {30.25, 0.002, 0.004}};
    k.gst_table.rows = 5;
    for (int r = 1; r <= 5; ++r) {
        k.gst_table(r, 1) = height_rows[r - 1][0];
        for (int c = 2; c <= 13; ++c)
            k.gst_table(r, c) = c % 2 == 0 ? height_rows[r - 1][1] : height_rows[r - 1][2];
    }
    k.grt_table.rows = 2;
    for (int c = 1; c <= 13; ++c) {
        k.grt_table(1, c) = c == 1 ? 0.4 : 0.001 * c;
        k.grt_table(2, c) = c == 1 ? 2600.7 : 0.0005 * c;
    }
    constant_rate(k.gcp_table, 0.0, 0.003);
    k.gsm_r1 = k.grs_r2 = k.gcm_r1 = 1e15;
    const std::vector<veg_kind_type> kinds{k};

    auto year_by_year = [](const auto& t, double age) {
        double sum = 0.0;
        for (int y = 0; y < static_cast<int>(age); ++y)
            for (int c = 1; c <= 12; ++c) sum += 30.4375 * kavu::table_at(t, c + 1, y);
        return sum;
    };
    for (double age : {0.0, 0.9, 1.0, 2.0, 3.7, 4.0, 5.5, 12.0, 13.0, 14.0, 30.0, 31.0, 100.2,
                        2600.0, 2601.0, 5000.0}) {
        SCOPED_TRACE(age);
        plant_type p = living(age);
        kavu::init_veg_points(kinds, &p);
        const double height = year_by_year(k.gst_table, age);
        const double root = year_by_year(k.grt_table, age);
        const double canopy = year_by_year(k.gcp_table, age);
        EXPECT_NEAR(p.plant_height, height, 1e-12 * std::max(1.0, height));
        EXPECT_NEAR(p.root_depth, root, 1e-12 * std::max(1.0, root));
        EXPECT_NEAR(p.canopy_radius, canopy, 1e-12 * std::max(1.0, canopy));
    }
}

TEST(VegEstablishment, DegreeDaysOpenTheWindowAfterTheThresholdIsPassed) {
    veg_kind_type k;
    k.release_day_method = 1;
    k.dd_par = {100.0, 5.0, 20.0};
    for (bool si : {true, false}) {
        kavu::VegLibrary& L = library({k}, 1, 1);
        L.n_temp = 1;
        L.temp_time = {0.0};
        L.temp_value = {si ? 15.0 : 59.0};
        int opened = 0;
        for (int u = 1; u <= 12 && opened == 0; ++u) {
            kavu::degree_days(L, si, 1.0, 149 + u, 24.0 * u);
            if (L.veg_kind[0].window_end[0] != 0) opened = u;
        }
        EXPECT_EQ(opened, 11) << si;
        EXPECT_EQ(L.veg_kind[0].window_start[0], 160);
        EXPECT_EQ(L.veg_kind[0].window_end[0], 180);
    }
    // Opened on day 360 the window runs to day 15 of the next year.
    kavu::VegLibrary& L = library({k}, 1, 1);
    L.n_temp = 1;
    L.temp_time = {0.0};
    L.temp_value = {1000.0};
    kavu::degree_days(L, true, 1.0, 360, 0.0);
    EXPECT_EQ(L.veg_kind[0].window_start[0], 360);
    EXPECT_EQ(L.veg_kind[0].window_end[0], 15);
    EXPECT_TRUE(kavu::in_date_window(200, L.veg_kind[0]));
}

TEST(VegEstablishment, SeedDistanceRestartsAtEachRiverAndSpreadSparesLivingPlants) {
    veg_kind_type k;
    k.germ_method = 2;
    k.mpw_par = {100.0, 50.0, 1e20};
    k.mel_r1 = 10.0;
    Sections s(2, 2, {0.0, 1.0});
    s.xc[0].len_ch = 1000.0;
    kavu::VegLibrary& L = library({k}, 2, 2);
    // Point 1 of section 2 spreads over point 2, which holds an older plant.
    plant_type* p = kavu::plants_at(L, 1, 2);
    *p = living(1.0);
    p->spread_width = 100.0;
    *kavu::plants_at(L, 2, 2) = living(3.0);
    kavu::establish_veg(L, s.model(), 1.0, 100);
    EXPECT_EQ(L.seed_distance[1], 0.0);
    EXPECT_EQ(kavu::plants_at(L, 2, 2)->age, 3.0);

    // In one river the distance grows by the reach length.
    Sections one(2, 2, {0.0, 1.0}, true);
    one.xc[0].len_ch = 1000.0;
    kavu::VegLibrary& L1 = library({k}, 2, 2);
    kavu::establish_veg(L1, one.model(), 1.0, 100);
    EXPECT_EQ(L1.seed_distance[1], 1000.0);
}

TEST(VegGrowth, AYearOfDaysAgesBySomeYearAndReadsTheRatesAtTheNewAge) {
    veg_kind_type k;
    k.growth_method = 1;
    k.gsm_r1 = 100.0;
    constant_rate(k.gst_table, 0.0, 0.0);
    constant_rate(k.gst_table, 1.0, 0.002);
    kavu::VegLibrary& L = library({k}, 1, 1);
    plant_type p = living(0.0);
    kavu::grow_vegP(L, 365.25, 6, &p, 0.0);
    EXPECT_EQ(p.age, 1.0);
    EXPECT_NEAR(p.plant_height, 0.002 * 365.25, 1e-12);
}

TEST(VegMortality, DryingKillsOnTheThirdStressedDay) {
    veg_kind_type k;
    k.dry_method = 2;
    k.dry_month.fill(true);
    k.ywt_table.rows = 1;
    k.ywt_x[0] = 0.0;
    k.ywt_table(1, 1) = 1.0;  // stress 1 a day in zone 1
    Sections s(1, 1, {0.0});
    s.z_cap[0] = 0.0;  // roots above the fringe
    kavu::VegLibrary& L = library({k}, 1, 1);
    plant_type& p = *kavu::plants_at(L, 1, 1);
    p = living(1.0);
    p.crown_ele = 1.0;
    for (int day = 1; day <= 2; ++day) {
        kavu::kill_veg(L, s.model(), 1.0, 6);
        EXPECT_EQ(p.dth_id, kLiving) << day;
    }
    kavu::kill_veg(L, s.model(), 1.0, 6);
    EXPECT_EQ(p.dth_id, 4);

    // Over no time a falling level brings no stress.
    kavu::VegLibrary& L0 = library({k}, 1, 1);
    plant_type& q = *kavu::plants_at(L0, 1, 1);
    q = living(1.0);
    kavu::kill_veg(L0, s.model(), 1.0, 6);
    q.dry_stress = 0.0;
    s.z_gw[0] = 0.5;
    kavu::kill_veg(L0, s.model(), 0.0, 6);
    EXPECT_EQ(q.dth_id, kLiving);
    EXPECT_EQ(q.dry_stress, 0.0);
}

TEST(VegRoughness, ZoneMeanWeightsThePointsByTheirWidths) {
    veg_kind_type k;
    k.rough_method = 1;
    k.ram_table.rows = 3;
    for (int r = 1; r <= 3; ++r) k.ram_table(r, 1) = r;
    k.ram_table(1, 2) = 0.03;
    k.ram_table(2, 2) = 0.05;
    k.ram_table(3, 2) = 0.08;
    // Points at stations 0, 10 and 30 with plants aged 1, 2 and 3.  The end
    // points of a zone stand for half the distance to their one neighbour
    // in it; a zone of one point takes its n.
    const struct {
        const char* what;
        double second_zone;
        std::vector<double> n;
    } cases[] = {
        {"one zone: 5, 15 and 10 m; a second beyond the last point has no start point", 100.0,
         std::vector<double>(3, (0.03 * 5 + 0.05 * 15 + 0.08 * 10) / 30.0)},
        {"the second zone the last point alone", 30.0, {0.04, 0.04, 0.08}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sections s(1, 3, {0.0, 10.0, 30.0});
        s.num_rr[0] = 2;
        s.loc_rr[1] = c.second_zone;
        kavu::VegLibrary& L = library({k}, 3, 1);
        for (int pt = 1; pt <= 3; ++pt) *kavu::plants_at(L, pt, 1) = living(pt);
        kavu::manning_veg(L, s.model());
        for (std::size_t pt = 0; pt < 3; ++pt) EXPECT_NEAR(s.rr[pt], c.n[pt], 1e-15) << pt;
    }
}

// A point without a living plant takes from every kind its RAM value at
// age 0 (0.01 for a kind without roughness, RMT 0) and keeps the largest; a
// plant that dies in the update counts at age 0 as well.  The zone mean
// then replaces the input n (0.045) at every point of the zone.  One zone
// over points at stations 0, 10 and 30; kind 1's plant at the middle point,
// aged 5 (RAM 0.09), dies of scour before the roughness step.
TEST(VegRoughness, ABarePointTakesTheLargestRoughnessAtAgeZero) {
    const auto kind = [](double n0) {  // n0 < 0: no roughness
        veg_kind_type k;
        if (n0 < 0.0) return k;
        k.rough_method = 1;
        k.ram_table.rows = 2;
        k.ram_table(1, 1) = 0.0;
        k.ram_table(1, 2) = n0;
        k.ram_table(2, 1) = 5.0;
        k.ram_table(2, 2) = 0.09;
        return k;
    };
    struct Case {
        const char* what;
        std::vector<double> n0;  // of each kind
        double n;
    };
    const Case cases[] = {
        {"the second kind's is larger", {0.02, 0.034}, 0.034},
        {"the first kind's is larger", {0.034, 0.02}, 0.034},
        {"a kind without roughness gives 0.01", {0.005, -1.0}, 0.01},
        {"of three kinds the middle one's", {0.02, 0.05, -1.0}, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<veg_kind_type> kinds;
        for (double n0 : c.n0) kinds.push_back(kind(n0));
        kinds[0].scour_method = 1;
        kinds[0].svc_table.rows = 1;
        kinds[0].svc_table(1, 2) = 0.5;
        Sections s(1, 3, {0.0, 10.0, 30.0});
        s.num_rr[0] = 1;
        std::fill(s.rr.begin(), s.rr.end(), 0.045);
        std::fill(s.velk.begin(), s.velk.end(), 1.0);
        kavu::VegLibrary& L = library(kinds, 3, 1);
        *kavu::plants_at(L, 2, 1) = living(5.0);
        const kavu::Model M = s.model();
        kavu::kill_veg(L, M, 1.0, 6);
        ASSERT_EQ(kavu::plants_at(L, 2, 1)->dth_id, 1);
        kavu::manning_veg(L, M);
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(s.rr[static_cast<std::size_t>(k - 1)], c.n, 1e-9) << "point " << k;
    }
}

class VegResults : public kavu_test::KavuFiles {
protected:
    void open_outputs() {
        const char* names[] = {"veg_out.txt",     "veg_sum_out.dat", "veg_age_out.dat",
                               "veg_Ele_out.dat", "veg_Man_out.dat", "veg_GIS_out.dat"};
        for (int u = 0; u < 6; ++u)
            ASSERT_TRUE(kavu::lib().units.open(112 + u, names[u], zephra::UnitMode::write));
    }
    static double item(const std::string& line, int n) {  // n-th comma item, 0-based
        std::size_t pos = 0;
        for (int j = 0; j < n; ++j) pos = line.find(',', pos) + 1;
        return std::stod(line.substr(pos));
    }
};

TEST_F(VegResults, AreasHeadersZonesAndEveryKind) {
    veg_kind_type k;
    k.rough_method = 1;
    Sections s(1, 4, {0.0, 10.0, 30.0, 40.0});
    s.xc[0].lob_point = 2;
    s.xc[0].rob_point = 3;
    s.xc[0].cvlen_l = 100.0;
    s.xc[0].cvlen_ch = 200.0;
    s.xc[0].cvlen_r = 300.0;
    s.num_rr[0] = 1;
    s.sect_rr[0] = 0.045;
    s.plot_xs[0] = 1;
    kavu::VegLibrary& L = library({k}, 4, 1);
    L.dt_veg_out = 1.0;
    L.l_roughness = true;
    *kavu::plants_at(L, 1, 1) = living(0.5);  // area 500
    *kavu::plants_at(L, 4, 1) = living(0.5);  // area 1500
    kavu::plants_at(L, 2, 1)->dth_id = 1;     // scoured, area 3000
    open_outputs();
    kavu::Model M = s.model(0.0);
    M.nplot_xs = 1;
    kavu::output_veg(L, M);
    // A day later: no second header block.
    M.tt = 24.0;
    kavu::output_veg(L, M);
    L.units.close_all();

    const auto sum = zephra_test::read_lines(dir_ / "veg_sum_out.dat");
    ASSERT_EQ(sum.size(), 24u + 2u);
    EXPECT_EQ(sum[25].substr(0, 13), " 0.240000E+02");
    EXPECT_DOUBLE_EQ(item(sum[25], 3), 8000.0);  // total area
    EXPECT_DOUBLE_EQ(item(sum[25], 4), 2000.0);  // vegetated
    EXPECT_DOUBLE_EQ(item(sum[25], 5), 3000.0);  // scoured

    // Before the zones are mapped the zone block holds the input roughness.
    const auto man = zephra_test::read_lines(dir_ / "veg_Man_out.dat");
    ASSERT_EQ(man.size(), 3u + 2u * 3u);
    EXPECT_EQ(man[5], "         1    0.0000    0.0450");

    // The one kind has its columns.
    const auto gis = zephra_test::read_lines(dir_ / "veg_GIS_out.dat");
    EXPECT_NE(gis[0].find(",veg 1"), std::string::npos) << gis[0];
    EXPECT_NE(gis[1].find("LIVE"), std::string::npos) << gis[1];
    const auto ele = zephra_test::read_lines(dir_ / "veg_Ele_out.dat");
    EXPECT_NE(ele[13].find("age( 1)"), std::string::npos) << ele[13];
    EXPECT_EQ(ele.size(), 14u + 8u);
}

// veg_age_out.dat sums the areas of the living plants by age class: a
// plant aged 9.5 counts in a5to10 alone, beside one aged exactly 5 (the
// class's lower end); one aged exactly 10 counts in a10to20, and the classes
// add up to the vegetated area.  Points at stations 0, 2, 6, 14, 30, 62 of
// a channel 10 long have the widths 1, 3, 6, 12, 24, 16 and the areas 10,
// 30, 60, 120, 240, 160.
TEST_F(VegResults, EachPlantCountsOnceInTheAgeClassOfItsYears) {
    Sections s(1, 6, {0.0, 2.0, 6.0, 14.0, 30.0, 62.0});
    s.xc[0].lob_point = 1;
    s.xc[0].rob_point = 6;
    s.xc[0].cvlen_ch = 10.0;
    kavu::VegLibrary& L = library({veg_kind_type{}}, 6, 1);
    const double ages[] = {0.5, 4.99, 9.5, 10.0, 5.0, 31.0};
    for (int k = 1; k <= 6; ++k) *kavu::plants_at(L, k, 1) = living(ages[k - 1]);
    open_outputs();
    kavu::output_veg(L, s.model(0.0));
    L.units.close_all();

    const auto age = zephra_test::read_lines(dir_ / "veg_age_out.dat");
    ASSERT_EQ(age.size(), 13u + 1u + 1u);
    EXPECT_EQ(age[13],
              "        time,m_veg, i_xc,       a0to1,       a1to2,       a2to3,       a3to4,"
              "       a4to5,      a5to10,     a10to20,     a20to30,         a30,         aAll");
    // time, kind, section, then a0to1 .. a30 and aAll
    const std::vector<double> want{0.0,  1.0,   1.0, 10.0, 0.0,   0.0,
                                   0.0,  30.0,  300.0, 120.0, 0.0, 160.0, 620.0};
    double classes = 0.0;
    for (int n = 0; n < 13; ++n) {
        EXPECT_EQ(item(age[14], n), want[static_cast<std::size_t>(n)]) << "item " << n;
        if (n >= 3 && n <= 11) classes += item(age[14], n);
    }
    EXPECT_EQ(classes, item(age[14], 12));
}

TEST_F(VegResults, AFailedWriteIsReported) {
    Sections s(1, 2, {0.0, 1.0});
    kavu::VegLibrary& L = library({veg_kind_type{}}, 2, 1);
    open_outputs();
    ASSERT_TRUE(L.units.open(113, "/dev/full", zephra::UnitMode::write));
    const auto r = kavu_test::call_lib([&] { kavu::output_veg(L, s.model()); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.tag, "output_veg");
    EXPECT_NE(r.text.find("veg_sum_out.dat"), std::string::npos) << r.text;
}

}  // namespace
