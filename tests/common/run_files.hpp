// The files of a run that the tests of in-process routines need: a scratch
// folder of the test's own, the error file on unit 3 (started as the program
// starts it) and the echo file on unit 2, on a clean model state; and the
// check that a call ends the run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/text_files.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra_test {

// A fresh, empty folder for the running test:
// <temp>/zephra_<tag>_<process id>_<test name>.
inline std::filesystem::path test_scratch_dir(const std::string& tag) {
    // A parameterised test's name holds "/": keep the folder one level deep.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
        if (ch == '/') ch = '_';
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zephra_" + tag + "_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// What a call that may end the run did.
struct StopResult {
    bool stopped = false;   // it ended the run (threw RunTerminated)
    int exit_status = 0;    // the run's exit status, when stopped
    std::string screen;     // what it showed on the screen
};

// Runs f with the screen captured; a RunTerminated is caught.
template <class F>
StopResult run_to_stop(F&& f) {
    StopResult r;
    ::testing::internal::CaptureStdout();
    try {
        std::forward<F>(f)();
    } catch (const zephra::RunTerminated& t) {
        r.stopped = true;
        r.exit_status = t.exit_status;
    }
    std::fflush(stdout);
    r.screen = ::testing::internal::GetCapturedStdout();
    return r;
}

// Runs f, which must end the run; returns what it showed on the screen.
template <class F>
std::string expect_stop(F&& f) {
    StopResult r = run_to_stop(std::forward<F>(f));
    EXPECT_TRUE(r.stopped) << "the run did not stop; screen:\n" << r.screen;
    return std::move(r.screen);
}

// A scratch folder (dir_) for each test on a clean model state and a clean
// err_sub, with the run's files opened in it as asked: the error file
// t_ERR.DAT on unit 3, started by its "FIRST TIME" call, and the echo file
// t_OUT.DAT on unit 2.  Everything is closed, reset and removed afterwards.
class RunFilesFixture : public ::testing::Test {
protected:
    enum class Files { none, errors, errors_and_echo };

    // tag names the scratch folder (see test_scratch_dir).
    explicit RunFilesFixture(std::string tag, Files files = Files::errors_and_echo)
        : tag_(std::move(tag)), files_(files) {}

    void SetUp() override {
        dir_ = test_scratch_dir(tag_);
        zephra::reset_state();
        if (files_ == Files::none) return;
        ASSERT_TRUE(zephra::units().open(3, (dir_ / "t_ERR.DAT").string(), zephra::UnitMode::write));
        zephra::err_sub("FIRST TIME", "", 0);
        if (files_ == Files::errors) return;
        ASSERT_TRUE(zephra::units().open(2, (dir_ / "t_OUT.DAT").string(), zephra::UnitMode::write));
    }
    void TearDown() override {
        zephra::units().close_all();
        zephra::run_scratch().reset();
        zephra::reset_state();
        std::filesystem::remove_all(dir_);
    }

    // The lines and the text of a file of the scratch folder, the units
    // flushed first.
    std::vector<std::string> lines_of(const std::string& name) const {
        zephra::units().flush_all();
        return read_lines(dir_ / name);
    }
    std::string file_text(const std::string& name) const {
        zephra::units().flush_all();
        return read_text(dir_ / name);
    }

    std::filesystem::path dir_;

private:
    std::string tag_;
    Files files_;
};

}  // namespace zephra_test
