// The model state and its allocation: extents of every array, the values an
// array holds right after allocation, which record components exist, the
// storage layout, release, and refusal of sizes that cannot be allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/model_setup.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/termination.hpp"

using namespace zephra;

namespace {

using Sizes = zephra_test::ModelSizes;
using zephra_test::set_sizes;

// Distinct sizes, so that an extent taken from the wrong size shows.
constexpr Sizes distinct{2, 7, 5, 9, 11, 3, 12, 13, 4, 6, 8};

// Copies the sizes with each negative one raised to 0, so the expected extents match allocation,
// which treats negative sizes as 0. For example, nibc_total -1 gives extent 0.
Sizes clamped(Sizes z) {
    for (int* v : {&z.nriv, &z.nxc, &z.maxpts, &z.maxarea, &z.maxnbp, &z.maxtube, &z.maxnts,
                   &z.nibc_total, &z.maxlay, &z.nf, &z.ncontam})
        if (*v < 0) *v = 0;
    return z;
}

// Extents of an array, empty when it is not allocated.
template <class T, int R>
std::vector<int> shape(const FArray<T, R>& a) {
    // Returns an empty vector for an unallocated array, while an allocated array of extent zero
    // gives {0}. Tests rely on this to tell "not allocated" from "allocated but empty".
    std::vector<int> v;
    if (!a.allocated()) return v;
    for (int d = 1; d <= R; ++d) v.push_back(a.extent(d));
    return v;
}

struct Row {
    const char* name;
    std::vector<int> got;
    std::vector<int> want;
};

// Stringizes the member name for failure messages and reads the actual extents from a variable s
// that must be in scope where the macro is used.
#define ROW(a, ...) \
    Row { #a, shape(s.a), std::vector<int>{__VA_ARGS__} }

// Every array of the model state with the extents it must have.
std::vector<Row> all_arrays(const ModelState& s, const Sizes& raw) {
    // The expected extents come from the clamped sizes. The fixed dimensions 60 and 10 do not
    // depend on any size.
    const Sizes z = clamped(raw);
    const int nriv = z.nriv, nxc = z.nxc, maxpts = z.maxpts, maxtube = z.maxtube,
              maxnts = z.maxnts, nibc = z.nibc_total, maxlay = z.maxlay, nf = z.nf,
              nc = z.ncontam;
    // Extents are listed in indexing order, so pnn_mass(k, i, l, m) expects (maxpts, nxc, maxlay,
    // nf). A swapped pair only shows up because the distinct sizes differ from one another.
    return {
        ROW(xc, nxc), ROW(us_bc, nriv), ROW(ds_bc, nriv), ROW(ds_bc2, nriv), ROW(ds_bc3, nriv),
        ROW(in_bc, nibc), ROW(bed_rock, nxc), ROW(sed_parm, nxc), ROW(dredge, nxc),
        ROW(nsta, nriv), ROW(locriv, nriv), ROW(riverName, nriv), ROW(nstube, nriv),
        ROW(npt, nxc), ROW(npt0, nxc), ROW(nxm, nxc), ROW(iHotC, nxc), ROW(base_rate, nxc),
        ROW(xc_id, nxc), ROW(idxc, nxc), ROW(locxc, nxc), ROW(zb0, nxc), ROW(zba, nxc),
        ROW(crosloc, maxpts, nxc), ROW(bottom, maxpts, nxc), ROW(crosloc0, maxpts, nxc),
        ROW(bottom0, maxpts, nxc), ROW(rr, maxpts, nxc), ROW(loc_rr, 60, nxc),
        ROW(sect_rr, 60, nxc), ROW(num_rr, nxc), ROW(n_cut, nxc), ROW(loc_cut, maxpts, nxc),
        ROW(loc_cut_y, maxpts, nxc), ROW(x_gis, maxpts, nxc), ROW(y_gis, maxpts, nxc),
        ROW(dry, maxpts, nxc), ROW(block, maxpts, nxc), ROW(dead, maxpts, nxc),
        ROW(pdead, maxpts, nxc), ROW(fixed_e, maxpts, nxc), ROW(fixed_d, maxpts, nxc),
        ROW(crosmin, nxc), ROW(crosmin2, nxc), ROW(crosmax, nxc), ROW(crosmax2, nxc),
        ROW(botmin, nxc), ROW(botmax, nxc),
        ROW(nkqf, nriv), ROW(nqf, nibc, nriv), ROW(x1qf, nibc, nriv), ROW(x2qf, nibc, nriv),
        ROW(t3, maxnts, nibc, nriv), ROW(st3, maxnts, nibc, nriv), ROW(dth, maxnts),
        ROW(dth_dt, maxnts), ROW(dth_out1, maxnts), ROW(dth_out2, maxnts),
        ROW(dth_xs, nxc, maxnts), ROW(num_station_rating_curve, nriv),
        ROW(num_flows_rating_curve, nriv), ROW(rating_curve_station, nxc, nriv),
        ROW(rating_curve_flows, nxc, 60, nriv),
        ROW(kus, nriv), ROW(aqrc, nriv), ROW(bqrc, nriv), ROW(nts, nriv),
        ROW(tin, maxnts, nriv), ROW(qsi, maxnts, nf, nriv), ROW(ndisch, nriv), ROW(kut, nriv),
        ROW(ntt, nriv), ROW(ttoxin, maxnts, nriv), ROW(qti, maxnts, nc, nriv),
        ROW(ntemp, nriv), ROW(nkqs, nriv), ROW(nqs, nibc, nriv), ROW(typeqs, nibc, nriv),
        ROW(x1qs, nibc, nriv), ROW(x2qs, nibc, nriv), ROW(t4, maxnts, nibc, nriv),
        ROW(st4, maxnts, nf, nibc, nriv), ROW(st5, maxnts, nc, nibc, nriv), ROW(ised, nriv),
        ROW(eq_coef, 10, nriv), ROW(iactive, nriv), ROW(kwd_method, nriv),
        ROW(sr1_values, nriv), ROW(wfrac, nriv), ROW(wfrac2, nriv), ROW(wfrac3, nriv),
        ROW(minimize, nriv), ROW(transverse_flow, nriv), ROW(transverse_diffusion, nriv),
        ROW(longitudinal_diffusion, nriv), ROW(ity_sess, nriv), ROW(ity_ser, nriv),
        ROW(drl, nf), ROW(dru, nf), ROW(x, nf), ROW(d, nf), ROW(dsweight, nf),
        ROW(nlay, nxc), ROW(densityClay0, nxc, maxlay), ROW(eta_i, nxc, nf),
        ROW(pn, nxc, maxtube, maxlay, nf), ROW(eta, nxc, maxtube, maxlay, nf),
        ROW(pn_tube, nxc, maxtube, nf), ROW(eta_tube, nxc, maxtube, nf),
        ROW(zlay, nxc, maxtube, maxlay), ROW(zlayn, maxpts, nxc, maxlay),
        ROW(pnn_mass, maxpts, nxc, maxlay, nf), ROW(etan, maxpts, nxc, maxlay, nf),
        ROW(wpm, maxpts, nxc, maxtube), ROW(conc, nxc, maxtube, nf),
        ROW(pconc, nxc, maxtube, nf), ROW(pcti_load, nxc, maxtube, nf),
        ROW(rel_sed_conc, nxc, maxtube, nf), ROW(rel_sed_vel, nxc, maxtube, nf),
        ROW(qlats, nxc, nf), ROW(conc_tox, nxc, maxtube, nc), ROW(qlatt, nxc, nc),
        ROW(sumin, maxtube, nf, nriv), ROW(sumex, maxtube, nf, nriv),
        ROW(sumlt, maxtube, nf, nriv), ROW(cum_ss_mat, nxc, maxtube, nf),
        ROW(cum_ss, nxc, maxtube, nf), ROW(cum_ssed_load, nxc, maxtube, nf),
        ROW(cum_ssum_mat, nxc, maxtube), ROW(cum_ssum, nxc, maxtube),
        ROW(cum_ssumM_mat, nxc, maxtube), ROW(cum_ssumM, nxc, maxtube),
        ROW(cum_ssumCT, nxc, maxtube), ROW(cum_bank_eros, nxc, maxtube),
        ROW(vol_water, nxc),
    };
}

#undef ROW

class ModelStateTest : public ::testing::Test {
protected:
    // Resetting the scratch leaves the error file unstarted, so any allocation report goes to the
    // screen, where allocate() captures it.
    void SetUp() override {
        run_scratch().reset();
        reset_state();
    }
    // Releases the shared state so that arrays from one test do not carry over into the next.
    void TearDown() override { reset_state(); }

    // Allocates the shared state with the given sizes; returns what the
    // allocation wrote to the screen (reports go there before the error
    // file is started).
    std::string allocate(const Sizes& z) {
        set_sizes(state(), z);
        ::testing::internal::CaptureStdout();
        // Takes every size from the state set just above, so set_sizes must come first.
        allocate_arrays();
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(ModelStateTest, EveryArrayHasTheExtentsOfItsSizes) {
    const Sizes cases[] = {
        distinct,
        {1, 2, 4, 1, 5, 1, 3, 0, 3, 0, 0},        // no classes, no internal conditions
        {2, 3, 4, 1, 5, 3, 3, -1, 2, -5, -2},  // negative sizes count as 0
    };
    for (const Sizes& z : cases) {
        // Every case starts from an unallocated state.
        reset_state();
        // An empty screen means no report was made, including for the case with negative sizes.
        EXPECT_EQ(allocate(z), "");
        for (const Row& r : all_arrays(state(), z))
            EXPECT_EQ(r.got, r.want) << r.name << " with nxc=" << z.nxc << " nf=" << z.nf;
    }
}

// With nibc_total, nf and ncontam all 0, every row must still be allocated. shape gives {0, ...}
// rather than an empty vector for these arrays.
TEST_F(ModelStateTest, ZeroSizesGiveAllocatedEmptyArrays) {
    allocate({1, 2, 4, 1, 5, 1, 3, 0, 3, 0, 0});
    const ModelState& s = state();
    for (const Row& r : all_arrays(s, {1, 2, 4, 1, 5, 1, 3, 0, 3, 0, 0})) {
        EXPECT_FALSE(r.got.empty()) << r.name << " not allocated";
    }
    EXPECT_TRUE(s.qsi.allocated() && s.qsi.empty());
    EXPECT_TRUE(s.st5.allocated() && s.st5.empty());
    EXPECT_TRUE(s.in_bc.allocated() && s.in_bc.empty());
    EXPECT_TRUE(s.conc_tox.allocated() && s.conc_tox.empty());
    // Each section's rock_frac is sized by nf, which is 0 here, but it is still allocated.
    for (int i = 1; i <= s.nxc; ++i) {
        EXPECT_TRUE(s.bed_rock(i).rock_frac.allocated());
        EXPECT_EQ(s.bed_rock(i).rock_frac.size(), 0u);
    }
}

// Bounds start at the sentinels ±999999, flags and counters start at 0, and strings are
// blank-padded to their fixed widths of 4, 30, 80 and 8 characters.
TEST_F(ModelStateTest, InitialValuesAfterAllocation) {
    allocate(distinct);
    const ModelState& s = state();
    for (int i = 1; i <= s.nxc; ++i) {
        EXPECT_EQ(s.idxc(i), "####");
        EXPECT_EQ(s.crosmin(i), -999999.0);
        EXPECT_EQ(s.crosmin2(i), -999999.0);
        EXPECT_EQ(s.botmin(i), -999999.0);
        EXPECT_EQ(s.crosmax(i), 999999.0);
        EXPECT_EQ(s.crosmax2(i), 999999.0);
        EXPECT_EQ(s.botmax(i), 999999.0);
        EXPECT_EQ(s.nxm(i), 0);
        EXPECT_EQ(s.iHotC(i), 0);
        EXPECT_EQ(s.xc(i).xcid, std::string(30, ' '));
        for (int k = 1; k <= s.maxpts; ++k) {
            for (const auto* f : {&s.dry, &s.block, &s.dead, &s.pdead, &s.fixed_e, &s.fixed_d})
                EXPECT_EQ((*f)(k, i), 0);
        }
    }
    for (int r = 1; r <= s.nriv; ++r) {
        EXPECT_EQ(s.riverName(r), std::string(80, ' '));
        EXPECT_EQ(s.ised(r), std::string(8, ' '));
        EXPECT_EQ(s.iactive(r), std::string(8, ' '));
        EXPECT_EQ(s.kwd_method(r), std::string(8, ' '));
    }
    for (double v : s.st5) EXPECT_EQ(v, 0.0);
    for (double v : s.pnn_mass) EXPECT_EQ(v, 0.0);
    for (double v : s.cum_ssumM_mat) EXPECT_EQ(v, 0.0);
}

// Which columns each boundary record array gets.
struct SeriesCase {
    const char* name;
    FArray<series_type, 1> ModelState::*array;
    bool ytab2, ytab3, ytab4, jriv;
};

TEST_F(ModelStateTest, BoundaryRecordsGetOnlyTheirColumns) {
    allocate(distinct);
    const ModelState& s = state();
    // Each row lists which optional columns are allocated. For example, us_bc gets only xtab, ytab
    // and jriv, while ds_bc3 gets every column except jriv.
    const SeriesCase cases[] = {
        {"us_bc", &ModelState::us_bc, false, false, false, true},
        {"ds_bc", &ModelState::ds_bc, true, true, true, true},
        {"ds_bc2", &ModelState::ds_bc2, true, true, false, true},
        {"ds_bc3", &ModelState::ds_bc3, true, true, true, false},
        {"in_bc", &ModelState::in_bc, true, true, false, true},
    };
    for (const SeriesCase& c : cases) {
        const FArray<series_type, 1>& a = s.*c.array;
        // Guards the element loop against running zero times. With distinct sizes, each of these
        // arrays has extent nriv = 2 or nibc_total = 13.
        ASSERT_GT(a.extent(1), 0) << c.name;
        for (int e = 1; e <= a.extent(1); ++e) {
            const series_type& b = a(e);
            SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(e) + ")");
            EXPECT_EQ(shape(b.xtab), std::vector<int>{s.maxnts});
            EXPECT_EQ(shape(b.ytab), std::vector<int>{s.maxnts});
            EXPECT_EQ(b.ytab2.allocated(), c.ytab2);
            EXPECT_EQ(b.ytab3.allocated(), c.ytab3);
            EXPECT_EQ(b.ytab4.allocated(), c.ytab4);
            EXPECT_EQ(b.jriv.allocated(), c.jriv);
            if (c.ytab2) {
                EXPECT_EQ(b.ytab2.extent(1), s.maxnts);
            }
            if (c.ytab4) {
                EXPECT_EQ(b.ytab4.extent(1), s.maxnts);
            }
            if (c.jriv) {
                EXPECT_EQ(b.jriv.extent(1), s.nriv);
            }
            EXPECT_EQ(b.bc_type, 0);
            EXPECT_EQ(b.npts, 0);
            EXPECT_EQ(b.xloc, 0.0);
            // Only the first 180 coefficients are checked, and they must all be zero.
            for (int k = 1; k <= 180; ++k) EXPECT_EQ(b.coef(k), 0.0);
        }
    }
}

TEST_F(ModelStateTest, SectionAndBedrockRecordsGetTheirComponents) {
    allocate(distinct);
    const ModelState& s = state();
    // Each expected shape is a single extent, for comparison with shape() of a one-dimensional
    // component.
    const std::vector<int> area{s.maxarea}, bp{s.maxnbp}, pts{s.maxpts}, cls{s.nf};
    for (int i = 1; i <= s.nxc; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const xc_type& c = s.xc(i);
        for (const auto* a : {&c.levee_1, &c.levee_2, &c.levee_3, &c.dead_1, &c.dead_2,
                              &c.dead_3, &c.pdead_1, &c.pdead_2, &c.pdead_3, &c.block_1,
                              &c.block_2, &c.block_3, &c.riprap_1, &c.riprap_2})
            EXPECT_EQ(shape(*a), area);
        EXPECT_EQ(shape(c.bpu), bp);
        EXPECT_EQ(shape(c.bpd), bp);
        // All the counters of a fresh section record add up to 0.
        EXPECT_EQ(c.nlevee + c.ndead + c.npdead + c.nblock + c.nriprap + c.nbpu + c.nbpd, 0);
        EXPECT_EQ(c.xnm, 0);
        EXPECT_EQ(c.cos_skew, 0.0);

        const bed_rock_type& b = s.bed_rock(i);
        EXPECT_EQ(shape(b.rock_sta), pts);
        EXPECT_EQ(shape(b.rock_z), pts);
        EXPECT_EQ(shape(b.on_rock), pts);
        EXPECT_EQ(shape(b.rock_frac), cls);
        EXPECT_FALSE(b.l_rock);
        EXPECT_EQ(b.nrock, 0);
        for (bool on : b.on_rock) EXPECT_FALSE(on);
        EXPECT_FALSE(s.dredge(i).l_dredge);
    }
}

TEST_F(ModelStateTest, ArraysAreColumnMajorFromOne) {
    allocate(distinct);
    ModelState& s = state();
    // Station 2, flow 3 of river 1.
    s.rating_curve_flows(2, 3, 1) = 42.0;
    // Column-major from 1: element (2, 3, 1) sits at (2-1) + (3-1)*nxc = 1 + 2*7 = 15, since the
    // first extent is nxc = 7.
    EXPECT_EQ(s.rating_curve_flows.data()[(2 - 1) + (3 - 1) * s.nxc], 42.0);
    // Element (k, i, l, m) of a 4-D array.
    s.pnn_mass(4, 6, 3, 5) = 7.0;
    // With extents (maxpts=5, nxc=7, maxlay=4, nf), element (4, 6, 3, 5) sits at 3 + 5*5 + 2*5*7 +
    // 4*5*7*4 = 3 + 25 + 70 + 560 = 658.
    const std::size_t off = 3 + 5 * s.maxpts + 2 * s.maxpts * s.nxc +
                            4 * s.maxpts * s.nxc * s.maxlay;
    EXPECT_EQ(s.pnn_mass.data()[off], 7.0);
    // The first stream tube's weights are one contiguous (maxpts, nxc) plane.
    EXPECT_EQ(s.wpm.ptr(1, 1, 2) - s.wpm.ptr(1, 1, 1), s.maxpts * s.nxc);
}

TEST_F(ModelStateTest, ReleaseAndResetLeaveNothingAllocated) {
    allocate(distinct);
    ModelState& s = state();
    s.nf = 6;
    s.grav = 9.81;
    s.l_si_units = true;
    s.ras_times(15) = 3.0;
    // deallocate_arrays releases every array. The scalars set above are only checked after
    // reset_state.
    deallocate_arrays();
    for (const Row& r : all_arrays(s, distinct)) EXPECT_TRUE(r.got.empty()) << r.name;

    allocate(distinct);
    // reset_state both releases the arrays and zeroes the scalars, including ras_times.
    reset_state();
    for (const Row& r : all_arrays(state(), distinct)) EXPECT_TRUE(r.got.empty()) << r.name;
    EXPECT_EQ(state().nxc, 0);
    EXPECT_EQ(state().nf, 0);
    EXPECT_EQ(state().grav, 0.0);
    EXPECT_FALSE(state().l_si_units);
    EXPECT_EQ(state().ras_times(15), 0.0);
    // The state keeps its address across a reset, so references taken before it stay usable.
    EXPECT_EQ(&state(), &s);
}

// Sizes that cannot be held end the run before anything is allocated: the
// sizes are weighed against the memory first.
struct HugeCase {
    const char* what;
    Sizes sizes;
    const char* message;
    FArray<std::int32_t, 1> ModelState::*allocated_before;
    bool (*failed_unallocated)(const ModelState&);
};

TEST_F(ModelStateTest, SizesBeyondTheLimitEndTheRun) {
    // Each size here fits in an int on its own. The refusal comes from weighing bytes against
    // memory, or from products such as nxc*maxlay = 7*2e9, which exceeds 2147483647.
    const HugeCase cases[] = {
        {"2e9 sections", {2, 2000000000, 5, 9, 11, 3, 12, 13, 4, 6, 0},
         "need more memory than this machine has", &ModelState::nsta,
         [](const ModelState& s) { return !s.dredge.allocated(); }},
        {"sections times layers beyond int", {2, 7, 5, 9, 11, 3, 12, 13, 2000000000, 6, 0},
         "need more memory than this machine has", &ModelState::nstube,
         [](const ModelState& s) { return !s.densityClay0.allocated(); }},
        {"2e9 sections and points", {2, 2000000000, 2000000000, 9, 11, 3, 12, 13, 4, 6, 0},
         "need more memory than this machine has", &ModelState::nsta,
         [](const ModelState& s) { return !s.dredge.allocated() && !s.crosloc.allocated(); }},
        {"2e9 tubes", {2, 7, 5, 9, 11, 2000000000, 12, 13, 4, 6, 0},
         "need more memory than this machine has", &ModelState::minimize,
         [](const ModelState& s) { return !s.rel_sed_conc.allocated(); }},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        set_sizes(state(), c.sizes);
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(allocate_arrays(), RunTerminated);
        const std::string shown = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        // Proves the refusal happened before allocation began.
        EXPECT_FALSE((state().*c.allocated_before).allocated());
        EXPECT_TRUE(c.failed_unallocated(state()));
    }
}

}  // namespace
