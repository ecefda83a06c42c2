#include "output/output_mnt.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "console/canvas.hpp"
#include "model/run_scratch.hpp"
#include "model/wall_clock.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

using console::Canvas;
using console::Fill;
using console::rgb;
using console::xycoord;

constexpr std::uint32_t kBlack = rgb(0, 0, 0);
constexpr std::uint32_t kBlue = rgb(0, 0, 255);
constexpr std::uint32_t kWhite = rgb(255, 255, 255);
constexpr std::uint32_t kRed = rgb(255, 0, 0);
constexpr std::uint32_t kMagenta = rgb(255, 0, 255);
constexpr std::uint32_t kGrey = rgb(128, 128, 128);
constexpr std::uint32_t kGreen = rgb(0, 255, 0);
constexpr std::uint32_t kCyan = rgb(0, 255, 255);
constexpr std::uint32_t kOlive = rgb(85, 85, 0);
constexpr std::uint32_t kYellow = rgb(255, 255, 0);

constexpr std::size_t kLineLen = 80;  // title and status buffers

// State of the monitor from call to call, set up at the first call.
struct Monitor {
    bool ready = false;
    std::vector<int> xs_unit;     // window key of plot window j (element j - 1)
    std::vector<int> xs_shown;    // section shown by plot window j, 0 before
    std::vector<int> prof_unit;   // window key of the profile of river r
    double prof_xmin = 0.0, prof_xmax = 0.0, prof_ymin = 0.0, prof_ymax = 0.0;
    std::int16_t prof_width = 1000, prof_height = 800;
    std::int16_t xs_width = 700, xs_height = 450;
    std::vector<double> xs_xmin, xs_xmax, xs_ymin, xs_ymax;
    ClockReading mon_start{};
    std::string base_name;                // set by set_monitor_base_name
    std::vector<std::string> xs_image;    // image file of plot window j
    std::vector<std::string> prof_image;  // image file of the profile of river r
    std::vector<xycoord> poly_pts;        // polygon of one area, reused
    // When the windows were last drawn and written.
    std::chrono::steady_clock::time_point last_shown{};

    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;
    // The monitor's windows end with it.
    ~Monitor() { console::close_windows(); }
};

Monitor& monitor() { return run_scratch().area<Monitor>(); }

// Least wall-clock time between two redraws of the windows in mid-run.
double g_refresh_seconds = 1.0;

// Window keys: the model's units 50 + r and 100 + j.  Profiles beyond river
// 50 take keys of their own, so they never meet the plot windows.
int profile_key(int r) { return r <= 50 ? 50 + r : 1000000 + r; }
int plot_key(int j) { return 100 + j; }

std::string blank_pad(std::string s) {
    s.resize(kLineLen, ' ');
    return s;
}

// v limited to [0, 1]; a NaN counts as 0.
double clamp01(double v) {
    if (!(v > 0.0)) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// size * f as a pixel coordinate (truncated), where f = clamp(num / den),
// or size * (1 - f) when flipped.  A zero range gives coordinate 0.
std::int16_t to_pixel(std::int16_t size, double num, double den, bool flipped) {
    if (den == 0.0) return 0;
    double f = clamp01(num / den);
    if (flipped) f = 1.0 - f;
    return static_cast<std::int16_t>(static_cast<int>(double(size) * f));
}

// Corner of a marker: INT(c + d), in single precision.
int marker_corner(std::int16_t c, float d) { return static_cast<int>(static_cast<float>(c) + d); }

void marker(Canvas& cv, std::int16_t x, std::int16_t y, float half) {
    cv.ellipse(Fill::interior, marker_corner(x, -half), marker_corner(y, half), marker_corner(x, half),
               marker_corner(y, -half));
}

int graphicsmode(std::int16_t width, std::int16_t height, const std::string& title) {
    Canvas* cv = console::active_window();
    if (!cv) return 0;
    cv->resize(width, height);
    cv->set_title(title);
    return 1;
}

int activatewindow(int unit) { return console::set_active_window(unit) ? 1 : 0; }

// Base name of the image files: the one set by the program, else taken from
// the echo file "<base>_OUT.DAT", else "ZEPHRA".
std::string image_base() {
    Monitor& m = monitor();
    if (!m.base_name.empty()) return m.base_name;
    const std::string& echo = units().path(2);
    const std::string suffix = "_OUT.DAT";
    if (echo.size() > suffix.size() && echo.compare(echo.size() - suffix.size(), suffix.size(), suffix) == 0)
        return echo.substr(0, echo.size() - suffix.size());
    return "ZEPHRA";
}

// Opens plot window j (1-based) when it is not open yet.
void ensure_plot_window(int j) {
    Monitor& m = monitor();
    while (int(m.xs_unit.size()) < j) {
        const int k = int(m.xs_unit.size()) + 1;
        m.xs_unit.push_back(plot_key(k));
        m.xs_shown.push_back(0);
        m.xs_xmin.push_back(0.0);
        m.xs_xmax.push_back(0.0);
        m.xs_ymin.push_back(0.0);
        m.xs_ymax.push_back(0.0);
        m.xs_image.push_back(image_base() + "_MONITOR_XS_" + std::to_string(k) + ".png");
        console::open_window(plot_key(k));
    }
}

// Number of entries of a per-area list that may be read.
int areas(std::int32_t n, const FArray<double, 1>& a) {
    return std::clamp<int>(n, 0, int(a.allocated() ? a.extent(1) : 0));
}

// Bedrock points of a section that may be read.
int rock_points(const bed_rock_type& br) {
    const std::int64_t cap = br.rock_z.allocated() ? std::min(br.rock_z.extent(1), br.rock_sta.extent(1)) : 0;
    return int(std::clamp<std::int64_t>(br.nrock, 0, cap));
}

const bed_rock_type* rock_of(const FArray<bed_rock_type, 1>& bed_rock, int isec) {
    if (!bed_rock.allocated() || isec > bed_rock.extent(1)) return nullptr;
    return &bed_rock(isec);
}

// Plot range of the window showing section isec.
void section_range(const FArray<hyd_prop4, 1>& xc_prop, const bed_rock_type* br, int isec, double& xmin,
                   double& xmax, double& ymin, double& ymax) {
    const ModelState& s = state();
    const int n = std::min(s.npt(isec), s.maxpts);
    const double ws = xc_prop(isec)(4).z;
    if (n < 1) {
        xmin = xmax = 0.0;
        ymin = ymax = ws;
    } else {
        xmax = -std::numeric_limits<double>::max();
        xmin = std::numeric_limits<double>::max();
        ymax = ws;
        ymin = std::numeric_limits<double>::max();
        for (int i = 1; i <= n; ++i) {
            xmax = std::max(xmax, s.crosloc(i, isec));
            xmin = std::min(xmin, s.crosloc(i, isec));
            ymax = std::max({ymax, s.bottom0(i, isec), s.bottom(i, isec)});
            ymin = std::min({ymin, s.bottom0(i, isec), s.bottom(i, isec)});
        }
        if (br && br->l_rock)
            for (int i = 1, nr = rock_points(*br); i <= nr; ++i) ymin = std::min(ymin, br->rock_z(i));
    }
    xmax = xmax + 0.05f * (xmax - xmin);
    ymax = ymax + 0.05f * (ymax - ymin);
    xmin = xmin - 0.05f * (xmax - xmin);
    ymin = ymin - 0.35f * (ymax - ymin);
}

// Pixel mapping of a section window.
struct XsMap {
    double xmin, ymin, xmax, ymax;
    std::int16_t wp, h;
    std::int16_t px(double s) const { return to_pixel(wp, xmax - s, xmax - xmin, true); }
    std::int16_t py(double z) const { return to_pixel(h, z - ymin, ymax - ymin, true); }
};

// Fills the area between the bed of section isec and elevation e over the
// stations s1 to s2 (the polygon is traced into poly_pts).
void fill_area(Canvas& cv, const XsMap& mp, int isec, double s1, double s2, double e) {
    const ModelState& s = state();
    const int n = std::min(s.npt(isec), s.maxpts);
    std::vector<xycoord>& pts = monitor().poly_pts;
    pts.clear();
    auto add = [&](double sta, double z) { pts.push_back({mp.px(sta), mp.py(z)}); };
    for (int i = 1; i <= n; ++i) {
        const double si = s.crosloc(i, isec), bi = s.bottom(i, isec);
        if (si < s1 - 1e-10) continue;
        if (si > s2 - 1e-10 || i == n) {
            add(si, bi >= e ? e : bi);
            break;
        }
        const double sn = s.crosloc(i + 1, isec), bn = s.bottom(i + 1, isec);
        if (bi >= e && bn >= e) {
            add(si, e);
        } else if (bi >= e && e >= bn) {
            add(si, e);
            add(si + (sn - si) * (e - bi) / (bn - bi), e);
        } else if (bi <= e && e <= bn) {
            add(si, bi);
            add(si + (sn - si) * (e - bi) / (bn - bi), e);
        } else {
            add(si, bi);
        }
    }
    if (pts.empty()) return;
    const std::int16_t ye = mp.py(e);
    const std::int16_t x_last = pts.back().xcoord, x_first = pts.front().xcoord;
    pts.push_back({x_last, ye});
    pts.push_back({x_first, ye});
    cv.polygon(Fill::interior, pts);
}

void draw_section(Canvas& cv, const FArray<double, 2>& z_gw, const FArray<hyd_prop4, 1>& xc_prop,
                  const bed_rock_type* br, double xmin, double ymin, double xmax, double ymax, std::int16_t w,
                  std::int16_t h, int isec) {
    const ModelState& s = state();
    const xc_type& xc = s.xc(isec);
    const double ws = xc_prop(isec)(4).z;
    const XsMap mp{xmin, ymin, xmax, ymax, static_cast<std::int16_t>(w - 200), h};
    const int n = std::min(s.npt(isec), s.maxpts);
    const int n0 = std::min(s.npt0(isec), s.maxpts);
    const int nr = br ? rock_points(*br) : 0;
    const int ndead = areas(xc.ndead, xc.dead_3);
    const int npdead = areas(xc.npdead, xc.pdead_3);
    const int nlevee = areas(xc.nlevee, xc.levee_3);
    const int nblock = areas(xc.nblock, xc.block_3);

    // Legend, entries packed from the top.
    const int x0 = w - 180;
    int k = 0;
    auto entry = [&](const char* text, std::uint32_t colour) {
        ++k;
        cv.set_color(colour);
        cv.set_text_position(2 * k, 73);
        cv.out_text(text);
        return static_cast<std::int16_t>(24 + 32 * (k - 1));
    };
    auto sample_line = [&](int y) {
        cv.move_to(x0, y);
        cv.line_to(x0 + 46, y);
    };
    auto sample_box = [&](int y) { cv.rectangle(Fill::interior, x0, y - 2, w - 134, y + 2); };
    sample_line(entry("water surface", kBlue));
    sample_line(entry("initial bed", kWhite));
    {
        const std::int16_t y = entry("current bed", kRed);
        sample_line(y);
        marker(cv, static_cast<std::int16_t>(x0 + 25), y, 1.5f);
    }
    marker(cv, static_cast<std::int16_t>(w - 157), entry("bank", kMagenta), 1.5f);
    if (br && br->l_rock) {
        const std::int16_t y = entry("bedrock", kGrey);
        sample_line(y);
        marker(cv, static_cast<std::int16_t>(x0 + 25), y, 1.5f);
    }
    bool dead_shown = false, levee_shown = false;
    for (int a = 1; a <= ndead; ++a) dead_shown = dead_shown || xc.dead_3(a) >= ws;
    for (int a = 1; a <= nlevee; ++a) levee_shown = levee_shown || xc.levee_3(a) >= ws;
    if (dead_shown) sample_box(entry("ineff area", kGreen));
    if (npdead > 0) sample_box(entry("perm ineff area", kCyan));
    if (levee_shown) sample_box(entry("levee area", kOlive));
    if (nblock > 0) sample_box(entry("blocked area", kYellow));

    // Areas: permanent ineffective, ineffective in force, and (drawn the
    // same way, so the legend's levee and blocked entries have a shape)
    // levees in force and blocked areas.
    cv.set_color(kCyan);
    for (int a = 1; a <= npdead; ++a) fill_area(cv, mp, isec, xc.pdead_1(a), xc.pdead_2(a), xc.pdead_3(a));
    cv.set_color(kGreen);
    for (int a = 1; a <= ndead; ++a)
        if (ws <= xc.dead_3(a)) fill_area(cv, mp, isec, xc.dead_1(a), xc.dead_2(a), xc.dead_3(a));
    cv.set_color(kOlive);
    for (int a = 1; a <= nlevee; ++a)
        if (ws <= xc.levee_3(a)) fill_area(cv, mp, isec, xc.levee_1(a), xc.levee_2(a), xc.levee_3(a));
    cv.set_color(kYellow);
    for (int a = 1; a <= nblock; ++a) fill_area(cv, mp, isec, xc.block_1(a), xc.block_2(a), xc.block_3(a));

    // Initial bed.
    cv.set_color(kWhite);
    for (int i = 1; i <= n0; ++i) {
        const std::int16_t x = mp.px(s.crosloc0(i, isec)), y = mp.py(s.bottom0(i, isec));
        if (i == 1) cv.move_to(x, y);
        else cv.line_to(x, y);
    }
    // Bedrock, whenever the section has bedrock points.
    cv.set_color(kGrey);
    for (int i = 1; i <= nr; ++i) {
        const std::int16_t x = mp.px(br->rock_sta(i)), y = mp.py(br->rock_z(i));
        if (i == 1) cv.move_to(x, y);
        else cv.line_to(x, y);
        marker(cv, x, y, 1.5f);
        cv.move_to(x, y);
    }
    // Current bed.
    cv.set_color(kRed);
    for (int i = 1; i <= n; ++i) {
        const std::int16_t x = mp.px(s.crosloc(i, isec)), y = mp.py(s.bottom(i, isec));
        if (i == 1) cv.move_to(x, y);
        else cv.line_to(x, y);
        marker(cv, x, y, 1.5f);
        cv.move_to(x, y);
    }
    // Water or groundwater elevation of the points.
    if (s.veg_switch > 0 && z_gw.allocated() && isec <= z_gw.extent(2)) {
        cv.set_color(kBlue);
        for (int i = 1, ng = std::min<int>(n, z_gw.extent(1)); i <= ng; ++i) {
            const std::int16_t x = mp.px(s.crosloc(i, isec)), y = mp.py(z_gw(i, isec));
            if (i == 1) cv.move_to(x, y);
            else cv.line_to(x, y);
        }
    }
    // Bank points, initial then current; an index outside the points
    // (no bank given) has no marker.
    const int banks[2] = {xc.lob_point, xc.rob_point};
    cv.set_color(kBlue);
    for (const int i : banks)
        if (i >= 1 && i <= n0) marker(cv, mp.px(s.crosloc0(i, isec)), mp.py(s.bottom0(i, isec)), 1.5f);
    cv.set_color(kMagenta);
    for (const int i : banks)
        if (i >= 1 && i <= n) marker(cv, mp.px(s.crosloc(i, isec)), mp.py(s.bottom(i, isec)), 1.5f);

    // Water surface between neighbouring points that are not both dry.
    cv.set_color(kBlue);
    const std::int16_t yw = mp.py(ws);
    for (int i = 2; i <= n; ++i) {
        if (s.dry(i - 1, isec) != 0 && s.dry(i, isec) != 0) continue;
        const double s0 = s.crosloc(i - 1, isec), s1 = s.crosloc(i, isec);
        const double b0 = s.bottom(i - 1, isec), b1 = s.bottom(i, isec);
        double from = s0, to = s1;
        if (b0 > ws && ws > b1) from = s0 + (s1 - s0) * (ws - b0) / (b1 - b0);
        else if (b0 < ws && ws < b1) to = s0 + (s1 - s0) * (ws - b0) / (b1 - b0);
        cv.move_to(mp.px(from), yw);
        cv.line_to(mp.px(to), yw);
    }
}

// Clears the active window and draws river r's initial thalweg, current
// thalweg and water surface.
void plotprofile(const FArray<hyd_prop4, 1>& xc_prop, int r, double xmin, double ymin, double xmax,
                 double ymax, std::int16_t w, std::int16_t h) {
    Canvas* cv = console::active_window();
    if (!cv) return;
    cv->set_bk_color(kBlack);
    cv->clear();
    const ModelState& s = state();
    const int first = s.locriv(r);
    const int last = first + s.nsta(r) - 1;
    if (last < first) return;
    const std::uint32_t colours[3] = {kWhite, kRed, kBlue};
    for (int pass = 0; pass < 3; ++pass) {
        cv->set_color(colours[pass]);
        for (int j = first; j <= last; ++j) {
            const double e = pass == 0 ? s.zb0(j) : pass == 1 ? xc_prop(j)(4).zb : xc_prop(j)(4).z;
            const std::int16_t px = to_pixel(w, xmax - s.xc(j).xt, xmax - xmin, false);
            const std::int16_t py = to_pixel(h, e - ymin, ymax - ymin, true);
            if (j > first) {
                cv->line_to(px, py);
                marker(*cv, px, py, 1.0f);
                if (j % 10 == 0) marker(*cv, px, py, 2.5f);
            }
            cv->move_to(px, py);
        }
    }
}

// First call: the clock, the plot windows and the profile windows with
// their common range.
void set_up(const FArray<hyd_prop4, 1>& xc_prop) {
    Monitor& m = monitor();
    const ModelState& s = state();
    m.mon_start = wall_clock();
    m.xs_unit.clear();
    m.xs_shown.clear();
    m.xs_xmin.clear();
    m.xs_xmax.clear();
    m.xs_ymin.clear();
    m.xs_ymax.clear();
    m.xs_image.clear();
    ensure_plot_window(s.nplot_xs);
    m.poly_pts.reserve(std::size_t(2 * std::max(s.maxpts, 0) + 3));

    m.prof_xmin = m.prof_ymin = 1e10;
    m.prof_xmax = m.prof_ymax = -1e10;
    m.prof_width = 1000;
    m.prof_height = 800;
    m.prof_unit.clear();
    m.prof_image.clear();
    const std::string base = image_base();
    for (int r = 1; r <= s.nriv; ++r) {
        m.prof_unit.push_back(profile_key(r));
        m.prof_image.push_back(base + "_MONITOR_Profile" + (r == 1 ? "" : "_" + std::to_string(r)) + ".png");
        console::open_window(profile_key(r));
        graphicsmode(m.prof_width, m.prof_height,
                     blank_pad(fio::format("(a28,i2)", "Simulated Profile for River ", r)));

        // A river without sections has no extent and leaves the range alone.
        const int first = s.locriv(r), last = first + s.nsta(r) - 1;
        if (last < first) continue;
        double lx = s.xc(first).xt, sx = lx;
        double ztop = s.xc(first).z_init, zbot = xc_prop(first)(4).zb;
        for (int j = first; j <= last; ++j) {
            lx = std::max(lx, s.xc(j).xt);
            sx = std::min(sx, s.xc(j).xt);
            ztop = std::max({ztop, s.xc(j).z_init, xc_prop(j)(4).z});
            zbot = std::min(zbot, xc_prop(j)(4).zb);
        }
        const double rx = lx - sx, rz = ztop - zbot;
        m.prof_xmax = std::max(m.prof_xmax, lx + 0.05f * rx);
        m.prof_xmin = std::min(m.prof_xmin, sx - 0.05f * rx);
        // The top margin is added after the comparison: with several rivers
        // the top margins add up.
        m.prof_ymax = std::max(m.prof_ymax, ztop) + 0.35f * rz;
        m.prof_ymin = std::min(m.prof_ymin, zbot - 0.35f * rz);
    }
    m.ready = true;
}

}  // namespace

void set_monitor_base_name(const std::string& base_name) { monitor().base_name = base_name; }

void set_monitor_refresh(double seconds) { g_refresh_seconds = seconds; }

std::array<std::string, 3> monitor_status_lines(double minutes, std::int32_t istep, double dt, double tt,
                                                double t_end) {
    return {blank_pad(fio::format("(a25,1x,g11.4)", "Computation time (mins) =", minutes)),
            blank_pad(fio::format("(a25,1x,i10,1x,a13,g11.4)", "Time step number        =", istep,
                                  ", dt (hrs) = ", dt)),
            blank_pad(fio::format("(a25,1x,g11.4,a4,g11.4)", "Simulated time   (hrs)  =", tt, " of ", t_end))};
}

void output_mnt(const FArray<double, 2>& z_gw, std::int32_t istep0, std::int32_t istep, double tt, double dt,
                const FArray<hyd_prop4, 1>& xc_prop, const FArray<bed_rock_type, 1>& bed_rock,
                const FArray<std::int32_t, 1>& plot_xs, std::int32_t out_flag, std::int32_t /*idebug*/) {
    Monitor& m = monitor();
    const ModelState& s = state();
    // The first call sets up the windows; so does any call before it (a run
    // whose monitor starts at a later step).
    const bool first = istep == istep0 || !m.ready;
    if (first) {
        set_up(xc_prop);
        m.last_shown = std::chrono::steady_clock::now();
    }

    // The images are a live view of the run, and a redraw costs more than
    // many a step: the windows are redrawn when the refresh interval has
    // passed since the set-up or the last redraw, and always at the run's
    // end (a call after the first with out_flag set), so the last images
    // show the end.
    const bool end = out_flag != 0 && !first;
    if (!end && std::chrono::duration<double>(std::chrono::steady_clock::now() - m.last_shown).count() <
                    g_refresh_seconds)
        return;

    // Plotted cross sections.
    const int nplot = std::min<int>(s.nplot_xs, plot_xs.allocated() ? int(plot_xs.extent(1)) : 0);
    ensure_plot_window(nplot);
    for (int j = 1; j <= nplot; ++j) {
        const int isec = plot_xs(j);
        if (isec < 1 || isec > s.nxc) continue;  // not a section: nothing to show
        const std::size_t k = std::size_t(j - 1);
        if (m.xs_shown[k] != isec) {
            activatewindow(m.xs_unit[k]);
            const std::string title = blank_pad(
                fio::format("(a22,i4,a12,f10.1)", "Cross Section Output #", isec, ", Distance =", s.xc(isec).xt));
            m.xs_width = 700;
            m.xs_height = 450;
            graphicsmode(m.xs_width, m.xs_height, title);
            m.xs_shown[k] = isec;
        }
        const bed_rock_type* br = rock_of(bed_rock, isec);
        section_range(xc_prop, br, isec, m.xs_xmin[k], m.xs_xmax[k], m.xs_ymin[k], m.xs_ymax[k]);
        activatewindow(m.xs_unit[k]);
        Canvas* cv = console::active_window();
        cv->set_bk_color(kBlack);
        cv->clear();
        cv->set_text_color(kWhite);
        draw_section(*cv, z_gw, xc_prop, br, m.xs_xmin[k], m.xs_ymin[k], m.xs_xmax[k], m.xs_ymax[k], 700, 450,
                     isec);
    }

    // Profiles.
    for (int r = 1; r <= int(m.prof_unit.size()) && r <= s.nriv; ++r) {
        activatewindow(m.prof_unit[std::size_t(r - 1)]);
        plotprofile(xc_prop, r, m.prof_xmin, m.prof_ymin, m.prof_xmax, m.prof_ymax, m.prof_width,
                    m.prof_height);
    }

    // Status lines in the first river's window.
    if (!m.prof_unit.empty()) {
        activatewindow(m.prof_unit[0]);
        Canvas* cv = console::active_window();
        cv->set_text_color(kWhite);
        double minutes = 0.0;
        time_diff(wall_clock(), m.mon_start, minutes);
        const auto lines = monitor_status_lines(minutes, istep, dt, tt, s.t_end);
        for (int row = 1; row <= 3; ++row) {
            cv->set_text_position(row, 1);
            cv->out_text(lines[std::size_t(row - 1)]);
        }
    }

    // One image per window.
    for (int j = 1; j <= nplot; ++j)
        if (m.xs_shown[std::size_t(j - 1)] != 0)
            console::find_window(m.xs_unit[std::size_t(j - 1)])->write_png(m.xs_image[std::size_t(j - 1)]);
    for (std::size_t r = 0; r < m.prof_unit.size(); ++r)
        console::find_window(m.prof_unit[r])->write_png(m.prof_image[r]);
    m.last_shown = std::chrono::steady_clock::now();
}

void plotxc(const FArray<double, 2>& z_gw, const FArray<hyd_prop4, 1>& xc_prop, double xmin, double ymin,
            double xmax, double ymax, std::int16_t w, std::int16_t h, std::int32_t isec) {
    Canvas* cv = console::active_window();
    if (!cv) return;
    draw_section(*cv, z_gw, xc_prop, rock_of(state().bed_rock, isec), xmin, ymin, xmax, ymax, w, h, isec);
}

}  // namespace zephra
