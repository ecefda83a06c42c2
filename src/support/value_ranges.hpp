// The values each numeric item of the input files may take: one table for
// the main input (flow and sediment records), groundwater.txt,
// vegetation.txt and temperature.txt.  The readers consult it record by
// record, so a value no river, structure or plant can have is refused at
// its record, with the record, the item, the value and the range.
//
// The table holds only what is impossible (a negative length, width,
// thickness, density, load, duration, age or count; a zero that a division
// follows; a weight or a fraction outside its interval; a table column out
// of its order).  Where a zero stands for a default it stays accepted.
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

    // Whether the entry covers item k of a record of n items.
    bool covers(int k, int n) const;
    // Whether v lies in the range (NaN does not).
    bool holds(double v) const;
};

// Every entry of the table, in the order of the files and records.
std::span<const ValueRange> value_ranges();

// The range as the reports and the input reference show it: "0 to 1",
// "above 0", "0 or more", ...  Empty for an entry without bounds.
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

// The report of row value `value` of item `item` of a table of key whose
// column must not fall, when it falls below the previous row's `previous`;
// empty when the order holds or the column has no order.
std::string order_problem(InputFile file, std::string_view key, int item, double previous,
                          double value);

}  // namespace zephra
