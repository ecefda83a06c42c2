// Set-up of the plants at the section points: the polygon of every point,
// the planting of the initial-vegetation codes and of the levee kind, and
// the starting sizes from the growth tables.
#include <algorithm>
#include <cmath>
#include <string>

#include "support/fortran_format.hpp"
#include "veg_steps.hpp"

namespace kavu {

plant_type* plants_at(VegLibrary& L, int k, int i) {
    const std::size_t slot = static_cast<std::size_t>(k - 1) +
                             static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(L.maxpts);
    return L.veg_point.data() + slot * static_cast<std::size_t>(L.num_veg_kinds);
}

int julday(int month, int day, int year) {
    if (year == 0) err_sub("julday", "there is no year zero");
    // Day numbers of the proleptic Gregorian calendar (no year zero).
    const int y = year < 0 ? year + 1 : year;
    const int a = (14 - month) / 12;
    const long yy = static_cast<long>(y) + 4800 - a;
    const long mm = month + 12 * a - 3;
    return static_cast<int>(day + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 -
                            32045);
}

void caldat(int julian, int& month, int& day, int& year) {
    const long a = static_cast<long>(julian) + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
    if (year <= 0) --year;
}

bool vegExist(int q, int n, double p) {
    if (q > n) {
        console_line("ERROR in vegExist: indexPoint should be smaller than nptOfVegCodeL.");
        err_sub("vegExist", "indexPoint should be smaller than nptOfVegCodeL.");
    }
    // q is one of the evenly spread points q = 1, ceiling(s r + 1).
    const auto on_grid = [q, n](int count) {
        if (q == 1) return true;
        const float r = static_cast<float>(n) / static_cast<float>(count);
        for (int s = 1; s <= count - 1; ++s)
            if (q == static_cast<int>(std::ceil(static_cast<float>(s) * r + 1.0f))) return true;
        return false;
    };
    if (p > 0.5) {
        const int a = static_cast<int>(std::lround(n - p * n));  // points left empty
        if (a <= 0) return true;
        return !on_grid(a);
    }
    const int b = static_cast<int>(std::lround(std::max(1.0, n * p)));  // points planted
    return on_grid(b);
}

int station_location(const VegLibrary& L, double x, double y) {
    for (int p = 1; p <= L.n_polygon; ++p) {
        const polygon_type& g = L.ENpg[static_cast<std::size_t>(p - 1)];
        if (x < g.xmin || x > g.xmax || y < g.ymin || y > g.ymax) continue;
        int crossings = 0;
        for (int part = 0; part < g.num_parts; ++part) {
            const int first = g.part_first(part);
            const int last = g.part_last(part);
            for (int v = first; v < last; ++v) {
                const double x1 = g.x[static_cast<std::size_t>(v - 1)];
                const double y1 = g.y[static_cast<std::size_t>(v - 1)];
                const double x2 = g.x[static_cast<std::size_t>(v)];
                const double y2 = g.y[static_cast<std::size_t>(v)];
                // On the edge: collinear and within its box.
                const double cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
                if (cross == 0.0 && x >= std::min(x1, x2) && x <= std::max(x1, x2) &&
                    y >= std::min(y1, y2) && y <= std::max(y1, y2))
                    return p;
                if (std::min(y1, y2) < y && y <= std::max(y1, y2) &&
                    x1 + (y - y1) * (x2 - x1) / (y2 - y1) > x)
                    ++crossings;
            }
        }
        if (crossings % 2 == 1) return p;
    }
    int best = 0;
    double dmin = static_cast<double>(1.0e31f);
    for (int p = 1; p <= L.n_polygon; ++p) {
        const polygon_type& g = L.ENpg[static_cast<std::size_t>(p - 1)];
        const double d2 = (x - g.cent_x) * (x - g.cent_x) + (y - g.cent_y) * (y - g.cent_y);
        if (d2 < dmin) {
            dmin = d2;
            best = p;
        }
    }
    // Only a point whose coordinates are not finite, or lie beyond 3e15
    // from every centre, finds none.
    if (best == 0)
        err_sub("station_location",
                "ERROR: station_location failed: no polygon of the vegetation shapefile " +
                    trim_right(L.veg_shapefile) + " holds or lies near the section point at " +
                    zephra::fio::format("('(',es14.6,',',es14.6,')')", x, y));
    return best;
}

namespace {

// Sum over the whole years below age of the twelve months' daily rates
// times the mean month length, each year at the table's rates at its start.
// The rates change linearly between two rows and stay before the first row
// and beyond the last, so the years of each such stretch are summed at once:
// the cost grows with the table's rows, not with the age.
template <class T>
double grown_by(const T& t, double age) {
    const int n = t.rows;
    const double years = std::floor(age);
    if (n <= 0 || !(years > 0.0)) return 0.0;
    // A year's growth at the rates of one row.
    auto year_at = [&](int row) {
        double rates = 0.0;
        for (int c = 2; c <= 13; ++c) rates += t(row, c);
        return 30.4375 * rates;
    };
    if (n < 2) return years * year_at(1);

    double sum = 0.0;
    // Years a to b - 1 (those below the age) of a stretch whose growth in
    // year y is g0 + slope * (y - y0).
    auto add = [&](double a, double b, double g0, double y0, double slope) {
        a = std::max(a, 0.0);
        b = std::min(b, years);
        if (!(b > a)) return;
        const double count = b - a;
        sum += count * g0 + slope * count * (0.5 * (a + b - 1.0) - y0);
    };
    // Years at or below the first row's age take the first row, years at or
    // beyond the last row's the last; those between rows k and k + 1 (ages
    // A_k <= y < A_k+1) their interpolation.
    const double past_first = std::floor(t(1, 1)) + 1.0;
    add(0.0, past_first, year_at(1), 0.0, 0.0);
    for (int k = 1; k < n; ++k) {
        const double lo = t(k, 1), hi = t(k + 1, 1);
        if (!(hi > lo)) continue;
        add(std::max(std::ceil(lo), past_first), std::ceil(hi), year_at(k), lo,
            (year_at(k + 1) - year_at(k)) / (hi - lo));
    }
    add(std::max(std::ceil(t(n, 1)), past_first), years, year_at(n), 0.0, 0.0);
    return sum;
}

void unplant(plant_type& p, double bed) {
    p.dth_id = p.init_dth_id = kNoPlant;
    p.crown_ele = bed;
    p.days_since_wet = kNeverWet;
}

}  // namespace

void init_veg_points(const std::vector<veg_kind_type>& kinds, plant_type* p) {
    for (std::size_t m = 0; m < kinds.size(); ++m) {
        const veg_kind_type& k = kinds[m];
        if (k.growth_method == 0) continue;
        p[m].plant_height = std::min(k.gsm_r1, grown_by(k.gst_table, p[m].age));
        p[m].root_depth = std::min(k.grs_r2, grown_by(k.grt_table, p[m].age));
        p[m].canopy_radius = std::min(k.gcm_r1, grown_by(k.gcp_table, p[m].age));
    }
}

void read_veg(VegLibrary& L, const Model& M) {
    const int nk = L.num_veg_kinds;
    L.maxpts = M.maxpts;
    L.nxc = M.nxc;
    L.veg_point.assign(static_cast<std::size_t>(std::max(M.maxpts, 0)) *
                           static_cast<std::size_t>(std::max(M.nxc, 0)) *
                           static_cast<std::size_t>(std::max(nk, 0)),
                       plant_type{});

    // The code of every point: the first row matching its polygon's code.
    std::vector<int> row_of(static_cast<std::size_t>(std::max(M.maxpts, 0)));
    const float dens_full = 0.99f;
    std::vector<int> count(static_cast<std::size_t>(L.n_viv)), index(static_cast<std::size_t>(L.n_viv));
    M.each_section([&](int, int i) {
        const int n = M.npt(i);
        for (int k = 1; k <= n; ++k) {
            int row = 0;
            const int p = station_location(L, M.x_gis(k, i), M.y_gis(k, i));
            if (p > 0) {
                const std::string code = trim_right(L.ENpg[static_cast<std::size_t>(p - 1)].code);
                for (int j = 1; j <= L.n_viv && row == 0; ++j)
                    if (trim_right(L.viv_entry[static_cast<std::size_t>(j - 1)].code) == code)
                        row = j;
            }
            row_of[static_cast<std::size_t>(k - 1)] = row;
        }
        std::fill(count.begin(), count.end(), 0);
        std::fill(index.begin(), index.end(), 0);
        for (int k = 1; k <= n; ++k)
            if (row_of[static_cast<std::size_t>(k - 1)] > 0)
                ++count[static_cast<std::size_t>(row_of[static_cast<std::size_t>(k - 1)] - 1)];
        const kavu_cross_section& x = M.xc(i);
        for (int k = 1; k <= n; ++k) {
            plant_type* pl = plants_at(L, k, i);
            const double bed = M.bottom(k, i);
            const int j = row_of[static_cast<std::size_t>(k - 1)];
            if (j > 0) {
                const viv_row& v = L.viv_entry[static_cast<std::size_t>(j - 1)];
                const int q = ++index[static_cast<std::size_t>(j - 1)];
                for (int m = 1; m <= std::min(nk, kMaxVivKinds); ++m) {
                    const double age = v.age[static_cast<std::size_t>(m - 1)];
                    const double dens = v.density[static_cast<std::size_t>(m - 1)];
                    if (age <= 1.0e-12) continue;
                    plant_type& p = pl[m - 1];
                    const bool full = dens > static_cast<double>(dens_full);
                    if (!full && !vegExist(q, count[static_cast<std::size_t>(j - 1)], dens)) {
                        unplant(p, bed);
                        continue;
                    }
                    p.dth_id = p.init_dth_id = kLiving;
                    p.root_depth = std::max(0.0, bed - L.z_init[static_cast<std::size_t>(i - 1)]);
                    p.plant_height = p.root_depth + 1.0;
                    p.crown_ele = bed;
                    p.age = age;
                    p.density = full ? dens : 1.0;
                }
            }
            // The levee kind alone on levee stretches.
            if (L.lev_flag > 0 && L.lev_flag <= nk) {
                const double tol = static_cast<double>(1.0e-4f);
                for (int s = 0; s < x.nlevee && x.levee_1 && x.levee_2; ++s) {
                    const double st = M.crosloc(k, i);
                    if (st < x.levee_1[s] - tol || st > x.levee_2[s] + tol) continue;
                    for (int m = 0; m < nk; ++m) unplant(pl[m], bed);
                    plant_type& p = pl[L.lev_flag - 1];
                    p.dth_id = p.init_dth_id = kLiving;
                    p.root_depth = 5.0;
                    p.plant_height = 5.0;
                    p.crown_ele = bed;
                    p.age = 1.0;
                    p.drown_days = p.dry_days = 0.0;
                    p.days_since_wet = kNeverWet;
                    p.density = 1.0;
                }
            }
        }
    });
    for (int i = 1; i <= M.nxc; ++i)
        for (int k = 1; k <= M.npt(i) && k <= M.maxpts; ++k)
            init_veg_points(L.veg_kind, plants_at(L, k, i));
}

}  // namespace kavu
