// The two-river sediment case of tests/cases/sediment_input read in the
// test's process (flow records, then sediment records), as given or with
// lines changed, and what a refused input reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_files.hpp"
#include "flow_input/input_fixture.hpp"
#include "flow_input/read_flow.hpp"
#include "sediment_input/read_sed.hpp"

namespace zephra_test {

inline std::vector<std::string> sediment_case_lines() {
    return read_lines(std::string(ZEPHRA_SOURCE_DIR) + "/tests/cases/sediment_input/case.dat");
}

class SedCase : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        lines_ = sediment_case_lines();
        ASSERT_FALSE(lines_.empty());
    }

    // Index of the first line equal to text at or after from.
    std::size_t find(const std::string& text, std::size_t from = 0) const {
        for (std::size_t k = from; k < lines_.size(); ++k)
            if (lines_[k] == text) return k;
        ADD_FAILURE() << "no line \"" << text << "\"";
        return lines_.size() - 1;
    }
    // Replaces the first line equal to old (at or after from) by the lines
    // of repl (joined by '\n'; empty removes it).
    void replace(const std::string& old, const std::string& repl, std::size_t from = 0) {
        const std::size_t k = find(old, from);
        lines_.erase(lines_.begin() + static_cast<long>(k));
        const auto add = split_lines(repl);
        lines_.insert(lines_.begin() + static_cast<long>(k), add.begin(), add.end());
    }

    // Reads the flow and sediment records of the (changed) case.
    void read_case() {
        input(join_lines(lines_));
        bool station_first = false;
        zephra::read_flow(1, 2, lineno, "4.0.1     ", station_first);
        zephra::read_sed(1, 2, lineno, station_first);
    }

    // Reads the case, which must end the run; returns the error file and
    // the echo file as one text.
    std::string refused() {
        StopResult r = run_to_stop([&] { read_case(); });
        EXPECT_TRUE(r.stopped) << "the input was not refused";
        return join_lines(errors()) + join_lines(echo()) + r.screen;
    }

    std::vector<std::string> lines_;
};

}  // namespace zephra_test
