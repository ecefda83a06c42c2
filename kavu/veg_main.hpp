// The vegetation library's own state, its error routine, its line reader
// and its input readers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavu.h"
#include "support/units.hpp"

namespace kavu {

// Capacities of the kind record's tables.
inline constexpr int kMaxTable = 40;      // rows of every table but the scour table
inline constexpr int kMaxScourRows = 80;  // rows of the scour table
inline constexpr int kMaxWindows = 40;    // seed-release date windows
inline constexpr int kMaxGwZones = 40;    // groundwater zones
inline constexpr int kMaxVivKinds = 30;   // kinds of one initial-vegetation row
inline constexpr int kCmpColumns = 21;    // competition table: age, then 20 kinds

// Units of the library's files (its own unit table: they never meet the
// program's).
inline constexpr int kUnitVeg = 101;
inline constexpr int kUnitTemp = 102;
inline constexpr int kUnitVegEcho = 111;
inline constexpr int kUnitTempEcho = 118;

// A fatal report of the library: the entry catches it and keeps it for the
// caller.
struct Stop {
    std::string tag;
    std::string text;
};

// The library's error routine: a fatal report, which ends the call.
[[noreturn]] void err_sub(std::string_view tag, std::string_view text);

// A warning: the call goes on.  It is shown on the console, written to
// veg_err.dat when that is open, and kept with the call's other warnings
// (which the entry clears when a call starts) for KAVU_WARNING, so that the
// program writes it to its error file.
struct Warning {
    std::string tag;
    std::string text;
};
void warn(std::string_view tag, std::string_view text);
std::vector<Warning>& call_warnings();

// A line on the console.
void console_line(std::string_view text);

// A fixed table of R rows and C columns, 1-based, stored column after
// column, with its row count.
template <int R, int C>
struct Table {
    std::int32_t rows = 0;
    std::array<double, static_cast<std::size_t>(R) * C> v{};
    double& operator()(int r, int c) { return v[static_cast<std::size_t>((c - 1) * R + r - 1)]; }
    double operator()(int r, int c) const {
        return v[static_cast<std::size_t>((c - 1) * R + r - 1)];
    }
};

// One vegetation kind.
struct veg_kind_type {
    std::string name;
    std::int32_t germ_method = 0;
    std::int32_t release_day_method = 0;
    std::int32_t n_window = 0;
    std::array<std::int32_t, kMaxWindows> window_start{};
    std::array<std::int32_t, kMaxWindows> window_end{};
    std::array<double, 3> dd_par{};
    std::int32_t mpr_i2 = 0;
    std::int32_t mpr_i1 = 0;
    double mpr_r3 = 0.0;
    double mpr_r4 = 0.0;
    Table<kMaxTable, 13> mlt_table;
    double mel_r1 = 0.0;
    std::array<double, 3> mpw_par{};
    std::int32_t rough_method = 0;
    Table<kMaxTable, 2> ram_table;
    std::int32_t growth_method = 0;
    Table<kMaxTable, 13> gst_table;
    Table<kMaxTable, 13> grt_table;
    double grs_r1 = 0.0;
    double gsm_r1 = 0.0;
    double grs_r2 = 0.0;
    Table<kMaxTable, 13> gcp_table;
    double gcm_r1 = 0.0;
    std::int32_t scour_death_id = 1;
    std::int32_t scour_method = 0;
    Table<kMaxScourRows, 2> svc_table;
    std::int32_t burial_death_id = 2;
    std::int32_t burial_method = 0;
    double bdp_r1 = 0.0;
    std::int32_t drown_death_id = 3;
    std::int32_t drown_method = 0;
    Table<kMaxTable, 3> dtm_table;
    std::int32_t dry_death_id = 4;
    std::int32_t dry_method = 0;
    std::array<bool, 12> dry_month{};
    Table<kMaxTable, 3> ytm_table;
    double dry_limit = 0.6;
    Table<kMaxTable, kMaxGwZones> ywt_table;
    std::array<double, kMaxTable> ywt_x{};
    double ytm_age_min = 0.0;
    std::int32_t ice_death_id = 5;
    std::int32_t ice_method = 0;
    std::int32_t age_death_id = 6;
    std::int32_t age_method = 0;
    double atm_r1 = 0.0;
    std::int32_t comp_death_id = 7;
    std::int32_t comp_method = 0;
    Table<kMaxTable, kCmpColumns> cmp_table;
    double csh_r1 = 0.0;
};

// One row of initial-vegetation codes.
struct viv_row {
    std::string code;  // 30 characters, blank padded
    std::array<double, kMaxVivKinds> age{};
    std::array<double, kMaxVivKinds> density{};
};

// One polygon of the initial-vegetation shapefile.
struct polygon_type {
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    double area = 0.0;
    double cent_x = 0.0, cent_y = 0.0;
    std::int32_t num_parts = 0;
    std::int32_t num_points = 0;
    std::vector<std::int32_t> part;  // first point of each part, 1-based
    std::vector<double> x, y;
    double zmin = 0.0, zmax = 0.0;
    std::vector<double> z;
    double mmin = 0.0, mmax = 0.0;
    std::vector<double> m;
    std::string code;  // up to 30 characters

    // First and last point (1-based) of part k (from 0).  A part's ring
    // repeats its first point as its last, so its edges join points j and
    // j + 1 for j from the first to the last but one.
    std::int32_t part_first(int k) const { return part[static_cast<std::size_t>(k)]; }
    std::int32_t part_last(int k) const {
        return k + 1 < num_parts ? part[static_cast<std::size_t>(k + 1)] - 1 : num_points;
    }
};

inline constexpr std::int32_t kLiving = -1;
inline constexpr std::int32_t kNoPlant = 999;
inline constexpr double kNeverWet = 1.0e10;

// One plant of one kind at one point.
struct plant_type {
    std::int32_t dth_id = kNoPlant;
    std::int32_t init_dth_id = kNoPlant;
    double root_depth = 0.0;
    double plant_height = 0.0;
    double crown_ele = 0.0;
    double age = 0.0;
    double drown_days = 0.0;
    double dry_days = 0.0;
    double days_since_wet = kNeverWet;
    double density = 0.0;
    double canopy_radius = 0.0;
    double spread_width = 0.0;
    double dry_stress = 0.0;
};

// Everything the library keeps between calls.
struct VegLibrary {
    zephra::UnitTable units;  // the library's own files

    // The unit system of the run (the ranges of temperatures depend on it).
    bool si_units = true;

    // Header of vegetation.txt.
    double dt_veg = 0.0;
    double dt_veg_out = 0.0;
    std::int32_t num_veg_kinds = 0;
    std::int32_t n_gw_zone = 0;
    std::int32_t lev_flag = 0;
    std::string veg_shapefile;
    std::string veg_shape_field;
    std::vector<viv_row> viv_entry;
    std::int32_t n_viv = 0;
    std::vector<veg_kind_type> veg_kind;

    // Initial-vegetation polygons.
    std::vector<polygon_type> ENpg;
    std::int32_t n_polygon = 0;
    std::vector<std::string> fieldName;

    // Temperature series.
    std::int32_t n_temp = 0;
    std::vector<double> temp_time, temp_value;

    // Scheduling.
    std::vector<double> z_init;
    double veg_t_last = 0.0;
    std::int32_t veg_step = 0;
    bool l_roughness = false;
    std::int32_t cal_month = 0, cal_day = 0, doy = 0;

    // The plants: num_veg_kinds records at every point slot (maxpts, nxc).
    int maxpts = 0, nxc = 0;
    std::vector<plant_type> veg_point;

    // Establishment.
    bool establish_ready = false;
    std::vector<double> degree_day_sum;
    std::vector<char> seed_arrived;              // (nxc, kinds)
    std::vector<double> seed_days, seed_distance;  // (nxc, kinds)

    // Mortality: the water levels of the last update.
    std::vector<double> z_gw_prev;

    // Roughness: per-point vegetation n, first point of every zone (0: the
    // zone has no point).
    bool roughness_ready = false;
    int mp = 0;
    std::vector<double> veg_manning;
    std::vector<std::int32_t> rr_zone_pt;  // (60, nxc)

    // Result files.
    double t_out_last = 0.0;
    bool headers_written = false;
};

// The library's state; reset_library starts it afresh (files closed, no
// warnings kept).
VegLibrary& lib();
void reset_library();

// The routine behind the entry point (its arguments as kavu.h gives them).
void main_veg(KAVU_ENTRY_ARGS);

// The library's line reader: the next data line of unit_in in line (500
// columns, blank padded), comment lines echoed to unit_echo and skipped,
// "END" at the end of the file; nitems counts the items in columns 2 to 300.
void commchk(std::string& line, int& lineno, int& nitems, int unit_in, int unit_echo);
// Items of a line as the line reader counts them; -1 when a "#" stands
// outside double quotes before any "!".
int count_items(std::string_view line);
// Returns when the line's key is key, nfound is nexp and ios is 0;
// otherwise reports (echo file and console) and stops.
void data_err_num(std::string_view key, int nexp, int nfound, int ios, const std::string& line,
                  int lineno, int unit_echo);
// Reports a value of a record that the library cannot use (problem says
// which and why) with the line and its number (echo file and console), and
// stops under the tag of the routine that read it.
[[noreturn]] void data_err_value(std::string_view tag, std::string_view key,
                                 std::string_view problem, const std::string& line, int lineno,
                                 int unit_echo);
// The data columns of a line (after the key and a comma that separates it),
// up to a trailing "!" remark.
std::string_view data_part(const std::string& line);
std::string to_upper(std::string_view text);
std::string trim_right(std::string_view text);

// vegetation.txt on unit_in (echo unit_echo): the header, the initial
// vegetation rows, the shapefile (read_ENV) and the kind blocks.
void read_vegData(int unit_in, int unit_echo, double& dt_veg, double& dt_veg_out,
                  std::int32_t& n_viv, int debug);

// The initial-vegetation shapefile pair named by base (its .shp and .dbf),
// with the codes of the .dbf field `field` (upper case).
void read_ENV(const std::string& base, const std::string& field, int debug);

// temperature.txt on unit_in, echoed to unit_echo.
void read_temp(int unit_in, int unit_echo, int debug);

}  // namespace kavu
