// A flow case read in-process from tests/cases/<name>/case.dat (the flow
// reader and the section interpolation, as the program runs them), then
// advanced step by step by the unsteady solver as the time loop would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "hydraulics/find_bottom.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/unsteady_flow.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"
#include "support/units.hpp"

namespace zephra_test {

class UnsteadyCase : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace zephra;
        dir_ = std::filesystem::temp_directory_path() /
               ("zephra_uf_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        reset_state();
        err_sub_reset();
        unsteady_flow_reset();
        lateralf_reset();
        ASSERT_TRUE(units().open(3, (dir_ / "t_ERR.DAT").string(), UnitMode::write));
        err_sub("FIRST TIME", "", 0);
        ASSERT_TRUE(units().open(2, (dir_ / "t_OUT.DAT").string(), UnitMode::write));
    }
    void TearDown() override {
        zephra::units().close_all();
        zephra::err_sub_reset();
        zephra::reset_state();
        zephra::unsteady_flow_reset();
        zephra::lateralf_reset();
        std::filesystem::remove_all(dir_);
    }

    // Reads the case and sets the state of every section from its initial
    // water surface and discharge (XIN), as a steady solution would leave it.
    void load(const std::string& name) {
        using namespace zephra;
        const auto path =
            std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name / "case.dat";
        ASSERT_TRUE(units().open(1, path.string(), UnitMode::read)) << path;
        int lineno = 0;
        bool station_first = false;
        ::testing::internal::CaptureStdout();  // the run-mode lines of the reader
        read_flow(1, 2, lineno, "test      ", station_first);
        ::testing::internal::GetCapturedStdout();
        xc_interpolate();
        units().close(1);

        ModelState& s = state();
        for (int i = 1; i <= s.nxc; ++i) {
            // Channel-adjustment limits that fix nothing.
            s.crosmin(i) = s.crosmin2(i) = s.botmin(i) = -1e30;
            s.crosmax(i) = s.crosmax2(i) = s.botmax(i) = 1e30;
        }
        xc_prop.allocate(s.nxc);
        pxc_prop.allocate(s.nxc);
        sedmom_1.allocate(s.nxc);
        sedmom_2.allocate(s.nxc);
        dt = s.dth_dt(1);
        tt = s.t_start;
        for (int r = 1; r <= s.nriv; ++r) {
            for (int i = first(r); i <= last(r); ++i)
                set_section(i, s.xc(i).z_init, s.xc(i).q_init);
            q(last(r) + 1) = q(last(r));
            prop(last(r) + 1) = prop(last(r));
        }
    }

    // Section i at the water surface z with the discharge qq.
    void set_section(int i, double z, double qq) {
        using namespace zephra;
        ModelState& s = state();
        hyd_prop4& p = xc_prop(i);
        p(4).z = z;
        p(4).q = qq;
        const int n = s.npt(i);
        find_bottom(i, n, z, column(s.bottom, i), column(s.crosloc, i), p(4).sta_zb, p(4).zb,
                    s.floodplain_option, s.xc(i), column(s.dead, i), column(s.pdead, i),
                    column(s.dry, i), column(s.block, i), column(s.fixed_e, i),
                    column(s.fixed_d, i), s.crosmin(i), s.crosmax(i), s.crosmin2(i), s.crosmax2(i),
                    s.botmin(i), s.botmax(i));
        int st = 0;
        section_properties(s.xc(i), p, column(s.bottom, i), column(s.crosloc, i), column(s.dry, i),
                           column(s.dead, i), column(s.pdead, i), column(s.block, i),
                           s.crosloc(1, i), s.crosloc(n, i),
                           std::span<double>(&s.wpm(1, i, 1), static_cast<std::size_t>(s.maxpts)),
                           column(s.rr, i), s.manning_k, 60, n, st, 0);
    }

    // One step of the unsteady solver at tt; then tt advances by dt.
    int step(int idebug = 0) {
        using namespace zephra;
        ModelState& s = state();
        int status = -99;
        unsteady_flow(sedmom_1, sedmom_2, s.xc, xc_prop, pxc_prop, 0, tt, s.start_julday, s.ytm_r3,
                      s.theta, dt, s.isolve, s.crosloc, s.bottom, s.rr, s.wpm, s.dead, s.pdead,
                      s.dry, s.block, s.fixed_e, s.fixed_d, s.crosmin, s.crosmax, s.crosmin2,
                      s.crosmax2, s.botmin, s.botmax, s.us_bc, s.ds_bc, s.ds_bc2, s.ds_bc3, s.in_bc,
                      s.xc_id, s.st3, s.t3, s.nqf, s.nkqf, s.x1qf, s.x2qf, s.locriv, s.nxc,
                      s.maxnts, s.maxpts, s.nibc_total, s.maxarea, s.nriv, s.nsta, s.npt, s.grav,
                      s.conv_tol, s.floodplain_option, status, idebug, s.manning_k, 60,
                      s.l_si_units);
        tt += dt;
        return status;
    }

    static int first(int r) { return zephra::state().locriv(r); }
    static int last(int r) { return zephra::state().locriv(r) + zephra::state().nsta(r) - 1; }
    double& q(int i) { return xc_prop(i)(4).q; }
    double& z(int i) { return xc_prop(i)(4).z; }
    zephra::hyd_prop4& prop(int i) { return xc_prop(i); }

    // Control length of section i as continuity weighs it: the sub-section
    // control lengths by conveyance (the main channel's when dry).
    double control_length(int i) {
        const zephra::xc_type& x = zephra::state().xc(i);
        const zephra::hyd_prop4& p = xc_prop(i);
        if (p(4).istat == -1 || p(4).conv <= 1e-10) return x.cvlen_ch;
        return (p(1).conv * x.cvlen_l + p(2).conv * x.cvlen_r + p(3).conv * x.cvlen_ch) / p(4).conv;
    }
    // Water stored in river r (flowing and ineffective area times control
    // length).
    double volume(int r) {
        double v = 0.0;
        for (int i = first(r); i <= last(r); ++i)
            v += (xc_prop(i)(4).area + xc_prop(i)(4).area_dead) * control_length(i);
        return v;
    }

    std::string file_text(const char* name) const {
        zephra::units().flush_all();
        std::ifstream in(dir_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string errors() const { return file_text("t_ERR.DAT"); }
    std::string echo() const { return file_text("t_OUT.DAT"); }

    zephra::FArray<zephra::hyd_prop4, 1> xc_prop, pxc_prop;
    zephra::FArray<double, 1> sedmom_1, sedmom_2;
    double tt = 0.0;
    double dt = 0.0;
    std::filesystem::path dir_;
};

}  // namespace zephra_test
