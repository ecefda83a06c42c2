// Files of the vegetation library's tests: a scratch folder that is the
// working directory, the shapefile fixtures copied into it, and a call of a
// library routine that may stop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "common/working_dir.hpp"
#include "veg_main.hpp"

namespace kavu_test {

inline std::filesystem::path fixture_dir() {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "kavu" / "fixtures";
}

inline std::vector<unsigned char> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<unsigned char>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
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
