// The run monitor: its images, profile drawing, section windows, legend and
// status lines, on small hand-made model states.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/model_setup.hpp"
#include "common/png_file.hpp"
#include "common/run_files.hpp"
#include "console/canvas.hpp"
#include "output/output_mnt.hpp"

namespace {

using namespace zephra;
using console::Canvas;
using console::rgb;
using zephra_test::png_size;

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kBlue = rgb(0, 0, 255);
constexpr std::uint32_t kWhite = rgb(255, 255, 255);
constexpr std::uint32_t kRed = rgb(255, 0, 0);
constexpr std::uint32_t kMagenta = rgb(255, 0, 255);
constexpr std::uint32_t kGrey = rgb(128, 128, 128);
constexpr std::uint32_t kGreen = rgb(0, 255, 0);
constexpr std::uint32_t kCyan = rgb(0, 255, 255);
constexpr std::uint32_t kOlive = rgb(85, 85, 0);
constexpr std::uint32_t kYellow = rgb(255, 255, 0);

std::string pad80(std::string s) {
    s.resize(80, ' ');
    return s;
}

// Pixel coordinate of the drawing rules: INT(size * f) with f = clamp(num/den),
// flipped to INT(size * (1 - f)).
int pix(int size, double num, double den, bool flipped) {
    double f = std::min(1.0, std::max(0.0, num / den));
    if (flipped) f = 1.0 - f;
    return int(size * f);
}

// No run files: the folder holds only what the monitor writes.
class MonitorTest : public zephra_test::RunFilesFixture {
protected:
    MonitorTest() : RunFilesFixture("mnt", Files::none) {}

    void SetUp() override {
        RunFilesFixture::SetUp();
        run_scratch().reset();
        set_monitor_base_name((dir_ / "run").string());
        set_monitor_refresh(0.0);  // every call redraws
    }
    void TearDown() override {
        run_scratch().reset();
        set_monitor_base_name("");
        set_monitor_refresh(1.0);
        RunFilesFixture::TearDown();
    }

    // Sizes; rivers given by their section counts, each followed by its
    // outlet slot.
    void build(std::vector<int> sections, int maxpts = 5) {
        int nxc = 0;
        for (int n : sections) nxc += n + 1;
        ModelState& s = state();
        s.t_end = 100.0;
        zephra_test::allocate_model({.nriv = int(sections.size()), .nxc = nxc, .maxpts = maxpts,
            .maxarea = 2, .maxnbp = 1, .maxtube = 1, .maxnts = 1, .nibc_total = 1, .maxlay = 1,
            .nf = 1, .ncontam = 1});
        int loc = 1;
        for (int r = 1; r <= s.nriv; ++r) {
            s.locriv(r) = loc;
            s.nsta(r) = sections[std::size_t(r - 1)];
            loc += s.nsta(r) + 1;
        }
        xc_prop.allocate(s.nxc);
        z_gw.allocate(s.maxpts, s.nxc);
        plot_xs.allocate(s.nxc);
    }

    // River 1 of eleven sections 100 apart; water falls 0.05 a section, the
    // beds 0.2; the initial bed lies 0.5 above the current one.
    void one_river() {
        build({11});
        ModelState& s = state();
        for (int j = 1; j <= 11; ++j) {
            s.xc(j).xt = 1000.0 - 100.0 * (j - 1);
            s.xc(j).z_init = 9.0;
            xc_prop(j)(4).z = 9.0 - 0.05 * j;
            xc_prop(j)(4).zb = 5.0 - 0.2 * j;
            s.zb0(j) = 5.5 - 0.2 * j;
        }
    }

    // Profile pixel of section j at elevation e, by the range the first
    // call of one_river() fixes.
    void profile_px(int j, double e, int& px, int& py) const {
        const double rx = 1000.0, rz = 9.0 - (5.0 - 0.2 * 11);
        const double xmax = 1000.0 + 0.05f * rx, xmin = 0.0 - 0.05f * rx;
        const double ymax = 9.0 + 0.35f * rz, ymin = (5.0 - 0.2 * 11) - 0.35f * rz;
        px = pix(1000, xmax - state().xc(j).xt, xmax - xmin, false);
        py = pix(800, e - ymin, ymax - ymin, true);
    }

    // Cross section 3 of one_river(): a V of five points 10 apart,
    // water at 3, banks at points 2 and 4.
    void v_section() {
        ModelState& s = state();
        const int isec = 3;
        const double sta[5] = {0, 10, 20, 30, 40}, bed[5] = {5, 1, 0, 1, 5};
        s.npt(isec) = 5;
        s.npt0(isec) = 5;
        for (int i = 1; i <= 5; ++i) {
            s.crosloc(i, isec) = s.crosloc0(i, isec) = sta[i - 1];
            s.bottom(i, isec) = bed[i - 1];
            s.bottom0(i, isec) = bed[i - 1] + 0.5;
        }
        s.xc(isec).lob_point = 2;
        s.xc(isec).rob_point = 4;
        xc_prop(isec)(4).z = 3.0;
        s.nplot_xs = 1;
        plot_xs(1) = isec;
    }

    // Pixel of the plot window of the V section at station st, elevation z
    // (range: stations 0-40, elevations 0-5.5 before the margins).
    static void xs_px(double st, double z, int& px, int& py, double ymin0 = 0.0) {
        double xmax = 40, xmin = 0, ymax = 5.5, ymin = ymin0;
        xmax += 0.05f * (xmax - xmin);
        ymax += 0.05f * (ymax - ymin);
        xmin -= 0.05f * (xmax - xmin);
        ymin -= 0.35f * (ymax - ymin);
        px = pix(500, xmax - st, xmax - xmin, true);
        py = pix(450, z - ymin, ymax - ymin, true);
    }

    void call(int istep, double tt = 12.5, double dt = 0.5, int out_flag = 0) {
        output_mnt(z_gw, 0, istep, tt, dt, xc_prop, state().bed_rock, plot_xs, out_flag, 0);
    }

    std::string image(const std::string& suffix) const { return (dir_ / ("run" + suffix)).string(); }

    static int text_pixels(const Canvas& c, int row, int col, int ncol) {
        int n = 0;
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (col - 1) * 8; x < (col - 1 + ncol) * 8; ++x) n += c.pixel(x, y) == kWhite;
        return n;
    }

    FArray<hyd_prop4, 1> xc_prop;
    FArray<double, 2> z_gw;
    FArray<std::int32_t, 1> plot_xs;
};

TEST(MonitorStatus, LinesAsFormatted) {
    struct Case {
        double minutes;
        std::int32_t istep;
        double dt, tt, t_end;
        const char* l1;
        const char* l2;
        const char* l3;
    };
    const Case cases[] = {
        {0.0166667, 7, 0.5, 12.5, 100.0, "Computation time (mins) =  0.1667E-01",
         "Time step number        =          7 , dt (hrs) =  0.5000    ",
         "Simulated time   (hrs)  =   12.50     of   100.0    "},
        {0.0, 123456, 0.25e-2, 0.0, 87600.0, "Computation time (mins) =   0.000    ",
         "Time step number        =     123456 , dt (hrs) =  0.2500E-02",
         "Simulated time   (hrs)  =   0.000     of  0.8760E+05"},
        {1234.5678, -2147483647 - 1, -3.0, 9999.4, 12345.6, "Computation time (mins) =   1235.    ",
         "Time step number        = ********** , dt (hrs) =  -3.000    ",
         "Simulated time   (hrs)  =   9999.     of  0.1235E+05"},
    };
    for (const Case& t : cases) {
        const auto lines = monitor_status_lines(t.minutes, t.istep, t.dt, t.tt, t.t_end);
        EXPECT_EQ(lines[0], pad80(t.l1));
        EXPECT_EQ(lines[1], pad80(t.l2));
        EXPECT_EQ(lines[2], pad80(t.l3));
    }
}

TEST_F(MonitorTest, FirstCallWritesImagesWithTitlesAndStatusLines) {
    one_river();
    v_section();
    call(0, 12.5, 0.5);

    int w = 0, h = 0;
    std::string title;
    ASSERT_TRUE(png_size(image("_MONITOR_Profile.png"), w, h, title));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(title, "Simulated Profile for River  1");
    ASSERT_TRUE(png_size(image("_MONITOR_XS_1.png"), w, h, title));
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 450);
    EXPECT_EQ(title, "Cross Section Output #   3, Distance =     800.0");
    EXPECT_FALSE(std::filesystem::exists(image("_MONITOR_Profile_2.png")));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);  // no temporary files left

    // Status lines: rows 2 and 3 exactly as formatted, drawn whole over the
    // first 80 cells; row 1 starts with its fixed words.
    const Canvas* prof = console::find_window(51);
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(prof->title(), pad80("Simulated Profile for River  1"));
    Canvas ref(1000, 800);
    ref.set_text_color(kWhite);
    const auto lines = monitor_status_lines(0.0, 0, 0.5, 12.5, 100.0);
    for (int row = 1; row <= 3; ++row) {
        ref.set_text_position(row, 1);
        ref.out_text(lines[std::size_t(row - 1)]);
    }
    for (int y = 0; y < 48; ++y) {
        const int xend = y < 16 ? 26 * 8 : 80 * 8;
        for (int x = 0; x < xend; ++x) ASSERT_EQ(prof->pixel(x, y), ref.pixel(x, y)) << x << "," << y;
    }
    EXPECT_GT(text_pixels(*prof, 1, 28, 10), 0);  // the minutes
    EXPECT_EQ(text_pixels(*prof, 4, 1, 80), 0);
}

TEST_F(MonitorTest, ProfileLinesAndMarkers) {
    one_river();
    call(0);
    const Canvas& c = *console::find_window(51);
    int px = 0, py = 0;
    for (int j = 2; j <= 11; ++j) {
        SCOPED_TRACE(j);
        profile_px(j, 9.0 - 0.05 * j, px, py);
        EXPECT_EQ(c.pixel(px, py), kBlue);
        EXPECT_EQ(c.pixel(px - 1, py + 1), kBlue);  // small marker
        // The larger marker only at global index 10.
        EXPECT_EQ(c.pixel(px, py + 2), j == 10 ? kBlue : kBlack);
        EXPECT_EQ(c.pixel(px - 3, py - 1), j == 10 ? kBlue : kBlack);
        profile_px(j, 5.0 - 0.2 * j, px, py);
        EXPECT_EQ(c.pixel(px, py), kRed);
        profile_px(j, 5.5 - 0.2 * j, px, py);
        EXPECT_EQ(c.pixel(px, py), kWhite);
    }
    // The first section: reached by the line, but no marker.
    profile_px(1, 9.0 - 0.05, px, py);
    EXPECT_EQ(c.pixel(px, py), kBlue);
    EXPECT_EQ(c.pixel(px - 1, py + 1), kBlack);
    EXPECT_EQ(c.pixel(px - 1, py), kBlack);
    // Locations run from right to left: the largest (section 1) near the
    // left edge, the smallest (section 11) near the right edge.
    profile_px(1, 0, px, py);
    EXPECT_EQ(px, 45);
    profile_px(11, 0, px, py);
    EXPECT_EQ(px, 954);
}

TEST_F(MonitorTest, RedrawsWaitForTheRefreshIntervalExceptAtTheEnd) {
    one_river();
    v_section();
    set_monitor_refresh(3600.0);
    int px = 0, py = 0, px_new = 0, py_new = 0;
    profile_px(6, 9.0 - 0.05 * 6, px, py);
    profile_px(6, 8.0, px_new, py_new);
    ASSERT_NE(py, py_new);

    // Within the interval of the set-up, neither the first call nor later
    // mid-run calls draw or write anything; the windows are open.
    call(0);
    xc_prop(6)(4).z = 8.0;
    call(1, 13.0);
    const Canvas& c = *console::find_window(51);
    EXPECT_EQ(c.title(), pad80("Simulated Profile for River  1"));
    EXPECT_EQ(c.pixel(px_new, py_new), kBlack);
    EXPECT_FALSE(std::filesystem::exists(image("_MONITOR_Profile.png")));
    EXPECT_FALSE(std::filesystem::exists(image("_MONITOR_XS_1.png")));

    // The run's end always draws and writes, the end's state in it.
    call(2, 13.5, 0.5, 1);
    EXPECT_EQ(c.pixel(px, py), kBlack);
    EXPECT_EQ(c.pixel(px_new, py_new), kBlue);
    const std::string profile = zephra_test::read_text(image("_MONITOR_Profile.png"));
    EXPECT_FALSE(profile.empty());
    EXPECT_TRUE(std::filesystem::exists(image("_MONITOR_XS_1.png")));

    // A mid-run call within the interval of that redraw changes nothing.
    xc_prop(6)(4).z = 9.0 - 0.05 * 6;
    call(3, 14.0);
    EXPECT_EQ(c.pixel(px_new, py_new), kBlue);
    EXPECT_EQ(zephra_test::read_text(image("_MONITOR_Profile.png")), profile);

    // Once the interval has passed, a mid-run call redraws.
    set_monitor_refresh(0.0);
    call(4, 14.5);
    EXPECT_EQ(c.pixel(px, py), kBlue);
    EXPECT_EQ(c.pixel(px_new, py_new), kBlack);
    EXPECT_NE(zephra_test::read_text(image("_MONITOR_Profile.png")), profile);
}

TEST_F(MonitorTest, ProfileRangeIsFixedAtTheFirstCall) {
    one_river();
    call(0);
    // Later the water of section 8 rises far above the range and the bed
    // of section 9 drops below it: both are drawn on the window's edge (to
    // the right of the status lines), and the other sections stay where
    // they were.
    xc_prop(8)(4).z = 500.0;
    xc_prop(9)(4).zb = -500.0;
    call(3, 14.0);
    const Canvas& c = *console::find_window(51);
    int px = 0, py = 0;
    profile_px(8, 0, px, py);
    ASSERT_GT(px, 80 * 8);
    EXPECT_EQ(c.pixel(px, 0), kBlue);
    profile_px(9, 0, px, py);
    EXPECT_EQ(c.pixel(px, 799), kRed);
    profile_px(6, 9.0 - 0.05 * 6, px, py);
    EXPECT_EQ(c.pixel(px, py), kBlue);
}

TEST_F(MonitorTest, TwoRiversAddTheirTopMargins) {
    // Each river: Ztop = 100, Zbot = 90, locations 0 to 200.
    build({3, 3});
    ModelState& s = state();
    for (int r = 1; r <= 2; ++r)
        for (int k = 0; k < 3; ++k) {
            const int j = s.locriv(r) + k;
            s.xc(j).xt = 200.0 - 100.0 * k;
            s.xc(j).z_init = 100.0;
            xc_prop(j)(4).z = 100.0;
            xc_prop(j)(4).zb = 90.0;
            s.zb0(j) = 90.0;
        }
    call(0);
    const double ymax = 100.0 + 2 * (0.35f * 10.0), ymin = 90.0 - 0.35f * 10.0;
    const double xmax = 200.0 + 0.05f * 200.0, xmin = 0.0 - 0.05f * 200.0;
    const int px = pix(1000, xmax - 100.0, xmax - xmin, false);
    const int py = pix(800, 100.0 - ymin, ymax - ymin, true);
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        const Canvas& c = *console::find_window(50 + r);
        EXPECT_EQ(c.pixel(px, py), kBlue);
        EXPECT_EQ(c.pixel(px, py + 2), kBlack);
    }
    // Status lines only in river 1's window.
    EXPECT_GT(text_pixels(*console::find_window(51), 2, 1, 25), 0);
    EXPECT_EQ(text_pixels(*console::find_window(52), 2, 1, 25), 0);
    int w = 0, h = 0;
    std::string title;
    ASSERT_TRUE(png_size(image("_MONITOR_Profile_2.png"), w, h, title));
    EXPECT_EQ(title, "Simulated Profile for River  2");
}

TEST_F(MonitorTest, SectionWindowDrawing) {
    one_river();
    v_section();
    ModelState& s = state();
    s.dry(1, 3) = 1;
    s.dry(5, 3) = 1;
    call(0);
    const Canvas& c = *console::find_window(101);
    int px = 0, py = 0;
    // Current bed: red markers; banks: magenta markers over them.
    for (int i : {1, 3, 5}) {
        xs_px(s.crosloc(i, 3), s.bottom(i, 3), px, py);
        EXPECT_EQ(c.pixel(px, py), kRed) << i;
        EXPECT_EQ(c.pixel(px - 1, py + 1), kRed) << i;
    }
    for (int i : {2, 4}) {
        xs_px(s.crosloc(i, 3), s.bottom(i, 3), px, py);
        EXPECT_EQ(c.pixel(px, py), kMagenta) << i;
        xs_px(s.crosloc0(i, 3), s.bottom0(i, 3), px, py);
        EXPECT_EQ(c.pixel(px, py), kBlue) << i;  // initial bank point
    }
    // Initial bed between its points.
    xs_px(15.0, 0.5 + 0.5, px, py);
    EXPECT_EQ(c.pixel(px, py), kWhite);
    // Water surface at y(3): from where the bed crosses it (station 5) to
    // where it crosses again (station 35); not over the dry banks.
    int x5 = 0, x35 = 0, yw = 0;
    xs_px(5.0, 3.0, x5, yw);
    xs_px(35.0, 3.0, x35, yw);
    EXPECT_EQ(c.pixel(x5 + 1, yw), kBlue);
    EXPECT_EQ(c.pixel((x5 + x35) / 2, yw), kBlue);
    EXPECT_EQ(c.pixel(x35 - 1, yw), kBlue);
    EXPECT_EQ(c.pixel(x5 - 4, yw), kBlack);
    EXPECT_EQ(c.pixel(x35 + 4, yw), kBlack);
    // Nothing of the section over the legend's side except the legend.
    xs_px(40.0, 5.0, px, py);
    EXPECT_LE(px, 500);
}

TEST_F(MonitorTest, WaterSurfaceSkipsPairsOfDryPoints) {
    one_river();
    v_section();
    ModelState& s = state();
    s.dry(2, 3) = 1;
    s.dry(3, 3) = 1;  // pair 2-3 dry: no segment; 3-4 has one wet point
    call(0);
    const Canvas& c = *console::find_window(101);
    int px = 0, yw = 0;
    xs_px(15.0, 3.0, px, yw);
    EXPECT_EQ(c.pixel(px, yw), kBlack);
    xs_px(25.0, 3.0, px, yw);
    EXPECT_EQ(c.pixel(px, yw), kBlue);
}

TEST_F(MonitorTest, LegendEntriesPackedWithoutGaps) {
    struct Case {
        const char* name;
        bool l_rock;
        int ndead;
        double dead_e;
        int npdead, nlevee;
        double levee_e;
        int nblock;
        std::vector<std::uint32_t> colours;  // sample colour of each entry, in order
    };
    const std::vector<Case> cases = {
        {"plain", false, 0, 0, 0, 0, 0, 0, {kBlue, kWhite, kRed, kMagenta}},
        {"bedrock", true, 0, 0, 0, 0, 0, 0, {kBlue, kWhite, kRed, kMagenta, kGrey}},
        {"ineffective in force", false, 1, 3.0, 0, 0, 0, 0, {kBlue, kWhite, kRed, kMagenta, kGreen}},
        {"ineffective under water", false, 1, 2.9, 0, 0, 0, 0, {kBlue, kWhite, kRed, kMagenta}},
        {"all", true, 1, 4.0, 1, 1, 3.5, 1,
         {kBlue, kWhite, kRed, kMagenta, kGrey, kGreen, kCyan, kOlive, kYellow}},
        {"levee under water, blocked", false, 0, 0, 0, 1, 2.0, 1, {kBlue, kWhite, kRed, kMagenta, kYellow}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        run_scratch().reset();
        reset_state();
        // The monitor went with the run's work areas, its image names too.
        set_monitor_base_name((dir_ / "run").string());
        one_river();
        v_section();
        ModelState& s = state();
        xc_type& xc = s.xc(3);
        s.bed_rock(3).l_rock = t.l_rock;
        xc.ndead = t.ndead;
        xc.npdead = t.npdead;
        xc.nlevee = t.nlevee;
        xc.nblock = t.nblock;
        xc.dead_1(1) = 0;
        xc.dead_2(1) = 15;
        xc.dead_3(1) = t.dead_e;
        xc.pdead_1(1) = 25;
        xc.pdead_2(1) = 40;
        xc.pdead_3(1) = 4.5;
        xc.levee_3(1) = t.levee_e;
        call(0);
        const Canvas& c = *console::find_window(101);
        const int x0 = 700 - 180;
        for (std::size_t k = 0; k < t.colours.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const int y = 24 + 32 * int(k);
            // The bank entry is a marker only; the others have a line or box at x0.
            if (t.colours[k] == kMagenta) {
                EXPECT_EQ(c.pixel(700 - 157, y), kMagenta);
                EXPECT_EQ(c.pixel(x0, y), kBlack);
            } else {
                EXPECT_EQ(c.pixel(x0 + 3, y), t.colours[k]);
            }
            EXPECT_GT(text_pixels(c, 2 * int(k) + 2, 73, 15), 0);
        }
        const int after = int(t.colours.size()) + 1;
        EXPECT_EQ(text_pixels(c, 2 * after, 73, 15), 0);
        EXPECT_EQ(c.pixel(x0 + 3, 24 + 32 * (after - 1)), kBlack);
    }
}

TEST_F(MonitorTest, AreasFilledBetweenBedAndElevation) {
    one_river();
    v_section();
    ModelState& s = state();
    xc_type& xc = s.xc(3);
    // An ineffective area over stations 0-15 at 4 (in force: water at 3)
    // and a permanent one over 25-40 at 4.5.
    xc.ndead = 1;
    xc.dead_1(1) = 0;
    xc.dead_2(1) = 15;
    xc.dead_3(1) = 4.0;
    xc.npdead = 1;
    xc.pdead_1(1) = 25;
    xc.pdead_2(1) = 40;
    xc.pdead_3(1) = 4.5;
    call(0);
    const Canvas& c = *console::find_window(101);
    int px = 0, py = 0;
    xs_px(8.0, 3.6, px, py);  // bed at 1.8 here
    EXPECT_EQ(c.pixel(px, py), kGreen);
    xs_px(8.0, 4.3, px, py);  // above the area
    EXPECT_EQ(c.pixel(px, py), kBlack);
    // The shape closes at the first point at or right of the area's right
    // station (station 20), and no further.
    xs_px(18.0, 3.6, px, py);
    EXPECT_EQ(c.pixel(px, py), kGreen);
    xs_px(22.0, 3.6, px, py);
    EXPECT_EQ(c.pixel(px, py), kBlack);
    xs_px(33.0, 4.2, px, py);  // bed at 2.2 here
    EXPECT_EQ(c.pixel(px, py), kCyan);
    xs_px(27.0, 0.2, px, py);  // under the bed
    EXPECT_EQ(c.pixel(px, py), kBlack);

    // Under water the ineffective area is not drawn.
    xc_prop(3)(4).z = 4.1;
    call(1);
    xs_px(8.0, 3.6, px, py, 0.0);
    // The range grew with the water (ymax 5.5 stays the largest): same mapping.
    EXPECT_NE(console::find_window(101)->pixel(px, py), kGreen);
}

TEST_F(MonitorTest, BedrockDrawnForAnySectionWithPoints) {
    one_river();
    v_section();
    ModelState& s = state();
    bed_rock_type& br = s.bed_rock(3);
    br.nrock = 2;
    br.rock_sta(1) = 10;
    br.rock_z(1) = -2.0;
    br.rock_sta(2) = 30;
    br.rock_z(2) = -2.0;
    // Switch off: the range ignores the rock, which then lies below it and
    // is drawn on the bottom edge.
    br.l_rock = false;
    call(0);
    int px = 0, py = 0;
    for (double sta : {10.0, 30.0}) {
        xs_px(sta, 0.0, px, py);
        EXPECT_EQ(console::find_window(101)->pixel(px, 449), kGrey) << sta;
    }
    // Switch on: the range takes the rock in.
    br.l_rock = true;
    call(1);
    xs_px(20.0, -2.0, px, py, -2.0);
    EXPECT_EQ(console::find_window(101)->pixel(px, py), kGrey);
    EXPECT_LT(py, 449);
}

TEST_F(MonitorTest, GroundwaterLineOnlyWithVegetation) {
    for (int veg : {0, 1}) {
        SCOPED_TRACE(veg);
        run_scratch().reset();
        reset_state();
        // The monitor went with the run's work areas, its image names too.
        set_monitor_base_name((dir_ / "run").string());
        one_river();
        v_section();
        state().veg_switch = veg;
        for (int i = 1; i <= 5; ++i) z_gw(i, 3) = 2.0;
        call(0);
        int px = 0, py = 0;
        xs_px(25.0, 2.0, px, py);
        EXPECT_EQ(console::find_window(101)->pixel(px, py), veg ? kBlue : kBlack);
    }
}

TEST_F(MonitorTest, PlotWindowTakesANewSection) {
    one_river();
    v_section();
    ModelState& s = state();
    s.npt(4) = 2;
    s.npt0(4) = 2;
    s.crosloc(2, 4) = s.crosloc0(2, 4) = 10;
    call(0);
    plot_xs(1) = 4;
    call(1);
    EXPECT_EQ(console::find_window(101)->title(), pad80("Cross Section Output #   4, Distance =     700.0"));
    int w = 0, h = 0;
    std::string title;
    ASSERT_TRUE(png_size(image("_MONITOR_XS_1.png"), w, h, title));
    EXPECT_EQ(title, "Cross Section Output #   4, Distance =     700.0");
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 450);
}

TEST_F(MonitorTest, NoPlotWindowsAndBaseNameFromTheEchoFile) {
    one_river();
    state().nplot_xs = 0;
    set_monitor_base_name("");
    const std::string echo = (dir_ / "case_OUT.DAT").string();
    ASSERT_TRUE(units().open(2, echo, UnitMode::write));
    call(0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "case_MONITOR_Profile.png"));
    EXPECT_EQ(console::find_window(101), nullptr);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        files += e.path().extension() == ".png";
    EXPECT_EQ(files, 1);
}

}  // namespace
