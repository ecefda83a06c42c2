// The values each numeric item of the input files may take: one table for
// the main input (flow and sediment records), groundwater.txt,
// vegetation.txt and temperature.txt.  The readers consult it record by
// record, so a value no river, structure or plant can have is refused at
// its record, with the record, the item, the value and the range.
//
// The table holds only what is impossible (a negative length, width,
// thickness, density, load, duration, age or count; a zero that a division
// follows; a weight or a fraction outside its interval; a table column out
// of its order; a value beyond the bound another sets: a day beyond its
// month, a deposit heavier than its grains, a crest below its section).
// Where a zero stands for a default it stays accepted.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace zephra {

// The file a record belongs to: some keys (TMP, YTM) name different
// records in different files.
enum class InputFile { main, groundwater, vegetation, temperature };

// The unit system an entry holds in: temperatures have bounds of their own
// in each.
enum class UnitSystem { any, si, english };

// A bound that another value sets, beyond the entry's own lo and hi.
enum class Bound {
    none,
    // At most the days of the month that items 7 (month) and 6 (year) of
    // the record name.
    days_of_month,
    // At most the unit weight of the grains (the specific gravity, YSP item
    // 5, times the unit weight of water): a deposit is never heavier than
    // its grains, its porosity never below 0.
    grain_unit_weight,
    // At most the density of the grains (the specific gravity times the
    // density of water), for the same reason.
    grain_density,
    // Not below the lowest point of the cross section the record stands at.
    lowest_point,
};

// What the bounds and conditions of the entries take from beyond the record:
// given by the reader that checks it.  A bound whose value is not given
// (NaN) is not applied.
struct RangeContext {
    bool si_units = true;
    bool steady = false;  // a steady run (YSL item 1 = 1)
    double grain_unit_weight = std::numeric_limits<double>::quiet_NaN();
    double grain_density = std::numeric_limits<double>::quiet_NaN();
    double lowest_point = std::numeric_limits<double>::quiet_NaN();
};

struct ValueRange {
    InputFile file = InputFile::main;
    std::string_view key;
    int item = 1;   // first item covered (1: the first item after the key)
    int last = 0;   // last item covered, the same as item for one item; -1: to the record's end
    int step = 1;   // the items covered are item, item + step, ... up to last
    std::string_view what;  // the item's name in a report
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool lo_open = false;  // lo itself is outside the range
    bool hi_open = false;
    UnitSystem units = UnitSystem::any;
    int count = 0;  // applies to records of this many items only (0: any)
    // Each row's value must be at least the previous row's (a column that
    // a table lookup searches).
    bool rising = false;
    // The item must not lie below this item of the same record (0: none).
    int not_below_item = 0;
    // The entry applies only while the item this many places before it is
    // above 0 (0: always), as a planting density applies only to a kind that
    // is planted.
    int when_positive_before = 0;
    // The entry applies only while this item of the record, truncated to
    // an integer, is 0 (0: always), as a trunnion height applies only to the
    // radial formula.
    int when_zero_item = 0;
    // The entry applies only while this item of the record is not 0 (0:
    // always), as a trunnion height matters only with an exponent.
    int when_nonzero_item = 0;
    // The entry applies in steady runs only (unsteady runs take negative
    // flows: a tide reverses them).
    bool steady_only = false;
    Bound bound = Bound::none;
    // A column whose rows keep the direction of its first two rows (all
    // rising or all falling), as the locations of a river's sections.
    bool one_way = false;
    // What a row of an ordered column is called in its report.
    std::string_view row = "row";

    // Whether the entry covers item k of a record of n items.
    bool covers(int k, int n) const;
    // Whether v lies in the range (NaN does not).
    bool holds(double v) const;
};

// Every entry of the table, in the order of the files and records.
std::span<const ValueRange> value_ranges();

// The range as the reports and the input reference show it: "0 to 1",
// "above 0", "0 or more", "at most the days of its month", ...  Empty for
// an entry without bounds.
std::string range_text(const ValueRange& r);

// A number as the reports show it: the shortest text that reads back to
// about 15 digits ("600", "0.1", "1e+30").
std::string value_text(double v);

// The first value of a record of key that its table entry refuses,
// described for the report ("implicit weight theta (YSL item 4) = 600 must
// be 0 to 1"); empty when every value passes.  values holds items
// first_item onward; count is the record's number of items (0: first_item
// - 1 plus the values given).
std::string range_problem(InputFile file, std::string_view key, std::span<const double> values,
                          bool si_units, int first_item = 1, int count = 0);
// The same with what the bounds and conditions take from beyond the record.
std::string range_problem(InputFile file, std::string_view key, std::span<const double> values,
                          const RangeContext& context, int first_item = 1, int count = 0);

// The report of row value `value` of item `item` of a table of key whose
// column must not fall, when it falls below the previous row's `previous`;
// empty when the order holds or the column has no order.
std::string order_problem(InputFile file, std::string_view key, int item, double previous,
                          double value);

// The report of row value `value` of item `item` of a column of key that
// keeps one direction, when it turns back from the direction of the
// column's first two rows (first, then second) past the previous row's
// `previous`; empty when it keeps it or the column has no direction.
std::string direction_problem(InputFile file, std::string_view key, int item, double first,
                              double second, double previous, double value);

}  // namespace zephra
