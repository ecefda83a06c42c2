// The library through its exported C entry, as the program calls it from
// libkavu.so, and the program's side that turns a library failure into the
// end of the run.
#include <gtest/gtest.h>

#include <string>

#include "common/run_files.hpp"
#include "common/text_files.hpp"
#include "kavu.h"
#include "kavu_files.hpp"
#include "support/units.hpp"
#include "vegetation/veg_kavu.hpp"
#include "veg_inputs.hpp"

namespace {

using kavu_test::kTemperature;
using kavu_test::kVegetation;
using kavu_test::OneSection;
using kavu_test::write_text;

class KavuEntry : public kavu_test::KavuFiles {
protected:
    void SetUp() override {
        KavuFiles::SetUp();
        write_text(dir_ / "vegetation.txt", kVegetation);
        write_text(dir_ / "temperature.txt", kTemperature);
    }
    OneSection model_;
};

// Each pass goes through one of the library's two exported names, with first reset to 0 so that
// each is a first call; both must read the inputs and set first to 1.
TEST_F(KavuEntry, FirstCallReadsTheInputsThroughBothNames) {
    for (auto entry : {&MAIN_VEG_KAVU, &veg_main_mod_mp_main_veg}) {
        kavu_logical first = 0;
        ::testing::internal::CaptureStdout();
        model_.call(entry, first, 0.0);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(first, 1);
        const char* tag = nullptr;
        const char* text = nullptr;
        EXPECT_EQ(KAVU_LAST_ERROR(&tag, &text), 0) << (text ? text : "");
        // No kind's roughness is applied before the updates: rr as given.
        EXPECT_EQ(model_.rr[0], 0.03);
        const auto echo = zephra_test::read_lines(dir_ / "veg_err.dat");
        ASSERT_FALSE(echo.empty());
        EXPECT_EQ(echo[0], "      1   VPM       1.000      10.000");
        // Removing the echo keeps the next pass's check of its first line about that pass's own
        // write.
        std::filesystem::remove(dir_ / "veg_err.dat");
    }
}

// VIT names a field that polyz.dbf lacks, so reading the shapefile stops the library inside
// read_ENV; the report gives the field upper-cased.
TEST_F(KavuEntry, AFailureIsKeptForTheCallerAndClearedByTheNextCall) {
    write_text(dir_ / "vegetation.txt", "VPM 1 1\nVNM 1 1\nVIN polyz.shp\nVIT nofield\nEND\n");
    kavu_logical first = 0;
    ::testing::internal::CaptureStdout();
    model_.call(&MAIN_VEG_KAVU, first, 0.0);
    ::testing::internal::GetCapturedStdout();
    const char* tag = nullptr;
    const char* text = nullptr;
    // A return of 1 means a failure is kept, and the tag and text point at its report.
    ASSERT_EQ(KAVU_LAST_ERROR(&tag, &text), 1);
    EXPECT_STREQ(tag, "read_ENV");
    EXPECT_NE(std::string(text).find("NOFIELD named by VIT"), std::string::npos) << text;

    // A new first call with sound input starts afresh and clears it.
    write_text(dir_ / "vegetation.txt", kVegetation);
    // first goes back to 0 so the call is a new first call, which must clear the kept failure.
    first = 0;
    ::testing::internal::CaptureStdout();
    model_.call(&MAIN_VEG_KAVU, first, 0.0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(KAVU_LAST_ERROR(&tag, &text), 0);
}

TEST_F(KavuEntry, TheLibraryUnitsNeverMeetTheProgramUnits) {
    // The program holds its own unit 101 (a plot window's number, say).
    zephra::UnitTable& u = zephra::units();
    ASSERT_TRUE(u.open(101, (dir_ / "program.txt").string(), zephra::UnitMode::write));
    u.write_line(101, "program line 1");
    kavu_logical first = 0;
    ::testing::internal::CaptureStdout();
    model_.call(&MAIN_VEG_KAVU, first, 0.0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(KAVU_LAST_ERROR(nullptr, nullptr), 0);
    u.write_line(101, "program line 2");
    u.close(101);
    EXPECT_EQ(zephra_test::read_lines(dir_ / "program.txt"),
              (std::vector<std::string>{"program line 1", "program line 2"}));
    // The library's input file also keeps its first line.
    EXPECT_EQ(zephra_test::read_lines(dir_ / "vegetation.txt").front(), "VPM 1.0 10.0");
}

// The program's call: a library failure ends the run through err_sub, with
// the library's report in the error file.
TEST_F(KavuEntry, TheProgramEndsTheRunOnALibraryFailure) {
    write_text(dir_ / "vegetation.txt", "VPM 1 1\nVNM 1 1\nVIN missing.shp\nVIT code\nEND\n");
    ASSERT_TRUE(zephra::units().open(3, (dir_ / "t_ERR.DAT").string(), zephra::UnitMode::write));
    zephra::err_sub("FIRST TIME", "", 0);

    using zephra::FArray;
    // One river of one section with two points: nsta(1) = 1 station, npt(1) = 2 points, and
    // locriv(1) = 1 marks the river's first section.
    const int nxc = 1, maxpts = 2;
    FArray<std::int32_t, 1> nsta(1), npt(nxc), locriv(1), num_rr(nxc), gw_zone(nxc),
        plot_xs(nxc);
    nsta(1) = 1;
    npt(1) = 2;
    locriv(1) = 1;
    FArray<double, 2> loc_rr(KAVU_MAX_RR_ZONES, nxc), sect_rr(KAVU_MAX_RR_ZONES, nxc);
    FArray<double, 2> pts(maxpts, nxc), rr(maxpts, nxc);
    FArray<double, 3> wpm(maxpts, nxc, 1);
    FArray<zephra::xc_type, 1> xc(nxc);
    FArray<zephra::hyd_prop4, 1> xc_prop(nxc);
    std::int32_t veg_first = 0;
    // expect_stop runs the call, expects it to end the run and returns the screen output; pts
    // serves for several of the point arrays.
    const std::string screen = zephra_test::expect_stop([&] {
        zephra::MAIN_VEG_KAVU(true, veg_first, 1, nxc, maxpts, nsta, npt, locriv, loc_rr,
                              sect_rr, num_rr, 0.0, 2451545, 0.0, xc, xc_prop, pts, pts, rr, wpm,
                              pts, pts, pts, gw_zone, pts, pts, plot_xs, 0);
    });
    // The first call is marked done even though reading failed.
    EXPECT_EQ(veg_first, 1);
    // All units, t_ERR.DAT among them, are closed before the file is read back.
    zephra::units().close_all();
    const auto err = zephra_test::read_lines(dir_ / "t_ERR.DAT");
    ASSERT_EQ(err.size(), 4u);
    EXPECT_EQ(err[2],
              "ERROR in: read_ENV: file missing.shp does not exist or is being used by another "
              "program");
    EXPECT_EQ(err[3], " ....TERMINATING PROGRAM....");
    EXPECT_NE(screen.find("ERROR in opening file"), std::string::npos) << screen;
}

}  // namespace
