// A straight prismatic channel written as an unsteady input file: a
// trapezoid (bed width, side slope horizontal per vertical, height),
// Manning n, a bed slope falling to 100.0 m at the last section, sections
// `dx` apart.  Every section starts with its water surface `wet` above its
// bed and `start_q` flowing (none by default); the first `pool_sections`
// stand at `pool` instead (a dam break's reservoir, a pool at an outlet)
// when a pool is given, and the sections of `start_heights` at their own
// height above their beds.  The inflow rises linearly from 0 to `inflow`
// over `ramp` hours and holds (without a ramp it holds from the start), or
// follows `inflow_rows`; the outlet is a rating at the normal depth of the
// channel whose first row passes `least` (no row at 0, as a user writes
// one from a normal-depth computation, unless `bed_row` puts one at the
// outlet's bed), or the records `outlet`.  Values
// are given in SI units and written in feet when the case is English.
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/channel_case.hpp"  // input_number, kFoot

namespace zephra_test {

struct PrismaticChannel {
    bool english = false;
    int sections = 51;
    double dx = 100.0;           // m between sections
    double bed_width = 10.0;     // m
    double side = 2.0;           // horizontal per vertical
    double height = 6.0;         // m of the section above its bed
    double n = 0.035;
    double slope = 0.002;        // of the bed; the rating takes 0.002 where it is 0
    int isolve = 4;
    double theta = 0.6;
    double tolerance = 0.0001;   // YSL item 3, in the run's unit
    double dt = 10.0;            // s
    int month = 1;               // of the start, 1 January 2026 by default
    double t_end = 3.0;          // h
    double out = 0.75;           // h between result blocks
    std::optional<double> series_out{};  // h between time-series rows (`out` when not given)
    int series = 26;             // the section the time series follows
    double inflow = 100.0;       // m3/s
    double ramp = 0.5;           // h
    std::vector<std::pair<double, double>> inflow_rows{};  // h, m3/s
    double least = 0.1;          // m3/s, the rating's first row
    bool bed_row = false;        // a row of 0 m3/s at the outlet's bed before it
    std::string outlet{};        // the outlet's records, in the run's units
    double wet = 0.0;            // m of water on the bed at the start
    double start_q = 0.0;        // m3/s every section starts with (XIN item 3)
    std::map<int, double> start_heights{};  // section: m of its start surface above its bed
    std::optional<double> pool{};  // m, the reservoir's level
    int pool_sections = 0;
    std::string laterals = "LNF 0";  // the lateral inflow records, in the run's units
    std::string losses = "0.1 0.3";  // XFL: expansion, contraction coefficients

    // Manning's discharge (m3/s) at depth y (m) over a bed slope s.
    double manning(double y, double s) const {
        if (y <= 0.0) return 0.0;
        const double a = (bed_width + side * y) * y;
        const double p = bed_width + 2.0 * y * std::sqrt(1.0 + side * side);
        return a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(s) / n;
    }
    // The normal depth (m) of discharge q (m3/s) over a bed slope s.
    double normal_depth(double q, double s) const {
        double lo = 0.0, hi = 50.0;
        for (int k = 0; k < 200; ++k) {
            const double m = (lo + hi) / 2.0;
            (manning(m, s) < q ? lo : hi) = m;
        }
        return (lo + hi) / 2.0;
    }
    // Bed elevation (m) of section k, 1 to `sections`.
    double bed(int k) const { return 100.0 + slope * (sections - k) * dx; }
    std::string length(double v) const { return input_number(english ? v / kFoot : v); }
    std::string discharge(double q) const {
        return input_number(english ? q / (kFoot * kFoot * kFoot) : q);
    }
};

inline std::string prismatic_channel_text(const PrismaticChannel& c) {
    std::string t;
    const auto add = [&t](const std::string& line) { t += line + "\n"; };
    add("YTT Prismatic channel");
    add("YSL " + std::to_string(c.isolve) + " 0 " + input_number(c.tolerance) + " " +
        input_number(c.theta) + " 1.0 " + (c.english ? "0" : "1") + " 1 1");
    add("YTM " + input_number(c.t_end) + " 0 0.0 0.0 1 2026 " + std::to_string(c.month) +
        " 1 0.0");
    add("YDT 0.0 " + input_number(c.dt / 3600.0) + " " + input_number(c.out) + " " +
        input_number(c.series_out.value_or(c.out)) + " " + std::to_string(c.series));
    add("UFB 2");
    if (!c.inflow_rows.empty()) {
        for (const auto& [h, q] : c.inflow_rows)
            add("U02 " + input_number(h) + " " + c.discharge(q));
    } else {
        add("U02 0.0 " + c.discharge(c.ramp > 0.0 ? 0.0 : c.inflow));
        if (c.ramp > 0.0) add("U02 " + input_number(c.ramp) + " " + c.discharge(c.inflow));
        add("U02 1000.0 " + c.discharge(c.inflow));
    }
    if (!c.outlet.empty()) {
        add(c.outlet);
    } else {
        add("DFB 3");
        const double s = c.slope > 0.0 ? c.slope : 0.002;
        const double y0 = c.normal_depth(c.least, s);
        if (c.bed_row) add("D03 0.0 " + c.length(100.0));
        add("D03 " + c.discharge(c.least) + " " + c.length(100.0 + y0));
        for (const double y : {0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0,
                               10.0, 15.0, 20.0, 25.0})
            if (y > y0 && y <= c.height)
                add("D03 " + c.discharge(c.manning(y, s)) + " " + c.length(100.0 + y));
    }
    add("INF 0");
    add(c.laterals);
    const double w = c.side * c.height, top = 2.0 * w + c.bed_width;
    for (int k = 1; k <= c.sections; ++k) {
        const double x = (c.sections - k) * c.dx, zb = c.bed(k);
        double z = zb + c.wet;
        if (c.pool && k <= c.pool_sections) z = std::max(z, *c.pool);
        if (const auto h = c.start_heights.find(k); h != c.start_heights.end()) z = zb + h->second;
        add("XIN S" + std::to_string(k) + " " + c.length(z) + " " +
            (c.start_q == 0.0 ? std::string("0.0") : c.discharge(c.start_q)));
        add("XST " + c.length(x) + " 0.0 0.0 0.0 0 0 0.0");
        add("XSP 0 " + c.length(zb + c.height) + " " + c.length(w) + " " + c.length(zb) + " " +
            c.length(w + c.bed_width) + " " + c.length(zb) + " " + c.length(top) + " " +
            c.length(zb + c.height));
        add("XRH 0 " + input_number(c.n));
        add("XOX 0 " + c.length(top));
        add("XFL " + c.losses);
        add("XSL 0.0 " + c.length(x) + " " + c.length(top) + " " + c.length(x));
    }
    add("END");
    return t;
}

}  // namespace zephra_test
