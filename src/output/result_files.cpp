#include "output/result_files.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "hydraulics/unsteady_drying.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "transport/diam.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// The geometry file: the time of its last block (hours), and the formatted
// values of every point as last written, kept with the values they show so
// that a block whose geometry did not change formats only its heads.
struct GeometryFileState {
    double t_last_xc = 0.0;
    // The points' values as last formatted (four a point) and their text
    // (kPointText characters a point), the points of section i from
    // first[i - 1] on; fresh marks points not formatted yet.
    std::vector<std::size_t> first;
    std::vector<double> values;
    std::string texts;
    std::vector<std::uint8_t> fresh;
    std::vector<std::size_t> layout;  // scratch: first as it is now
    std::string block;                // scratch: the lines of one write,
    std::string head;                 // a section's head
    std::string point;                // and a point's text
};

// A point's four values, (4(1X,G16.9)).
constexpr std::size_t kPointText = 68;

GeometryFileState& geometry_file() { return run_scratch().area<GeometryFileState>(); }
double& t_last_xc() { return geometry_file().t_last_xc; }

void write_lines(int unit, std::initializer_list<std::string_view> lines) {
    for (const auto line : lines) units().write_line(unit, line);
}

// First and one-past-last global section index of river r.
int first_xc(const ModelState& s, int r) { return s.locriv(r); }
int end_xc(const ModelState& s, int r) { return s.locriv(r) + s.nsta(r); }

// Sum over the tube slots 1 .. ntube of a (section, tube) array at section i.
double tube_sum(const FArray<double, 2>& a, int i, int ntube) {
    double sum = 0.0;
    for (int j = 1; j <= ntube; ++j) sum += a(i, j);
    return sum;
}

// The negative of a sum, without a minus sign on a zero sum (a run without
// sediment shows its deposition columns as plain zeros).
double negated(double sum) { return 0.0 - sum; }

// The velocity and friction slope a section shows.  An unsteady solution
// can leave a section at a film (its flow area below `floor`) with water
// still passing it; q over that film would give speeds and slopes that no
// river has.  Its speed is shown over the floor area, as the divergence
// bound measures it, and its friction slope as Manning's for that speed in
// a film of the floor area as wide as the water: the hydraulic radius grows
// with the area, so (q/K)^2 falls by (area/floor)^(10/3).  The discharge is
// the section's mean, but for the water passing it (the lesser of q_in and
// q_out, the discharges at its two faces, where both run one way; none
// otherwise), as the bound measures it, where the step drained the section
// (asked it for more water than it held) or where the mean's speed would be
// beyond the bound: what a section lets out as it drains is not water
// passing it.  A dry section shows neither.  Every section of a steady run
// shows the values the solver computed.
struct Shown {
    double vel, fslope;
};
Shown shown_flow(const hyd_prop& p, double q_in, double q_out, bool drained, bool unsteady,
                 double floor, double bound) {
    if (!unsteady) return {p.vel, p.fslope};
    if (p.istat == -1 || !(p.area > 0.0)) return {0.0, 0.0};
    // p.vel and p.fslope are those of the section's mean discharge.
    const double film = std::min(1.0, p.area / floor);
    const double slope_film = p.area < floor ? std::pow(film, 10.0 / 3.0) : 1.0;
    const Shown mean{p.vel * film, p.fslope * slope_film};
    if (!drained && !(std::abs(mean.vel) > bound)) return mean;
    const double passing = passing_discharge(q_in, q_out);
    if (!(passing > 0.0)) return {0.0, 0.0};
    const double ratio = passing / std::abs(p.vel * p.area);
    return {std::copysign(passing / std::max(p.area, floor), q_in),
            p.fslope * slope_film * ratio * ratio};
}

}  // namespace

void record_initial_geometry(const FArray<hyd_prop4, 1>& xc_prop) {
    ModelState& s = state();
    s.npt0 = s.npt;
    for (int i = 1; i <= s.nxc; ++i) s.zb0(i) = xc_prop(i)(4).zb;
    s.bottom0 = s.bottom;
    s.crosloc0 = s.crosloc;
}

double main_channel_bed(int i, double thalweg) {
    const ModelState& s = state();
    const int n = s.npt(i);
    const int lob = s.xc(i).lob_point;
    const int rob = s.xc(i).rob_point;
    if (n < 2 || lob < 1 || lob > n || rob < 1 || rob > n) return thalweg;

    const double left = s.crosloc(lob, i);
    const double right = s.crosloc(rob, i);
    double sum_w = 0.0;
    double sum_wz = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double sta = s.crosloc(k, i);
        if (sta < left || sta > right) continue;
        double w;
        if (k == 1)
            w = std::abs(s.crosloc(2, i) - s.crosloc(1, i)) / 2.0;
        else if (k == n)
            w = std::abs(s.crosloc(k, i) - s.crosloc(k - 1, i)) / 2.0;
        else
            w = std::abs(s.crosloc(k + 1, i) - s.crosloc(k - 1, i)) / 2.0;
        sum_w += w;
        sum_wz += w * s.bottom(k, i);
    }
    if (!(sum_w > 0.0)) return thalweg;
    return sum_wz / sum_w;
}

int reported_slot(int i) {
    const ModelState& s = state();
    if (s.isolve < 2 || s.isolve > 4) return i;
    for (int r = 1; r <= s.nriv; ++r)
        if (i == end_xc(s, r) - 1) return i + 1;
    return i;
}

void update_zba(const FArray<hyd_prop4, 1>& xc_prop) {
    ModelState& s = state();
    for (int r = 1; r <= s.nriv; ++r)
        for (int i = first_xc(s, r); i < end_xc(s, r); ++i)
            s.zba(i) = main_channel_bed(i, xc_prop(i)(4).zb);
}

void write_profile(int unit, std::int32_t nstep, double tt, const FArray<hyd_prop4, 1>& xc_prop) {
    const ModelState& s = state();
    if (nstep == 0) {
        write_lines(
            unit,
            {"# TITLE= \"bed profile\"",
             "# t         = time(hr)",
             "# riv       = river number",
             "# xcid      = identification string for cross section",
             "# xc        = cross section number",
             "# xt        = cross section location (ft or m)",
             "# q         = discharge (cfs or m^3/s)",
             "# qlatf     = lateral flow discharge (cfs or m^3/s)",
             "# zb        = current thalweg elevation (ft or m)",
             "# z         = current water surface elevation (ft or m)",
             "# zba       = average bed elevation of the main channel (ft or m)",
             "# fslope    = friction slope (-)",
             "# topw      = top width (ft or m)",
             "# hydrad    = hydraulic radius (ft or m)",
             "# vel       = average velocity for xc (ft/s or m/s)",
             "# d16       = diameter that 16% of sediment is finer than in top bed layer (mm)",
             "# d30       = diameter that 30% of sediment is finer than in top bed layer (mm)",
             "# d50       = diameter that 50% of sediment is finer than in top bed layer (mm)",
             "# d84       = diameter that 84% of sediment is finer than in top bed layer (mm)",
             "# vol_dep   = cumulative bulk volume of sediment deposition of entire cross section "
             "(ft^3 or m^3)",
             "# sed_load  = cumulative weight of sediment passing cross section (ton or metric "
             "ton)",
             "# bank_eros = cumulative volume of bank erosion (ft^3 or m^3)",
             "# rock_eros = cummulative volume of rock erosion (ft^3 or m^3)",
             "# vol_water = cummulative volume of water passing cross section (ft^3 or m^3)",
             " t,riv,xcid,xc,xt,q,qlatf,zb,z,zba,fslope,topw,hydrad,vel,d16,d30,d50,d84"
             ",vol_dep,sed_load,bank_eros,rock_eros,vol_water"});
    }

    constexpr double percent[4] = {0.16, 0.30, 0.50, 0.84};
    const bool graded = s.nf > 0 && s.sed_method > 0;
    // Stride between the classes of pn_tube(i, j, 1 .. nf).
    const std::ptrdiff_t class_stride =
        graded ? static_cast<std::ptrdiff_t>(s.pn_tube.extent(1)) * s.pn_tube.extent(2) : 0;

    const bool unsteady = s.isolve >= 2 && s.isolve <= 4;
    const double floor = speed_area_floor(s.l_si_units), bound = speed_bound(s.l_si_units);

    std::vector<fio::FItem> items;
    items.reserve(23);
    for (int r = 1; r <= s.nriv; ++r) {
        const int tube = (s.nstube(r) + 1) / 2;
        for (int i = first_xc(s, r); i < end_xc(s, r); ++i) {
            const hyd_prop& p = xc_prop(i)(4);
            const int out = reported_slot(i);
            const Shown shown = shown_flow(p, p.q, xc_prop(i + 1)(4).q,
                                           unsteady && ran_dry_in_latest_step(i), unsteady, floor,
                                           bound);
            double d[4];
            for (int k = 0; k < 4; ++k)
                d[k] = graded ? diam(s.nf, &s.pn_tube(i, tube, 1), class_stride, percent[k],
                                     s.dru.data(), s.drl.data())
                              : percent[k];
            double sed_load = 0.0;
            for (int m = 1; m <= s.nf; ++m)
                for (int j = 1; j <= s.nstube(r); ++j) sed_load += s.cum_ssed_load(i, j, m);

            items.clear();
            items.emplace_back(tt);
            items.emplace_back(r);
            items.emplace_back(std::string_view(s.xc(i).xcid));
            items.emplace_back(i - s.locriv(r) + 1);
            for (const double v :
                 {s.xc(i).xt, xc_prop(out)(4).q, p.qlatf, p.zb, p.z, s.zba(i), shown.fslope, p.topw,
                  p.hydrad, shown.vel, d[0], d[1], d[2], d[3],
                  negated(tube_sum(s.cum_ssum, i, s.maxtube)), sed_load,
                  tube_sum(s.cum_bank_eros, i, s.maxtube), s.bed_rock(i).rock_eros,
                  s.vol_water(out)})
                items.emplace_back(v);
            units().write(unit, "(1X,G16.9,1X,I3,1X,A10,1X,I5,100(1X,G16.9))", items);
        }
    }
}

bool write_geometry(int unit, std::int32_t nstep, double tt) {
    const ModelState& s = state();
    if (nstep == 0) {
        write_lines(unit, {"# TITLE= \"cross section geometry\"", "# t   = time(hr)",
                           "# riv = river number", "# xc  = cross section identification string",
                           "# xc  = cross section number",
                           "# sta   = transversal coordinate y of bed geometry (ft or m)",
                           "# ele   = vertical coordinate z of bed geometry (ft or m)",
                           "# x   = geo-referenced x coordinate of bed geometry (ft or m)",
                           "# y   = geo-referenced y coordinate of bed geometry (ft or m)",
                           " t,riv,xcid,xc,sta,ele,x,y"});
        t_last_xc() = 0.0;
    } else {
        const bool due = s.out_mode == 2 || (s.out_mode == 1 && tt - t_last_xc() >= s.t_end / 20.0) ||
                         tt >= s.t_end - 1e-10;
        if (!due) return false;
    }

    // Each line: the section's head, (1X,G16.9,1X,I3,1X,A8,1X,I5), then the
    // point's four values, formatted again only when they change.  The
    // lines of the whole write go out in one block.
    GeometryFileState& g = geometry_file();
    const int maxpts = std::max(s.maxpts, 0);
    auto points_of = [&](int i) { return std::size_t(std::clamp(s.npt(i), 0, maxpts)); };
    g.layout.assign(1, 0);
    for (int i = 1; i <= s.nxc; ++i) g.layout.push_back(g.layout.back() + points_of(i));
    if (g.layout != g.first) {
        g.first = g.layout;
        const std::size_t n = g.first.back();
        g.values.assign(4 * n, 0.0);
        g.texts.assign(kPointText * n, ' ');
        g.fresh.assign(n, 1);
    }
    std::string& block = g.block;
    std::string& head = g.head;
    std::string& point = g.point;
    block.clear();
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = first_xc(s, r); i < end_xc(s, r); ++i) {
            const std::size_t np = points_of(i);
            if (np == 0) continue;  // a section without points has no line
            head.clear();
            const std::array<fio::FItem, 4> head_items{tt, r, std::string_view(s.xc(i).xcid), i};
            fio::format_append(head, "(1X,G16.9,1X,I3,1X,A8,1X,I5)", head_items);
            for (std::size_t k = 0; k < np; ++k) {
                const int kk = int(k) + 1;
                const double v[4] = {s.crosloc(kk, i), s.bottom(kk, i), s.x_gis(kk, i), s.y_gis(kk, i)};
                const std::size_t slot = g.first[std::size_t(i - 1)] + k;
                double* kept = g.values.data() + 4 * slot;
                char* text = g.texts.data() + kPointText * slot;
                if (g.fresh[slot] || std::memcmp(kept, v, sizeof v) != 0) {
                    point.clear();
                    const std::array<fio::FItem, 4> items{v[0], v[1], v[2], v[3]};
                    fio::format_append(point, "(4(1X,G16.9))", items);
                    std::memcpy(kept, v, sizeof v);
                    std::memcpy(text, point.data(), std::min(point.size(), kPointText));
                    g.fresh[slot] = 0;
                }
                block += head;
                block.append(text, kPointText);
                block += '\n';
            }
        }
    }
    if (!block.empty()) {
        block.pop_back();
        units().write_line(unit, block);
    }
    t_last_xc() = tt;
    return true;
}

void write_volume(int unit, std::int32_t nstep, double tt) {
    const ModelState& s = state();
    if (nstep == 0) {
        write_lines(
            unit,
            {"# TITLE= \"cumulative volume of deposition in each sub-channel\"",
             "# t       = time(hr)", "# riv     = river number", "# xc      = cross section number",
             "# xt      = cross section location (ft or m)",
             "# ssumdM  = cumulative material volume of deposition in main channel (ft^3 or m^3)",
             "# ssumdF  = cumulative material volume of deposition in floodplain (ft^3 or m^3)",
             "# ssumdT  = cumulative material volume of deposition for entire cross section "
             "(ft^3 or m^3)",
             "# ssumdVM = cumulative bulk volume of deposition in main channel (ft^3 or m^3)",
             "# ssumdVF = cumulative bulk volume of deposition in floodplain (ft^3 or m^3)",
             "# ssumdVT = cumulative bulk volume of deposition for entire cross section "
             "(ft^3 or m^3)",
             "# ssumdCT = cumulative bulk volume of consolidation for entire cross section "
             "(ft^3 or m^3)",
             " t,riv,xc,xt,ssumdM,ssumdF,ssumdT,ssumdVM,ssumdVF,ssumdVT,ssumdCT"});
    }
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = first_xc(s, r); i < end_xc(s, r); ++i) {
            const double main_mat = tube_sum(s.cum_ssumM_mat, i, s.maxtube);
            const double all_mat = tube_sum(s.cum_ssum_mat, i, s.maxtube);
            const double main_bulk = tube_sum(s.cum_ssumM, i, s.maxtube);
            const double all_bulk = tube_sum(s.cum_ssum, i, s.maxtube);
            const double consol = tube_sum(s.cum_ssumCT, i, s.maxtube);
            units().write(unit, "(1X,G16.9,1X,I3,I5,1X,G16.9,20(1X,E15.6E3))", tt, r, i - s.locriv(r) + 1,
                          s.xc(i).xt, negated(main_mat), main_mat - all_mat, negated(all_mat),
                          negated(main_bulk), main_bulk - all_bulk, negated(all_bulk), negated(consol));
        }
    }
}

void write_material_volume(int unit, std::int32_t nstep, double tt) {
    const ModelState& s = state();
    if (nstep == 0) {
        write_lines(unit,
                    {"# TITLE= \"material volume of deposition in each size fraction\"",
                     "# t   = time(hr)", "# riv = river number", "# xc  = cross section number",
                     "# xt  = cross section location (ft or m)",
                     "# ssd_mat(0) = cumulative material volume of deposition in all size "
                     "fractions (ft^3 or m^3)",
                     "# ssd_mat(m) = cumulative material volume of deposition in m size fraction "
                     "(ft^3 or m^3)"});
        std::vector<fio::FItem> names;
        names.emplace_back(" t,riv,xc,xt");
        for (int m = 0; m <= s.nf; ++m) {
            names.emplace_back(",ssd_mat");
            names.emplace_back(m);
        }
        units().write(unit, "(A,60(A8,I2.2))", names);
    }

    std::vector<fio::FItem> items;
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = first_xc(s, r); i < end_xc(s, r); ++i) {
            items.clear();
            items.emplace_back(tt);
            items.emplace_back(r);
            items.emplace_back(i - s.locriv(r) + 1);
            items.emplace_back(s.xc(i).xt);
            for (int j = 1; j <= s.nstube(r); ++j) {
                double sum = 0.0;
                for (int m = 1; m <= s.nf; ++m) sum += s.cum_ss_mat(i, j, m);
                items.emplace_back(negated(sum));
                for (int m = 1; m <= s.nf; ++m) items.emplace_back(negated(s.cum_ss_mat(i, j, m)));
            }
            units().write(unit, "(1X,G16.9,1X,I3,I5,1X,G16.9,80(1X,E15.6E3))", items);
        }
    }
}

void write_mass_balance(int unit, std::int32_t nstep, double tt) {
    const ModelState& s = state();
    if (nstep == 0) {
        write_lines(
            unit,
            {"# TITLE= \"mass balance\"", "# mass balance",
             "# this mass balance check is only zero for sslove = 1, when negeleting ",
             "# suspended sediment change", "# t       = time(hr)", "# riv     = river number",
             "# massbal = balance of material volume (ft^3 or m^3)",
             "# sumtin  = material volume of sediment entering upstream boundary (ft^3 or "
             "m^3)",
             "# sumtex  = material volume of sediment exiting downstream boundary (ft^3 or "
             "m^3)",
             "# sumtlt  = material volume of sediment entering laterally (ft^3 or m^3)",
             "# sume    = material volume of sediment erosion (ft^3 or m^3)"});
        std::vector<fio::FItem> names;
        names.emplace_back(" t,riv");
        for (int m = 0; m <= s.nf; ++m)
            for (const char* name : {",massbal", ",sumtin", ",sumtex", ",sumtlt", ",sume"}) {
                names.emplace_back(name);
                names.emplace_back(m);
            }
        units().write(unit, "(A,200(A,I2.2))", names);
    }

    // Per class m (element m; element 0 the sums over the classes) the five
    // columns massbal, sumtin, sumtex, sumtlt and sume.
    std::vector<double> balance;
    std::vector<fio::FItem> items;
    for (int r = 1; r <= s.nriv; ++r) {
        balance.assign(5 * static_cast<std::size_t>(s.nf + 1), 0.0);
        for (int m = 1; m <= s.nf; ++m) {
            double tin = 0.0;
            double tex = 0.0;
            double tlt = 0.0;
            for (int j = 1; j <= s.maxtube; ++j) {
                tin += s.sumin(j, m, r);
                tex += s.sumex(j, m, r);
                tlt += s.sumlt(j, m, r);
            }
            double eros = 0.0;
            for (int j = 1; j <= s.nstube(r); ++j)
                for (int i = first_xc(s, r); i < end_xc(s, r); ++i) eros += s.cum_ss_mat(i, j, m);
            const double group[5] = {tin - tex + tlt + eros, tin, tex, tlt, eros};
            for (int c = 0; c < 5; ++c) {
                balance[5 * static_cast<std::size_t>(m) + c] = group[c];
                balance[c] += group[c];
            }
        }
        items.clear();
        items.emplace_back(tt);
        items.emplace_back(r);
        for (const double v : balance) items.emplace_back(v);
        units().write(unit, "(1X,E14.4,1X,I3,200(5E16.7E3,1X))", items);
    }
}

}  // namespace zephra
