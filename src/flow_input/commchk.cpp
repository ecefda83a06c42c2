/*
 * Reads the keyed record lines of the input files and reports the records that cannot be used.
 * commchk skips and echoes comment lines, refuses malformed lines, pads each data line to 500
 * columns and counts its items with count_items. Callers then check the key and count with
 * data_err_num, or report through data_err and data_err_value. Every report goes through
 * report_and_stop, which ends the run. commchk tells the file-scope eof_mark when a file ends and
 * when a line is read, so a later report about the END line it made up names the end of the file
 * rather than a wrong record.
 */
#include "flow_input/commchk.hpp"

#include <vector>

#include "console/console.hpp"
#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/text.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t'; }

// Writes a report to the echo file (unless to_echo is false), then to the
// screen and into the error file, and ends the run.
[[noreturn]] void report_and_stop(int unit_echo, std::initializer_list<std::string> records,
                                  bool to_echo = true) {
    // The echo records are written and flushed before the screen and the error file, because
    // terminate_run ends the run and nothing written later could reach the echo file.
    for (const auto& r : records) {
        if (to_echo) units().write_line(unit_echo, r);
    }
    if (to_echo) units().flush(unit_echo);
    for (const auto& r : records) screen_line(r);
    // The span views the initializer list's own storage, which lives until this call returns.
    err_file_fatal(std::span<const std::string>(records.begin(), records.size()));
    units().flush_all();
    terminate_run(1);
}

std::string wrong_record(std::string_view key) {
    return "  Expecting record " + std::string(key) + " - Found:";
}

// Where the reader last met the end of a file.
EndOfFileMark eof_mark;

}  // namespace

void end_of_file_err(std::string_view key, int last_line, int unit_echo) {
    const auto lines = end_of_file_report(key, last_line);
    report_and_stop(unit_echo, {lines[0], lines[1], lines[2]});
}

std::string to_upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A word counts where it follows a blank, TAB or comma. For example, "XST 5 10,20" gives 3, for 5,
// 10 and 20, since the scan compares each column with the one before it, starting at column 2.
int count_items(std::string_view line) {
    int n = 0;
    const std::size_t end = std::min(line.size(), kLineLen);
    for (std::size_t k = 1; k < end; ++k) {  // column 2 on
        const char c = line[k];
        if (c == '!') break;
        if (c == '#') return -1;
        const char prev = line[k - 1];
        if (!is_white(c) && (is_white(prev) || prev == ',')) ++n;
        if (c == '"') {
            // A quoted text hides its columns, up to the closing quote.
            const std::size_t close = line.find('"', k + 1);
            // An unclosed quote ends the count, so its text and anything after it add no items.
            if (close == std::string_view::npos || close >= end) break;
            k = close;
        }
    }
    return n;
}

void commchk(std::string& line, int& lineno, int& nitems, int unit_in, int unit_echo) {
    for (;;) {
        // lineno counts every physical line read, comment lines included, so reports give the
        // file's own line numbers.
        ++lineno;
        std::string raw;
        const int ios = units().read_line(unit_in, raw);
        if (ios < 0) {
            // The end of the file reads as an END record without items (the
            // count of the line before would fail END's item check).
            line.assign(kLineLen, ' ');
            line.replace(0, 3, "END");
            nitems = 0;
            // The mark keeps lineno - 1, the last line that was actually present, which
            // end_of_file_err later reports.
            eof_mark.reached(unit_echo, lineno - 1);
            return;
        }
        eof_mark.line_read(unit_echo);
        if (ios > 0) {
            line.assign(kLineLen, ' ');
            line.replace(0, 23, "UNEXPECTED END OF FILE ");
            // A read error becomes a line whose key is not END, so data_err reports it as the
            // wrong record where END was expected, showing UNEXPECTED END OF FILE.
            data_err("END", line, lineno, unit_echo);
        }
        if (raw.find('\r') != std::string::npos) {
            // Lines ended by a CR alone (old Macintosh files) read as one line.
            const std::string where =
                fio::format("('ERROR in line ',i7,3x,a)", lineno,
                            "line ends not recognised (carriage returns without line feeds)");
            report_and_stop(unit_echo, {where, raw.substr(0, std::min(raw.size(), kLineLen))});
        }
        // Columns 1 to 500 are read; blanks after them hold nothing, but
        // text there would be lost unseen: it is refused, naming its column.
        if (const std::size_t col = text_past_column(raw, kLineLen); col != 0) {
            const std::string where =
                fio::format("('ERROR in line ',i7,3x,a,i0)", lineno,
                            "line longer than 500 characters: text in column ", col);
            report_and_stop(unit_echo, {where, raw.substr(0, kLineLen)});
        }
        line = raw;
        line.resize(kLineLen, ' ');
        // Only the three key columns are upper-cased, so keys may be written in lower case while
        // the items keep their case.
        for (std::size_t k = 0; k < 3; ++k)
            if (line[k] >= 'a' && line[k] <= 'z') line[k] = static_cast<char>(line[k] - 'a' + 'A');

        // Comment lines are echoed with their number but never counted or returned; the loop reads
        // on.
        if (line[0] == '*' || line[0] == '!' || line.compare(0, 3, "COM") == 0) {
            units().write(unit_echo, "(i7,3x,a)", lineno, line);
            continue;
        }
        // A line that starts with a blank or TAB has no key; it is refused without being echoed.
        if (is_white(line[0])) {
            report_and_stop(unit_echo,
                            {fio::format("('ERROR in line ',i6,3x,'found')", lineno),
                             "Empty line found", line},
                            false);
        }
        // The blanks that pad the line to its full length hold no items.
        const int n = count_items(std::string_view(line).substr(0, raw.size()));
        // A result of -1 from count_items means a "#" outside quotes.
        if (n < 0) {
            report_and_stop(unit_echo,
                            {fio::format("('ERROR in line ',i7,3x,'found')", lineno), line},
                            false);
        }
        nitems = n;
        return;
    }
}

void data_err_num(std::string_view key, int nexp, int nfound, int ios, const std::string& line,
                  int lineno, int unit_echo) {
    const std::string k3(key.substr(0, std::min<std::size_t>(3, key.size())));
    // The key is checked first, so a wrong record is reported as such even when its item count or
    // read status would also fail.
    if (line.compare(0, 3, k3) != 0) {
        if (eof_mark.found(line, unit_echo)) end_of_file_err(key, eof_mark.last_line, unit_echo);
        report_and_stop(unit_echo, {"  Expecting record " + std::string(key) + " - found:",
                                    "  " + line, fio::format("('  at line',i7)", lineno),
                                    "Please recheck the dataset."});
    }
    if (nfound != nexp) {
        report_and_stop(unit_echo,
                        {"  Error at record " + std::string(key) + " at line:", line,
                         fio::format("('- found:',i4,' data items in line and expecting ',i4,"
                                     "' data items.')",
                                     nfound, nexp),
                         fio::format("('at line number :',i7)", lineno)});
    }
    if (ios != 0) {
        report_and_stop(unit_echo, {"  Error at record " + std::string(key) +
                                        " Could not read line:",
                                    line, fio::format("(' at line number :',i7)", lineno)});
    }
}

void data_err_value(std::string_view key, std::string_view problem, const std::string& line,
                    int lineno, int unit_echo) {
    const auto lines = value_report(key, line, problem, lineno);
    report_and_stop(unit_echo, {lines[0], lines[1], lines[2], lines[3]});
}

void data_err(std::string_view key, const std::string& line, int lineno, int unit_echo) {
    const std::string k3(key.substr(0, std::min<std::size_t>(3, key.size())));
    // A matching key means the expected record is there but its data could not be read; only its
    // first 120 characters are shown.
    if (line.compare(0, 3, k3) == 0) {
        report_and_stop(unit_echo, {"  Error at record: ", line.substr(0, 120),
                                    fio::format("(' in line',i7)", lineno),
                                    "Please recheck the dataset."});
    }
    // A line with another key may be the END that commchk made at the end of the file; in that
    // case the report names the file's end and its last line.
    if (eof_mark.found(line, unit_echo)) end_of_file_err(key, eof_mark.last_line, unit_echo);
    report_and_stop(unit_echo, {wrong_record(key), "  " + line,
                                fio::format("('  in line',i7)", lineno),
                                "Please recheck the dataset."});
}

}  // namespace zephra
