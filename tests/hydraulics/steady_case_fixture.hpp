// An input case of tests/cases read end to end by the flow reader, with the
// intermediate sections interpolated, and the steady solution called as the
// time loop calls it.  Units 1 (input), 2 (echo) and 3 (errors) live in a
// scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/sparse.hpp"
#include "hydraulics/steady_flow.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra_test {

class SteadyCase : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zephra_sf_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        clean();
        ASSERT_TRUE(zephra::units().open(3, (dir_ / "t_ERR.DAT").string(), zephra::UnitMode::write));
        zephra::err_sub("FIRST TIME", "", 0);
        ASSERT_TRUE(zephra::units().open(2, (dir_ / "t_OUT.DAT").string(), zephra::UnitMode::write));
    }
    void TearDown() override {
        zephra::units().close_all();
        clean();
        std::filesystem::remove_all(dir_);
    }
    static void clean() {
        zephra::reset_state();
        zephra::err_sub_reset();
        zephra::steady_flow_reset();
        zephra::lateralf_reset();
        zephra::sparse_limit_scratch(INT_MAX);
    }

    // The text of tests/cases/<name>/case.dat.
    static std::string case_text(const std::string& name) {
        std::ifstream in(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name /
                         "case.dat");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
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
        ::testing::internal::CaptureStdout();
        try {
            zephra::read_flow(1, 2, lineno, "test", station_first);
            zephra::xc_interpolate();
        } catch (const zephra::RunTerminated&) {
            const std::string screen = ::testing::internal::GetCapturedStdout();
            FAIL() << "the input was refused:\n" << screen << errors();
        }
        ::testing::internal::GetCapturedStdout();
        prop.allocate(zephra::state().nxc);
    }
    void load(const std::string& name) { ASSERT_NO_FATAL_FAILURE(read(case_text(name))); }

    // One steady solution as the time loop asks for it; returns the status.
    int solve(int istep, double tt, int maxit = 60, int idebug = 0) {
        using namespace zephra;
        ModelState& s = state();
        int status = 99;
        steady_flow(s.xc, prop, istep, tt, s.ytm_r3, s.isolve, s.l_unsteady, s.crosloc, s.bottom,
                    s.rr, s.wpm, s.dead, s.pdead, s.dry, s.block, s.fixed_e, s.fixed_d,
                    s.crosmin, s.crosmax, s.crosmin2, s.crosmax2, s.botmin, s.botmax, s.us_bc,
                    s.ds_bc, s.in_bc, s.xc_id, s.st3, s.t3, s.nqf, s.nkqf, s.x1qf, s.x2qf,
                    s.locriv, s.nxc, s.maxnts, s.maxpts, s.nibc_total, s.maxarea, s.nriv, s.nsta,
                    s.npt, s.grav, s.conv_tol, s.floodplain_option, status, idebug, s.manning_k,
                    maxit);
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

    std::vector<std::string> lines_of(const std::string& name) {
        zephra::units().flush_all();
        std::vector<std::string> out;
        std::ifstream in(dir_ / name);
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    std::string errors() {
        std::string all;
        for (const auto& l : lines_of("t_ERR.DAT")) all += l + "\n";
        return all;
    }
    std::string echo() {
        std::string all;
        for (const auto& l : lines_of("t_OUT.DAT")) all += l + "\n";
        return all;
    }

    // Runs f, which must end the run; returns the error file's text.
    template <class F>
    std::string stops(F&& f) {
        ::testing::internal::CaptureStdout();
        bool stopped = false;
        try {
            f();
        } catch (const zephra::RunTerminated& t) {
            stopped = true;
            EXPECT_NE(t.exit_status, 0);
        }
        screen_ = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(stopped) << "the run did not stop";
        return errors();
    }

    zephra::FArray<zephra::hyd_prop4, 1> prop;
    std::filesystem::path dir_;
    std::string screen_;
};

}  // namespace zephra_test
