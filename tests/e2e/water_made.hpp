// The water an unsteady run makes where its sections run dry: the reports of
// the error file, and the same water found from the result files of a
// prismatic channel (what its sections store beyond what passed in and out
// and what the laterals brought).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/prismatic_channel.hpp"
#include "common/text_files.hpp"
#include "result_rows.hpp"
#include "run_util.hpp"

namespace zephra_test {

// One river's report: "river R made water where its sections ran dry ...
// (first at cross section N, ID); first time (h) and volume made (m3) =".
struct WaterMade {
    int river = 0;
    int section = 0;
    std::string id;
    double first = -1.0, volume = 0.0;
};

// The water-made reports of a run's error file, in file order.
inline std::vector<WaterMade> water_made_reports(const std::filesystem::path& dir) {
    const std::vector<std::string> lines = read_lines(dir / "case_ERR.DAT");
    std::vector<WaterMade> reports;
    const std::string head = "ERROR in: unsteady_flow: river ";
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const std::string& l = lines[k];
        if (l.rfind(head, 0) != 0 || l.find(" made water where its sections ran dry") == l.npos)
            continue;
        WaterMade w;
        char id[64] = {};
        const std::size_t at = l.find("(first at cross section ");
        if (std::sscanf(l.c_str() + head.size(), "%d", &w.river) != 1 || at == l.npos ||
            std::sscanf(l.c_str() + at, "(first at cross section %d, %63[^)])", &w.section, id) !=
                2 ||
            std::sscanf(lines[k + 1].c_str(), " %lf , %lf", &w.first, &w.volume) != 2) {
            ADD_FAILURE() << "a water-made report that does not read: " << l;
            continue;
        }
        w.id = id;
        reports.push_back(w);
    }
    return reports;
}

// The run ended normally and its error file holds nothing but water-made
// reports, one for each river of `rivers`; returns them.
inline std::vector<WaterMade> expect_end_making_water(const std::filesystem::path& dir,
                                                      const RunResult& result,
                                                      const std::vector<int>& rivers) {
    EXPECT_EQ(result.exit_status, 0) << result.screen;
    EXPECT_NE(result.screen.find("NORMAL TERMINATION"), std::string::npos) << result.screen;
    const std::vector<WaterMade> made = water_made_reports(dir);
    EXPECT_EQ(read_lines(dir / "case_ERR.DAT").size(), 2 + 2 * made.size())
        << "the error file holds more than its water-made reports";
    std::vector<int> seen;
    for (const WaterMade& w : made) seen.push_back(w.river);
    EXPECT_EQ(seen, rivers);
    return made;
}

// The flow area of the channel's trapezoid at depth y (vertical walls above
// its sides), in the run's unit.
inline double prismatic_area(const PrismaticChannel& c, double y) {
    const double m = c.english ? 1.0 / kFoot : 1.0;
    const double b = c.bed_width * m, h = c.height * m;
    if (!(y > 0.0)) return 0.0;
    if (y <= h) return (b + c.side * y) * y;
    return (b + c.side * h) * h + (b + 2.0 * c.side * h) * (y - h);
}

// The water a prismatic channel's profile file shows made by time t since
// the block of time t0: what its sections store more than at t0, less what
// passed in at the first section and out at the last (their vol_water),
// less the time weighting of the scheme ((1 - theta) dt times the change of
// inflow less the change of outflow since t0) and less what the laterals
// brought (qlatf over the steps; the file must hold a block at every step).
// Volumes in the run's unit.
inline double prismatic_water_made(const PrismaticChannel& c, const std::vector<Row>& rows,
                                   double t0, double t) {
    constexpr std::size_t kQ = 5, kQlat = 6, kZb = 7, kZ = 8, kVol = 22;
    const double m = c.english ? 1.0 / kFoot : 1.0;
    const double dts = c.dt;
    const auto storage = [&](const std::vector<Row>& b) {
        double v = 0.0;
        for (std::size_t k = 0; k < b.size(); ++k) {
            const double len = (k == 0 || k + 1 == b.size() ? 0.5 : 1.0) * c.dx * m;
            v += prismatic_area(c, val(b[k], kZ) - val(b[k], kZb)) * len;
        }
        return v;
    };
    // One pass over the blocks: a block ends where a section's number comes
    // again (the end of a run repeats its last block).
    std::vector<Row> start, end, block;
    double lateral = 0.0, counted = -1.0;
    const auto close = [&]() {
        if (block.empty()) return;
        const double tb = val(block.front(), 0);
        if (std::abs(tb - t0) < 1e-9 && start.empty()) start = block;
        if (std::abs(tb - t) < 1e-9) end = block;
        if (tb > t0 + 1e-9 && tb < t + 1e-9 && tb != counted)
            for (const Row& row : block) lateral += val(row, kQlat) * dts;
        counted = tb;
        block.clear();
    };
    double last_t = -1.0;
    for (const Row& row : rows) {
        if (!block.empty() && (val(row, 0) != last_t || val(row, 3) <= val(block.back(), 3)))
            close();
        last_t = val(row, 0);
        block.push_back(row);
    }
    close();
    const double passed = (val(end.front(), kVol) - val(start.front(), kVol)) -
                          (val(end.back(), kVol) - val(start.back(), kVol));
    const double weighting = (1.0 - c.theta) * dts *
                             ((val(end.front(), kQ) - val(start.front(), kQ)) -
                              (val(end.back(), kQ) - val(start.back(), kQ)));
    return storage(end) - storage(start) - (passed - weighting + lateral);
}

// The volume reported agrees with the one the results show: within `rel`
// of it or `abs_m3` m3 (10 % or 2 m3 by default; in the run's unit).
inline void expect_made_agrees(double reported, double shown, bool english, double rel = 0.1,
                               double abs_m3 = 2.0) {
    const double m3 = english ? 1.0 / (kFoot * kFoot * kFoot) : 1.0;
    EXPECT_NEAR(reported, shown, std::max(rel * std::abs(shown), abs_m3 * m3))
        << "reported " << reported << ", the results show " << shown;
}

}  // namespace zephra_test
