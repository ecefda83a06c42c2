// HEC-RAS geometry export: the file layout line by line, the values read
// back from the fixed-width fields, the levee cases, the inline-gate node,
// rewriting the file from its start, and the reach names and river stations
// that let HEC-RAS load several rivers as a network.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/ras_reader.hpp"
#include "common/run_files.hpp"
#include "output/outputras_veg.hpp"

namespace zephra_test {
namespace {

using zephra::state;

// Unit the export writes to; each helper opens it, makes one export call and closes it again, so
// the file is complete when it is read back.
constexpr int kUnit = 41;
// Fixed clock reading passed to every export so that the edit-time line of each block is
// predictable; kEdited is the text this reading must produce.
const zephra::ClockReading kClock{2024, 3, 7, 60, 9, 5, 2, 456};
const std::string kEdited = "Node Last Edited Time=03/07/2024 09:05:02:04";

// Right-pads s with blanks to n characters; s must be no longer than n, because n - s.size() is
// unsigned.
std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// Reads back the numbers of a line of fixed-width fields.
std::vector<double> fields(const std::string& line, int width) {
    std::vector<double> v;
    // Cuts the line into consecutive width-character fields and parses each with std::stod; a
    // shorter tail is dropped, and a field holding no number makes stod throw. Example: width 8 on
    // "    0.00  105.00" gives 0.0 and 105.0.
    for (std::size_t p = 0; p + width <= line.size(); p += width)
        v.push_back(std::stod(line.substr(p, width)));
    return v;
}

// Section i: identifier, points, bank points; lengths and location from i.
void section(int i, const std::string& id, std::vector<double> sta, std::vector<double> ele,
             int lob, int rob) {
    auto& s = state();
    auto& c = s.xc(i);
    // Padded to the model's fixed identifier length; the block header shows only the first 10
    // characters, e.g. "XS-100.5 l" for slot 1.
    c.xcid = pad(id, zephra::text_len_xcid);
    s.npt(i) = static_cast<int>(sta.size());
    for (std::size_t p = 0; p < sta.size(); ++p) {
        s.crosloc(p + 1, i) = sta[p];
        s.bottom(p + 1, i) = ele[p];
    }
    c.lob_point = lob;
    c.rob_point = rob;
    // Lengths grow with the slot so each block's values identify it: slot 1 gets 10.5, 10.25 and
    // 10.0 as left, channel and right, and location 900.
    c.len_l = 10.0 * i + 0.5;
    c.len_ch = 10.0 * i + 0.25;
    c.len_r = 10.0 * i;
    c.xt = 1000.0 - 100.0 * i;
    c.cexp = 0.3;
    c.ccon = 0.1;
}
void zones(int i, std::vector<double> loc, std::vector<double> n) {
    auto& s = state();
    // Roughness zones: start stations go in loc_rr and Manning values in sect_rr, one column per
    // slot; each zone is written back as station, n, 0.0.
    s.num_rr(i) = static_cast<int>(loc.size());
    for (std::size_t z = 0; z < loc.size(); ++z) {
        s.loc_rr(z + 1, i) = loc[z];
        s.sect_rr(z + 1, i) = n[z];
    }
}
void gate(int k, double xloc, double form) {
    // Fills inline boundary k as a radial gate xloc below its section. All eight coefficients
    // appear in the exported gate line, and coef(10) decides whether a gate node is written: forms
    // 0.0 and 0.7 give one, 1.0 does not.
    auto& g = state().in_bc(k);
    g.bc_type = zephra::bc_code::radial_gate;
    g.xloc = xloc;
    const double coef[8] = {0.72, 12.0, 3.5, 98.0, 0.0, 1.0, 0.5, 2.6};
    for (int j = 1; j <= 8; ++j) g.coef(j) = coef[j - 1];
    g.coef(10) = form;
}

// Two rivers.  River 1: slots 1-3 (outlet 4); slot 2 is an interpolated
// section; slot 3 carries a radial gate.  River 2: slots 5-6 (outlet 7);
// slot 5 carries a radial gate of the other form, slot 6 a radial gate.
class RasExport : public RunFilesFixture {
protected:
    RasExport() : RunFilesFixture("ras") {}

    void SetUp() override {
        // A failed base set-up stops here, before build() touches the model state.
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        build();
    }

    void build() {
        using namespace zephra;
        ModelState& s = state();
        // Seven slots: five sections plus the outlet slots 4 and 7; maxpts covers the twelve
        // points of slot 1, and nibc_total the three gates.
        allocate_model({.nriv = 2, .nxc = 7, .maxpts = 14, .maxarea = 4, .maxnbp = 1, .maxtube = 1,
            .maxnts = 1, .nibc_total = 3, .maxlay = 1, .nf = 1, .ncontam = 1});
        s.locriv(1) = 1;
        s.nsta(1) = 3;
        s.locriv(2) = 5;
        s.nsta(2) = 2;

        // Slot 1: twelve points, four roughness zones, a cut line, levees at
        // both ends, two ordinary and one permanent ineffective area, one
        // blocked area.
        section(1, "XS-100.5 long name",
                {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110},
                {105.0, 104.0, 102.5, 100.0, 99.5, 99.0, 99.25, 100.0, 101.0, 103.0, 104.5, 106.0},
                3, 10);
        zones(1, {0, 20, 80, 100}, {0.06, 0.035, 0.04, 0.07});
        s.idxc(1) = "   1";
        s.n_cut(1) = 3;
        // Three cut-line points; the export writes them as x, y pairs, two pairs to a line, with
        // four decimals.
        const double cx[3] = {1000.5, 1010.0, 1020.125}, cy[3] = {2000.25, 2005.0, 2010.0};
        for (int p = 1; p <= 3; ++p) {
            s.loc_cut(p, 1) = cx[p - 1];
            s.loc_cut_y(p, 1) = cy[p - 1];
        }
        auto& c1 = s.xc(1);
        // Slot 1 spans stations 0 to 110, so both levees touch an end; the export then reports the
        // left levee at its inner station 15 and the right one at 95.
        c1.nlevee = 2;
        c1.levee_1(1) = 0.0, c1.levee_2(1) = 15.0, c1.levee_3(1) = 106.5;
        c1.levee_1(2) = 95.0, c1.levee_2(2) = 110.0, c1.levee_3(2) = 107.25;
        // The permanent area is written after the two ordinary ones, and the flag line F F T tells
        // them apart.
        c1.ndead = 2;
        c1.dead_1(1) = 0.0, c1.dead_2(1) = 20.0, c1.dead_3(1) = 103.0;
        c1.dead_1(2) = 90.0, c1.dead_2(2) = 110.0, c1.dead_3(2) = 104.0;
        c1.npdead = 1;
        c1.pdead_1(1) = 40.0, c1.pdead_2(1) = 60.0, c1.pdead_3(1) = 101.5;
        c1.nblock = 1;
        c1.block_1(1) = 45.0, c1.block_2(1) = 55.0, c1.block_3(1) = 100.5;

        // Slot 2: an interpolated section, no cut line.
        section(2, "interp", {2.5, 12.0, 20.0, 31.75, 40.0}, {103.0, 100.0, 98.5, 100.0, 103.5},
                2, 4);
        zones(2, {2.5, 12.0, 31.75}, {0.05, 0.03, 0.05});

        // Slot 3: a radial gate 5 below it.
        section(3, "700", {0, 5, 25, 30}, {100, 98, 98, 100}, 2, 3);
        zones(3, {0}, {0.03});
        s.idxc(3) = "   2";
        // xc_id links the section to in_bc entry 1; the node after slot 3 names internal boundary
        // 1, and the one after slot 6 names 3.
        s.xc_id(3) = 1;
        // A gate 5 below location 700 places the node at river station 695.00, and the node
        // carries slot 3's own reach lengths.
        gate(1, 5.0, 0.0);

        // River 2.  Slot 5: a radial gate of the other form; slot 6: a
        // radial gate closer than 0.1 below the section.
        section(5, "5.1", {0, 4, 8}, {50, 48, 50}, 1, 3);
        zones(5, {0}, {0.025});
        s.xc_id(5) = 2;
        gate(2, 3.0, 1.0);
        section(6, "5.0", {0, 4, 8}, {49, 47, 49.5}, 1, 3);
        zones(6, {0, 4}, {0.025, 0.03});
        s.xc_id(6) = 3;
        // 0.05 is closer than 0.1, so the node is placed 0.1 below instead: 399.90 for location
        // 400.
        gate(3, 0.05, 0.7);
    }

    void run(double tt = 12.5, int idebug = 0) {
        // Opening for write starts a new file; closing flushes it, so read_lines sees the whole
        // export.
        ASSERT_TRUE(zephra::units().open(kUnit, file().string(), zephra::UnitMode::write));
        zephra::outputras_veg(tt, kUnit, idebug, kClock);
        zephra::units().close(kUnit);
        lines = read_lines(file());
    }
    std::filesystem::path file() const { return dir_ / "case1_HEC_RAS_GEOMETRY.g01"; }

    // Index of the "Type RM" line of the block of slot i.
    std::size_t block(int i) const {
        // The slot number is right-aligned in five columns after the words; slot 1 gives a tag
        // ending "#     1".
        const std::string tag = "ZEPHRA Cross section # " + pad("", 5 - std::to_string(i).size()) +
                                std::to_string(i);
        // The tag is the third line of a block, after "Type RM" and "BEGIN DESCRIPTION:", so the
        // block starts two lines earlier; searching from 2 keeps k - 2 in range. A missing tag is
        // reported as a failure and 0 is returned.
        for (std::size_t k = 2; k < lines.size(); ++k)
            if (lines[k] == tag) return k - 2;
        ADD_FAILURE() << "no block for slot " << i;
        return 0;
    }
    // Lines of the block of slot i from "Type RM" to "Exp/Cntr=".
    std::vector<std::string> block_lines(int i) const {
        const std::size_t b = block(i);
        // Scans forward to the first "Exp/Cntr=" line, which ends each section block, and includes
        // that line.
        std::size_t e = b;
        while (e < lines.size() && lines[e].rfind("Exp/Cntr=", 0) != 0) ++e;
        return {lines.begin() + static_cast<long>(b), lines.begin() + static_cast<long>(e) + 1};
    }

    std::vector<std::string> lines;
};

TEST_F(RasExport, HeaderRiverBlockAndSectionBlockLayout) {
    // The default tt of 12.5 shows up in the title, right-aligned with four decimals.
    run();
    const std::vector<std::string> head{
        "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=       12.5000",
        "Program Version=4.0",
        "Viewing Rectangle=0.46,0.50,0.98,0.09",
        "",
        "River Reach=         River 1,reach",  // no NAM name: "River N"
        "Reach XY= 2",
        "              .5              .9              .5              .1",
        "Rch Text X Y=0.9,0.7",
        "Reverse River Text= 0",
        "",
        "",
    };
    ASSERT_GE(lines.size(), head.size());
    for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(lines[k], head[k]) << "line " << k + 1;

    const std::vector<std::string> xs1{
        "Type RM Length L Ch R =    1,XS-100.5 l,    10.50,    10.25,    10.00",
        "BEGIN DESCRIPTION:",
        "ZEPHRA Cross section #     1",
        "",
        "END DESCRIPTION:",
        "XS GIS Cut Line=  3",
        "       1000.5000       2000.2500       1010.0000       2005.0000",
        "       1020.1250       2010.0000",
        kEdited,
        "#Sta/Elev=   12",
        "    0.00  105.00   10.00  104.00   20.00  102.50   30.00  100.00   40.00   99.50",
        "   50.00   99.00   60.00   99.25   70.00  100.00   80.00  101.00   90.00  103.00",
        "  100.00  104.50  110.00  106.00",
        "#Mann=   4, -1,  0",
        "    0.00  0.0600    0.00   20.00  0.0350    0.00   80.00  0.0400    0.00",
        "  100.00  0.0700    0.00",
        "Levee=-1,     15.00,    106.50,-1,     95.00,    107.25,",
        "#XS Ineff= 3,-1,",
        "    0.00   20.00  103.00   90.00  110.00  104.00   40.00   60.00  101.50",
        "Permanent Ineff=",
        "       F       F       T",
        "#Block Obstruct= 1,-1,",
        "   45.00   55.00  100.50",
        "Bank Sta=   20.00,   90.00",
        "XS Rating Curve= 0",
        "Exp/Cntr=      0.30,      0.10",
    };
    // Bank Sta takes the stations of bank points 3 and 10, which are 20 and 90.
    EXPECT_EQ(block_lines(1), xs1);
    EXPECT_EQ(lines[block(2) - 1], "");  // each block starts with an empty line

    // The interpolated section: its identifier as river station, no cut-line
    // points, three zones without the -1 flag, no levee or area lines.
    const std::vector<std::string> xs2{
        "Type RM Length L Ch R =    1,interp    ,    20.50,    20.25,    20.00",
        "BEGIN DESCRIPTION:",
        "ZEPHRA Cross section #     2",
        "",
        "END DESCRIPTION:",
        "XS GIS Cut Line=  0",
        "",
        kEdited,
        "#Sta/Elev=    5",
        "    2.50  103.00   12.00  100.00   20.00   98.50   31.75  100.00   40.00  103.50",
        "#Mann=   3,  0,  0",
        "    2.50  0.0500    0.00   12.00  0.0300    0.00   31.75  0.0500    0.00",
        "Bank Sta=   12.00,   31.75",
        "XS Rating Curve= 0",
        "Exp/Cntr=      0.30,      0.10",
    };
    EXPECT_EQ(block_lines(2), xs2);
}

TEST_F(RasExport, ValuesReadBackForEverySection) {
    run();
    const auto& s = state();
    // One reach header per river; both rivers have empty NAM names.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("River Reach=", 0) == 0; }),
              2);
    // Only the sections of the rivers, in slot order; no outlet slots.
    std::vector<int> slots;
    for (const auto& l : lines)
        if (l.rfind("ZEPHRA Cross section # ", 0) == 0) slots.push_back(std::stoi(l.substr(23)));
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 5, 6}));
    // River 2's block follows the last block of river 1.
    const auto river2 = std::find(lines.begin() + 10, lines.end(), "River Reach=         River 2,reach");
    ASSERT_NE(river2, lines.end());
    EXPECT_LT(block(3), static_cast<std::size_t>(river2 - lines.begin()));
    EXPECT_GT(block(5), static_cast<std::size_t>(river2 - lines.begin()));

    for (int i : slots) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const auto b = block_lines(i);
        const auto& c = s.xc(i);
        // Header layout: 24 fixed characters, a 4-wide river-station field, a comma, the
        // 10-character identifier, then three comma-led length fields of 10 characters, read from
        // columns 40, 50 and 60 with width 9.
        ASSERT_EQ(b[0].size(), 24u + 4 + 1 + 10 + 3 * 10);
        EXPECT_EQ(b[0].substr(29, 10), c.xcid.substr(0, 10));
        const double len[3] = {c.len_l, c.len_ch, c.len_r};
        for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(std::stod(b[0].substr(40 + 10 * j, 9)), len[j]);

        // Station-elevation pairs.
        auto at = std::find(b.begin(), b.end(), "#Sta/Elev= " + pad("", 4 - std::to_string(s.npt(i)).size()) +
                                                    std::to_string(s.npt(i)));
        ASSERT_NE(at, b.end());
        std::vector<double> pts;
        for (++at; at->rfind("#Mann=", 0) != 0; ++at) {
            EXPECT_LE(at->size(), 80u);
            for (double v : fields(*at, 8)) pts.push_back(v);
        }
        ASSERT_EQ(pts.size(), 2u * s.npt(i));
        for (int p = 1; p <= s.npt(i); ++p) {
            EXPECT_DOUBLE_EQ(pts[2 * p - 2], s.crosloc(p, i));
            EXPECT_DOUBLE_EQ(pts[2 * p - 1], s.bottom(p, i));
        }

        // Roughness zones: station, n, 0.0.
        std::vector<double> rr;
        // Zone lines begin with a blank, so the loop ends at the next keyword line.
        for (++at; (*at)[0] == ' '; ++at) {
            const auto v = fields(*at, 8);
            for (double x : v) rr.push_back(x);
        }
        ASSERT_EQ(rr.size(), 3u * s.num_rr(i));
        for (int z = 1; z <= s.num_rr(i); ++z) {
            EXPECT_DOUBLE_EQ(rr[3 * z - 3], s.loc_rr(z, i));
            // n is printed with four decimals and parsed back, so it is compared with a tolerance.
            EXPECT_NEAR(rr[3 * z - 2], s.sect_rr(z, i), 1e-12);
            EXPECT_EQ(rr[3 * z - 1], 0.0);
        }

        // Every block ends with Bank Sta, XS Rating Curve and Exp/Cntr, so the bank line is third
        // from the end; its two stations sit at columns 9 and 18.
        const auto bank = b[b.size() - 3];
        ASSERT_EQ(bank.rfind("Bank Sta=", 0), 0u);
        EXPECT_DOUBLE_EQ(std::stod(bank.substr(9, 8)), s.crosloc(c.lob_point, i));
        EXPECT_DOUBLE_EQ(std::stod(bank.substr(18, 8)), s.crosloc(c.rob_point, i));
    }
}

TEST_F(RasExport, LeveeLineOnlyWhenTheLeveeReachesAnEnd) {
    // Slot 2 spans stations 2.5 to 40.
    struct Case {
        const char* what;
        int n;
        double from[3], to[3], crest[3];
        const char* line;  // nullptr: no levee line
    };
    // Checked against slot 2's range of 2.5 to 40 with a 0.01 tolerance: 2.505 and 39.995 count as
    // touching an end, while 2.52 and 39.9 do not. A line is written only for one levee touching
    // an end or two touching both ends. A left levee is reported at its to-station and a right one
    // at its from-station, with the missing side left as empty fields.
    const Case cases[] = {
        {"two, both at the ends", 2, {2.5, 35.0}, {8.0, 40.0}, {104.0, 104.5},
         "Levee=-1,      8.00,    104.00,-1,     35.00,    104.50,"},
        {"two, the second short of the end", 2, {2.5, 35.0}, {8.0, 39.9}, {104.0, 104.5},
         nullptr},
        {"two, the first short of the start", 2, {2.6, 35.0}, {8.0, 40.0}, {104.0, 104.5},
         nullptr},
        {"one, within 0.01 of the start", 1, {2.505}, {7.25}, {103.75},
         "Levee=-1,      7.25,    103.75,0,,,,"},
        {"one, 0.02 from the start", 1, {2.52}, {7.25}, {103.75}, nullptr},
        {"one, at the end", 1, {36.0}, {39.995}, {104.0}, "Levee=0,,,-1,     36.00,    104.00,,"},
        {"one, inside", 1, {10.0}, {30.0}, {104.0}, nullptr},
        {"three, at both ends", 3, {2.5, 20.0, 35.0}, {8.0, 22.0, 40.0}, {104, 99, 104.5},
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case overwrites slot 2's levees in the shared state; entries beyond nlevee left by
        // an earlier case stay in place but are not counted.
        auto& c = state().xc(2);
        c.nlevee = k.n;
        for (int j = 0; j < k.n; ++j) {
            c.levee_1(j + 1) = k.from[j];
            c.levee_2(j + 1) = k.to[j];
            c.levee_3(j + 1) = k.crest[j];
        }
        run();
        const auto b = block_lines(2);
        // The line after the roughness zones.
        const auto mann = std::find_if(b.begin(), b.end(),
                                       [](const std::string& l) { return l.rfind("#Mann=", 0) == 0; });
        ASSERT_NE(mann, b.end());
        // Slot 2's three zones fit on one line, so any levee line comes two lines after "#Mann=";
        // without one, that position holds Bank Sta.
        const std::string next = *(mann + 2);
        if (k.line)
            EXPECT_EQ(next, k.line);
        else
            EXPECT_EQ(next.rfind("Bank Sta=", 0), 0u) << next;
    }
}

TEST_F(RasExport, RadialGateAddsInlineGateNode) {
    run();
    // Expected text from slot 3's last block line up to river 2's reach line: an empty line, the
    // node header with the gate's river station and slot 3's lengths, the inline weir and gate
    // lines, then river 2 at once with no empty line between.
    const std::vector<std::string> gate{
        "Exp/Cntr=      0.30,      0.10",
        "",
        "Type RM Length L Ch R = 5,    695.00,     30.50,     30.25,     30.00",
        "BEGIN DESCRIPTION:",
        "Cross section -- internal boundary 1",
        "",
        "END DESCRIPTION:",
        kEdited,
        "IW Pilot Flow=0",
        "#Inline Weir SE=   4",
        "     0.0   100.0     5.0   100.0    25.0   100.0    30.0   100.0",
        "IW Dist,WD,Coef,Skew,MaxSub,Min_El,Is_Ogee,SpillHt,DesHd",
        "      5.00,     98.50,      3.00,0,        .95,          ,     0 ,              ,          ,"
        "        0,      0,",
        "IW Gate Name Wd,H,Inv,GCoef,Exp_T,Exp_O,Exp_H,Type,WCoef,Is_Ogee,SpillHt,DesHd,#Openings",
        "Gate # 1,   12.00,    3.50,   98.00,    0.72,    0.00,    1.00,    0.50,    1.00,    2.60,"
        "0 ,,,1,27,.8",
        "   15.00",
        "River Reach=         River 2,reach",  // river 2 follows at once
    };
    // Index of slot 3's Exp/Cntr line, where the expected text begins.
    const std::size_t end3 = block(3) + block_lines(3).size() - 1;
    ASSERT_LE(end3 + gate.size(), lines.size());
    for (std::size_t k = 0; k < gate.size(); ++k)
        EXPECT_EQ(lines[end3 + k], gate[k]) << "line " << end3 + k + 1;

    // Slot 5's gate is not of the radial form: its block is followed by the
    // next section.  Slot 6's gate lies 0.05 below: the node sits 0.1 below,
    // and the gate counter has started again for river 2.
    EXPECT_EQ(lines[block(5) + block_lines(5).size()], "");
    EXPECT_EQ(lines[block(5) + block_lines(5).size() + 1].rfind("Type RM Length L Ch R =    1,5.0", 0),
              0u);
    const std::size_t end6 = block(6) + block_lines(6).size() - 1;
    // end6 + 1 is the empty line, + 4 the description and + 14 the gate line.
    EXPECT_EQ(lines[end6 + 2], "Type RM Length L Ch R = 5,    399.90,     60.50,     60.25,     60.00");
    EXPECT_EQ(lines[end6 + 4], "Cross section -- internal boundary 3");
    EXPECT_EQ(lines[end6 + 14].substr(0, 8), "Gate # 1");
    // The file ends with the gate's last line. This 4.00, like the 15.00 for slot 3, is the middle
    // of the section's station range, 0 to 8 and 0 to 30.
    EXPECT_EQ(lines.back(), "    4.00");
    // The five section blocks and the two gate nodes each carry the edit-time line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kEdited), 5 + 2);
}

TEST_F(RasExport, BankPointOutsideThePointsTakesTheNearestEnd) {
    auto& c = state().xc(5);
    // Bank points 0 and 9 lie outside slot 5's three points; the export uses the first and last
    // stations instead, 0 and 8.
    c.lob_point = 0;
    c.rob_point = 9;
    run();
    EXPECT_EQ(block_lines(5).back(), "Exp/Cntr=      0.30,      0.10");
    EXPECT_EQ(block_lines(5)[block_lines(5).size() - 3], "Bank Sta=    0.00,    8.00");
}

TEST_F(RasExport, RewritesTheUnitFromItsStartAndTracesWithDebug) {
    ASSERT_TRUE(zephra::units().open(kUnit, file().string(), zephra::UnitMode::write));
    // Two exports on one open unit: the second rewrites the file from its start, so only its title
    // remains, with tt 1234.56789 rounded to four decimals.
    zephra::outputras_veg(3.0, kUnit, 0, kClock);
    zephra::outputras_veg(1234.56789, kUnit, 1, kClock);
    zephra::units().close(kUnit);
    const std::vector<std::string> got = read_lines(file());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=     1234.5679");
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& l) { return l.rfind("Geom Title=", 0) == 0; }),
              1);

    // Only the call with idebug 1 traces, writing one entry line and one exit line to the run's
    // echo file.
    const std::vector<std::string> trace = lines_of("t_OUT.DAT");
    EXPECT_EQ(trace, (std::vector<std::string>{" entry outputras_veg", " exit  outputras_veg"}));
}

// A river of the network fixture: its NAM name and the identifiers of its
// sections ("interp" for an interpolated one) with their locations.
struct RiverSpec {
    std::string name;
    std::vector<std::string> ids;
    std::vector<double> xt;  // empty: the fixture's own locations
};

class RasNetwork : public RunFilesFixture {
protected:
    RasNetwork() : RunFilesFixture("ras_net") {}

    // Rivers one after the other, each followed by an outlet slot; every
    // section a small V of three points with one roughness zone.
    void build(const std::vector<RiverSpec>& rivers) {
        // Cleared first because tests build several networks in turn; nxc counts each river's
        // sections plus its outlet slot.
        zephra::reset_state();
        int nxc = 0;
        for (const auto& r : rivers) nxc += static_cast<int>(r.ids.size()) + 1;
        allocate_model({.nriv = static_cast<int>(rivers.size()), .nxc = nxc, .maxpts = 3,
            .maxarea = 1, .maxnbp = 1, .maxtube = 1, .maxnts = 1, .nibc_total = 1, .maxlay = 1,
            .nf = 1, .ncontam = 1});
        auto& s = state();
        int slot = 1;
        for (std::size_t r = 0; r < rivers.size(); ++r) {
            const auto& spec = rivers[r];
            s.locriv(r + 1) = slot;
            s.nsta(r + 1) = static_cast<int>(spec.ids.size());
            // The river name is blank-padded to the model's fixed length; an empty name exports as
            // the default "River N".
            s.riverName(r + 1) = pad(spec.name, zephra::text_len_riverName);
            for (std::size_t k = 0; k < spec.ids.size(); ++k, ++slot) {
                section(slot, spec.ids[k], {0, 5, 10}, {2, 0, 2}, 1, 3);
                zones(slot, {0}, {0.03});
                // section() has already set xt = 1000 - 100 * slot, so an empty xt keeps locations
                // falling by 100 per slot.
                if (!spec.xt.empty()) s.xc(slot).xt = spec.xt[k];
            }
            ++slot;
        }
    }

    std::vector<RasReach> run() {
        const auto file = dir_ / "net_HEC_RAS_GEOMETRY.g01";
        EXPECT_TRUE(zephra::units().open(kUnit, file.string(), zephra::UnitMode::write));
        zephra::outputras_veg(6.0, kUnit, 0, kClock);
        zephra::units().close(kUnit);
        lines = read_lines(file);
        // Parses the written lines into reaches, each with its river, reach name and node
        // stations.
        return read_ras_reaches(lines);
    }

    static std::vector<std::string> stations(const RasReach& r) {
        std::vector<std::string> v;
        for (const auto& n : r.nodes) v.push_back(n.station);
        return v;
    }

    std::vector<std::string> lines;
};

TEST_F(RasNetwork, InterpolatedSectionsGetStarredStationsBetweenTheirNeighbours) {
    const std::string i = "interp";
    struct Case {
        const char* what;
        std::vector<std::string> ids;
        std::vector<double> xt;
        std::vector<std::string> read;  // stations as read back
    };
    // Worked examples: 2000 at location 0 and 1900 at 100 put location 10 at 1990. Stations 4 and
    // 3 at locations 0 and 3 give 3.67 and 3.33, shown as 3.7 and 3.3 because with no decimal they
    // would round onto the neighbours. 94.8 keeps a decimal because 95 is already a station of the
    // reach. When no value fits, the section keeps its identifier and gets no star.
    const Case cases[] = {
        {"placed by location", {"2000", i, i, i, "1900"}, {0, 10, 50, 90, 100},
         {"2000", "1990*", "1950*", "1910*", "1900"}},
        {"locations out of order: placed by slot", {"2000", i, i, i, "1900"}, {0, 50, 10, 90, 100},
         {"2000", "1975*", "1950*", "1925*", "1900"}},
        {"neighbours at one location: placed by slot", {"2000", i, i, "1700"}, {5, 5, 5, 5},
         {"2000", "1900*", "1800*", "1700"}},
        {"stations rising downstream", {"10", i, "20"}, {0, 5, 10}, {"10", "15*", "20"}},
        {"the neighbours' decimals at least", {"1.50", i, "2.50"}, {0, 5, 10},
         {"1.50", "2.00*", "2.50"}},
        {"a decimal more to lie between", {"5.1", i, "5.0"}, {0, 1, 2}, {"5.1", "5.05*", "5.0"}},
        {"a decimal more to keep the run in order", {"4", i, i, "3"}, {0, 1, 2, 3},
         {"4", "3.7*", "3.3*", "3"}},
        {"a decimal more to avoid a station of the reach", {"100", i, "90", "95"},
         {0, 5.2, 10, 20}, {"100", "94.8*", "90", "95"}},
        {"several runs in one reach", {"30", i, "20", i, "10"}, {0, 1, 2, 3, 4},
         {"30", "25*", "20", "15*", "10"}},
        {"a neighbour that is not a number", {"A1", i, "100"}, {0, 5, 10}, {"A1", i, "100"}},
        {"equal neighbours", {"12", i, "12"}, {0, 5, 10}, {"12", i, "12"}},
        {"the exact value taken elsewhere in the reach", {"100", i, "90", "95"}, {0, 5, 10, 20},
         {"100", i, "90", "95"}},
        {"no number fits the field", {"123456.789", i, "123456.788"}, {0, 5, 10},
         {"123456.789", i, "123456.788"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        build({{"Upper Creek", k.ids, k.xt}});
        const auto reaches = run();
        ASSERT_EQ(reaches.size(), 1u);
        EXPECT_EQ(stations(reaches[0]), k.read);
    }
}

TEST_F(RasNetwork, ThreeRiversReadBackAsThreeReachesWithNumericStations) {
    const std::string i = "interp";
    // Default locations run 900, 800 and so on; 2000 at 900 and 1900 at 600 put the two
    // interpolated sections at 1967 and 1933. The third river repeats the first's name, so it
    // becomes reach 3 of Upper Creek, numbered by its position among the rivers.
    build({{"Upper Creek", {"2000", i, i, "1900", "1800"}, {}},
           {"", {"5.1", i, "5.0"}, {}},
           {"Upper Creek", {"300", i, i, i, "200"}, {}}});
    const auto reaches = run();
    ASSERT_EQ(reaches.size(), 3u);
    // The second river has no name; the third repeats the first's name and
    // becomes another reach of that river.
    EXPECT_EQ(reaches[0].river + "," + reaches[0].reach, "Upper Creek,reach");
    EXPECT_EQ(reaches[1].river + "," + reaches[1].reach, "River 2,reach");
    EXPECT_EQ(reaches[2].river + "," + reaches[2].reach, "Upper Creek,reach 3");
    expect_loadable_network(reaches, true);
    // Sections in slot order, "*" exactly on the interpolated ones, each
    // strictly between its surveyed neighbours.
    EXPECT_EQ(stations(reaches[0]),
              (std::vector<std::string>{"2000", "1967*", "1933*", "1900", "1800"}));
    EXPECT_EQ(stations(reaches[1]), (std::vector<std::string>{"5.1", "5.05*", "5.0"}));
    EXPECT_EQ(stations(reaches[2]),
              (std::vector<std::string>{"300", "275*", "250*", "225*", "200"}));
}

TEST_F(RasNetwork, RiverAndReachNamesOfSeveralRivers) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> pairs;
    };
    // Names are cut to 16 characters before repeats are looked for. A name containing a comma
    // falls back to its default. A later river whose name matches an existing river gets "reach"
    // followed by its own position.
    const Case cases[] = {
        {"NAM names", {"North Fork", "South Fork", "Main Stem"},
         {"North Fork,reach", "South Fork,reach", "Main Stem,reach"}},
        {"longer than 16 characters: the first 16", {"Rio Grande del Norte", "Rio Grande del Sur"},
         {"Rio Grande del N,reach", "Rio Grande del S,reach"}},
        {"cut to the same 16 characters", {"Rio Grande del Norte", "Rio Grande del Norte II"},
         {"Rio Grande del N,reach", "Rio Grande del N,reach 2"}},
        {"a comma in the name", {"Left, upper", "Right"}, {"River 1,reach", "Right,reach"}},
        {"a name equal to another river's default", {"", "River 1", "River 1"},
         {"River 1,reach", "River 1,reach 2", "River 1,reach 3"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<RiverSpec> rivers;
        // Two sections per river, with stations 2 and 1.
        for (const auto& n : k.names) rivers.push_back({n, {"2", "1"}, {}});
        build(rivers);
        const auto reaches = run();
        std::vector<std::string> pairs;
        for (const auto& r : reaches) pairs.push_back(r.river + "," + r.reach);
        EXPECT_EQ(pairs, k.pairs);
        expect_loadable_network(reaches, true);
    }
}

TEST_F(RasNetwork, OneRiverFileKeepsItsLayoutAndTheFixedReachName) {
    // With a single river, the reach line uses the fixed name ZEPHRAexport whatever the NAM name
    // is.
    build({{"Upper Creek", {"700", "interp", "600"}, {}}});
    run();
    std::vector<std::string> want{
        "Geom Title=Geometry Automatically Generated by ZEPHRA at tt=        6.0000",
        "Program Version=4.0",
        "Viewing Rectangle=0.46,0.50,0.98,0.09",
        "",
        "River Reach=    ZEPHRAexport,reach",
        "Reach XY= 2",
        "              .5              .9              .5              .1",
        "Rch Text X Y=0.9,0.7",
        "Reverse River Text= 0",
        "",
    };
    // The station field is the identifier blank-padded to 10 characters; the interpolated section
    // sits midway at 650 and carries a star.
    const char* station[3] = {"700       ", "650*      ", "600       "};
    for (int k = 1; k <= 3; ++k) {
        // Slot k's lengths are 10k + 0.5, 10k + 0.25 and 10k, so the digit k followed by the
        // decimals spells them, e.g. 20.50 for slot 2.
        const std::string len = std::to_string(k);
        const std::vector<std::string> xs{
            "",
            "Type RM Length L Ch R =    1," + std::string(station[k - 1]) + ",    " + len +
                "0.50,    " + len + "0.25,    " + len + "0.00",
            "BEGIN DESCRIPTION:",
            "ZEPHRA Cross section #     " + len,
            "",
            "END DESCRIPTION:",
            "XS GIS Cut Line=  0",
            "",
            kEdited,
            "#Sta/Elev=    3",
            "    0.00    2.00    5.00    0.00   10.00    2.00",
            "#Mann=   1,  0,  0",
            "    0.00  0.0300    0.00",
            "Bank Sta=    0.00,   10.00",
            "XS Rating Curve= 0",
            "Exp/Cntr=      0.30,      0.10",
        };
        want.insert(want.end(), xs.begin(), xs.end());
    }
    // Whole-file comparison, so nothing may follow the last block.
    EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace zephra_test
