// A realistic network input read end to end: three rivers joined at a
// junction, surveyed sections with ineffective, levee and blocked areas,
// breakpoints, interpolated sections, cut lines, a weir and a lateral.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "input_fixture.hpp"
#include "support/fortran_format.hpp"

using namespace zephra;
using namespace zephra_test;

namespace {

class NetworkCase : public InputFixture {
protected:
    void read_case() {
        const std::string text =
            read_text(std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/network/case.dat");
        source_ = split_lines(text);
        input(text);
        bool station_first = false;
        read_flow(1, 2, lineno, "4.0.1     ", station_first);
        xc_interpolate();
    }
    std::vector<std::string> source_;
};

}  // namespace

TEST_F(NetworkCase, EveryRecordIsEchoedWithItsLineNumber) {
    read_case();
    const auto e = echo();
    std::set<std::string> heads;
    for (const auto& l : e) heads.insert(l.substr(0, 13));
    int records = 0;
    for (std::size_t n = 0; n < source_.size(); ++n) {
        const std::string key = source_[n].substr(0, 3);
        if (key == "YTT") continue;  // titles are echoed in a layout of their own
        const std::string head = fio::format("(i7,3x,a3)", static_cast<int>(n + 1), key);
        EXPECT_TRUE(heads.count(head)) << "line " << n + 1 << " not echoed: " << source_[n];
        ++records;
    }
    EXPECT_GT(records, 700);
    EXPECT_EQ(lineno, static_cast<int>(source_.size()));
}

TEST_F(NetworkCase, SlotsAfterInterpolation) {
    read_case();
    const ModelState& s = state();
    ASSERT_EQ(s.nriv, 3);
    // Input sections plus two intermediate sections after every fifth one.
    const int input_sections[3] = {22, 20, 24};
    const int expected[3] = {32, 28, 34};
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(s.nsta(r), expected[r - 1]);
        if (r > 1) {
            EXPECT_EQ(s.locriv(r), s.locriv(r - 1) + s.nsta(r - 1) + 1);
        }
        int label = 0;
        double cv = 0.0;
        const int f = s.locriv(r), l = f + s.nsta(r) - 1;
        for (int i = f; i <= l; ++i) {
            if (s.idxc(i) == "####") {
                EXPECT_EQ(s.xc(i).xcid.substr(0, 6), "interp");
                // An intermediate section lies between its neighbours.
                EXPECT_GT(s.xc(i).xt, std::min(s.xc(i - 1).xt, s.xc(i + 1).xt));
                EXPECT_LT(s.xc(i).xt, std::max(s.xc(i - 1).xt, s.xc(i + 1).xt));
                // Its points merge both neighbours' points between their
                // breakpoints, and its thalweg lies between theirs.
                EXPECT_GE(s.npt(i), 12);
                auto low = [&](int j) {
                    double z = 1e30;
                    for (int k = 1; k <= s.npt(j); ++k) z = std::min(z, s.bottom(k, j));
                    return z;
                };
                EXPECT_GE(low(i), std::min(low(i - 1), low(i + 1)) - 1e-9);
                EXPECT_LE(low(i), std::max(low(i - 1), low(i + 1)) + 1e-9);
            } else {
                ++label;
                EXPECT_EQ(s.idxc(i), fio::format("(i4)", label));
            }
            cv += s.xc(i).cvlen_ch;
        }
        EXPECT_EQ(label, input_sections[r - 1]);
        // Control lengths add up to the river's length.
        EXPECT_NEAR(cv, std::abs(s.xc(l).xt - s.xc(f).xt), 1e-6);
    }
}

TEST_F(NetworkCase, WeirLateralAndCutLines) {
    read_case();
    const ModelState& s = state();
    // The weir at 7425 lies between the main stem's input sections at 7300
    // and 7550: it is attached to the one at 7300.
    int attached = 0;
    for (int i = 1; i <= s.nxc; ++i)
        if (s.xc_id(i) != 0) {
            ++attached;
            EXPECT_EQ(s.xc_id(i), 1);
            EXPECT_DOUBLE_EQ(s.xc(i).xt, 7300.0);
            EXPECT_DOUBLE_EQ(s.in_bc(1).xloc, 125.0);
        }
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(s.in_bc(1).bc_type, 4);
    EXPECT_EQ(s.nkqf(3), 1);
    EXPECT_DOUBLE_EQ(s.x1qf(1, 3), 4800.0);
    EXPECT_EQ(s.riverName(3).substr(0, 9), "Main Stem");

    // Points of the first section on its bent cut line (1000,10000),
    // (1050,10005), (1100,10000): placed by their chainage along it.
    const int i = s.locriv(1);
    const double seg = std::hypot(50.0, 5.0);
    for (int k = 1; k <= s.npt(i); ++k) {
        const double c = s.crosloc(k, i) - s.crosloc(1, i);
        double x, y;
        if (c <= seg) {
            x = 1000.0 + 50.0 * c / seg;
            y = 10000.0 + 5.0 * c / seg;
        } else {
            x = 1050.0 + 50.0 * (c - seg) / seg;
            y = 10005.0 - 5.0 * (c - seg) / seg;
        }
        EXPECT_NEAR(s.x_gis(k, i), x, 1e-6) << k;
        EXPECT_NEAR(s.y_gis(k, i), y, 1e-6) << k;
    }
}
