// Runs the zephra program in a scratch folder and collects what it did.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/text_files.hpp"  // read_lines, split_lines

namespace zephra_test {

struct RunResult {
    int exit_status = -1;
    std::string screen;  // standard output and standard error
};

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path scratch_dir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("zephra_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs zephra with the given argument text (already quoted for the shell)
// in dir, feeding stdin_text on standard input.
inline RunResult run_zephra(const std::filesystem::path& dir, const std::string& args,
                            const std::string& stdin_text = "") {
    const auto in_file = dir / ".stdin";
    std::ofstream(in_file) << stdin_text;
    const std::string cmd = "cd '" + dir.string() + "' && '" + ZEPHRA_BIN + "' " + args +
                            " < '" + in_file.string() + "' 2>&1";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.screen.append(buf.data(), n);
    const int st = ::pclose(p);
    r.exit_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::filesystem::remove(in_file);
    return r;
}

// The input file of a case under tests/cases/.
inline std::filesystem::path case_file(const std::string& name) {
    return std::filesystem::path(ZEPHRA_SOURCE_DIR) / "tests" / "cases" / name / "case.dat";
}

// Copies a case under tests/cases/ into a scratch folder, optionally
// replacing whole lines, and returns the folder.
inline std::filesystem::path stage_case(const std::string& name, const std::string& scratch,
                                        const std::map<std::string, std::string>& replace = {}) {
    const auto dir = scratch_dir(scratch);
    std::ofstream out(dir / "case.dat");
    for (const auto& line : read_lines(case_file(name))) {
        const auto it = replace.find(line);
        out << (it == replace.end() ? line : it->second) << "\n";
    }
    return dir;
}

// The run in dir ended normally (exit status 0, "NORMAL TERMINATION") and its
// error file holds its two header lines and nothing else: no warning at all.
inline void expect_clean_end(const std::filesystem::path& dir, const RunResult& result) {
    ASSERT_EQ(result.exit_status, 0) << result.screen;
    EXPECT_NE(result.screen.find("NORMAL TERMINATION"), std::string::npos) << result.screen;
    EXPECT_EQ(read_lines(dir / "case_ERR.DAT"),
              (std::vector<std::string>{"Error file", "=========="}));
}

inline std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace zephra_test
