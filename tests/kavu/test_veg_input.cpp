// The library's first call: vegetation.txt with every record, the
// temperature series and the refusals of bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "kavu_files.hpp"
#include "veg_inputs.hpp"

namespace {

using kavu_test::call_lib;
using kavu_test::kTemperature;
using kavu_test::kVegetation;
using kavu_test::OneSection;
using kavu_test::write_text;

// Each test runs the library's first call on its own pair of input files. call_lib runs the call
// and returns whether the library stopped, with the stop's tag, its text and the console output,
// so a refusal can be checked instead of ending the test.
class VegetationInput : public kavu_test::KavuFiles {
protected:
    // Writes the inputs and makes the library's first call at 100 h.
    kavu_test::LibStop first_call(const std::string& veg, const std::string& temp = kTemperature) {
        // Both files are written on every call, so a case that passes its own temperature text
        // replaces the default series as well as the vegetation file.
        write_text(dir_ / "vegetation.txt", veg);
        write_text(dir_ / "temperature.txt", temp);
        // Without this reset a case in a loop would meet the library as the previous case left it,
        // and its call would no longer be the first.
        kavu::reset_library();
        return call_lib([&] {
            // The flag goes in as 0 and must come back as 1: the first call marks itself done. Its
            // time, 100 h, is what veg_t_last must hold afterwards.
            kavu_logical first = 0;
            model_.call(kavu::main_veg, first, 100.0);
            EXPECT_EQ(first, 1);
        });
    }
    OneSection model_;
};

// s with the first occurrence of from replaced by to.
std::string edit(std::string s, const std::string& from, const std::string& to) {
    // If from is missing, a failure naming it is recorded and s comes back unchanged. A mistyped
    // case then fails loudly instead of quietly testing the unedited file, which would not be
    // refused.
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// n copies of line. Used to push a table past its row limit: replacing one RAM row with 40 copies
// leaves 41 rows once the file's other RAM row is counted.
std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += line;
    return s;
}

// Reads the full kVegetation and checks one value from each part of the library state, then the
// echo, the temperature copy and the result files.
TEST_F(VegetationInput, EveryRecordIsReadAndEchoed) {
    const auto r = first_call(kVegetation);
    ASSERT_FALSE(r.stopped) << r.tag << ": " << r.text << "\n" << r.console;
    const kavu::VegLibrary& L = kavu::lib();
    EXPECT_DOUBLE_EQ(L.dt_veg, 1.0);
    EXPECT_DOUBLE_EQ(L.dt_veg_out, 10.0);
    EXPECT_EQ(L.num_veg_kinds, 2);
    EXPECT_EQ(L.n_gw_zone, 2);
    EXPECT_EQ(L.lev_flag, 1);
    // Names and codes are stored blank-padded to a fixed width. Comparing "Poplar " with its
    // trailing blank therefore checks that the code ends there.
    EXPECT_EQ(L.veg_shape_field.substr(0, 7), "VEGCODE");
    ASSERT_EQ(L.n_viv, 2);
    // The kinds and VIV rows are zero-based here. A row such as "VIV Poplar 0.0 0.0 2.0 1.01"
    // gives an age and a density for each of the two kinds, so density[1] is kind 2's 1.01.
    EXPECT_EQ(L.viv_entry[1].code.substr(0, 7), "Poplar ");
    EXPECT_DOUBLE_EQ(L.viv_entry[1].density[1], 1.01);  // the limit itself is accepted
    EXPECT_EQ(L.n_polygon, 3);
    EXPECT_DOUBLE_EQ(L.veg_t_last, 100.0);  // updates count from the first call
    EXPECT_TRUE(L.l_roughness);

    // The tables are indexed one-based as (row, column), with the age in column 1. In the RAM rows
    // "RAM 0 0.03" and "RAM 5 0.08", row 2, column 2 is therefore 0.08.
    const kavu::veg_kind_type& k1 = L.veg_kind[0];
    EXPECT_EQ(k1.name, "Sandbar willow                ");
    EXPECT_EQ(k1.n_window, 2);
    // MDY 100 120 200 210 gives two windows, and the second ends on day 210.
    EXPECT_EQ(k1.window_end[1], 210);
    EXPECT_EQ(k1.mpr_i1, 1);
    EXPECT_EQ(k1.mpr_i2, 10);
    EXPECT_EQ(k1.grt_table.rows, 1);
    EXPECT_DOUBLE_EQ(k1.grt_table(1, 13), 2.0);  // December
    EXPECT_EQ(k1.ram_table.rows, 2);
    EXPECT_DOUBLE_EQ(k1.ram_table(2, 2), 0.08);
    EXPECT_DOUBLE_EQ(k1.cmp_table(1, 3), 2.0);
    EXPECT_DOUBLE_EQ(k1.ywt_x[0], 0.1);
    EXPECT_DOUBLE_EQ(k1.ywt_table(1, 2), 2.0);
    EXPECT_DOUBLE_EQ(k1.ytm_age_min, 0.5);
    EXPECT_TRUE(k1.dry_month[9]);
    EXPECT_FALSE(k1.dry_month[10]);
    EXPECT_DOUBLE_EQ(k1.atm_r1, 50.0);
    EXPECT_DOUBLE_EQ(k1.dry_limit, 0.6);

    const kavu::veg_kind_type& k2 = L.veg_kind[1];
    // A kind with no name gets "NoName", padded like the rest.
    EXPECT_EQ(k2.name.substr(0, 6), "NoName");
    EXPECT_EQ(k2.release_day_method, 1);
    // "MDD 100 5 30" belongs to kind 2; its third item is 30.
    EXPECT_DOUBLE_EQ(k2.dd_par[2], 30.0);
    EXPECT_DOUBLE_EQ(k2.mpw_par[1], 100.0);
    EXPECT_EQ(k2.scour_death_id, 1);
    EXPECT_EQ(k2.comp_death_id, 7);

    // The temperature series, read up to END.
    ASSERT_EQ(L.n_temp, 2);
    EXPECT_DOUBLE_EQ(L.temp_time[1], 24.0);
    EXPECT_DOUBLE_EQ(L.temp_value[0], 5.5);

    // Flushed first so that everything echoed through the library's units is in veg_err.dat before
    // the file is read.
    kavu::lib().units.flush_all();
    const auto echo = zephra_test::read_lines(dir_ / "veg_err.dat");
    ASSERT_GE(echo.size(), 3u);
    // Each echo line gives the record's number, its name and its items. The last line, 61 END,
    // shows that every record was counted.
    EXPECT_EQ(echo[0], "      1   VPM       1.000      10.000");
    EXPECT_EQ(echo[1], "      2   VNM           2           2");
    EXPECT_EQ(echo[3], "      4   VIN   polyz.shp");
    EXPECT_EQ(echo[5].substr(0, 56), "      6   VIV   Willow                             1.000");
    EXPECT_EQ(echo.back(), "     61   END");
    const auto temp = zephra_test::read_lines(dir_ / "temp_out.txt");
    ASSERT_EQ(temp.size(), 4u);  // the comment twice, then the two records
    EXPECT_EQ(temp[2], "TMP        0.00      5.50");
    EXPECT_EQ(temp[3], "TMP       24.00     12.00");
    // Every result file is created by the first call, even before any update.
    for (const char* f : {"veg_out.txt", "veg_sum_out.dat", "veg_age_out.dat", "veg_Ele_out.dat",
                          "veg_Man_out.dat", "veg_GIS_out.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir_ / f)) << f;
}

// This test calls the library directly, not through first_call, because first_call would write
// temperature.txt again.
TEST_F(VegetationInput, MissingEndAndKindsWithoutTemperature) {
    // The end of the file stands for END; with no kind releasing seed by
    // degree days temperature.txt is not needed.
    std::string veg = edit(kVegetation, "MDD 100 5 30\n", "MDY\n");
    veg = edit(veg, "END\n", "");
    // Removed so that the run cannot find a series left in the directory.
    std::filesystem::remove(dir_ / "temperature.txt");
    write_text(dir_ / "vegetation.txt", veg);
    const auto r = call_lib([&] {
        kavu_logical first = 0;
        model_.call(kavu::main_veg, first, 0.0);
    });
    EXPECT_FALSE(r.stopped) << r.tag << ": " << r.text;
    EXPECT_EQ(kavu::lib().veg_kind[1].n_window, 0);
    // With no series read, the temperature copy is never written.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "temp_out.txt"));
}

// Mended: a line is read in its columns 1 to 500, so blanks and TABs past
// them are taken.
TEST_F(VegetationInput, BlanksPastColumn500AreRead) {
    const auto r = first_call(edit(kVegetation, "GSM 3.0", "GSM 3.0" + std::string(600, ' ') + "\t"));
    ASSERT_FALSE(r.stopped) << r.tag << ": " << r.text;
    // The value before the 600 blanks and the TAB is still read as 3.0.
    EXPECT_DOUBLE_EQ(kavu::lib().veg_kind[0].gsm_r1, 3.0);
}

// One bad input: its trace name, the two files, the tag the stop must carry and a piece of the
// stop's message.
struct Refusal {
    std::string what;
    std::string vegetation;
    std::string temperature;
    std::string tag;
    std::string text;  // part of the kept message
};

// Each case changes the good kVegetation or kTemperature at one place, so only that change can
// cause the stop.
TEST_F(VegetationInput, BadInputIsRefused) {
    const std::string V = kVegetation;
    const std::string T = kTemperature;
    // A single RAM row; 40 copies in place of it make 41 rows, one past the limit the message
    // names.
    const std::string ram = "RAM 5 0.08\n";
    const std::vector<Refusal> cases = {
        {"density above 1.01", edit(V, "2.0 1.01", "2.0 1.011"), T, "read_vegData",
         "planting density (VIV item 5) = 1.011 must be 1.01 or less at line number :      7"},
        {"duplicate code", edit(V, "VIV Poplar", "VIV Willow"), T, "read_vegData",
         "ERROR at record VIV, duplicate vegetation code"},
        {"germination method", edit(V, "MMT 1", "MMT 3"), T, "read_vegData",
         "No such germination simulation method at : MMT 3"},
        {"growth method", edit(V, "GMT 1", "GMT 2"), T, "read_vegData",
         "No such growth simulation method at : GMT 2"},
        {"roughness method", edit(V, "RMT 1", "RMT 2"), T, "read_vegData",
         "No such vegetation roughness simulation method at : RMT 2"},
        {"roughness without RAM", edit(V, "RAM 0 0.03\nRAM 5 0.08\n", ""), T, "read_vegData",
         "Expecting RAM record"},
        {"41 RAM rows", edit(V, ram, repeat(ram, 40)), T, "read_vegData",
         "too much RAM record, please increase MAXTABLE"},
        {"RAM n 0", edit(V, "RAM 5 0.08", "RAM 5 0"), T, "read_vegData",
         "ERROR at record RAM, Manning n must be above 0 for vegetation kind 1 (Sandbar willow): "
         "RAM 5 0, line 23"},
        {"RAM n negative", edit(V, "RAM 0 0.03", "RAM 0 -0.03"), T, "read_vegData",
         "ERROR at record RAM, Manning n must be above 0 for vegetation kind 1 (Sandbar willow): "
         "RAM 0 -0.03, line 22"},
        {"text past column 500", edit(V, "GSM 3.0", "GSM 3.0" + std::string(500, ' ') + "x"), T,
         "commchk", "line longer than 500 characters: text in column 508"},
        {"competition method", edit(V, "CMT 1", "CMT 2"), T, "read_vegData",
         "No such competition simulation method at : CID 7"},
        {"competition without CMP", edit(V, "CMP 0 1 2\n", ""), T, "read_veg: no CMP record",
         "CSH 1.0"},
        {"scour method", edit(V, "SMT 1", "SMT 2"), T, "read_vegData",
         "No such scouring simulation method at : SID 1"},
        {"burial method", edit(V, "BMT 1", "BMT 2"), T, "read_vegData",
         "No such burial simulation method at : BID 2"},
        {"drowning method", edit(V, "DMT 1", "DMT 2"), T, "read_vegData",
         "No such drowning simulation method at : DID 3"},
        {"drying method", edit(V, "YMT 3", "YMT 4"), T, "read_vegData",
         "No such drying simulation method at : YID 4"},
        {"ice method", edit(V, "IMT 0\nAMT 1", "IMT 1\nIID 5\nAMT 1"), T, "read_vegData",
         "No such ice simulation method at : IID 5"},
        {"age method", edit(V, "AMT 1", "AMT 2"), T, "read_vegData",
         "No such age simulation method at : AID 6"},
        {"missing record", edit(V, "MMT 1\n", ""), T, "data_err_num",
         "Expecting record MMT - found: MDY 100 120 200 210 at line      9"},
        {"odd MDY count", edit(V, "MDY 100 120 200 210", "MDY 100 120 200"), T, "data_err_num",
         "- found:   3 data items in line and expecting    2 data items."},
        {"item beyond column 300", edit(V, "MEL 0.3", "MEL" + std::string(300, ' ') + "0.3"), T,
         "data_err_num", "- found:   0 data items in line and expecting    1"},
        {"empty line", edit(V, "GSM 3.0", " GSM 3.0"), T, "commchk", "Emply line found"},
        {"41 MLT rows", edit(V, "MLT 0 1 1 1 1 1 1 1 1 1 1 1 1\n",
                             repeat("MLT 0 1 1 1 1 1 1 1 1 1 1 1 1\n", 41)),
         T, "read_vegData", "too many MLT records, at most 40 rows"},
        {"81 SVC rows", edit(V, "SVC 0 1.5\n", repeat("SVC 0 1.5\n", 81)), T, "read_vegData",
         "too many SVC records, at most 80 rows"},
        {"41 date windows", edit(V, "MDY 100 120 200 210", "MDY" + repeat(" 1 2", 41)), T,
         "read_vegData", "too many date windows in MDY record, at most 40"},
        {"41 groundwater zones", edit(V, "VNM 2 2", "VNM 2 41"), T, "read_vegData",
         "groundwater zones in VNM must be 0 to 40"},
        {"31 kinds in a VIV row", edit(V, "VNM 2 2", "VNM 31 2"), T, "read_vegData",
         "at most 30 vegetation kinds per row"},
        {"21 kinds with competition",
         edit(edit(V, "VNM 2 2", "VNM 21 2"),
              "VIV Willow 1.0 0.5 0.0 0.0\nVIV Poplar 0.0 0.0 2.0 1.01\n", ""),
         T, "read_vegData", "competition needs at most 20 vegetation kinds"},
        {"levee kind beyond the kinds", edit(V, "LEV 1", "LEV 3"), T, "read_vegData",
         "LEV names kind 3 but there are 2 vegetation kinds"},
        {"no VNM and no END", "VPM 1 1\n", T, "main_veg",
         "Error reading vegetation input file to find number of veg kinds"},
        {"unreadable kind count", edit(V, "VNM 2 2", "VNM x 2"), T, "main_veg",
         "Error reading num_veg_kinds in vegetation input file"},
        {"degree days without temperatures", V, "END\n", "read_temp",
         "holds no TMP record"},
        {"temperature times not increasing", V, "TMP 24 5\nTMP 24 6\n", "read_temp",
         "TMP times must increase, line 2"},
        {"bad TMP record", V, "TMP 0 5\nTMX 24 6\nTMP 48 7\n", "data_err_num",
         "Expecting record TMP - found: TMX 24 6 at line      2"},
    };
    // first_call resets the library, so the cases do not depend on one another's order.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = first_call(c.vegetation, c.temperature);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.tag, c.tag);
        // Matched as a substring, since the kept messages carry more, such as the line number or
        // the record found.
        EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    }
}

// Nothing is written before this call, so main_veg finds no vegetation.txt.
TEST_F(VegetationInput, MissingFileIsRefused) {
    const auto r = call_lib([&] {
        kavu_logical first = 0;
        model_.call(kavu::main_veg, first, 0.0);
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.tag, "main_veg");
    // Here the whole text is compared, not a piece of it.
    EXPECT_EQ(r.text, "could not open file");
}

}  // namespace
