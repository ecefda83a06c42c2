// Time series of the chosen cross sections: header, column names, line
// layout, the values at the chosen sections, and a new column line when the
// chosen sections change.
#include <ostream>
#include <string>
#include <vector>

#include "output/output_xc_veg.hpp"
#include "sed_output_fixture.hpp"

namespace zephra_test {
namespace {

using zephra::state;

class TimeSeries : public SedOutputFixture {
protected:
    static constexpr int kUnit = 32;
    static constexpr std::size_t kHeader = 7;  // text lines before the column line

    // q = 10 i, z = 100 + i, zba = 90 + i at every slot i.
    void build(int nf) {
        build_model(nf, 4);
        fill_sediment_state();
        auto& s = state();
        xc_prop.allocate(s.nxc);
        plot_xs.allocate(s.nxc);
        for (int i = 1; i <= s.nxc; ++i) {
            xc_prop(i)(4).q = 10.0 * i;
            xc_prop(i)(4).z = 100.0 + i;
            s.zba(i) = 90.0 + i;
        }
    }
    void choose(const std::vector<int>& sections) {
        state().nplot_xs = static_cast<int>(sections.size());
        int k = 0;
        for (int sec : sections) plot_xs(++k) = sec;
    }
    void call(int istep, double tt, int out_flag = 0) {
        zephra::output_xc_veg(0, istep, tt, 0.5, out_units, 41, xc_prop, plot_xs, out_flag, 0);
    }
    std::vector<std::string> series() const { return lines(kUnit); }

    // q, z, zba, total and per-class concentration of section i (tube 1 of
    // the fixture holds 2.5 k and 10 k mg/l, k = 10 i + 1).
    static std::vector<double> section_values(int i, int nf) {
        const double k = 10.0 * i + 1;
        const double cls[2] = {2.5 * k, 10.0 * k};
        std::vector<double> v{10.0 * i, 100.0 + i, 90.0 + i};
        double total = 0.0;
        for (int m = 0; m < nf; ++m) total += cls[m];
        v.push_back(total);
        for (int m = 0; m < nf; ++m) v.push_back(cls[m]);
        return v;
    }
    static void expect_row(const std::string& line, double tt, const std::vector<int>& sections,
                           int nf) {
        const auto v = numbers(line);
        std::vector<double> want{tt};
        for (int i : sections) {
            const auto sv = section_values(i, nf);
            want.insert(want.end(), sv.begin(), sv.end());
        }
        ASSERT_EQ(v.size(), want.size()) << line;
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_TRUE(same_value(v[k], want[k], 7)) << "value " << k + 1 << " of " << line;
    }

    zephra::FArray<zephra::hyd_prop4, 1> xc_prop;
    zephra::FArray<std::int32_t, 1> plot_xs;
};

TEST_F(TimeSeries, HeaderColumnsAndLinesAtTheChosenSections) {
    build(2);
    choose({2, 5});
    call(0, 0.0, 1);
    call(3, 6.0);
    call(7, 12.0);

    const auto l = series();
    const std::vector<std::string> header{
        "# XC Time Series Data",
        "# t=time(hr)",
        "# q         = discharge (cfs or m^3/s)",
        "# z         = current water surface elevation (ft or m)",
        "# zba       = average bed elevation of the main channel (ft or m)",
        "# conc      = total concentration (mg/l)",
        "# conc_m    = concentration for size class m (mg/l)",
    };
    ASSERT_EQ(l.size(), kHeader + 1 + 3) << "header and column line once, then one line per call";
    for (std::size_t k = 0; k < kHeader; ++k) EXPECT_EQ(l[k], header[k]);
    EXPECT_EQ(l[kHeader],
              " t,q0002,z0002,zba0002,conc0002,conc_0001,conc_0002,"
              "q0005,z0005,zba0005,conc0005,conc_0001,conc_0002");
    // tt in E15.7, then groups of five E16.7E3 with a blank after each group.
    EXPECT_EQ(l[kHeader + 1],
              "  0.0000000E+00  0.2000000E+002  0.1020000E+003  0.9200000E+002  0.2625000E+003"
              "  0.5250000E+002   0.2100000E+003  0.5000000E+002  0.1050000E+003  0.9500000E+002"
              "  0.6375000E+003   0.1275000E+003  0.5100000E+003");
    expect_row(l[kHeader + 2], 6.0, {2, 5}, 2);
    expect_row(l[kHeader + 3], 12.0, {2, 5}, 2);
    // The other result files are not touched.
    for (int u = 21; u <= 31; ++u) EXPECT_TRUE(lines(u).empty()) << "unit " << u;
}

struct ShapeCase {
    const char* name;
    int nf;
    std::vector<int> sections;
    const char* columns;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class TimeSeriesShapes : public TimeSeries, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TimeSeriesShapes, OneLabelAndOneValuePerQuantity) {
    const ShapeCase& c = GetParam();
    build(c.nf);
    choose(c.sections);
    call(0, 0.0, 1);
    const auto l = series();
    ASSERT_EQ(l.size(), kHeader + 2);
    EXPECT_EQ(l[kHeader], c.columns);
    expect_row(l[kHeader + 1], 0.0, c.sections, c.nf);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TimeSeriesShapes,
    ::testing::Values(
        ShapeCase{"no_classes", 0, {4, 1},
                  " t,q0004,z0004,zba0004,conc0004,q0001,z0001,zba0001,conc0001"},
        ShapeCase{"one_section", 2, {5}, " t,q0005,z0005,zba0005,conc0005,conc_0001,conc_0002"},
        ShapeCase{"no_sections", 2, {}, " t"}),
    [](const auto& info) { return std::string(info.param.name); });

// When the time-step table moves the plotted sections, the lines that
// follow get a column line naming their sections; a line for the same
// sections as the one before gets none.
TEST_F(TimeSeries, ChangedSectionsGetTheirOwnColumnLine) {
    build(2);
    choose({2, 5});
    call(0, 0.0, 1);
    call(1, 6.0);
    choose({4, 1});
    call(2, 12.0);
    call(3, 18.0);
    choose({4, 1, 2});
    call(4, 24.0, 1);

    const auto l = series();
    ASSERT_EQ(l.size(), kHeader + 1 + 2 + 1 + 2 + 1 + 1);
    std::size_t k = kHeader + 3;
    EXPECT_EQ(l[k],
              " t,q0004,z0004,zba0004,conc0004,conc_0001,conc_0002,"
              "q0001,z0001,zba0001,conc0001,conc_0001,conc_0002");
    expect_row(l[k + 1], 12.0, {4, 1}, 2);
    expect_row(l[k + 2], 18.0, {4, 1}, 2);
    EXPECT_EQ(l[k + 3].rfind(" t,q0004,", 0), 0u) << l[k + 3];
    EXPECT_NE(l[k + 3].find(",conc_0002,q0002,z0002,zba0002,conc0002,conc_0001,conc_0002"),
              std::string::npos)
        << l[k + 3];
    expect_row(l[k + 4], 24.0, {4, 1, 2}, 2);
    // Only the first call writes the text header.
    int titles = 0;
    for (const auto& line : l) titles += line == "# XC Time Series Data";
    EXPECT_EQ(titles, 1);
}

}  // namespace
}  // namespace zephra_test
