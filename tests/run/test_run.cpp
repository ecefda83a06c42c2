// The run owner driven step by step in the test's own process: the result
// files grow on the schedule of the run's own steps, and a second run in the
// same process writes exactly what a first one does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/prismatic_channel.hpp"
#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

using namespace zephra;
namespace fs = std::filesystem;

namespace {

// Uniform flow in a prismatic channel, unsteady method 2 with a step of
// dt hours, results every out hours, to t_end.
std::string channel_case(double t_end, double dt, double out) {
    std::ostringstream s;
    s << "YTT Uniform flow stepped by the run owner\n"
      << "YSL 2 0 0.0001 0.6 1.0 1 1 1\n"
      << "YTM " << t_end << " 0 0.0 0.0 1 2026 1 1 0.0\n"
      << "YDT 0.0 " << dt << " " << out << " " << out << " 1\n"
      << "UFB 2\nU02 0.0 50.0\nU02 100.0 50.0\n"
      << "DFB 1\nD01 0.0 101.6867\nD01 100.0 101.6867\n"
      << "INF 0\nLNF 0\n";
    for (int k = 0; k < 3; ++k) {
        const double x = 1000.0 - 500.0 * k;
        const double bed = 100.0 + 0.001 * x;
        s << "XIN S0" << k + 1 << " " << bed + 1.6867 << " 50.0\n"
          << "XST " << x << " 0.0 0.0 0.0 0 0 0.0\n"
          << "XSP 0 " << bed + 4 << " 4 " << bed << " 24 " << bed << " 28 " << bed + 4 << "\n"
          << "XRH 0 0.03\nXOX 0 28\nXFL 0.1 0.3\n"
          << "XSL 0.0 " << x << " 28.0 " << x << "\n";
    }
    s << "END\n";
    return s.str();
}

// The distinct times of the data lines of a result file, in file order.
std::vector<double> block_times(const fs::path& file) {
    std::vector<double> times;
    for (const std::string& line : zephra_test::read_lines(file)) {
        if (line.empty() || line[0] == '#' || line.find(',') != std::string::npos) continue;
        const double t = std::stod(line);
        if (times.empty() || times.back() != t) times.push_back(t);
    }
    return times;
}

// Every file of a folder with its text; lines carrying the wall clock are
// left out.
std::map<std::string, std::string> result_texts(const fs::path& dir) {
    std::map<std::string, std::string> texts;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() < 4 || name.substr(name.size() - 4) != ".DAT") continue;
        std::string text;
        for (const std::string& line : zephra_test::read_lines(e.path()))
            if (line.find("Simulation Time") == std::string::npos &&
                line.find("Simulation Date") == std::string::npos)
                text += line + "\n";
        texts[name] = text;
    }
    return texts;
}

class RunOwner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zephra_test::test_scratch_dir("run_owner");
        reset_state();
    }
    void TearDown() override {
        units().close_all();
        reset_state();
        fs::remove_all(dir_);
    }

    fs::path write_case(const std::string& sub, const std::string& text) {
        fs::create_directories(dir_ / sub);
        const fs::path file = dir_ / sub / "case.dat";
        std::ofstream(file) << text;
        return file;
    }

    // Runs the case at file to its end in this process.
    static void run_whole(const fs::path& file) {
        zephra::Run run;
        run.open(file.string());
        while (run.step()) {
        }
        EXPECT_EQ(run.close(), 0);
    }

    fs::path dir_;
};

TEST_F(RunOwner, ResultBlocksFollowTheStepsTaken) {
    // Steps of 0.5 h, results every hour, to 3 h: blocks at 0, 1, 2, 3.
    // Without a flush interval each block reaches the file with its step.
    struct NoFlushInterval {
        NoFlushInterval() { zephra::units().set_flush_interval(0.0); }
        ~NoFlushInterval() { zephra::units().set_flush_interval(1.0); }
    } no_interval;
    const fs::path file = write_case("a", channel_case(3.0, 0.5, 1.0));
    const fs::path profile = dir_ / "a" / "case_OUT_Profile.DAT";
    zephra::Run run;
    run.open(file.string());
    EXPECT_TRUE(block_times(profile).empty());

    std::vector<double> times_after;
    bool more = true;
    int steps = 0;
    while (more) {
        more = run.step();
        ++steps;
        EXPECT_NEAR(run.time(), 0.5 * steps, 1e-12);
        EXPECT_EQ(run.step_number(), steps);
        const std::vector<double> t = block_times(profile);
        times_after.push_back(t.empty() ? -1.0 : t.back());
    }
    EXPECT_EQ(steps, 6);
    // The first step writes the initial block; each full hour adds its own.
    EXPECT_EQ(times_after, (std::vector<double>{0, 1, 1, 2, 2, 3}));
    // The state the owner holds carries the inflow (within the small
    // transient of the start from the steady solution).
    for (int i = 1; i <= state().nxc; ++i)
        if (run.xc_prop()(i)(4).area > 0.0) {
            EXPECT_NEAR(run.xc_prop()(i)(4).q, 50.0, 0.01);
        }
    EXPECT_EQ(run.close(), 0);
    EXPECT_EQ(block_times(profile), (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(RunOwner, ASecondRunInTheSameProcessWritesWhatAFirstDoes) {
    // A different run first fills every work area with other sizes; the
    // runs after it must not see any of it.
    const fs::path other = write_case("other", channel_case(2.0, 0.25, 0.5));
    const fs::path first = write_case("first", channel_case(3.0, 0.5, 1.0));
    run_whole(first);
    run_whole(other);
    const fs::path second = write_case("second", channel_case(3.0, 0.5, 1.0));
    run_whole(second);

    const auto a = result_texts(dir_ / "first");
    const auto b = result_texts(dir_ / "second");
    ASSERT_EQ(a.size(), 15u);  // error and echo files and thirteen results
    for (const auto& [name, text] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_EQ(text, b.at(name)) << name;
    }
}

// The river of two sections 1 km apart, closed at its outlet, whose second
// section empties upstream into the first (making water from 0.15 h on),
// with a pump at its first section asking 5 m3/s of a river that brings
// nothing (short from the first step on).  Where `sediment`, a sand bed
// routed with Brownlie's equation, which an SI run cannot take: the
// sediment step of the first step ends the run without a fatal report of
// its own.
std::string closed_river_with_a_pump(bool sediment) {
    zephra_test::PrismaticChannel c;
    c.sections = 2;
    c.dx = 1000.0;
    c.slope = -0.005;
    c.dt = 180.0;
    c.t_end = 6.0;
    c.series = 2;
    c.inflow_rows = {{0.0, 0.0}, {1000.0, 0.0}};
    c.outlet = "DFB 2\nD02 0 0\nD02 1000 0";
    c.start_q = 1e-6;
    c.start_heights = {{1, 0.01}, {2, 2.0}};
    c.laterals = "LNF 1\nLFL 900 800\nLFD 0 -5\nLFD 1000 -5";
    std::string text = zephra_test::prismatic_channel_text(c);
    if (!sediment) return text;
    text.replace(text.find("YSL 4 0 "), 8, "YSL 4 1 ");
    text.replace(text.rfind("END\n"), 4,
                 "YST 3 1.0 1 10 0.1 10.0 3\nYSP 0.004 0.0625 2.0 0.15 2.65\n"
                 "YSG 0.25 0.5 15602.4\nUSB 1\nUS1 0.0\nLNS 1\nLSL 900 800 0\nBT1 1 2\nBTT 0.5 2.0\n"
                 "BTT 0.5 2.0\nBP1 1\nBPL 1.0\nBPL 1.0\nBPL 1.0\nTMP 0.0 20.0\n"
                 "TMP 6.0 20.0\nFI1 1 2\nFIM 0.0 28.0 0.0 28.0 50.0 200.0\n"
                 "FIM 0.0 28.0 0.0 28.0 50.0 200.0\nSEQ BROWNLIE\nSA1 1 2\n"
                 "SAT 60 60 0.25 1.0 1.0 0 0 0\nSAT 60 60 0.25 1.0 1.0 0 0 0\nEND\n");
    return text;
}

// What a run owes is reported at whatever end it comes to, once, in one
// order: the withdrawals its rivers could not meet, then the water its
// steps made where a river ran dry.  A fatal report elsewhere in a step (a
// sediment step that does not converge, say), one that goes through the
// screen's own fatal path, and an end with no fatal report of its own
// give it first.  (The water made was written only at a normal end and
// where the flow solution failed; the withdrawals not met were lost at
// every fatal end outside the flow solution.)
TEST_F(RunOwner, TheReportsARunOwesAreWrittenAtEveryEnd) {
    enum class End { normal, error_routine, screen_path, no_report };
    struct Case {
        const char* what;
        End end;
        bool water_made;                 // made by the time the run ends
        std::vector<std::string> last;   // the lines after the reports
    };
    const std::string sediment_fatal = "ERROR in: sed_step: the sediment step did not converge";
    const Case cases[] = {
        {"a normal end", End::normal, true, {}},
        {"a fatal report", End::error_routine, true,
         {sediment_fatal, " ....TERMINATING PROGRAM...."}},
        {"a fatal report in the routine's own words", End::screen_path, true,
         {"the state is beyond repair", " ....TERMINATING PROGRAM...."}},
        {"an end without a fatal report", End::no_report, false, {}},
    };
    const std::string withdrawal =
        "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not be met in "
        "full (the river held less water than it takes); first time (h) and volume not taken "
        "(m3) =";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = std::string("end") + std::to_string(static_cast<int>(c.end));
        const fs::path file = write_case(sub, closed_river_with_a_pump(c.end == End::no_report));
        {
            zephra::Run run;
            run.open(file.string());
            switch (c.end) {
                case End::normal:
                    while (run.step()) {
                    }
                    EXPECT_EQ(run.close(), 0);
                    break;
                case End::error_routine:
                    while (run.time() < 1.0) ASSERT_TRUE(run.step());
                    EXPECT_THROW(err_sub("sed_step", "the sediment step did not converge", -1),
                                 RunTerminated);
                    break;
                case End::screen_path: {
                    while (run.time() < 1.0) ASSERT_TRUE(run.step());
                    const std::vector<std::string> lines = {"the state is beyond repair"};
                    EXPECT_THROW(screen_fatal(lines), RunTerminated);
                    break;
                }
                case End::no_report:
                    EXPECT_THROW(run.step(), RunTerminated);
                    break;
            }
        }
        units().close_all();
        const std::vector<std::string> lines =
            zephra_test::read_lines(dir_ / sub / "case_ERR.DAT");
        ASSERT_EQ(lines.size(), 4 + (c.water_made ? 2 : 0) + c.last.size());
        EXPECT_EQ(lines[2], withdrawal);
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(lines[3].c_str(), " %lf , %lf", &first, &volume), 2) << lines[3];
        EXPECT_EQ(first, 0.0);
        EXPECT_GT(volume, 0.0);
        if (c.water_made) {
            EXPECT_EQ(lines[4].rfind("ERROR in: unsteady_flow: river 1 made water where its "
                                     "sections ran dry",
                                     0),
                      0u)
                << lines[4];
            ASSERT_EQ(std::sscanf(lines[5].c_str(), " %lf , %lf", &first, &volume), 2)
                << lines[5];
            EXPECT_GT(volume, 0.0);
        }
        const std::vector<std::string> last(lines.end() - static_cast<long>(c.last.size()),
                                            lines.end());
        EXPECT_EQ(last, c.last);
    }
}

}  // namespace

