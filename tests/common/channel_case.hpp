// A plain SI channel with one structure, written as an input file: twelve
// sections 100 m apart (locations 1100 m down to 0 m), 20 m wide between
// walls 6 m high, Manning n 0.03 and a bed slope of 0.001 (bed 101.1 m at
// the first section, 100.0 m at the last), a constant inflow and a fixed
// outlet stage.  The structure's IFB lies at 550 m, between sections 6
// (bed 100.6 m) and 7 (bed 100.5 m).
#pragma once

#include <cstdio>
#include <string>

namespace zephra_test {

struct ChannelCase {
    std::string structure;  // the IFB record at 550 m and the structure's records
    double inflow = 20.0;   // m3/s
    double stage = 101.5;   // outlet stage, m
    int isolve = 1;
    double dt = 1.0;     // h
    double t_end = 3.0;  // h
    double out = 1.0;    // output interval of results and time series, h
};

// The time series follows sections 6 and 7, the two beside the structure.
inline std::string channel_case_text(const ChannelCase& c) {
    std::string t;
    char line[200];
    const auto add = [&](const char* fmt, auto... v) {
        std::snprintf(line, sizeof line, fmt, v...);
        t += line;
        t += '\n';
    };
    add("YTT Structure in a plain channel");
    add("YSL %d 0 0.0001 0.6 1.0 1 1 1", c.isolve);
    add("YTM %.4f 0 0.0 0.0 1 2026 1 1 0.0", c.t_end);
    add("YDT 0.0 %.4f %.4f %.4f 6 7", c.dt, c.out, c.out);
    add("UFB 2");
    add("U02 0.0 %.6f", c.inflow);
    add("U02 1000.0 %.6f", c.inflow);
    add("DFB 1");
    add("D01 0.0 %.6f", c.stage);
    add("D01 1000.0 %.6f", c.stage);
    add("INF 1");
    t += c.structure + "\n";
    add("LNF 0");
    for (int k = 1; k <= 12; ++k) {
        const double x = 100.0 * (12 - k);
        const double zb = 100.0 + 0.001 * x;
        add("XIN S%d 0.0 0.0", k);
        add("XST %.1f 0.0 0.0 0.0 0 0 0.0", x);
        add("XSP 0.0 %.3f 0.01 %.3f 20.01 %.3f 20.02 %.3f", zb + 6.0, zb, zb, zb + 6.0);
        add("XRH 0 0.03");
        add("XOX 0.0 20.02");
        add("XFL 0.3 0.1");
        add("XSL 0.0 %.1f 20.02 %.1f", x, x);
    }
    add("END");
    return t;
}

}  // namespace zephra_test
