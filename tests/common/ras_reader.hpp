// A tolerant reader of the reach network of a HEC-RAS plain-text geometry
// file, as other programs read it: "key=value" lines, comma-separated
// values, blanks around keys and values ignored; a reach is named by its
// "River Reach=" line and holds the nodes ("Type RM Length L Ch R =") that
// follow it.  Also the checks that let HEC-RAS load the file as a network.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zephra_test {

struct RasNode {
    int type = 0;         // 1 cross section, 5 inline structure
    std::string station;  // river-station text
};

struct RasReach {
    std::string river, reach;
    std::vector<RasNode> nodes;
};

inline std::string ras_trim(const std::string& t) {
    const auto b = t.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return t.substr(b, t.find_last_not_of(" \t\r") - b + 1);
}

inline std::vector<std::string> ras_split(const std::string& t) {
    std::vector<std::string> f;
    std::size_t b = 0;
    for (std::size_t e; (e = t.find(',', b)) != std::string::npos; b = e + 1)
        f.push_back(ras_trim(t.substr(b, e - b)));
    f.push_back(ras_trim(t.substr(b)));
    return f;
}

inline std::vector<RasReach> read_ras_reaches(const std::vector<std::string>& lines) {
    std::vector<RasReach> reaches;
    for (const auto& line : lines) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = ras_trim(line.substr(0, eq));
        const auto f = ras_split(line.substr(eq + 1));
        if (key == "River Reach") {
            reaches.push_back({f[0], f.size() > 1 ? f[1] : "", {}});
        } else if (key == "Type RM Length L Ch R") {
            if (reaches.empty()) {
                ADD_FAILURE() << "node before any reach: " << line;
                continue;
            }
            reaches.back().nodes.push_back({std::atoi(f[0].c_str()), f.size() > 1 ? f[1] : ""});
        }
    }
    return reaches;
}

// The number of a river-station text, without the "*" that marks an
// interpolated section; none when the text is not a number.
inline std::optional<double> ras_station_number(std::string t) {
    if (!t.empty() && t.back() == '*') t.pop_back();
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

// Each reach has its own river/reach pair; within a reach the stations are
// distinct (as numbers where they are numbers), and with all_numeric every
// station is a number.
inline void expect_loadable_network(const std::vector<RasReach>& reaches, bool all_numeric) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& r : reaches) {
        EXPECT_FALSE(r.river.empty());
        EXPECT_FALSE(r.reach.empty());
        EXPECT_TRUE(pairs.insert({r.river, r.reach}).second)
            << "river/reach pair used twice: " << r.river << "," << r.reach;
        std::set<double> numbers;
        std::set<std::string> texts;
        for (const auto& n : r.nodes) {
            const auto v = ras_station_number(n.station);
            if (all_numeric) {
                EXPECT_TRUE(v) << r.river << "," << r.reach << ": " << n.station;
            }
            const bool fresh = v ? numbers.insert(*v).second : texts.insert(n.station).second;
            EXPECT_TRUE(fresh) << r.river << "," << r.reach << ": station " << n.station
                               << " used twice";
        }
    }
}

}  // namespace zephra_test
