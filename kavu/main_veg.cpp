// The library's entry routine: the first-call set-up (files, the count of
// the kinds, the inputs) and the scheduling of the vegetation updates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <new>
#include <string>
#include <vector>

#include "support/list_read.hpp"
#include "support/text.hpp"
#include "support/time_slack.hpp"
#include "veg_main.hpp"
#include "veg_steps.hpp"
#include "views.hpp"

namespace kavu {

namespace {

constexpr const char* kTag = "main_veg";
// Six output units, numbered from this one in the order of the outputs table in first_call.
constexpr int kUnitOutFirst = 112;  // veg_out.txt .. veg_GIS_out.dat: 112 to 117

// All library state lives in this one object; reset_library replaces it, so a reference taken from
// lib() must not be kept across a reset.
std::unique_ptr<VegLibrary>& holder() {
    static std::unique_ptr<VegLibrary> p = std::make_unique<VegLibrary>();
    return p;
}

// The number of kinds: the first item of the first line that starts with
// VNM, before any line that starts with END (0 then).
std::int32_t count_kinds(zephra::UnitTable& u) {
    // Only the first 80 columns of each line are looked at, padded to 300 so the three-character
    // key comparisons stay in range.
    std::int32_t n = 0;
    std::string raw;
    for (;;) {
        // Any non-zero read status, the end of the file included, is fatal, so the file needs a
        // VNM or END line.
        if (u.read_line(kUnitVeg, raw) != 0)
            err_sub(kTag, "Error reading vegetation input file to find number of veg kinds");
        std::string vnm_line = raw.substr(0, 80);
        vnm_line.resize(300, ' ');
        if (vnm_line.compare(0, 3, "VNM") == 0) {
            if (zephra::fio::list_read_finite(zephra::after_key(vnm_line), n) != 0 ||
                n < 0)
                err_sub(kTag, "Error reading num_veg_kinds in vegetation input file");
            break;
        }
        if (vnm_line.compare(0, 3, "END") == 0) break;
    }
    // Rewound so that read_vegData reads the file again from its first line.
    u.rewind(kUnitVeg);
    return n;
}

// A kind that dries by the zone table (drying 2 or 3) takes the column of
// each section's groundwater zone: the zones of groundwater.txt must be
// columns of that table.
void check_zones(const VegLibrary& L, const Model& M) {
    // The check runs only when some kind uses drying method 2 or 3 and the caller passed at least
    // one section.
    const bool zoned = std::any_of(L.veg_kind.begin(), L.veg_kind.end(), [](const auto& k) {
        return k.dry_method == 2 || k.dry_method == 3;
    });
    if (!zoned || M.gw_zone.extent() == 0) return;
    M.each_section([&](int r, int i) {
        const int zone = M.gw_zone(i);
        if (zone < 1 || zone > L.n_gw_zone)
            err_sub("read_vegData",
                    "groundwater zone " + std::to_string(zone) + " of cross section " +
                        std::to_string(i - M.locriv(r) + 1) + " of river " + std::to_string(r) +
                        " (GHC item 1 of groundwater.txt) is not one of the " +
                        std::to_string(L.n_gw_zone) +
                        " groundwater zones of vegetation.txt (VNM item 2), which a kind "
                        "drying by the zone table (YMT 2 or 3) needs");
    });
}

void first_call(VegLibrary& L, const Model& M) {
    const double tt = M.tt;
    const std::vector<double>& wse_sec = M.wse_sec;
    zephra::UnitTable& u = L.units;
    static const char* const outputs[] = {"veg_out.txt",     "veg_sum_out.dat",
                                          "veg_age_out.dat", "veg_Ele_out.dat",
                                          "veg_Man_out.dat", "veg_GIS_out.dat"};
    // Any file that fails to open is fatal, before anything is read.
    if (!u.open(kUnitVeg, "vegetation.txt", zephra::UnitMode::read) ||
        !u.open(kUnitVegEcho, "veg_err.dat", zephra::UnitMode::write))
        err_sub(kTag, "could not open file");
    for (int k = 0; k < 6; ++k)
        if (!u.open(kUnitOutFirst + k, outputs[k], zephra::UnitMode::write))
            err_sub(kTag, "could not open file");

    L.si_units = M.si;
    // Updates count their days from this first call.
    L.veg_t_last = tt;
    L.veg_step = 0;

    // The kinds are counted before read_vegData so that veg_kind is sized to hold them; each
    // starts as a default record.
    L.num_veg_kinds = count_kinds(u);
    L.veg_kind.assign(static_cast<std::size_t>(L.num_veg_kinds), veg_kind_type{});
    // The water surfaces of this first call are kept as the initial levels.
    L.z_init = wse_sec;

    std::int32_t n_viv = 0;
    read_vegData(kUnitVeg, kUnitVegEcho, L.dt_veg, L.dt_veg_out, n_viv, 0);
    u.flush(kUnitVegEcho);
    // Zones are checked after the data read, which sets the kinds' drying methods and the number
    // of zones, and before read_veg.
    check_zones(L, M);
    read_veg(L, M);

    L.l_roughness = false;
    bool temperature_read = false;
    for (const veg_kind_type& k : L.veg_kind) {
        if (k.rough_method > 0) L.l_roughness = true;
        // temperature.txt is opened and read once, for the first kind that releases seed by degree
        // days; later such kinds reuse what was read.
        if (k.release_day_method == 1 && !temperature_read) {
            if (!u.open(kUnitTemp, "temperature.txt", zephra::UnitMode::read) ||
                !u.open(kUnitTempEcho, "temp_out.txt", zephra::UnitMode::write))
                err_sub(kTag, "could not open file");
            read_temp(kUnitTemp, kUnitTempEcho, 0);
            temperature_read = true;
        }
    }
    // Seed release by degree days needs temperatures.
    if (temperature_read && L.n_temp == 0)
        err_sub("read_temp", "a kind releases seed by degree days (MDD) but temperature.txt "
                             "holds no TMP record");
}

}  // namespace

VegLibrary& lib() { return *holder(); }

// Throws, so the call ends here; the entry routine keeps the tag and the text.
void err_sub(std::string_view tag, std::string_view text) {
    throw Stop{std::string(tag), std::string(text)};
}

// Written to the console and, when it is open, to the echo file, then kept for KAVU_WARNING; the
// call goes on.
void warn(std::string_view tag, std::string_view text) {
    console_line(text);
    zephra::UnitTable& u = lib().units;
    if (u.is_open(kUnitVegEcho)) u.write_line(kUnitVegEcho, text);
    call_warnings().push_back({std::string(tag), std::string(text)});
}

std::vector<Warning>& call_warnings() {
    static std::vector<Warning> w;
    return w;
}

// Also clears the warnings, so none from an earlier run remain.
void reset_library() {
    holder() = std::make_unique<VegLibrary>();
    call_warnings().clear();
}

void main_veg(const kavu_logical* l_si_units, kavu_logical* veg_first, const int32_t* nriv,
              const int32_t* nxc, const int32_t* maxpts, const int32_t* nsta, const int32_t* npt,
              const int32_t* locriv, const double* loc_rr, const double* sect_rr,
              const int32_t* num_rr, const double* tt, const int32_t* start_julday,
              const double* /*start_hour*/, const kavu_cross_section* xc,
              const kavu_hyd_prop* xc_prop, const double* crosloc, const double* bottom,
              double* rr, const double* /*wpm*/, const double* velk, const double* z_gw,
              const double* z_cap, const int32_t* gw_zone, const double* x_gis,
              const double* y_gis, const int32_t* plot_xs, const int32_t* nplot_xs) {
    Model M;
    // Only the lowest bit of a logical is tested, as kavu.h defines.
    M.si = (*l_si_units & 1) != 0;
    // Negative counts are taken as zero, giving empty views.
    M.nriv = std::max(*nriv, 0);
    M.nxc = std::max(*nxc, 0);
    M.maxpts = std::max(*maxpts, 0);
    M.tt = *tt;
    M.nsta = View1<const int32_t>(nsta, M.nriv);
    M.locriv = View1<const int32_t>(locriv, M.nriv);
    M.npt = View1<const int32_t>(npt, M.nxc);
    M.num_rr = View1<const int32_t>(num_rr, M.nxc);
    M.gw_zone = View1<const int32_t>(gw_zone, M.nxc);
    M.plot_xs = View1<const int32_t>(plot_xs, M.nxc);
    // The number of plotted sections is capped at the number of sections.
    M.nplot_xs = std::min(*nplot_xs, M.nxc);
    M.xc = View1<const kavu_cross_section>(xc, M.nxc);
    M.loc_rr = View2<const double>(loc_rr, KAVU_MAX_RR_ZONES, M.nxc);
    M.sect_rr = View2<const double>(sect_rr, KAVU_MAX_RR_ZONES, M.nxc);
    for (auto [v, p] : {std::pair{&M.crosloc, crosloc}, {&M.bottom, bottom}, {&M.velk, velk},
                        {&M.z_gw, z_gw}, {&M.z_cap, z_cap}, {&M.x_gis, x_gis}, {&M.y_gis, y_gis}})
        *v = View2<const double>(p, M.maxpts, M.nxc);
    M.rr = View2<double>(rr, M.maxpts, M.nxc);

    // The water surface and discharge of every section (its whole-section
    // record, the fourth of four).
    const View2<const kavu_hyd_prop> prop(xc_prop, 4, M.nxc);
    M.wse_sec.resize(static_cast<std::size_t>(M.nxc));
    M.q_sec.resize(static_cast<std::size_t>(M.nxc));
    for (int i = 1; i <= M.nxc; ++i) {
        M.wse_sec[static_cast<std::size_t>(i - 1)] = prop(4, i).z;
        M.q_sec[static_cast<std::size_t>(i - 1)] = prop(4, i).q;
    }

    // A flag with its lowest bit clear starts a run: the library is rebuilt and the flag is set,
    // so later calls skip this.
    if ((*veg_first & 1) == 0) {
        // A first call starts the library afresh, also in a process that
        // ran before.
        reset_library();
        *veg_first = 1;
        first_call(lib(), M);
    }
    VegLibrary& L = lib();
    // Days since the last update, since tt is in hours: with veg_t_last = 48 and tt = 72, d = 1.
    const double d = (M.tt - L.veg_t_last) / 24.0;
    // Until the first update, the output is written on every call, giving the initial state.
    if (L.veg_step == 0) output_veg(L, M);
    // An update happens only once d reaches dt_veg; the 1e-12 allowance lets a d equal to dt_veg
    // up to rounding pass, so with dt_veg = 1 a d of 1 - 1e-15 still updates.
    if (d <= L.dt_veg - 1e-12) return;

    ++L.veg_step;
    // The day of the call; a time just short of midnight is the new day.
    const int jd = static_cast<int>(std::floor((M.tt + zephra::time_slack) / 24.0)) + *start_julday;
    int year = 0;
    caldat(jd, L.cal_month, L.cal_day, year);
    // Day of the year, 1 on January 1.
    L.doy = jd - julday(1, 1, year) + 1;

    // Order: new plants first, then growth at every point of each section with that point's
    // groundwater level, then losses, then roughness only when some kind has a roughness method,
    // then output.
    establish_veg(L, M, d, L.doy);
    M.each_section([&](int, int i) {
        for (int k = 1; k <= M.npt(i); ++k)
            grow_vegP(L, d, L.cal_month, plants_at(L, k, i), M.z_gw(k, i));
    });
    kill_veg(L, M, d, L.cal_month);
    if (L.l_roughness) manning_veg(L, M);
    output_veg(L, M);
    // The next interval counts from this update, not from the time an update was due.
    L.veg_t_last = M.tt;
}

}  // namespace kavu
