// A flow case read in-process from tests/cases/<name>/case.dat (the flow
// reader and the section interpolation, as the program runs them), then
// advanced step by step by the unsteady solver as the time loop would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/run_scratch.hpp"
#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "flow_input/read_flow.hpp"
#include "flow_input/xc_interpolate.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/unsteady_flow.hpp"

namespace zephra_test {

class UnsteadyCase : public RunFilesFixture, public UnsteadyArrays {
protected:
    UnsteadyCase() : RunFilesFixture("uf") {}

    void SetUp() override {
        zephra::run_scratch().reset();
        RunFilesFixture::SetUp();
    }
    void TearDown() override {
        RunFilesFixture::TearDown();
        zephra::run_scratch().reset();
    }

    // Reads the case and sets the state of every section from its initial
    // water surface and discharge (XIN), as a steady solution would leave it.
    void load(const std::string& name) {
        load_file(std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name /
                  "case.dat");
    }
    // The same for a case given as its text (kept in the test's folder).
    void load_text(const std::string& text) {
        const auto path = dir_ / "case.dat";
        std::ofstream(path) << text;
        load_file(path);
    }
    void load_file(const std::filesystem::path& path) {
        using namespace zephra;
        ASSERT_TRUE(units().open(1, path.string(), UnitMode::read)) << path;
        int lineno = 0;
        bool station_first = false;
        ::testing::internal::CaptureStdout();  // the run-mode lines of the reader
        read_flow(1, 2, lineno, "test      ", station_first);
        ::testing::internal::GetCapturedStdout();
        xc_interpolate();
        units().close(1);

        ModelState& s = state();
        for (int i = 1; i <= s.nxc; ++i) no_channel_limits(i);
        UnsteadyArrays::allocate(s.nxc);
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
        zephra::hyd_prop4& p = xc_prop(i);
        p(4).z = z;
        p(4).q = qq;
        find_bottom_at(i, z, p);
        int st = 0;
        section_properties_at(i, p, st);
    }

    // One step of the unsteady solver at tt; then tt advances by dt.
    int step(int idebug = 0) {
        int status = -99;
        unsteady_flow_of_state(*this, tt, dt, status, idebug);
        tt += dt;
        return status;
    }

    static int first(int r) { return zephra::state().locriv(r); }
    static int last(int r) { return zephra::state().locriv(r) + zephra::state().nsta(r) - 1; }
    double& q(int i) { return xc_prop(i)(4).q; }
    double& z(int i) { return xc_prop(i)(4).z; }
    zephra::hyd_prop4& prop(int i) { return xc_prop(i); }

    // Water held in section i: each part's area (flowing and ineffective)
    // times the part's own control length; part 1, 2 or 3 alone (left
    // overbank, right overbank, channel), or 0 for the whole section.
    double section_volume(int i, int part = 0) {
        const zephra::xc_type& x = zephra::state().xc(i);
        const double len[3] = {x.cvlen_l, x.cvlen_r, x.cvlen_ch};
        double v = 0.0;
        for (int s = 1; s <= 3; ++s)
            if (part == 0 || part == s)
                v += len[s - 1] * (xc_prop(i)(s).area + xc_prop(i)(s).area_dead);
        return v;
    }
    // The same summed over the sections of river r.
    double volume(int r, int part = 0) {
        double v = 0.0;
        for (int i = first(r); i <= last(r); ++i) v += section_volume(i, part);
        return v;
    }

    std::string errors() const { return file_text("t_ERR.DAT"); }
    std::string echo() const { return file_text("t_OUT.DAT"); }

    double tt = 0.0;
    double dt = 0.0;
};

}  // namespace zephra_test
