// Result files of an output call: profile, geometry, volume, material
// volume and mass balance, with the main-channel bed and the initial
// geometry that the call keeps for the other outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "output/outputt_veg.hpp"
#include "output/result_files.hpp"
#include "hydraulics/unsteady_drying.hpp"

namespace {

using namespace zephra;

constexpr std::array<int, 13> kUnits{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr std::array<const char*, 5> kFiles{"profile", "xc", "volume", "material", "balance"};

std::string padded(const std::string& id) {
    return id + std::string(text_len_xcid - id.size(), ' ');
}

// Two rivers: river 1 with three sections and one stream tube (slots 1-3,
// outlet 4), river 2 with two sections and three tubes (slots 5-6, outlet
// 7).  Every section has the points (0, 6) (10, 3) (14, 1) (30, 2) (40, 6)
// raised by 0.1 per slot; the banks are points 2 and 4, except at slot 6,
// whose whole section is main channel.  Two size classes, 1-2 and 2-4 mm.
class ResultFiles : public zephra_test::RunFilesFixture {
protected:
    ResultFiles() : RunFilesFixture("out", Files::errors) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        for (std::size_t k = 0; k < kUnits.size(); ++k)
            ASSERT_TRUE(units().open(kUnits[k], (dir_ / ("r" + std::to_string(k + 1))).string(),
                                     UnitMode::write));

        ModelState& s = state();
        s.sed_method = 1;
        s.sg = 2.65;
        s.t_end = 100.0;
        zephra_test::allocate_model({.nriv = 2, .nxc = 7, .maxpts = 5, .maxtube = 3, .maxnts = 3,
            .nibc_total = 1, .maxlay = 2, .nf = 2});
        s.locriv(1) = 1;
        s.nsta(1) = 3;
        s.nstube(1) = 1;
        s.locriv(2) = 5;
        s.nsta(2) = 2;
        s.nstube(2) = 3;
        s.dru(1) = 2.0;
        s.drl(1) = 1.0;
        s.dru(2) = 4.0;
        s.drl(2) = 2.0;

        const std::array<std::string, 7> ids{"MAINSTEM-UPPER", "MS2",    "MS3", "",
                                             "TRIB-A",         "TRIB-B", ""};
        const std::array<double, 7> xt{3000, 2000, 1000, 0, 500, 0, 0};
        const std::array<double, 5> sta{0, 10, 14, 30, 40};
        const std::array<double, 5> bed{6, 3, 1, 2, 6};
        xc_prop.allocate(s.nxc);
        for (int i = 1; i <= s.nxc; ++i) {
            s.xc(i).xcid = padded(ids[i - 1]);
            s.xc(i).xt = xt[i - 1];
            s.xc(i).lob_point = i == 6 ? 1 : 2;
            s.xc(i).rob_point = i == 6 ? 5 : 4;
            s.npt(i) = 5;
            for (int k = 1; k <= 5; ++k) {
                s.crosloc(k, i) = sta[k - 1];
                s.bottom(k, i) = bed[k - 1] + 0.1 * i;
                s.x_gis(k, i) = 1000.0 * i + k;
                s.y_gis(k, i) = -250.5 * k;
            }
            hyd_prop& p = xc_prop(i)(4);
            p.q = 100 + i;
            p.qlatf = 0.5 * i;
            p.zb = 1 + 0.1 * i;
            p.z = 10 + 0.25 * i;
            p.fslope = 0.0001 * i;
            p.topw = 30 + i;
            p.hydrad = 2 + 0.01 * i;
            p.vel = 1.5 + 0.1 * i;
            // Tube 1 half fine, half coarse; tube 2 all coarse.
            s.pn_tube(i, 1, 1) = 0.5;
            s.pn_tube(i, 1, 2) = 0.5;
            s.pn_tube(i, 2, 2) = 1.0;

            // Budgets: some in tube slots a one-tube river does not use.
            s.cum_ssum(i, 1) = -10.0;
            s.cum_ssum(i, 2) = -1.0;
            s.cum_ssum_mat(i, 1) = -6.0;
            s.cum_ssumM(i, 1) = -5.0;
            s.cum_ssumM_mat(i, 1) = -4.0;
            s.cum_ssumCT(i, 2) = -0.5;
            s.cum_bank_eros(i, 3) = 2.5;
            s.cum_ssed_load(i, 1, 1) = 3.0;
            s.cum_ssed_load(i, 1, 2) = 4.0;
            s.cum_ssed_load(i, 2, 1) = 100.0;
            for (int j = 1; j <= 3; ++j)
                for (int m = 1; m <= 2; ++m) s.cum_ss_mat(i, j, m) = -(10.0 * j + m);
            s.bed_rock(i).rock_eros = 0.75 * i;
            s.vol_water(i) = 1000.0 * i;
        }
        // The outlet slots are not sections: their budgets must not count.
        s.cum_ss_mat(4, 1, 1) = 1e6;
        s.cum_ss_mat(7, 1, 1) = 1e6;
        for (int r = 1; r <= 2; ++r)
            for (int m = 1; m <= 2; ++m) {
                s.sumin(1, m, r) = 10.0 * m;
                s.sumin(3, m, r) = 1.0;
                s.sumex(1, m, r) = 2.0 * m;
                s.sumlt(2, m, r) = 0.5;
            }
        for (int i = 1; i <= s.nxc; ++i) s.nlay(i) = 2;
    }

    void output(int nstep, double tt, int out_flag = 1) {
        outputt_veg(z_gw, 0, nstep, tt, 1.0, kUnits, 41, xc_prop, plot_xs, out_flag, 0);
    }

    // Lines of result file `entry` (1 = profile ... 5 = mass balance).
    std::vector<std::string> lines(int entry) { return lines_of("r" + std::to_string(entry)); }
    // Data lines (neither header nor column names).
    std::vector<std::string> data(int entry) {
        std::vector<std::string> out;
        for (const auto& l : lines(entry))
            if (l.rfind("#", 0) != 0 && l.rfind(" t,", 0) != 0) out.push_back(l);
        return out;
    }

    FArray<hyd_prop4, 1> xc_prop;
    FArray<double, 2> z_gw;
    FArray<std::int32_t, 1> plot_xs;
};

// The numbers of a data line; texts (the section identifiers) are skipped.
std::vector<double> numbers(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string tok; in >> tok;) {
        char* end = nullptr;
        const double x = std::strtod(tok.c_str(), &end);
        if (*end == '\0') v.push_back(x);
    }
    return v;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want,
                   const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-8 * std::max(1.0, std::abs(want[k])))
            << what << ", value " << k + 1;
}

// Slot `slot` drained in the step starting at tt: the step's rules found
// its control volume asked for more water than it held.  The rules work on
// copies here: nothing the results show changes.
void drained_in_step(int slot, double tt) {
    const ModelState& s = state();
    FArray<hyd_prop4, 1> props;
    props.allocate(s.nxc);
    FArray<double, 1> a, held, dA, qlat;
    for (FArray<double, 1>* v : {&a, &held, &dA, &qlat}) v->allocate(s.nxc);
    dA(slot) = -1.0;
    FArray<series_type, 1> ends;
    ends.allocate(s.nriv);
    drain_control_volumes({.xc_prop = props,
                           .xc = s.xc,
                           .us_bc = ends,
                           .ds_bc = ends,
                           .locriv = s.locriv,
                           .nsta = s.nsta,
                           .nriv = s.nriv,
                           .a = a,
                           .held = held,
                           .dA = dA,
                           .qlat = qlat,
                           .dts = 36.0,
                           .theta = 0.6,
                           .grav = 9.81,
                           .trickle = 1.4,
                           .film_depth = 0.1,
                           .tt = tt});
    ASSERT_TRUE(ran_dry_in_latest_step(slot));
}

// The speed and friction slope an unsteady run shows for a section: those
// of its mean discharge, but for the water passing it (the lesser of the
// discharges at its faces where both run one way, else none) where the
// step drained it or where the mean would pass faster than any river (140
// m/s, 459 ft/s).  Either way the slope shown is Manning's for the speed
// shown, read back from the section's own line: Sf = (n V / (k R^(2/3)))^2
// (k 1 in SI, 1.486 in English units), with R the section's hydraulic
// radius, or that of a film of 0.01 m2 as wide as the water where the
// section holds less.  Section 2 of river 1 is set as the solver leaves it,
// its speed and slope those of the mean of q_in (its upstream face) and
// q_out (section 3's); Manning's n 0.03.
TEST_F(ResultFiles, AnUnsteadyRunShowsTheSpeedAndSlopeOfTheWaterPassing) {
    struct Case {
        const char* what;
        bool si;
        double area, topw, hydrad;  // hydrad 0: a film, area / topw
        double q_in, q_out;
        bool drained;
        double shown;  // the discharge whose speed and slope are shown
    };
    const Case cases[] = {
        {"water passing a wet section", true, 5.0, 11.0, 0.45, 12.0, 8.0, false, 10.0},
        {"water passing a drained section", true, 5.0, 11.0, 0.45, 12.0, 8.0, true, 8.0},
        {"the same flowing upstream", true, 5.0, 11.0, 0.45, -12.0, -8.0, true, -8.0},
        {"water leaving a drained section both ways", true, 5.0, 11.0, 0.45, -3.0, 5.0, true,
         0.0},
        {"water passing a section drained to a film", true, 0.004, 8.0, 0.0, 0.5, 0.3, true, 0.3},
        {"a wet section's mean beyond 140 m/s", true, 1.0, 10.0, 0.1, 400.0, 200.0, false, 200.0},
        {"water passing a drained section, English units", false, 5.0, 11.0, 0.45, 40.0, 20.0,
         true, 20.0},
        {"a wet section's mean at 300 ft/s", false, 2.0, 10.0, 0.2, 800.0, 400.0, false, 600.0},
        {"a wet section's mean beyond 459 ft/s", false, 2.0, 10.0, 0.2, 1200.0, 800.0, false,
         800.0},
    };
    constexpr double n = 0.03;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ModelState& s = state();
        s.isolve = 4;
        s.l_si_units = c.si;
        const double k = c.si ? 1.0 : 1.486;
        const double floor = c.si ? 0.01 : 0.01 / (0.3048 * 0.3048);
        // Manning's slope of discharge q over an area and hydraulic radius.
        const auto manning = [&](double q, double area, double radius) {
            const double v = n * q / (k * area * std::pow(radius, 2.0 / 3.0));
            return v * v;
        };
        hyd_prop& p = xc_prop(2)(4);
        const double mean = (c.q_in + c.q_out) / 2.0;
        p.q = c.q_in;
        p.area = c.area;
        p.topw = c.topw;
        p.hydrad = c.hydrad > 0.0 ? c.hydrad : c.area / c.topw;
        p.vel = mean / c.area;
        p.fslope = manning(mean, c.area, p.hydrad);
        xc_prop(3)(4).q = c.q_out;
        if (c.drained) drained_in_step(2, 1.0);
        output(0, 1.0);
        const std::vector<double> row = numbers(data(1).at(1));
        ASSERT_EQ(row.at(2), 2.0);  // section 2 of river 1
        const double fslope = row.at(9), topw = row.at(10), hydrad = row.at(11), vel = row.at(12);
        const double area = std::max(c.area, floor);
        EXPECT_NEAR(vel, c.shown / area, 1e-8 * std::abs(c.shown / area));
        const double radius = c.area < floor ? floor / topw : hydrad;
        const double want = manning(vel * area, area, radius);
        EXPECT_NEAR(fslope, want, 1e-7 * want);
        if (c.shown == 0.0) {
            EXPECT_EQ(fslope, 0.0);
        }
    }
}

TEST_F(ResultFiles, HeadersAreWrittenOnceAtTheInitialCall) {
    output(0, 0.0);
    output(5, 2.0);
    const std::vector<std::vector<std::string>> headers{
        {"# TITLE= \"bed profile\"",
         "# t         = time(hr)",
         "# riv       = river number",
         "# xcid      = identification string for cross section",
         "# xc        = cross section number",
         "# xt        = cross section location (ft or m)",
         "# q         = discharge (cfs or m^3/s)",
         "# qlatf     = lateral flow discharge (cfs or m^3/s)",
         "# zb        = current thalweg elevation (ft or m)",
         "# z         = current water surface elevation (ft or m)",
         "# zba       = average bed elevation of the main channel (ft or m)",
         "# fslope    = friction slope (-)",
         "# topw      = top width (ft or m)",
         "# hydrad    = hydraulic radius (ft or m)",
         "# vel       = average velocity for xc (ft/s or m/s)",
         "# d16       = diameter that 16% of sediment is finer than in top bed layer (mm)",
         "# d30       = diameter that 30% of sediment is finer than in top bed layer (mm)",
         "# d50       = diameter that 50% of sediment is finer than in top bed layer (mm)",
         "# d84       = diameter that 84% of sediment is finer than in top bed layer (mm)",
         "# vol_dep   = cumulative bulk volume of sediment deposition of entire cross section "
         "(ft^3 or m^3)",
         "# sed_load  = cumulative weight of sediment passing cross section (ton or metric ton)",
         "# bank_eros = cumulative volume of bank erosion (ft^3 or m^3)",
         "# rock_eros = cummulative volume of rock erosion (ft^3 or m^3)",
         "# vol_water = cummulative volume of water passing cross section (ft^3 or m^3)",
         " t,riv,xcid,xc,xt,q,qlatf,zb,z,zba,fslope,topw,hydrad,vel,d16,d30,d50,d84,vol_dep,sed_"
         "load,"
         "bank_eros,rock_eros,vol_water"},
        {"# TITLE= \"cross section geometry\"", "# t   = time(hr)", "# riv = river number",
         "# xc  = cross section identification string", "# xc  = cross section number",
         "# sta   = transversal coordinate y of bed geometry (ft or m)",
         "# ele   = vertical coordinate z of bed geometry (ft or m)",
         "# x   = geo-referenced x coordinate of bed geometry (ft or m)",
         "# y   = geo-referenced y coordinate of bed geometry (ft or m)",
         " t,riv,xcid,xc,sta,ele,x,y"},
        {"# TITLE= \"cumulative volume of deposition in each sub-channel\"", "# t       = time(hr)",
         "# riv     = river number", "# xc      = cross section number",
         "# xt      = cross section location (ft or m)",
         "# ssumdM  = cumulative material volume of deposition in main channel (ft^3 or m^3)",
         "# ssumdF  = cumulative material volume of deposition in floodplain (ft^3 or m^3)",
         "# ssumdT  = cumulative material volume of deposition for entire cross section (ft^3 or "
         "m^3)",
         "# ssumdVM = cumulative bulk volume of deposition in main channel (ft^3 or m^3)",
         "# ssumdVF = cumulative bulk volume of deposition in floodplain (ft^3 or m^3)",
         "# ssumdVT = cumulative bulk volume of deposition for entire cross section (ft^3 or m^3)",
         "# ssumdCT = cumulative bulk volume of consolidation for entire cross section (ft^3 or "
         "m^3)",
         " t,riv,xc,xt,ssumdM,ssumdF,ssumdT,ssumdVM,ssumdVF,ssumdVT,ssumdCT"},
        {"# TITLE= \"material volume of deposition in each size fraction\"", "# t   = time(hr)",
         "# riv = river number", "# xc  = cross section number",
         "# xt  = cross section location (ft or m)",
         "# ssd_mat(0) = cumulative material volume of deposition in all size fractions (ft^3 or "
         "m^3)",
         "# ssd_mat(m) = cumulative material volume of deposition in m size fraction (ft^3 or m^3)",
         " t,riv,xc,xt,ssd_mat00,ssd_mat01,ssd_mat02"},
        {"# TITLE= \"mass balance\"", "# mass balance",
         "# this mass balance check is only zero for sslove = 1, when negeleting ",
         "# suspended sediment change", "# t       = time(hr)", "# riv     = river number",
         "# massbal = balance of material volume (ft^3 or m^3)",
         "# sumtin  = material volume of sediment entering upstream boundary (ft^3 or m^3)",
         "# sumtex  = material volume of sediment exiting downstream boundary (ft^3 or m^3)",
         "# sumtlt  = material volume of sediment entering laterally (ft^3 or m^3)",
         "# sume    = material volume of sediment erosion (ft^3 or m^3)",
         " t,riv,massbal00,sumtin00,sumtex00,sumtlt00,sume00,massbal01,sumtin01,sumtex01,sumtlt01,"
         "sume01,massbal02,sumtin02,sumtex02,sumtlt02,sume02"},
    };
    // Data lines of the two calls: five sections (five points each in the
    // geometry file, which is not due at the second call), two rivers in the
    // mass balance.
    const std::array<std::size_t, 5> data_lines{10, 25, 10, 10, 4};
    for (int f = 1; f <= 5; ++f) {
        const auto got = lines(f);
        const auto& want = headers[f - 1];
        ASSERT_EQ(got.size(), want.size() + data_lines[f - 1]) << kFiles[f - 1];
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(got[k], want[k]) << kFiles[f - 1] << " line " << k + 1;
    }
}

// One line of each file against the column layout (fields, widths, edit
// forms), as a Fortran program writes it.
TEST_F(ResultFiles, DataLinesFollowTheColumnLayout) {
    output(0, 0.0);
    EXPECT_EQ(data(1)[0],
              "   0.00000000       1 MAINSTEM-U     1   3000.00000       101.000000"
              "      0.500000000       1.10000000       10.2500000       2.00000000"
              "      0.100000000E-03   31.0000000       2.01000000       1.60000000"
              "       1.24833055       1.51571657       2.00000000       3.20427951"
              "       11.0000000       7.00000000       2.50000000      0.750000000"
              "       1000.00000    ");
    EXPECT_EQ(data(2)[15],
              "   0.00000000       2 TRIB-A       5   0.00000000       6.50000000"
              "       5001.00000      -250.500000    ");
    EXPECT_EQ(data(3)[0],
              "   0.00000000       1    1   3000.00000       0.400000E+001   0.200000E+001"
              "   0.600000E+001   0.500000E+001   0.600000E+001   0.110000E+002"
              "   0.500000E+000");
    EXPECT_EQ(data(4)[3],
              "   0.00000000       2    1   500.000000       0.230000E+002   0.110000E+002"
              "   0.120000E+002   0.430000E+002   0.210000E+002   0.220000E+002"
              "   0.630000E+002   0.310000E+002   0.320000E+002");
    EXPECT_EQ(data(5)[0],
              "     0.0000E+00   1 -0.4200000E+002  0.3200000E+002  0.6000000E+001"
              "  0.1000000E+001 -0.6900000E+002  -0.2350000E+002  0.1100000E+002"
              "  0.2000000E+001  0.5000000E+000 -0.3300000E+002  -0.1850000E+002"
              "  0.2100000E+002  0.4000000E+001  0.5000000E+000 -0.3600000E+002");
}

TEST_F(ResultFiles, ValuesReadBackAsSet) {
    output(0, 0.0);
    ModelState& s = state();
    // A later step with a new flow state and more deposition.
    for (int i = 1; i <= s.nxc; ++i) {
        xc_prop(i)(4).q *= 2.0;
        xc_prop(i)(4).z += 1.0;
        s.vol_water(i) += 123.0;
    }
    output(7, 6.5);

    const auto profile = data(1);
    ASSERT_EQ(profile.size(), 10u);
    for (int call = 0; call < 2; ++call) {
        const double tt = call == 0 ? 0.0 : 6.5;
        int line = 5 * call;
        for (int r = 1; r <= 2; ++r)
            for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i, ++line) {
                const hyd_prop& p = xc_prop(i)(4);
                const double q = call == 0 ? p.q / 2.0 : p.q;
                const double z = call == 0 ? p.z - 1.0 : p.z;
                const double vw = call == 0 ? 1000.0 * i : 1000.0 * i + 123.0;
                // Main-channel bed: points 2-4 weighted 7, 10, 13; at slot 6
                // all five points, weighted 5, 7, 10, 13, 5.
                const double zba = (i == 6 ? 117.0 / 40.0 : 57.0 / 30.0) + 0.1 * i;
                // River 1 grades tube 1 (1-2 and 2-4 mm, half each), the
                // three-tube river 2 grades its main channel, tube 2 (all
                // 2-4 mm).
                const std::array<double, 4> dia =
                    r == 1 ? std::array<double, 4>{std::pow(2.0, 0.32), std::pow(2.0, 0.6), 2.0,
                                                   std::pow(2.0, 1.68)}
                           : std::array<double, 4>{std::pow(2.0, 1.16), std::pow(2.0, 1.3),
                                                   std::pow(2.0, 1.5), std::pow(2.0, 1.84)};
                const double sed_load = r == 1 ? 7.0 : 107.0;
                expect_values(numbers(profile[line]),
                              {tt,         double(r), double(i - s.locriv(r) + 1),
                               s.xc(i).xt, q,         p.qlatf,
                               p.zb,       z,         zba,
                               p.fslope,   p.topw,    p.hydrad,
                               p.vel,      dia[0],    dia[1],
                               dia[2],     dia[3],    11.0,
                               sed_load,   2.5,       0.75 * i,
                               vw},
                              "profile line " + std::to_string(line + 1));
                // The identifier: its first ten characters, left-aligned.
                EXPECT_EQ(profile[line].substr(22, 10), s.xc(i).xcid.substr(0, 10));
            }
    }

    // Geometry: every point of every section, numbered by global slot; the
    // second call is not due (out_mode 0, before the end time).
    const auto geometry = data(2);
    ASSERT_EQ(geometry.size(), 25u);
    int line = 0;
    for (int r = 1; r <= 2; ++r)
        for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i)
            for (int k = 1; k <= 5; ++k, ++line)
                expect_values(numbers(geometry[line]),
                              {0.0, double(r), double(i), s.crosloc(k, i), s.bottom(k, i),
                               s.x_gis(k, i), s.y_gis(k, i)},
                              "geometry line " + std::to_string(line + 1));

    // Volume: main channel 4 and 5, whole section 6 and 11 (tube slot 2
    // counts even in the one-tube river), consolidation 0.5.
    const auto volume = data(3);
    ASSERT_EQ(volume.size(), 10u);
    EXPECT_EQ(numbers(volume[6]).size(), 11u);
    expect_values(numbers(volume[9]), {6.5, 2, 2, 0.0, 4, 2, 6, 5, 6, 11, 0.5}, "volume");

    // Material volume: one group of total and classes per tube of the river.
    const auto material = data(4);
    ASSERT_EQ(material.size(), 10u);
    expect_values(numbers(material[7]), {6.5, 1, 3, 1000, 23, 11, 12}, "material, river 1");
    expect_values(numbers(material[9]), {6.5, 2, 2, 0, 23, 11, 12, 43, 21, 22, 63, 31, 32},
                  "material, river 2");

    // Mass balance per river: totals, then class 1 and class 2.
    const auto balance = data(5);
    ASSERT_EQ(balance.size(), 4u);
    expect_values(
        numbers(balance[3]),
        {6.5, 2, -231, 32, 6, 1, -258, -116.5, 11, 2, 0.5, -126, -114.5, 21, 4, 0.5, -132},
        "mass balance, river 2");
}

TEST_F(ResultFiles, InitialGeometryIsKeptAndMainChannelBedFollowsTheBed) {
    ModelState& s = state();
    s.zba.fill(42.0);
    output(0, 0.0, /*out_flag=*/0);
    for (int f = 1; f <= 5; ++f) EXPECT_TRUE(lines(f).empty()) << kFiles[f - 1];
    EXPECT_EQ(s.zba(1), 42.0);
    EXPECT_EQ(s.npt0(1), 0);

    output(0, 0.0);
    EXPECT_EQ(s.npt0(2), 5);
    EXPECT_DOUBLE_EQ(s.zb0(2), 1.2);
    EXPECT_DOUBLE_EQ(s.zba(2), 1.9 + 0.2);

    // The bed erodes by 1 at every point; the initial geometry stays.
    for (int i = 1; i <= s.nxc; ++i)
        for (int k = 1; k <= 5; ++k) s.bottom(k, i) -= 1.0;
    // A bank-side point moves: the weight of bank point 4 reaches to it.
    s.crosloc(5, 2) = 45.0;
    output(3, 1.0);
    EXPECT_NEAR(s.zba(2), (7 * 2.2 + 10 * 0.2 + 15.5 * 1.2) / 32.5, 1e-12);
    EXPECT_DOUBLE_EQ(s.bottom0(3, 2), 1.2);
    EXPECT_DOUBLE_EQ(s.crosloc0(5, 2), 40.0);
}

// A main channel without width has no mean bed: the thalweg stands in.
TEST_F(ResultFiles, MainChannelWithoutWidthFallsBackToTheThalweg) {
    ModelState& s = state();
    s.xc(2).lob_point = 4;  // left bank right of the right bank
    s.xc(2).rob_point = 2;
    s.npt(6) = 1;  // a single point
    s.xc(6).lob_point = 1;
    s.xc(6).rob_point = 1;
    output(0, 0.0);
    EXPECT_DOUBLE_EQ(s.zba(2), xc_prop(2)(4).zb);
    EXPECT_DOUBLE_EQ(s.zba(6), xc_prop(6)(4).zb);
    const auto profile = data(1);
    EXPECT_NEAR(numbers(profile[1])[8], 1.2, 1e-9);
    EXPECT_NEAR(numbers(profile[4])[8], 1.6, 1e-9);
}

TEST_F(ResultFiles, WithoutSedimentRoutingTheDiameterColumnsHoldTheFractions) {
    state().sed_method = 0;
    output(0, 0.0);
    for (const auto& line : data(1)) {
        const auto v = numbers(line);
        expect_values({v[13], v[14], v[15], v[16]}, {0.16, 0.3, 0.5, 0.84}, line);
    }
}

TEST_F(ResultFiles, GeometryBlocksFollowTheOutputMode) {
    struct Case {
        int out_mode;
        std::vector<double> blocks;  // times that get a block
    };
    const std::vector<double> times{0.0, 3.0, 5.0, 7.0, 11.0, 100.0 - 1e-11};
    const std::vector<Case> cases{
        {0, {0.0, 100.0 - 1e-11}},
        {1, {0.0, 5.0, 11.0, 100.0 - 1e-11}},  // at least t_end / 20 = 5 h apart
        {2, times},
    };
    for (const Case& c : cases) {
        for (int u : kUnits) units().rewind(u);
        state().out_mode = c.out_mode;
        for (std::size_t k = 0; k < times.size(); ++k) output(static_cast<int>(k), times[k]);
        std::vector<double> got;
        for (const auto& line : data(2))
            if (got.empty() || numbers(line)[0] != got.back()) got.push_back(numbers(line)[0]);
        ASSERT_EQ(got.size(), c.blocks.size()) << "out_mode " << c.out_mode;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.blocks[k], 1e-6) << "out_mode " << c.out_mode;
        EXPECT_EQ(data(2).size(), 25 * c.blocks.size());
    }
}

// Each block of the geometry file shows the points as they are at its
// time: a block after the bed, a station and a placement changed shows the
// new values, the block before keeps the old ones.
TEST_F(ResultFiles, GeometryBlocksShowThePointsOfTheirTime) {
    ModelState& s = state();
    s.out_mode = 2;
    output(0, 0.0);
    s.bottom(3, 2) -= 0.5;
    s.crosloc(5, 6) = 41.25;
    s.x_gis(1, 5) += 7.0;
    output(1, 2.5);
    output(2, 5.0);

    const auto lines = data(2);
    ASSERT_EQ(lines.size(), 75u);
    const std::array<double, 5> sta{0, 10, 14, 30, 40};
    const std::array<double, 5> bed{6, 3, 1, 2, 6};
    std::size_t line = 0;
    for (int block = 0; block < 3; ++block)
        for (int r = 1; r <= 2; ++r)
            for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i)
                for (int k = 1; k <= 5; ++k, ++line) {
                    const bool later = block > 0;
                    double st = sta[std::size_t(k - 1)], z = bed[std::size_t(k - 1)] + 0.1 * i;
                    double x = 1000.0 * i + k;
                    if (later && i == 2 && k == 3) z -= 0.5;
                    if (later && i == 6 && k == 5) st = 41.25;
                    if (later && i == 5 && k == 1) x += 7.0;
                    expect_values(numbers(lines[line]),
                                  {2.5 * block, double(r), double(i), st, z, x, -250.5 * k},
                                  "block " + std::to_string(block) + ", line " + std::to_string(line));
                }
}

}  // namespace
