// Reading a run's result files back: the data lines as rows of fields, the
// block a file holds for one time, and the cross-section geometry of the
// geometry file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_files.hpp"  // read_lines, split_lines

namespace zephra_test {

using Row = std::vector<std::string>;

inline Row fields(const std::string& line) {
    std::istringstream in(line);
    Row f;
    for (std::string w; in >> w;) f.push_back(w);
    return f;
}

// Data lines of a result file: neither the "#" header lines nor the line
// of column names.
inline std::vector<Row> data_rows(const std::filesystem::path& file) {
    std::vector<Row> rows;
    for (const auto& line : read_lines(file)) {
        if (line.empty() || line[0] == '#' || line.find(',') != std::string::npos) continue;
        rows.push_back(fields(line));
    }
    return rows;
}

// A field's number.  A value whose exponent has three digits is written
// without its E ("0.648526684-104"): the sign after the digits starts the
// exponent.
inline double val(const Row& row, std::size_t k) {
    const std::string& text = row.at(k);
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    if (used < text.size() && (text[used] == '-' || text[used] == '+'))
        return v * std::pow(10.0, std::stod(text.substr(used)));
    return v;
}

// The distinct times of a result file, in file order.
inline std::vector<double> times_of(const std::vector<Row>& rows) {
    std::vector<double> t;
    for (const Row& row : rows)
        if (t.empty() || val(row, 0) != t.back()) t.push_back(val(row, 0));
    return t;
}

// The rows of the last block written at time t. The end of a run repeats
// the last results at the same time: a block ends where the line of a
// section (its river, identifier, number and location or station) comes
// again.
inline std::vector<Row> block_at(const std::vector<Row>& rows, double t) {
    std::vector<Row> block;
    std::vector<std::string> keys;
    bool in = false;
    for (const Row& row : rows) {
        const bool match = std::abs(val(row, 0) - t) < 1e-9;
        std::string key;
        for (std::size_t k = 1; k < std::min<std::size_t>(row.size(), 5); ++k) key += row[k] + " ";
        if (match && (!in || std::find(keys.begin(), keys.end(), key) != keys.end())) {
            block.clear();
            keys.clear();
        }
        in = match;
        if (match) {
            block.push_back(row);
            keys.push_back(key);
        }
    }
    return block;
}

// Geometry of the sections at one time: bed elevations by global section
// index (column xc of the geometry file) and stations.
struct Geometry {
    std::map<int, std::vector<double>> sta, ele;
    std::map<int, int> river;
};

inline Geometry geometry_at(const std::filesystem::path& dir, double t) {
    Geometry g;
    for (const Row& row : block_at(data_rows(dir / "case_OUT_XC.DAT"), t)) {
        const int i = std::stoi(row.at(3));
        g.river[i] = std::stoi(row.at(1));
        g.sta[i].push_back(val(row, 4));
        g.ele[i].push_back(val(row, 5));
    }
    return g;
}

inline bool has_line(const std::string& text, const std::string& line) {
    for (const auto& l : split_lines(text))
        if (l == line) return true;
    return false;
}

}  // namespace zephra_test
