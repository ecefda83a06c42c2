// A small model state for the hydraulics tests: a few section slots filled
// by hand, unit constants of either unit system (english_units() and
// si_units() of common/model_setup.hpp), and an error file.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"

namespace zephra_test {

struct Pt {
    double sta, z;
};

// Closed-form Manning conveyance of an area with a wetted perimeter.
inline double manning_conv(double k, double n, double area, double per) {
    return k / n * area * std::cbrt((area / per) * (area / per));
}

class HydFixture : public RunFilesFixture {
protected:
    static constexpr int kSlots = 3;
    static constexpr int kMaxPts = 450;

    HydFixture() : RunFilesFixture("hyd", Files::errors) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        allocate_model({.nriv = 1, .nxc = kSlots, .maxpts = kMaxPts, .maxarea = 3, .maxnbp = 2,
            .maxtube = 1, .maxnts = 3, .nibc_total = 1});
        english_units();
        prop.allocate(kSlots);
        // Adjustment limits that fix nothing.
        for (int i = 1; i <= kSlots; ++i) no_channel_limits(i);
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
        zephra::hyd_prop4& p = prop(i);
        p(4).z = z;
        p(4).q = q;
        find_bottom_at(i, z, p);
        int status = -99;
        section_properties_at(i, p, status);
        EXPECT_EQ(status, 0);
        return p;
    }

    std::vector<std::string> errors() { return lines_of("t_ERR.DAT"); }

    zephra::FArray<zephra::hyd_prop4, 1> prop;
};

}  // namespace zephra_test
