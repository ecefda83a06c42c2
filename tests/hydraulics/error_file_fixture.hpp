// A started error file (unit 3) and an echo file (unit 2) in a scratch
// folder, for tests of routines that warn or stop through err_sub.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/err_sub.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra_test {

class ErrorFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zephra_err_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        zephra::err_sub_reset();
        ASSERT_TRUE(zephra::units().open(3, (dir_ / "t_ERR.DAT").string(), zephra::UnitMode::write));
        zephra::err_sub("FIRST TIME", "", 0);
        ASSERT_TRUE(zephra::units().open(2, (dir_ / "t_OUT.DAT").string(), zephra::UnitMode::write));
    }
    void TearDown() override {
        zephra::units().close_all();
        zephra::err_sub_reset();
        std::filesystem::remove_all(dir_);
    }

    std::vector<std::string> lines_of(const std::string& name) {
        zephra::units().flush_all();
        std::vector<std::string> out;
        std::ifstream in(dir_ / name);
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    // Report lines of the error file (its two heading lines dropped).
    std::vector<std::string> errors() {
        auto all = lines_of("t_ERR.DAT");
        if (all.size() >= 2) all.erase(all.begin(), all.begin() + 2);
        return all;
    }
    std::vector<std::string> echo() { return lines_of("t_OUT.DAT"); }

    std::filesystem::path dir_;
};

// Runs f, which must end the run; returns what it showed on the screen.
template <class F>
std::string stops_with_screen(F&& f) {
    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
        f();
    } catch (const zephra::RunTerminated&) {
        stopped = true;
    }
    std::fflush(stdout);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "the run did not stop; screen:\n" << screen;
    return screen;
}

}  // namespace zephra_test
