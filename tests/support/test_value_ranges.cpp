// The table of ranges, entry by entry: one row per item the table refuses,
// with a record that is valid but for that item, the report it gets, and
// the same record with the item at the edge of its range, which passes.
// Every entry of the table must be met by a row, so an entry changed or
// added without its row fails here.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "support/value_ranges.hpp"

using namespace zephra;

namespace {

// One case of the range test: the record with `edge` at `item` must be accepted, and the same
// record with `bad` there must be refused with exactly `report`. The trailing fields carry what
// some bounds read from outside the record. Rows that stop early keep steady false and NaN in the
// rest, by aggregate initialisation.
struct Row {
    // The same key can carry different bounds per file: YTM appears in the main and vegetation
    // files, and TMP in the main and temperature files, each with its own wording and range.
    InputFile file;
    // Picks the unit system. The main-file TMP rows show the switch: with true the water
    // temperature must be 0 to 100 degrees C, and with false it must be 32 to 212 degrees F.
    bool si;
    // Three-letter record key, looked up in the table and echoed in the report.
    const char* key;
    // Counted from 1, as the reports count items, not as an index into `record`.
    int item;            // the item refused
    // Whitespace-separated numbers, parsed by values_of; rows sharing a key mostly reuse one
    // record and differ only in `item`.
    const char* record;  // its items, from item first on (one text item is left out)
    // Example: the VIV rows give 2, so "3 0.5 5 1" holds items 2 to 5, and item 4 sits at index 4
    // − 2 = 2.
    int first;           // number of the first item given
    // Written as text and read with std::stod. It is printed back by the code under test, so
    // "2e15" here appears as "2e+15" in the report.
    const char* bad;     // the refused value, written at `item`
    // For "above 0" bounds a tiny positive value such as 1e-9 or 1e-300. For "0 or more", "at
    // most" and "must not be below" it is the bound itself, so the test also fixes that these
    // bounds include their edge.
    const char* edge;    // a value at the edge of the range, which passes
    // Compared whole with EXPECT_EQ, so every word and the print format of every number must
    // match, down to rounding such as "-0.154".
    std::string report;
    // What the bounds take from beyond the record.
    bool steady = false;
    // Unit weight of the grains, set only by the YSG item 3 row, to kGrainWeight; NaN elsewhere.
    double grain_weight = std::numeric_limits<double>::quiet_NaN();
    // Density of the grains, set only by the CSC item 2 and CDI item 3 rows, to kGrainDensity.
    double grain_density = std::numeric_limits<double>::quiet_NaN();
    // Lowest point of the row's cross section, set by the D04, I04 and I13 rows. These rows give
    // false, kNaN and kNaN first because the fields are filled in order.
    double lowest = std::numeric_limits<double>::quiet_NaN();

    // Copies the row's unit flag and outside values into the RangeContext that range_problem
    // reads. The edge and bad calls get the same context, so they differ only at `item`.
    RangeContext context() const {
        RangeContext c;
        c.si_units = si;
        c.steady = steady;
        c.grain_unit_weight = grain_weight;
        c.grain_density = grain_density;
        c.lowest_point = lowest;
        return c;
    }
};

// Parses `record` and overwrites the number at `item` with `at_item`. Example: I8B item 5, first
// 1, record "103 101 0.1 0.1 5 0.5 1" with "0.4" puts 0.4 at index 4 and leaves item 6 at 0.5. The
// report then compares 0.4 with 0.5. Precondition: item − first must be below the count of parsed
// numbers.
std::vector<double> values_of(const Row& r, const char* at_item) {
    std::vector<double> v;
    std::istringstream in(r.record);
    // Reads until the stream fails, at the end or at a non-number; the records hold numbers only,
    // the VIV text item being left out of them.
    for (double x; in >> x;) v.push_back(x);
    // std::stod takes every spelling the rows use, including "1e-300" and "-1e+15", which is
    // pasted together from "-" and BIG.
    v[static_cast<std::size_t>(r.item - r.first)] = std::stod(at_item);
    return v;
}

// One-letter names for the input files, so each table row fits on one or two lines.
constexpr InputFile M = InputFile::main;
constexpr InputFile G = InputFile::groundwater;
constexpr InputFile V = InputFile::vegetation;
constexpr InputFile T = InputFile::temperature;

// A fixed value in the rows: the largest magnitude of the vegetation
// file's values.
#define BIG "1e+15"

// Fills the context fields a row skips to reach a later one, as in false, kNaN, kNaN, 100.0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The unit weight and the density of grains of specific gravity 2.65.
constexpr double kGrainWeight = 2.65 * 9810.0;
// 2.65 × 1000, the edge of the CSC and CDI density rows. 1200000 gives 1 − 1200000/2650 ≈ −452,
// and 600000 gives ≈ −225, as their reports state.
constexpr double kGrainDensity = 2650.0;

// Each record must pass all its other items as written, or the edge check would fail for an
// unrelated reason. Rows bounded by another item set that item in the record and put the edge
// equal to it: YTM item 1 against item 4 (10), DLA item 5 against item 4 (10), YSP item 2 against
// item 1 (0.004). YSP item 5, CSD item 4 and the degree F TMP rows appear twice, once for each end
// of the range.
const Row kRows[] = {
    // Run control.
    {M, true, "YSL", 2, "2 0 0.0001 0.6 1 1 1 1", 1, "4", "3",
     "sediment routing method (YSL item 2) = 4 must be 0 to 3"},
    {M, true, "YSL", 3, "2 0 0.0001 0.6 1 1 1 1", 1, "0", "1e-300",
     "water-surface tolerance (YSL item 3) = 0 must be above 0"},
    {M, true, "YSL", 4, "2 0 0.0001 0.6 1 1 1 1", 1, "1.0000001", "1",
     "implicit weight theta (YSL item 4) = 1.0000001 must be 0 to 1"},
    {M, true, "YSL", 5, "2 0 0.0001 0.6 1 1 1 1", 1, "-1", "1e-9",
     "location factor (YSL item 5) = -1 must be above 0"},
    {M, true, "YTM", 1, "24 0 0 10 1 2026 5 1 0", 1, "9.5", "10",
     "end time of the run (YTM item 1) = 9.5 must not be below YTM item 4 (10)"},
    {M, true, "YTM", 8, "24 0 0 0 1 2023 2 1 0", 1, "29", "28",
     "day of the start date (YTM item 8) = 29 must be at most 28, the days of month 2 of 2023"},
    {M, true, "YTM", 3, "24 0 0 0 1 2026 5 1 0", 1, "-0.1", "0",
     "smallest discharge of a steady run (YTM item 3) = -0.1 must be 0 or more"},
    {M, true, "YTM", 7, "24 0 0 0 1 2026 5 1 0", 1, "13", "12",
     "month of the start date (YTM item 7) = 13 must be 1 to 12"},
    {M, true, "YTM", 8, "24 0 0 0 1 2026 5 1 0", 1, "0", "1",
     "day of the start date (YTM item 8) = 0 must be 1 to 31"},
    {M, true, "YTM", 9, "24 0 0 0 1 2026 5 1 0", 1, "25", "24",
     "hour of the start (YTM item 9) = 25 must be 0 to 24"},
    {M, true, "YDT", 3, "0 1 6 6 1 4", 1, "-6", "0",
     "output interval of the result files (YDT item 3) = -6 must be 0 or more"},
    {M, true, "YDT", 4, "0 1 6 6 1 4", 1, "-6", "0",
     "output interval of the monitor plots (YDT item 4) = -6 must be 0 or more"},
    // River ends.
    {M, true, "U02", 2, "0 50", 1, "-50", "0",
     "discharge of a steady run (U02 item 2) = -50 must be 0 or more", true},
    {M, true, "D04", 1, "100 1.7 20", 1, "99.5", "100",
     "crest elevation (D04 item 1) = 99.5 lies below the lowest point 100 of its cross section",
     false, kNaN, kNaN, 100.0},
    {M, true, "D04", 2, "100 1.7 20", 1, "-1.7", "0",
     "discharge coefficient (D04 item 2) = -1.7 must be 0 or more"},
    {M, true, "D04", 3, "100 1.7 20", 1, "-20", "0",
     "crest length (D04 item 3) = -20 must be 0 or more"},
    {M, true, "D09", 1, "0.18 0.58 100", 1, "-0.18", "0",
     "power-law multiplier (D09 item 1) = -0.18 must be 0 or more"},
    {M, true, "D09", 2, "0.18 0.58 100", 1, "-0.58", "0",
     "power-law exponent (D09 item 2) = -0.58 must be 0 or more"},
    {M, true, "D12", 1, "10 5000 0", 1, "-10", "0",
     "largest change of the release per hour (D12 item 1) = -10 must be 0 or more"},
    {M, true, "D12", 2, "10 5000 0", 1, "-5000", "0",
     "storage volume to fill in the spring (D12 item 2) = -5000 must be 0 or more"},
    {M, true, "DLA", 1, "1 102 107 10 200", 1, "367", "366",
     "day of the year (DLA item 1) = 367 must be 1 to 366"},
    {M, true, "DLA", 3, "1 102 107 10 200", 1, "101", "102",
     "highest stage (DLA item 3) = 101 must not be below DLA item 2 (102)"},
    {M, true, "DLA", 4, "1 102 107 10 200", 1, "-10", "0",
     "smallest release (DLA item 4) = -10 must be 0 or more"},
    {M, true, "DLA", 5, "1 102 107 10 200", 1, "5", "10",
     "largest release (DLA item 5) = 5 must not be below DLA item 4 (10)"},
    {M, true, "DLB", 2, "105 300 0", 1, "-300", "0",
     "discharge of the gated outlets (DLB item 2) = -300 must be 0 or more"},
    {M, true, "DLB", 3, "105 300 0", 1, "-1", "0",
     "discharge of the ungated outlets (DLB item 3) = -1 must be 0 or more"},
    // Structures.
    {M, true, "I04", 1, "102 1.7 10 0", 1, "99.9", "100.2",
     "weir crest (I04 item 1) = 99.9 lies below the lowest point 100.2 of its cross section",
     false, kNaN, kNaN, 100.2},
    {M, true, "I04", 2, "102 1.7 10 0", 1, "-1.7", "0",
     "weir coefficient (I04 item 2) = -1.7 must be 0 or more"},
    {M, true, "I04", 3, "102 1.7 10 0", 1, "-10", "0",
     "crest length (I04 item 3) = -10 must be 0 or more"},
    {M, true, "I06", 1, "0.8 108 30 10 109 30 10", 1, "-0.8", "0",
     "discharge coefficient of the pressure flow (I06 item 1) = -0.8 must be 0 or more"},
    {M, true, "I06", 3, "0.8 108 30 10 109 30 10", 1, "-30", "0",
     "crest length of the first overflow section (I06 item 3) = -30 must be 0 or more"},
    {M, true, "I06", 6, "0.8 108 30 10 109 30 10", 1, "-30", "0",
     "crest length of the second overflow section (I06 item 6) = -30 must be 0 or more"},
    {M, true, "I6A", 2, "100 2", 1, "-2", "0",
     "width of the bridge opening (I6A item 2) = -2 must be 0 or more"},
    {M, true, "I08", 1, "0.7 8 3 100 0 1 0.5 1.7 0 1", 1, "0", "1e-9",
     "gate discharge coefficient (I08 item 1) = 0 must be above 0"},
    {M, true, "I08", 2, "0.7 8 3 100 0 1 0.5 1.7 0 1", 1, "0", "1e-9",
     "gate width (I08 item 2) = 0 must be above 0"},
    {M, true, "I08", 3, "0.7 8 3 100 0.16 0.72 0.62 1.7 0 0", 1, "0", "1e-9",
     "trunnion height of the radial formula (I08 item 3) = 0 must be above 0"},
    {M, true, "I08", 8, "0.7 8 3 100 0 1 0.5 1.7 0 1", 1, "-1.7", "0",
     "weir coefficient of the flow over the sill (I08 item 8) = -1.7 must be 0 or more"},
    {M, true, "I8B", 1, "103 101 0.1 0.1 5 0 1", 1, "100", "101",
     "water-surface elevation above which the gate opens (I8B item 1) = 100 must not be below "
     "I8B item 2 (101)"},
    {M, true, "I8B", 5, "103 101 0.1 0.1 5 0.5 1", 1, "0.4", "0.5",
     "largest opening (I8B item 5) = 0.4 must not be below I8B item 6 (0.5)"},
    {M, true, "I8B", 3, "103 101 0.1 0.1 5 0 1", 1, "-0.1", "0",
     "opening rate (I8B item 3) = -0.1 must be 0 or more"},
    {M, true, "I8B", 4, "103 101 0.1 0.1 5 0 1", 1, "-0.1", "0",
     "closing rate (I8B item 4) = -0.1 must be 0 or more"},
    {M, true, "I8B", 7, "103 101 0.1 0.1 5 0 1", 1, "-1", "0",
     "opening at the start (I8B item 7) = -1 must be 0 or more"},
    {M, true, "I13", 1, "10 106 111 1 1 1 3 0.5 0 1", 1, "-10", "0",
     "final bottom width of the breach (I13 item 1) = -10 must be 0 or more"},
    {M, true, "I13", 2, "10 106 111 1 1 1 3 0.5 0 1", 1, "99", "100",
     "final bottom elevation of the breach (I13 item 2) = 99 lies below the lowest point 100 of "
     "its cross section",
     false, kNaN, kNaN, 100.0},
    {M, true, "I13", 3, "10 106 111 1 1 1 3 0.5 0 1", 1, "105", "106",
     "bottom elevation at which the breach starts (I13 item 3) = 105 must not be below I13 "
     "item 2 (106)"},
    {M, true, "I13", 6, "10 106 111 1 1 1 3 0.5 0 1", 1, "-1", "0",
     "discharge coefficient of the flow over the dam (I13 item 6) = -1 must be 0 or more"},
    {M, true, "I13", 9, "10 106 111 1 1 1 3 0.5 0 1", 1, "-2", "0",
     "duration of the breach mechanism (I13 item 9) = -2 must be 0 or more"},
    {M, true, "IBG", 2, "111 30 40", 1, "-30", "0",
     "discharge released by the intact dam (IBG item 2) = -30 must be 0 or more"},
    {M, true, "IBG", 3, "111 30 40", 1, "-40", "0",
     "flow width over the dam (IBG item 3) = -40 must be 0 or more"},
    {M, true, "IBS", 1, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-5", "0",
     "crest width of the embankment (IBS item 1) = -5 must be 0 or more"},
    {M, true, "IBS", 2, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-2", "0",
     "slope of the embankment (IBS item 2) = -2 must be 0 or more"},
    {M, true, "IBS", 3, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-2", "0",
     "slope of the embankment (IBS item 3) = -2 must be 0 or more"},
    {M, true, "IBS", 6, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "critical shear stress of the material (IBS item 6) = -1 must be 0 or more"},
    {M, true, "IBS", 7, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-0.1", "0",
     "erodibility coefficient of the material (IBS item 7) = -0.1 must be 0 or more"},
    {M, true, "IBS", 8, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "grain size of the material (IBS item 8) = -1 must be 0 or more"},
    {M, true, "IBS", 10, "5 2 2 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "headcut advance coefficient (IBS item 10) = -1 must be 0 or more"},
    {M, true, "IBZ", 1, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-2", "0",
     "width of the core at the crest (IBZ item 1) = -2 must be 0 or more"},
    {M, true, "IBZ", 2, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "slope of the core (IBZ item 2) = -1 must be 0 or more"},
    {M, true, "IBZ", 6, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "critical shear stress of the core (IBZ item 6) = -1 must be 0 or more"},
    {M, true, "IBZ", 7, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-0.1", "0",
     "erodibility coefficient of the core (IBZ item 7) = -0.1 must be 0 or more"},
    {M, true, "IBZ", 8, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "grain size of the core (IBZ item 8) = -1 must be 0 or more"},
    {M, true, "IBZ", 10, "2 1 0 0.03 1 1 0.1 1 0 1 1", 1, "-1", "0",
     "headcut advance coefficient of the core (IBZ item 10) = -1 must be 0 or more"},
    // Cross sections.
    {M, true, "XST", 2, "1000 250 250 0 0 0 0", 1, "-250", "0",
     "overbank reach length (XST item 2) = -250 must be 0 or more"},
    {M, true, "XST", 3, "1000 250 250 0 0 0 0", 1, "-250", "0",
     "overbank reach length (XST item 3) = -250 must be 0 or more"},
    {M, true, "XSK", 1, "30", 1, "90", "89.999",
     "skew angle in degrees (XSK item 1) = 90 must be above -90, below 90"},
    {M, true, "XFL", 1, "0.3 0.1 0", 1, "-0.3", "0",
     "loss coefficient (XFL item 1) = -0.3 must be 0 or more"},
    {M, true, "XFL", 3, "0.3 0.1 0.2", 1, "-0.2", "0",
     "loss coefficient (XFL item 3) = -0.2 must be 0 or more"},
    // Sediment.
    {M, true, "YST", 3, "3 1 1 10 0.1 10 3", 1, "0", "1",
     "sediment sub-steps per flow step (YST item 3) = 0 must be above 0"},
    {M, true, "YST", 4, "3 1 1 10 0.1 10 3", 1, "-10", "0",
     "steps between bank-failure checks (YST item 4) = -10 must be 0 or more"},
    {M, true, "YST", 5, "3 1 1 10 0.1 10 3", 1, "-0.1", "0",
     "smallest layer thickness multiple (YST item 5) = -0.1 must be 0 or more"},
    {M, true, "YST", 6, "3 1 1 10 0.1 10 3", 1, "0", "1e-9",
     "largest layer thickness multiple (YST item 6) = 0 must be above 0"},
    {M, true, "YST", 7, "3 1 1 10 0.1 10 3", 1, "-3", "0",
     "largest number of bed layers (YST item 7) = -3 must be 0 or more"},
    {M, true, "YSP", 1, "0.004 0.0625 2 0.15 2.65", 1, "0", "1e-9",
     "size limit (YSP item 1) = 0 must be above 0"},
    {M, true, "YSP", 2, "0.004 0.0625 2 0.15 2.65", 1, "0.003", "0.004",
     "silt/sand limit (YSP item 2) = 0.003 must not be below YSP item 1 (0.004)"},
    {M, true, "YSP", 3, "0.004 0.0625 2 0.15 2.65", 1, "0.06", "0.0625",
     "sand/gravel limit (YSP item 3) = 0.06 must not be below YSP item 2 (0.0625)"},
    {M, true, "YSP", 4, "0.004 0.0625 2 0.15 2.65", 1, "1.5", "1",
     "largest volumetric concentration (YSP item 4) = 1.5 must be 0 to 1"},
    {M, true, "YSP", 5, "0.004 0.0625 2 0.15 2.65", 1, "0.9", "1.0001",
     "specific gravity of the sediment (YSP item 5) = 0.9 must be above 1, at most 25"},
    {M, true, "YSP", 5, "0.004 0.0625 2 0.15 2.65", 1, "2650", "25",
     "specific gravity of the sediment (YSP item 5) = 2650 must be above 1, at most 25"},
    {M, true, "YSG", 1, "0.125 0.25 0", 1, "-0.125", "1e-9",
     "class diameter (YSG item 1) = -0.125 must be above 0"},
    {M, true, "YSG", 2, "0.125 0.25 0", 1, "0.1", "0.125",
     "upper diameter of the class (YSG item 2) = 0.1 must not be below YSG item 1 (0.125)"},
    {M, true, "YSG", 3, "0.125 0.25 0", 1, "-1", "0",
     "unit weight of the deposit (YSG item 3) = -1 must be 0 or more"},
    {M, true, "YSG", 3, "0.125 0.25 0", 1, "30000", "25996.5",
     "unit weight of the deposit (YSG item 3) = 30000 must be at most 25996.5, the unit weight of "
     "its grains (YSP item 5 times the water's); it gives a porosity of -0.154",
     false, kGrainWeight},
    {M, true, "US1", 1, "1", 1, "-1", "0",
     "multiplier of the capacity (US1 item 1) = -1 must be 0 or more"},
    {M, true, "US2", 1, "10 1.5", 1, "-10", "0",
     "load coefficient a (US2 item 1) = -10 must be 0 or more"},
    {M, true, "US3", 2, "10 100", 1, "-100", "0", "total load (US3 item 2) = -100 must be 0 or more"},
    {M, true, "US4", 2, "10 100", 1, "-100", "0", "total load (US4 item 2) = -100 must be 0 or more"},
    {M, true, "US5", 4, "0 1 2 3", 1, "-3", "0",
     "load of a class (US5 item 4) = -3 must be 0 or more"},
    {M, true, "USS", 3, "1 30 30 40", 1, "-30", "0",
     "share of a class (USS item 3) = -30 must be 0 or more"},
    {M, true, "LS2", 1, "10 1.5", 1, "-10", "0",
     "load coefficient a (LS2 item 1) = -10 must be 0 or more"},
    {M, true, "LS3", 2, "2 50", 1, "-50", "0", "total load (LS3 item 2) = -50 must be 0 or more"},
    {M, true, "LS4", 2, "2 10", 1, "-10", "0", "total load (LS4 item 2) = -10 must be 0 or more"},
    {M, true, "LS5", 2, "2 2 4 6", 1, "-2", "0", "load of a class (LS5 item 2) = -2 must be 0 or more"},
    {M, true, "LSS", 4, "0 0.3 0.3 0.4", 1, "-0.4", "0",
     "fraction of a class (LSS item 4) = -0.4 must be 0 or more"},
    {M, true, "BTT", 2, "0.5 1", 1, "-1", "0", "layer thickness (BTT item 2) = -1 must be 0 or more"},
    {M, true, "BPL", 3, "0 50 50", 1, "-50", "0",
     "mass fraction of a class (BPL item 3) = -50 must be 0 or more"},
    {M, true, "TMP", 2, "0 20", 1, "-0.5", "0",
     "water temperature in degrees C (TMP item 2) = -0.5 must be 0 to 100"},
    {M, false, "TMP", 2, "0 68", 1, "212.5", "212",
     "water temperature in degrees F (TMP item 2) = 212.5 must be 32 to 212"},
    {M, false, "TMP", 2, "0 68", 1, "31.9", "32",
     "water temperature in degrees F (TMP item 2) = 31.9 must be 32 to 212"},
    {M, true, "DST", 4, "210 100.5 14 10 2 0 5", 1, "-10", "0",
     "bottom width of the cut (DST item 4) = -10 must be 0 or more"},
    {M, true, "DST", 5, "210 100.5 14 10 2 0 5", 1, "-2", "0",
     "side slope of the cut (DST item 5) = -2 must be 0 or more"},
    {M, true, "SB1", 1, "2", 1, "0", "1e-9", "active-layer coefficient (SB1 item 1) = 0 must be above 0"},
    {M, true, "SAT", 1, "30 40 0.25 1 1 0 0 0", 1, "90", "89.999",
     "angle of repose in degrees (SAT item 1) = 90 must be 0 or more, below 90"},
    {M, true, "SAT", 2, "30 40 0.25 1 1 0 0 0", 1, "-40", "0",
     "angle of repose in degrees (SAT item 2) = -40 must be 0 or more, below 90"},
    {M, true, "SAT", 4, "30 40 0.25 1 1 0 0 0", 1, "-1", "0",
     "adaptation coefficient (SAT item 4) = -1 must be 0 or more"},
    {M, true, "SAT", 5, "30 40 0.25 1 1 0 0 0", 1, "-1", "0",
     "non-equilibrium coefficient (SAT item 5) = -1 must be 0 or more"},
    {M, true, "SAT", 8, "30 40 0.25 1 1 0 0 0", 1, "-0.5", "0",
     "diffusion coefficient (SAT item 8) = -0.5 must be 0 or more"},
    {M, true, "CSD", 2, "0.05 0.1 1 1", 1, "0", "1e-9",
     "shear stress of deposition (CSD item 2) = 0 must be above 0"},
    {M, true, "CSD", 3, "0.05 0.1 1 1", 1, "-1", "0",
     "concentration where partial deposition stops (CSD item 3) = -1 must be 0 or more"},
    {M, true, "CSD", 4, "0.05 0.1 1 1", 1, "-0.5", "0",
     "cohesive fraction of the bed (CSD item 4) = -0.5 must be 0 to 1"},
    {M, true, "CSD", 4, "0.05 0.1 1 1", 1, "5", "1",
     "cohesive fraction of the bed (CSD item 4) = 5 must be 0 to 1"},
    {M, true, "CER", 1, "50 0.1 100 0.5", 1, "-50", "0",
     "critical shear stress of surface erosion (CER item 1) = -50 must be 0 or more"},
    {M, true, "CER", 2, "50 0.1 100 0.5", 1, "-0.1", "0",
     "surface-erosion rate (CER item 2) = -0.1 must be 0 or more"},
    {M, true, "CER", 3, "50 0.1 100 0.5", 1, "0", "1e-9",
     "critical shear stress of mass erosion (CER item 3) = 0 must be above 0"},
    {M, true, "CER", 4, "50 0.1 100 0.5", 1, "-0.5", "0",
     "mass-erosion rate (CER item 4) = -0.5 must be 0 or more"},
    {M, true, "CER", 5, "1 1 0 0 0.1 1 1 0.5", 1, "-0.1", "0",
     "surface-erosion rate (CER item 5) = -0.1 must be 0 or more"},
    {M, true, "CER", 8, "1 1 0 0 0.1 1 1 0.5", 1, "-0.5", "0",
     "mass-erosion rate (CER item 8) = -0.5 must be 0 or more"},
    {M, true, "CF1", 6, "0.2 0.012 6 0.15 20 0.15 100 0.012", 1, "-0.15", "0",
     "settling table value (CF1 item 6) = -0.15 must be 0 or more"},
    {M, true, "CSC", 3, "500 1200 800 24", 1, "0", "1e-9", "dry density (CSC item 3) = 0 must be above 0"},
    {M, true, "CSC", 2, "500 1200 800 24", 1, "1200000", "2650",
     "dry density (CSC item 2) = 1200000 must be at most 2650, the density of its grains (YSP item "
     "5 times the water's); it gives a porosity of -452",
     false, kNaN, kGrainDensity},
    {M, true, "CDI", 1, "600 600 600", 1, "-600", "1e-9",
     "initial dry density of a layer (CDI item 1) = -600 must be above 0"},
    {M, true, "CDI", 3, "600 600 600", 1, "600000", "2650",
     "initial dry density of a layer (CDI item 3) = 600000 must be at most 2650, the density of "
     "its grains (YSP item 5 times the water's); it gives a porosity of -225",
     false, kNaN, kGrainDensity},
    {M, true, "RSH", 5, "1 2 3 4 5", 1, "-5", "0",
     "bedrock scour parameter (RSH item 5) = -5 must be 0 or more"},
    {M, true, "RPL", 2, "30 30 40", 1, "-30", "0", "fraction of a class (RPL item 2) = -30 must be 0 or more"},
    // groundwater.txt.
    {G, true, "GHC", 1, "1 20 20 0.3 0.02 2 0.5", 1, "41", "40",
     "groundwater zone (GHC item 1) = 41 must be 1 to 40"},
    {G, true, "GHC", 3, "1 20 20 0.3 0.02 2 0.5", 1, "-20", "0",
     "lateral diffusion coefficient (GHC item 3) = -20 must be 0 or more"},
    {G, true, "GHC", 4, "1 20 20 0.3 0.02 2 0.5", 1, "-0.3", "0",
     "height of the capillary fringe (GHC item 4) = -0.3 must be 0 or more"},
    {G, true, "GHC", 6, "1 20 20 0.3 0.02 2 0.5", 1, "-2", "0",
     "largest depth of the groundwater below the water surface (GHC item 6) = -2 must be 0 "
     "or more"},
    // vegetation.txt (the VIV code, item 1, is a text).
    {V, true, "VPM", 2, "1 10", 1, "2e15", BIG, "interval in days (VPM item 2) = 2e+15 must be 0 to 1e+15"},
    {V, true, "LEV", 1, "1", 1, "-1", "0", "kind planted on the levees (LEV item 1) = -1 must be 0 or more"},
    {V, true, "VIV", 4, "3 0.5 5 1", 2, "5000.5", "5000",
     "initial age in years (VIV item 4) = 5000.5 must be 0 to 5000"},
    {V, true, "VIV", 3, "3 0.5 5 1", 2, "1.011", "1.01",
     "planting density (VIV item 3) = 1.011 must be 1.01 or less"},
    {V, true, "VIV", 5, "3 0.5 5 1", 2, "0", "1e-9",
     "planting density of a planted kind (VIV item 5) = 0 must be above 0"},
    {V, true, "MDY", 3, "135 175 200 220", 1, "367", "366",
     "day of the year (MDY item 3) = 367 must be 1 to 366"},
    {V, true, "MDD", 1, "100 5 30", 1, "-100", "0",
     "degree-day threshold (MDD item 1) = -100 must be 0 to 1e+15"},
    {V, true, "MDD", 2, "100 5 30", 1, "61", "60",
     "base temperature in degrees C (MDD item 2) = 61 must be -90 to 60"},
    {V, true, "MDD", 3, "100 5 30", 1, "-30", "0",
     "length of the release window in days (MDD item 3) = -30 must be 0 to 1e+15"},
    {V, true, "MPR", 2, "1 10 0.5 0.2", 1, "-10", "0", "number of days (MPR item 2) = -10 must be 0 to 1e+15"},
    {V, true, "MPR", 3, "1 10 0.5 0.2", 1, "-0.5", "0",
     "height above the water that counts as wet (MPR item 3) = -0.5 must be 0 to 1e+15"},
    {V, true, "MPR", 4, "1 10 0.5 0.2", 1, "-2e15", "-" BIG,
     "depth of the water level below the bed (MPR item 4) = -2e+15 must be -1e+15 to 1e+15"},
    {V, true, "MPW", 3, "0.5 100 3", 1, "-3", "0",
     "depth, distance or days of the seed (MPW item 3) = -3 must be 0 to 1e+15"},
    {V, true, "MLT", 1, "0 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02", 1, "-1",
     "0", "age (MLT item 1) = -1 must be 0 to 1e+15"},
    {V, true, "MLT", 13, "0 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02 0.02", 1,
     "-0.02", "0", "monthly growth rate (MLT item 13) = -0.02 must be 0 to 1e+15"},
    {V, true, "MEL", 1, "0.3", 1, "-0.3", "0", "height above the water (MEL item 1) = -0.3 must be 0 to 1e+15"},
    {V, true, "GST", 1, "0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01", 1, "-1",
     "0", "age (GST item 1) = -1 must be 0 to 1e+15"},
    {V, true, "GST", 7, "0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01", 1,
     "2e15", BIG, "monthly growth rate (GST item 7) = 2e+15 must be 0 to 1e+15"},
    {V, true, "GSM", 1, "3", 1, "-3", "0", "plant height (GSM item 1) = -3 must be 0 to 1e+15"},
    {V, true, "GCP", 1, "0 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005",
     1, "-1", "0", "age (GCP item 1) = -1 must be 0 to 1e+15"},
    {V, true, "GCP", 2, "0 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005 0.005",
     1, "-0.005", "0", "monthly growth rate (GCP item 2) = -0.005 must be 0 to 1e+15"},
    {V, true, "GCM", 1, "2", 1, "-2", "0", "largest canopy radius (GCM item 1) = -2 must be 0 to 1e+15"},
    {V, true, "GRT", 1, "0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01", 1, "-1",
     "0", "age (GRT item 1) = -1 must be 0 to 1e+15"},
    {V, true, "GRT", 13, "0 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01 0.01", 1,
     "-0.01", "0", "monthly growth rate (GRT item 13) = -0.01 must be 0 to 1e+15"},
    {V, true, "GRS", 1, "0.1 2", 1, "2e15", BIG,
     "distance of the root tip from the water (GRS item 1) = 2e+15 must be -1e+15 to 1e+15"},
    {V, true, "GRS", 2, "0.1 2", 1, "-2", "0", "largest root depth (GRS item 2) = -2 must be 0 to 1e+15"},
    {V, true, "RAM", 1, "10 0.12", 1, "-10", "0", "age (RAM item 1) = -10 must be 0 to 1e+15"},
    {V, true, "CMP", 1, "0 0 10", 1, "-1", "0", "age (CMP item 1) = -1 must be 0 to 1e+15"},
    {V, true, "CMP", 3, "0 0 10", 1, "-10", "0",
     "age beyond which a kind wins (CMP item 3) = -10 must be 0 to 1e+15"},
    {V, true, "CSH", 1, "0.2", 1, "-0.2", "0", "age (CSH item 1) = -0.2 must be 0 to 1e+15"},
    {V, true, "SVC", 1, "0.25 1.5", 1, "-0.25", "0", "age (SVC item 1) = -0.25 must be 0 to 1e+15"},
    {V, true, "SVC", 2, "0.25 1.5", 1, "-1.5", "0",
     "critical velocity (SVC item 2) = -1.5 must be 0 to 1e+15"},
    {V, true, "DTM", 1, "0 10 0.5", 1, "-1", "0", "age (DTM item 1) = -1 must be 0 to 1e+15"},
    {V, true, "DTM", 2, "0 10 0.5", 1, "-10", "0",
     "days under water tolerated (DTM item 2) = -10 must be 0 to 1e+15"},
    {V, true, "DTM", 3, "0 10 0.5", 1, "-0.5", "0",
     "height the water may reach (DTM item 3) = -0.5 must be 0 to 1e+15"},
    {V, true, "YTM", 1, "0.5 40 0.3", 1, "-0.5", "0", "age (YTM item 1) = -0.5 must be 0 to 1e+15"},
    {V, true, "YTM", 2, "0.5 40 0.3", 1, "-40", "0",
     "days of drought tolerated (YTM item 2) = -40 must be 0 to 1e+15"},
    {V, true, "YTM", 3, "0.5 40 0.3", 1, "-2e15", "-" BIG,
     "distance above the capillary fringe (YTM item 3) = -2e+15 must be -1e+15 to 1e+15"},
    {V, true, "YWT", 1, "0.1 1 2", 1, "-2e15", "-" BIG,
     "rate of fall of the water level (YWT item 1) = -2e+15 must be -1e+15 to 1e+15"},
    {V, true, "YWT", 3, "0.1 1 2", 1, "2e15", BIG,
     "drying-stress rate (YWT item 3) = 2e+15 must be -1e+15 to 1e+15"},
    {V, true, "ATM", 1, "50", 1, "-50", "0", "age limit (ATM item 1) = -50 must be 0 to 1e+15"},
    // temperature.txt.
    {T, true, "TMP", 2, "0 9", 1, "-273.15", "-90",
     "air temperature in degrees C (TMP item 2) = -273.15 must be -90 to 60"},
    {T, false, "TMP", 2, "0 48", 1, "141", "140",
     "air temperature in degrees F (TMP item 2) = 141 must be -130 to 140"},
};

// The columns that a table looks up must not fall from row to row.
struct OrderRow {
    // Main-file keys are also tried in the groundwater file, where no order applies to them.
    InputFile file;
    // A key whose rows form a table: times, ages, stations, discharges or elevations.
    const char* key;
    // Item 2 for D03 and item 1 for every other key here.
    int item;
    // The wording differs by key: XSP names the previous point, every other key the previous row.
    std::string report;  // of 5 after 10
};

// One row per column the table marks as rising. EveryEntryHasItsRow matches these by file, key and
// item against entries with `rising` set.
const OrderRow kOrderRows[] = {
    {M, "D03", 2, "stage (D03 item 2) = 5 must not be below the previous row's 10"},
    {M, "XSP", 1, "station (XSP item 1) = 5 must not be below the previous point's 10"},
    {M, "YDT", 1, "time from which the row holds (YDT item 1) = 5 must not be below the previous row's 10"},
    {M, "I01", 1, "time (I01 item 1) = 5 must not be below the previous row's 10"},
    {M, "I02", 1, "time (I02 item 1) = 5 must not be below the previous row's 10"},
    {M, "I03", 1, "discharge (I03 item 1) = 5 must not be below the previous row's 10"},
    {M, "I8A", 1, "time (I8A item 1) = 5 must not be below the previous row's 10"},
    {M, "I6A", 1, "elevation of the bridge opening (I6A item 1) = 5 must not be below the previous row's 10"},
    {M, "US3", 1, "water discharge (US3 item 1) = 5 must not be below the previous row's 10"},
    {M, "US4", 1, "time (US4 item 1) = 5 must not be below the previous row's 10"},
    {M, "US5", 1, "time (US5 item 1) = 5 must not be below the previous row's 10"},
    {M, "LS3", 1, "lateral discharge (LS3 item 1) = 5 must not be below the previous row's 10"},
    {M, "TMP", 1, "time (TMP item 1) = 5 must not be below the previous row's 10"},
    {V, "MLT", 1, "age (MLT item 1) = 5 must not be below the previous row's 10"},
    {V, "GST", 1, "age (GST item 1) = 5 must not be below the previous row's 10"},
    {V, "GCP", 1, "age (GCP item 1) = 5 must not be below the previous row's 10"},
    {V, "GRT", 1, "age (GRT item 1) = 5 must not be below the previous row's 10"},
    {V, "RAM", 1, "age (RAM item 1) = 5 must not be below the previous row's 10"},
    {V, "CMP", 1, "age (CMP item 1) = 5 must not be below the previous row's 10"},
    {V, "SVC", 1, "age (SVC item 1) = 5 must not be below the previous row's 10"},
    {V, "DTM", 1, "age (DTM item 1) = 5 must not be below the previous row's 10"},
    {V, "YTM", 1, "age (YTM item 1) = 5 must not be below the previous row's 10"},
    {V, "YWT", 1, "rate of fall of the water level (YWT item 1) = 5 must not be below the previous row's 10"},
};

}  // namespace

// For every row the edge record must return "" and the bad record the exact report. Both calls
// pass the row's `first`, so VIV items are numbered from 2 as in the file.
TEST(ValueRanges, EveryRefusedItemIsReportedAndItsEdgePasses) {
    for (const Row& r : kRows) {
        // Labels failures by key and item only. Several rows share a label, such as the YSP 5, CSD
        // 4 and the three TMP 2 rows of two files, so a failure may need the report text to tell
        // them apart.
        SCOPED_TRACE(std::string(r.key) + " item " + std::to_string(r.item));
        // Edge first: everything in the record as given, with only `item` moved onto its limit.
        const std::vector<double> good = values_of(r, r.edge);
        // An empty string means the record is accepted.
        EXPECT_EQ(range_problem(r.file, r.key, good, r.context(), r.first), "");
        const std::vector<double> bad = values_of(r, r.bad);
        // The same record with only the refused value swapped in, checked with the same context.
        EXPECT_EQ(range_problem(r.file, r.key, bad, r.context(), r.first), r.report);
    }
}

// Each rising column must refuse 5 after 10 with its report and accept 10 after 10, so an equal
// value does not count as falling.
TEST(ValueRanges, TableColumnsMustNotFall) {
    for (const OrderRow& r : kOrderRows) {
        SCOPED_TRACE(r.key);
        // The fourth argument is the previous value and the fifth the new one, as the report's "=
        // 5 … previous row's 10" shows.
        EXPECT_EQ(order_problem(r.file, r.key, r.item, 10.0, 5.0), r.report);
        // Equal neighbours pass.
        EXPECT_EQ(order_problem(r.file, r.key, r.item, 10.0, 10.0), "");
        // The same key in another file has an order of its own, or none.
        if (r.file == InputFile::main) {
            // kOrderRows has no groundwater rows, so each main-file key looked up there must come
            // back "".
            EXPECT_EQ(order_problem(InputFile::groundwater, r.key, r.item, 10.0, 5.0), "");
        }
    }
    // Columns without an order, and items but the first, pass either way.
    EXPECT_EQ(order_problem(InputFile::main, "USS", 1, 10.0, 5.0), "");
    // GST item 1, the age, is ordered, but item 2, a monthly growth rate, is not.
    EXPECT_EQ(order_problem(InputFile::vegetation, "GST", 2, 10.0, 5.0), "");
}

// A column that keeps one direction: rows after the first two continue it,
// rising or falling; one that turns back names the first two rows.
struct DirectionRow {
    // Matched against one_way entries in EveryEntryHasItsRow.
    InputFile file;
    const char* key;
    int item;
};

// The only direction row: XST item 1, the location along the river.
const DirectionRow kDirectionRows[] = {{M, "XST", 1}};

// direction_problem takes the first two rows' values, which fix the direction, then the previous
// value and the new one.
TEST(ValueRanges, ColumnsKeepTheirDirection) {
    // 4000 to 3900 falls, so 3950 after 3900 turns back. The report names the first two values and
    // the previous one.
    EXPECT_EQ(direction_problem(M, "XST", 1, 4000, 3900, 3900, 3950),
              "location along the river (XST item 1) = 3950 turns back: the sections run from "
              "4000 to 3900, so it must lie below the previous section's 3900");
    // 0 to 200 rises, so 300 after 400 turns back, though it still lies above both of the first
    // two.
    EXPECT_EQ(direction_problem(M, "XST", 1, 0, 200, 400, 300),
              "location along the river (XST item 1) = 300 turns back: the sections run from 0 "
              "to 200, so it must lie above the previous section's 400");
    // 3700 continues the fall and 600 continues the rise, so both pass.
    EXPECT_EQ(direction_problem(M, "XST", 1, 4000, 3900, 3900, 3700), "");
    EXPECT_EQ(direction_problem(M, "XST", 1, 0, 200, 400, 600), "");
    // Other columns have no direction.
    EXPECT_EQ(direction_problem(M, "XST", 2, 4000, 3900, 3900, 3950), "");
    // YDT item 1 must not fall, as kOrderRows shows, but it has no direction, so a turn back
    // passes here.
    EXPECT_EQ(direction_problem(M, "YDT", 1, 4000, 3900, 3900, 3950), "");
}

// The days of February follow the calendar of the start date: Gregorian
// from 1583, Julian before (1 BC a leap year).
TEST(ValueRanges, TheStartDayLiesInItsMonth) {
    // A YTM record valid but for its start date: year, month and day go to items 6, 7 and 8. The
    // end time of 24 (item 1) does not lie below item 4 (0). It is checked with SI units.
    auto day_problem = [](double year, double month, double day) {
        const double ytm[] = {24, 0, 0, 0, 1, year, month, day, 0};
        return range_problem(InputFile::main, "YTM", ytm, true);
    };
    // Each case gives the last day of its month. 1900 has 28 and 2000 has 29 under the Gregorian
    // rule. 1500, before 1583, follows the Julian rule and has 29. Year −1 is 1 BC and a leap
    // year, while −2 is not.
    for (auto [year, month, last] : {std::tuple{2024.0, 2.0, 29.0}, {2023.0, 2.0, 28.0},
                                     {1900.0, 2.0, 28.0}, {2000.0, 2.0, 29.0},
                                     {1500.0, 2.0, 29.0}, {-1.0, 2.0, 29.0}, {-2.0, 2.0, 28.0},
                                     {2023.0, 4.0, 30.0}, {2023.0, 12.0, 31.0}}) {
        // Labels the case by year and month, as printed by std::to_string.
        SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month));
        // The last day of the month must be accepted.
        EXPECT_EQ(day_problem(year, month, last), "");
        // The day after must be refused; only a non-empty report is required, since the day
        // wording is fixed by the kRows YTM rows.
        EXPECT_NE(day_problem(year, month, last + 1), "");
    }
}

// Every entry of the table is met by a row above: a bound changed in the
// table fails its row, and a new entry needs one.
TEST(ValueRanges, EveryEntryHasItsRow) {
    // For every table entry, looks for a row of the matching kind: direction rows for one_way,
    // order rows for rising, and kRows for all others. File, key and item must agree.
    for (const ValueRange& e : value_ranges()) {
        bool met = false;
        // one_way is tested before rising, so an entry with both flags is looked up among the
        // direction rows only.
        if (e.one_way) {
            for (const DirectionRow& r : kDirectionRows)
                met |= r.file == e.file && r.key == e.key && r.item == e.item;
        } else if (e.rising) {
            for (const OrderRow& r : kOrderRows)
                met |= r.file == e.file && r.key == e.key && r.item == e.item;
        } else {
            for (const Row& r : kRows) {
                // An entry for any unit system is met by an SI or a non-SI row. Otherwise the
                // entry's system must equal the row's `si`, so the degree F TMP bound needs a row
                // with si false.
                const bool si_matches = e.units == UnitSystem::any ||
                                        (e.units == UnitSystem::si) == r.si;
                // Number of the last item the row's record holds, passed to `covers`: for VIV,
                // first 2 and four values give 5. values_of is used only for its size, which the
                // swapped-in value leaves unchanged.
                const int count = r.first - 1 + static_cast<int>(values_of(r, r.bad).size());
                met |= r.file == e.file && r.key == e.key && si_matches &&
                       e.covers(r.item, count);
            }
        }
        // Names the entry's key, item and description, so the missing row can be written.
        EXPECT_TRUE(met) << e.key << " item " << e.item << " (" << e.what << ") has no row";
    }
}

// Values the table does not limit stay free, and a zero that stands for a
// default stays accepted.
TEST(ValueRanges, DefaultsAndFreeItemsPass) {
    // The YSG rows refuse −1 and, given a grain weight, 30000. A unit weight of 0 must still pass.
    const double ysg[] = {0.125, 0.25, 0.0};  // unit weight 0: the default
    EXPECT_EQ(range_problem(InputFile::main, "YSG", ysg, true), "");
    // kRows has no SAT item 6 row, and here a negative value there passes.
    const double sat[] = {0, 0, 0, 0, 0, -7, 0, 0};  // item 6 is not used
    EXPECT_EQ(range_problem(InputFile::main, "SAT", sat, true), "");
    // Items 1, 4 and 7 are negative and pass. The XST rows limit items 2 and 3 only, and item 1
    // just for its direction.
    const double xst[] = {-1e6, 0, 0, -50, 0, 0, -0.5};
    EXPECT_EQ(range_problem(InputFile::main, "XST", xst, true), "");
    // A kind not planted (age 0) may have any density, a section not
    // present (crest 0 or below) any length.
    const double viv[] = {0, 0, 5, 1};
    // Passes first 2, so the four values are items 2 to 5, as in the VIV rows.
    EXPECT_EQ(range_problem(InputFile::vegetation, "VIV", viv, true, 2), "");
    // The crests, items 2 and 5, are 0 and −1, so crest lengths of −30 in items 3 and 6 pass. The
    // I06 rows, with crests of 108 and 109, refuse them.
    const double i06[] = {0.8, 0, -30, -10, -1, -30, -10};
    EXPECT_EQ(range_problem(InputFile::main, "I06", i06, true), "");
    // Unsteady runs take a negative upstream discharge (a tide reverses the
    // flow).
    const double u02[] = {0, -50};
    // Checked without a context that sets steady, so −50 passes, while the U02 row, which sets
    // steady, is refused.
    EXPECT_EQ(range_problem(InputFile::main, "U02", u02, true), "");
    // A trunnion height is free where the formula does not take it: the
    // discharge proportional to the opening, or an exponent of 0.
    const double vertical_gate[] = {0.7, 8, 0, 100, 0.16, 0.72, 0.62, 1.7, 0, 1};
    // Differs from the refusing I08 item 3 row only in item 10, 1 instead of 0, so a trunnion
    // height of 0 passes.
    EXPECT_EQ(range_problem(InputFile::main, "I08", vertical_gate, true), "");
    const double no_exponent[] = {0.7, 8, -3, 100, 0, 0.72, 0.62, 1.7, 0, 0};
    // Item 5 is 0 where the refusing I08 row has 0.16. With it, a trunnion height of −3 passes.
    EXPECT_EQ(range_problem(InputFile::main, "I08", no_exponent, true), "");
    // Bounds whose value is not known (no specific gravity, no section) are
    // not applied.
    const double ysg_heavy[] = {0.125, 0.25, 30000};
    // The same 30000 the YSG row refuses with kGrainWeight; with no grain weight given, the upper
    // bound is not checked.
    EXPECT_EQ(range_problem(InputFile::main, "YSG", ysg_heavy, true), "");
    const double d04_low[] = {-500, 1.7, 20};
    // −500 would lie below any section, but with no lowest point given, the D04 crest is not
    // compared.
    EXPECT_EQ(range_problem(InputFile::main, "D04", d04_low, true), "");
    // NaN is in no range.
    const double nan[] = {0, std::numeric_limits<double>::quiet_NaN()};
    // A NaN layer thickness fails even the "0 or more" bound of BTT item 2; only a non-empty
    // report is required.
    EXPECT_NE(range_problem(InputFile::main, "BTT", nan, true), "");
}
