// Restart records: a write followed by a read restores the saved state bit
// for bit (geometry only where the section asks for it, abscissas only of
// radial gates); a second write replaces the first; a file of a model of
// other sizes, or a damaged one, is refused with the state untouched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/model_setup.hpp"
#include "common/run_files.hpp"
#include "model/hotstart.hpp"
#include "model/model_state.hpp"

namespace {

using namespace zephra;

const zephra_test::ModelSizes kSizes{.nriv = 2, .nxc = 4, .maxpts = 5, .maxtube = 3,
                                     .maxnts = 4, .nibc_total = 2, .maxlay = 2, .nf = 3,
                                     .ncontam = 1};

template <class T, int R>
void fill_seq(FArray<T, R>& a, double seed) {
    double v = seed;
    for (T& x : a) {
        x = static_cast<T>(v);
        v += 1.0 / 3.0;
    }
}

template <class T, int R>
bool same_bits(const FArray<T, R>& a, const FArray<T, R>& b) {
    return a.size() == b.size() && std::memcmp(a.begin(), b.begin(), a.size() * sizeof(T)) == 0;
}

// Every saved array of the state, by name.
template <class F>
void for_each_saved(ModelState& s, F&& f) {
    f("eta", s.eta), f("etan", s.etan), f("conc", s.conc), f("crosloc0", s.crosloc0),
        f("bottom0", s.bottom0), f("zb0", s.zb0), f("sumex", s.sumex), f("sumin", s.sumin),
        f("sumlt", s.sumlt), f("pn", s.pn), f("pnn_mass", s.pnn_mass), f("zlayn", s.zlayn),
        f("zlay", s.zlay), f("pconc", s.pconc), f("conc_tox", s.conc_tox),
        f("cum_ssed_load", s.cum_ssed_load), f("cum_ss_mat", s.cum_ss_mat),
        f("cum_ss", s.cum_ss), f("cum_ssum_mat", s.cum_ssum_mat), f("cum_ssum", s.cum_ssum),
        f("cum_ssumM_mat", s.cum_ssumM_mat), f("cum_ssumM", s.cum_ssumM),
        f("cum_ssumCT", s.cum_ssumCT), f("crosloc", s.crosloc), f("bottom", s.bottom);
}

class Restart : public zephra_test::RunFilesFixture {
protected:
    Restart() : RunFilesFixture("hotstart") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunFilesFixture::SetUp());
        zephra_test::allocate_model(kSizes);
        fill_state(1.0);
        path_ = (dir_ / "t_solu.wrt").string();
    }
    // A state with a distinct value in every saved element.
    void fill_state(double seed) {
        ModelState& s = state();
        double k = seed;
        for_each_saved(s, [&](const char*, auto& a) { fill_seq(a, k += 100.0); });
        fill_seq(s.npt, seed + 1.0);
        s.sed_first = 1;
        s.tox_first = 0;
        s.in_bc(1).bc_type = 8;  // radial gate
        s.in_bc(2).bc_type = 4;  // weir
        for (int i = 1; i <= 2; ++i) fill_seq(s.in_bc(i).xtab, seed * 10.0 + i);
    }
    std::string path_;
};

TEST_F(Restart, WriteThenReadRestoresTheRecordsBitForBit) {
    ModelState& s = state();
    s.conc(1, 1, 1) = -0.0;
    s.eta(2, 1, 1, 1) = 1e-310;  // a denormal survives
    hotstartwrite(17, 36.125, path_, 0);
    // Copies of what was written.
    FArray<double, 3> conc = s.conc;
    FArray<double, 4> eta = s.eta, pnn = s.pnn_mass;
    FArray<double, 3> cum = s.cum_ss, zlayn = s.zlayn;
    FArray<double, 2> bottom0 = s.bottom0, crosloc = s.crosloc, cum_ct = s.cum_ssumCT;
    FArray<double, 1> zb0 = s.zb0;
    FArray<std::int32_t, 1> npt = s.npt;
    FArray<double, 1> gate = s.in_bc(1).xtab;

    fill_state(7.0);
    s.sed_first = 0;
    s.tox_first = 1;
    s.iHotC(3) = 1;  // section 3 keeps the input's geometry
    const FArray<double, 2> crosloc_input = s.crosloc;
    const FArray<double, 1> weir_input = s.in_bc(2).xtab;
    const std::int32_t npt3_input = s.npt(3);

    std::int32_t step = 0;
    double tt = 0.0;
    hotstartread(path_, step, tt, 0);
    EXPECT_EQ(step, 17);
    EXPECT_EQ(tt, 36.125);
    EXPECT_EQ(s.sed_first, 1);
    EXPECT_EQ(s.tox_first, 0);
    EXPECT_TRUE(same_bits(s.conc, conc));
    EXPECT_TRUE(std::signbit(s.conc(1, 1, 1)));
    EXPECT_TRUE(same_bits(s.eta, eta));
    EXPECT_TRUE(same_bits(s.pnn_mass, pnn));
    EXPECT_TRUE(same_bits(s.cum_ss, cum));
    EXPECT_TRUE(same_bits(s.zlayn, zlayn));
    EXPECT_TRUE(same_bits(s.bottom0, bottom0));
    EXPECT_TRUE(same_bits(s.cum_ssumCT, cum_ct));
    EXPECT_TRUE(same_bits(s.zb0, zb0));
    // Geometry: saved for sections flagged 0, the input's for section 3.
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(s.npt(i), npt(i));
        for (int p = 1; p <= std::min(npt(i), 5); ++p) EXPECT_EQ(s.crosloc(p, i), crosloc(p, i));
    }
    EXPECT_EQ(s.npt(3), npt3_input);
    EXPECT_EQ(s.crosloc(2, 3), crosloc_input(2, 3));
    // Abscissas: rows 1 to 3 of the gate from the file, the weir's kept.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.in_bc(1).xtab(k), gate(k));
    EXPECT_DOUBLE_EQ(s.in_bc(1).xtab(4), 72.0);  // row 4 is not saved
    EXPECT_TRUE(same_bits(s.in_bc(2).xtab, weir_input));
}

TEST_F(Restart, SecondWriteReplacesTheFirst) {
    hotstartwrite(1, 1.0, path_, 0);
    const auto size1 = std::filesystem::file_size(path_);
    hotstartwrite(2, 2.0, path_, 1);
    EXPECT_EQ(std::filesystem::file_size(path_), size1);
    std::int32_t step = 0;
    double tt = 0.0;
    hotstartread(path_, step, tt, 1);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(tt, 2.0);
    const std::string echo = file_text("t_OUT.DAT");
    EXPECT_NE(echo.find(" entry HOTSATRTWRITE"), std::string::npos);
    EXPECT_NE(echo.find(" exit  HOTSATRTREAD"), std::string::npos);
}

// Refusals end the run and leave the state as it was.
TEST_F(Restart, OtherSizesDamagedOrMissingFilesAreRefused) {
    hotstartwrite(5, 5.0, path_, 0);
    ModelState& s = state();

    // The same model with one more point per section.
    zephra::reset_state();
    zephra_test::ModelSizes other = kSizes;
    other.maxpts = 6;
    zephra_test::allocate_model(other);
    s.conc(1, 1, 1) = 42.0;
    std::int32_t step = -1;
    double tt = -1.0;
    std::string screen = zephra_test::expect_stop([&] { hotstartread(path_, step, tt, 0); });
    EXPECT_NE(screen.find("restart file of a model of other sizes"), std::string::npos)
        << screen;
    EXPECT_EQ(step, -1);
    EXPECT_EQ(s.conc(1, 1, 1), 42.0);

    // Cut short, on a model of the right sizes.
    zephra::reset_state();
    zephra_test::allocate_model(kSizes);
    s.conc(1, 1, 1) = 42.0;
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) - 9);
    screen = zephra_test::expect_stop([&] { hotstartread(path_, step, tt, 0); });
    EXPECT_NE(screen.find("restart file damaged or cut short"), std::string::npos) << screen;
    EXPECT_EQ(s.conc(1, 1, 1), 42.0);
    EXPECT_EQ(s.sed_first, 0);

    screen = zephra_test::expect_stop(
        [&] { hotstartread((dir_ / "none.read").string(), step, tt, 0); });
    EXPECT_NE(screen.find("could not open file: "), std::string::npos) << screen;
}

}  // namespace
