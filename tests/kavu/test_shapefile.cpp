// The initial-vegetation shapefile reader, on files written by an
// independent writer (fixtures/make_shapefiles.py) and on corrupted copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cmath>
#include <limits>

#include "kavu_files.hpp"
#include "veg_steps.hpp"

namespace {

using kavu_test::call_lib;
using kavu_test::KavuFiles;
using kavu_test::read_bytes;
using kavu_test::write_bytes;
using zephra_test::dbf_record_start;
using zephra_test::put_be32;
using zephra_test::put_le16;
using zephra_test::put_le32;

// The reader on a copy of the fixture pair (polyz.shp, polyz.dbf) that
// patch(shp, dbf) has altered, written as bad.shp and bad.dbf.
class ShapefileReader : public KavuFiles {
protected:
    template <class Patch>
    kavu_test::LibStop read_patched(Patch&& patch) {
        auto shp = read_bytes(dir_ / "polyz.shp");
        auto dbf = read_bytes(dir_ / "polyz.dbf");
        patch(shp, dbf);
        write_bytes(dir_ / "bad.shp", shp);
        write_bytes(dir_ / "bad.dbf", dbf);
        kavu::reset_library();
        return call_lib([] { kavu::read_ENV("bad", "VEGCODE", 0); });
    }
};

TEST_F(ShapefileReader, PolygonZRingsHolesAndCodes) {
    const auto r = call_lib([] { kavu::read_ENV("polyz.shp", "VEGCODE", 0); });
    ASSERT_FALSE(r.stopped) << r.tag << ": " << r.text;
    const kavu::VegLibrary& L = kavu::lib();
    ASSERT_EQ(L.n_polygon, 3);

    // Clockwise unit square: area 1, centroid at its middle.
    const kavu::polygon_type& sq = L.ENpg[0];
    EXPECT_DOUBLE_EQ(sq.area, 1.0);
    EXPECT_DOUBLE_EQ(sq.cent_x, 0.5);
    EXPECT_DOUBLE_EQ(sq.cent_y, 0.5);
    EXPECT_EQ(sq.code, "Willow");
    EXPECT_EQ(sq.num_points, 5);
    EXPECT_DOUBLE_EQ(sq.xmax, 1.0);
    EXPECT_DOUBLE_EQ(sq.z[2], 5.0);

    // 4 x 4 square less a 1 x 1 hole at (1..2, 1..2): area 15, centroid
    // (16 * 2 - 1 * 1.5) / 15 in both directions.
    const kavu::polygon_type& holed = L.ENpg[1];
    EXPECT_EQ(holed.num_parts, 2);
    EXPECT_EQ(holed.part, (std::vector<std::int32_t>{1, 6}));
    EXPECT_DOUBLE_EQ(holed.area, 15.0);
    EXPECT_NEAR(holed.cent_x, 30.5 / 15.0, 1e-14);
    EXPECT_NEAR(holed.cent_y, 30.5 / 15.0, 1e-14);
    EXPECT_EQ(holed.code, "Poplar");  // quotes dropped, left-adjusted

    // The same ring counter-clockwise: area -1, the same kind of centroid.
    const kavu::polygon_type& ccw = L.ENpg[2];
    EXPECT_DOUBLE_EQ(ccw.area, -1.0);
    EXPECT_DOUBLE_EQ(ccw.cent_x, 2.5);
    EXPECT_DOUBLE_EQ(ccw.cent_y, 0.5);
    EXPECT_EQ(ccw.code, "Grass");
}

TEST_F(ShapefileReader, PolygonFileSkipsZeroAreaPolygon) {
    const auto r = call_lib([] { kavu::read_ENV("poly", "CODE", 0); });
    ASSERT_FALSE(r.stopped) << r.tag << ": " << r.text;
    const kavu::VegLibrary& L = kavu::lib();
    ASSERT_EQ(L.n_polygon, 2);
    // Right triangle (0,0) (0,3) (3,0), clockwise: area 4.5, centroid (1, 1).
    EXPECT_DOUBLE_EQ(L.ENpg[0].area, 4.5);
    EXPECT_DOUBLE_EQ(L.ENpg[0].cent_x, 1.0);
    EXPECT_DOUBLE_EQ(L.ENpg[0].cent_y, 1.0);
    EXPECT_EQ(L.ENpg[0].code, "tri");
    EXPECT_EQ(L.ENpg[1].code, "sq");
    EXPECT_DOUBLE_EQ(L.ENpg[1].cent_x, 5.5);
    // A warning: on the console and kept for the program's error file.
    const std::string warning =
        "WARNING: polygon 2 of the vegetation shapefile poly.shp has zero area and is skipped";
    EXPECT_NE(r.console.find(warning), std::string::npos) << r.console;
    ASSERT_EQ(kavu::call_warnings().size(), 1u);
    EXPECT_EQ(kavu::call_warnings()[0].tag, "read_ENV");
    EXPECT_EQ(kavu::call_warnings()[0].text, warning);
}

TEST_F(ShapefileReader, NamesWithOrWithoutExtensionAndMissingFiles) {
    for (const char* vin : {"poly.shp", "poly.dbf", "poly"}) {
        kavu::reset_library();
        const auto r = call_lib([&] { kavu::read_ENV(vin, "CODE", 0); });
        EXPECT_FALSE(r.stopped) << vin << ": " << r.text;
        EXPECT_EQ(kavu::lib().n_polygon, 2) << vin;
    }
    const auto r = call_lib([] { kavu::read_ENV("nothere.shp", "CODE", 0); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.tag, "read_ENV");
    EXPECT_EQ(r.text, "file nothere.shp does not exist or is being used by another program");
    EXPECT_NE(r.console.find("ERROR in opening file"), std::string::npos);

    const auto f = call_lib([] { kavu::read_ENV("poly", "HEIGHT", 0); });
    EXPECT_TRUE(f.stopped);
    EXPECT_NE(f.text.find("the field HEIGHT named by VIT is not in poly.dbf"), std::string::npos)
        << f.text;
}

struct Corruption {
    const char* what;
    std::function<void(std::vector<unsigned char>& shp, std::vector<unsigned char>& dbf)> patch;
    const char* message;  // part of the refusal
};

TEST_F(ShapefileReader, CorruptedFilesAreRefused) {
    const std::vector<Corruption> cases = {
        {"file cut inside its header", [](auto& s, auto&) { s.resize(60); },
         "in reading shapefile header"},
        {"file cut, header length unchanged", [](auto& s, auto&) { s.resize(200); },
         "file length in the header"},
        {"file cut, header length matching",
         [](auto& s, auto&) {
             s.resize(200);
             put_be32(s, 24, 100);
         },
         "runs past the end of the file"},
        {"file cut inside a record header",
         [](auto& s, auto&) {
             s.resize(104);
             put_be32(s, 24, 52);
         },
         "header of record 1"},
        {"wrong shape type", [](auto& s, auto&) { put_le32(s, 32, 1); }, "wrong shapetype"},
        {"record of another type", [](auto& s, auto&) { put_le32(s, 108, 0); },
         "not of the file's shape type"},
        {"huge point count", [](auto& s, auto&) { put_le32(s, 148, 0x7fffffff); },
         "do not fit its content length"},
        {"negative part count", [](auto& s, auto&) { put_le32(s, 144, 0xffffffff); },
         "do not fit its content length"},
        {"more parts than points",
         [](auto& s, auto&) {
             put_le32(s, 148, 0);
         },
         "parts for 0 points"},
        {"part start beyond the points", [](auto& s, auto&) { put_le32(s, 152, 7); },
         "part starts"},
        {"content length too small", [](auto& s, auto&) { put_be32(s, 104, 10); },
         "too short for a polygon"},
        {"content length beyond the file", [](auto& s, auto&) { put_be32(s, 104, 100000); },
         "runs past the end of the file"},
        {"negative content length", [](auto& s, auto&) { put_be32(s, 104, 0x80000000u); },
         "runs past the end of the file"},
        {"table record count differs", [](auto&, auto& d) { put_le32(d, 4, 2); },
         "holds 2 records but the shapefile 3"},
        {"table with 129 fields", [](auto&, auto& d) { put_le16(d, 8, 32 + 32 * 129 + 1); },
         "more than 128 fields"},
        {"header length between descriptors", [](auto&, auto& d) { put_le16(d, 8, 80); },
         "whole field descriptors"},
        {"header length beyond the file", [](auto&, auto& d) { put_le16(d, 8, 32 * 9 + 1); },
         "field descriptors in bad.dbf is cut short"},
        {"records beyond the file", [](auto&, auto& d) { d.erase(d.end() - 5, d.end()); },
         "records of bad.dbf run past the end"},
        {"field longer than the record", [](auto&, auto& d) { d[80] = 200; },
         "longer than its records"},
        {"record length zero", [](auto&, auto& d) { put_le16(d, 10, 0); },
         "longer than its records"},
        {"table cut inside its header", [](auto&, auto& d) { d.resize(20); },
         "table header in bad.dbf is cut short"},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read_patched(c.patch);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.tag, "read_ENV");
        EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text;
    }
}

// What the reader makes of a pair that departs from the format: a fault
// that leaves the polygons and their codes certain is a warning (kept for
// the program's error file), one that leaves them uncertain is fatal; a
// .dbf row flagged deleted drops its polygon.
TEST_F(ShapefileReader, DeletedRowsWarningsAndFatalDepartures) {
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>& shp, std::vector<unsigned char>& dbf)> patch;
        const char* report;  // the warning or the fatal report; "" for none
        bool fatal;
        std::vector<std::string> codes;  // of the polygons read, when not fatal
    };
    const std::vector<Case> cases = {
        {"records as written", [](auto&, auto&) {}, "", false, {"Willow", "Poplar", "Grass"}},
        {"a record numbered otherwise", [](auto& s, auto&) { put_be32(s, 100, 7); },
         "WARNING: record 1 of the vegetation shapefile bad.shp is numbered 7 (records numbered "
         "otherwise than by their place in the file: 1); each record is paired with the .dbf "
         "row of its place",
         false, {"Willow", "Poplar", "Grass"}},
        {"a row flagged deleted",
         [](auto&, auto& d) { d[dbf_record_start(d, 0)] = '*'; }, "", false, {"Poplar", "Grass"}},
        {"a point count below the points of the record",
         [](auto& s, auto&) { put_le32(s, 148, 4); },
         "ERROR: record 1 of the vegetation shapefile bad.shp holds 240 bytes, but its 1 parts "
         "and 4 points take 160 (208 with measures)",
         true, {}},
        {"every row flagged deleted",
         [](auto&, auto& d) {
             for (std::size_t i = 0; i < 3; ++i) d[dbf_record_start(d, i)] = '*';
         },
         "ERROR: the vegetation shapefile bad.shp holds no polygon of non-zero area that is not "
         "deleted: the section points have none to take their initial vegetation from",
         true, {}},
        {"no records",
         [](auto& s, auto& d) {
             s.resize(100);
             put_be32(s, 24, 50);
             put_le32(d, 4, 0);
         },
         "ERROR: the vegetation shapefile bad.shp holds no polygon of non-zero area", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read_patched(c.patch);
        ASSERT_EQ(r.stopped, c.fatal) << r.text;
        const std::string report(c.report);
        if (c.fatal) {
            EXPECT_EQ(r.tag, "read_ENV");
            EXPECT_EQ(r.text.rfind(report, 0), 0u) << r.text;
            continue;
        }
        const auto& warnings = kavu::call_warnings();
        ASSERT_EQ(warnings.size(), report.empty() ? 0u : 1u);
        if (!report.empty()) {
            EXPECT_EQ(warnings[0].text, report);
            EXPECT_NE(r.console.find(report), std::string::npos) << r.console;
        }
        std::vector<std::string> codes;
        for (const auto& p : kavu::lib().ENpg) codes.push_back(p.code);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(kavu::lib().n_polygon, static_cast<int>(c.codes.size()));
    }
}

// The polygon of a section point: the first that holds it (its edge
// included), else the one with the nearest centre, the first of equally
// near ones; a point that finds none (its coordinates not finite) ends the
// run naming the shapefile.  The polygons: 1 the unit square, 2 the 4 x 4
// square from the origin with a hole from 1 to 2, 3 the unit square from
// x = 2; centres (0.5, 0.5), (30.5 / 15, 30.5 / 15) and (2.5, 0.5).
TEST_F(ShapefileReader, PolygonOfAPoint) {
    ASSERT_FALSE(call_lib([] { kavu::read_ENV("polyz.shp", "VEGCODE", 0); }).stopped);
    kavu::lib().veg_shapefile = "polyz.shp";
    const struct {
        double x, y;
        int polygon;
    } points[] = {
        {0.5, 0.5, 1},    // inside the first square, also inside the second
        {1.5, 1.5, 2},    // in the hole of the second: the nearest centre, the second's
        {3.5, 3.5, 2},    // inside the second
        {4.0, 2.0, 2},    // on its edge
        {2.5, 0.5, 2},    // inside the second, which comes before the third
        {100.0, 0.5, 3},  // far away: the nearest centre
        {0.0, 0.5, 1},    // on the edge the first and second share: the first
        {1.0, 0.5, 1},    // on the first's edge, inside the second: the first
        {2.5, 0.0, 2},    // on the edge the second and third share: the second
        {2.0, 0.5, 2},    // inside the second, on the third's edge: the second
        {1.5, 1.0, 2},    // on the edge of the second's hole
        {1.1, 1.1, 1},    // in the hole, nearer the first's centre than the second's
        {1.5, -10.0, 1},  // as near the first's centre as the third's: the first
        {3.5, -10.0, 3},  // nearest the third's centre
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(kavu::station_location(kavu::lib(), p.x, p.y), p.polygon);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto r = call_lib([&] { kavu::station_location(kavu::lib(), nan, 1.0); });
    ASSERT_TRUE(r.stopped);
    EXPECT_EQ(r.tag, "station_location");
    EXPECT_NE(r.text.find("no polygon of the vegetation shapefile polyz.shp holds or lies near "
                          "the section point at"),
              std::string::npos)
        << r.text;
}

// A point on a polygon's lowest x or lowest y, on its edge, is in that
// polygon as on any other edge: the box test before the crossings keeps
// it.  A point off an edge by the least amount a double can be takes the
// polygon on its side.  The unit square comes first; after it the squares
// that share its left edge (x = 0) and its bottom edge (y = 0).
TEST(PolygonOfAPoint, ThePolygonsLowestBoundsAreItsEdges) {
    kavu::reset_library();
    kavu::VegLibrary& L = kavu::lib();
    L.ENpg = {kavu_test::rectangle(0.0, 0.0, 1.0, 1.0, "Square"),
              kavu_test::rectangle(-1.0, 0.0, 0.0, 1.0, "Left"),
              kavu_test::rectangle(0.0, -1.0, 1.0, 0.0, "Below")};
    L.n_polygon = 3;
    const double below_0 = std::nextafter(0.0, -1.0);
    const struct {
        double x, y;
        int polygon;
    } points[] = {
        {0.0, 0.5, 1},      // on the square's lowest x, the left one's highest
        {0.5, 0.0, 1},      // on the square's lowest y, the lower one's highest
        {0.0, 0.0, 1},      // the square's corner at both
        {below_0, 0.5, 2},  // just left of the shared edge
        {0.5, below_0, 3},  // just below it
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(kavu::station_location(L, p.x, p.y), p.polygon);
    }
}

}  // namespace
