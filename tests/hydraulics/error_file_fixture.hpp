// A started error file (unit 3) and an echo file (unit 2) in a scratch
// folder, for tests of routines that warn or stop through err_sub.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/run_files.hpp"

namespace zephra_test {

class ErrorFileFixture : public RunFilesFixture {
protected:
    ErrorFileFixture() : RunFilesFixture("err") {}

    // Report lines of the error file (its two heading lines dropped).
    std::vector<std::string> errors() {
        auto all = lines_of("t_ERR.DAT");
        if (all.size() >= 2) all.erase(all.begin(), all.begin() + 2);
        return all;
    }
    std::vector<std::string> echo() { return lines_of("t_OUT.DAT"); }
};

// The same, each test starting as a new run: the work areas that routines
// keep from call to call (warning-once flags, tallies) forgotten before and
// after it.
class NewRunFixture : public ErrorFileFixture {
protected:
    void SetUp() override {
        ErrorFileFixture::SetUp();
        zephra::run_scratch().reset();
    }
    void TearDown() override {
        zephra::run_scratch().reset();
        ErrorFileFixture::TearDown();
    }
};

// The former name of expect_stop.
template <class F>
std::string stops_with_screen(F&& f) {
    return expect_stop(std::forward<F>(f));
}

}  // namespace zephra_test
