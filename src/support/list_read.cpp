// List-directed input of one record, following gfortran's run-time library.
//
// The record is read as a stream of characters that ends with one
// end-of-record mark ('\n') and then end of file, as the library sees an
// internal unit.  The item frame (begin_item/end_item) and the value parsers
// keep the library's order of look-ahead, put-back and separator handling,
// because that order decides the visible outcome of the odd cases (a null
// value after a comma, "-1" after a comma at the end of the record, text
// after a logical value, ...).
#include "support/list_read.hpp"

#include <cmath>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace zephra::fio {

namespace {

constexpr int kEof = -1;
constexpr unsigned long long kMaxRepeat = 200000000ULL;  // the library's limit

bool is_digit(int c) { return c >= '0' && c <= '9'; }
int to_lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Decimal digits accumulated as an unsigned value; `big` once it passes any
// limit the reader checks against.
struct Digits {
    unsigned long long value = 0;
    bool big = false;
    void push(int c) {
        // The test assumes the worst next digit, 9, so `big` can be set a little early. Every
        // limit checked later is at most 2^63, far below this threshold (1844674407370955160), so
        // the early cut never changes a result.
        if (value > (std::numeric_limits<unsigned long long>::max() - 9) / 10) {
            big = true;
            return;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Once `big` is set, `value` has stopped growing, so it counts as over every limit.
    bool exceeds(unsigned long long max) const { return big || value > max; }
};

// The normalised text of a real number ([-]mantissa[e sign digits]), kept on
// the stack unless it is unusually long.
class NumberText {
public:
    // The first 64 characters go into `buf_`. On the 65th, `buf_` is copied into `long_`, and from
    // then on `long_` holds the whole text while `n_` keeps the total count.
    void push(char c) {
        if (n_ < sizeof(buf_)) {
            buf_[n_++] = c;
            return;
        }
        if (long_.empty()) long_.assign(buf_, n_);
        long_.push_back(c);
        ++n_;
    }
    void clear() {
        n_ = 0;
        long_.clear();
    }
    // `data()` has to follow the same switch-over point as `push`: `buf_` while `n_` is at most
    // 64, and `long_` after that.
    const char* data() const { return n_ <= sizeof(buf_) ? buf_ : long_.data(); }
    std::size_t size() const { return n_; }
    // `read_real` pushes a '-' only as the leading sign, so checking the first character is
    // enough. A '+' is never stored.
    bool negative() const { return n_ > 0 && data()[0] == '-'; }

private:
    char buf_[64];
    std::size_t n_ = 0;
    std::string long_;
};

// Converts the normalised text as strtod/strtof would (the library's way):
// false when no number can be read from it.  Results beyond the range give
// infinity or zero as strtod rounds them.
template <class T>
bool convert_real(const NumberText& s, T& out) {
    const char* first = s.data();
    const char* last = first + s.size();
    T value{};
    // from_chars needs no terminator. Its default general format covers the forms `read_real`
    // builds (digits, '.', "e±digits").
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && ptr == last) {
        out = value;
        return true;
    }
    // `invalid_argument` means no number at all, for example the text "." or "-.". The caller then
    // reports a bad value.
    if (ec == std::errc::invalid_argument) return false;
    // Out of range (or an unexpected partial match): let the C library round.
    std::string copy(first, last);
    char* end = nullptr;
    if constexpr (std::is_same_v<T, float>)
        value = std::strtof(copy.c_str(), &end);
    else
        value = std::strtod(copy.c_str(), &end);
    // strtod overflows to HUGE_VAL and underflows to zero or a subnormal. Only a text it cannot
    // read at all is rejected.
    if (end == copy.c_str()) return false;
    out = value;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Character source

int ListReader::next_char() {
    int c;
    // Sources are tried in a fixed order: first the single put-back character, then the replayed
    // look-back buffer, then the record text.
    if (unget_ != kNoChar) {
        c = unget_;
        unget_ = kNoChar;
    } else if (back_replay_ && back_pos_ < kBackSize && back_[back_pos_] != 0) {
        // Hand back a character of the look-back buffer; the library stops
        // after 64 of them (handing back the 65th without clearing it).
        c = back_[back_pos_];
        // Positions 0 to 63 are zeroed as they are handed back. Position 64 is handed back as it
        // stands, and replay ends there.
        if (back_pos_ < 64) {
            back_[back_pos_++] = 0;
        } else {
            back_pos_ = 0;
            back_replay_ = false;
        }
    } else {
        // A replay that ran into a zero byte or the buffer's end is over. It is reset so that a
        // later `push_back_char` starts from position 0.
        if (back_replay_) {
            back_pos_ = 0;
            back_replay_ = false;
        }
        if (pos_ < text_.size()) {
            c = static_cast<unsigned char>(text_[pos_++]);
        } else if (!eof_) {
            eof_ = true;
            c = '\n';
        } else {
            c = kEof;
        }
    }
    // This is updated on every read, including reads of put-back characters, so it always reflects
    // the most recent character taken.
    at_eol_ = (c == '\n' || c == kEof);
    return c;
}

void ListReader::push_back_char(int c) {
    // Zeroing the buffer before first use means a zero byte marks where a later replay has to
    // stop.
    if (!back_live_) {
        std::memset(back_, 0, sizeof(back_));
        back_live_ = true;
    }
    // `back_pos_` keeps counting past `kBackSize`, but nothing is written beyond the buffer.
    if (back_pos_ < kBackSize) back_[back_pos_] = static_cast<unsigned char>(c);
    ++back_pos_;
}

bool ListReader::is_separator(int c) {
    // `kEof` is not a separator, so callers test for it separately wherever end of file ends a
    // value.
    return c == '/' || c == ',' || c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == ';';
}

// Blanks, tabs and CRs are consumed, and the first other character, '\n' or `kEof` included, is
// put back. The return value lets callers peek at it.
int ListReader::eat_spaces() {
    int c;
    do {
        c = next_char();
    } while (c != kEof && (c == ' ' || c == '\r' || c == '\t'));
    unget_char(c);
    return c;
}

// At most one separator is consumed. A comma or semicolon sets `comma_flag_` so that
// `finish_separator` can treat a following comma as a null value. A '/' ends the statement's
// input. The result is false only at end of file.
bool ListReader::eat_separator() {
    eat_spaces();
    comma_flag_ = false;
    int c = next_char();
    if (c == kEof) return false;
    switch (c) {
    case ',':
    case ';':
        comma_flag_ = true;
        eat_spaces();
        break;
    case '/':
        input_complete_ = true;
        break;
    case '\r': {
        int n = next_char();
        if (n == kEof) return false;
        // A CR not followed by '\n' counts only as the separator itself, and the next character is
        // left for the next value.
        if (n != '\n') {
            unget_char(n);
            break;
        }
        at_eol_ = true;
        break;
    }
    case '\n':
        at_eol_ = true;
        break;
    default:
        unget_char(c);
        break;
    }
    return true;
}

// This runs when a value ended at the record mark. It skips line ends, and a comma that follows a
// comma already taken is put back so that it reads as a null value. It returns false when end of
// file comes first.
bool ListReader::finish_separator() {
    for (;;) {
        eat_spaces();
        int c = next_char();
        if (c == kEof) return false;
        switch (c) {
        case ',':
            if (comma_flag_) {
                unget_char(c);
            } else {
                // A first comma is consumed together with the blanks after it. If the record ends
                // right there, the loop goes on looking for the value.
                c = eat_spaces();
                if (c == kEof) return false;
                if (c == '\n' || c == '\r') continue;
            }
            return true;
        case '/':
            input_complete_ = true;
            return true;
        case '\n':
        case '\r':
            continue;
        default:
            unget_char(c);
            return true;
        }
    }
}

// ---------------------------------------------------------------------------
// Item frame

ListReader::Step ListReader::begin_item(Kind kind) {
    // After any failure, every later item is skipped and its variable keeps its value.
    if (status_ != 0) return Step::done;
    if (first_item_) {
        first_item_ = false;
        input_complete_ = false;
        repeat_count_ = 1;
        at_eol_ = false;
        // This peeks at the first non-blank character of the record, since CRs and tabs are
        // skipped too.
        int c = eat_spaces();
        if (c == kEof) {
            fail(kStatusEnd);
            return Step::done;
        }
        if (is_separator(c)) {
            // A null value first; at the end of the record, look further.
            repeat_count_ = 0;
            eat_separator();
            // Example: for a blank record "   ", `eat_spaces` returns '\n', and `finish_separator`
            // then meets only `kEof`, so the read fails with the end status.
            if (c != '\n' && c != '\r') return Step::done;
            at_eol_ = true;
            if (!finish_separator()) {
                fail(kStatusEnd);
                return Step::done;
            }
        }
    } else {
        // An "r*" count from an earlier item is still running. The saved value is handed out again
        // without reading, for example "3*7" fills three variables with 7.
        if (repeat_count_ > 0) return check_repeat_kind(kind) ? Step::assign : Step::done;
        // After a '/', every remaining item returns `done`, leaving its variable unchanged.
        if (input_complete_) return Step::done;
        if (at_eol_) {
            finish_separator();
        } else {
            eat_spaces();
            if (at_eol_) finish_separator();
        }
        // Clearing the kind means a null value read next leaves the variable untouched.
        saved_kind_ = Kind::none;
        repeat_count_ = 1;
    }
    return Step::parse;
}

// A repeated value must be read into a variable of the same type and kind.
bool ListReader::check_repeat_kind(Kind kind) {
    // A repeated null (`saved_kind_` is none) fits any kind. Example: "2*5" read into an int and
    // then a double fails on the second item.
    if (saved_kind_ == Kind::none || saved_kind_ == kind) return true;
    fail(kStatusBadValue);
    return false;
}

void ListReader::end_item() {
    // Once the count runs out, the saved value can no longer be assigned by mistake to a later
    // item.
    if (--repeat_count_ <= 0) saved_kind_ = Kind::none;
}

// Running out of characters where a value needed one reports end of file rather than a bad value.
void ListReader::bad_value(int c) { fail(c == kEof ? kStatusEnd : kStatusBadValue); }

bool ListReader::set_repeat(unsigned long long count, bool too_big) {
    // Example: "0*5" fails, and so does a count over 200000000 or one too long for `Digits`.
    if (too_big || count > kMaxRepeat || count == 0) {
        fail(kStatusBadValue);
        return false;
    }
    repeat_count_ = static_cast<long>(count);
    return true;
}

// ---------------------------------------------------------------------------
// Value parsers

#define ZEPHRA_CASE_SEPARATORS \
    case ' ':                  \
    case ',':                  \
    case '/':                  \
    case '\n':                 \
    case '\t':                 \
    case '\r':                 \
    case ';'
#define ZEPHRA_CASE_DIGITS \
    case '0':              \
    case '1':              \
    case '2':              \
    case '3':              \
    case '4':              \
    case '5':              \
    case '6':              \
    case '7':              \
    case '8':              \
    case '9'

void ListReader::read_integer(Kind kind) {
    bool negative = false;
    Digits d;
    int c = next_char();
    switch (c) {
    case '-':
        negative = true;
        // The digits after a sign cannot be a repeat count, so they are parsed directly as the
        // value.
        [[fallthrough]];
    case '+':
        c = next_char();
        goto get_integer;
    ZEPHRA_CASE_SEPARATORS:
        // The variable is left unchanged, because `begin_item` has already cleared `saved_kind_`.
        unget_char(c);  // null value
        eat_separator();
        return;
    ZEPHRA_CASE_DIGITS:
        d.push(c);
        break;
    default:
        bad_value(c);
        return;
    }

    // The digits may be a repeat count.
    for (;;) {
        c = next_char();
        if (is_digit(c)) {
            d.push(c);
        } else if (c == '*') {
            break;
        } else if (is_separator(c) || c == kEof) {
            goto done;
        } else {
            bad_value(c);
            return;
        }
    }
    // From here on, the digits before the '*' are dropped and the value is parsed afresh.
    if (!set_repeat(d.value, d.big)) return;
    d = Digits{};
    c = next_char();
    switch (c) {
    ZEPHRA_CASE_DIGITS:
        break;
    // "3*" followed by a separator gives three null values.
    ZEPHRA_CASE_SEPARATORS:
        unget_char(c);  // r null values
        eat_separator();
        return;
    case '-':
        negative = true;
        [[fallthrough]];
    case '+':
        c = next_char();
        break;
    // Any other character reaches `get_integer`, which rejects it because it is not a digit.
    default:
        break;
    }

get_integer:
    if (!is_digit(c)) {
        bad_value(c);
        return;
    }
    d.push(c);
    for (;;) {
        c = next_char();
        if (is_digit(c)) {
            d.push(c);
        } else if (is_separator(c) || c == kEof) {
            break;
        } else {
            bad_value(c);
            return;
        }
    }

done:
    // The separator is consumed before the range check, so an overflowing value still leaves the
    // reader at the next item.
    unget_char(c);
    eat_separator();
    {
        unsigned long long max = kind == Kind::int4
                                     ? static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max())
                                     : static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
        // A negative value may reach one more than the positive limit. For example, -2147483648 is
        // accepted for int4.
        if (negative) ++max;
        if (d.exceeds(max)) {
            fail(kStatusBadValue);
            return;
        }
        // The negation uses unsigned wraparound: for int8, 0ULL - 9223372036854775808 converts to
        // the int64 minimum.
        saved_int_ = negative ? static_cast<long long>(0ULL - d.value) : static_cast<long long>(d.value);
        saved_kind_ = kind;
    }
}

void ListReader::read_real(Kind kind) {
    NumberText s;
    // The leading digits are collected both as text and as a count, in case a '*' follows them.
    Digits repeat;
    bool seen_dp = false;
    bool is_inf = false;
    int c = next_char();
    switch (c) {
    ZEPHRA_CASE_DIGITS:
        s.push(static_cast<char>(c));
        repeat.push(c);
        break;
    case '.':
        s.push('.');
        seen_dp = true;
        break;
    case '+':
    case '-':
        // The sign check is shared with the path after a repeat count, through the label inside
        // the later `if`.
        goto got_sign;
    ZEPHRA_CASE_SEPARATORS:
        unget_char(c);  // null value
        eat_separator();
        return;
    case 'i':
    case 'I':
    case 'n':
    case 'N':
        goto inf_nan;
    default:
        goto bad;
    }

    // The leading digits may be a repeat count.
    for (;;) {
        c = next_char();
        switch (c) {
        ZEPHRA_CASE_DIGITS:
            s.push(static_cast<char>(c));
            repeat.push(c);
            break;
        case '.':
            if (seen_dp) goto bad;
            seen_dp = true;
            s.push('.');
            goto real_loop;
        case 'E':
        case 'e':
        case 'D':
        case 'd':
        case 'Q':
        case 'q':
            goto exp1;
        // A sign with no letter before it starts the exponent, so "1.5-3" reads as 1.5e-3.
        case '+':
        case '-':
            s.push('e');
            s.push(static_cast<char>(c));
            c = next_char();
            goto exp2;
        case '*':
            goto got_repeat;
        ZEPHRA_CASE_SEPARATORS:
        case kEof:
            goto done;
        default:
            goto bad;
        }
    }

got_repeat:
    if (seen_dp) {
        // The library converts a count that starts with "." to a negative
        // repeat: ".*" reads as no count at all, ".5*" overflows.
        if (s.size() > 1) {
            fail(kStatusBadValue);
            return;
        }
        // This count is negative, so `end_item` clears it and the next item reads normally.
        repeat_count_ = -2;
    } else if (!set_repeat(repeat.value, repeat.big)) {
        return;
    }
    // The text so far was the count, so it is discarded before the value is read.
    s.clear();
    c = next_char();
    if (c == kEof) goto bad;
    // "3*" followed by a separator gives three null values.
    if (is_separator(c)) {
        unget_char(c);  // r null values
        eat_separator();
        return;
    }
    if (c == '-' || c == '+') {
    got_sign:
        if (c == '-') s.push('-');
        c = next_char();
        if (c == kEof) goto bad;
    }
    if (!is_digit(c) && c != '.') {
        // This accepts forms such as "-Inf" or "2*NaN".
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N') goto inf_nan;
        goto bad;
    }
    if (c == '.') {
        if (seen_dp) goto bad;
        seen_dp = true;
    }
    s.push(static_cast<char>(c));

real_loop:
    for (;;) {
        c = next_char();
        switch (c) {
        ZEPHRA_CASE_DIGITS:
            s.push(static_cast<char>(c));
            break;
        ZEPHRA_CASE_SEPARATORS:
        case kEof:
            goto done;
        case '.':
            if (seen_dp) goto bad;
            seen_dp = true;
            s.push('.');
            break;
        case 'E':
        case 'e':
        case 'D':
        case 'd':
        case 'Q':
        case 'q':
            goto exp1;
        case '+':
        case '-':
            s.push('e');
            s.push(static_cast<char>(c));
            c = next_char();
            goto exp2;
        default:
            goto bad;
        }
    }

// Every exponent is normalised to 'e' plus a sign plus digits, with '+' inserted when none is
// given. E, D and Q letters are all accepted.
exp1:
    s.push('e');
    c = next_char();
    if (c == kEof) goto bad;
    if (c != '+' && c != '-') {
        s.push('+');
    } else {
        s.push(static_cast<char>(c));
        c = next_char();
    }

exp2:
    // At least one exponent digit is required. For example, "1e" followed by a blank is a bad
    // value.
    if (!is_digit(c)) goto bad;
    s.push(static_cast<char>(c));
    for (;;) {
        c = next_char();
        if (is_digit(c)) {
            s.push(static_cast<char>(c));
        } else if (is_separator(c) || c == kEof) {
            goto done;
        } else {
            goto bad;
        }
    }

done:
    unget_char(c);
    eat_separator();
    {
        bool ok = kind == Kind::real4 ? convert_real(s, saved_real4_) : convert_real(s, saved_real8_);
        if (!ok) {
            fail(kStatusBadValue);
            // `read_number` zeroes the target when this flag is set, so an unreadable number such
            // as "." stores 0.
            zero_target_ = true;
            return;
        }
        saved_kind_ = kind;
    }
    return;

inf_nan:
    // "Inf", "Infinity", "NaN" and "NaN(alphanumerics)" in any case.
    if (c == 'i' || c == 'I') {
        c = next_char();
        if (to_lower(c) != 'n') goto bad;
        c = next_char();
        if (to_lower(c) != 'f') goto bad;
        c = next_char();
        // After "inf", either a separator follows, or "inity" must follow letter for letter.
        if (!is_separator(c) && c != kEof) {
            for (char want : {'i', 'n', 'i', 't', 'y'}) {
                if (to_lower(c) != want) goto bad;
                c = next_char();
            }
        }
        is_inf = true;
    } else {
        c = next_char();
        if (to_lower(c) != 'a') goto bad;
        c = next_char();
        if (to_lower(c) != 'n') goto bad;
        c = next_char();
        if (c == '(') {
            // Anything but a separator up to the closing parenthesis.
            for (c = next_char(); c != ')'; c = next_char()) {
                if (is_separator(c) || c == kEof) goto bad;
            }
            c = next_char();
        }
    }
    if (!is_separator(c) && c != kEof) goto bad;
    unget_char(c);
    eat_separator();
    free_line();
    {
        // Only a '-' sign was stored in `s`, so "-Inf" gives negative infinity.
        const bool negative = s.negative();
        if (kind == Kind::real4) {
            saved_real4_ = is_inf ? std::numeric_limits<float>::infinity()
                                  : std::numeric_limits<float>::quiet_NaN();
            if (negative) saved_real4_ = -saved_real4_;
        } else {
            saved_real8_ = is_inf ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
            if (negative) saved_real8_ = -saved_real8_;
        }
        saved_kind_ = kind;
    }
    return;

bad:
    bad_value(c);
}

// A repeat count "r*" before a logical value.  Returns false on failure.
bool ListReader::parse_repeat() {
    // Without leading digits there is no count, and the character is put back.
    int c = next_char();
    if (c == kEof) {
        bad_value(c);
        return false;
    }
    if (!is_digit(c)) {
        unget_char(c);
        return true;
    }
    unsigned long long repeat = static_cast<unsigned>(c - '0');
    for (;;) {
        c = next_char();
        if (is_digit(c)) {
            // The count is checked at every digit, so the accumulation stays far below overflow.
            repeat = 10 * repeat + static_cast<unsigned>(c - '0');
            if (repeat > kMaxRepeat) {
                fail(kStatusBadValue);
                return false;
            }
        } else if (c == '*') {
            if (repeat == 0) {
                fail(kStatusBadValue);
                return false;
            }
            repeat_count_ = static_cast<long>(repeat);
            return true;
        } else {
            // Digits without a '*' are not a logical value, so "1" is a bad value.
            bad_value(c);
            return false;
        }
    }
}

void ListReader::read_logical() {
    if (!parse_repeat()) return;

    bool value = false;
    int c = to_lower(next_char());
    // The lowercased characters are recorded so they can be handed back if the text turns out to
    // be a name.
    push_back_char(c);
    switch (c) {
    case 't':
    case 'f':
        value = (c == 't');
        c = next_char();
        push_back_char(c);
        if (!is_separator(c) && c != kEof) {
            // More text after the letter: up to 63 characters to a separator,
            // which is taken as part of the value.  An "=" among them makes
            // the library take the text for a name: this item stays null and
            // the characters so far go back to the next item.
            for (int i = 0; i < 63; ++i) {
                c = next_char();
                if (is_separator(c)) {
                    // A value such as "Tabc," gives true. The separator found here is consumed
                    // without `eat_separator`.
                    saved_logical_ = value;
                    saved_kind_ = Kind::logical;
                    free_line();
                    return;
                }
                push_back_char(c);
                if (c == '=') {
                    // Nothing is assigned. The next `next_char` calls replay the recorded
                    // characters, starting with the first letter.
                    back_replay_ = true;
                    back_pos_ = 0;
                    return;
                }
            }
            // 63 characters with neither a separator nor an '=' give a bad value.
            bad_value(c);
            free_line();
            return;
        }
        // The separator is put back, and the skip loop below stops on it at once.
        unget_char(c);
        break;
    case '.':
        c = to_lower(next_char());
        if (c != 't' && c != 'f') {
            bad_value(c);
            free_line();
            return;
        }
        value = (c == 't');
        break;
    ZEPHRA_CASE_SEPARATORS:
        unget_char(c);  // null value
        eat_separator();
        return;
    default:
        bad_value(c);
        free_line();
        return;
    }

    saved_kind_ = Kind::logical;
    saved_logical_ = value;
    // Letters after the value (".TRUE.", ".Tabc") are skipped.
    do {
        c = next_char();
    } while (c != kEof && !is_separator(c));
    unget_char(c);
    eat_separator();
    free_line();
}

void ListReader::read_character() {
    std::string& s = saved_text_;
    s.clear();
    // A blank is the "no quote" marker. With it, an unquoted text ends at a separator, and quote
    // characters inside it are kept.
    int quote = ' ';  // blank: no quote
    int c = next_char();
    switch (c) {
    case kEof:
        bad_value(c);
        return;
    ZEPHRA_CASE_DIGITS:
        s.push_back(static_cast<char>(c));
        break;
    ZEPHRA_CASE_SEPARATORS:
        unget_char(c);  // null value
        eat_separator();
        return;
    case '"':
    case '\'':
        quote = c;
        goto get_string;
    default:
        s.push_back(static_cast<char>(c));
        goto get_string;
    }

    // Leading digits may be a repeat count.
    for (;;) {
        c = next_char();
        if (c == kEof) {
            bad_value(c);
            return;
        }
        if (is_digit(c)) {
            s.push_back(static_cast<char>(c));
        } else if (is_separator(c)) {
            // The text was all digits, for example "42", which is kept as the text "42".
            unget_char(c);
            goto done;  // the text was only digits
        } else if (c == '*') {
            break;
        } else {
            // A non-digit ends any count, so "4a" is read as the text "4a".
            s.push_back(static_cast<char>(c));
            goto get_string;
        }
    }
    {
        Digits d;
        for (char ch : s) d.push(ch);
        if (!set_repeat(d.value, d.big)) return;
    }
    s.clear();
    c = next_char();
    if (c == kEof) {
        bad_value(c);
        return;
    }
    switch (c) {
    ZEPHRA_CASE_SEPARATORS:
        unget_char(c);  // r null values
        eat_separator();
        return;
    case '"':
    case '\'':
        quote = c;
        break;
    default:
        s.push_back(static_cast<char>(c));
        break;
    }

get_string:
    for (;;) {
        c = next_char();
        if (c == kEof) goto done_eof;
        switch (c) {
        case '"':
        case '\'':
            // The other kind of quote is ordinary text, for example "it's" inside double quotes.
            if (c != quote) {
                s.push_back(static_cast<char>(c));
                break;
            }
            // A doubled quote is one quote; a single one ends the text.
            c = next_char();
            if (c == kEof) goto done_eof;
            // A doubled quote inside the text gives one quote, for example 'it''s' gives it's.
            if (c == quote) {
                s.push_back(static_cast<char>(quote));
                break;
            }
            // The character after the closing quote is put back, then read again at `done` to
            // check that a separator follows it.
            unget_char(c);
            goto done;
        ZEPHRA_CASE_SEPARATORS:
            if (quote == ' ') {
                unget_char(c);
                goto done;
            }
            // A quoted text keeps blanks, commas and slashes, but drops line-end characters.
            if (c != '\n' && c != '\r') s.push_back(static_cast<char>(c));
            break;
        default:
            s.push_back(static_cast<char>(c));
            break;
        }
    }

done:
    // `done_eof` skips this read, because there `c` already holds `kEof`.
    c = next_char();
done_eof:
    // The text must be followed by a separator.
    if (is_separator(c) || c == kEof) {
        unget_char(c);
        eat_separator();
        saved_kind_ = Kind::character;
    } else {
        // Example: 'ab'c is a bad value, since a letter follows the closing quote.
        fail(kStatusBadValue);
    }
    free_line();
}

#undef ZEPHRA_CASE_SEPARATORS
#undef ZEPHRA_CASE_DIGITS

// ---------------------------------------------------------------------------
// Typed reads

template <class T>
int ListReader::read_number(T& v, Kind kind) {
    // The item frame decides the path: `parse` reads a new value and assigns it, `assign` reuses a
    // repeated value, and `done` leaves the variable untouched.
    Step step = begin_item(kind);
    if (step == Step::parse) {
        switch (kind) {
        case Kind::int4:
        case Kind::int8:
            read_integer(kind);
            break;
        case Kind::real4:
        case Kind::real8:
            read_real(kind);
            if (zero_target_) v = T{};
            break;
        case Kind::logical:
            read_logical();
            break;
        default:
            break;
        }
        // On failure the function returns before assigning and before `end_item`.
        if (status_ != 0) return status_;
        step = Step::assign;
    }
    if (step == Step::assign) {
        // A null value leaves `saved_kind_` unmatched, so the variable keeps its value.
        if (saved_kind_ == kind) {
            if constexpr (std::is_same_v<T, bool>)
                v = saved_logical_;
            else if constexpr (std::is_same_v<T, float>)
                v = saved_real4_;
            else if constexpr (std::is_same_v<T, double>)
                v = saved_real8_;
            else
                v = static_cast<T>(saved_int_);
        }
        end_item();
    }
    return status_;
}

int ListReader::read(int& v) { return read_number(v, Kind::int4); }
int ListReader::read(long long& v) { return read_number(v, Kind::int8); }
int ListReader::read(double& v) {
    read_number(v, Kind::real8);
    // In the finite mode, Inf and NaN are rejected after assignment, so `v` already holds them
    // when the status is set.
    if (status_ == 0 && reals_ == RealValues::finite && !std::isfinite(v)) fail(kStatusBadValue);
    return status_;
}
int ListReader::read(float& v) {
    read_number(v, Kind::real4);
    if (status_ == 0 && reals_ == RealValues::finite && !std::isfinite(v)) fail(kStatusBadValue);
    return status_;
}
int ListReader::read(bool& v) { return read_number(v, Kind::logical); }

int ListReader::read_text(std::string& v, std::size_t len, bool fixed) {
    Step step = begin_item(Kind::character);
    if (step == Step::parse) {
        read_character();
        if (status_ != 0) return status_;
        step = Step::assign;
    }
    if (step == Step::assign) {
        if (saved_kind_ == Kind::character) {
            // A fixed length pads with blanks or cuts the text. For example, "abc" gives "abc  "
            // for length 5 and "ab" for length 2.
            if (fixed) {
                v.assign(saved_text_, 0, std::min(len, saved_text_.size()));
                v.resize(len, ' ');
            } else {
                v = saved_text_;
            }
        }
        end_item();
    }
    return status_;
}

int ListReader::read(std::string& v) { return read_text(v, 0, false); }
int ListReader::read(std::string& v, std::size_t len) { return read_text(v, len, true); }

}  // namespace zephra::fio
