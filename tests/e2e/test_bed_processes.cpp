// The bed processes through the program, each on a case of tests/cases and
// checked only through the result files of the run: bank failure by angle
// of repose (bank_failure), bedrock under a degrading bed (bedrock_scour),
// consolidation of a cohesive bed (consolidation) and the DMAX active layer
// digging into the layers below (dmax_layers).
//
// The cases share a straight channel of sections a few hundred metres
// apart, steady flow and Exner routing; every bed holds grains of deposit
// unit weight 0.6 x 2.65 x 9810 N/m3 (solids fraction 0.6), the cohesive
// one excepted.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "result_rows.hpp"
#include "run_util.hpp"

using namespace zephra_test;
namespace fs = std::filesystem;

namespace {

constexpr double kSolids = 15598.26 / (2.65 * 9810.0);  // solids fraction of the grain beds

struct CaseRun {
    fs::path dir;
    RunResult result;
};

CaseRun run_case(const std::string& name, const std::string& scratch,
                 const std::map<std::string, std::string>& replace = {}) {
    CaseRun run;
    run.dir = stage_case(name, "bed_" + scratch, replace);
    run.result = run_zephra(run.dir, "-e case.dat");
    return run;
}

void expect_clean_end(const CaseRun& run) { zephra_test::expect_clean_end(run.dir, run.result); }

std::vector<Row> block(const CaseRun& run, const char* file, double t) {
    return block_at(data_rows(run.dir / file), t);
}

// Columns of the profile file.
constexpr std::size_t kXt = 4, kZ = 8, kTopw = 11, kVolDep = 18, kBankEros = 20, kRockEros = 21;

// Control lengths of the sections of a one-river profile block: half the
// distance between the neighbours, half the one interval at either end.
std::vector<double> control_lengths(const std::vector<Row>& profile) {
    const std::size_t n = profile.size();
    std::vector<double> L(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t a = k == 0 ? 0 : k - 1, b = k + 1 == n ? n - 1 : k + 1;
        L[k] = 0.5 * std::abs(val(profile[b], kXt) - val(profile[a], kXt));
    }
    return L;
}

// The width a point stands for: half the distance between its neighbours.
double point_width(const std::vector<double>& s, std::size_t k) {
    const std::size_t a = k == 0 ? 0 : k - 1, b = k + 1 == s.size() ? k : k + 1;
    return 0.5 * (s[b] - s[a]);
}

// Bulk volume change of section i between two geometries (control length L).
double volume_change(const Geometry& a, const Geometry& b, int i, double L) {
    const auto& s = a.sta.at(i);
    double v = 0.0;
    for (std::size_t k = 0; k < s.size(); ++k)
        v += (b.ele.at(i)[k] - a.ele.at(i)[k]) * point_width(s, k);
    return v * L;
}

// The geometry file prints elevations near 100 m to a micrometre: the
// rounding of a section's volume change between two of its blocks.
double volume_rounding(const Geometry& g, int i, double L) {
    const auto& s = g.sta.at(i);
    return 1e-6 * (s.back() - s.front()) * L;
}

// Half a unit in the last printed digit of an E-format field ("0.4604E+000").
double half_unit(const std::string& field) {
    const std::size_t e = field.find_first_of("Ee");
    const std::size_t dot = field.find('.');
    const int digits = static_cast<int>(e - dot - 1);
    return 0.5 * std::pow(10.0, std::stoi(field.substr(e + 1)) - digits);
}

}  // namespace

// Banks of 45 degrees under angles of repose of 30 degrees fail in every
// time step until no pair of points is steeper than the angle; what the
// banks lose settles on the bed or leaves at the outlet. The geometry file
// prints elevations to a micrometre: slopes agree with tan 30 to 7e-7, the
// sections' volume changes with the budget column to 3e-4 m3 and the reach
// total with the outflow to 5e-4 m3 (of 2600 m3 moved), all within the
// rounding of the printed elevations.
TEST(BedProcesses, BanksFailToTheAngleOfReposeAndKeepTheirMaterial) {
    const CaseRun run = run_case("bank_failure", "bank_failure");
    expect_clean_end(run);
    const double t_end = 10.0;
    const double repose = std::tan(30.0 * std::numbers::pi / 180.0);
    const Geometry start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, t_end);
    const auto profile = block(run, "case_OUT_Profile.DAT", t_end);
    ASSERT_EQ(end.ele.size(), 3u);
    ASSERT_EQ(profile.size(), 3u);
    const std::vector<double> L = control_lengths(profile);

    // The highest water surface of each section over the run.
    std::map<int, double> water;
    for (const Row& row : data_rows(run.dir / "case_OUT_Profile.DAT")) {
        double& w = water.try_emplace(std::stoi(row.at(3)), -1e9).first->second;
        w = std::max(w, val(row, kZ));
    }

    double moved = 0.0, reach_change = 0.0, rounding = 0.0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(testing::Message() << "section " << i);
        const auto& s = start.sta.at(i);
        const auto& z0 = start.ele.at(i);
        const auto& z1 = end.ele.at(i);
        double steep0 = 0.0, steep1 = 0.0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            const double dx = s[k] - s[k - 1];
            const double before = std::abs(z0[k] - z0[k - 1]) / dx;
            const double after = std::abs(z1[k] - z1[k - 1]) / dx;
            steep0 = std::max(steep0, before);
            steep1 = std::max(steep1, after);
            // Well above the water nothing settles: a failed pair stands at
            // the angle of repose.
            if (std::min(z1[k], z1[k - 1]) > water.at(i) + 1.0) {
                EXPECT_NEAR(after, repose, 2e-6) << "station " << s[k];
            }
        }
        EXPECT_NEAR(steep0, 1.0, 1e-9);
        EXPECT_LE(steep1, repose + 2e-6);
        // The top of the bank came down by more than 2 of its 6 m.
        EXPECT_LT(z1.front(), z0.front() - 2.0);
        EXPECT_LT(z1.back(), z0.back() - 2.0);

        // The section's change of volume is its budget: deposit less bank
        // erosion.
        const double dv = volume_change(start, end, i, L[std::size_t(i - 1)]);
        const Row& p = profile[std::size_t(i - 1)];
        const double round = volume_rounding(start, i, L[std::size_t(i - 1)]);
        EXPECT_NEAR(dv, val(p, kVolDep), round);
        rounding += round;
        EXPECT_GT(val(p, kBankEros), 500.0);
        moved += val(p, kBankEros);
        reach_change += dv;
    }
    // The flow moves nothing but the banks' material: what the reach lost
    // is what passed its outlet (the mass balance's sumtex, a solids
    // volume).
    const auto balance = block(run, "case_OUT_MassBalance.DAT", t_end);
    ASSERT_EQ(balance.size(), 1u);
    const double out = val(balance[0], 4) / kSolids;
    EXPECT_GT(out, 0.0);
    EXPECT_NEAR(reach_change, -out, rounding) << "moved " << moved;
    fs::remove_all(run.dir);
}

// A rock surface 4 cm under the bed of the first two sections: the clear
// water scours the bed down to within the 1 cm at which a point counts as
// on the rock, never below it, and the sections give up no more than the
// sand above the rock (95 and 98 % of it). With the rock 10 m down the
// first section is cut 19 cm deep in the same 4 hours.
TEST(BedProcesses, BedrockStopsTheScourAndLimitsWhatASectionGivesUp) {
    const CaseRun run = run_case("bedrock_scour", "bedrock");
    const CaseRun deep = run_case("bedrock_scour", "bedrock_deep",
                                  {{"RSP 0 100.960 28 100.960", "RSP 0 90 28 90"},
                                   {"RSP 0 100.710 28 100.710", "RSP 0 90 28 90"}});
    expect_clean_end(run);
    expect_clean_end(deep);
    const double t_end = 4.0;
    const std::map<int, double> rock = {{1, 100.96}, {2, 100.71}};

    // Never below the rock; and a point that has come within the centimetre
    // lies on the rock, which shields it from any further scour. The steps
    // of an hour cut the bed by more than that centimetre at a time, so
    // it is the erodible depth, measured down to the rock, that stops them
    // at the rock.
    const auto times = times_of(data_rows(run.dir / "case_OUT_XC.DAT"));
    ASSERT_EQ(times, (std::vector<double>{0.0, 2.0, 3.0, 4.0}));
    Geometry prev = geometry_at(run.dir, 0.0);
    for (const double t : times) {
        const Geometry g = geometry_at(run.dir, t);
        for (const auto& [i, zr] : rock)
            for (std::size_t k = 0; k < g.ele.at(i).size(); ++k) {
                const double z = g.ele.at(i)[k], z_prev = prev.ele.at(i)[k];
                EXPECT_GE(z, zr) << "t " << t << " section " << i;
                if (z_prev <= zr + 0.01) {
                    EXPECT_GE(z, z_prev) << "t " << t << " section " << i;
                }
            }
        prev = g;
    }

    const Geometry start = geometry_at(run.dir, 0.0), end = geometry_at(run.dir, t_end);
    const Geometry deep_end = geometry_at(deep.dir, t_end);
    const auto profile = block(run, "case_OUT_Profile.DAT", t_end);
    ASSERT_EQ(profile.size(), 5u);
    const std::vector<double> L = control_lengths(profile);
    for (const auto& [i, zr] : rock) {
        SCOPED_TRACE(testing::Message() << "section " << i);
        const auto& s = start.sta.at(i);
        const auto& z0 = start.ele.at(i);
        const double thalweg = *std::min_element(z0.begin(), z0.end());
        double above = 0.0;  // bulk volume of sand above the rock
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (z0[k] != thalweg) continue;  // the bed, not the banks
            above += (z0[k] - zr) * point_width(s, k) * L[std::size_t(i - 1)];
            // The scour stopped on the rock.
            EXPECT_LE(end.ele.at(i)[k], zr + 0.01 + 1e-6) << "station " << s[k];
        }
        const Row& p = profile[std::size_t(i - 1)];
        const double given = -val(p, kVolDep);
        EXPECT_NEAR(given, -volume_change(start, end, i, L[std::size_t(i - 1)]),
                    volume_rounding(start, i, L[std::size_t(i - 1)]));
        EXPECT_LE(given, above);
        EXPECT_GE(given, 0.75 * above);  // all but the last centimetre
        EXPECT_EQ(val(p, kRockEros), 0.0);  // the rock itself does not erode
    }
    // Without the rock the first section's bed falls far below where the
    // rock is.
    const auto& zd = deep_end.ele.at(1);
    EXPECT_LT(zd[6], rock.at(1) - 0.1);
    fs::remove_all(run.dir);
    fs::remove_all(deep.dir);
}

// A silt bed of dry density 600 kg/m3 compacts towards 1200 kg/m3 (500 when
// fresh, 800 after 24 h): the step that starts at 50 h, the first more than
// 48 h after the start, applies the compaction of those 50 hours, raising
// the solids fraction by the factor 1 + 50 k (1200/600 - 1), k =
// log10((1200 - 500)/(1200 - 800))/24 per hour. The layers thin by that
// factor and keep their solids, and the bed sinks by their thinning. The
// same under an active layer of fixed thickness (refilled from the layer
// below) and under DMAX (an active layer of 5000 times the silt's diameter,
// 11 cm, whose layer limits neither merge nor split layers). The
// layer files print four digits: thicknesses and porosities agree with the
// hand values to their last digit, the bed to 1e-8 m and the consolidation
// volume (six digits) to 2e-6 of itself.
TEST(BedProcesses, ConsolidationThinsTheLayersAndKeepsTheirSolids) {
    const double eta0 = 600.0 / (2.65 * 1000.0);
    const double k = std::log10((1200.0 - 500.0) / (1200.0 - 800.0)) / 24.0;
    const double ratio = 1.0 + 50.0 * k * (1200.0 / 600.0 - 1.0);
    const double thick0 = 0.6;  // the layers above the bottom layer
    const double sink = thick0 - thick0 / ratio;

    struct Method {
        const char* name;
        std::map<std::string, std::string> replace;
    };
    const std::vector<Method> methods = {
        {"fixed", {}},
        {"dmax",
         {{"SEQ engelund", "SEQ engelund\nSBS dmax\nSB1 5000"},
          {"YST 3 1.0 1 10 0.1 10.0 3", "YST 3 1.0 1 10 0.001 1000.0 10"}}},
    };
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        const CaseRun run =
            run_case("consolidation", std::string("consolidation_") + method.name, method.replace);
        expect_clean_end(run);

        for (const double t : {12.0, 48.0, 60.0, 72.0}) {
            SCOPED_TRACE(testing::Message() << "t " << t);
            const bool compacted = t > 50.0;
            const auto layers = block(run, "case_OUT_BedLayer.DAT", t);
            const auto porosity = block(run, "case_OUT_Porosity.DAT", t);
            ASSERT_EQ(layers.size(), 3u);
            ASSERT_EQ(porosity.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                double thick = 0.0, solids = 0.0, tol = 0.0;
                for (std::size_t n = 4; n < layers[i].size() && val(layers[i], n) < 1e6; ++n) {
                    const double z = val(layers[i], n);
                    const std::string& por = porosity[i].at(4 + 2 * (n - 4));
                    EXPECT_NEAR(1.0 - std::stod(por), compacted ? eta0 * ratio : eta0,
                                half_unit(por) + 1e-12);
                    thick += z;
                    solids += z * (1.0 - std::stod(por));
                    tol += half_unit(layers[i][n]);
                }
                EXPECT_NEAR(thick, compacted ? thick0 / ratio : thick0, tol) << "section " << i + 1;
                EXPECT_NEAR(solids, thick0 * eta0, 2e-4 * thick0 * eta0) << "section " << i + 1;
            }
        }

        // The bed sinks at the points under water; the dry bank tops stay.
        const Geometry before = geometry_at(run.dir, 48.0), after = geometry_at(run.dir, 72.0);
        const auto profile = block(run, "case_OUT_Profile.DAT", 48.0);
        const auto volume = block(run, "case_OUT_Volume.DAT", 72.0);
        ASSERT_EQ(volume.size(), 3u);
        const std::vector<double> L = control_lengths(profile);
        for (int i = 1; i <= 3; ++i) {
            const auto& z0 = before.ele.at(i);
            const auto& z1 = after.ele.at(i);
            for (std::size_t p = 0; p < z0.size(); ++p)
                EXPECT_NEAR(z0[p] - z1[p], p == 0 || p + 1 == z0.size() ? 0.0 : sink, 1e-6)
                    << "section " << i << " point " << p + 1;
            // The consolidation volume: the sinking over the control length
            // and the top width of the flow.
            const double v = sink * L[std::size_t(i - 1)] * val(profile[std::size_t(i - 1)], kTopw);
            EXPECT_NEAR(-val(volume[std::size_t(i - 1)], 10), v, 1e-5 * v) << "section " << i;
        }
        fs::remove_all(run.dir);
    }
}

// Under DMAX the erosion takes each class from the layers within the active
// depth (2.8 cm) below the two thin top layers (1 cm each). Every class a
// section gave up (the material-volume file) is what its layers lost, per
// unit of bed over the section's control length and wet width, from the
// layer, fraction and porosity files; those print four digits, and the two
// agree to within that rounding (to less than half of it over the run).
TEST(BedProcesses, DmaxLayersLoseWhatTheSectionGaveUpClassByClass) {
    const CaseRun run = run_case("dmax_layers", "dmax");
    expect_clean_end(run);
    // The initial stack: 1 cm of half sand, half gravel, 1 cm of 80 % sand
    // and 50 cm of 20 % sand, all of solids fraction 0.6.
    const double initial[2] = {kSolids * (0.01 * 0.5 + 0.01 * 0.8 + 0.5 * 0.2),
                               kSolids * (0.01 * 0.5 + 0.01 * 0.2 + 0.5 * 0.8)};
    const double top_sand = kSolids * (0.01 * 0.5 + 0.01 * 0.8);  // in the two thin layers

    const std::vector<double> times = times_of(data_rows(run.dir / "case_OUT_BedLayer.DAT"));
    ASSERT_EQ(times, (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
    for (std::size_t it = 1; it < times.size(); ++it) {
        const double t = times[it];
        const auto layers = block(run, "case_OUT_BedLayer.DAT", t);
        const auto fractions = block(run, "case_OUT_BedFraction.DAT", t);
        const auto porosity = block(run, "case_OUT_Porosity.DAT", t);
        const auto material = block(run, "case_OUT_MaterialVolume.DAT", t);
        const auto profile = block(run, "case_OUT_Profile.DAT", t);
        const Geometry g = geometry_at(run.dir, t);
        ASSERT_EQ(layers.size(), 5u);
        ASSERT_EQ(material.size(), 5u);
        const std::vector<double> L = control_lengths(profile);
        for (int i = 1; i <= 5; ++i) {
            const std::size_t r = std::size_t(i - 1);
            // The bed the exchange is spread over: the points under water.
            double width = 0.0;
            const auto& s = g.sta.at(i);
            for (std::size_t p = 0; p < s.size(); ++p)
                if (g.ele.at(i)[p] < val(profile[r], kZ)) width += point_width(s, p);
            const double area = L[r] * width;
            for (int m = 1; m <= 2; ++m) {
                SCOPED_TRACE(testing::Message() << "t " << t << " section " << i << " class " << m);
                double content = 0.0, tol = 0.0;
                for (std::size_t n = 0; 4 + n < layers[r].size(); ++n) {
                    const std::string& zs = layers[r][4 + n];
                    if (std::stod(zs) >= 1e6) break;  // the bottom layer
                    const std::string& ps = fractions[r].at(4 + 2 * n + std::size_t(m - 1));
                    const std::string& es = porosity[r].at(4 + 3 * n);
                    const double z = std::stod(zs), p = std::stod(ps), S = 1.0 - std::stod(es);
                    content += z * S * p;
                    tol += S * p * half_unit(zs) + z * p * half_unit(es) + z * S * half_unit(ps);
                }
                const std::string& given = material[r].at(4 + std::size_t(m));
                EXPECT_NEAR((content - initial[m - 1]) * area, std::stod(given),
                            tol * area + half_unit(given));
            }
        }
    }
    // At the inlet the sand given up is more than the two thin layers held:
    // the erosion reached the layer below them.
    const auto material = block(run, "case_OUT_MaterialVolume.DAT", 2.0);
    const auto profile = block(run, "case_OUT_Profile.DAT", 2.0);
    const double inlet_area = control_lengths(profile)[0] * 24.0;  // bed points 4 to 24 m
    EXPECT_GT(-val(material[0], 5), top_sand * inlet_area);
    fs::remove_all(run.dir);
}

namespace {

// The bedrock case with every elevation moved by dz (the sections through
// the elevation shift of XST item 4, which moves their XIN water surfaces
// too; the outlet stage, the bedrock points and the limits of erosion and
// deposition by hand), and optionally a bare RST record naming the middle
// section first.
fs::path staged_bedrock_case(const std::string& scratch, double dz, bool bare_rst) {
    const auto dir = scratch_dir("bed_" + scratch);
    std::ofstream out(dir / "case.dat");
    for (const std::string& line : read_lines(case_file("bedrock_scour"))) {
        Row f = fields(line);
        auto moved = [&](std::size_t k) { f[k] = std::to_string(val(f, k) + dz); };
        if (!f.empty() && f[0] == "XST") f[4] = std::to_string(dz);
        if (!f.empty() && f[0] == "D01") moved(2);
        if (!f.empty() && f[0] == "RSP")
            for (std::size_t k = 2; k < f.size(); k += 2) moved(k);
        if (!f.empty() && f[0] == "FIM") moved(5), moved(6);
        if (bare_rst && line == "RST 1000.0") out << "RST 500.0\n";
        std::string joined;
        for (const std::string& w : f) joined += (joined.empty() ? "" : " ") + w;
        out << (f.empty() || f[0][0] == '*' ? line : joined) << "\n";
    }
    return dir;
}

}  // namespace

// An RST record without RSP rows declares no bedrock.  It used to put a
// rock surface at elevation 0 under its section: harmless above sea level,
// but a river 200 m below it had its section stand on that rock, and the
// section's sand could not scour.  The bedrock case, at its own level and
// 200 m below sea level, gives the same results with a bare RST naming its
// middle section as without it, and that section's bed scours.
TEST(BedProcesses, AnRstRecordWithoutPointsDeclaresNoBedrock) {
    for (const double dz : {0.0, -200.0}) {
        SCOPED_TRACE(dz);
        const auto plain = staged_bedrock_case("rst_plain", dz, false);
        const auto bare = staged_bedrock_case("rst_bare", dz, true);
        for (const auto& dir : {plain, bare}) {
            const auto r = run_zephra(dir, "-e case.dat");
            zephra_test::expect_clean_end(dir, r);
        }
        const auto rows = data_rows(plain / "case_OUT_Profile.DAT");
        EXPECT_EQ(data_rows(bare / "case_OUT_Profile.DAT"), rows);
        EXPECT_EQ(read_lines(bare / "case_OUT_XC.DAT"), read_lines(plain / "case_OUT_XC.DAT"));
        const auto last = block_at(rows, 4.0);
        ASSERT_EQ(last.size(), 5u);
        EXPECT_EQ(val(last[2], kXt), 500.0);
        EXPECT_LT(val(last[2], kVolDep), -10.0);
    }
}
