/*
 * Console text input and output over stdout and stdin, with two pieces of shared state: whether
 * the cursor is shown and whether window exit was requested. console_end reads both, restoring a
 * hidden cursor on a terminal and, unless exit was set or stdin is not a terminal, waiting for
 * Enter.
 */
#include "console/console.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zephra {

namespace {
bool g_window_exit = false;
std::int16_t g_cursor_shown = 1;
}  // namespace

void screen_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void screen_write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool keyboard_line(std::string& line) {
    // Flushes first so a prompt written without a newline shows before the read blocks.
    std::fflush(stdout);
    if (!std::getline(std::cin, line)) {
        line.clear();
        return false;
    }
    // Drops a trailing carriage return so CRLF input yields the same line as LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void cursor(std::int16_t& previous, std::int16_t& setting, bool flag) {
    // Reports the old and new states as 1 or 0.
    previous = g_cursor_shown;
    g_cursor_shown = flag ? 1 : 0;
    setting = g_cursor_shown;
    // A terminal shows or hides its cursor by escape sequence; a file or
    // pipe gets nothing.
    if (isatty(STDOUT_FILENO)) screen_write(flag ? "\x1b[?25h" : "\x1b[?25l");
}

void set_window_exit(int& result) {
    g_window_exit = true;
    result = 0;
}

bool window_exit_set() { return g_window_exit; }

void console_end() {
    std::fflush(stdout);
    if (isatty(STDOUT_FILENO) && g_cursor_shown == 0) screen_write("\x1b[?25h");
    if (g_window_exit || !isatty(STDIN_FILENO)) return;
    screen_write("Press Enter to close the window.");
    std::string line;
    keyboard_line(line);
}

}  // namespace zephra
