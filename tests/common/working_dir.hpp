// Runs a test inside a folder: the working directory is changed for the
// object's lifetime and restored afterwards (routines that open their
// files by fixed names find them there).
#pragma once

#include <filesystem>

namespace zephra_test {

class WorkingDir {
public:
    explicit WorkingDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDir() { std::filesystem::current_path(old_); }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    std::filesystem::path old_;
};

}  // namespace zephra_test
