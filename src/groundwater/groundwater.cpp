// The groundwater model: across each cross section, every stretch of points
// outside the flow is a strip of aquifer whose level diffuses sideways,
// implicitly in time, with the river's water surface at its wet ends.
#include "groundwater/groundwater.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "flow_input/record_reader.hpp"
#include "hydraulics/thompson.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "ground_water";
constexpr int kUnitIn = 104;    // groundwater.txt
constexpr int kUnitEcho = 105;  // gw_err.dat
constexpr int kUnitOut = 106;   // gw_out.dat
constexpr int kColumns = 10;    // width of the GHC table; 7 are read
constexpr double kWetWeight = 1e-10;
constexpr double kSameTime = 1e-10;   // hours
constexpr double kAboveGroundK = 1e10;
// Two points at one station (a vertical wall) would divide by a zero
// spacing; a spacing is never taken below this length, which ties the two
// levels together instead.
constexpr double kSmallestSpacing = 1e-8;

// What the model keeps from one call to the next, for the length of a run.
struct GroundwaterState {
    double gw_last_time = 0.0;
    FArray<double, 2> gw_table;  // (nxc, 10): the GHC rows
    // Work vectors of one stretch, sized by the largest point count.
    std::vector<double> a, b, c, d, x;
    std::vector<int> stretch_start, stretch_end;
    std::vector<int> in_stretch;  // -1 when the point lies in a dry stretch
};

GroundwaterState& gw() { return run_scratch().area<GroundwaterState>(); }

double wse_of(const FArray<hyd_prop4, 1>& xc_prop, int i) { return xc_prop(i)(4).z; }

// Reads groundwater.txt: GMT, one GHC group per river, END.
void read_groundwater_file(GroundwaterState& g, int nriv, const FArray<std::int32_t, 1>& nsta,
                           const FArray<std::int32_t, 1>& locriv, const FArray<xc_type, 1>& xc,
                           FArray<std::int32_t, 1>& gw_zone) {
    UnitTable& u = units();
    if (!u.open(kUnitIn, "groundwater.txt", UnitMode::read) ||
        !u.open(kUnitEcho, "gw_err.dat", UnitMode::write) ||
        !u.open(kUnitOut, "gw_out.dat", UnitMode::write))
        err_sub(kTag, "could not open file", -1);

    int lineno = 0;
    RecordReader rd(kUnitIn, kUnitEcho, lineno);
    rd.mandatory("GMT", 1);
    int gmt = 0;  // not used
    rd.items(gmt);

    const int nxc = xc.extent(1);
    const FArray<double, 1> locations = section_locations(xc);
    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = locriv(r) + nsta(r) - 1;
        int m = 7;
        read_help(rd, "GHC", g.gw_table, locations, 1.0, first, last, nxc, nsta(r), m, nullptr,
                  InputFile::groundwater);
        for (int i = first; i <= last; ++i)
            gw_zone(i) = static_cast<std::int32_t>(std::lround(g.gw_table(i, 1)));
    }

    rd.mandatory("END", 0);
    u.close(kUnitIn);
    u.flush(kUnitEcho);
}

// Solves one dry stretch s..e (four points or more) of section i over dt
// days.  nstretch is the number of stretches of the section.
void solve_stretch(GroundwaterState& g, int i, int s, int e, int nstretch, int n, double dt,
                   double wse, const xc_type& sec, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, FArray<double, 2>& z_gw) {
    const double k_left = g.gw_table(i, 2);
    const double k_right = g.gw_table(i, 3);
    const double decline = g.gw_table(i, 5);
    auto spacing = [](double h) { return std::max(h, kSmallestSpacing); };

    for (int j = s; j <= e; ++j) {
        double dxl = 0.0, dxr = 0.0, dxc = 0.0;
        if (j == 1) {
            dxl = dxr = dxc = spacing(crosloc(2, i) - crosloc(1, i));
        } else if (j == n) {
            dxl = dxr = dxc = spacing(crosloc(n, i) - crosloc(n - 1, i));
        } else {
            dxl = spacing(crosloc(j, i) - crosloc(j - 1, i));
            dxr = spacing(crosloc(j + 1, i) - crosloc(j, i));
            dxc = spacing((crosloc(j + 1, i) - crosloc(j - 1, i)) / 2.0);
        }
        double k = j <= sec.lob_point   ? k_left
                   : j >= sec.rob_point ? k_right
                                        : 0.5 * (k_left + k_right);
        if (z_gw(j, i) > bottom(j, i)) k = kAboveGroundK;
        const double r = k * dt / dxc;
        const auto jj = static_cast<std::size_t>(j - 1);
        g.a[jj] = -r / dxl;
        g.b[jj] = 1.0 + r / dxl + r / dxr;
        g.c[jj] = -r / dxr;
        g.d[jj] = z_gw(j, i);

        if (j == s) {
            if (s == 1 && nstretch > 1) {
                g.b[jj] = 1.0 + r / dxr;  // no flow across the section's end
            } else if (s == 1) {
                g.a[jj] = 0.0;  // the edge level falls at the decline rate
                g.b[jj] = 1.0;
                g.c[jj] = 0.0;
                g.d[jj] = z_gw(1, i) - decline * dt;
            } else {
                g.d[jj] += wse * r / dxl;  // the wet neighbour stands at the water surface
            }
        }
        if (j == e) {
            if (e == n && nstretch > 1) {
                g.b[jj] = 1.0 + r / dxl;
            } else if (e == n) {
                g.a[jj] = 0.0;
                g.b[jj] = 1.0;
                g.c[jj] = 0.0;
                g.d[jj] = z_gw(n, i) - decline * dt;
            } else {
                g.d[jj] += wse * r / dxr;
            }
        }
    }

    int status = 0;
    thompson(g.a, g.b, g.c, g.d, g.x, s, e, static_cast<int>(g.x.size()), status);
    if (status != 0) err_sub(kTag, "Thompson solver failed, i =", -1, 1, static_cast<double>(i));
    for (int j = s; j <= e; ++j) z_gw(j, i) = g.x[static_cast<std::size_t>(j - 1)];
}

// The capillary fringe of section i over its point slots: the given height
// above the water table, at dry points not above the bed plus the given
// height, and never below the table.
void fringe(const GroundwaterState& g, int i, int n, int maxpts, const FArray<double, 2>& bottom,
            const FArray<point_flag, 2>& dry, const FArray<double, 2>& z_gw,
            FArray<double, 2>& z_cap) {
    for (int j = 1; j <= maxpts; ++j) {
        z_cap(j, i) = z_gw(j, i) + g.gw_table(i, 4);
        if (j <= n && (dry(j, i) & 1))
            z_cap(j, i) = std::min(z_cap(j, i), bottom(j, i) + g.gw_table(i, 7));
        z_cap(j, i) = std::max(z_cap(j, i), z_gw(j, i));
    }
}

// The bounds, then the capillary fringe over every point slot of section
// i: at dry points neither level above the bed plus the given height;
// nowhere the groundwater deeper than the given depth below the water
// surface; the fringe the given height above the water table, never below
// the table itself.
void bounds_and_fringe(const GroundwaterState& g, int i, int n, int maxpts, double wse,
                       const FArray<double, 2>& bottom, const FArray<point_flag, 2>& dry,
                       FArray<double, 2>& z_gw, FArray<double, 2>& z_cap) {
    for (int j = 1; j <= n; ++j) {
        if (dry(j, i) & 1) z_gw(j, i) = std::min(z_gw(j, i), bottom(j, i) + g.gw_table(i, 7));
        z_gw(j, i) = std::max(z_gw(j, i), wse - g.gw_table(i, 6));
    }
    fringe(g, i, n, maxpts, bottom, dry, z_gw, z_cap);
}

}  // namespace

void ground_water_reset() {
    GroundwaterState& g = gw();
    g = GroundwaterState{};
    units().close(kUnitIn);
    units().close(kUnitEcho);
    units().close(kUnitOut);
}

void ground_water(bool /*l_si_units*/, std::int32_t& gw_first, int nriv,
                  const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                  const FArray<std::int32_t, 1>& locriv, const FArray<xc_type, 1>& xc,
                  const FArray<hyd_prop4, 1>& xc_prop, double tt,
                  const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                  const FArray<double, 3>& wpm, const FArray<point_flag, 2>& dry,
                  FArray<double, 2>& z_gw, FArray<double, 2>& z_cap,
                  FArray<std::int32_t, 1>& gw_zone) {
    GroundwaterState& g = gw();
    const int maxpts = z_gw.extent(1);
    const int nxc = xc.extent(1);

    if (gw_first == 0) {
        gw_first = 1;
        g.gw_last_time = tt;
        for (int r = 1; r <= nriv; ++r)
            for (int i = locriv(r); i < locriv(r) + nsta(r); ++i)
                for (int j = 1; j <= npt(i); ++j) z_gw(j, i) = wse_of(xc_prop, i);

        try {
            int most = 1;
            for (int i = 1; i <= npt.extent(1); ++i) most = std::max<int>(most, npt(i));
            const auto m = static_cast<std::size_t>(most);
            for (auto* v : {&g.a, &g.b, &g.c, &g.d, &g.x}) v->assign(m, 0.0);
            g.gw_table.allocate(nxc, kColumns);
            g.stretch_start.assign(m, 0);
            g.stretch_end.assign(m, 0);
            g.in_stretch.assign(m, 0);
        } catch (const std::bad_alloc&) {
            err_sub(kTag, "could not allocate memory", -1);
        }
        read_groundwater_file(g, nriv, nsta, locriv, xc, gw_zone);

        // The fringe is defined from the first call on, so the vegetation
        // library's first call reads levels, not whatever the array held.
        for (int r = 1; r <= nriv; ++r)
            for (int i = locriv(r); i < locriv(r) + nsta(r); ++i)
                fringe(g, i, npt(i), npt(i), bottom, dry, z_gw, z_cap);
    }

    if (tt - g.gw_last_time < kSameTime) return;
    const double dt = (tt - g.gw_last_time) / 24.0;  // days

    for (int r = 1; r <= nriv; ++r) {
        for (int i = locriv(r); i < locriv(r) + nsta(r); ++i) {
            const double wse = wse_of(xc_prop, i);
            const int n = npt(i);
            std::fill(g.stretch_start.begin(), g.stretch_start.end(), 0);
            std::fill(g.stretch_end.begin(), g.stretch_end.end(), 0);
            std::fill(g.in_stretch.begin(), g.in_stretch.end(), 0);

            // The dry stretches: runs of points whose first-tube weight is 0.
            auto wet = [&](int j) { return wpm(j, i, 1) >= kWetWeight; };
            int nstart = 0, nend = 0;
            for (int j = 1; j <= n; ++j) {
                if (!wet(j) && (j == 1 || wet(j - 1))) g.stretch_start[nstart++] = j;
                if (!wet(j) && (j == n || wet(j + 1))) g.stretch_end[nend++] = j;
            }
            if (nstart != nend) err_sub(kTag, "could not find sections", -1);
            if (xc_prop(i)(4).istat & 1) {
                nstart = n > 0 ? 1 : 0;  // the whole section is dry
                g.stretch_start[0] = 1;
                g.stretch_end[0] = n;
            }

            for (int k = 0; k < nstart; ++k) {
                const int s = g.stretch_start[static_cast<std::size_t>(k)];
                const int e = g.stretch_end[static_cast<std::size_t>(k)];
                for (int j = s; j <= e; ++j) g.in_stretch[static_cast<std::size_t>(j - 1)] = -1;
                if (e - s < 3) {
                    for (int j = s; j <= e; ++j) z_gw(j, i) = wse;
                    continue;
                }
                solve_stretch(g, i, s, e, nstart, n, dt, wse, xc(i), crosloc, bottom, z_gw);
            }
            for (int j = 1; j <= maxpts; ++j)
                if (j > n || g.in_stretch[static_cast<std::size_t>(j - 1)] == 0) z_gw(j, i) = wse;

            bounds_and_fringe(g, i, n, maxpts, wse, bottom, dry, z_gw, z_cap);
        }
    }
    g.gw_last_time = tt;
}

}  // namespace zephra
