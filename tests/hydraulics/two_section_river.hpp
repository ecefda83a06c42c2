// Rivers of two sections written as unsteady input files, for tests that
// run the unsteady solver in-process (see unsteady_case.hpp) and set their
// discharges, water and withdrawals by hand.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zephra_test {

// A river of two trapezoidal sections 100 m apart (beds at 100 m, 10 m wide
// at the bed and 12 m at 110 m), water at 101 m and no flow; its three rows
// all give the discharge (the upstream series, a discharge structure
// between the sections, the downstream series), each a single row of 0.
inline std::string two_section_river(
    const std::string& laterals, const std::string& points = "XSP 0 110 1 100 11 100 12 110\n") {
    const std::string section = "XST {X} 0.0 0.0 0.0 0 0 0.0\n" + points +
                                "XRH 0 0.03\nXOX 0 12\nXFL 0.1 0.3\nXSL 0 {X} 12 {X}\n";
    auto at = [&](std::string text, const std::string& x) {
        for (std::size_t k; (k = text.find("{X}")) != std::string::npos;) text.replace(k, 3, x);
        return text;
    };
    return "UFB 2\nU02 0.0 0.0\nDFB 2\nD02 0.0 0.0\nINF 1\nIFB 50.0 2\nI02 0.0 0.0\n" +
           laterals + "XIN A 101.0 0.0\n" + at(section, "100.0") + "XIN B 101.0 0.0\n" +
           at(section, "0.0");
}

// A case of such rivers (steps of 0.01 h), each with its own laterals.
inline std::string two_section_rivers(bool si, const std::vector<std::string>& laterals) {
    std::string text = std::string("YTT two sections\nYSL 2 0 0.001 0.6 1.0 ") + (si ? "1" : "0") +
                       " 1 1\nYTM 1.0 0 0.0 0.0 1 2026 1 1 0.0\nYDT 0.0 0.01 1.0 1.0\n";
    for (const std::string& l : laterals) text += two_section_river(l);
    return text;
}

inline std::string two_sections(bool si, const std::string& laterals,
                                const std::string& points = "XSP 0 110 1 100 11 100 12 110\n") {
    return two_section_rivers(si, {}) + two_section_river(laterals, points);
}

}  // namespace zephra_test
