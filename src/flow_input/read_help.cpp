#include "flow_input/read_help.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "flow_input/commchk.hpp"
#include "flow_input/value_check.hpp"
#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Reports a fatal input error with the line number as its value.
[[noreturn]] void refuse(const std::string& text, int lineno) {
    err_sub("read_flow", text, -1, 1, static_cast<double>(lineno));
    terminate_run(1);  // not reached: a fatal report ends the run
}

// A format that writes `count` items by `desc` after `head` on one line.
// The echo keeps a record on one line whatever its number of values.
std::string one_line(std::string_view head, int count, std::string_view desc) {
    std::string f = "(";
    f += head;
    f += ',';
    f += std::to_string(std::max(count, 1));
    f += desc;
    f += ')';
    return f;
}

// One list entry: its location and the line of the list record it came from.
struct Entry {
    double loc;
    int line;
};

// The group's keys and the limits of one call.
struct Group {
    std::string base;      // key of the value records
    std::string form[3];   // header, section-number list, location list
    int limit = 0;         // most values per record
    std::optional<InputFile> ranges;  // the file whose ranges the values are checked against
};

// Reads the next record as a value record of the group into row: m values,
// or, with m = 0, the record's own count, which then fixes m.
void read_value_record(RecordReader& rd, const Group& g, int& m, std::vector<double>& row) {
    rd.next();
    const int expected = m != 0 ? m : rd.nitems();
    if (!rd.is(g.base))
        data_err_num(g.base, expected, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
    if (expected > g.limit)
        refuse("too many values in " + g.base + " record, at most " + std::to_string(g.limit) +
                   " values per record, line: ",
               rd.lineno());
    row.assign(static_cast<std::size_t>(std::max(expected, 0)), 0.0);
    fio::ListReader in(rd.data(), fio::RealValues::finite);
    for (double& v : row) in.read(v);
    data_err_num(g.base, expected, rd.nitems(), in.status(), rd.line(), rd.lineno(),
                 rd.unit_echo());
    m = expected;
    if (g.ranges) check_values(rd, g.base, row, *g.ranges);
}

// Per-section layout: one value record for every section first to last.
void read_per_section(RecordReader& rd, const Group& g, FArray<double, 2>& values, int first,
                      int last, int& m, HelpSources* sources) {
    std::vector<double> row;
    for (int i = first; i <= last; ++i) {
        read_value_record(rd, g, m, row);
        if (sources) {
            const int e = static_cast<int>(sources->rows.size());
            sources->rows.push_back(row);
            sources->lines.push_back(rd.lineno());
            sources->of_section.emplace_back(e, e);
        }
        for (int c = 1; c <= m; ++c) values(i, c) = row[static_cast<std::size_t>(c - 1)];
        units().write(rd.unit_echo(), one_line("i7,3x,a,2x,i7,1x", m, "g14.5"),
                      rd.lineno(), rd.record_key(), i, row);
    }
}

// Section-number list: consecutive records of the list key, each number a
// section within the river (below 1 taken as 1).  Returns the locations of
// the listed sections.
std::vector<Entry> read_section_list(RecordReader& rd, const Group& g,
                                     const FArray<double, 1>& locations, int first, int nsec) {
    const std::string& key = g.form[1];
    std::vector<int> numbers;
    std::vector<int> lines;
    for (;;) {
        rd.next();
        if (!rd.is(key)) {
            rd.step_back();
            break;
        }
        const int k = rd.nitems();
        if (static_cast<int>(numbers.size()) + k > nsec)
            refuse("too many " + key + " records, line: ", rd.lineno());
        std::vector<int> rec(static_cast<std::size_t>(k), 0);
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        for (int& v : rec) in.read(v);
        for (int& v : rec) v = std::max(v, 1);
        data_err_num(key, k, k, in.status(), rd.line(), rd.lineno(), rd.unit_echo());
        if (k > 0 && *std::max_element(rec.begin(), rec.end()) > nsec)
            refuse("too many values given in " + key + " records, line: ", rd.lineno());
        units().write(rd.unit_echo(), one_line("i7,3x,a,2x", k, "i12"),
                      rd.lineno(), rd.record_key(), rec);
        numbers.insert(numbers.end(), rec.begin(), rec.end());
        lines.insert(lines.end(), rec.size(), rd.lineno());
    }
    if (numbers.empty()) {
        rd.set_key(key);
        rd.fail_stepped_back();
    }

    std::vector<Entry> list;
    for (std::size_t e = 0; e < numbers.size(); ++e)
        list.push_back({locations(first - 1 + numbers[e]), lines[e]});
    return list;
}

// Location list: consecutive records of the list key holding locations
// along the river, at most n in all; scaled by factor once read.
std::vector<Entry> read_location_list(RecordReader& rd, const Group& g, double factor, int n) {
    const std::string& key = g.form[2];
    std::vector<Entry> list;
    for (;;) {
        rd.next();
        if (!rd.is(key)) {
            rd.step_back();
            break;
        }
        const int k = rd.nitems();
        if (static_cast<int>(list.size()) + k > n)
            refuse("too many " + key +
                       " records, limit number of inputs to maximum number of stations for "
                       "each river, line: ",
                   rd.lineno());
        std::vector<double> rec(static_cast<std::size_t>(k), 0.0);
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        for (double& v : rec) in.read(v);
        data_err_num(key, k, k, in.status(), rd.line(), rd.lineno(), rd.unit_echo());
        units().write(rd.unit_echo(), one_line("i7,3x,a,2x", k, "f12.4"),
                      rd.lineno(), rd.record_key(), rec);
        for (double v : rec) list.push_back({v, rd.lineno()});
    }
    if (list.empty()) {
        rd.set_key(key);
        rd.fail_stepped_back();
    }
    for (Entry& e : list) e.loc *= factor;
    return list;
}

// Interpolation between listed entries needs distinct locations in one
// direction along the river: two entries at one place divide by zero, and
// a list that turns back makes the row of a section depend on the order of
// the pairs.  Both are refused, naming the list record that breaks the rule.
void check_list_order(const std::vector<Entry>& list, const std::string& key) {
    for (std::size_t j = 1; j < list.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (list[i].loc == list[j].loc)
                refuse("two entries of " + key + " records have the same location, line: ",
                       list[j].line);
    if (list.size() < 3) return;
    const bool rising = list[1].loc > list[0].loc;
    for (std::size_t j = 2; j < list.size(); ++j)
        if ((list[j].loc > list[j - 1].loc) != rising)
            refuse("locations of " + key +
                       " records are not in increasing or decreasing order, line: ",
                   list[j].line);
}

// Gives every section first to last the row interpolated by its location
// between the listed entries, the row of the nearer end entry beyond them,
// or the single row of a one-entry list.
void assign_rows(FArray<double, 2>& values, const FArray<double, 1>& locations, int first,
                 int last, const std::vector<Entry>& list,
                 const std::vector<std::vector<double>>& rows, int m, HelpSources* sources) {
    const std::size_t count = list.size();
    auto put = [&](int i, const std::vector<double>& row) {
        for (int c = 1; c <= m; ++c) values(i, c) = row[static_cast<std::size_t>(c - 1)];
    };
    const std::size_t low_end = list.front().loc <= list.back().loc ? 0 : count - 1;
    const std::size_t high_end = count - 1 - low_end;
    for (int i = first; i <= last; ++i) {
        std::pair<int, int> from{0, 0};
        if (count == 1) {
            put(i, rows[0]);
            if (sources) sources->of_section.push_back(from);
            continue;
        }
        const double x = locations(i);
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const double a = list[k].loc;
            const double b = list[k + 1].loc;
            if (std::min(a, b) <= x && x <= std::max(a, b)) {
                const double r = (x - a) / (b - a);
                for (int c = 1; c <= m; ++c) {
                    const auto cc = static_cast<std::size_t>(c - 1);
                    values(i, c) = r * rows[k + 1][cc] + (1.0 - r) * rows[k][cc];
                }
                from = {static_cast<int>(k), static_cast<int>(k + 1)};
            }
        }
        if (x < list[low_end].loc) {
            put(i, rows[low_end]);
            from = {static_cast<int>(low_end), static_cast<int>(low_end)};
        }
        if (x > list[high_end].loc) {
            put(i, rows[high_end]);
            from = {static_cast<int>(high_end), static_cast<int>(high_end)};
        }
        if (sources) sources->of_section.push_back(from);
    }
}

}  // namespace

void read_help(RecordReader& rd, std::string_view key, FArray<double, 2>& values,
               const FArray<double, 1>& locations, double factor, int first, int last, int n,
               int nsec, int& m, HelpSources* sources, std::optional<InputFile> ranges) {
    if (sources) *sources = HelpSources{};
    Group g;
    g.ranges = ranges;
    g.base = std::string(key.substr(0, std::min<std::size_t>(key.size(), 3)));
    g.base.resize(3, ' ');
    for (int f = 0; f < 3; ++f) g.form[f] = g.base.substr(0, 2) + static_cast<char>('0' + f);
    g.limit = std::min(kMaxHelpValues, values.extent(2));
    const std::string expecting =
        " " + g.form[0] + " or " + g.form[1] + " or " + g.form[2] + " ";

    // The caller's tables must hold every section of the river.
    if (last >= first && (first < 1 || values.extent(1) < last || locations.extent(1) < last))
        refuse("table of " + g.base + " values is too small for the river's sections, last: ",
               last);

    rd.next();
    if (rd.is(g.base)) {
        rd.step_back();
        read_per_section(rd, g, values, first, last, m, sources);
    } else if (rd.is(g.form[0])) {
        units().write(rd.unit_echo(), "(i7,3x,a)", rd.lineno(), rd.record_key());
        rd.next();
        rd.step_back();
        read_per_section(rd, g, values, first, last, m, sources);
    } else if (rd.is(g.form[1]) || rd.is(g.form[2])) {
        const bool by_number = rd.is(g.form[1]);
        rd.step_back();
        std::vector<Entry> list = by_number ? read_section_list(rd, g, locations, first, nsec)
                                            : read_location_list(rd, g, factor, n);
        check_list_order(list, by_number ? g.form[1] : g.form[2]);

        std::vector<std::vector<double>> rows(list.size());
        std::vector<int> row_lines(list.size(), 0);
        for (std::size_t j = 0; j < list.size(); ++j) {
            read_value_record(rd, g, m, rows[j]);
            row_lines[j] = rd.lineno();
            units().write(rd.unit_echo(),
                          one_line("i7,3x,a,2x,i12", m, "g14.5"), rd.lineno(),
                          rd.record_key(), static_cast<int>(j + 1), rows[j]);
        }
        if (sources) {
            sources->rows = rows;
            sources->lines = row_lines;
        }
        if (last < first) return;
        assign_rows(values, locations, first, last, list, rows, m, sources);
    } else {
        data_err(expecting, rd.line(), rd.lineno(), rd.unit_echo());
    }

    // The rows given to the sections of the river.
    for (int i = first; i <= last; ++i) {
        std::vector<double> row;
        for (int c = 1; c <= m; ++c) row.push_back(values(i, c));
        units().write(rd.unit_echo(), one_line("40x,i3", m, "g14.5"), i, row);
    }
}

void read_help(std::string_view key, FArray<double, 2>& values, int unit_in, int unit_echo,
               int& lineno, const FArray<double, 1>& locations, double factor, int first,
               int last, int n, int nsec, int& m) {
    // A reader of its own: the group's lines never pass through a caller's
    // line buffer.
    RecordReader rd(unit_in, unit_echo, lineno);
    read_help(rd, key, values, locations, factor, first, last, n, nsec, m);
}

FArray<double, 1> section_locations(const FArray<xc_type, 1>& xc) {
    FArray<double, 1> xt(xc.extent(1));
    for (int i = 1; i <= xc.extent(1); ++i) xt(i) = xc(i).xt;
    return xt;
}

}  // namespace zephra
