// Error and warning reports of the whole program, written to the error file
// (unit 3).  A fatal report (severity -1) also goes to the screen and ends
// the run; any other severity is a warning and the caller goes on.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zephra {

// tag: the reporting routine; text: the message.  nvalues 1 or 2 prints
// that many of v1, v2 on a line of their own; any other count prints none.
void err_sub(std::string_view tag, std::string_view text, int severity, int nvalues = 0,
             double v1 = 0.0, double v2 = 0.0);

// A fatal report that its routine wrote to the screen (and the echo file)
// in its own words lands in the error file too: its lines as they are, then
// the terminating line.  Does nothing before the error file is started.
void err_file_fatal(std::span<const std::string> lines);

// A fatal stop reported in the routine's own words: the lines go to the
// screen and into the error file (as err_file_fatal), and the run ends.
[[noreturn]] void screen_fatal(std::span<const std::string> lines);

// True once the "FIRST TIME" call has started the error file.
bool err_file_started();

// A report that a run owes at its end, whatever the end (the withdrawals
// not met and the water its steps made, say): set while the run steps,
// kept with the active run's state, written by write_end_report() before a
// fatal report or at the run's end, and then forgotten.  nullptr for none.
void set_end_report(void (*report)());
// Writes the report owed, if any, and forgets it.
void write_end_report();

}  // namespace zephra
