// Files of the vegetation library's tests: a scratch folder that is the
// working directory, the shapefile fixtures copied into it, and a call of a
// library routine that may stop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/binary_files.hpp"
#include "common/run_files.hpp"
#include "common/working_dir.hpp"
#include "veg_main.hpp"

namespace kavu_test {

inline std::filesystem::path fixture_dir() {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "kavu" / "fixtures";
}

using zephra_test::read_bytes;
using zephra_test::write_bytes;

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A polygon of the initial-vegetation shapefile in memory: the rectangle
// from (x1, y1) to (x2, y2), one clockwise ring, with its box, area and
// centre, as the reader leaves it.
inline kavu::polygon_type rectangle(double x1, double y1, double x2, double y2,
                                    const std::string& code) {
    kavu::polygon_type g;
    g.xmin = x1;
    g.ymin = y1;
    g.xmax = x2;
    g.ymax = y2;
    g.num_parts = 1;
    g.num_points = 5;
    g.part = {1};
    g.x = {x1, x1, x2, x2, x1};
    g.y = {y1, y2, y2, y1, y1};
    g.area = (x2 - x1) * (y2 - y1);
    g.cent_x = 0.5 * (x1 + x2);
    g.cent_y = 0.5 * (y1 + y2);
    g.code = code;
    return g;
}

// What a library routine did: whether it stopped, and its kept report.
struct LibStop {
    bool stopped = false;
    std::string tag;
    std::string text;
    std::string console;
};

template <class F>
LibStop call_lib(F&& f) {
    LibStop r;
    ::testing::internal::CaptureStdout();
    try {
        f();
    } catch (const kavu::Stop& s) {
        r.stopped = true;
        r.tag = s.tag;
        r.text = s.text;
    }
    r.console = ::testing::internal::GetCapturedStdout();
    return r;
}

// The plants as veg_out.txt shows them after a write: the record of kind m
// at point k of section i (the file lists each section's points in order,
// without their number).
struct PlantRecord {
    double tt = 0.0;
    int dth_id = 0;
    double crown_ele = 0.0, plant_height = 0.0, root_depth = 0.0, age = 0.0;
    double ele = 0.0, gw_ele = 0.0;  // the point's bed, and the water or water table under it
};

class PlantFile {
public:
    explicit PlantFile(const std::filesystem::path& file) {
        std::ifstream in(file);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            if (++n <= 14) continue;  // 13 header lines and the column line
            std::vector<double> v;
            std::size_t pos = 0;
            while (pos <= line.size()) {
                const std::size_t comma = std::min(line.find(',', pos), line.size());
                v.push_back(std::stod(line.substr(pos, comma - pos)));
                pos = comma + 1;
            }
            if (v.size() != 14) {
                ADD_FAILURE() << "veg_out.txt line " << n << ": " << line;
                continue;
            }
            PlantRecord r{v[0], static_cast<int>(v[3]), v[10], v[11], v[12], v[13], v[7], v[8]};
            rows_[{static_cast<int>(v[1]), static_cast<int>(v[2])}].push_back(r);
        }
    }
    // Number of points listed for kind m in section i.
    std::size_t points(int m, int i) const {
        const auto it = rows_.find({m, i});
        return it == rows_.end() ? 0 : it->second.size();
    }
    const PlantRecord& at(int m, int i, int k) const {
        static const PlantRecord none{-1.0, -999, 0.0, 0.0, 0.0, 0.0};
        const auto it = rows_.find({m, i});
        if (it == rows_.end() || k < 1 || static_cast<std::size_t>(k) > it->second.size())
            return none;
        return it->second[static_cast<std::size_t>(k - 1)];
    }

private:
    std::map<std::pair<int, int>, std::vector<PlantRecord>> rows_;
};

// A scratch folder as the working directory, with the library's state
// fresh, and the shapefile fixtures beside it.
class KavuFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zephra_test::test_scratch_dir("kavu");
        cwd_ = std::make_unique<zephra_test::WorkingDir>(dir_);
        kavu::reset_library();
        for (const char* f : {"polyz.shp", "polyz.dbf", "poly.shp", "poly.dbf"})
            std::filesystem::copy_file(fixture_dir() / f, dir_ / f);
    }
    void TearDown() override {
        kavu::reset_library();
        cwd_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::unique_ptr<zephra_test::WorkingDir> cwd_;
};

}  // namespace kavu_test
