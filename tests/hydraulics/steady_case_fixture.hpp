// An input case of tests/cases read end to end by the flow reader, with the
// intermediate sections interpolated, and the steady solution called as the
// time loop calls it.  Units 1 (input), 2 (echo) and 3 (errors) live in a
// scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/sparse.hpp"
#include "hydraulics/steady_flow.hpp"

namespace zephra_test {

class SteadyCase : public RunFilesFixture {
protected:
    SteadyCase() : RunFilesFixture("sf") {}

    void SetUp() override {
        clean();
        RunFilesFixture::SetUp();
    }
    void TearDown() override {
        RunFilesFixture::TearDown();
        clean();
    }
    // The states of the solvers that the model state does not hold.
    static void clean() {
        zephra::run_scratch().reset();
        zephra::sparse_limit_scratch(INT_MAX);
    }

    // The text of tests/cases/<name>/case.dat.
    static std::string case_text(const std::string& name) {
        return read_text(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name /
                         "case.dat");
    }
    // The text with the first line that starts with `from` and every line up
    // to (not including) the next line that starts with `until` replaced by
    // `with` (lines joined by '\n').
    static std::string replace_block(const std::string& text, const std::string& from,
                                     const std::string& until, const std::string& with) {
        const auto a = text.find("\n" + from);
        EXPECT_NE(a, std::string::npos) << from;
        const auto b = text.find("\n" + until, a + 1);
        EXPECT_NE(b, std::string::npos) << until;
        return text.substr(0, a + 1) + with + "\n" + text.substr(b + 1);
    }

    // Reads the input text with the flow reader, interpolates the sections
    // and sizes the property records.
    void read(const std::string& text) {
        const auto path = dir_ / "t.dat";
        std::ofstream(path) << text;
        ASSERT_TRUE(zephra::units().open(1, path.string(), zephra::UnitMode::read));
        int lineno = 0;
        bool station_first = false;
        const StopResult r = run_to_stop([&] {
            zephra::read_flow(1, 2, lineno, "test", station_first);
            zephra::xc_interpolate();
        });
        if (r.stopped) FAIL() << "the input was refused:\n" << r.screen << errors();
        prop.allocate(zephra::state().nxc);
    }
    void load(const std::string& name) { ASSERT_NO_FATAL_FAILURE(read(case_text(name))); }

    // One steady solution as the time loop asks for it; returns the status.
    int solve(int istep, double tt, int maxit = 60, int idebug = 0) {
        int status = 99;
        steady_flow_of_state(prop, istep, tt, status, idebug, maxit);
        return status;
    }

    static int first(int r) { return zephra::state().locriv(r); }
    static int last(int r) { return first(r) + zephra::state().nsta(r) - 1; }
    const zephra::hyd_prop& at(int i) const { return prop(i)(4); }
    double depth(int i) const { return at(i).z - at(i).zb; }
    // Total energy head of section i.
    double energy(int i) const {
        const auto& p = at(i);
        return p.z + p.alpha * p.vel * p.vel / (2.0 * zephra::state().grav);
    }

    std::string errors() { return join_lines(lines_of("t_ERR.DAT")); }
    std::string echo() { return join_lines(lines_of("t_OUT.DAT")); }

    // Runs f, which must end the run; returns the error file's text.
    template <class F>
    std::string stops(F&& f) {
        const StopResult r = run_to_stop(std::forward<F>(f));
        if (r.stopped) {
            EXPECT_NE(r.exit_status, 0);
        }
        screen_ = r.screen;
        EXPECT_TRUE(r.stopped) << "the run did not stop";
        return errors();
    }

    zephra::FArray<zephra::hyd_prop4, 1> prop;
    std::string screen_;
};

}  // namespace zephra_test
