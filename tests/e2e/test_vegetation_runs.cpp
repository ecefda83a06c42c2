// Runs with the vegetation switch on: the groundwater file, the vegetation
// library's inputs and the shapefile pair are read and echoed, the run goes
// to its end with the vegetation result files written; bad files end the
// run through the error file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/binary_files.hpp"
#include "kavu/veg_inputs.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

const std::string kGroundwater = "GMT 1\nGH2\nGH2 0\nGHC 2 10 10 0.3 0.1 2 0.5\nEND\n";

// The normal-depth case with the vegetation switch on and the inputs of
// both models beside it.
fs::path stage(const std::string& name, const std::string& groundwater,
               const std::string& vegetation) {
    const auto dir = scratch_dir(name);
    const fs::path cases = fs::path(ZEPHRA_SOURCE_DIR) / "tests";
    {
        std::ofstream out(dir / "case.dat");
        for (const auto& line : read_lines(cases / "cases" / "steady_normal_depth" / "case.dat")) {
            out << line << "\n";
            if (line.rfind("YSL", 0) == 0) out << "VEG 1\n";
        }
    }
    for (const char* f : {"polyz.shp", "polyz.dbf", "poly.shp", "poly.dbf"})
        fs::copy_file(cases / "kavu" / "fixtures" / f, dir / f);
    std::ofstream(dir / "groundwater.txt") << groundwater;
    std::ofstream(dir / "vegetation.txt") << vegetation;
    std::ofstream(dir / "temperature.txt") << kavu_test::kTemperature;
    return dir;
}

TEST(VegetationRuns, InputsAreReadAndTheRunEndsNormally) {
    const auto dir = stage("veg_run", kGroundwater, kavu_test::kVegetation);
    const auto r = run_zephra(dir, "-e case.dat");
    EXPECT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos) << r.screen;
    for (const char* f : {"veg_out.txt", "veg_sum_out.dat", "veg_age_out.dat", "veg_Ele_out.dat",
                          "veg_Man_out.dat", "veg_GIS_out.dat"})
        EXPECT_FALSE(read_lines(dir / f).empty()) << f;

    const auto gw = read_lines(dir / "gw_err.dat");
    ASSERT_FALSE(gw.empty());
    bool row_echoed = false;
    for (const auto& l : gw) row_echoed |= l.find("GHC") != std::string::npos;
    EXPECT_TRUE(row_echoed);
    EXPECT_TRUE(fs::exists(dir / "gw_out.dat"));
    EXPECT_EQ(read_lines(dir / "veg_err.dat").front(), "      1   VPM       1.000      10.000");
    EXPECT_EQ(read_lines(dir / "temp_out.txt").back(), "TMP       24.00     12.00");
    fs::remove_all(dir);
}

// The example: plants establish and die over the season, and the zone
// roughness at the last write differs from the input roughness.
TEST(VegetationRuns, TheExampleChangesTheRoughness) {
    const auto dir = scratch_dir("veg_example");
    const fs::path ex = fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "vegetation";
    for (const char* f : {"case.dat", "groundwater.txt", "vegetation.txt", "temperature.txt",
                          "initveg.shp", "initveg.dbf"})
        fs::copy_file(ex / f, dir / f);
    const auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos);
    const auto man = read_lines(dir / "veg_Man_out.dat");
    ASSERT_GT(man.size(), 3u);
    // The last section at the last write against its input roughness.
    EXPECT_NE(man.back(), man[2 + 7]);

    // Some seedlings established and some plants died of a cause.
    double established = 0.0, killed = 0.0;
    for (const auto& l : read_lines(dir / "veg_sum_out.dat")) {
        if (l.empty() || l[0] == '#' || l.find("time,") != std::string::npos) continue;
        std::vector<double> v;
        std::size_t pos = 0;
        for (int j = 0; j < 10; ++j) {
            v.push_back(std::stod(l.substr(pos)));
            pos = l.find(',', pos) + 1;
        }
        established = std::max(established, v[4]);
        killed = std::max({killed, v[5], v[7], v[8], v[9]});
    }
    EXPECT_GT(established, 0.0);
    EXPECT_GT(killed, 0.0);
    fs::remove_all(dir);
}

// Floodplain trees live for centuries: the example with willows planted at
// 1,500 and 5,000 years runs to its normal end.
TEST(VegetationRuns, OldTreesAreAccepted) {
    const fs::path ex = fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "vegetation";
    for (const char* age : {"1500", "5000"}) {
        SCOPED_TRACE(age);
        const auto dir = scratch_dir(std::string("veg_old_trees_") + age);
        for (const char* f : {"case.dat", "groundwater.txt", "temperature.txt", "initveg.shp",
                              "initveg.dbf"})
            fs::copy_file(ex / f, dir / f);
        std::string veg = read_text(ex / "vegetation.txt");
        const std::string row = "VIV Willow 3.0 0.5 0.0 0.0";
        ASSERT_NE(veg.find(row), std::string::npos);
        veg.replace(veg.find(row), row.size(), std::string("VIV Willow ") + age + " 0.5 0.0 0.0");
        std::ofstream(dir / "vegetation.txt") << veg;
        expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
        fs::remove_all(dir);
    }
}

TEST(VegetationRuns, BadFilesEndTheRunThroughTheErrorFile) {
    struct Case {
        const char* name;
        std::string groundwater;
        std::string vegetation;
        std::string error_line;  // in the error file
    };
    std::string bad_veg = kavu_test::kVegetation;
    bad_veg.replace(bad_veg.find("MMT 1"), 5, "MMT 3");
    std::string no_shape = kavu_test::kVegetation;
    no_shape.replace(no_shape.find("polyz.shp"), 9, "other.shp");
    const Case cases[] = {
        {"method", kGroundwater, bad_veg,
         "ERROR in: read_vegData: No such germination simulation method at : MMT 3"},
        {"shapefile", kGroundwater, no_shape,
         "ERROR in: read_ENV: file other.shp does not exist or is being used by another "
         "program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = stage(std::string("veg_bad_") + c.name, c.groundwater, c.vegetation);
        const auto r = run_zephra(dir, "-e case.dat");
        EXPECT_NE(r.exit_status, 0);
        const auto err = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(err.size(), 2u);
        EXPECT_EQ(err[err.size() - 2], c.error_line) << r.screen;
        EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
        fs::remove_all(dir);
    }

    // A groundwater syntax error: the reader's report, a non-zero exit.
    const auto dir = stage("veg_bad_gw", "GMT 1\nGH2\nGH2 0\nGHC 2 10\nEND\n",
                           kavu_test::kVegetation);
    const auto r = run_zephra(dir, "-e case.dat");
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.screen.find("Error at record GHC at line:"), std::string::npos) << r.screen;
    fs::remove_all(dir);
}

// Every record line of a text with a comma in place of the blank after its
// key.
std::string comma_after_keys(const std::string& text) {
    std::string out;
    for (std::string l : split_lines(text)) {
        if (l.size() >= 5 && l[0] != '*' && l[3] == ' ') l[3] = ',';
        out += l + "\n";
    }
    return out;
}

// Mended: a comma right after the key separates it like a blank in the
// vegetation library's files too ("MDD,100,5,30" was read as 0, 100 and 5,
// "VNM,2,2" as no kinds).  Every file the run writes is the same as with
// blanks, but for the echo of the kind's name, which shows its line.
TEST(VegetationRuns, CommaAfterTheKeyReadsAsABlank) {
    const auto blank = stage("veg_key_blank", kGroundwater, kavu_test::kVegetation);
    const auto comma = stage("veg_key_comma", comma_after_keys(kGroundwater),
                             comma_after_keys(kavu_test::kVegetation));
    std::ofstream(comma / "temperature.txt") << comma_after_keys(kavu_test::kTemperature);
    ASSERT_NE(read_text(comma / "vegetation.txt").find("MDD,100 5 30"), std::string::npos);
    for (const auto& dir : {blank, comma}) expect_clean_end(dir, run_zephra(dir, "-e case.dat"));
    for (const char* f : {"veg_err.dat", "veg_out.txt", "veg_sum_out.dat", "veg_age_out.dat",
                          "veg_Ele_out.dat", "veg_Man_out.dat", "veg_GIS_out.dat", "temp_out.txt",
                          "gw_err.dat", "case_OUT_Profile.DAT"}) {
        SCOPED_TRACE(f);
        const auto a = read_lines(blank / f);
        const auto b = read_lines(comma / f);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k].find("   VVN ") != std::string::npos ||
                a[k].find("Simulation Time") != std::string::npos)
                continue;
            EXPECT_EQ(a[k], b[k]) << "line " << k + 1;
        }
    }
    fs::remove_all(blank);
    fs::remove_all(comma);
}

// The reports of the shapefile reader reach the program's error file (and
// veg_err.dat), naming the vegetation shapefile: a fault that leaves the
// polygons and their codes certain as a warning, the run going on; one that
// does not as a fatal report.
TEST(VegetationRuns, ShapefileReportsReachTheErrorFile) {
    using zephra_test::dbf_record_start;
    struct Case {
        const char* name;
        const char* vin;  // shapefile pair and field
        const char* vit;
        std::function<void(std::vector<unsigned char>& shp, std::vector<unsigned char>& dbf)> patch;
        const char* report;  // as the error file shows it
        bool fatal;
    };
    const Case cases[] = {
        {"zero_area", "poly.shp", "CODE", [](auto&, auto&) {},
         "ERROR in: read_ENV: WARNING: polygon 2 of the vegetation shapefile poly.shp has zero "
         "area and is skipped",
         false},
        {"misnumbered", "polyz.shp", "vegcode",
         [](auto& s, auto&) { zephra_test::put_be32(s, 100, 7); },
         "ERROR in: read_ENV: WARNING: record 1 of the vegetation shapefile polyz.shp is numbered "
         "7 (records numbered otherwise than by their place in the file: 1); each record is "
         "paired with the .dbf row of its place",
         false},
        {"point_count", "polyz.shp", "vegcode",
         [](auto& s, auto&) { zephra_test::put_le32(s, 148, 4); },
         "ERROR in: read_ENV: ERROR: record 1 of the vegetation shapefile polyz.shp holds 240 "
         "bytes, but its 1 parts and 4 points take 160 (208 with measures)",
         true},
        {"all_deleted", "polyz.shp", "vegcode",
         [](auto&, auto& d) {
             for (std::size_t i = 0; i < 3; ++i) d[dbf_record_start(d, i)] = '*';
         },
         "ERROR in: read_ENV: ERROR: the vegetation shapefile polyz.shp holds no polygon of "
         "non-zero area that is not deleted: the section points have none to take their "
         "initial vegetation from",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string veg = kavu_test::kVegetation;
        veg.replace(veg.find("VIN polyz.shp"), 13, std::string("VIN ") + c.vin);
        veg.replace(veg.find("VIT vegcode"), 11, std::string("VIT ") + c.vit);
        const auto dir = stage(std::string("veg_shapefile_") + c.name, kGroundwater, veg);
        const fs::path base = dir / fs::path(c.vin).stem();
        auto shp = read_bytes(base.string() + ".shp");
        auto dbf = read_bytes(base.string() + ".dbf");
        c.patch(shp, dbf);
        write_bytes(base.string() + ".shp", shp);
        write_bytes(base.string() + ".dbf", dbf);

        const auto r = run_zephra(dir, "-e case.dat");
        const auto err = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(err.size(), 3u);
        EXPECT_EQ(err[2], c.report) << r.screen;
        if (c.fatal) {
            EXPECT_EQ(r.exit_status, 1) << r.screen;
            EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
            EXPECT_NE(r.screen.find(c.report), std::string::npos) << r.screen;
        } else {
            EXPECT_EQ(r.exit_status, 0) << r.screen;
            EXPECT_NE(r.screen.find("NORMAL TERMINATION"), std::string::npos);
            EXPECT_EQ(err.size(), 3u);
            const std::string warning = std::string(c.report).substr(20);
            EXPECT_NE(r.screen.find(warning), std::string::npos) << r.screen;
            const auto echo = read_lines(dir / "veg_err.dat");
            EXPECT_NE(std::find(echo.begin(), echo.end(), warning), echo.end());
        }
        fs::remove_all(dir);
    }
}

}  // namespace
