// Runs an example of examples/ through the program in a scratch copy of its
// files, and reads the rows of its result files back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/text_files.hpp"
#include "e2e/run_util.hpp"

namespace zephra_test {

struct ExampleRun {
    std::filesystem::path dir;  // the scratch copy, with the run's files
    RunResult run;
};

// Copies the named files of examples/<name> into a fresh folder and runs
// "zephra -e case.dat" there.
inline ExampleRun run_example(const std::string& name, std::initializer_list<const char*> files) {
    ExampleRun r{scratch_dir(name + "_example"), {}};
    const auto source = std::filesystem::path(ZEPHRA_SOURCE_DIR) / "examples" / name;
    for (const char* f : files) std::filesystem::copy_file(source / f, r.dir / f);
    r.run = run_zephra(r.dir, "-e case.dat");
    return r;
}

inline void expect_clean_end(const ExampleRun& r) { expect_clean_end(r.dir, r.run); }

// Whether a whole item reads as a number.
inline bool is_number(const std::string& item) {
    if (item.empty()) return false;
    char* end = nullptr;
    std::strtod(item.c_str(), &end);
    return *end == '\0';
}

inline double num(const std::string& item) {
    EXPECT_TRUE(is_number(item)) << "not a number: " << item;
    return std::strtod(item.c_str(), nullptr);
}

// The items of a line, split at blanks and commas.
inline std::vector<std::string> split_items(const std::string& line) {
    std::vector<std::string> items;
    std::string item;
    for (const char ch : line + " ") {
        if (ch == ' ' || ch == ',') {
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
        } else {
            item += ch;
        }
    }
    return items;
}

// The data lines of a result file, split into items: the lines whose first
// item is a number (headers, column names and labels left out).
inline std::vector<std::vector<std::string>> data_rows(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : read_lines(file)) {
        auto row = split_items(line);
        if (!row.empty() && is_number(row[0])) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zephra_test
