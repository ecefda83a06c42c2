// A straight channel with one structure, written as an input file: twelve
// sections, 20 m wide between vertical walls, Manning n 0.03 and a bed
// slope of 0.001 falling to 100.0 m at the last section.  Sections 1 to 7
// stand 100 m apart, sections 7 to 12 `below` apart (locations 1100 m down
// to 0 m by default).  The inflow is constant, or rises linearly over the
// first hours; the outlet stage is fixed.  The structure lies between
// sections 6 and 7 (by default its IFB at 550 m, beds 100.6 m and 100.5 m
// beside it).  Values are given in SI units and written in feet when the
// case is English.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zephra_test {

constexpr double kFoot = 0.3048;  // metres per foot

// A number the way a user would type it: up to ten significant digits.
inline std::string input_number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

struct ChannelCase {
    std::string structure{};  // the structure's records, from its IFB record on
    double inflow = 20.0;     // m3/s, from the start
    double stage = 101.5;     // outlet stage, m
    int isolve = 1;           // YSL item 1
    double dt = 1.0;          // h
    double t_end = 3.0;       // h
    double out = 1.0;         // output interval of the result files, h
    std::optional<double> series_out{};  // of the time series, h (`out` when not given)
    std::vector<int> series = {6, 7};    // the sections the time series follows
    std::optional<double> inflow_to{};   // m3/s, reached linearly at `ramp` h
    double ramp = 0.0;
    double below = 100.0;  // m between the sections 7 to 12
    double walls = 6.0;    // m above the bed
    double expansion = 0.3, contraction = 0.1;  // loss coefficients (XFL)
    bool english = false;

    // Location (m) of section k, 1 to 12.
    double location(int k) const {
        return k >= 7 ? (12 - k) * below : 5.0 * below + (7 - k) * 100.0;
    }
    // The structure's location (m), halfway between sections 6 and 7.
    double structure_location() const { return (location(6) + location(7)) / 2.0; }
    // Bed elevation (m) at location x (m).
    static double bed(double x) { return 100.0 + 0.001 * x; }
    // A length or elevation v (m) as the case writes it.
    std::string length(double v) const { return input_number(english ? v * (1.0 / kFoot) : v); }
    // A discharge q (m3/s) as the case writes it.
    std::string discharge(double q) const {
        const double ft = 1.0 / kFoot;
        return input_number(english ? q * (ft * ft * ft) : q);
    }
};

// The channel's gate: 5 m wide on a sill at 100.55 m, radial formula,
// opened by 1 m.
inline constexpr const char* kChannelGate =
    "IFB 550.0 8\nI08 0.7 5.0 3.0 100.55 0.16 0.72 0.62 1.7 0 0\nI8A 0.0 1.0\nI8A 1000.0 1.0";

// The channel's dam: crest at 103 m, 20 m of flow width over it from
// 103.01 m; its outlets pass 10 m3/s at the crest and 25 m3/s at 106 m;
// never breaches.
inline constexpr const char* kChannelDam =
    "IFB 550.0 13\nI13 10.0 100.6 103.0 1.0 1.0 0.55 0 0.0 0.0 0\nIBG 100.6 0.0 0.0\n"
    "IBG 103.0 10.0 0.0\nIBG 103.01 10.05 20.0\nIBG 106.0 25.0 20.0";

inline std::string channel_case_text(const ChannelCase& c) {
    std::string t;
    const auto add = [&t](const std::string& line) { t += line + "\n"; };
    std::string ydt = "YDT 0.0 " + input_number(c.dt) + " " + input_number(c.out) + " " +
                      input_number(c.series_out.value_or(c.out));
    for (const int k : c.series) ydt += " " + std::to_string(k);

    add("YTT Structure in a plain channel");
    add("YSL " + std::to_string(c.isolve) + " 0 0.0001 0.6 1.0 " + (c.english ? "0" : "1") +
        " 1 1");
    add("YTM " + input_number(c.t_end) + " 0 0.0 0.0 1 2026 1 1 0.0");
    add(ydt);
    add("UFB 2");
    add("U02 0.0 " + c.discharge(c.inflow));
    if (c.inflow_to) add("U02 " + input_number(c.ramp) + " " + c.discharge(*c.inflow_to));
    add("U02 1000.0 " + c.discharge(c.inflow_to.value_or(c.inflow)));
    add("DFB 1");
    add("D01 0.0 " + c.length(c.stage));
    add("D01 1000.0 " + c.length(c.stage));
    add("INF 1");
    add(c.structure);
    add("LNF 0");
    for (int k = 1; k <= 12; ++k) {
        const double x = c.location(k);
        const double zb = ChannelCase::bed(x);
        const std::string xs = c.length(x), wall = c.length(zb + c.walls), bed = c.length(zb);
        add("XIN S" + std::to_string(k) + " 0.0 0.0");
        add("XST " + xs + " 0.0 0.0 0.0 0 0 0.0");
        add("XSP " + c.length(0.0) + " " + wall + " " + c.length(0.01) + " " + bed + " " +
            c.length(20.01) + " " + bed + " " + c.length(20.02) + " " + wall);
        add("XRH 0 0.03");
        add("XOX 0 " + c.length(20.02));
        add("XFL " + input_number(c.expansion) + " " + input_number(c.contraction));
        add("XSL 0.0 " + xs + " " + c.length(20.02) + " " + xs);
    }
    add("END");
    return t;
}

}  // namespace zephra_test
