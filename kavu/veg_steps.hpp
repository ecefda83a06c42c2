// The plants at the section points and the steps of a vegetation update:
// set-up, establishment, growth, mortality, roughness and the result files.
#pragma once

#include <cstdint>
#include <vector>

#include "kavu.h"
#include "veg_main.hpp"
#include "views.hpp"

namespace kavu {

// The caller's model as one call of the entry hands it over.
struct Model {
    bool si = true;
    int nriv = 0, nxc = 0, maxpts = 0;
    View1<const std::int32_t> nsta, npt, locriv, num_rr, gw_zone, plot_xs;
    int nplot_xs = 0;
    View2<const double> loc_rr, sect_rr, crosloc, bottom, velk, z_gw, z_cap, x_gis, y_gis;
    View2<double> rr;
    View1<const kavu_cross_section> xc;
    double tt = 0.0;
    std::vector<double> wse_sec, q_sec;

    // Calls f(i) for every section of every river, in order.
    template <class F>
    void each_section(F&& f) const {
        for (int r = 1; r <= nriv; ++r)
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) f(r, i);
    }
};

// The plants of every kind at point k of section i.
plant_type* plants_at(VegLibrary& L, int k, int i);

// Linear interpolation of column c of table t at x (by column 1); the first
// row's value at or below the first age, the last row's at or beyond the
// last, the first row's value for fewer than two rows, 0 without rows.
template <class T>
double table_at(const T& t, int c, double x) {
    const int n = t.rows;
    if (n <= 0) return 0.0;
    if (n < 2 || x <= t(1, 1)) return t(1, c);
    if (x >= t(n, 1)) return t(n, c);
    int lo = 1, hi = n;  // t(lo, 1) <= x < t(hi, 1)
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t(mid, 1) <= x)
            lo = mid;
        else
            hi = mid;
    }
    const double f = (x - t(lo, 1)) / (t(hi, 1) - t(lo, 1));
    return f * t(hi, c) + (1.0 - f) * t(lo, c);
}

// The selection rule of the initial planting: whether the q-th of n points
// carrying a code gets a kind planted at density p.
bool vegExist(int q, int n, double p);
// The polygon holding map point (x, y), else the one with the nearest
// centroid; 0 when there is no polygon.
int station_location(const VegLibrary& L, double x, double y);
// Starting sizes of every growing kind at one point.
void init_veg_points(const std::vector<veg_kind_type>& kinds, plant_type* p);

// Set-up of every point (after vegetation.txt is read).
void read_veg(VegLibrary& L, const Model& M);
// The temperature at model time tt.
double temperature_at(const VegLibrary& L, double tt);
void degree_days(VegLibrary& L, bool si, double d, int doy, double tt);
// Whether day doy lies in one of the kind's release windows.
bool in_date_window(int doy, const veg_kind_type& k);
void establish_veg(VegLibrary& L, const Model& M, double d, int doy);
void grow_vegP(const VegLibrary& L, double d, int cal_month, plant_type* p, double z_gw);
void kill_veg(VegLibrary& L, const Model& M, double d, int cal_month);
// The vegetation Manning n at one point.
double manningP(const std::vector<veg_kind_type>& kinds, const plant_type* p);
void manning_veg(VegLibrary& L, const Model& M);
void output_veg(VegLibrary& L, const Model& M);

// Calendar: Julian day number of a date, and the date of a day number.
int julday(int month, int day, int year);
void caldat(int julian, int& month, int& day, int& year);

}  // namespace kavu
