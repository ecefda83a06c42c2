// Whole runs through the time loop: a steady run checked against Manning's
// normal depth, the rating-curve file of two rivers, the HEC-RAS exports of
// river networks read back, and the runs that the time loop refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "common/input_reports.hpp"
#include "common/ras_reader.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    return f;
}

// Data lines of a result file (not the "#" header lines nor the column line).
std::vector<std::vector<std::string>> data_rows(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : read_lines(file)) {
        if (line.empty() || line[0] == '#' || line.find(",") != std::string::npos) continue;
        rows.push_back(fields(line));
    }
    return rows;
}

// Normal depth of a trapezoid (bottom width b, side slope z horizontal per
// unit rise, Manning n, bed slope s) for discharge q, SI units.
double trapezoid_normal_depth(double b, double z, double n, double s, double q) {
    double lo = 1e-3, hi = 20.0;
    for (int k = 0; k < 200; ++k) {
        const double y = 0.5 * (lo + hi);
        const double a = (b + z * y) * y;
        const double p = b + 2.0 * y * std::sqrt(1.0 + z * z);
        const double qy = a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(s) / n;
        (qy > q ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}

bool has_line(const std::string& screen, const std::string& line) {
    for (const auto& l : split_lines(screen))
        if (l == line) return true;
    return false;
}

}  // namespace

TEST(SteadyRun, PrismaticChannelCarriesTheNormalDepth) {
    const auto dir = stage_case("steady_normal_depth", "normal_depth");
    const auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has_line(r.screen, "NORMAL TERMINATION"));

    // The progress meter: header, then exactly 80 symbols on one line.
    const auto screen = split_lines(r.screen);
    const auto title = std::find(screen.begin(), screen.end(),
                                 "                               PROGRESS METER"
                                 "                                   ");
    ASSERT_NE(title, screen.end());
    ASSERT_LT(title + 2, screen.end());
    EXPECT_EQ(*(title + 2), std::string(80, '#'));

    const double yn = trapezoid_normal_depth(20.0, 1.0, 0.03, 0.001, 50.0);
    const auto rows = data_rows(dir / "case_OUT_Profile.DAT");
    // Blocks of 11 sections: the initial one at 0 h, the hourly results at
    // 2 h (the first step writes none), and the final one at 2 h.
    ASSERT_EQ(rows.size(), 3u * 11u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0] + " " + row[2]);
        const double xt = std::stod(row[4]), q = std::stod(row[5]);
        const double zb = std::stod(row[7]), z = std::stod(row[8]);
        EXPECT_NEAR(zb, 100.0 + 0.001 * xt, 1e-9);
        EXPECT_NEAR(q, 50.0, 1e-9);
        EXPECT_NEAR(z - zb, yn, 0.005);  // within 5 mm of Manning's depth
        // The water that has passed the section: 50 m3/s since the start.
        ASSERT_EQ(row.size(), 23u);
        EXPECT_NEAR(std::stod(row[22]), 50.0 * 3600.0 * std::stod(row[0]), 1e-6);
    }
    // The time series shows the main-channel bed from its first line on
    // (the bed does not move: every line has the same value).
    const auto series = data_rows(dir / "case_OUT_TimeSeries.DAT");
    ASSERT_GE(series.size(), 2u);
    ASSERT_GE(series[0].size(), 4u);
    EXPECT_GT(std::stod(series[0][3]), 99.0);
    for (const auto& row : series) EXPECT_EQ(row[3], series[0][3]);

    EXPECT_EQ(read_lines(dir / "case_ERR.DAT"),
              (std::vector<std::string>{"Error file", "=========="}));
    EXPECT_TRUE(fs::exists(dir / "case_HEC_RAS_GEOMETRY.g01"));
    fs::remove_all(dir);
}

TEST(TimeLoopRuns, OutputScheduleOfAWholeRun) {
    // Steps of 0.25 h to 2 h, result files every hour, time series and plots
    // every half hour, HEC-RAS exports at 0.5, 0.75 and 1 h.
    const auto dir = stage_case(
        "steady_normal_depth", "schedule",
        {{"YDT 0.0 1.0 1.0 1.0 1", "YDT 0.0 0.25 1.0 0.5 3 5\nYRS 0.5 0.75 1.0"}});
    const auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;

    auto times = [](const std::vector<std::vector<std::string>>& rows) {
        std::vector<double> t;
        for (const auto& row : rows) t.push_back(std::stod(row[0]));
        return t;
    };
    auto blocks = [&](const fs::path& file, std::size_t per_block) {
        const auto t = times(data_rows(file));
        std::vector<double> first;
        for (std::size_t k = 0; k < t.size(); k += per_block) first.push_back(t[k]);
        EXPECT_EQ(t.size() % per_block, 0u) << file;
        return first;
    };
    // Initial line, then 0.5; the result files take the step ending at 1 h,
    // so the series follows at 1.25 (its time moves on by 0.5 to 1.0), then
    // 1.5; the step ending at 2 h writes results, and the final line is 2.
    EXPECT_EQ(times(data_rows(dir / "case_OUT_TimeSeries.DAT")),
              (std::vector<double>{0.0, 0.5, 1.25, 1.5, 2.0}));
    // Result files: initial, 1 h, 2 h, and the final block at 2 h.
    EXPECT_EQ(blocks(dir / "case_OUT_Profile.DAT", 11), (std::vector<double>{0.0, 1.0, 2.0, 2.0}));
    EXPECT_EQ(blocks(dir / "case_OUT_Volume.DAT", 11), (std::vector<double>{0.0, 1.0, 2.0, 2.0}));
    // Geometry with out_mode 1: every result call at least t_end/20 after
    // the last block, and every call at the end time.
    EXPECT_EQ(blocks(dir / "case_OUT_XC.DAT", 11 * 4), (std::vector<double>{0.0, 1.0, 2.0, 2.0}));
    // One export per time, numbered in order, each at its own time.
    for (int k = 1; k <= 3; ++k) {
        const auto file = dir / ("case_HEC_RAS_GEOMETRY.g0" + std::to_string(k));
        ASSERT_TRUE(fs::exists(file)) << file;
        const auto lines = read_lines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=" +
                                std::string(k == 1 ? "        0.5000"
                                                   : k == 2 ? "        0.7500" : "        1.0000"));
    }
    EXPECT_FALSE(fs::exists(dir / "case_HEC_RAS_GEOMETRY.g04"));
    // No rating-curve stations: the header alone.
    EXPECT_EQ(read_lines(dir / "case_OUT_RatingCurves.DAT").size(), 14u);
    fs::remove_all(dir);
}

TEST(RatingCurves, TwoRiversEachWithItsOwnRuns) {
    // River 1: two stations, three flows, of which the second is 0 (a dry
    // river 1: its steady solution fails); river 2: one station.
    auto dir = stage_case("rating_two_rivers", "rating_two");
    auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    auto lines = read_lines(dir / "case_OUT_RatingCurves.DAT");
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "# TITLE= \"Rating Curves\"");
    EXPECT_EQ(lines[13], " t,riv,xcid,xc,xt,q,zb,z,fslope,topw,hydrad,vel");

    // Rating curves at 0 h (first pass) and 1 h (before the step at whose
    // end the 2-hourly results are due): runs 1 and 3, ten sections each.
    auto rows = data_rows(dir / "case_OUT_RatingCurves.DAT");
    ASSERT_EQ(rows.size(), 2u * 2u * 10u);
    const double expected_q[2][2][5] = {
        {{8, 8, 10, 10, 10}, {15, 15, 15, 15, 15}},   // run 1: rivers 1, 2
        {{20, 20, 25, 25, 25}, {40, 40, 40, 40, 40}}};  // run 3
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& row = rows[k];
        ASSERT_EQ(row.size(), 12u);
        const int run = static_cast<int>((k / 10) % 2);
        const int riv = std::stoi(row[1]);
        const int xc = std::stoi(row[3]);
        SCOPED_TRACE(testing::Message() << "line " << k << " river " << riv << " xc " << xc);
        EXPECT_EQ(std::stod(row[0]), k < 20 ? 0.0 : 1.0);
        EXPECT_EQ(riv, static_cast<int>((k % 10) / 5) + 1);
        EXPECT_EQ(xc, static_cast<int>(k % 5) + 1);
        EXPECT_NEAR(std::stod(row[5]), expected_q[run][riv - 1][xc - 1], 1e-6);
        EXPECT_GT(std::stod(row[7]), std::stod(row[6]));  // water above the thalweg
    }
    // The failed run is a warning, once per rating-curve time.
    const auto err = read_lines(dir / "case_ERR.DAT");
    int warnings = 0;
    for (const auto& l : err)
        if (l.rfind("ERROR in: time_loop: rating curve run failed", 0) == 0) ++warnings;
    EXPECT_EQ(warnings, 2);
    // The rating runs leave the step's own solution alone: the main river
    // carries what river 1 brings to the junction (10 m3/s), not a split
    // scaled by the last rating run's discharges.
    for (const auto& row : data_rows(dir / "case_OUT_Profile.DAT"))
        EXPECT_NEAR(std::stod(row[5]), 10.0, 1e-9) << row[0] << " " << row[2];
    fs::remove_all(dir);

    // River 1 without YCP records: river 2 still gets its two runs, and
    // only river 2 is written.
    dir = stage_case("rating_second_river", "rating_second");
    r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    rows = data_rows(dir / "case_OUT_RatingCurves.DAT");
    ASSERT_EQ(rows.size(), 2u * 2u * 5u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k][1], "2");
        EXPECT_NEAR(std::stod(rows[k][5]), (k / 5) % 2 == 0 ? 12.0 : 30.0, 1e-6);
    }
    fs::remove_all(dir);
}

// The example's two exports: its three rivers read back as three reaches
// named from their NAM records, every section once.
TEST(HecRasExport, ExampleExportsReadBackAsThreeReaches) {
    const auto dir = scratch_dir("ras_example");
    fs::copy_file(fs::path(ZEPHRA_SOURCE_DIR) / "examples" / "steady" / "case.dat",
                  dir / "case.dat");
    const auto r = run_zephra(dir, "-e case.dat");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    for (const char* name : {"case_HEC_RAS_GEOMETRY.g01", "case_HEC_RAS_GEOMETRY.g02"}) {
        SCOPED_TRACE(name);
        const auto reaches = read_ras_reaches(read_lines(dir / name));
        std::vector<std::string> pairs;
        std::size_t nodes = 0;
        for (const auto& reach : reaches) {
            pairs.push_back(reach.river + "," + reach.reach);
            nodes += reach.nodes.size();
        }
        EXPECT_EQ(pairs, (std::vector<std::string>{"North Fork,reach", "South Fork,reach",
                                                   "Main Stem,reach"}));
        EXPECT_EQ(nodes, 32u);  // the surveyed sections
        // Its identifiers are the section locations: numeric stations.
        expect_loadable_network(reaches, true);
    }
    fs::remove_all(dir);
}

// The three-river network case with numbered sections: the interpolated
// sections get starred numeric stations strictly between their neighbours,
// and nothing else of the file differs from the run with text identifiers.
TEST(HecRasExport, NumberedNetworkReadsBackWithStarredStations) {
    const auto text_dir = stage_case("network", "ras_text_ids");
    const auto num_dir = scratch_dir("ras_numbered");
    {
        // Section k of a river gets the number 5000 - 100 k: "XIN R1S3 rest"
        // becomes "XIN 4700 rest".
        std::ofstream out(num_dir / "case.dat");
        for (const auto& line : read_lines(case_file("network"))) {
            const auto digits_end = [&line](std::size_t from) {
                while (from < line.size() && std::isdigit(static_cast<unsigned char>(line[from]))) ++from;
                return from;
            };
            const std::size_t river_end = line.rfind("XIN R", 0) == 0 ? digits_end(5) : 0;
            const std::size_t k_end = river_end == 6 && line.compare(6, 1, "S") == 0 ? digits_end(7) : 0;
            if (k_end > 7 && k_end < line.size() && line[k_end] == ' ')
                out << "XIN " << 5000 - 100 * std::stoi(line.substr(7, k_end - 7)) << " "
                    << line.substr(k_end + 1) << "\n";
            else
                out << line << "\n";
        }
    }
    for (const auto& dir : {text_dir, num_dir}) {
        const auto r = run_zephra(dir, "-e case.dat");
        ASSERT_EQ(r.exit_status, 0) << r.screen;
    }
    const auto text_lines = read_lines(text_dir / "case_HEC_RAS_GEOMETRY.g01");
    const auto num_lines = read_lines(num_dir / "case_HEC_RAS_GEOMETRY.g01");

    const auto reaches = read_ras_reaches(num_lines);
    ASSERT_EQ(reaches.size(), 3u);
    EXPECT_EQ(reaches[0].river + "," + reaches[0].reach, "West Fork,reach");
    EXPECT_EQ(reaches[1].river + "," + reaches[1].reach, "East Fork,reach");
    EXPECT_EQ(reaches[2].river + "," + reaches[2].reach, "Main Stem,reach");
    expect_loadable_network(reaches, true);
    int starred = 0;
    for (const auto& reach : reaches) {
        SCOPED_TRACE(reach.river);
        double prev = 1e9;
        for (const auto& n : reach.nodes) {
            EXPECT_EQ(n.type, 1);
            const bool star = n.station.back() == '*';
            starred += star;
            const double v = *ras_station_number(n.station);
            if (!star) {
                EXPECT_EQ(std::fmod(v, 100.0), 0.0) << n.station;
            }
            EXPECT_LT(v, prev) << n.station;  // stations fall downstream
            prev = v;
        }
    }
    // The same interpolated sections as in the text run, where they are "interp".
    EXPECT_EQ(starred, std::count_if(text_lines.begin(), text_lines.end(), [](const auto& l) {
                  return l.rfind("Type RM Length L Ch R =    1,interp    ,", 0) == 0;
              }));
    EXPECT_GT(starred, 0);

    // Line by line the same, apart from the station field of the node lines
    // and the time stamps.
    ASSERT_EQ(num_lines.size(), text_lines.size());
    for (std::size_t k = 0; k < num_lines.size(); ++k) {
        std::string a = num_lines[k], b = text_lines[k];
        if (a.rfind("Type RM Length L Ch R =    1,", 0) == 0 && a.size() > 39 && b.size() > 39) {
            a.replace(29, 10, 10, ' ');
            b.replace(29, 10, 10, ' ');
        }
        if (a.rfind("Node Last Edited Time=", 0) == 0) continue;
        EXPECT_EQ(a, b) << "line " << k + 1;
    }
    fs::remove_all(text_dir);
    fs::remove_all(num_dir);
}

// A row of a steady run is taken by the step that starts at its time, also
// when that start is a sum of steps that misses the row's time by rounding:
// ten steps of 0.1 h make 0.9999999999999999 h, and the row at 1.0 h must
// be solved from there, its value in the results written at 1.1 h.
TEST(TimeLoopRuns, SteadyRowsAreTakenByTheStepStartingAtTheirTime) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> replace;
        const char* section;  // whose column is checked
        std::size_t column;   // of the profile file
        double before, after;  // its value up to 1.0 h and from 1.1 h on
    };
    const std::string steps = "YDT 0.0 0.1 0.1 0.1 1";
    const std::vector<Case> cases = {
        {"upstream discharge", {{"U02 2.0 50.0", "U02 1.0 80.0"}}, "S01", 5, 50.0, 80.0},
        {"lateral inflow",
         {{"LNF 0", "LNF 1\nLFL 950.0 850.0\nLFD 0.0 0.0\nLFD 1.0 10.0"}},
         "S11", 5, 50.0, 60.0},
        {"downstream stage", {{"D01 2.0 101.6867", "D01 1.0 102.5"}}, "S11", 8, 101.6867, 102.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto replace = c.replace;
        replace["YDT 0.0 1.0 1.0 1.0 1"] = steps;
        const auto dir = stage_case("steady_normal_depth", std::string("row_time_") + c.name,
                                    replace);
        const auto r = run_zephra(dir, "-e case.dat");
        expect_clean_end(dir, r);
        int blocks = 0;
        for (const auto& row : data_rows(dir / "case_OUT_Profile.DAT")) {
            if (row[2] != c.section) continue;
            const double t = std::stod(row[0]);
            SCOPED_TRACE(row[0]);
            EXPECT_NEAR(std::stod(row[c.column]), t < 1.05 ? c.before : c.after, 1e-4);
            ++blocks;
        }
        // The initial block, one per step but the first, the final block.
        EXPECT_EQ(blocks, 21);
        fs::remove_all(dir);
    }

    // The time-step table too: a row at 1.0 h sets the steps from there on.
    const auto dir = stage_case("steady_normal_depth", "row_time_steps",
                                {{"YDT 0.0 1.0 1.0 1.0 1", steps + "\nYDT 1.0 0.5 0.5 0.5 1"}});
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    std::vector<double> times;
    for (const auto& row : data_rows(dir / "case_OUT_Profile.DAT"))
        if (row[2] == "S01") times.push_back(std::round(std::stod(row[0]) * 1e6) / 1e6);
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.5,
                                          2.0, 2.0}));
    fs::remove_all(dir);
}

// An unsteady run interpolates its time step between YDT rows, and takes a
// jump of it (two rows at one time) from the step that starts at the
// jump's time, also when that start falls short of it by rounding: 0.1 h
// steps up to 1.0 h, 0.5 h from there (ten steps of 0.1 h make
// 0.9999999999999999 h).  The step from there used to be another 0.1 h,
// putting every later result half a step off the hour.
TEST(TimeLoopRuns, AnUnsteadyRunTakesAJumpOfItsStepAtTheJumpsTime) {
    const auto dir = stage_case(
        "unsteady_inflow_ramp", "step_jump",
        {{"YDT 0.0 1.0 1.0 1.0",
          "YDT 0.0 0.1 0.1 0.1\nYDT 1.0 0.1 0.1 0.1\nYDT 1.0 0.5 0.5 0.5"}});
    const auto r = run_zephra(dir, "-e case.dat");
    expect_clean_end(dir, r);
    std::vector<double> times;
    for (const auto& row : data_rows(dir / "case_OUT_Profile.DAT")) {
        const double t = std::round(std::stod(row[0]) * 1e6) / 1e6;
        if (row[2] == "S1" && t <= 3.0) times.push_back(t);
    }
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.5,
                                          2.0, 2.5, 3.0}));
    fs::remove_all(dir);
}

TEST(TimeLoopRuns, RefusedRunsStopWithAClearMessage) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> replace;
        std::string message;
    };
    const std::string ysl = "YSL 1 0 0.0001 0.6 1.0 1 1 1";
    const std::vector<Case> cases = {
        // The vegetation switch without the groundwater file.
        {"vegetation", {{ysl, ysl + "\nVEG 1"}}, "ERROR in: ground_water: could not open file"},
        // A method the flow input accepts but the time loop has no solver for:
        // reported through the error file, not the screen alone.
        {"method", {{ysl, "YSL 5 0 0.0001 0.6 1.0 1 1 1"}},
         "ERROR in: time_loop: flow solution method: 5 not available, exiting..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = stage_case("steady_normal_depth", std::string("refused_") + c.name,
                                    c.replace);
        const auto r = run_zephra(dir, "-e case.dat");
        EXPECT_NE(r.exit_status, 0);
        EXPECT_TRUE(has_line(r.screen, c.message)) << r.screen;
        EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
        const auto err = read_lines(dir / "case_ERR.DAT");
        ASSERT_GE(err.size(), 4u);
        EXPECT_EQ(err[err.size() - 2], c.message);
        EXPECT_EQ(err.back(), " ....TERMINATING PROGRAM....");
        fs::remove_all(dir);
    }
}

// An input syntax error stops the reader with its report and ends the
// process with a non-zero status, like a fatal report of err_sub.
TEST(TimeLoopRuns, InputSyntaxErrorsEndWithANonZeroStatus) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> replace;
        std::vector<std::string> screen;
    };
    const std::string ydt = "YDT 0.0 1.0 1.0 1.0 1";
    const std::vector<Case> cases = {
        {"mandatory record missing", {{ydt, "* no time-step table"}},
         {expecting_record("YDT")}},
        {"unreadable item", {{ydt, "YDT 0.0 x 1.0 1.0 1"}}, {"  Error at record: "}},
        {"hash in a record", {{ydt, ydt + " # plotted"}}, {"ERROR in line      10   found"}},
        {"line longer than 500 characters", {{ydt, ydt + std::string(500, ' ') + "1"}},
         {"ERROR in line      10   line longer than 500 characters: text in column 522"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = stage_case("steady_normal_depth", "syntax_error", c.replace);
        const auto r = run_zephra(dir, "-e case.dat");
        EXPECT_NE(r.exit_status, 0);
        for (const std::string& s : c.screen)
            EXPECT_NE(r.screen.find(s), std::string::npos) << s << "\n" << r.screen;
        EXPECT_EQ(r.screen.find("NORMAL TERMINATION"), std::string::npos);
        fs::remove_all(dir);
    }
}
