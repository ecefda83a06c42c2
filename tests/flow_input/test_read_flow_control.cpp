// Run-control records of the flow input: what each record stores and
// echoes, and the input each one refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/input_reports.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "input_fixture.hpp"
#include "model/allocate_arrays.hpp"

using namespace zephra;
using zephra_test::expect_stop;
using zephra_test::expecting_record;
using zephra_test::RecordCheck;

namespace {

// A 500-column input line as the echo of a title shows it.
std::string padded(const std::string& text) { return text + std::string(500 - text.size(), ' '); }

// Puts sep before each number, so numbers(1, 3) gives " 1 2 3" to append after a record's own
// items.
std::string numbers(int from, int to, const char* sep = " ") {
    std::string s;
    for (int i = from; i <= to; ++i) s += sep + std::to_string(i);
    return s;
}

// Eight items: the isolve 1 case of the YSL test.
const std::string kYsl = "YSL 1 0 0.05 0.5 3.28 0 0 5\n";
// Nine items. Items 6 to 8 are year 2000, month 3, day 1, which gives start_julday 2451605 in the
// first test. Item 9 is the start hour.
const std::string kYtm = "YTM 48 0 0.5 0 3 2000 3 1 6.5\n";
// A YDT row with its four values and no plotted sections.
const std::string kYdt = "YDT 0 1 1 1\n";

class FlowControl : public zephra_test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Two rivers of 3 and 2 sections, one section to be interpolated in
        // the first: after interpolation river 1 holds slots 1 to 4, slot 5
        // is spare, river 2 holds 6 and 7, slot 8 is spare.
        layout({3, 2}, {1, 0});
    }

    // The arrays are freed first so layout can run again after reset_state. nxc counts the
    // sections, those to be interpolated and one spare slot per river: 2 + 3 + 1 + 2 + 0 = 8 here.
    // locriv(2) = 1 + 3 + 1 = 5, from nsta before interpolation.
    void layout(const std::vector<int>& nsta, const std::vector<int>& ni) {
        ModelState& s = state();
        deallocate_arrays();
        s.nriv = static_cast<int>(nsta.size());
        s.nxc = s.nriv;
        for (int r = 0; r < s.nriv; ++r) s.nxc += nsta[r] + ni[r];
        s.maxnts = 3;
        s.maxpts = 4;
        allocate_arrays();
        // fi is rebuilt so that ni_per_river and flags from an earlier layout do not carry over.
        fi = FlowInput{};
        fi.ni_per_river.allocate(s.nriv);
        s.locriv(1) = 1;
        for (int r = 1; r <= s.nriv; ++r) {
            s.nsta(r) = nsta[r - 1];
            fi.ni_per_river(r) = ni[r - 1];
            if (r < s.nriv) s.locriv(r + 1) = s.locriv(r) + s.nsta(r) + 1;
        }
    }

    void run_control(const std::string& text) {
        input(text);
        auto rd = reader();
        read_titles(rd);
        read_run_control(rd, fi);
    }

    // The YCP rows of each river, each river's block going on with UFB.
    void rating_points(const std::string& text) {
        input(text);
        auto rd = reader();
        for (int r = 1; r <= state().nriv; ++r) {
            read_rating_points(rd, r);
            // Reads the UFB line that ends this river's rows, so the next river starts on its own
            // first line.
            rd.mandatory("UFB");
        }
    }

    FlowInput fi;
};

TEST_F(FlowControl, RecordsStoreTheirValuesAndEchoThem) {
    run_control(
        "YTT  Test river\n"
        "YSL 2 1 0.01 0.6 1.0 1 1 0\n"
        "VEG 1\n"
        "YTM 48.0 0 0.5 0.0 3 2000 3 1 6.5\n"
        "YDT 0.0 0.1 1.0 0.5 1 4\n"
        "YDT 24.0 0.25 2.0 1.0 6 7\n"
        "YRS 1.0 2.0 3.0\n"
        "YRS 10.0 20.0\n"
        "UFB 1\n");
    const ModelState& s = state();
    // The YSL items in order are isolve, sed_method, conv_tol, theta and xfactor. Items 6 and 7 (1
    // 1) turn on SI units and station-first input, and item 8 (0) leaves l_ysl8 off.
    EXPECT_EQ(s.isolve, 2);
    EXPECT_EQ(s.sed_method, 1);
    EXPECT_DOUBLE_EQ(s.conv_tol, 0.01);
    EXPECT_DOUBLE_EQ(s.theta, 0.6);
    EXPECT_DOUBLE_EQ(s.xfactor, 1.0);
    EXPECT_TRUE(s.l_unsteady);
    EXPECT_TRUE(s.l_si_units);
    EXPECT_TRUE(fi.l_station_first);
    EXPECT_FALSE(s.l_ysl8);
    EXPECT_TRUE(s.l_theta);
    EXPECT_EQ(s.veg_switch, 1);

    EXPECT_EQ(s.t_end, 48.0);
    EXPECT_EQ(s.hotstart_flag, 0);
    EXPECT_EQ(s.ytm_r3, 0.5);
    EXPECT_EQ(s.t_start, 0.0);
    EXPECT_EQ(s.out_mode, 3);
    EXPECT_EQ(s.start_julday, 2451605);
    EXPECT_EQ(s.start_hour, 6.5);

    EXPECT_EQ(s.nydt, 2);
    // nplot_xs comes from the section count of the YDT rows, here 2. The numbers 1 4 and 6 7 are
    // slots after interpolation.
    EXPECT_EQ(s.nplot_xs, 2);
    const double dth[] = {0.0, 24.0}, dt[] = {0.1, 0.25}, out1[] = {1.0, 2.0}, out2[] = {0.5, 1.0};
    const int xs[2][2] = {{1, 4}, {6, 7}};
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(s.dth(row), dth[row - 1]);
        EXPECT_EQ(s.dth_dt(row), dt[row - 1]);
        EXPECT_EQ(s.dth_out1(row), out1[row - 1]);
        EXPECT_EQ(s.dth_out2(row), out2[row - 1]);
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(s.dth_xs(k, row), xs[row - 1][k - 1]);
    }

    // The last YRS line counts.
    EXPECT_EQ(s.n_ras_times, 2);
    EXPECT_EQ(s.ras_times(1), 10.0);
    EXPECT_EQ(s.ras_times(2), 20.0);

    // The UFB line is left for the next record.
    EXPECT_EQ(lineno, 8);

    const std::vector<std::string> expected = {
        "    1   " + padded("YTT  Test river"),
        "      2   YSL             2           1    0.10E-01        0.60        1.00"
        "           1           1           0",
        "      3   VEG     1",
        "      4   YTM      0.48E+02           0    0.50E+00    0.00E+00      3   2000"
        "      3      1    0.65E+01",
        "      5   YDT       0.0        0.10         1.0        0.50               1           4",
        "      6   YDT       24.        0.25         2.0         1.0               6           7",
        "      7   YRS     0.1000E+01   0.2000E+01   0.3000E+01",
        "      8   YRS     0.1000E+02   0.2000E+02",
    };
    // The title has its own echo layout, a 500-column line. Each later record gets its line number
    // and key, then fixed-width fields.
    EXPECT_EQ(echo(), expected);
}

TEST_F(FlowControl, SwitchesAndUnitConstantsOfYsl) {
    struct Case {
        std::string ysl;
        bool unsteady, si, station_first, ysl8, l_theta;
        double grav, gamma_w, manning_k, gamma_dep, ton_rate, rho_water, sqrt2g;
    };
    const std::vector<Case> cases = {
        {"YSL 1 0 0.05 0.5 3.28 0 0 5", false, false, false, true, false,  //
         32.2, 62.4269, 1.486, 99.259, 0.0231481481, 1.938723602484472, 8.024961059095553},
        {"YSL 5 0 0.05 0.51 1 2 3 0", true, true, true, false, true,  //
         9.81, 9810.0, 1.0, 15579.6, 0.11354166666666667, 1000.0, 4.4294469180700204},
    };
    // reset_state does not clear the echo, so the second case's YSL line comes after the first
    // case's three lines, at index 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ysl);
        reset_state();
        // Layout is redone after each reset, because reset_state leaves no arrays sized for the
        // sections.
        layout({3, 2}, {1, 0});
        run_control(c.ysl + "\n" + kYtm + kYdt);
        const ModelState& s = state();
        EXPECT_EQ(s.l_unsteady, c.unsteady);
        EXPECT_EQ(s.l_si_units, c.si);
        EXPECT_EQ(fi.l_station_first, c.station_first);
        EXPECT_EQ(s.l_ysl8, c.ysl8);
        EXPECT_EQ(s.l_theta, c.l_theta);
        EXPECT_EQ(s.grav, c.grav);
        EXPECT_EQ(s.gamma_w, c.gamma_w);
        EXPECT_EQ(s.manning_k, c.manning_k);
        EXPECT_EQ(s.gamma_dep, c.gamma_dep);
        EXPECT_EQ(s.ton_rate, c.ton_rate);
        EXPECT_EQ(s.rho_water, c.rho_water);
        EXPECT_EQ(s.sqrt2g, c.sqrt2g);
        EXPECT_EQ(s.nu_water, 0.0);
    }
    // The echo shows the raw items 6 to 8 (the second case's YSL line).
    EXPECT_EQ(echo()[3],
              "      1   YSL             5           0    0.50E-01        0.51        1.00"
              "           2           3           0");
}

TEST_F(FlowControl, OptionalRecordsLeftOut) {
    // VEG keeps the counting pass's value; without YRS one export at t_end;
    // a YDT row without plotted sections.
    state().veg_switch = 7;
    run_control(kYsl + kYtm + kYdt + "UFB 1\n");
    const ModelState& s = state();
    EXPECT_EQ(s.veg_switch, 7);
    EXPECT_EQ(s.nplot_xs, 0);
    EXPECT_EQ(s.nydt, 1);
    EXPECT_EQ(s.n_ras_times, 1);
    EXPECT_EQ(s.ras_times(1), 48.0);
    EXPECT_EQ(lineno, 3);

    // A YRS line without items: no export.
    reset_state();
    layout({3, 2}, {1, 0});
    run_control(kYsl + kYtm + kYdt + "YRS\n");
    EXPECT_EQ(state().n_ras_times, 0);
    EXPECT_EQ(echo().back(), "      4   YRS");
}

TEST_F(FlowControl, PlottedSectionsMustBeSectionSlotsAfterInterpolation) {
    // Slots 1 to 4 are river 1 and 6 to 7 are river 2. Slots 5 and 8 are the spare slots, and 0
    // and -1 lie outside the table, so those are refused.
    for (int i : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(i);
        run_control(kYsl + kYtm + "YDT 0 1 1 1 " + std::to_string(i) + "\n");
        EXPECT_EQ(state().dth_xs(1, 1), i);
    }
    for (int i : {5, 8, 0, -1}) {
        SCOPED_TRACE(i);
        const std::string screen = expect_stop(
            [&] { run_control(kYsl + kYtm + "YDT 0 1 1 1 " + std::to_string(i) + "\n"); });
        EXPECT_NE(screen.find("ERROR in: read_flow: Plotting xc does not exist in YDT record, i =\n"
                              "          " +
                              fio::format("(g14.6)", static_cast<double>(i))),
                  std::string::npos)
            << screen;
    }
}

TEST_F(FlowControl, RefusedInput) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> shown;  // lines expected on the screen
    };
    const std::vector<Case> cases = {
        {"isolve 9", "YSL 9 0 0.05 0.5 1 0 0 0\n" + kYtm + kYdt,
         {"ERROR in: read_flow: Improper choice for ISOLVE, ISOLVE = ", "   9.00000    "}},
        {"isolve 0", "YSL 0 0 0.05 0.5 1 0 0 0\n" + kYtm + kYdt,
         {"Improper choice for ISOLVE, ISOLVE = ", "   0.00000    "}},
        {"YSL item count", "YSL 1 0 0.05 0.5 1 0 0\n" + kYtm + kYdt,
         {"  Error at record YSL at line:",
          "- found:   7 data items in line and expecting    8 data items."}},
        {"YTM missing", kYsl + kYdt, {expecting_record("YTM", RecordCheck::counted)}},
        {"VEG item count", kYsl + "VEG 1 2\n" + kYtm + kYdt,
         {"  Error at record VEG at line:",
          "- found:   2 data items in line and expecting    1 data items."}},
        {"YTM year 0", kYsl + "YTM 48 0 0.5 0 3 0 3 1 6.5\n" + kYdt,
         {"ERROR in: julday: there is no year zero"}},
        // The date is converted before an unreadable hour is reported.
        {"YTM year 0, hour unreadable", kYsl + "YTM 48 0 0.5 0 3 0 3 1 x\n" + kYdt,
         {"ERROR in: julday: there is no year zero"}},
        {"YTM item unreadable", kYsl + "YTM x 0 0.5 0 3 0 3 1 6.5\n" + kYdt,
         {"  Error at record: ", " in line      2"}},
        {"no YDT", kYsl + kYtm + "UFB 1\n",
         {expecting_record("YDT"), "  in line      3"}},
        {"YDT rows of 3 and 4 sections", kYsl + kYtm + "YDT 0 1 1 1 1 2 3\nYDT 5 1 1 1 1 2 3 4\n",
         {"ERROR in: read_flow: Expecting same number of plotted cross sections for every YDT "
          "record"}},
        {"YDT item unreadable", kYsl + kYtm + "YDT 0 1 1 1 x\n", {"  Error at record: "}},
        {"YDT time step 0", kYsl + kYtm + "YDT 0 1 1 1\nYDT 5 0 1 1\n",
         {"ERROR in: read_flow: ERROR: time step of record YDT must be positive, line:",
          "   4.00000    "}},
        {"YDT with more plotted sections than slots",
         kYsl + kYtm + "YDT 0 1 1 1" + numbers(1, 9) + "\n",
         {"ERROR in: read_flow: ERROR: more plotted cross sections in record YDT than "
          "cross-section slots, line:",
          "   3.00000    "}},
        {"16 YRS times", kYsl + kYtm + kYdt + "YRS" + numbers(1, 16) + "\n",
         {"ERROR in: read_flow: too many output times requested for HEC-RAS output"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        // Each case starts from a fresh state and layout, because the previous case stopped
        // partway through a read.
        layout({3, 2}, {1, 0});
        const std::string screen = expect_stop([&] { run_control(c.text); });
        for (const auto& l : c.shown) EXPECT_NE(screen.find(l), std::string::npos) << screen;
    }
}

TEST_F(FlowControl, RatingPointsOfEachRiver) {
    rating_points(
        "YCP 1500 10 25.5 -0.125\n"
        "YCP 2500 11 26 0\n"
        "UFB 1\n"
        "UFB 1\n");
    const ModelState& s = state();
    // Two YCP rows of three flows each for river 1. River 2 has none, because its UFB follows
    // river 1's at once.
    EXPECT_EQ(s.num_station_rating_curve(1), 2);
    EXPECT_EQ(s.num_flows_rating_curve(1), 3);
    EXPECT_EQ(s.num_station_rating_curve(2), 0);
    EXPECT_EQ(s.num_flows_rating_curve(2), 0);
    EXPECT_EQ(s.rating_curve_station(1, 1), 1500.0);
    EXPECT_EQ(s.rating_curve_station(2, 1), 2500.0);
    const double flows[2][3] = {{10, 25.5, -0.125}, {11, 26, 0}};
    for (int k = 1; k <= 2; ++k)
        for (int f = 1; f <= 3; ++f) EXPECT_EQ(s.rating_curve_flows(k, f, 1), flows[k - 1][f - 1]);
    EXPECT_EQ(echo()[0], "      1   YCP    0.1500E+04  0.1000E+02  0.2550E+02 -0.1250E+00");

    // River 2 gives as many flows as river 1's last line.
    reset_state();
    layout({3, 2}, {1, 0});
    // River 1 now has one row of two flows, and river 2's single row must match that count.
    rating_points("YCP 1500 10 25.5\nUFB 1\nYCP 300 1 2\nUFB 1\n");
    EXPECT_EQ(state().num_station_rating_curve(2), 1);
    EXPECT_EQ(state().num_flows_rating_curve(2), 2);
    EXPECT_EQ(state().rating_curve_station(1, 2), 300.0);
    EXPECT_EQ(state().rating_curve_flows(1, 2, 2), 2.0);
}

TEST_F(FlowControl, RefusedRatingPoints) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // "More rows than slots" feeds nine rows against the eight slots of this layout, and the ninth
    // line is the one reported. 60 flows is refused, while 59 pass in the last test.
    const std::vector<Case> cases = {
        {"3 then 4 flows in river 1", "YCP 1 10 20 30\nYCP 2 10 20 30 40\n",
         "ERROR in: read_flow: number of flows in rating curve in record YCP is not consistent"},
        {"river 2 unlike river 1", "YCP 1 10 20 30\nUFB 1\nYCP 2 10 20 30 40\n",
         "number of flows in rating curve in record YCP is not consistent"},
        {"60 flows", "YCP 1" + numbers(1, 60) + "\n",
         "ERROR in: read_flow: too many flows requested in record YCP"},
        {"flow unreadable", "YCP 1 10 x\n", "  Error at record: "},
        {"more rows than slots", [] {
             std::string t;
             for (int k = 1; k <= 9; ++k) t += "YCP " + std::to_string(k) + " 10\n";
             return t;
         }(),
         "ERROR in: read_flow: ERROR: more YCP records for one river than cross-section slots, "
         "line:\n             9.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        layout({3, 2}, {1, 0});
        const std::string screen = expect_stop([&] { rating_points(c.text); });
        EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    }
}

TEST_F(FlowControl, LongRowsContinueOnFurtherLines) {
    // 52 plotted sections and 59 flows: 50 values on the record's line, the
    // rest on a continuation line in the same columns.
    layout({59}, {0});
    input(kYsl + kYtm + "YDT 0 1 1 1" + numbers(1, 52) + "\nYCP 100" + numbers(1, 59) + "\n");
    auto rd = reader();
    // No titles are read, so the echo holds YSL, YTM, the YDT line and its continuation, and the
    // YCP line and its continuation.
    read_run_control(rd, fi);
    read_rating_points(rd, 1);
    const ModelState& s = state();
    EXPECT_EQ(s.nplot_xs, 52);
    EXPECT_EQ(s.dth_xs(52, 1), 52);
    EXPECT_EQ(s.num_flows_rating_curve(1), 59);
    EXPECT_EQ(s.rating_curve_flows(1, 59, 1), 59.0);

    const auto e = echo();
    ASSERT_EQ(e.size(), 6u);
    // The YDT line is a 15-character head, 48 characters for the four row values, then 50 sections
    // of 12 characters. Sections 51 and 52 go on a line whose first 63 columns are blank.
    EXPECT_EQ(e[2].size(), 15u + 48u + 50u * 12u);
    EXPECT_EQ(e[2].substr(e[2].size() - 12), "          50");
    EXPECT_EQ(e[3], std::string(63, ' ') + "          51          52");
    // The YCP line holds the station and 49 flows, 50 values in all. The continuation line starts
    // with flow 50 and holds the remaining 10.
    EXPECT_EQ(e[4].size(), 15u + 50u * 12u);
    EXPECT_EQ(e[4].substr(e[4].size() - 12), "  0.4900E+02");
    EXPECT_EQ(e[5].size(), 15u + 10u * 12u);
    EXPECT_EQ(e[5].substr(0, 27), std::string(15, ' ') + "  0.5000E+02");
}

}  // namespace
