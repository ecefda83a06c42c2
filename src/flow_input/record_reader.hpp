// Reading one keyed record at a time, as every reader of the input file
// does: take the next line, check its key and item count, read its items
// list-directed from columns 4 to 500, and echo it.
#pragma once

#include <string>
#include <string_view>

#include "flow_input/commchk.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/text.hpp"
#include "support/units.hpp"

namespace zephra {

class RecordReader {
public:
    RecordReader(int unit_in, int unit_echo, int& lineno)
        : unit_in_(unit_in), unit_echo_(unit_echo), lineno_(lineno), line_(kLineLen, ' ') {}

    // Next line for a mandatory record: its key must be key and, when nexp
    // is not negative, it must hold nexp items; otherwise the run ends.
    void mandatory(std::string_view key, int nexp = -1) {
        key_ = key;
        commchk(line_, lineno_, nitems_, unit_in_, unit_echo_);
        data_err_num(key_, nexp < 0 ? nitems_ : nexp, nitems_, 0, line_, lineno_, unit_echo_);
    }

    // Next line for an optional or repeating record: true when its key is
    // key; otherwise the line is stepped back and false returned.
    bool optional(std::string_view key) {
        key_ = key;
        commchk(line_, lineno_, nitems_, unit_in_, unit_echo_);
        if (line_.compare(0, 3, key_.substr(0, 3)) == 0) return true;
        step_back();
        return false;
    }

    // Next line whatever its key (a record of any key, or a look-ahead).
    void next() { commchk(line_, lineno_, nitems_, unit_in_, unit_echo_); }

    // Puts the current line back, so the next read gets it again.
    void step_back() {
        units().backspace(unit_in_);
        --lineno_;
    }

    // Next line as raw text, for a look-ahead that passes over lines of any
    // form: no comment, blank-line or item check, the line counter
    // advanced.  Returns the status of the read (0 when a line was read).
    int next_raw(std::string& raw) {
        ++lineno_;
        return units().read_line(unit_in_, raw);
    }

    // Reads the record's items in order; a failure reports the record.
    template <class... A>
    void items(A&&... a) {
        if (fio::list_read_finite(data(), std::forward<A>(a)...) != 0) fail();
    }

    // Status of a list-directed read of the items (0 when all were read).
    template <class... A>
    int try_items(A&&... a) {
        return fio::list_read_finite(data(), std::forward<A>(a)...);
    }

    // Reports the current record as unreadable and ends the run.
    [[noreturn]] void fail() { data_err(key_, line_, lineno_, unit_echo_); }

    // Reports a value of the current record that the run cannot use
    // (problem says which and why) and ends the run.
    [[noreturn]] void refuse(std::string_view problem) const {
        data_err_value(record_key(), problem, line_, lineno_, unit_echo_);
    }

    // Reports the line just stepped back (found where a record of key was
    // due) under its own line number, and ends the run.
    [[noreturn]] void fail_stepped_back() { data_err(key_, line_, lineno_ + 1, unit_echo_); }

    // Echo line of the current record: line number, 3 blanks, key, 2
    // blanks, then the values by the edit descriptors of body.  One format
    // for the whole line: a head written by a format of its own would lose
    // the 2 blanks after the key, since trailing positioning writes nothing.
    template <class... A>
    void echo(std::string_view body, const A&... a) const {
        const std::string fmt = "(i7,3x,a3,2x," + std::string(body) + ")";
        units().write(unit_echo_, fmt, lineno_, record_key(), a...);
    }
    // The head of that line alone, for a line built value by value.
    std::string echo_head() const {
        return fio::format("(i7,3x,a3)", lineno_, record_key()) + "  ";
    }
    // A description line of the echo: 45 blanks, then the text.
    void describe(std::string_view text) const {
        units().write_line(unit_echo_, std::string(45, ' ') + std::string(text));
    }

    // The data columns 4 to 500 (5 to 500 after a comma that separates the
    // key), up to a trailing remark ("!" outside double quotes), which is no
    // data.
    std::string_view data() const {
        std::string_view d = after_key(line_);
        bool quoted = false;
        std::size_t end = 0;  // past the last non-blank
        for (std::size_t k = 0; k < d.size(); ++k) {
            const char c = d[k];
            if (c == '"') quoted = !quoted;
            else if (c == '!' && !quoted) return d.substr(0, k);
            if (c != ' ') end = k + 1;
        }
        // The blanks that pad the line hold no items; a quote left open
        // takes them in.
        return quoted ? d : d.substr(0, end);
    }
    std::string_view record_key() const { return std::string_view(line_).substr(0, 3); }
    bool is(std::string_view k) const { return line_.compare(0, 3, k) == 0; }
    const std::string& line() const { return line_; }
    const std::string& key() const { return key_; }
    int nitems() const { return nitems_; }
    int lineno() const { return lineno_; }
    int unit_in() const { return unit_in_; }
    int unit_echo() const { return unit_echo_; }
    void set_key(std::string_view k) { key_ = k; }

private:
    int unit_in_;
    int unit_echo_;
    int& lineno_;
    std::string line_;
    std::string key_;
    int nitems_ = 0;
};

}  // namespace zephra
