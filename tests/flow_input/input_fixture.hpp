// A scratch input file on unit 1 with its echo file on unit 2 and the error
// file on unit 3, and a clean model state, for tests of the input readers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "flow_input/record_reader.hpp"

namespace zephra_test {

class InputFixture : public RunFilesFixture {
protected:
    InputFixture() : RunFilesFixture("in") {}

    // Writes the input text (lines joined by '\n') to unit 1, positioned at
    // its first line; lineno starts at 0.
    void input(const std::string& text) {
        const auto path = dir_ / "t.dat";
        std::ofstream(path) << text;
        ASSERT_TRUE(zephra::units().open(1, path.string(), zephra::UnitMode::read));
        lineno = 0;
    }
    zephra::RecordReader reader() { return zephra::RecordReader(1, 2, lineno); }

    std::vector<std::string> echo() { return lines_of("t_OUT.DAT"); }
    std::vector<std::string> errors() { return lines_of("t_ERR.DAT"); }

    int lineno = 0;
};

}  // namespace zephra_test
