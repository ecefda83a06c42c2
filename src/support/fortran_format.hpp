// Fortran-style formatted and list-directed writing.
//
// Every result file, echo line and message of the model is written through
// these routines, so their output follows gfortran byte for byte: edit
// descriptors I, F, E, D, ES, EN, G, A, L, X, T, TL, TR, literals, kP, SP/SS/S,
// BN/BZ, ':', '/', repeat counts, nested groups and format reversion; and the
// list-directed layout of write(u,*) for integers, real(8), real(4),
// logicals and texts.
//
// Numbers are rounded exactly (nearest, ties to even) from their binary
// value, as gfortran does.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zephra::fio {

// One value for formatted or list-directed writing.  A text item refers to
// the caller's characters (const char*, std::string_view, const std::string&)
// or, when built from a std::string rvalue, owns them.
class FItem {
public:
    enum class Kind : unsigned char { integer, real, logical, text };

    // Integers: `bytes` is the Fortran kind (4 or 8), which sets the width of
    // list-directed output.
    FItem(short v) : kind_(Kind::integer), bytes_(4), i_(v) {}
    FItem(unsigned short v) : kind_(Kind::integer), bytes_(4), i_(v) {}
    FItem(int v) : kind_(Kind::integer), bytes_(4), i_(v) {}
    FItem(unsigned v) : kind_(Kind::integer), bytes_(4), i_(v) {}
    FItem(long v) : kind_(Kind::integer), bytes_(sizeof(long) == 4 ? 4 : 8), i_(v) {}
    FItem(unsigned long v) : kind_(Kind::integer), bytes_(8), i_(static_cast<long long>(v)) {}
    FItem(long long v) : kind_(Kind::integer), bytes_(8), i_(v) {}
    FItem(unsigned long long v) : kind_(Kind::integer), bytes_(8), i_(static_cast<long long>(v)) {}

    // Reals: a float is a real(4), whose list-directed form has 9 digits.
    FItem(double v) : kind_(Kind::real), bytes_(8), r_(v) {}
    FItem(long double v) : kind_(Kind::real), bytes_(8), r_(static_cast<double>(v)) {}
    FItem(float v) : kind_(Kind::real), bytes_(4), r_(v) {}

    // Logical (only a real bool: no pointer or number converts to one here).
    template <class B>
        requires std::same_as<B, bool>
    FItem(B v) : kind_(Kind::logical), bytes_(4), i_(v ? 1 : 0) {}

    // Texts.
    FItem(const char* s) : kind_(Kind::text), text_(s) {}
    FItem(std::string_view s) : kind_(Kind::text), text_(s) {}
    FItem(const std::string& s) : kind_(Kind::text), text_(s) {}
    FItem(std::string&& s) : kind_(Kind::text), owns_(true), owned_(std::move(s)) {}
    FItem(char c) : kind_(Kind::text), ch_(c), is_char_(true) {}

    Kind kind() const { return kind_; }
    int bytes() const { return bytes_; }
    long long int_value() const { return i_; }
    double real_value() const { return r_; }
    bool logical_value() const { return i_ != 0; }
    std::string_view text() const {
        if (owns_) return owned_;
        if (is_char_) return std::string_view(&ch_, 1);
        return text_;
    }

private:
    Kind kind_;
    unsigned char bytes_ = 0;
    bool owns_ = false;
    char ch_ = 0;
    bool is_char_ = false;
    long long i_ = 0;
    double r_ = 0.0;
    std::string_view text_;
    std::string owned_;
};

// Writes the items by a Fortran format such as "(i7,3x,a,2x,f10.3)" and
// returns the records joined by '\n' (no trailing newline).  A '/' or a
// format reversion starts a new record.  A malformed format, an item that
// does not match its edit descriptor, or a format that would loop without
// consuming items throws std::logic_error.  Parsed formats are cached.
std::string format(std::string_view fmt, std::span<const FItem> items);

inline std::string format(std::string_view fmt, const std::vector<FItem>& items) {
    return format(fmt, std::span<const FItem>(items));
}

// Same, appending to `out` (for writers that build large blocks).
void format_append(std::string& out, std::string_view fmt, std::span<const FItem> items);

// gfortran list-directed output of one statement, write(u,*) items: a leading
// blank, integer(4) in 12 columns and integer(8) in 21 (with the separating
// blank), real(8) as 1PG25.17E3-like fields, real(4) as 1PG16.9E2-like
// fields, logicals as T/F, texts as they are (two adjacent texts are not
// separated).  gfortran does not split long list-directed records.
std::string list_write(std::span<const FItem> items);
inline std::string list_write(const std::vector<FItem>& items) { return list_write(std::span<const FItem>(items)); }

namespace detail {

template <class T>
concept item_range = std::ranges::input_range<T> &&
                     !std::convertible_to<const T&, std::string_view> &&
                     std::constructible_from<FItem, std::ranges::range_reference_t<const T&>>;

template <class A>
void append_items(std::vector<FItem>& out, const A& a) {
    if constexpr (item_range<A>) {
        for (auto&& v : a) out.emplace_back(v);
    } else {
        out.emplace_back(a);
    }
}

// Calls f with the items of the arguments as one span.  An argument may
// also be a range of values (a std::vector<double>, a std::span, an FArray
// ...): its elements are written in order, as Fortran writes a whole array.
template <class F, class... A>
decltype(auto) with_items(F&& f, const A&... a) {
    if constexpr (sizeof...(A) == 1 && (std::convertible_to<const A&, std::span<const FItem>> && ...)) {
        return f(std::span<const FItem>(a...));
    } else if constexpr ((item_range<A> || ...)) {
        std::vector<FItem> items;
        (append_items(items, a), ...);
        return f(std::span<const FItem>(items));
    } else {
        const std::array<FItem, sizeof...(A)> items{FItem(a)...};
        return f(std::span<const FItem>(items.data(), items.size()));
    }
}

}  // namespace detail

// Variadic forms (see with_items for the arguments).
template <class... A>
std::string format(std::string_view fmt, const A&... a) {
    return detail::with_items([&](std::span<const FItem> items) { return format(fmt, items); }, a...);
}

template <class... A>
std::string list_write(const A&... a) {
    return detail::with_items([](std::span<const FItem> items) { return list_write(items); }, a...);
}

}  // namespace zephra::fio
