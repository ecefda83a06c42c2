// The library's keyed-record line reader and record check, on its own
// units.  Items are counted in columns 2 to 300 and a reported line shows
// its first 300 columns.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "support/fortran_format.hpp"
#include "support/text.hpp"
#include "veg_main.hpp"

namespace kavu {

namespace {

// Each accepted line is padded with blanks to this length, so the fixed-column comparisons never
// run off its end.
constexpr std::size_t kLineLen = 500;
constexpr std::size_t kCountedColumns = 300;
constexpr std::size_t kShownColumns = 300;

bool is_white(char c) { return c == ' ' || c == '\t'; }

std::string shown(const std::string& line) { return line.substr(0, kShownColumns); }

// Writes a report to the echo file (when asked) and the console, and stops
// with the report's lines as the kept message.
template <class Records>
[[noreturn]] void report_and_stop(int unit_echo, std::string_view tag, const Records& records,
                                  bool to_echo = true) {
    // The kept message joins the records, each trimmed at both ends, with single spaces; a blank
    // record adds nothing to it.
    std::string text;
    for (const auto& r : records) {
        if (to_echo) lib().units.write_line(unit_echo, r);
        console_line(r);
        const std::string t = trim_right(r);
        const std::size_t lead = t.find_first_not_of(' ');
        if (lead == std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += t.substr(lead);
    }
    // Flushed before err_sub throws, so the echo output written so far is not left in buffers when
    // the call ends.
    lib().units.flush_all();
    err_sub(tag, text);
}

// Lets callers pass a braced list of lines, which the template alone could not deduce.
[[noreturn]] void report_and_stop(int unit_echo, std::string_view tag,
                                  std::initializer_list<std::string> records,
                                  bool to_echo = true) {
    report_and_stop<std::initializer_list<std::string>>(unit_echo, tag, records, to_echo);
}

// Where the reader last met the end of a file.
zephra::EndOfFileMark eof_mark;

}  // namespace

void console_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string to_upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string trim_right(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// Strips the key, then cuts at the first '!' outside double quotes, so a '!' inside a quoted name
// stays part of the data.
std::string_view data_part(const std::string& line) {
    std::string_view d = zephra::after_key(line);
    bool quoted = false;
    for (std::size_t k = 0; k < d.size(); ++k) {
        if (d[k] == '"') quoted = !quoted;
        else if (d[k] == '!' && !quoted) return d.substr(0, k);
    }
    return d;
}

// An item starts at a non-blank that follows a blank, tab or comma; starting at the second column
// keeps the key from counting. For "VNM 3,2" the '3' and the '2' count, giving 2. A quoted item is
// jumped as a whole, so blanks inside it start nothing, and a quote not closed before column 300
// ends the count. '!' ends the count; '#' makes the line invalid (-1).
int count_items(std::string_view line) {
    int n = 0;
    const std::size_t end = std::min(line.size(), kCountedColumns);
    for (std::size_t k = 1; k < end; ++k) {
        const char c = line[k];
        if (c == '!') break;
        if (c == '#') return -1;
        const char prev = line[k - 1];
        if (!is_white(c) && (is_white(prev) || prev == ',')) ++n;
        if (c == '"') {
            const std::size_t close = line.find('"', k + 1);
            if (close == std::string_view::npos || close >= end) break;
            k = close;
        }
    }
    return n;
}

// Reads lines until one holds a record: comment lines (starting with '*', '!' or COM) are echoed
// with their number and skipped, and lineno counts every line read, comments included.
void commchk(std::string& line, int& lineno, int& nitems, int unit_in, int unit_echo) {
    zephra::UnitTable& u = lib().units;
    for (;;) {
        ++lineno;
        std::string raw;
        const int ios = u.read_line(unit_in, raw);
        // A negative status is the end of the file, a positive one a failed read.
        if (ios < 0) {
            // The end of the file reads as an END record without items.
            line.assign(kLineLen, ' ');
            line.replace(0, 3, "END");
            nitems = 0;
            // Marks where the file ended, so that a later key mismatch can be reported as an early
            // end of file.
            eof_mark.reached(unit_echo, lineno - 1);
            return;
        }
        eof_mark.line_read(unit_echo);
        if (ios > 0) {
            line.assign(kLineLen, ' ');
            line.replace(0, 23, "UNEXPECTED END OF FILE ");
            report_and_stop(unit_echo, "commchk",
                            {"  Expecting record END - Found:", "  " + shown(line),
                             zephra::fio::format("('  in line',i7)", lineno),
                             "Please recheck the dataset."});
        }
        // Columns 1 to 500 are read; blanks after them hold nothing, but
        // text there would be lost unseen: it is refused, naming its column.
        if (const std::size_t col = zephra::text_past_column(raw, kLineLen); col != 0) {
            report_and_stop(unit_echo, "commchk",
                            {zephra::fio::format("('ERROR in line ',i7,3x,a,i0)", lineno,
                                                 "line longer than 500 characters: text in "
                                                 "column ",
                                                 col),
                             raw.substr(0, kShownColumns)});
        }
        line = raw;
        line.resize(kLineLen, ' ');
        // Only the three key columns are upper-cased, so keys match in any case while the data
        // keeps its own.
        for (std::size_t k = 0; k < 3; ++k)
            if (line[k] >= 'a' && line[k] <= 'z') line[k] = static_cast<char>(line[k] - 'a' + 'A');

        if (line[0] == '*' || line[0] == '!' || line.compare(0, 3, "COM") == 0) {
            u.write_line(unit_echo, zephra::fio::format("(i7,3x,a)", lineno, line));
            continue;
        }
        // A record must begin its key in column 1; a blank there is fatal, and this report skips
        // the echo file.
        if (is_white(line[0])) {
            report_and_stop(unit_echo, "commchk",
                            {zephra::fio::format("('ERROR in line ',i6,3x,'found')", lineno),
                             "Emply line found", shown(line)},
                            false);
        }
        const int n = count_items(line);
        if (n < 0) {
            report_and_stop(unit_echo, "commchk",
                            {zephra::fio::format("('ERROR in line ',i7,3x,'found')", lineno),
                             shown(line)},
                            false);
        }
        nitems = n;
        return;
    }
}

// Checks in this order: the key, then the item count, then the read status, so a wrong record is
// named before its count is judged.
void data_err_num(std::string_view key, int nexp, int nfound, int ios, const std::string& line,
                  int lineno, int unit_echo) {
    // Only the first three characters of the key are compared, matching the three upper-cased key
    // columns of the line.
    const std::string k3(key.substr(0, std::min<std::size_t>(3, key.size())));
    if (line.compare(0, 3, k3) != 0) {
        // When the mismatched line is the END record commchk made at the end of the file, the
        // report names the end of file and the last line read instead.
        if (eof_mark.found(line, unit_echo))
            report_and_stop(unit_echo, "data_err_num",
                            zephra::end_of_file_report(key, eof_mark.last_line));
        report_and_stop(unit_echo, "data_err_num",
                        {"  Expecting record " + std::string(key) + " - found:",
                         "  " + shown(line), zephra::fio::format("('  at line',i7)", lineno),
                         "Please recheck the dataset."});
    }
    if (nfound != nexp) {
        report_and_stop(
            unit_echo, "data_err_num",
            {"  Error at record " + std::string(key) + " at line:", shown(line),
             zephra::fio::format(
                 "('- found:',i4,' data items in line and expecting ',i4,' data items.')",
                 nfound, nexp),
             zephra::fio::format("('at line number :',i7)", lineno)});
    }
    if (ios != 0) {
        report_and_stop(unit_echo, "data_err_num",
                        {"  Error at record " + std::string(key) + " Could not read line:",
                         shown(line), zephra::fio::format("(' at line number :',i7)", lineno)});
    }
}

void data_err_value(std::string_view tag, std::string_view key, std::string_view problem,
                    const std::string& line, int lineno, int unit_echo) {
    report_and_stop(unit_echo, tag, zephra::value_report(key, shown(line), problem, lineno));
}

}  // namespace kavu
