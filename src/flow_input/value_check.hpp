// The values of a record checked against the table of ranges of the input
// (support/value_ranges.hpp): the first value outside its item's range, or
// a table column that falls from row to row, ends the run at its record
// with a report that names the record, the item, the value and the range.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "flow_input/record_reader.hpp"
#include "support/value_ranges.hpp"

namespace zephra {

// What the bounds of the table take from the model state as read so far:
// the unit system, the kind of run and, once the specific gravity is read,
// the unit weight and density of the grains.
RangeContext range_context();

// Checks the values of the current record of key: items first_item onward,
// of a record of count items (0: as many as given from first_item).
void check_values(const RecordReader& rd, std::string_view key, std::span<const double> values,
                  InputFile file = InputFile::main, int first_item = 1, int count = 0);
void check_values(const RecordReader& rd, std::string_view key,
                  std::initializer_list<double> values, InputFile file = InputFile::main);

// Checks that item `item` of the current row of a table of key does not
// fall below the previous row's value.
void check_row_order(const RecordReader& rd, std::string_view key, int item, double previous,
                     double value, InputFile file = InputFile::main);

}  // namespace zephra
