// Fixed-length texts as the model keeps them: blank-padded or cut to their
// declared length, and trimmed of blanks at either end.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zephra {

// s cut or blank-padded to n characters.
inline std::string pad(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

// s without its leading blanks and TABs.
inline std::string trim_left(std::string_view s) {
    const auto p = s.find_first_not_of(" \t");
    return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

// s without its trailing blanks.
inline std::string trim_right(std::string_view s) {
    const auto p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + 1));
}

// Column (from 1) of the first character after the first `width` columns of
// a line that is neither a blank nor a TAB; 0 when there is none (the line
// holds nothing past its readable width).
inline std::size_t text_past_column(std::string_view line, std::size_t width) {
    for (std::size_t k = width; k < line.size(); ++k)
        if (line[k] != ' ' && line[k] != '\t') return k + 1;
    return 0;
}

// The data columns of a record line: those after the three-column key and
// the one separator that may follow it.  A blank or a TAB there is read as
// a separator anyway; a comma must be taken off here, or a list-directed
// read would see a null value before the first item ("UFB,2" would leave
// the type unread).
inline std::string_view after_key(std::string_view line) {
    if (line.size() <= 3) return {};
    return line.substr(line[3] == ',' ? 4 : 3);
}

// A line number as the reports write it: right-aligned in 7 columns.
inline std::string line_number_field(int lineno) {
    std::string number = std::to_string(lineno);
    if (number.size() < 7) number.insert(0, 7 - number.size(), ' ');
    return number;
}

// Whether a line read is the END record that a line reader gives at the
// end of its file: "END" and blanks only.
inline bool is_bare_end(std::string_view line) {
    return line.substr(0, 3) == "END" &&
           (line.size() <= 3 || line.find_first_not_of(' ', 3) == std::string_view::npos);
}

// Where a line reader met the end of its file: the echo unit of the reader
// and the number of the file's last line.  The END record the reader then
// gives in place of a line is no line of the file, and a report that finds
// it where another record is due names the end of the file instead.
struct EndOfFileMark {
    int unit_echo = -1;
    int last_line = 0;

    void reached(int unit, int last) {
        unit_echo = unit;
        last_line = last;
    }
    // A line of the reader's file was read: its end lies ahead again.
    void line_read(int unit) {
        if (unit_echo == unit) unit_echo = -1;
    }
    // Whether line is the END record given for the end of the file.
    bool found(std::string_view line, int unit) const {
        return unit == unit_echo && is_bare_end(line);
    }
};

// The report of a reader that found the end of its file, after the file's
// line last_line, where a record of key was due.
inline std::array<std::string, 3> end_of_file_report(std::string_view key, int last_line) {
    return {"  Expecting record " + std::string(key) + " - found the end of the file",
            "  after line" + line_number_field(last_line), "Please recheck the dataset."};
}

// The report of a value of a record that the run cannot use (problem says
// which and why): the record's key, its line and the line's number.
inline std::array<std::string, 4> value_report(std::string_view key, std::string_view line,
                                               std::string_view problem, int lineno) {
    return {"  Error at record " + std::string(key) + " at line:", trim_right(line),
            "- " + std::string(problem), "at line number :" + line_number_field(lineno)};
}

}  // namespace zephra
