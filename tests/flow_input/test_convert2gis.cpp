// Placing the points of a section on the map along its cut line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_input/convert2gis.hpp"
#include "input_fixture.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

class Convert2gis : public InputFixture {
protected:
    // The error file gathers lines over every case of a test, so callers take this count before
    // and after a call and compare the difference.
    int warnings() {
        int n = 0;
        for (const auto& l : errors())
            if (l == "ERROR in: convert2gis: could not find GIS coordinates for cross section") ++n;
        return n;
    }
};

TEST_F(Convert2gis, PointsLieAtTheirChainageAlongTheCutLine) {
    struct Case {
        const char* what;
        std::vector<double> x, y;     // cut line
        std::vector<double> station;  // points
        std::vector<double> gx, gy;   // expected map coordinates
        bool si = false, ysl8 = false;
        int warnings = 0;
    };
    // Each case gives the cut line, the point stations and the expected map coordinates, measured
    // from the first station: in the bend case station 15 lies 5 past vertex (10,0) at chainage
    // 10, giving (10,5); in the SI case 15.24003 m over a survey foot of about 0.3048006 m gives
    // 50 feet along the line.
    const std::vector<Case> cases = {
        {"straight line, first point on the first vertex",
         {0, 100}, {0, 0}, {10, 20, 60}, {0, 10, 50}, {0, 0, 0}},
        {"before and after a bend, and past the last vertex",
         {0, 10, 10}, {0, 0, 10}, {0, 5, 10, 12, 15, 25}, {0, 5, 10, 10, 10, 10},
         {0, 0, 0, 2, 5, 15}},
        {"every point past the end stays on the prolongation",
         {0, 30}, {0, 0}, {0, 20, 50, 60}, {0, 20, 50, 60}, {0, 0, 0, 0}},
        {"a station left of the first point: backwards along the first segment",
         {0, 10, 10}, {0, 0, 10}, {5, 0}, {0, -5}, {0, 0}},
        {"diagonal segment", {0, 30, 30}, {0, 40, 50}, {0, 25, 55}, {0, 15, 30}, {0, 20, 45}},
        {"SI run, cut line in US survey feet",
         {0, 100}, {0, 0}, {0, 15.24003}, {0, 50}, {0, 0}, true, false},
        {"feet run, cut line in metres",
         {0, 30.48}, {0, 0}, {0, 99.9998032}, {0, 30.48}, {0, 0}, false, true},
        {"both in metres: no conversion", {0, 10}, {0, 0}, {0, 4}, {0, 4}, {0, 0}, true, true},
        {"a repeated vertex is skipped with a warning",
         {0, 0, 0}, {0, 0, 10}, {0, 4, 12}, {0, 0, 0}, {0, 4, 12}, false, false, 1},
        {"no usable segment: the last vertex, with warnings",
         {3, 3}, {4, 4}, {0, 1}, {3, 3}, {4, 4}, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = warnings();
        const int npt = static_cast<int>(c.station.size());
        // Outputs start at -1 so that a point left unwritten fails the comparison.
        std::vector<double> gx(npt, -1.0), gy(npt, -1.0);
        convert2gis(npt, static_cast<int>(c.x.size()), c.station, c.x, c.y, gx, gy, c.si, c.ysl8);
        for (int p = 0; p < npt; ++p) {
            EXPECT_NEAR(gx[p], c.gx[p], 1e-6) << "point " << p + 1;
            EXPECT_NEAR(gy[p], c.gy[p], 1e-6) << "point " << p + 1;
        }
        EXPECT_EQ(warnings() - before, c.warnings);
    }
}

// The constant must equal this double exactly, the survey foot held in single precision and
// widened.
TEST_F(Convert2gis, SurveyFootIsTheSinglePrecisionValue) {
    EXPECT_EQ(gis_survey_foot, 0.3048005998134613);
}

// A single vertex gives no segment, so the call stops the run and the screen must carry the
// message naming record XSL.
TEST_F(Convert2gis, FewerThanTwoVerticesEndTheRun) {
    std::vector<double> sta{0, 1}, x{0}, y{0}, gx(2), gy(2);
    const std::string screen =
        expect_stop([&] { convert2gis(2, 1, sta, x, y, gx, gy, false, false); });
    EXPECT_NE(screen.find("ERROR in: convert2gis: ERROR in convert2gis subroutine: less than 2 "
                          "coordinates for GIS cut line in record XSL"),
              std::string::npos)
        << screen;
}

}  // namespace
