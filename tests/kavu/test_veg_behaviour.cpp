// Establishment, root growth, drying, drowning and the zone roughness as a
// user meets them: the entry called as the program calls it, once a model
// day, on small reaches whose bed and water table the test sets point by
// point; the plants read back from veg_out.txt, the roughness from the
// returned rr and veg_Man_out.dat.  Expected values are worked by hand in
// the comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "kavu.h"
#include "kavu_files.hpp"
#include "veg_inputs.hpp"

namespace {

using kavu_test::PlantFile;
using kavu_test::Reach;

constexpr int kLive = -1, kNone = 999;

// Map points of the shapefile fixture's polygons: inside "Willow" (the unit
// square at the origin), inside "Poplar" (the 4 x 4 square around it, with
// a hole from 1 to 2) and, outside every polygon, nearest to the centre of
// "Grass" (the unit square from x = 2 to 3).
struct MapPoint {
    double x, y;
};
constexpr MapPoint kWillow{0.5, 0.5}, kPoplar{3.5, 3.5}, kGrass{2.5, -1.0};

// One kind whose methods are all 0 but those given (each the records from
// its method line on).
struct Kind {
    std::string germ = "MMT 0\n";
    std::string growth = "GMT 0\n";
    std::string rough = "RMT 0\n";
    std::string scour = "SMT 0\n";
    std::string drown = "DMT 0\n";
    std::string dry = "YMT 0\n";
    std::string text() const {
        return germ + growth + rough + "CMT 0\n" + scour + "BMT 0\n" + drown + dry +
               "IMT 0\nAMT 0\n";
    }
};

class VegBehaviour : public kavu_test::KavuFiles {
protected:
    // vegetation.txt with daily updates and daily writes (or the update
    // and write intervals vpm), the one kind and one groundwater zone, the
    // initial-vegetation rows viv (code, age, density).
    void write_vegetation(const std::string& viv, const Kind& kind,
                          const std::string& vpm = "1.0 1.0") {
        kavu_test::write_text(dir_ / "vegetation.txt",
                              "VPM " + vpm + "\nVNM 1 1\nVIN polyz.shp\nVIT vegcode\n" + viv +
                                  kind.text() + "END\n");
    }
    // The entry's call at the end of model day `day` (day 0: the set-up).
    static void step(Reach& m, int day) { step_at(m, 24.0 * day); }
    // The entry's call at model time tt (h).
    static void step_at(Reach& m, double tt) {
        ::testing::internal::CaptureStdout();
        m.call(tt);
        const std::string console = ::testing::internal::GetCapturedStdout();
        const char* tag = "";
        const char* text = "";
        ASSERT_EQ(KAVU_LAST_ERROR(&tag, &text), 0) << tag << ": " << text << "\n" << console;
    }
    // The plants as written at the latest write.  From the second update on
    // each daily call writes the state of its own update; the call of day 1
    // writes before its update, as every call before the first update does,
    // so the state after day 1 is never written.
    PlantFile plants() const { return PlantFile(dir_ / "veg_out.txt"); }

    static std::vector<int> states(const PlantFile& f, int i, int npt) {
        std::vector<int> s;
        EXPECT_EQ(f.points(1, i), static_cast<std::size_t>(npt));
        for (int k = 1; k <= npt; ++k) s.push_back(f.at(1, i, k).dth_id);
        return s;
    }
};

// Seed is released from day 6 of the year (the fifth daily update).  A
// point counts as wet when its bed lies at most 0.5 above the water table
// (MPR item 3); it germinates when it was wet less than 4 - 1 = 3 days ago
// (items 1 and 2) and the water stands less than 0.25 above its bed
// (item 4).  The water table is at 2.0.
TEST_F(VegBehaviour, SeedlingsEstablishOnlyWithinTheDepthsToTheWaterTable) {
    write_vegetation("", Kind{.germ = "MMT 1\nMDY 6 366\nMPR 1 4 0.5 0.25\nMEL 0\n"});
    Reach m(1, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0}, 2.0);
    // Water 0.5 and 0.25 (the limit) above the bed, 0.125 above it, bed
    // 0.25 and 0.5 (the limit) and 0.625 above the table; points 7 and 8
    // stand 0.25 above it until the table under them falls to 1.0 (1.25
    // below their beds) on day 3 and on day 4.
    const std::vector<double> bed{1.5, 1.75, 1.875, 2.25, 2.5, 2.625, 2.25, 2.25};
    for (int k = 1; k <= 8; ++k) m.at(m.bottom, k, 1) = bed[static_cast<std::size_t>(k - 1)];
    step(m, 0);
    for (int day = 1; day <= 5; ++day) {
        if (day == 3) m.at(m.z_gw, 7, 1) = 1.0;
        if (day == 4) m.at(m.z_gw, 8, 1) = 1.0;
        step(m, day);
        if (day == 4) {
            EXPECT_EQ(states(plants(), 1, 8), std::vector<int>(8, kNone)) << "before the window";
        }
    }
    // On day 5 point 7 was dry for 3 days (1 + 3 is not below 4), point 8
    // for 2.
    const PlantFile f = plants();
    EXPECT_EQ(states(f, 1, 8),
              (std::vector<int>{kNone, kNone, kLive, kLive, kLive, kNone, kNone, kLive}));
    EXPECT_EQ(f.at(1, 1, 3).crown_ele, 1.875);  // a seedling's crown is its bed
    EXPECT_EQ(f.at(1, 1, 3).tt, 120.0);
}

// A seed window's first and last days both count.  MDY 4 6 releases seed
// on days 4 to 6 of the year, the updates of model days 3 to 5.  With MPR
// 1 2 a point germinates only on the day it is wet (1 + days since wet
// below 2): each point is wet on one day alone, the water table rising for
// that day from 1.25 to 0.25 below its bed.
TEST_F(VegBehaviour, SeedlingsEstablishOnBothEndDaysOfAReleaseWindow) {
    write_vegetation("", Kind{.germ = "MMT 1\nMDY 4 6\nMPR 1 2 0.5 0.25\nMEL 0\n"});
    struct Point {
        int wet_day;  // model day of the one update at which it is wet
        int state;    // after the update of day 6
        const char* what;
    };
    const Point points[] = {{2, kNone, "the day before the window"},
                            {3, kLive, "the window's first day"},
                            {5, kLive, "the window's last day"},
                            {6, kNone, "the day after the window"}};
    const int n = 4;
    Reach m(1, {0.0, 10.0, 20.0, 30.0}, 1.0);
    for (int k = 1; k <= n; ++k) m.at(m.bottom, k, 1) = 2.25;
    step(m, 0);
    for (int day = 1; day <= 6; ++day) {
        for (int k = 1; k <= n; ++k)
            m.at(m.z_gw, k, 1) = points[k - 1].wet_day == day ? 2.0 : 1.0;
        step(m, day);
    }
    const PlantFile f = plants();
    ASSERT_EQ(f.points(1, 1), static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(f.at(1, 1, k).dth_id, points[k - 1].state) << points[k - 1].what;
}

// An update takes the day of the year of its call, and a call that a sum
// of steps leaves just short of midnight takes the new day.  MDY 5 5
// releases seed on day 5 of the year alone, the update of model day 4 (at
// 96 h); the one point stands wet all along.  Called at whole days, or at
// the times that steps of 0.05 h (95.99999999999669 h at day 4) and 0.1 h
// (95.99999999999882 h) sum to, the seedling shows after the update of
// day 4.  Its day was taken from the call's time cut down to whole days:
// the short sums gave day 4 of the year, and the seedling came a day late.
TEST_F(VegBehaviour, AnUpdateShortOfMidnightByRoundingTakesTheNewDay) {
    write_vegetation("", Kind{.germ = "MMT 1\nMDY 5 5\nMPR 1 100 0.5 0.25\nMEL 0\n"});
    const auto summed = [](int k, double dt) {
        double t = 0.0;
        for (int i = 0; i < k; ++i) t += dt;
        return t;
    };
    for (const double dt : {24.0, 0.05, 0.1}) {
        SCOPED_TRACE("steps of " + std::to_string(dt) + " h");
        const auto at_day = [&](int day) {
            return summed(static_cast<int>(std::lround(24.0 * day / dt)), dt);
        };
        if (dt < 1.0) {
            ASSERT_LT(at_day(4), 96.0);  // what the fault needs: a sum short of it
        }
        Reach m(1, {0.0}, 2.0);
        m.at(m.bottom, 1, 1) = 2.25;
        step(m, 0);
        int first_live = 0;
        for (int day = 1; day <= 6 && first_live == 0; ++day) {
            step_at(m, at_day(day));
            if (day >= 2 && plants().at(1, 1, 1).dth_id == kLive) first_live = day;
        }
        EXPECT_EQ(first_live, 4);
    }
}

// The day of an update is its call's time plus an allowance of 1e-6 h,
// cut down to whole days: a call 1e-5 h short of midnight is still the
// day before, one that 960 steps of 0.05 h leave short of it
// (47.99999999999941 h) the new day.  MDY 3 3 releases seed on day 3 of
// the year alone (model day 2, from 48 h); the one point stands wet all
// along.  The update at the time given makes a seedling or not; the next,
// on day 5, makes none and writes what there is.
TEST_F(VegBehaviour, TheDaysAllowanceIsAMillionthOfAnHour) {
    write_vegetation("", Kind{.germ = "MMT 1\nMDY 3 3\nMPR 1 100 0.5 0.25\nMEL 0\n"});
    struct Case {
        const char* what;
        double tt;
        int state;
    };
    const Case cases[] = {
        {"0.1 h before midnight", 47.9, kNone},
        {"1e-5 h before midnight", 48.0 - 1e-5, kNone},
        {"960 steps of 0.05 h", 47.99999999999941, kLive},
        {"midnight", 48.0, kLive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reach m(1, {0.0}, 2.0);
        m.at(m.bottom, 1, 1) = 2.25;
        step(m, 0);
        step_at(m, c.tt);
        step(m, 4);
        EXPECT_EQ(plants().at(1, 1, 1).dth_id, c.state);
    }
}

// Seed released by degree days with an update every 5 days (VPM) and the
// program's calls every 2 days: the updates come at the calls of days 6,
// 12, 18, ... and each covers the 6 days since the one before.  At a
// constant 15 degrees over the base of 5 an update adds 10 x 6 = 60 degree
// days: 60 after day 6, 120 after day 12, past the threshold of 110, so the
// window opens at the update of day 12 (13 June 2000 from a start on 1
// June: day 165 of the year) and stays open 20 days, to day 185 of the year
// (model day 32).  Points 2 and 3 stand dry until the water table rises
// under them at the updates of day 24 (day 177 of the year, in the window)
// and day 36 (189, after it).
TEST_F(VegBehaviour, DegreeDaysCountTheDaysOfEachUpdate) {
    write_vegetation("", Kind{.germ = "MMT 1\nMDD 110 5 20\nMPR 1 100 0.5 0.25\nMEL 0\n"},
                     "5.0 1.0");
    kavu_test::write_text(dir_ / "temperature.txt", "TMP 0 15\nEND\n");
    Reach m(1, {0.0, 10.0, 20.0}, 2.0);
    m.julday = 2451545 + 152;  // 1 June 2000
    m.at(m.bottom, 1, 1) = 2.25;  // wet: within 0.5 above the table
    m.at(m.bottom, 2, 1) = m.at(m.bottom, 3, 1) = 3.0;
    step(m, 0);
    for (int day = 2; day <= 36; day += 2) {
        if (day == 24) m.at(m.z_gw, 2, 1) = 2.75;
        if (day == 36) m.at(m.z_gw, 3, 1) = 2.75;
        step(m, day);
        const PlantFile f = plants();
        if (day == 10) {
            EXPECT_EQ(states(f, 1, 3), std::vector<int>(3, kNone)) << "before the window";
        } else if (day == 12) {
            EXPECT_EQ(states(f, 1, 3), (std::vector<int>{kLive, kNone, kNone}));
            EXPECT_EQ(f.at(1, 1, 1).tt, 24.0 * 12);
        }
    }
    EXPECT_EQ(states(plants(), 1, 3), (std::vector<int>{kLive, kLive, kNone}));
}

// A temperature series shorter than the run holds its last value after its
// last time and its first value before its first time, and degree days go
// on gathering at those values.  Seed is released once more than 95 degree
// days over the base of 5 have gathered (MDD), and the one point, wet all
// along, germinates at the update that opens the window.  Updates are daily
// from 1 June 2000, each adding the temperature over the base at its call.
TEST_F(VegBehaviour, ATemperatureSeriesHoldsItsEndValuesBeyondItsTimes) {
    struct Case {
        const char* what;
        const char* series;
        int opens;  // model day of the update that opens the window
    };
    const Case cases[] = {
        // Days 1 to 3 add 3.33, 6.67 and 10 (5 to 15 over 72 h); then 15
        // held adds 10 a day: 90 after day 10, 100 after day 11.
        {"ends on day 3", "TMP 0 5\nTMP 72 15\nEND\n", 11},
        // 15 held before 240 h adds 10 a day: 90 after day 9, 100 after 10.
        {"starts on day 10", "TMP 240 15\nTMP 480 25\nEND\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kavu::reset_library();
        write_vegetation("", Kind{.germ = "MMT 1\nMDD 95 5 30\nMPR 1 100 0.5 0.25\nMEL 0\n"});
        kavu_test::write_text(dir_ / "temperature.txt", c.series);
        Reach m(1, {0.0}, 2.0);
        m.julday = 2451545 + 152;     // 1 June 2000
        m.at(m.bottom, 1, 1) = 2.25;  // wet: within 0.5 above the table
        step(m, 0);
        int opened = 0;
        for (int day = 1; day <= 20 && opened == 0; ++day) {
            step(m, day);
            if (day >= 2 && plants().at(1, 1, 1).dth_id == kLive) opened = day;
        }
        EXPECT_EQ(opened, c.opens);
    }
}

// A point inside a polygon whose code has no VIV row gets no plant, and so
// does a point outside every polygon whose nearest centre is that
// polygon's; the points of the other polygons are planted as if those
// points were not there.  The polygons of poly.shp: "tri", the triangle
// (0, 0), (0, 3), (3, 0), which has a row, and "sq", the unit square at
// (5, 5), which has none.  The four points in the triangle are planted at
// density 0.5: the first and third of them (points 1 and 5).
TEST_F(VegBehaviour, ACodeWithoutAnInitialVegetationRowLeavesItsPointsBare) {
    kavu_test::write_text(dir_ / "vegetation.txt",
                          "VPM 1.0 1.0\nVNM 1 1\nVIN poly.shp\nVIT CODE\nVIV tri 2.0 0.5\n" +
                              Kind{}.text() + "END\n");
    const MapPoint tri{0.5, 0.5}, sq{5.5, 5.5}, near_sq{7.0, 7.0};
    const MapPoint at[] = {tri, sq, tri, sq, tri, tri, near_sq};
    Reach m(1, {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0}, 2.0);
    for (int k = 1; k <= 7; ++k) {
        m.at(m.x_gis, k, 1) = at[k - 1].x;
        m.at(m.y_gis, k, 1) = at[k - 1].y;
        m.at(m.bottom, k, 1) = 3.0;
    }
    step(m, 0);  // the set-up writes the plants
    const PlantFile f = plants();
    EXPECT_EQ(states(f, 1, 7), (std::vector<int>{kLive, kNone, kNone, kNone, kLive, kNone, kNone}));
    EXPECT_EQ(f.at(1, 1, 1).age, 2.0);
    EXPECT_EQ(f.at(1, 1, 5).age, 2.0);
}

// Scour tests every plant against the section's mean velocity, which the
// program gives every point alike: a plant on ground the water never
// reaches dies of scour as a plant under water does.  The critical velocity
// is 1.0 at every age; a plant dies when it is below the velocity.  Beds
// stand 1.0 below the water (2.0), at it, and 1.0 and 3.0 above it, where
// the water table lies 1.5 below the bed.
TEST_F(VegBehaviour, ScourKillsOnDryGroundAsUnderWater) {
    write_vegetation("VIV Willow 1.0 1.0\n", Kind{.scour = "SMT 1\nSID 11\nSVC 0 1.0\n"});
    struct Case {
        double velocity;
        int state;
    };
    const Case cases[] = {{1.2, 11}, {1.0, kLive}, {0.8, kLive}};
    const double bed[] = {1.0, 2.0, 3.0, 5.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        kavu::reset_library();
        Reach m(1, {0.0, 10.0, 20.0, 30.0}, 2.0);
        for (int k = 1; k <= 4; ++k) {
            m.at(m.x_gis, k, 1) = kWillow.x;
            m.at(m.y_gis, k, 1) = kWillow.y;
            m.at(m.bottom, k, 1) = bed[k - 1];
            if (k >= 3) m.at(m.z_gw, k, 1) = m.at(m.z_cap, k, 1) = bed[k - 1] - 1.5;
        }
        std::fill(m.velk.begin(), m.velk.end(), c.velocity);
        for (int day = 0; day <= 2; ++day) step(m, day);
        EXPECT_EQ(states(plants(), 1, 4), std::vector<int>(4, c.state));
    }
}

// The areas of the result files give each point half the distance to its
// neighbours times the control length of its part of the section: the left
// overbank's left of the left bank point, the right overbank's right of the
// right bank point, the channel's from one bank point to the other.  Points
// at stations 0, 10, 20, 30, 40 with the banks at 10 and 30 have widths 5,
// 10, 10, 10, 5; the control lengths are 100 (left), 200 (channel) and 300
// (right).  Willow aged 1 stands on the points named, nothing elsewhere.
TEST_F(VegBehaviour, VegetatedAreasTakeTheControlLengthOfTheirBank) {
    write_vegetation("VIV Willow 1.0 1.0\n", Kind{});
    struct Case {
        std::vector<int> planted;
        double area;
        const char* what;
    };
    const Case cases[] = {{{1}, 500.0, "left overbank"},
                          {{5}, 1500.0, "right overbank"},
                          {{1, 2}, 500.0 + 2000.0, "left overbank and left bank point"},
                          {{4, 5}, 2000.0 + 1500.0, "right bank point and right overbank"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reach m(1, {0.0, 10.0, 20.0, 30.0, 40.0}, 2.0);
        kavu_cross_section& x = m.xc[0];
        x.lob_point = 2;
        x.rob_point = 4;
        x.cvlen_l = 100.0;
        x.cvlen_ch = 200.0;
        x.cvlen_r = 300.0;
        for (int k = 1; k <= 5; ++k) {
            const bool planted =
                std::find(c.planted.begin(), c.planted.end(), k) != c.planted.end();
            m.at(m.x_gis, k, 1) = planted ? kWillow.x : kGrass.x;
            m.at(m.y_gis, k, 1) = planted ? kWillow.y : kGrass.y;
            m.at(m.bottom, k, 1) = 3.0;
        }
        step(m, 0);  // the set-up writes the areas

        // The last line of each file: time, kind, section, then the areas,
        // each item followed by a comma.
        const auto comma_items = [](const std::string& line) {
            std::vector<double> v;
            for (std::size_t pos = 0, comma; (comma = line.find(',', pos)) != std::string::npos;
                 pos = comma + 1)
                v.push_back(std::stod(line.substr(pos, comma - pos)));
            return v;
        };
        const auto sum = comma_items(zephra_test::read_lines(dir_ / "veg_sum_out.dat").back());
        ASSERT_GE(sum.size(), 5u);
        EXPECT_EQ(sum[3], 40.0 * 200.0) << "the section's area: its width times the channel's";
        EXPECT_EQ(sum[4], c.area) << "veg_area";
        const auto age = comma_items(zephra_test::read_lines(dir_ / "veg_age_out.dat").back());
        ASSERT_EQ(age.size(), 13u);
        EXPECT_EQ(age[4], c.area) << "aged 1 to 2";
        EXPECT_EQ(age[12], c.area) << "aAll";
    }
}

// Roots grow 0.125 a day while their tip stands more than 0.25 above the
// water table (GRS item 1), to at most 2.0 (item 2).  Planted at age 0.5
// the plants start without roots, their crowns at their beds.
TEST_F(VegBehaviour, RootsGrowDownToJustBelowTheWaterTable) {
    const std::string zero = " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    const std::string growth = "GMT 1\nGST" + zero + "GSM 10\nGCP" + zero +
                               "GCM 1\nGRT 0 0.125 0.125 0.125 0.125 0.125 0.125 0.125 0.125 "
                               "0.125 0.125 0.125 0.125\nGRS 0.25 2.0\n";
    write_vegetation("VIV Willow 0.5 1.0\n", Kind{.growth = growth});
    Reach m(1, {0.0, 10.0, 20.0}, 2.0);
    for (int k = 1; k <= 3; ++k) m.at(m.x_gis, k, 1) = 0.25 * k;
    m.at(m.y_gis, 1, 1) = m.at(m.y_gis, 2, 1) = m.at(m.y_gis, 3, 1) = 0.5;
    m.at(m.bottom, 1, 1) = 3.0;
    m.at(m.bottom, 2, 1) = 2.0;
    m.at(m.bottom, 3, 1) = 3.0;
    step(m, 0);
    for (int day = 1; day <= 24; ++day) {
        if (day == 5) m.at(m.z_gw, 3, 1) = 2.5;  // the table rises under point 3
        if (day == 13) m.at(m.z_gw, 1, 1) = m.at(m.z_gw, 2, 1) = 1.0;  // and falls under 1, 2
        step(m, day);
        if (day == 12) {
            // Tips stop at 2.0 - 0.25 = 1.75: point 1 after 10 days (root
            // 3.0 - 1.75), point 2 after 2 (2.0 - 1.75); point 3 had 0.5 by
            // day 4, then stops at 2.5 - 0.25 = 2.25 after two more days.
            const PlantFile f = plants();
            EXPECT_NEAR(f.at(1, 1, 1).root_depth, 1.25, 1e-9);
            EXPECT_NEAR(f.at(1, 1, 2).root_depth, 0.25, 1e-9);
            EXPECT_NEAR(f.at(1, 1, 3).root_depth, 0.75, 1e-9);
        }
    }
    // With the table at 1.0 the tips may reach 0.75: point 2 gets there
    // (root 1.25) after 8 more days; point 1 is held at 2.0 on day 18.
    const PlantFile f = plants();
    EXPECT_NEAR(f.at(1, 1, 1).root_depth, 2.0, 1e-9);
    EXPECT_NEAR(f.at(1, 1, 2).root_depth, 1.25, 1e-9);
    EXPECT_NEAR(f.at(1, 1, 3).root_depth, 0.75, 1e-9);
    EXPECT_EQ(f.at(1, 1, 1).crown_ele, 3.0);
}

// Drying stress by the rate at which the water table falls (YWT: rate,
// stress a day in zone 1), between rows: a fall of 0.125 a day gives 0.25 a
// day.  The first update sees no fall; the stress passes 0.6 on the fourth
// update (0.75), from then on each stressed day counts, and the plant dies
// when more than 2 have: on the sixth update.  The rising table (rate
// -0.125, stress -0.25) never kills.
TEST_F(VegBehaviour, AFallingWaterTableDriesPlantsOutAndARisingOneDoesNot) {
    write_vegetation("VIV Willow 1.0 1.0\n",
                     Kind{.dry = "YMT 2\nYID 14\nYWT -0.25 -1.0\nYWT 0 0\nYWT 0.5 1.0\n"
                                 "YMN T T T T T T T T T T T T\n"});
    Reach m(1, {0.0, 10.0}, 5.0);
    m.at(m.x_gis, 1, 1) = 0.25;
    m.at(m.x_gis, 2, 1) = 0.75;
    for (int k = 1; k <= 2; ++k) {
        m.at(m.y_gis, k, 1) = 0.5;
        m.at(m.bottom, k, 1) = 5.0;  // crowns and root tips at 5.0
    }
    const auto levels = [&](int day) {
        m.at(m.z_gw, 1, 1) = 4.0 - 0.125 * (day - 1);
        m.at(m.z_gw, 2, 1) = 3.0 + 0.125 * (day - 1);
        for (int k = 1; k <= 2; ++k) m.at(m.z_cap, k, 1) = m.at(m.z_gw, k, 1) + 0.5;
    };
    levels(0);
    step(m, 0);
    for (int day = 1; day <= 8; ++day) {
        levels(day);
        step(m, day);
        const PlantFile f = plants();
        if (day >= 2) {
            EXPECT_EQ(f.at(1, 1, 1).dth_id, day < 6 ? kLive : 14) << "day " << day;
        }
        EXPECT_EQ(f.at(1, 1, 2).dth_id, kLive) << "day " << day;
    }
}

// Drowning (DTM: age, days tolerated, height above the crown): plants of
// age 1 tolerate 4 days (between the rows), of age 3 6 days (the last
// row).  A day counts while the water stands above the crown plus 0.5 (the
// table's height, below the plants' height 1.0); a plant dies when more
// days than tolerated have counted in a row.
TEST_F(VegBehaviour, PlantsDrownAfterTheDaysTheDrowningTableGives) {
    write_vegetation("VIV Willow 1.0 1.0\nVIV Poplar 3.0 1.0\n",
                     Kind{.drown = "DMT 1\nDID 13\nDTM 0 2 0.5\nDTM 2 6 0.5\n"});
    Reach m(1, {0.0, 10.0, 20.0, 30.0}, 2.0);
    const MapPoint at[] = {kWillow, kPoplar, {0.25, 0.5}, {0.75, 0.5}};  // ages 1, 3, 1, 1
    for (int k = 1; k <= 4; ++k) {
        m.at(m.x_gis, k, 1) = at[k - 1].x;
        m.at(m.y_gis, k, 1) = at[k - 1].y;
        m.at(m.bottom, k, 1) = 1.0;  // crowns at 1.0
    }
    m.at(m.z_gw, 3, 1) = 1.5;  // at the limit: never counts
    step(m, 0);
    for (int day = 1; day <= 10; ++day) {
        // The water leaves point 4 for day 4: its count starts again.
        m.at(m.z_gw, 4, 1) = day == 4 ? 1.5 : 2.0;
        step(m, day);
        if (day < 2) continue;
        const std::vector<int> want{day < 5 ? kLive : 13, day < 7 ? kLive : 13, kLive,
                                    day < 9 ? kLive : 13};
        EXPECT_EQ(states(plants(), 1, 4), want) << "day " << day;
    }
}

// RAM: n 0.02 at age 0, 0.04 at age 1, 0.08 at age 3.  Points at stations
// 0, 10, 30 | 40, 60, 70 carry ages 1, 3, none | 3, none, 1, so n 0.04,
// 0.08, 0.02 | 0.08, 0.02, 0.04.  Zone 1 (from station 0) weights its points
// by 5, 15, 10, zone 2 (from 35) by 10, 15, 5: no weight reaches across the
// zone boundary.
TEST_F(VegBehaviour, EachZoneAveragesTheRoughnessOfItsOwnPoints) {
    write_vegetation("VIV Willow 1.0 1.0\nVIV Poplar 3.0 1.0\n",
                     Kind{.rough = "RMT 1\nRAM 0 0.02\nRAM 1 0.04\nRAM 3 0.08\n"});
    Reach m(1, {0.0, 10.0, 30.0, 40.0, 60.0, 70.0}, 2.0);
    // Grass has no initial-vegetation row: no plant.
    const MapPoint at[] = {kWillow, kPoplar, kGrass, kPoplar, kGrass, kWillow};
    for (int k = 1; k <= 6; ++k) {
        m.at(m.x_gis, k, 1) = at[k - 1].x;
        m.at(m.y_gis, k, 1) = at[k - 1].y;
        m.at(m.bottom, k, 1) = 3.0;
    }
    m.zone(1, 1, 0.0);
    m.zone(2, 1, 35.0);
    m.sect_rr[0] = m.sect_rr[1] = 0.03;
    step(m, 0);
    EXPECT_EQ(m.rr, std::vector<double>(6, 0.03)) << "no update yet";
    step(m, 1);
    const double zone1 = (0.04 * 5 + 0.08 * 15 + 0.02 * 10) / 30.0;  // 0.05333
    const double zone2 = (0.08 * 10 + 0.02 * 15 + 0.04 * 5) / 30.0;  // 0.04333
    for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(m.rr[static_cast<std::size_t>(k - 1)], k <= 3 ? zone1 : zone2, 1e-15) << k;
    step(m, 2);
    const auto man = zephra_test::read_lines(dir_ / "veg_Man_out.dat");
    // The initial block, then the writes of days 0, 1 (made before the
    // first update) and 2.
    ASSERT_EQ(man.size(), 3u + 3u * 3u);
    EXPECT_EQ(man[2], "         1    0.0000    0.0300   35.0000    0.0300");
    EXPECT_EQ(man[9], "tt=         48.00");
    EXPECT_EQ(man[11], "         1    0.0000    0.0533   35.0000    0.0433");
}

}  // namespace
