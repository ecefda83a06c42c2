// The text console of the program: the screen is standard output, the
// keyboard is standard input.  The cursor and exit-mode calls keep the shape
// the program expects of a windowed console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephra {

// One screen line (a line end is added).
void screen_line(std::string_view text);
// Screen text that keeps the cursor on its line (a prompt).
void screen_write(std::string_view text);
// One line from the keyboard, without its line end; false at the end of input.
bool keyboard_line(std::string& line);

// Shows (flag true) or hides the text cursor; previous and setting receive
// the setting before and after the call.
void cursor(std::int16_t& previous, std::int16_t& setting, bool flag);
// The window closes at the end of the program without asking; result
// receives the status (0).
void set_window_exit(int& result);
// True once set_window_exit was called.
bool window_exit_set();
// End-of-program behaviour: unless the exit mode was set, wait for Enter
// when the keyboard is a terminal.
void console_end();

}  // namespace zephra
