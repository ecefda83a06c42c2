// A small two-river model state and the result units 21 to 33 opened on
// files in a scratch folder, for the tests of the sediment result files and
// the time series.
//
// River 1: slots 1-2 (outlet slot 3), one tube.  River 2: slots 4-5 (outlet
// slot 6), three tubes.  Two size classes, three bed layers everywhere
// (two reported), one dissolved substance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"

namespace zephra_test {

class SedOutputFixture : public RunFilesFixture {
protected:
    static constexpr int kFirstUnit = 21;

    SedOutputFixture() : RunFilesFixture("sedout", Files::errors) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        for (int k = 0; k < 13; ++k) {
            out_units.push_back(kFirstUnit + k);
            ASSERT_TRUE(zephra::units().open(kFirstUnit + k, path_of(kFirstUnit + k).string(),
                                             zephra::UnitMode::write));
        }
    }

    // Sizes and layout of the two rivers; allocates the state.
    void build_model(int nf, int maxlay, int ncontam = 1) {
        using namespace zephra;
        ModelState& s = state();
        s.sg = 2.5;
        allocate_model({.nriv = 2, .nxc = 6, .maxpts = 2, .maxarea = 1, .maxnbp = 1, .maxtube = 3,
            .maxnts = 1, .nibc_total = 1, .maxlay = maxlay, .nf = nf, .ncontam = ncontam});
        s.locriv(1) = 1;
        s.nsta(1) = 2;
        s.nstube(1) = 1;
        s.locriv(2) = 4;
        s.nsta(2) = 2;
        s.nstube(2) = 3;
        for (int i = 1; i <= s.nxc; ++i) {
            s.xc(i).xt = 1000.0 - 100.0 * i;
            s.nlay(i) = std::min(3, maxlay);
        }
    }

    // Sediment state with every value telling where it belongs (k = 10 i + j
    // for section i, tube j):
    //   conc = 1e-6 k m with rel_sed_conc 1 (class 1) and 2 (class 2), so
    //     the classes hold 2.5 k and 10 k mg/l; conc_tox = 0.001 k;
    //   zlay = 100 i + 10 j + n;
    //   pn = a, 1 - a with a = 0.1 j + 0.01 i + 0.001 n; eta = 0.7, 0.8;
    //   cum_ssed_load = 10 k + m; pcti_load = 0.5 k m.
    void fill_sediment_state() {
        using namespace zephra;
        ModelState& s = state();
        for (int i = 1; i <= s.nxc; ++i) {
            for (int j = 1; j <= s.maxtube; ++j) {
                const double k = 10.0 * i + j;
                for (int m = 1; m <= s.nf; ++m) {
                    s.conc(i, j, m) = 1e-6 * k * m;
                    s.rel_sed_conc(i, j, m) = m == 1 ? 1.0 : 2.0;
                    s.cum_ssed_load(i, j, m) = 10.0 * k + m;
                    s.pcti_load(i, j, m) = 0.5 * k * m;
                }
                for (int c = 1; c <= s.ncontam; ++c) s.conc_tox(i, j, c) = 0.001 * k;
                for (int n = 1; n <= s.maxlay; ++n) {
                    s.zlay(i, j, n) = 100.0 * i + 10.0 * j + n;
                    const double a = 0.1 * j + 0.01 * i + 0.001 * n;
                    for (int m = 1; m <= s.nf; ++m) {
                        s.pn(i, j, n, m) = m == 1 ? a : (m == 2 ? 1.0 - a : 0.0);
                        s.eta(i, j, n, m) = m == 1 ? 0.7 : 0.8;
                    }
                }
            }
        }
    }

    std::filesystem::path path_of(int unit) const {
        return dir_ / ("t_OUT_" + std::to_string(unit) + ".DAT");
    }

    // The lines of a result file as written so far, the units flushed
    // first.
    std::vector<std::string> lines(int unit) const {
        zephra::units().flush_all();
        return read_lines(path_of(unit));
    }

    std::vector<int> out_units;
};

// The blank-separated numbers of a data line.
inline std::vector<double> numbers(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    std::string w;
    while (in >> w) v.push_back(std::strtod(w.c_str(), nullptr));
    return v;
}

// Equality within the rounding of a field with `digits` significant digits.
inline ::testing::AssertionResult same_value(double got, double want, int digits) {
    const double tol = 0.5 * std::pow(10.0, 1 - digits) * std::max(std::abs(want), 1e-300) * 1.0001;
    if (std::abs(got - want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " differs from " << want << " beyond " << digits
                                         << " digits";
}

}  // namespace zephra_test
