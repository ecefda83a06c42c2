// The six sediment result files: header lines, column names, line layouts,
// the values and their order, and how the columns follow the number of
// size classes and bed layers.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "output/sediment_results.hpp"
#include "sed_output_fixture.hpp"

namespace zephra_test {
namespace {

using zephra::state;
using zephra::write_sediment_results;

// Adds unit(e), which turns a 1-based out_units entry into its stream by indexing out_units at e -
// 1, so the tests can use the entry numbers 6 to 11 of the result files directly.
class SedimentResults : public SedOutputFixture {
protected:
    // Unit of result-file entry e (1-based).
    int unit(int e) const { return out_units[static_cast<std::size_t>(e - 1)]; }
};

// Expected text of one result file after a single write at t = 0: the header lines, then one
// column line, then block_lines data lines, of which only the first is compared character by
// character.
struct FileLayout {
    int entry;                        // out_units entry
    std::vector<std::string> header;  // the lines before the column line
    std::string columns;
    std::string first_line;  // first data line at t = 0
    // 4 for files with one line per section (two rivers times two sections); 8 for files with one
    // line per tube and section (one tube plus three tubes, times two sections).
    int block_lines;         // data lines per call
};

// Model of the fixture: two classes, two reported layers, one dissolved
// substance; river 1 has one tube, river 2 three.
const std::vector<FileLayout>& layouts() {
    // Built once on the first call; index 0 to 5 holds entries 6 to 11 in order, and the second
    // test relies on that when it reads the header size through entry - 6.
    static const std::vector<FileLayout> files{
        {6,
         {"# TITLE= \"concentration\"", "# concentration in each sub-channel", "# t  = time(hr)",
          "# riv  = river number", "# xc = cross section number",
          "# xt = cross section location (ft or m)",
          "# conc(j,0) = total concentration in sub-channel j (mg/l)",
          "# conc(j,m) = concentration of size m in sub-channel j (mg/l)"},
         " t,riv,xc,xt,conc(01_00),conc(01_01),conc(01_02)",
         "   0.00000000       1    1   900.000000       0.1375E+003   0.2750E+002   0.1100E+003"
         "   0.1100E-001",
         4},
        {7,
         {"# TITLE= \"bed thickness\"", "# bed thickness", "# t = time(hr)",
          "# riv  = river number", "# xc = cross section number", "# st = sub-channel j",
          "# zlay = bed layer thickness at station i, sub-channel j, layer k (ft or m)"},
         " t,riv,xc,st,zlay01,zlay02",
         "   0.00000000       1    1  1   0.1110E+003   0.1120E+003",
         8},
        {8,
         {"# TITLE= \"bed fraction\"", "# bed fraction by mass in each sub-channel",
          "# t = time(hr)", "# riv  = river number", "# xc = cross seciton number",
          "# xt = cross seciton location (ft or m)",
          "# pn_mass(n,m) = bed fraction by mass of layer n and size m (1/1)"},
         " t,riv,xc,xt,pn_01_01,pn_01_02,pn_02_01,pn_02_02",
         "   0.00000000       1    1  900.000000       0.1110E+000   0.8890E+000   0.1120E+000"
         "   0.8880E+000",
         8},
        {9,
         {"# TITLE= \"porosity of each layer\"",
          "# maximum porosity in each sub-channel and layer of bed", "# t=time(hr)",
          "# riv  = river number", "# xc=cross seciton number",
          "# xt=cross seciton location (ft or m)", "# porsty(n,0) = porosity in bed layer n (-)",
          "# porsty(n,m) = relative porosity in bed of size m in layer n (-)"},
         " t,riv,xc,xt,porsty01_00,porsty01_01,porsty01_02,porsty02_00,porsty02_01,porsty02_02",
         "   0.00000000       1    1   0.9000E+003   0.2111E+000   0.3000E+000   0.2000E+000"
         "   0.2112E+000   0.3000E+000   0.2000E+000",
         8},
        {10,
         {"# TITLE = \"sediment load\"",
          "# cumulative sediment load passing cross section in each sub-channel",
          "# t  = time(hr)", "# riv  = river number", "# xc = cross seciton number",
          "# xt = cross seciton location (ft or m)",
          "# ssed(j,0) = cumulative sediment load passing in sub-channel j (tons or metric tons)",
          "# ssed(j,m) = cumulative sediment load passing for size fraction m in sub-channel j "
          "(tons or metric tons)"},
         " t,riv,xc,xt,ssed(01_00),ssed(01_01),ssed(01_02)",
         "   0.00000000       1    1   900.000000      0.22300000E+003  0.11100000E+003"
         "  0.11200000E+003",
         4},
        {11,
         {"# TITLE = \"sediment transport capacity\"",
          "# sediment transport capacity rate at each cross section in each sub-channel",
          "# t = time(hr)", "# riv  = river number", "# xc = cross seciton number",
          "# xt = cross seciton location (ft or m)",
          "# pcti_load(j,0) = sediment transport capacity rate in sub-channel j (tons or metric "
          "tons per day)",
          "# pcti_load(j,m) = sediment transport capacity rate for size fraction m in sub-channel "
          "j (tons or metric tons per day)"},
         " t,riv,xc,xt,pcti(01_00),pcti(01_01),pcti(01_02)",
         "   0.00000000       1     1  0.900000E+003  0.165000E+002  0.550000E+001  0.110000E+002",
         4},
    };
    return files;
}

// A single write at t = 0 must give each file its header once, its column line, and exactly one
// block of data lines.
TEST_F(SedimentResults, HeaderColumnsAndLineLayoutOfEachFile) {
    build_model(2, 4);
    fill_sediment_state();
    write_sediment_results(0, 0.0, out_units);

    for (const FileLayout& f : layouts()) {
        SCOPED_TRACE("out_units entry " + std::to_string(f.entry));
        const auto got = lines(unit(f.entry));
        const std::size_t nh = f.header.size();
        // For entry 6 this is 8 header lines, plus 1 column line, plus 4 data lines, giving 13.
        ASSERT_EQ(got.size(), nh + 1 + static_cast<std::size_t>(f.block_lines));
        for (std::size_t k = 0; k < nh; ++k) EXPECT_EQ(got[k], f.header[k]) << "line " << k + 1;
        EXPECT_EQ(got[nh], f.columns);
        EXPECT_EQ(got[nh + 1], f.first_line);
    }
    // Entries 1 to 5 and 12, 13 belong to other writers.
    for (int e : {1, 2, 3, 4, 5, 12, 13}) EXPECT_TRUE(lines(unit(e)).empty()) << "entry " << e;
}

// Expected values of one data line, after tt, river and local number.
struct Row {
    // Local is the section's 1-based position within its river, not its global slot.
    int r, local;
    // For the bed-layer file the first value is the tube number instead of xt.
    std::vector<double> values;  // xt first
};

// Rows of the fixture's state in the order of each file: per section for
// the concentration, load and capacity files, per section and tube for the
// bed-layer file, per tube and section for bed fraction and porosity.
std::vector<Row> expected_rows(int entry) {
    const auto& s = state();
    std::vector<Row> rows;
    auto xt = [&](int i) { return s.xc(i).xt; };
    for (int r = 1; r <= 2; ++r) {
        // Each river owns two consecutive slots starting at locriv(r); for example, with first = 3
        // the lambda visits slots 3 and 4 with local 1 and 2.
        const int first = s.locriv(r);
        const int ntube = s.nstube(r);
        auto sections = [&](const std::function<void(int, int)>& f) {
            for (int i = first; i < first + 2; ++i) f(i, i - first + 1);
        };
        // An entry outside 6 to 11 matches no case and returns no rows.
        switch (entry) {
            case 6:
                sections([&](int i, int local) {
                    Row row{r, local, {xt(i)}};
                    for (int j = 1; j <= ntube; ++j) {
                        // k = 10 i + j encodes section and tube; for i = 1, j = 1, k = 11 gives
                        // 137.5, 27.5 and 110, where the total 12.5 k is the sum of the two
                        // classes, 2.5 k + 10 k.
                        const double k = 10.0 * i + j;
                        row.values.insert(row.values.end(), {12.5 * k, 2.5 * k, 10.0 * k});
                    }
                    // The dissolved value of every tube follows after all tubes' sediment columns;
                    // for k = 11 it is 0.011.
                    for (int j = 1; j <= ntube; ++j) row.values.push_back(0.001 * (10.0 * i + j));
                    rows.push_back(row);
                });
                break;
            case 7:
                sections([&](int i, int local) {
                    for (int j = 1; j <= ntube; ++j) {
                        // Layer n has thickness z + n, so slot 1, tube 1 gives 111 and 112, as in
                        // the first line of the layout.
                        const double z = 100.0 * i + 10.0 * j;
                        rows.push_back({r, local, {double(j), z + 1, z + 2}});
                    }
                });
                break;
            case 8:
            case 9:
                // Tubes form the outer loop, so within a river every section of tube 1 is listed
                // before any section of tube 2.
                for (int j = 1; j <= ntube; ++j) {
                    sections([&](int i, int local) {
                        Row row{r, local, {xt(i)}};
                        for (int n = 1; n <= 2; ++n) {
                            // For j = 1, i = 1, n = 1, a = 0.111; the bed fractions are 0.111 and
                            // 0.889, which sum to 1, and the porosity is 0.2111, followed by the
                            // fixed class values 0.3 and 0.2.
                            const double a = 0.1 * j + 0.01 * i + 0.001 * n;
                            if (entry == 8)
                                row.values.insert(row.values.end(), {a, 1.0 - a});
                            else
                                row.values.insert(row.values.end(), {0.2 + 0.1 * a, 0.3, 0.2});
                        }
                        rows.push_back(row);
                    });
                }
                break;
            case 10:
            case 11:
                sections([&](int i, int local) {
                    Row row{r, local, {xt(i)}};
                    for (int j = 1; j <= ntube; ++j) {
                        // With k = 11, the load gives 223 = 111 + 112 and the capacity gives 16.5
                        // = 5.5 + 11, so each total equals the sum of its classes.
                        const double k = 10.0 * i + j;
                        if (entry == 10)
                            row.values.insert(row.values.end(),
                                              {20 * k + 3, 10 * k + 1, 10 * k + 2});
                        else
                            row.values.insert(row.values.end(), {1.5 * k, 0.5 * k, k});
                    }
                    rows.push_back(row);
                });
                break;
        }
    }
    return rows;
}

// Two writes, step 0 at t = 0 and step 5 at t = 24, must add a second block of lines under the
// same header.
TEST_F(SedimentResults, ValuesReadBackInTheOrderOfEachFile) {
    build_model(2, 4);
    fill_sediment_state();
    write_sediment_results(0, 0.0, out_units);
    write_sediment_results(5, 24.0, out_units);

    struct Digits {
        int entry, digits;
    };
    // The significant digits compared per file follow each file's mantissa width: 0.1375E+003 has
    // 4, 0.22300000E+003 has 8, and 0.165000E+002 has 6.
    for (const auto [entry, digits] : {Digits{6, 4}, Digits{7, 4}, Digits{8, 4}, Digits{9, 4},
                                       Digits{10, 8}, Digits{11, 6}}) {
        SCOPED_TRACE("out_units entry " + std::to_string(entry));
        const auto all = lines(unit(entry));
        const auto rows = expected_rows(entry);
        // Adding 1 to the header size counts the column line.
        const std::size_t nh = layouts()[static_cast<std::size_t>(entry - 6)].header.size() + 1;
        ASSERT_EQ(all.size(), nh + 2 * rows.size()) << "header once, then two blocks";
        for (int call = 0; call < 2; ++call) {
            const double tt = call == 0 ? 0.0 : 24.0;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                // Blocks follow the header back to back, each holding rows.size() lines.
                const std::string& line = all[nh + call * rows.size() + k];
                const auto v = numbers(line);
                const Row& want = rows[k];
                // The first three numbers are tt, the river and the local number, compared exactly
                // below.
                ASSERT_EQ(v.size(), 3 + want.values.size()) << line;
                EXPECT_EQ(v[0], tt) << line;
                EXPECT_EQ(v[1], want.r) << line;
                EXPECT_EQ(v[2], want.local) << line;
                for (std::size_t c = 0; c < want.values.size(); ++c)
                    EXPECT_TRUE(same_value(v[3 + c], want.values[c], digits))
                        << "column " << c + 4 << " of " << line;
            }
        }
    }
}

// How the columns follow the number of classes and reported layers.
struct ShapeCase {
    const char* name;
    // The reported count is given per case rather than derived: one_deep_section has 3 layers
    // everywhere and 8 at slot 5, yet expects 5.
    int nf, maxlay, nlay, deep_nlay;  // deep_nlay: nlay of slot 5 when above 0
    int layers;                       // layers reported
};

// Lets gtest show a case by its name in failure output.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class SedimentResultShapes : public SedimentResults,
                             public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SedimentResultShapes, ColumnsFollowClassesAndLayers) {
    const ShapeCase& c = GetParam();
    build_model(c.nf, c.maxlay);
    auto& s = state();
    // Layer counts are overwritten after build_model and before fill_sediment_state and the write.
    for (int i = 1; i <= s.nxc; ++i) s.nlay(i) = c.nlay;
    if (c.deep_nlay > 0) s.nlay(5) = c.deep_nlay;
    fill_sediment_state();
    write_sediment_results(0, 0.0, out_units);

    // Bed-layer file: one name and one value per reported layer.
    std::string names = " t,riv,xc,st";
    // Numbers are padded to two digits, so n = 5 gives zlay05 and n = 10 gives zlay10.
    for (int n = 1; n <= c.layers; ++n) names += (n < 10 ? ",zlay0" : ",zlay") + std::to_string(n);
    const auto bed = lines(unit(7));
    // 7 header lines and the column line, then 8 data lines.
    ASSERT_EQ(bed.size(), 8u + 8u);
    EXPECT_EQ(bed[7], names);
    for (std::size_t k = 8; k < bed.size(); ++k)
        EXPECT_EQ(numbers(bed[k]).size(), 4u + c.layers) << bed[k];

    // Porosity file: xt and nf + 1 values per layer, at most 100 values after
    // the river-local number on one line, the rest on continuation lines.
    const std::size_t after_local = 1 + static_cast<std::size_t>(c.layers * (c.nf + 1));
    const std::size_t per_record = (after_local + 99) / 100;
    // Its column line continues in the same way after 100 names.
    const std::size_t names_after_xt = static_cast<std::size_t>(c.layers * (c.nf + 1));
    // With no layers, names_after_xt is 0, but max keeps one column line; 105 names need two
    // column lines, so head = 10.
    const std::size_t head = 8 + std::max<std::size_t>(1, (names_after_xt + 99) / 100);
    const auto por = lines(unit(9));
    ASSERT_EQ(por.size(), head + 8u * per_record);
    // Only the twenty-class case reaches two column lines; the first holds 100 names ending at
    // porsty05_15, leaving the 5 names checked here.
    if (head > 9) {
        EXPECT_EQ(por[9], ",porsty05_16,porsty05_17,porsty05_18,porsty05_19,porsty05_20");
    }
    for (std::size_t rec = 0; rec < 8; ++rec) {
        std::size_t count = 0;
        for (std::size_t part = 0; part < per_record; ++part) {
            const auto v = numbers(por[head + rec * per_record + part]);
            // Only part 0 carries the leading tt, river and local number; each part takes at most
            // 100 of the values still left.
            const std::size_t expect = std::min<std::size_t>(100, after_local - count);
            EXPECT_EQ(v.size(), (part == 0 ? 3 : 0) + expect)
                << "record " << rec << " part " << part;
            count += expect;
        }
    }

    // Concentration file, a line of river 2: three tubes of nf + 1 values,
    // then the dissolved substance of each tube; the column line names the
    // single tube of river 1.
    const auto conc = lines(unit(6));
    // 8 header lines plus the column line, then 4 data lines; conc[11] is the third data line, the
    // first section of river 2.
    ASSERT_EQ(conc.size(), 9u + 4u);
    const auto v = numbers(conc[11]);
    // tt, river, local number and xt, then nf + 1 values for each of the three tubes, then one
    // dissolved value per tube.
    ASSERT_EQ(v.size(), 4u + 3u * (c.nf + 1) + 3u);
    // With nf = 0 each tube has only its total, so v[4] to v[6] are the three tube totals, all
    // zero.
    if (c.nf == 0) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(v[4 + j], 0.0);
    }
    std::string conc_names = " t,riv,xc,xt";
    for (int m = 0; m <= c.nf; ++m)
        conc_names += ",conc(01_" + std::string(m < 10 ? "0" : "") + std::to_string(m) + ")";
    EXPECT_EQ(conc[8], conc_names);
}

// In single_layer no layers are reported, so each porosity record holds only xt after the local
// number, on one line.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SedimentResultShapes,
    ::testing::Values(ShapeCase{"one_deep_section", 2, 8, 3, 8, 5},
                      ShapeCase{"single_layer", 2, 1, 1, 0, 0},
                      ShapeCase{"no_classes", 0, 4, 3, 0, 2},
                      ShapeCase{"twenty_classes_five_layers", 20, 6, 6, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// With no rivers and no sections, every file must still get its header and column line but no data
// lines.
TEST_F(SedimentResults, NoRiversWritesHeadersOnly) {
    auto& s = state();
    s.nriv = 0;
    s.nxc = 0;
    // The arrays are sized from the zeroed counts without build_model, so no section exists to
    // report.
    zephra::allocate_arrays();
    write_sediment_results(0, 0.0, out_units);

    const auto bed = lines(unit(7));
    // The column line lists five layers, zlay01 to zlay05, even with no sections.
    ASSERT_EQ(bed.size(), 8u);
    EXPECT_EQ(bed[7], " t,riv,xc,st,zlay01,zlay02,zlay03,zlay04,zlay05");
    for (int e : {6, 10, 11}) {
        const auto l = lines(unit(e));
        // With no tubes, the column line of these files ends after xt.
        ASSERT_EQ(l.size(), 9u) << "entry " << e;
        EXPECT_EQ(l[8], " t,riv,xc,xt") << "entry " << e;
    }
    // Entry 8 has 7 header lines and entry 9 has 8, each followed only by its column line.
    EXPECT_EQ(lines(unit(8)).size(), 8u);
    EXPECT_EQ(lines(unit(9)).size(), 9u);
}

}  // namespace
}  // namespace zephra_test
