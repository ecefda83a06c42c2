// A scratch input file on unit 1 with its echo file on unit 2 and the error
// file on unit 3, and a clean model state, for tests of the input readers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow_input/record_reader.hpp"
#include "run/err_sub.hpp"
#include "run/model_state.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra_test {

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zephra_in_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        zephra::reset_state();
        zephra::err_sub_reset();
        ASSERT_TRUE(zephra::units().open(3, (dir_ / "t_ERR.DAT").string(), zephra::UnitMode::write));
        zephra::err_sub("FIRST TIME", "", 0);
        ASSERT_TRUE(zephra::units().open(2, (dir_ / "t_OUT.DAT").string(), zephra::UnitMode::write));
    }
    void TearDown() override {
        zephra::units().close_all();
        zephra::err_sub_reset();
        zephra::reset_state();
        std::filesystem::remove_all(dir_);
    }

    // Writes the input text (lines joined by '\n') to unit 1, positioned at
    // its first line; lineno starts at 0.
    void input(const std::string& text) {
        const auto path = dir_ / "t.dat";
        std::ofstream(path) << text;
        ASSERT_TRUE(zephra::units().open(1, path.string(), zephra::UnitMode::read));
        lineno = 0;
    }
    zephra::RecordReader reader() { return zephra::RecordReader(1, 2, lineno); }

    std::vector<std::string> lines_of(const std::string& name) {
        zephra::units().flush_all();
        std::vector<std::string> out;
        std::ifstream in(dir_ / name);
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    std::vector<std::string> echo() { return lines_of("t_OUT.DAT"); }
    std::vector<std::string> errors() { return lines_of("t_ERR.DAT"); }

    int lineno = 0;
    std::filesystem::path dir_;
};

// Runs f, which must end the run; returns what it showed on the screen.
template <class F>
std::string expect_stop(F&& f) {
    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
        f();
    } catch (const zephra::RunTerminated&) {
        stopped = true;
    }
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "the run did not stop; screen:\n" << screen;
    return screen;
}

}  // namespace zephra_test
