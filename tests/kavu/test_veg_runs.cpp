// The library as the program drives it in a run: what the program hands
// it at every step, seen in the vegetation files the run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/run_util.hpp"
#include "kavu_files.hpp"

namespace {

namespace fs = std::filesystem;

// Scour tests every plant of a section against the section's mean
// velocity, which the program gives every point of the section, wet or
// dry.  The normal-depth case (tests/cases/steady_normal_depth) carries 50
// m3/s at its normal depth of 1.687 m in a trapezoid 20 m wide at the bed
// with sides of 1 in 1: 36.58 m2, 1.367 m/s.  The points at its banks stand
// 2.3 m above the water.  Every point carries a plant whose critical
// velocity (SVC) lies just below or just above that velocity.  The
// vegetation updates at the steps starting at 1 h and 2 h; veg_out.txt
// shows the plants after the first.
TEST(VegetationRun, ScourTakesTheSectionsVelocityAtDryPointsToo) {
    struct Case {
        const char* critical;
        int state;
    };
    const Case cases[] = {{"1.30", 1}, {"1.45", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.critical);
        const fs::path dir = zephra_test::stage_case(
            "steady_normal_depth", "veg_scour",
            {{"YSL 1 0 0.0001 0.6 1.0 1 1 1", "YSL 1 0 0.0001 0.6 1.0 1 1 1\nVEG 1"},
             {"YTM 2.0 0 0.0 0.0 1 2026 1 1 0.0", "YTM 3.0 0 0.0 0.0 1 2026 1 1 0.0"},
             {"U02 2.0 50.0", "U02 3.0 50.0"},
             {"D01 2.0 101.6867", "D01 3.0 101.6867"}});
        for (const char* f : {"polyz.shp", "polyz.dbf"})
            fs::copy_file(kavu_test::fixture_dir() / f, dir / f);
        kavu_test::write_text(dir / "groundwater.txt",
                              "GMT 1\nGH2\nGH2 0\nGHC 1 10 10 0.3 0.1 2 0.5\nEND\n");
        // Every polygon's code plants the one kind at age 1.
        kavu_test::write_text(dir / "vegetation.txt",
                              "VPM 0.02 0.02\nVNM 1 1\nVIN polyz.shp\nVIT vegcode\n"
                              "VIV Willow 1 1\nVIV Poplar 1 1\nVIV Grass 1 1\n"
                              "MMT 0\nGMT 0\nRMT 0\nCMT 0\nSMT 1\nSID 1\nSVC 0 " +
                                  std::string(c.critical) +
                                  "\nBMT 0\nDMT 0\nYMT 0\nIMT 0\nAMT 0\nEND\n");
        zephra_test::expect_clean_end(dir, zephra_test::run_zephra(dir, "-e case.dat"));

        const kavu_test::PlantFile f(dir / "veg_out.txt");
        int dry = 0;
        for (int i = 1; i <= 11; ++i) {
            ASSERT_EQ(f.points(1, i), 4u) << "section " << i;
            for (int k = 1; k <= 4; ++k) {
                const kavu_test::PlantRecord& p = f.at(1, i, k);
                EXPECT_EQ(p.tt, 2.0);
                EXPECT_EQ(p.dth_id, c.state) << "section " << i << ", point " << k;
                if (p.ele > p.gw_ele + 2.0) ++dry;
            }
        }
        EXPECT_EQ(dry, 2 * 11) << "both banks of every section stand above the water";
        fs::remove_all(dir);
    }
}

}  // namespace
