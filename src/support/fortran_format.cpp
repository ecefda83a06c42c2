// Fortran-style formatted and list-directed writing (see fortran_format.hpp).
//
// A format is parsed once into a flat list of nodes (groups hold the index
// past their end) and cached per thread.  Writing walks the nodes, turning
// each data edit descriptor and item into a field, and places the field in
// the current record at the position left by the last write and the pending
// X/T movements, as gfortran does (pending movements that no write follows
// leave no trailing blanks).
//
// Digits come from std::to_chars with an explicit precision, which rounds
// the exact binary value to nearest with ties to even: the rule gfortran
// inherits from the C library.
#include "support/fortran_format.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace zephra::fio {
namespace {

// ---------------------------------------------------------------------------
// Parsed format

enum class Op : unsigned char {
    I, F, E, D, ES, EN, G, A, L,           // data edit descriptors
    X, T, TL, TR, Lit, Slash, Colon,       // control and literal
    P, SP, SS, S, Blank,                   // modes (Blank: BN/BZ, no effect on output)
    Group                                  // repeated group; `end` is one past its last node
};

struct Node {
    Op op;
    int repeat = 1;
    int w = -1;  // width; -1 absent.  For P the scale factor, for X/T/TL/TR the count.
    int d = -1;  // decimals, or the minimum digits m of Iw.m; -1 absent
    int e = -1;  // exponent digits of Ew.dEe / Gw.dEe; -1 absent
    int lit_off = 0;
    int lit_len = 0;
    std::size_t end = 0;
};

struct Parsed {
    std::string text;  // the format as given, for messages
    std::vector<Node> nodes;
    std::string lits;
    std::size_t reversion = 0;  // where format reversion restarts
};

[[noreturn]] void format_error(std::string_view fmt, const std::string& what) {
    throw std::logic_error("Fortran format \"" + std::string(fmt) + "\": " + what);
}

class Parser {
public:
    explicit Parser(std::string_view fmt) : fmt_(fmt) {}

    std::unique_ptr<Parsed> run() {
        auto p = std::make_unique<Parsed>();
        p->text = std::string(fmt_);
        out_ = p.get();
        skip_blanks();
        if (pos_ >= fmt_.size() || fmt_[pos_] != '(') fail("must start with '('");
        ++pos_;
        parse_list();  // consumes the closing ')'
        skip_blanks();
        if (pos_ != fmt_.size()) fail("text after the closing ')'");
        // Reversion goes back to the last group closed at the top level, with
        // its repeat count, or to the start when there is none.
        std::size_t i = 0;
        while (i < p->nodes.size()) {
            if (p->nodes[i].op == Op::Group) {
                p->reversion = i;
                i = p->nodes[i].end;
            } else {
                ++i;
            }
        }
        return p;
    }

private:
    std::string_view fmt_;
    std::size_t pos_ = 0;
    Parsed* out_ = nullptr;

    [[noreturn]] void fail(const std::string& what) {
        format_error(fmt_, what + " (at column " + std::to_string(pos_ + 1) + ")");
    }

    void skip_blanks() {
        while (pos_ < fmt_.size() && (fmt_[pos_] == ' ' || fmt_[pos_] == '\t')) ++pos_;
    }
    char peek() {
        skip_blanks();
        if (pos_ >= fmt_.size()) return '\0';
        char c = fmt_[pos_];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Unsigned integer (blanks inside are ignored, as Fortran does); -1 when none.
    int number() {
        if (!digit(peek())) return -1;
        long v = 0;
        while (digit(peek())) {
            v = v * 10 + (fmt_[pos_] - '0');
            if (v > 1000000) fail("number too large");
            ++pos_;
        }
        return static_cast<int>(v);
    }
    int required_number(const char* what) {
        int v = number();
        if (v < 0) fail(std::string("missing ") + what);
        return v;
    }

    void add(Node n) { out_->nodes.push_back(n); }

    void literal(char quote) {
        ++pos_;  // opening quote
        Node n{Op::Lit};
        n.lit_off = static_cast<int>(out_->lits.size());
        for (;;) {
            if (pos_ >= fmt_.size()) fail("unterminated literal");
            char c = fmt_[pos_++];
            if (c == quote) {
                if (pos_ < fmt_.size() && fmt_[pos_] == quote) {
                    out_->lits.push_back(quote);
                    ++pos_;
                    continue;
                }
                break;
            }
            out_->lits.push_back(c);
        }
        n.lit_len = static_cast<int>(out_->lits.size()) - n.lit_off;
        add(n);
    }

    // Parses items up to and including the ')' that closes the current list.
    void parse_list() {
        for (;;) {
            char c = peek();
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == ')') {
                ++pos_;
                return;
            }
            if (c == '\0') fail("missing ')'");
            if (c == '\'' || c == '"') {
                literal(c);
                continue;
            }
            if (c == ':') {
                ++pos_;
                add(Node{Op::Colon});
                continue;
            }
            bool negative = false;
            bool has_sign = false;
            if (c == '-' || c == '+') {
                negative = c == '-';
                has_sign = true;
                ++pos_;
                c = peek();
            }
            int count = number();
            if (has_sign && count < 0) fail("sign without a number");
            c = peek();
            if (c == 'P') {
                if (count < 0) fail("P needs a scale factor");
                ++pos_;
                Node n{Op::P};
                n.w = negative ? -count : count;
                add(n);
                continue;
            }
            if (has_sign) fail("a signed number must be a scale factor");
            if (count == 0) fail("a repeat count must be positive");
            const int repeat = count < 0 ? 1 : count;
            if (c == '(') {
                ++pos_;
                std::size_t at = out_->nodes.size();
                Node g{Op::Group};
                g.repeat = repeat;
                add(g);
                parse_list();
                out_->nodes[at].end = out_->nodes.size();
                continue;
            }
            if (c == '/') {
                ++pos_;
                Node n{Op::Slash};
                n.repeat = repeat;
                add(n);
                continue;
            }
            if (c == 'X') {
                ++pos_;
                Node n{Op::X};
                n.w = repeat;
                add(n);
                continue;
            }
            if (c == '\'' || c == '"') fail("a literal takes no repeat count");
            descriptor(count, repeat);
        }
    }

    void descriptor(int count, int repeat) {
        char c = peek();
        ++pos_;
        char c2 = peek();
        auto no_count = [&] {
            if (count >= 0) fail("this edit descriptor takes no repeat count");
        };
        Node n{Op::I};
        n.repeat = repeat;
        switch (c) {
        case 'I':
            n.op = Op::I;
            n.w = required_number("width");
            if (peek() == '.') {
                ++pos_;
                n.d = required_number("minimum digits");
                if (n.w > 0 && n.d > n.w) fail("minimum digits exceed the width");
            }
            break;
        case 'F':
        case 'D':
        case 'E':
        case 'G':
            if (c == 'E' && (c2 == 'S' || c2 == 'N')) {
                ++pos_;
                n.op = c2 == 'S' ? Op::ES : Op::EN;
            } else {
                n.op = c == 'F' ? Op::F : c == 'D' ? Op::D : c == 'E' ? Op::E : Op::G;
            }
            n.w = required_number("width");
            if (peek() == '.') {
                ++pos_;
                n.d = required_number("decimals");
            } else if (n.op != Op::G) {
                fail("missing decimals");
            }
            if (n.op != Op::F && n.d >= 0 && peek() == 'E') {
                std::size_t save = pos_;
                ++pos_;
                if (digit(peek())) {
                    n.e = required_number("exponent digits");
                    if (n.e == 0) fail("zero exponent width");
                } else {
                    pos_ = save;
                }
            }
            break;
        case 'A':
            n.op = Op::A;
            n.w = number();
            if (n.w == 0) fail("zero width with A");
            break;
        case 'L':
            n.op = Op::L;
            n.w = required_number("width");
            break;
        case 'T':
            no_count();
            if (c2 == 'L' || c2 == 'R') {
                ++pos_;
                n.op = c2 == 'L' ? Op::TL : Op::TR;
            } else {
                n.op = Op::T;
            }
            n.w = required_number("tab position");
            if (n.op == Op::T && n.w < 1) fail("T needs a position of 1 or more");
            n.repeat = 1;
            break;
        case 'S':
            no_count();
            if (c2 == 'P' || c2 == 'S') {
                ++pos_;
                n.op = c2 == 'P' ? Op::SP : Op::SS;
            } else {
                n.op = Op::S;
            }
            n.repeat = 1;
            break;
        case 'B':
            no_count();
            if (c2 != 'N' && c2 != 'Z') fail("unsupported edit descriptor B");
            ++pos_;
            n.op = Op::Blank;
            n.repeat = 1;
            break;
        default:
            --pos_;
            fail(std::string("unknown or unsupported edit descriptor '") + fmt_[pos_] + "'");
        }
        add(n);
    }
};

// Formats are few and reused all the time: keep them per thread, keyed by text.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const Parsed& parsed_format(std::string_view fmt) {
    thread_local std::unordered_map<std::string, std::unique_ptr<Parsed>, StringHash, std::equal_to<>> cache;
    thread_local const Parsed* last = nullptr;
    if (last != nullptr && last->text == fmt) return *last;
    auto it = cache.find(fmt);
    if (it == cache.end()) {
        auto p = Parser(fmt).run();
        last = nullptr;
        if (cache.size() >= 1024) cache.clear();  // a run uses far fewer; this only bounds memory
        it = cache.emplace(std::string(fmt), std::move(p)).first;
    }
    last = it->second.get();
    return *last;
}

// ---------------------------------------------------------------------------
// Fields

void stars(std::string& f, int w) { f.append(static_cast<std::size_t>(std::max(w, 1)), '*'); }

// Appends n (<= 0: none) copies of c.  Fields pad with a few blanks or
// zeros, often none: this keeps those appends cheap.
inline void fill(std::string& f, int n, char c) {
    static constexpr char blanks[] = "                                ";
    static constexpr char zeros[] = "00000000000000000000000000000000";
    if (n <= 0) return;
    if (n < int(sizeof blanks) && (c == ' ' || c == '0'))
        f.append(c == ' ' ? blanks : zeros, static_cast<std::size_t>(n));
    else
        f.append(static_cast<std::size_t>(n), c);
}

// Lengthens f by n characters and returns where they start, for a field
// to be written in place.
inline char* grow(std::string& f, std::size_t n) {
    const std::size_t at = f.size();
    f.resize(at + n);
    return f.data() + at;
}

// Buffer for digit strings: on the stack unless a huge precision asks for more.
class DigitBuffer {
public:
    explicit DigitBuffer(std::size_t need) {
        if (need > sizeof(local_)) {
            heap_.resize(need);
            ptr_ = heap_.data();
            size_ = need;
        }
    }
    char* begin() { return ptr_; }
    char* end() { return ptr_ + size_; }

private:
    char local_[800];
    std::vector<char> heap_;
    char* ptr_ = local_;
    std::size_t size_ = sizeof(local_);
};

// Inf and NaN in a field of w (0: minimal), as gfortran writes them.
void infnan_field(std::string& f, double x, int w, bool plus) {
    if (std::isnan(x)) {
        if (w == 0) w = 3;
        if (w < 3) return stars(f, w);
        fill(f, w - 3, ' ');
        f += "NaN";
        return;
    }
    const bool neg = std::signbit(x);
    const bool sign = neg || plus;
    if (w == 0) w = sign ? 4 : 3;
    if (w < 3 || (sign && w < 4)) return stars(f, w);
    std::string_view body = (w >= (sign ? 9 : 8)) ? "Infinity" : "Inf";
    const int len = static_cast<int>(body.size()) + (sign ? 1 : 0);
    fill(f, w - len, ' ');
    if (sign) f += neg ? '-' : '+';
    f += body;
}

// Decimal digits of ax (finite, >= 0) rounded to nd significant digits:
// writes them to `digits` and returns the exponent of the first one
// (ax ~ d1.d2d3... * 10**exp).  ax == 0 gives zeros and exponent 0.
// ax * 10**p (ax >= 0, 0 <= p <= 22) rounded to an integer, to nearest
// with ties to even, as the exact product rounds: 10**p is exact and so is
// the product's rounding error (a fused multiply-add), which tells on which
// side of a half the exact product lies.  Also tells whether the exact
// product is below `low` or at or above `high` (both exact doubles); false
// when the product reaches 2**52.
struct Scaled {
    std::uint64_t n = 0;
    bool below_low = false;
    bool above_high = false;
};

bool scaled_integer(double ax, int p, double low, double high, Scaled& out) {
    static constexpr double pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (p < 0 || p > 22) return false;
    const double P = pow10[p];
    const double y = ax * P;
    if (!(y < 4503599627370496.0)) return false;  // 2**52: the fraction of y is exact
    const double r = std::fma(ax, P, -y);         // ax * P == y + r exactly
    out.below_low = y < low || (y == low && r < 0.0);
    out.above_high = y > high || (y == high && r >= 0.0);
    const double fl = static_cast<double>(static_cast<std::uint64_t>(y));  // floor: 0 <= y < 2**52
    const double a = y - fl;  // fraction of y, exact
    bool up = false;
    if (a >= 0.25) {
        const double diff = a - 0.5;  // exact (Sterbenz)
        if (diff > -r) up = true;
        else if (diff == -r) up = static_cast<std::uint64_t>(fl) % 2 == 1;
    }
    out.n = static_cast<std::uint64_t>(fl) + (up ? 1 : 0);
    return true;
}

// The shortest decimal form of ax (finite, > 0) that reads back as ax: its
// digits (at most 17, to `s`) and the exponent of the first one.
int shortest_digits(double ax, char* s, int& n) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
    const char* p = buf;
    n = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') s[n++] = *p;
    int exp = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exp);
    return exp;
}

// Rounds the shortest form (n digits in s, exponent exp of the first) to
// its first `keep` digits, as the exact binary value rounds: no decimal
// rounding boundary lies strictly between the value and its shortest form
// (a boundary there would be a shorter or a closer form), so the shortest
// form's digits decide, except when they are exactly a tie (the last digit
// a 5 just past the kept ones) or more digits are kept than a double
// carries exactly (the value must be normal: a subnormal carries fewer).
// Returns the number of digits kept in s (keep, or 1 when
// a carry made a digit out of none; a carry raises exp), 0 when the value
// rounds to zero, or -1 when the exact value must decide.
int round_shortest(char* s, int n, int keep, int& exp) {
    if (keep > 15) return -1;
    if (keep < 0) return 0;  // below half a unit of the kept place
    if (n <= keep) {
        std::fill(s + n, s + keep, '0');
        return keep;
    }
    const char next = s[keep];
    bool up;
    if (next != '5') up = next > '5';
    else if (n > keep + 1) up = true;
    else return -1;
    if (!up) return keep;
    int i = keep - 1;
    while (i >= 0 && s[i] == '9') s[i--] = '0';
    if (i >= 0) {
        ++s[i];
        return keep;
    }
    // 9.99 -> 10.0: a 1 and zeros, one place up (s holds keep + 1 digits,
    // for a caller that keeps a fixed number of decimals).
    s[keep] = '0';
    s[0] = '1';
    ++exp;
    return std::max(keep, 1);
}

// The nd decimal digits of n (below 10**nd), leading zeros included, to out.
void write_digits(std::uint64_t n, int nd, char* out) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int i = nd;
    while (i >= 2) {
        const unsigned k = static_cast<unsigned>(n % 100) * 2;
        n /= 100;
        out[--i] = pairs[k + 1];
        out[--i] = pairs[k];
    }
    if (i == 1) out[0] = static_cast<char>('0' + n % 10);
}

int significant_digits(double ax, int nd, std::string& digits) {
    if (ax == 0.0) {
        digits.assign(static_cast<std::size_t>(nd), '0');
        return 0;
    }
    if (nd <= 15 && ax >= std::numeric_limits<double>::min()) {
        // The value scaled to nd digits before the point, rounded exactly.
        static constexpr double pow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // Binary exponent of the normal ax (frexp's: ax = f * 2**e2, f in
        // [0.5, 1)), and from it the decimal one, within one.
        const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(ax) >> 52) & 0x7FF) - 1022;
        int e10 = ((e2 - 1) * 78913) >> 18;  // floor((e2 - 1) * log10(2))
        Scaled sc;
        for (int tries = 0; tries < 3; ++tries) {
            if (!scaled_integer(ax, nd - 1 - e10, pow10[nd - 1], pow10[nd], sc)) break;
            if (sc.below_low) {
                --e10;
            } else if (sc.above_high) {
                ++e10;
            } else {
                std::uint64_t n = sc.n;
                if (n == static_cast<std::uint64_t>(pow10[nd])) {  // 9.99 -> 10.0
                    n /= 10;
                    ++e10;
                }
                digits.resize(static_cast<std::size_t>(nd));
                write_digits(n, nd, digits.data());
                return e10;
            }
        }
        // From the shortest form: a small fraction of the cost of exact
        // digits at a given precision.
        digits.clear();
        char s[24];
        int n = 0;
        int exp = shortest_digits(ax, s, n);
        if (round_shortest(s, n, nd, exp) == nd) {
            digits.assign(s, static_cast<std::size_t>(nd));
            return exp;
        }
    }
    digits.clear();
    DigitBuffer buf(static_cast<std::size_t>(nd) + 16);
    auto r = std::to_chars(buf.begin(), buf.end(), ax, std::chars_format::scientific, nd - 1);
    const char* p = buf.begin();
    const char* end = r.ptr;
    const char* epos = std::find(p, end, 'e');
    for (const char* q = p; q < epos; ++q)
        if (*q != '.') digits += *q;
    int exp = 0;
    std::from_chars(epos + (epos[1] == '+' ? 2 : 1), end, exp);
    return exp;
}

// Integer digits of ax rounded to a multiple of 10**q (q > 0), divided by
// 10**q: exact, from the full decimal expansion (only for F editing with a
// large negative scale factor).
std::string round_to_power(double ax, int q) {
    DigitBuffer buf(1500);
    auto r = std::to_chars(buf.begin(), buf.end(), ax, std::chars_format::fixed, 1100);
    std::string_view all(buf.begin(), static_cast<std::size_t>(r.ptr - buf.begin()));
    const std::size_t dot = all.find('.');
    std::string ip(all.substr(0, dot));
    std::string_view frac = all.substr(dot + 1);
    if (ip.size() < static_cast<std::size_t>(q) + 1)
        ip.insert(0, static_cast<std::size_t>(q) + 1 - ip.size(), '0');
    std::string head = ip.substr(0, ip.size() - static_cast<std::size_t>(q));
    std::string_view rest = std::string_view(ip).substr(head.size());
    bool up;
    if (rest[0] != '5') {
        up = rest[0] > '5';
    } else {
        const bool more = rest.substr(1).find_first_not_of('0') != std::string_view::npos ||
                          frac.find_first_not_of('0') != std::string_view::npos;
        up = more || ((head.back() - '0') % 2 == 1);
    }
    if (up) {
        int i = static_cast<int>(head.size()) - 1;
        while (i >= 0 && head[static_cast<std::size_t>(i)] == '9') head[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) head.insert(0, 1, '1');
        else ++head[static_cast<std::size_t>(i)];
    }
    return head;
}

bool f_layout(std::string& f, bool neg, std::string_view ip, std::string_view fp, int w, int d,
              bool plus, bool force_zero, int trail = 0);

// Fw.d of a finite x with scale factor k.  w == 0 gives the minimal field.
// `force_zero` keeps the "0" before the point of a value below 1 even in a
// minimal field (the F form of G0.d).
void f_field(std::string& f, double x, int w, int d, int k, bool plus, bool force_zero = false) {
    const bool neg = std::signbit(x);
    const double ax = std::fabs(x);
    std::string_view ip;  // integer digits, no leading zeros ("0" when none)
    std::string_view fp;  // exactly d fraction digits
    std::string tmp;
    const int prec = d + k;
    DigitBuffer buf(static_cast<std::size_t>(std::max(prec, 0)) + 340);
    char s[24];
    bool done = false;
    Scaled sc;
    if (k == 0 && scaled_integer(ax, d, 0.0, 0.0, sc)) {
        // The value times 10**d rounded exactly: its integer digits and d
        // decimals.
        char num[24];
        const auto r = std::to_chars(num, num + sizeof num, sc.n);
        const int len = static_cast<int>(r.ptr - num);
        if (len > d) {
            std::copy(num, r.ptr, s);
            ip = std::string_view(s, static_cast<std::size_t>(len - d));
            fp = std::string_view(s + (len - d), static_cast<std::size_t>(d));
        } else {
            ip = "0";
            std::fill_n(buf.begin(), d - len, '0');
            std::copy(num, r.ptr, buf.begin() + (d - len));
            fp = std::string_view(buf.begin(), static_cast<std::size_t>(d));
        }
        done = true;
    } else if (k == 0 && ax >= std::numeric_limits<double>::min()) {
        // From the shortest form when it decides the rounding (see
        // round_shortest): the digits up to d decimals.
        int n = 0;
        int exp = shortest_digits(ax, s, n);
        const int kept = round_shortest(s, n, exp + 1 + d, exp);
        if (kept >= 0) {
            const int cnt = kept == 0 ? 0 : exp + 1 + d;  // one more after a carry
            const int int_digits = exp + 1;
            if (cnt == 0) {
                ip = "0";
                std::fill_n(buf.begin(), d, '0');
            } else if (int_digits > 0) {
                ip = std::string_view(s, static_cast<std::size_t>(int_digits));
                std::copy(s + int_digits, s + cnt, buf.begin());
            } else {
                ip = "0";
                std::fill_n(buf.begin(), -int_digits, '0');
                std::copy(s, s + cnt, buf.begin() - int_digits);
            }
            fp = std::string_view(buf.begin(), static_cast<std::size_t>(d));
            done = true;
        }
    }
    if (done) {
    } else if (k == 0) {
        auto r = std::to_chars(buf.begin(), buf.end(), ax, std::chars_format::fixed, d);
        std::string_view s(buf.begin(), static_cast<std::size_t>(r.ptr - buf.begin()));
        const std::size_t dot = s.find('.');
        ip = s.substr(0, dot);
        fp = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    } else {
        // The digits of x * 10**k at d decimals are those of x at d + k
        // decimals, with the point moved.
        if (prec >= 0) {
            auto r = std::to_chars(buf.begin(), buf.end(), ax, std::chars_format::fixed, prec);
            for (char* p = buf.begin(); p < r.ptr; ++p)
                if (*p != '.') tmp += *p;
        } else {
            tmp = round_to_power(ax, -prec);
        }
        const std::size_t nz = std::min(tmp.find_first_not_of('0'), tmp.size());
        tmp.erase(0, nz);
        if (tmp.size() < static_cast<std::size_t>(d) + 1) tmp.insert(0, static_cast<std::size_t>(d) + 1 - tmp.size(), '0');
        ip = std::string_view(tmp).substr(0, tmp.size() - static_cast<std::size_t>(d));
        fp = std::string_view(tmp).substr(ip.size());
    }
    if (!f_layout(f, neg, ip, fp, w, d, plus, force_zero)) stars(f, w);
}

// The Fw.d field of a value whose integer digits (no leading zeros, "0"
// when none) and d fraction digits are given.
// Writes nothing and returns false when the field does not fit in w
// columns; `trail` blanks follow the field.
bool f_layout(std::string& f, bool neg, std::string_view ip, std::string_view fp, int w, int d,
              bool plus, bool force_zero, int trail) {
    const bool zero_int = ip == "0";
    const bool sign = neg || plus;
    // "0" before the point is optional for a value below 1, except with no
    // decimals where it is the only digit.
    const bool zero_required = zero_int && (d == 0 || force_zero);
    const int body = (sign ? 1 : 0) + (zero_int ? (zero_required ? 1 : 0) : static_cast<int>(ip.size())) + 1 + d;
    bool lead_zero = zero_required;
    int pad = 0;
    if (w > 0) {
        if (body > w) return false;
        if (zero_int && !zero_required && body < w) lead_zero = true;
        pad = w - body - ((lead_zero && !zero_required) ? 1 : 0);
    }
    // The field grows the string once and is written in place.
    char* p = grow(f, static_cast<std::size_t>(pad) + (sign ? 1 : 0) +
                          (!zero_int ? ip.size() : lead_zero ? 1 : 0) + 1 + fp.size() +
                          static_cast<std::size_t>(trail));
    p = std::fill_n(p, pad, ' ');
    if (sign) *p++ = neg ? '-' : '+';
    if (!zero_int) p = std::copy(ip.begin(), ip.end(), p);
    else if (lead_zero) *p++ = '0';
    *p++ = '.';
    p = std::copy(fp.begin(), fp.end(), p);
    std::fill_n(p, trail, ' ');
    return true;
}

enum class EKind { E, D, ES, EN };

// Ew.d[Ee], Dw.d, ESw.d[Ee], ENw.d[Ee] of a finite x with scale factor k
// (which only E and D use).  e < 0: exponent digits not given.
void e_field(std::string& f, double x, int w, int d, int e, int k, EKind kind, bool plus,
             std::string_view fmt) {
    const bool neg = std::signbit(x);
    const double ax = std::fabs(x);
    thread_local std::string digits;
    int nd;  // significant digits
    if (kind == EKind::E || kind == EKind::D) {
        if (k > 0 ? k > d + 1 : d + k < 1)
            format_error(fmt, "scale factor " + std::to_string(k) + "P out of range for E/D editing with " +
                                  std::to_string(d) + " decimals");
        nd = k > 0 ? d + 1 : d + k;
    } else {
        nd = d + 1;
    }
    // EN takes its digit count from the exponent: start from the unrounded one.
    int exp10 = significant_digits(ax, kind == EKind::EN ? 17 : nd, digits);
    int before;  // digits before the point
    int shown_exp;
    int zeros_after_point = 0;
    const bool zero = ax == 0.0;
    switch (kind) {
    case EKind::E:
    case EKind::D:
        if (k > 0) {
            before = k;
        } else {
            before = 0;
            zeros_after_point = -k;
        }
        shown_exp = zero ? 0 : exp10 + 1 - k;
        break;
    case EKind::ES:
        before = 1;
        shown_exp = exp10;
        break;
    case EKind::EN:
    default: {
        // One to three digits before the point, the count taken from the
        // unrounded exponent.  A carry of the rounding (99.9996 -> 100.000)
        // adds a digit before the point, or moves 999.96 to 1.0E+03; the
        // digits after the leading 1 are then zeros.
        int m = ((exp10 % 3) + 3) % 3;
        if (zero) {
            digits.assign(static_cast<std::size_t>(nd), '0');
        } else {
            nd = d + 1 + m;
            const int e2 = significant_digits(ax, nd, digits);
            if (e2 != exp10) {
                exp10 = e2;
                m = ((exp10 % 3) + 3) % 3;
                nd = d + 1 + m;
                digits.resize(static_cast<std::size_t>(nd), '0');
            }
        }
        before = 1 + m;
        shown_exp = zero ? 0 : exp10 - m;
        break;
    }
    }

    // Exponent part.
    char expbuf[24];
    int explen = 0;
    const int aexp = std::abs(shown_exp);
    const char letter = kind == EKind::D ? 'D' : 'E';
    if (w == 0 && e < 0 && shown_exp == 0) {
        explen = 0;  // a minimal field leaves out an exponent of zero, as gfortran does
    } else if (e > 0) {
        // A double's exponent has at most three digits.
        if ((e == 1 && aexp > 9) || (e == 2 && aexp > 99) || (e == 3 && aexp > 999)) return stars(f, w);
        if (e > 12) format_error(fmt, "too many exponent digits");
        expbuf[explen++] = letter;
        expbuf[explen++] = shown_exp < 0 ? '-' : '+';
        char num[16];
        auto r = std::to_chars(num, num + sizeof num, aexp);
        const int nlen = static_cast<int>(r.ptr - num);
        for (int i = nlen; i < e; ++i) expbuf[explen++] = '0';
        for (int i = 0; i < nlen; ++i) expbuf[explen++] = num[i];
    } else if (w == 0) {
        expbuf[explen++] = letter;
        expbuf[explen++] = shown_exp < 0 ? '-' : '+';
        auto r = std::to_chars(expbuf + explen, expbuf + sizeof expbuf, aexp);
        explen = static_cast<int>(r.ptr - expbuf);
    } else if (aexp <= 99) {
        expbuf[explen++] = letter;
        expbuf[explen++] = shown_exp < 0 ? '-' : '+';
        expbuf[explen++] = static_cast<char>('0' + aexp / 10);
        expbuf[explen++] = static_cast<char>('0' + aexp % 10);
    } else if (aexp <= 999) {
        expbuf[explen++] = shown_exp < 0 ? '-' : '+';
        expbuf[explen++] = static_cast<char>('0' + aexp / 100);
        expbuf[explen++] = static_cast<char>('0' + aexp / 10 % 10);
        expbuf[explen++] = static_cast<char>('0' + aexp % 10);
    } else {
        return stars(f, w);
    }

    const bool sign = neg || plus;
    const int frac = static_cast<int>(nd) - before + zeros_after_point;  // digits after the point
    const int body = (sign ? 1 : 0) + before + 1 + frac + explen;
    const bool optional_zero = before == 0;
    bool lead_zero = false;
    int pad = 0;
    if (w == 0) {
        lead_zero = optional_zero;
    } else {
        if (body > w) return stars(f, w);
        lead_zero = optional_zero && body < w;
        pad = w - body - (lead_zero ? 1 : 0);
    }
    // The field grows the string once and is written in place.
    char* p = grow(f, static_cast<std::size_t>(pad) + (sign ? 1 : 0) + (lead_zero ? 1 : 0) + 1 +
                          static_cast<std::size_t>(zeros_after_point) + digits.size() +
                          static_cast<std::size_t>(explen));
    p = std::fill_n(p, pad, ' ');
    if (sign) *p++ = neg ? '-' : '+';
    if (lead_zero) *p++ = '0';
    p = std::copy_n(digits.data(), before, p);
    *p++ = '.';
    p = std::fill_n(p, zeros_after_point, '0');
    p = std::copy(digits.begin() + before, digits.end(), p);
    std::copy_n(expbuf, explen, p);
}

// Gw.d[Ee] of a finite real: the F form in w - n columns followed by n
// blanks (n = 4, or e + 2) when the value rounded to d significant digits
// lies in [0.1, 10**d), else the E form with the scale factor.
void g_field(std::string& f, double x, int w, int d, int e, int k, bool plus, std::string_view fmt) {
    if (d < 1) format_error(fmt, "G editing of a real needs 1 or more significant digits");
    const double ax = std::fabs(x);
    int decimals;
    // The F form shows the d significant digits just found: the value
    // rounded at its decimals is the value rounded to d digits (a carry to
    // a new leading digit carries at either place).
    std::string_view ip = "0", fp;
    thread_local std::string digits;
    if (ax == 0.0) {
        decimals = d - 1;
        digits.assign(static_cast<std::size_t>(decimals), '0');
        fp = digits;
    } else {
        const int exp = significant_digits(ax, d, digits) + 1;  // exponent of the 0.ddd form
        if (exp < 0 || exp > d) return e_field(f, x, w, d, e, k, EKind::E, plus, fmt);
        decimals = d - exp;
        if (exp > 0) ip = std::string_view(digits).substr(0, static_cast<std::size_t>(exp));
        fp = std::string_view(digits).substr(static_cast<std::size_t>(exp));
    }
    const bool neg = std::signbit(x);
    if (w == 0) {
        f_layout(f, neg, ip, fp, 0, decimals, plus, true);
        return;
    }
    const int n = e > 0 ? e + 2 : 4;
    if (w - n < 1 || !f_layout(f, neg, ip, fp, w - n, decimals, plus, false, n)) stars(f, w);
}

// Iw and Iw.m (m < 0: not given).  w == 0 gives the minimal field.
void i_field(std::string& f, long long v, int w, int m, bool plus) {
    const bool neg = v < 0;
    const unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char num[24];
    int len = 0;
    if (!(m == 0 && mag == 0)) {
        auto r = std::to_chars(num, num + sizeof num, mag);
        len = static_cast<int>(r.ptr - num);
    }
    const int zeros = std::max(m, len) - len;
    const bool sign = neg || plus;
    if (len == 0 && zeros == 0) {
        // Iw.0 of zero: blanks only
        fill(f, std::max(w, 1), ' ');
        return;
    }
    const int body = (sign ? 1 : 0) + zeros + len;
    if (w > 0 && body > w) return stars(f, w);
    if (w > 0) fill(f, w - body, ' ');
    if (sign) f += neg ? '-' : '+';
    fill(f, zeros, '0');
    f.append(num, static_cast<std::size_t>(len));
}

void a_field(std::string& f, std::string_view t, int w) {
    if (w < 0) {
        f += t;
    } else if (static_cast<std::size_t>(w) <= t.size()) {
        f += t.substr(0, static_cast<std::size_t>(w));
    } else {
        fill(f, w - static_cast<int>(t.size()), ' ');
        f += t;
    }
}

void l_field(std::string& f, bool v, int w) {
    if (w > 1) fill(f, w - 1, ' ');
    f += v ? 'T' : 'F';
}

// List-directed real: real(8) in 25 columns with 17 significant digits,
// real(4) in 16 with 9; fixed form (with e + 2 trailing blanks) for values
// in [0.1, 10**d) after rounding, else one digit before the point and an
// exponent of e digits.
void list_real(std::string& f, double x, bool single) {
    const int w = single ? 16 : 25;
    const int d = single ? 9 : 17;
    const int e = single ? 2 : 3;
    if (!std::isfinite(x)) return infnan_field(f, x, w, false);
    const double ax = std::fabs(x);
    int decimals;
    if (ax == 0.0) {
        decimals = d - 1;
    } else {
        thread_local std::string digits;
        const int exp = significant_digits(ax, d, digits) + 1;
        if (exp < 0 || exp > d) return e_field(f, x, w, d - 1, e, 0, EKind::ES, false, "*");
        decimals = d - exp;
    }
    f_field(f, x, w - (e + 2), decimals, 0, false);
    fill(f, e + 2, ' ');
}

// ---------------------------------------------------------------------------
// Writing records

const char* kind_name(FItem::Kind k) {
    switch (k) {
    case FItem::Kind::integer: return "an integer";
    case FItem::Kind::real: return "a real";
    case FItem::Kind::logical: return "a logical";
    case FItem::Kind::text: return "a text";
    }
    return "?";
}

const char* op_name(Op op) {
    switch (op) {
    case Op::I: return "I";
    case Op::F: return "F";
    case Op::E: return "E";
    case Op::D: return "D";
    case Op::ES: return "ES";
    case Op::EN: return "EN";
    case Op::G: return "G";
    case Op::A: return "A";
    case Op::L: return "L";
    default: return "?";
    }
}


// Recently written real fields: the value's bits, its descriptor (field_key)
// and the text.  256 slots chosen by a hash of both.
struct RecentField {
    std::uint64_t bits = 0;
    std::uint64_t desc = 0;  // 0: empty
    std::uint8_t len = 0;
    char text[39];
};

std::array<RecentField, 256>& recent_fields() {
    thread_local std::array<RecentField, 256> t;
    return t;
}

// Everything a real field depends on besides its value, packed in one
// word (never 0); 0 when a part is out of the packed range.
std::uint64_t field_key(Op op, int w, int d, int e, int scale, bool plus) {
    if (w < 0 || w > 4095 || d < -1 || d > 4094 || e < -1 || e > 254 || scale < -127 || scale > 127) return 0;
    return (std::uint64_t(op) + 1) | std::uint64_t(w) << 8 | std::uint64_t(d + 1) << 20 |
           std::uint64_t(e + 1) << 32 | std::uint64_t(scale + 128) << 40 | std::uint64_t(plus) << 48;
}

class Writer {
public:
    Writer(std::string& out, const Parsed& fmt, std::span<const FItem> items)
        : out_(out), fmt_(fmt), items_(items), rec_start_(out.size()) {}

    void run() {
        std::size_t start = 0;
        for (;;) {
            const std::size_t before = next_;
            if (!exec(start, fmt_.nodes.size())) return;  // stopped for want of items
            if (next_ == items_.size()) return;
            if (next_ == before)
                format_error(fmt_.text, "items remain but the format has no data edit descriptor to take them");
            new_record();
            start = fmt_.reversion;
        }
    }

private:
    std::string& out_;
    const Parsed& fmt_;
    std::span<const FItem> items_;
    std::size_t next_ = 0;  // next item
    std::size_t rec_start_;
    int cur_ = 0;   // column (0-based) after the last write or leftward tab
    int skip_ = 0;  // pending rightward movement, applied by the next write
    int scale_ = 0;
    bool plus_ = false;
    std::string field_;

    int rec_len() const { return static_cast<int>(out_.size() - rec_start_); }

    void new_record() {
        out_ += '\n';
        rec_start_ = out_.size();
        cur_ = 0;
        skip_ = 0;
    }

    void put(std::string_view s) {
        const int pos = cur_ + skip_;
        const int len = rec_len();
        if (pos > len) fill(out_, pos - len, ' ');
        const std::size_t at = rec_start_ + static_cast<std::size_t>(pos);
        const std::size_t overlap = std::min(s.size(), out_.size() - at);
        out_.replace(at, overlap, s.substr(0, overlap));
        out_.append(s.substr(overlap));
        cur_ = pos + static_cast<int>(s.size());
        skip_ = 0;
    }

    // Moves to an absolute column (0-based).  A leftward move takes effect at
    // once; a rightward one waits for the next write.
    void move_to(int col) {
        if (col >= cur_) {
            skip_ = col - cur_;
        } else {
            cur_ = col;
            skip_ = 0;
        }
    }

    // Walks nodes [from, to); false when output stops because the items ran
    // out at a data edit descriptor or a colon.
    bool exec(std::size_t from, std::size_t to) {
        const auto& nodes = fmt_.nodes;
        for (std::size_t i = from; i < to; ++i) {
            const Node& n = nodes[i];
            switch (n.op) {
            case Op::Group:
                for (int r = 0; r < n.repeat; ++r)
                    if (!exec(i + 1, n.end)) return false;
                i = n.end - 1;
                break;
            case Op::Lit:
                put(std::string_view(fmt_.lits).substr(static_cast<std::size_t>(n.lit_off),
                                                       static_cast<std::size_t>(n.lit_len)));
                break;
            case Op::Slash:
                for (int r = 0; r < n.repeat; ++r) new_record();
                break;
            case Op::Colon:
                if (next_ == items_.size()) return false;
                break;
            case Op::X:
            case Op::TR:
                skip_ += n.w;
                break;
            case Op::T:
                // With a movement pending, gfortran lands on the larger of
                // the position and the pending count.
                move_to(skip_ > 0 ? std::max(n.w - 1, skip_) : n.w - 1);
                break;
            case Op::TL:
                if (cur_ == 0) {
                    skip_ = std::max(skip_ - n.w, 0);
                } else {
                    // Counted from the last write, pending movements kept.
                    const int s = skip_ + std::max(cur_ - n.w, 0) - cur_;
                    if (s < 0) {
                        cur_ += s;
                        skip_ = 0;
                    } else {
                        skip_ = s;
                    }
                }
                break;
            case Op::P: scale_ = n.w; break;
            case Op::SP: plus_ = true; break;
            case Op::SS:
            case Op::S: plus_ = false; break;
            case Op::Blank: break;
            default:
                for (int r = 0; r < n.repeat; ++r) {
                    if (next_ == items_.size()) return false;
                    const int pos = cur_ + skip_;
                    const int len = rec_len();
                    if (pos >= len) {
                        // At or past the end of the record: the field goes
                        // straight to it.
                        fill(out_, pos - len, ' ');
                        const std::size_t before = out_.size();
                        edit(out_, n, items_[next_]);
                        cur_ = pos + static_cast<int>(out_.size() - before);
                        skip_ = 0;
                    } else {
                        field_.clear();
                        edit(field_, n, items_[next_]);
                        put(field_);
                    }
                    ++next_;
                }
                break;
            }
        }
        return true;
    }

    [[noreturn]] void mismatch(const Node& n, const FItem& item) {
        format_error(fmt_.text, "item " + std::to_string(next_ + 1) + " is " + kind_name(item.kind()) +
                                    ", which edit descriptor " + op_name(n.op) + " cannot write");
    }

    // Appends the field of one item to f.
    void edit(std::string& f, const Node& n, const FItem& item) {
        const FItem::Kind k = item.kind();
        switch (n.op) {
        case Op::I:
            if (k != FItem::Kind::integer) mismatch(n, item);
            return i_field(f, item.int_value(), n.w, n.d, plus_);
        case Op::A:
            if (k != FItem::Kind::text) mismatch(n, item);
            return a_field(f, item.text(), n.w);
        case Op::L:
            if (k != FItem::Kind::logical) mismatch(n, item);
            return l_field(f, item.logical_value(), n.w);
        case Op::G:
            switch (k) {
            case FItem::Kind::integer: return i_field(f, item.int_value(), n.w, -1, plus_);
            case FItem::Kind::logical: return l_field(f, item.logical_value(), n.w == 0 ? 1 : n.w);
            case FItem::Kind::text: return a_field(f, item.text(), n.w == 0 ? -1 : n.w);
            case FItem::Kind::real: break;
            }
            break;
        default:
            if (k != FItem::Kind::real) mismatch(n, item);
            break;
        }
        const double x = item.real_value();
        if (!std::isfinite(x)) return infnan_field(f, x, n.w, plus_);
        int d = n.d;
        if (n.op == Op::G && d < 0) {
            if (n.w != 0) format_error(fmt_.text, "Gw without .d cannot write a real");
            d = item.bytes() == 4 ? 9 : 17;  // G0: as many digits as the kind holds
        }
        // Result files repeat many fields (the time on every line, zeros,
        // the stations at every output): a field is a function of the
        // value and its descriptor alone, so recent ones are reused.
        const std::uint64_t desc = field_key(n.op, n.w, d, n.e, scale_, plus_);
        RecentField* slot = nullptr;
        if (desc != 0) {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
            slot = &recent_fields()[((bits ^ (bits >> 29) ^ desc) * 0x9E3779B97F4A7C15ull) >> 56];
            if (slot->bits == bits && slot->desc == desc) {
                f.append(slot->text, slot->len);
                return;
            }
            slot->desc = 0;  // refilled below when the field fits
            slot->bits = bits;
        }
        const std::size_t before = f.size();
        switch (n.op) {
        case Op::F: f_field(f, x, n.w, d, scale_, plus_); break;
        case Op::E: e_field(f, x, n.w, d, n.e, scale_, EKind::E, plus_, fmt_.text); break;
        case Op::D: e_field(f, x, n.w, d, n.e, scale_, EKind::D, plus_, fmt_.text); break;
        case Op::ES: e_field(f, x, n.w, d, n.e, 0, EKind::ES, plus_, fmt_.text); break;
        case Op::EN: e_field(f, x, n.w, d, n.e, 0, EKind::EN, plus_, fmt_.text); break;
        case Op::G: g_field(f, x, n.w, d, n.e, scale_, plus_, fmt_.text); break;
        default: return;
        }
        const std::size_t len = f.size() - before;
        if (slot && len <= sizeof slot->text) {
            std::memcpy(slot->text, f.data() + before, len);
            slot->len = static_cast<std::uint8_t>(len);
            slot->desc = desc;
        }
    }
};

}  // namespace

void format_append(std::string& out, std::string_view fmt, std::span<const FItem> items) {
    const Parsed& p = parsed_format(fmt);
    Writer(out, p, items).run();
}

std::string format(std::string_view fmt, std::span<const FItem> items) {
    // Records are built in a buffer that keeps its storage from record to
    // record, then copied out at their final length: one allocation per
    // record instead of one per doubling of a growing string.
    thread_local std::string buf;
    buf.clear();
    format_append(buf, fmt, items);
    return buf;
}

std::string list_write(std::span<const FItem> items) {
    std::string out;
    bool prev_text = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FItem& it = items[i];
        const bool text = it.kind() == FItem::Kind::text;
        if (i == 0 || !(text && prev_text)) out += ' ';
        switch (it.kind()) {
        case FItem::Kind::integer: i_field(out, it.int_value(), it.bytes() == 8 ? 20 : 11, -1, false); break;
        case FItem::Kind::real: list_real(out, it.real_value(), it.bytes() == 4); break;
        case FItem::Kind::logical: out += it.logical_value() ? 'T' : 'F'; break;
        case FItem::Kind::text: out += it.text(); break;
        }
        prev_text = text;
    }
    return out;
}

}  // namespace zephra::fio
