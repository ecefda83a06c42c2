// The keyed-record syntax of every input file: the line reader and the
// reports of records that cannot be read.  Every report ends the run.
#pragma once

#include <string>
#include <string_view>

namespace zephra {

// Columns of a record line: the key in 1 to 3, the data items in 4 to 500.
constexpr std::size_t kLineLen = 500;

// Reads the next data line of unit_in into line (500 characters, blank
// padded), skipping and echoing comment lines, and counts its items.  At
// the end of the file line becomes "END" with nitems 0.  A line longer than
// 500 characters is taken when only blanks and TABs follow column 500, and
// refused, naming the column, when text does.
void commchk(std::string& line, int& lineno, int& nitems, int unit_in, int unit_echo);

// Number of data items of a line (columns 2 to 500), as commchk counts
// them.  Returns -1 when a "#" stands outside quotes before any "!".
int count_items(std::string_view line);

// Returns when the line's key is key, nfound equals nexp and ios is 0;
// otherwise reports and ends the run.
void data_err_num(std::string_view key, int nexp, int nfound, int ios, const std::string& line,
                  int lineno, int unit_echo);

// Reports a record of key whose value the run cannot use, problem saying
// which and why, with the line's text and number, and ends the run.
[[noreturn]] void data_err_value(std::string_view key, std::string_view problem,
                                 const std::string& line, int lineno, int unit_echo);

// Reports a record that cannot be read, or another record than key, and
// ends the run.  Where the end of the file stands in place of the record,
// this and data_err_num name the end of the file.
[[noreturn]] void data_err(std::string_view key, const std::string& line, int lineno,
                           int unit_echo);

// Reports that the file ended after its line last_line where a record of
// key was due, and ends the run.
[[noreturn]] void end_of_file_err(std::string_view key, int last_line, int unit_echo);

// The text with the letters a to z in upper case.
std::string to_upper(std::string_view text);

}  // namespace zephra
