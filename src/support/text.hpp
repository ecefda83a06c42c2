// Fixed-length texts as the model keeps them: blank-padded or cut to their
// declared length, and trimmed of blanks at either end.
#pragma once

#include <algorithm>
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

}  // namespace zephra
