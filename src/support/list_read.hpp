// List-directed input of one record of text, as a Fortran internal read
// `read(text, *, iostat=ios) a, b, c` does it with gfortran.
//
// Items are separated by blanks, TABs or a comma (blanks around the comma
// belong to it); two commas in a row or a leading comma give a null value,
// which leaves the variable unchanged; "/" ends the read and leaves the
// remaining variables unchanged; "r*value" repeats a value and "r*" gives r
// null values; texts may be quoted with ' or " (a doubled quote inside is
// one quote).  Every read returns a status as gfortran's iostat: 0 success,
// -1 the record ended before the item, > 0 a conversion error.  The status is
// sticky: after a failure further reads return it and change nothing.
//
// The reader follows gfortran's run-time library character by character, its
// quirks included, so a record reads here exactly as with gfortran.  Among
// them: a semicolon separates like a comma; a repeated value goes only into
// variables of the same type and kind (else an error); a real of no digit
// (".", "-.e5") is an error that leaves 0 in the variable; text after a
// logical's T or F is skipped, but when an "=" follows within it the
// logical stays null and that text goes to the next item; "!" is an
// ordinary character (trailing comments are the caller's business).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zephra::fio {

// Statuses as gfortran's iostat.
inline constexpr int kStatusEnd = -1;        // end of record before an item
inline constexpr int kStatusBadValue = 5010; // conversion error

// A character variable of fixed length `len`: a text read into it is cut to
// `len` characters or padded with blanks, as Fortran assigns character(len=n).
struct FixedChar {
    std::string& text;
    std::size_t len;
};
inline FixedChar fixed_char(std::string& text, std::size_t len) { return {text, len}; }

// What a real item may hold: anything Fortran reads ("Infinity" and "NaN"
// included), or only finite values, as the model's input requires.
enum class RealValues { any, finite };

class ListReader {
public:
    explicit ListReader(std::string_view text, RealValues reals = RealValues::any)
        : text_(text), reals_(reals) {}

    int read(int& v);        // integer(4); overflow is an error
    int read(long long& v);  // integer(8)
    int read(double& v);     // real(8)
    int read(float& v);      // real(4), rounded once from the decimal text
    int read(bool& v);       // logical
    int read(std::string& v);               // character of the text's own length
    int read(std::string& v, std::size_t len);  // character(len=len)
    int read(FixedChar v) { return read(v.text, v.len); }

    int status() const { return status_; }

private:
    // Value types as the library tracks them for repeat counts.
    enum class Kind : unsigned char { none, int4, int8, real4, real8, logical, character };
    // What the item frame decided for the current item.
    enum class Step : unsigned char { done, assign, parse };

    // Character source: the text, then one end-of-record mark, then end of file.
    int next_char();
    void unget_char(int c) { unget_ = c; }
    int eat_spaces();
    bool eat_separator();  // false at end of file
    bool finish_separator();
    static bool is_separator(int c);

    // Per-item frame: a repeated value, a null, the end of input or a fresh
    // value to parse.
    Step begin_item(Kind kind);
    void end_item();
    bool check_repeat_kind(Kind kind);

    // Value parsers; each leaves saved_kind_ as the item's kind with the value
    // in the saved slot, or Kind::none for a null value, or sets status_.
    void read_integer(Kind kind);
    void read_real(Kind kind);
    void read_logical();
    void read_character();
    bool parse_repeat();
    bool set_repeat(unsigned long long count, bool too_big);
    void fail(int status) {
        status_ = status;
        saved_kind_ = Kind::none;
    }
    void bad_value(int c);

    // The library's look-back buffer of a logical item's characters, handed
    // back to the next item when the text looks like "name=".
    void push_back_char(int c);
    void free_line() {
        back_pos_ = 0;
        back_replay_ = false;
        back_live_ = false;
    }

    template <class T>
    int read_number(T& v, Kind kind);
    int read_text(std::string& v, std::size_t len, bool fixed);

    static constexpr int kNoChar = -2;

    std::string_view text_;
    RealValues reals_ = RealValues::any;
    std::size_t pos_ = 0;
    int unget_ = kNoChar;
    bool eof_ = false;  // the end-of-record mark has been delivered

    bool first_item_ = true;
    bool input_complete_ = false;  // a "/" was read
    bool at_eol_ = false;
    bool comma_flag_ = false;
    long repeat_count_ = 0;
    int status_ = 0;

    Kind saved_kind_ = Kind::none;
    bool zero_target_ = false;  // a failed real conversion leaves 0 in the variable
    long long saved_int_ = 0;
    double saved_real8_ = 0.0;
    float saved_real4_ = 0.0f;
    bool saved_logical_ = false;
    std::string saved_text_;

    bool back_live_ = false;
    bool back_replay_ = false;
    int back_pos_ = 0;
    static constexpr int kBackSize = 128;
    unsigned char back_[kBackSize];
};

// Reads the items in order; returns the status of the first failure or 0.
// A FixedChar (see fixed_char) may stand among the items.
template <class... A>
int list_read(std::string_view text, A&&... a) {
    ListReader reader(text);
    (reader.read(std::forward<A>(a)), ...);
    return reader.status();
}

// The same for the model's input: a real item that is not finite is a bad
// value.
template <class... A>
int list_read_finite(std::string_view text, A&&... a) {
    ListReader reader(text, RealValues::finite);
    (reader.read(std::forward<A>(a)), ...);
    return reader.status();
}

}  // namespace zephra::fio
