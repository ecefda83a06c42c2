// A small model state for the hydraulics tests: a few section slots filled
// by hand, unit constants of either unit system, and an error file.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hydraulics/find_bottom.hpp"
#include "hydraulics/section_properties.hpp"
#include "run/allocate_arrays.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"
#include "support/units.hpp"

namespace zephra_test {

struct Pt {
    double sta, z;
};

// Closed-form Manning conveyance of an area with a wetted perimeter.
inline double manning_conv(double k, double n, double area, double per) {
    return k / n * area * std::cbrt((area / per) * (area / per));
}

class HydFixture : public ::testing::Test {
protected:
    static constexpr int kSlots = 3;
    static constexpr int kMaxPts = 450;

    void SetUp() override {
        using namespace zephra;
        dir_ = std::filesystem::temp_directory_path() /
               ("zephra_hyd_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        reset_state();
        err_sub_reset();
        ASSERT_TRUE(units().open(3, (dir_ / "t_ERR.DAT").string(), UnitMode::write));
        err_sub("FIRST TIME", "", 0);

        ModelState& s = state();
        s.nriv = 1;
        s.nxc = kSlots;
        s.maxpts = kMaxPts;
        s.maxarea = 3;
        s.maxnbp = 2;
        s.maxtube = 1;
        s.maxnts = 3;
        s.nibc_total = 1;
        allocate_arrays();
        english_units();
        prop.allocate(kSlots);
        for (int i = 1; i <= kSlots; ++i) {
            // Adjustment limits that fix nothing.
            s.crosmin(i) = s.crosmin2(i) = -1e30;
            s.crosmax(i) = s.crosmax2(i) = 1e30;
            s.botmin(i) = -1e30;
            s.botmax(i) = 1e30;
        }
    }
    void TearDown() override {
        zephra::units().close_all();
        zephra::err_sub_reset();
        zephra::reset_state();
        std::filesystem::remove_all(dir_);
    }

    static void english_units() {
        auto& s = zephra::state();
        s.l_si_units = false;
        s.grav = 32.2;
        s.manning_k = 1.486;
        s.gamma_w = 62.4269;
        s.rho_water = 62.4269 / 32.2;
    }
    static void si_units() {
        auto& s = zephra::state();
        s.l_si_units = true;
        s.grav = 9.81;
        s.manning_k = 1.0;
        s.gamma_w = 9810.0;
        s.rho_water = 1000.0;
    }

    // Section i from its points, one Manning n for all, bank points lob and
    // rob (0: the first and the last point), no skew, no areas.
    static void set_section(int i, const std::vector<Pt>& pts, double n, int lob = 0, int rob = 0) {
        auto& s = zephra::state();
        s.npt(i) = static_cast<int>(pts.size());
        for (int k = 1; k <= s.npt(i); ++k) {
            s.crosloc(k, i) = pts[k - 1].sta;
            s.bottom(k, i) = pts[k - 1].z;
            s.rr(k, i) = n;
        }
        auto& x = s.xc(i);
        x.lob_point = lob > 0 ? lob : 1;
        x.rob_point = rob > 0 ? rob : s.npt(i);
        x.cos_skew = 1.0;
        x.nlevee = x.ndead = x.npdead = x.nblock = x.nriprap = 0;
    }

    // find_bottom then section_properties of section i at z and q, as every
    // solver calls them.
    zephra::hyd_prop4& props_at(int i, double z, double q) {
        using namespace zephra;
        ModelState& s = state();
        hyd_prop4& p = prop(i);
        p(4).z = z;
        p(4).q = q;
        const int n = s.npt(i);
        find_bottom(i, n, z, column(s.bottom, i), column(s.crosloc, i), p(4).sta_zb, p(4).zb,
                    s.floodplain_option, s.xc(i), column(s.dead, i), column(s.pdead, i),
                    column(s.dry, i), column(s.block, i), column(s.fixed_e, i),
                    column(s.fixed_d, i), s.crosmin(i), s.crosmax(i), s.crosmin2(i),
                    s.crosmax2(i), s.botmin(i), s.botmax(i));
        int status = -99;
        std::span<double> wpm(&s.wpm(1, i, 1), static_cast<std::size_t>(s.maxpts));
        section_properties(s.xc(i), p, column(s.bottom, i), column(s.crosloc, i),
                           column(s.dry, i), column(s.dead, i), column(s.pdead, i),
                           column(s.block, i), s.crosloc(1, i), s.crosloc(n, i), wpm,
                           column(s.rr, i), s.manning_k, 60, n, status, 0);
        EXPECT_EQ(status, 0);
        return p;
    }

    std::vector<std::string> errors() {
        zephra::units().flush_all();
        std::vector<std::string> out;
        std::ifstream in(dir_ / "t_ERR.DAT");
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }

    zephra::FArray<zephra::hyd_prop4, 1> prop;
    std::filesystem::path dir_;
};

}  // namespace zephra_test
