// The steps of a vegetation update: establishment, growth, mortality and
// the roughness of the section points.
#include <algorithm>
#include <cmath>

#include "veg_steps.hpp"

namespace kavu {

namespace {

// Index of section i and kind m in the per-section, per-kind seed arrays, with sections running
// fastest: i = 3, m = 2, nxc = 10 gives slot 2 + 10 = 12.
std::size_t at(int i, int m, int nxc) {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(nxc);
}

// Unlike reset_plant, this keeps days_since_wet, and the seedling's crown sits on the bed rather
// than at 0.
void make_seedling(plant_type& p, double bed) {
    p.dth_id = kLiving;
    p.age = p.root_depth = p.plant_height = 0.0;
    p.crown_ele = bed;
    p.drown_days = p.dry_days = p.density = p.canopy_radius = p.spread_width = p.dry_stress = 0.0;
}

// Stores the death id so that later steps skip the plant, which is no longer kLiving; zeroes every
// size, including crown_ele; and marks the point as never wet, so drying starts afresh.
void reset_plant(plant_type& p, std::int32_t id) {
    p.dth_id = id;
    p.root_depth = p.plant_height = p.crown_ele = p.age = 0.0;
    p.drown_days = p.dry_days = p.density = p.canopy_radius = p.spread_width = p.dry_stress = 0.0;
    p.days_since_wet = kNeverWet;
}

// Column 1 + n of the competition table at age, for kind n (1-based); 0
// when the table has no column for it.
double comp_age(const veg_kind_type& k, int n, double age) {
    // A 0 here never blocks or kills, because both callers act only on a positive value.
    if (n + 1 > kCmpColumns) return 0.0;
    return table_at(k.cmp_table, n + 1, age);
}

}  // namespace

// Interpolates the temperature series linearly in model time and holds the end values outside it;
// with no series it gives 0.
double temperature_at(const VegLibrary& L, double tt) {
    const int n = L.n_temp;
    if (n <= 0) return 0.0;
    const auto& t = L.temp_time;
    const auto& v = L.temp_value;
    if (n < 2 || tt <= t[0]) return v[0];
    if (tt >= t[static_cast<std::size_t>(n - 1)]) return v[static_cast<std::size_t>(n - 1)];
    // upper_bound finds the first time greater than tt, so t[lo] <= tt < t[hi]; with t = {0, 10,
    // 20} and tt = 15, hi = 2, lo = 1 and f = 0.5.
    const auto hi = static_cast<std::size_t>(std::upper_bound(t.begin(), t.begin() + n, tt) -
                                             t.begin());
    const std::size_t lo = hi - 1;
    const double f = (tt - t[lo]) / (t[hi] - t[lo]);
    return f * v[hi] + (1.0 - f) * v[lo];
}

void degree_days(VegLibrary& L, bool si, double d, int doy, double tt) {
    // A size change zeroes every sum, so the sums stay aligned one-to-one with the kinds.
    if (L.degree_day_sum.size() != L.veg_kind.size())
        L.degree_day_sum.assign(L.veg_kind.size(), 0.0);
    for (std::size_t m = 0; m < L.veg_kind.size(); ++m) {
        veg_kind_type& k = L.veg_kind[m];
        if (k.release_day_method != 1) continue;
        double T = temperature_at(L, tt);
        // Degree-day kinds use only their first window, which this step overwrites.
        k.n_window = 1;
        int& s = k.window_start[0];
        int& e = k.window_end[0];
        // An unwrapped or unset window (s = e = 0) restarts during the first ten days of the year;
        // a window that wraps into the next year restarts during the ten days after it closes.
        const bool reset = e < s ? (e < doy && doy <= e + 10) : doy < 11;
        if (reset) {
            L.degree_day_sum[m] = 0.0;
            s = e = 0;
        }
        // Once a window is set, the sum stops growing until the next restart.
        if (!reset && e != 0) continue;
        // The Fahrenheit temperature is converted to Celsius, so 50 becomes 10 before it is
        // compared with dd_par[1].
        if (!si) T = (T - 32.0) * 5.0 / 9.0;
        // Only degrees above dd_par[1] count, weighted by the step length d in days; the window
        // opens on the day the sum passes dd_par[0] and lasts dd_par[2] days.
        if (T > k.dd_par[1]) L.degree_day_sum[m] += (T - k.dd_par[1]) * d;
        if (L.degree_day_sum[m] > k.dd_par[0]) {
            s = doy;
            const int end = static_cast<int>(k.dd_par[2] + doy);
            // A window past the year's end closes on that day of the next year.
            e = end < 366 ? end : end - 365;
        }
    }
}

bool in_date_window(int doy, const veg_kind_type& k) {
    // Only the first min(n_window, kMaxWindows) windows are checked, and any window whose start
    // lies after its end counts as open on every day.
    for (int w = 0; w < std::min(k.n_window, kMaxWindows); ++w) {
        const int s = k.window_start[static_cast<std::size_t>(w)];
        const int e = k.window_end[static_cast<std::size_t>(w)];
        if (s <= doy && doy <= e) return true;
        if (s > e) return true;
    }
    return false;
}

namespace {

// For each kind not living at this point, the loop updates the wet-day count and then plants a
// seedling when no competitor blocks it, the point is wet enough and the day falls in a release
// window.
void establishP_veg(const VegLibrary& L, double d, int doy, plant_type* pl, double bed,
                    double z_gw) {
    const int nk = L.num_veg_kinds;
    for (int m = 1; m <= nk; ++m) {
        const veg_kind_type& k = L.veg_kind[static_cast<std::size_t>(m - 1)];
        plant_type& p = pl[m - 1];
        if (p.dth_id == kLiving) continue;
        // The count restarts at 0 while the bed lies at or below mpr_r3 above the groundwater
        // level; a negative death id leaves the count untouched.
        if (p.dth_id >= 0) p.days_since_wet = bed <= k.mpr_r3 + z_gw ? 0.0 : p.days_since_wet + d;
        bool blocked = false;
        if (k.comp_method == 1) {
            for (int n = 1; n <= nk; ++n) {
                if (pl[n - 1].dth_id != kLiving) continue;
                // At age 0 the table gives the age beyond which a living kind n prevents seedlings
                // of this kind.
                const double v = comp_age(k, n, 0.0);
                if (v > 0.0 && v < pl[n - 1].age) blocked = true;
            }
        } else if (k.comp_method != 0) {
            err_sub("establish_veg", "no such competition simulation method");
        }
        // With mpr_i1 = 2 and mpr_i2 = 10, germination needs fewer than 8 days since wetting, and
        // the bed must also lie above z_gw - mpr_r4.
        const bool germ = k.mpr_i1 + p.days_since_wet < k.mpr_i2 && z_gw - k.mpr_r4 < bed;
        if (k.release_day_method != 0 && k.release_day_method != 1)
            err_sub("establishP_veg", "no such release_day_calculation method");
        if (!blocked && germ && in_date_window(doy, k)) make_seedling(p, bed);
    }
}

}  // namespace

// The first call allocates the per-section seed state; seed_days starts huge, so waterline seeding
// stays off in a section until a source resets its count.
void establish_veg(VegLibrary& L, const Model& M, double d, int doy) {
    const int nk = L.num_veg_kinds;
    if (!L.establish_ready) {
        const std::size_t n = static_cast<std::size_t>(std::max(M.nxc, 0)) *
                              static_cast<std::size_t>(std::max(nk, 0));
        L.seed_arrived.assign(n, 0);
        L.seed_days.assign(n, 1.0e10);
        L.seed_distance.assign(n, 0.0);
        L.establish_ready = true;
    }
    // The degree-day windows must be updated before the points test them in in_date_window.
    degree_days(L, M.si, d, doy, M.tt);
    M.each_section([&](int, int i) {
        for (int k = 1; k <= M.npt(i); ++k)
            establishP_veg(L, d, doy, plants_at(L, k, i), M.bottom(k, i), M.z_gw(k, i));
    });
    for (int m = 1; m <= nk; ++m) {
        const veg_kind_type& kd = L.veg_kind[static_cast<std::size_t>(m - 1)];
        M.each_section([&](int r, int i) {
            const int N = M.npt(i);
            const std::size_t s = at(i, m, M.nxc);
            // Seed starts at a section where some point of kind m is living and the water stands
            // more than mpw_par[0] above its bed.
            if (kd.germ_method == 2) {
                bool source = false;
                for (int k = 1; k <= N && !source; ++k)
                    source = M.z_gw(k, i) - M.bottom(k, i) > kd.mpw_par[0] &&
                             plants_at(L, k, i)[m - 1].dth_id == kLiving;
                if (source) {
                    L.seed_distance[s] = 0.0;
                    L.seed_days[s] = 0.0;
                } else if (i == M.locriv(r)) {
                    // Seed does not travel from one river into the next.
                    L.seed_distance[s] = 0.0;
                } else {
                    // Distance builds up downstream by the channel length of the previous section;
                    // this works because each_section visits a river's sections in rising order,
                    // so section i - 1 has already been updated in this pass.
                    L.seed_distance[s] = L.seed_distance[at(i - 1, m, M.nxc)] + M.xc(i - 1).len_ch;
                }
                // Once seed has reached a section, its days keep counting until a source there
                // resets them to 0.
                if (L.seed_arrived[s]) L.seed_days[s] += d;
            } else {
                L.seed_distance[s] = 0.0;
            }
            // Waterline seeding works only within mpw_par[1] of a source and for fewer than
            // mpw_par[2] days after it.
            const bool edge_on = kd.germ_method == 2 && L.seed_distance[s] < kd.mpw_par[1] &&
                                 L.seed_days[s] < kd.mpw_par[2];
            for (int k = 1; k <= N; ++k) {
                plant_type& p = plants_at(L, k, i)[m - 1];
                const double zg = M.z_gw(k, i);
                bool edge = false;
                if (edge_on) {
                    L.seed_arrived[s] = 1;
                    // A waterline point lies below the water level while a neighbouring point lies
                    // above it.
                    edge = M.bottom(k, i) < zg &&
                           ((k < N && zg < M.bottom(k + 1, i)) || (k > 1 && zg < M.bottom(k - 1, i)));
                }
                bool spread = false;
                // A neighbour spreads into this point when the distance between them is under half
                // the neighbour's spread_width; a reset neighbour has width 0 and never spreads.
                if (N > 1 && M.bottom(k, i) < kd.mel_r1 + zg) {
                    for (int j : {k - 1, k + 1}) {
                        if (j < 1 || j > N) continue;
                        const plant_type& q = plants_at(L, j, i)[m - 1];
                        if (std::abs(M.crosloc(j, i) - M.crosloc(k, i)) < 0.5 * q.spread_width)
                            spread = true;
                    }
                }
                // Spreading fills empty points; it never replaces a living plant.
                if (spread && p.dth_id == kLiving) spread = false;
                if (edge || spread) make_seedling(p, M.bottom(k, i));
            }
        });
    }
}

// Column 1 of each growth table holds age, so month cal_month reads column cal_month + 1; for
// example, month 3 reads column 4.
void grow_vegP(const VegLibrary& L, double d, int cal_month, plant_type* pl, double z_gw) {
    const int c = cal_month + 1;
    for (std::size_t m = 0; m < L.veg_kind.size(); ++m) {
        const veg_kind_type& k = L.veg_kind[m];
        plant_type& p = pl[m];
        if (k.growth_method == 0) continue;
        if (k.growth_method != 1) err_sub("grow_vegP", "no such growth simulation method");
        if (p.dth_id != kLiving) continue;
        // Age is kept in years, so a step of d days adds d / 365.25.
        p.age += d / 365.25;
        if (p.plant_height < k.gsm_r1) p.plant_height += table_at(k.gst_table, c, p.age) * d;
        // Roots deepen only while their tip lies above grs_r1 below the groundwater level.
        if (p.crown_ele - p.root_depth > z_gw - k.grs_r1)
            p.root_depth += table_at(k.grt_table, c, p.age) * d;
        p.root_depth = std::min(p.root_depth, k.grs_r2);
        if (p.canopy_radius < k.gcm_r1) p.canopy_radius += table_at(k.gcp_table, c, p.age) * d;
        p.canopy_radius = std::min(p.canopy_radius, k.gcm_r1);
        if (k.mlt_table.rows >= 1) p.spread_width += table_at(k.mlt_table, c, p.age) * d;
    }
}

namespace {

// The drying-stress rate of a groundwater zone at a decline rate.
double ywt_rate(const veg_kind_type& k, int zone, double x) {
    // Interpolates the rate of column zone linearly over the decline rates in ywt_x and holds the
    // end rows outside them; an unknown zone or an empty table gives 0.
    const int n = k.ywt_table.rows;
    if (n <= 0 || zone < 1 || zone > kMaxGwZones) return 0.0;
    const auto& X = k.ywt_x;
    if (n < 2 || x <= X[0]) return k.ywt_table(1, zone);
    if (x >= X[static_cast<std::size_t>(n - 1)]) return k.ywt_table(n, zone);
    int lo = 1, hi = n;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (X[static_cast<std::size_t>(mid - 1)] <= x)
            lo = mid;
        else
            hi = mid;
    }
    const double xl = X[static_cast<std::size_t>(lo - 1)], xh = X[static_cast<std::size_t>(hi - 1)];
    const double f = (x - xl) / (xh - xl);
    return f * k.ywt_table(hi, zone) + (1.0 - f) * k.ywt_table(lo, zone);
}

// The checks run in a fixed order: scour, drying, drowning, age, then competition. The first death
// resets the plant and skips the later checks.
void kill_vegP(const VegLibrary& L, double d, int cal_month, plant_type* pl, double velk,
               double z_gw, double z_gw_prev, double z_cap, int gw_zone) {
    // Over no time the level has no rate of fall.
    const double decline = d > 0.0 ? (z_gw_prev - z_gw) / d : 0.0;
    const int nk = L.num_veg_kinds;
    const bool dry_month = cal_month >= 1 && cal_month <= 12;
    for (int m = 1; m <= nk; ++m) {
        const veg_kind_type& k = L.veg_kind[static_cast<std::size_t>(m - 1)];
        plant_type& p = pl[m - 1];
        if (p.dth_id != kLiving) continue;
        const double tip = p.crown_ele - p.root_depth;
        if (k.scour_method == 1) {
            if (table_at(k.svc_table, 2, p.age) < velk) {
                reset_plant(p, k.scour_death_id);
                continue;
            }
        } else if (k.scour_method != 0) {
            err_sub("kill_vegP", "no such scouring simulation method");
        }
        const bool month_dry =
            dry_month && k.dry_month[static_cast<std::size_t>(cal_month - 1)];
        int method = k.dry_method;
        // Method 3 uses method 1 for plants at least ytm_age_min years old and method 2 for
        // younger ones.
        if (method == 3) method = p.age >= k.ytm_age_min ? 1 : 2;
        if (method == 1) {
            // Dry days build up while the root tip lies above z_cap plus the table's column 3;
            // death comes only in a month flagged dry.
            p.dry_days = tip <= z_cap + table_at(k.ytm_table, 3, p.age) ? 0.0 : p.dry_days + d;
            if (p.dry_days > table_at(k.ytm_table, 2, p.age) && month_dry) {
                reset_plant(p, k.dry_death_id);
                continue;
            }
        } else if (method == 2) {
            const double s = d * ywt_rate(k, gw_zone, decline);
            // A positive rate adds stress only while the root tip is above the capillary level, a
            // negative rate always relieves it, and the total never falls below 0.
            if ((s > 0.0 && tip > z_cap) || s < 0.0) p.dry_stress += s;
            p.dry_stress = std::max(0.0, p.dry_stress);
            if (p.dry_stress <= k.dry_limit || !month_dry) {
                p.dry_days = 0.0;
            } else {
                p.dry_days += d;
                // More than two days of stress above dry_limit in dry months kill the plant.
                if (p.dry_days > 2.0) {
                    reset_plant(p, k.dry_death_id);
                    continue;
                }
            }
        } else if (method != 0) {
            err_sub("kill_veg", "no such drying simulation method");
        }
        if (k.drown_method == 1) {
            const double h = std::min(table_at(k.dtm_table, 3, p.age), p.plant_height);
            // The plant counts as drowning once the water rises above its crown by more than the
            // smaller of the table height and its own height.
            p.drown_days = z_gw <= p.crown_ele + h ? 0.0 : p.drown_days + d;
            if (p.drown_days > table_at(k.dtm_table, 2, p.age)) {
                reset_plant(p, k.drown_death_id);
                continue;
            }
        } else if (k.drown_method != 0) {
            err_sub("kill_veg", "no such drowning simulation method");
        }
        if (k.age_method == 1) {
            if (p.age > k.atm_r1) {
                reset_plant(p, k.age_death_id);
                continue;
            }
        } else if (k.age_method != 0) {
            err_sub("kill_veg", "no such age simulation method");
        }
        if (k.comp_method == 1) {
            for (int n = 1; n <= nk; ++n) {
                if (n == m || pl[n - 1].dth_id != kLiving) continue;
                const double v = comp_age(k, n, p.age);
                if (v > 0.0 && v < pl[n - 1].age) reset_plant(p, k.comp_death_id);
            }
        } else if (k.comp_method != 0) {
            err_sub("kill_veg", "no such competition simulation method");
        }
    }
}

}  // namespace

// z_gw_prev keeps last call's groundwater level of every point; on the first call it is filled
// with the current levels, so every decline is 0.
void kill_veg(VegLibrary& L, const Model& M, double d, int cal_month) {
    const std::size_t n = static_cast<std::size_t>(std::max(M.maxpts, 0)) *
                          static_cast<std::size_t>(std::max(M.nxc, 0));
    const View2<const double>& zg = M.z_gw;
    const auto copy_levels = [&] {
        L.z_gw_prev.resize(n);
        for (int i = 1; i <= M.nxc; ++i)
            for (int k = 1; k <= M.maxpts; ++k)
                L.z_gw_prev[static_cast<std::size_t>(k - 1) +
                            static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(M.maxpts)] =
                    zg(k, i);
    };
    if (L.z_gw_prev.size() != n) copy_levels();
    M.each_section([&](int, int i) {
        for (int k = 1; k <= M.npt(i); ++k)
            kill_vegP(L, d, cal_month, plants_at(L, k, i), M.velk(k, i), zg(k, i),
                      L.z_gw_prev[static_cast<std::size_t>(k - 1) +
                                  static_cast<std::size_t>(i - 1) *
                                      static_cast<std::size_t>(M.maxpts)],
                      M.z_cap(k, i), M.gw_zone(i));
    });
    // Shade: young plants die under the canopy of a neighbouring plant of
    // another kind.
    const int nk = L.num_veg_kinds;
    for (int m = 1; m <= nk; ++m) {
        const veg_kind_type& kd = L.veg_kind[static_cast<std::size_t>(m - 1)];
        if (kd.comp_method != 0 && kd.comp_method != 1)
            err_sub("kill_veg", "no such competition simulation method");
        if (kd.comp_method != 1) continue;
        M.each_section([&](int, int i) {
            const int N = M.npt(i);
            for (int k = 1; k <= N; ++k) {
                plant_type& p = plants_at(L, k, i)[m - 1];
                for (int n2 = 1; n2 <= nk && p.dth_id == kLiving; ++n2) {
                    // Shade reaches only plants younger than csh_r1, and only from living plants
                    // of other kinds.
                    if (n2 == m || !(p.age < kd.csh_r1)) continue;
                    // The search for a shading neighbour is limited to 30 points on either side.
                    for (int j = std::max(1, k - 30); j <= std::min(N, k + 30); ++j) {
                        if (j == k) continue;
                        const plant_type& q = plants_at(L, j, i)[n2 - 1];
                        if (q.dth_id == kLiving &&
                            std::abs(M.crosloc(k, i) - M.crosloc(j, i)) < q.canopy_radius) {
                            reset_plant(p, kd.comp_death_id);
                            break;
                        }
                    }
                }
            }
        });
    }
    // Storing the current levels only after all checks lets the next call measure its decline over
    // this step.
    copy_levels();
}

// Takes the largest value over all kinds, living or not; a kind without roughness method 1 gives
// 0.01.
double manningP(const std::vector<veg_kind_type>& kinds, const plant_type* p) {
    double n = 0.0;
    for (std::size_t m = 0; m < kinds.size(); ++m) {
        const veg_kind_type& k = kinds[m];
        const double nm = k.rough_method == 1 ? table_at(k.ram_table, 2, p[m].age)
                                              : static_cast<double>(0.01f);
        n = std::max(n, nm);
    }
    return n;
}

void manning_veg(VegLibrary& L, const Model& M) {
    constexpr int Z = KAVU_MAX_RR_ZONES;
    const auto zone = [&](int j, int i) -> std::int32_t& {
        return L.rr_zone_pt[static_cast<std::size_t>(j - 1) +
                            static_cast<std::size_t>(i - 1) * Z];
    };
    // The first call sizes the roughness grid by the largest point count and records, for each
    // roughness zone, the first point at or beyond the zone's start location.
    if (!L.roughness_ready) {
        L.mp = 0;
        for (int i = 1; i <= M.nxc; ++i) L.mp = std::max(L.mp, M.npt(i));
        L.veg_manning.assign(static_cast<std::size_t>(L.mp) * static_cast<std::size_t>(M.nxc),
                             0.0);
        // 0 marks a zone that no point starts.
        L.rr_zone_pt.assign(static_cast<std::size_t>(Z) * static_cast<std::size_t>(M.nxc), 0);
        M.each_section([&](int, int i) {
            int j = 1;
            for (int k = 1; k <= M.npt(i); ++k)
                if (j <= M.num_rr(i) && j <= Z && M.crosloc(k, i) >= M.loc_rr(j, i) - 1e-12) {
                    zone(j, i) = k;
                    ++j;
                }
        });
        L.roughness_ready = true;
    }
    const auto vm = [&](int k, int i) -> double& {
        return L.veg_manning[static_cast<std::size_t>(k - 1) +
                             static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(L.mp)];
    };
    std::fill(L.veg_manning.begin(), L.veg_manning.end(), 0.0);
    M.each_section([&](int, int i) {
        for (int k = 1; k <= std::min(M.npt(i), L.mp); ++k)
            vm(k, i) = manningP(L.veg_kind, plants_at(L, k, i));
    });
    M.each_section([&](int, int i) {
        const int nz = std::min(M.num_rr(i), Z);
        const int np = std::min(M.npt(i), L.mp);
        for (int j = 1; j <= nz; ++j) {
            const int kf = zone(j, i);
            if (kf == 0) continue;  // a zone without a start point
            // A zone runs to the point before the next zone's start, or to
            // the last point when no later zone has a point.
            const int next = j < nz ? zone(j + 1, i) : 0;
            const int kl = next > 0 ? next - 1 : np;
            if (kl < kf) continue;
            double S = 0.0, A = 0.0;
            for (int k = kf; k <= kl; ++k) {
                // Each point is weighted by half the span to its neighbours, cut at the zone's
                // ends: points at 0, 2 and 6 get weights 1, 3 and 2.
                const double w =
                    0.5 * (M.crosloc(std::min(k + 1, kl), i) - M.crosloc(std::max(k - 1, kf), i));
                S += w;
                A += w * vm(k, i);
            }
            // When the total width is zero, as for a one-point zone, the zone takes its first
            // point's value.
            const double n = S < 1e-12 ? vm(kf, i) : A / S;
            // The zone's width-weighted mean is written into the model's roughness at every point
            // of the zone.
            for (int k = kf; k <= kl; ++k) M.rr(k, i) = n;
        }
    });
}

}  // namespace kavu
