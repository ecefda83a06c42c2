// Reader of distributed parameters: one group of records that gives a row
// of values for every cross section of one river.  The sediment and
// groundwater readers use it for their per-section groups.
//
// A group with the base key "RSH" may be written in four layouts:
//   RSH rows, one per section of the river;
//   RS0 (a header whose items are ignored), then RSH rows, one per section;
//   RS1 rows listing section numbers within the river, then one RSH row per
//       listed section;
//   RS2 rows listing locations along the river (scaled by the location
//       factor), then one RSH row per listed location.
// In the two list layouts every section of the river gets the row
// interpolated linearly by location between the listed entries around it,
// and the row of the nearer end entry beyond them.  Every record read is
// echoed, and so is the row finally given to each section.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "flow_input/record_reader.hpp"
#include "model/model_state.hpp"
#include "support/value_ranges.hpp"
#include "support/farray.hpp"

namespace zephra {

// Most values one record of a group may carry (and the width of the
// sediment reader's work table).
inline constexpr int kMaxHelpValues = 60;

// Reads the group of base key `key` for the river whose sections occupy the
// slots first to last, from the input on unit_in (echo on unit_echo, line
// counter lineno), and writes values(i, 1..m) for i = first to last.
//   locations: location of every section slot (the xt of each xc element);
//   factor:    multiplies every location of a location list;
//   n:         most locations a location list may hold (the number of
//              section slots);
//   nsec:      number of sections of the river: most numbers a section list
//              may hold, and the largest number in it;
//   m:         values per record; 0 lets the first value record decide, and
//              on return m holds the count read.
// The input is left at the first record after the group.  Every failure
// ends the run.
void read_help(std::string_view key, FArray<double, 2>& values, int unit_in, int unit_echo,
               int& lineno, const FArray<double, 1>& locations, double factor, int first,
               int last, int n, int nsec, int& m);

// Where the row of each section came from, for messages that name the value
// record at fault: every value record as read with its line, and for each
// section first to last the one or two records its row was taken or
// interpolated from (the same index twice when taken whole).
struct HelpSources {
    std::vector<std::vector<double>> rows;
    std::vector<int> lines;
    std::vector<std::pair<int, int>> of_section;  // index i - first

    // The line of the record behind section i's row that fails bad (the
    // first of the two that does), or of the first of them when neither
    // does (an interpolated row may fail where its records pass).
    template <class Bad>
    int line_of(int i, int first, Bad&& bad) const {
        const auto [a, b] = of_section[static_cast<std::size_t>(i - first)];
        for (int e : {a, b})
            if (bad(rows[static_cast<std::size_t>(e)]))
                return lines[static_cast<std::size_t>(e)];
        return lines[static_cast<std::size_t>(a)];
    }
};

// The same, reading through a caller's record reader (its units and line
// counter).  Afterwards rd.line() holds the last line read for the group.
// With sources given, it is filled as described above.  With ranges given,
// every value record is checked, at its line, against the ranges of the
// group's key in that file (support/value_ranges.hpp).
void read_help(RecordReader& rd, std::string_view key, FArray<double, 2>& values,
               const FArray<double, 1>& locations, double factor, int first, int last, int n,
               int nsec, int& m, HelpSources* sources = nullptr,
               std::optional<InputFile> ranges = std::nullopt);

// The location xt of every section slot of xc, for the locations argument.
FArray<double, 1> section_locations(const FArray<xc_type, 1>& xc);

}  // namespace zephra
