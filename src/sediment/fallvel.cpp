// Settling velocities: a closed formula with hindered settling for sand and
// gravel, a settling table for cohesive classes.
#include "sediment/fallvel.hpp"

#include <algorithm>
#include <cmath>

#include "model/err_sub.hpp"
#include <string>

#include "model/water_properties.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// The first point at or above the concentration decides, so an interval k
// is interpolated only for concentrations above every point before it and
// up to point k + 1: never when point k + 1 does not rise above them (equal
// concentrations, or the all-zero table that gives no settling).  An
// interval that can be reached needs positive ends for its logarithms; the
// tables of the input always have them, and anything else ends the run.
void check_table(const sed_parm_record& p, int i) {
    double highest = p.fv_conc(1);
    for (int k = 1; k <= 3; ++k) {
        const double c1 = p.fv_conc(k + 1);
        if (c1 > highest &&
            !(p.fv_conc(k) > 0.0 && p.fv_vel(k) > 0.0 && p.fv_vel(k + 1) > 0.0))
            err_sub("fallvel", "settling table not positive where it is interpolated at section",
                    -1, 1, static_cast<double>(i));
        highest = std::max(highest, c1);
    }
}

double cohesive_velocity(const sed_parm_record& p, double Cm) {
    if (p.fv_conc(1) >= Cm) return p.fv_vel(1);
    int k = 0;
    if (p.fv_conc(2) >= Cm) k = 1;
    else if (p.fv_conc(3) >= Cm) k = 2;
    else if (p.fv_conc(4) >= Cm) k = 3;
    else return p.fv_vel(4);
    const double lc0 = std::log10(p.fv_conc(k)), lc1 = std::log10(p.fv_conc(k + 1));
    // Two concentrations too close for their logarithms to differ: Cm lies
    // at the upper one.
    if (!(lc1 > lc0)) return p.fv_vel(k + 1);
    const double lw0 = std::log10(p.fv_vel(k)), lw1 = std::log10(p.fv_vel(k + 1));
    const double t = (std::log10(Cm) - lc0) / (lc1 - lc0);
    return std::pow(10.0, lw0 + t * (lw1 - lw0));
}

}  // namespace

void fallvel(int nf, FArray<double, 3>& ws, const FArray<double, 1>& d,
             const FArray<double, 1>& temp_riv, const FArray<sed_parm_record, 1>& sed_parm,
             int nriv, const FArray<std::int32_t, 1>& nsta, int nxc,
             const FArray<std::int32_t, 1>& nstube, int maxtube,
             const FArray<std::int32_t, 1>& locriv, const FArray<double, 3>& conc, int idebug,
             bool l_si_units) {
    (void)maxtube;
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry FALLVEL");
    if (idebug >= 2 && nxc >= 10) {
        double total = 0.0;
        std::string line = fio::list_write("in fallvel conc=");
        for (int m = 1; m <= nf; ++m) {
            line += fio::list_write(conc(10, 1, m));
            total += conc(10, 1, m);
        }
        units().write_line(22, line);
        units().write_list(22, "in fallvel conct=", total);
    }
    bool has_cohesive = false;
    for (int m = 1; m <= nf; ++m) has_cohesive = has_cohesive || d(m) <= s.d_cohesive_max;

    const float to_mm = 0.001f;
    for (int r = 1; r <= nriv; ++r) {
        water_properties(temp_riv(r), l_si_units);
        const double nu = s.nu_water;
        const double dstar_factor = std::cbrt((s.sg - 1.0) * s.grav / (nu * nu));
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
            const sed_parm_record& p = sed_parm(i);
            if (has_cohesive) check_table(p, i);
            for (int j = 1; j <= nstube(r); ++j) {
                double Cv = 0.0;
                for (int m = 1; m <= nf; ++m) Cv += conc(i, j, m);
                const double hindered_base = std::max(1.0 - Cv, 0.01);
                const double hindered =
                    hindered_base * hindered_base * std::sqrt(hindered_base);  // ^2.5
                for (int m = 1; m <= nf; ++m) {
                    if (d(m) < s.d_cohesive_max) continue;
                    const double dstar = d(m) * dstar_factor;
                    const double sv = std::sqrt(1.13 * dstar * dstar + 22.0) - 4.67f;
                    ws(i, j, m) = nu * (sv * std::sqrt(sv)) / d(m) * hindered;
                }
                if (!has_cohesive) continue;
                const double Cm = 1000.0 * s.sg * Cv;
                for (int m = 1; m <= nf; ++m) {
                    if (d(m) > s.d_cohesive_max) continue;
                    double w = to_mm * cohesive_velocity(p, Cm);
                    if (!l_si_units) w *= 3.281;
                    ws(i, j, m) = w;
                }
            }
        }
    }
    if (idebug > 0) units().write_list(2, "exit  FALLVEL");
}

void fallvel_of_state(FArray<double, 3>& ws, const FArray<double, 1>& temp_riv, int idebug) {
    ModelState& s = state();
    fallvel(s.nf, ws, s.d, temp_riv, s.sed_parm, s.nriv, s.nsta, s.nxc, s.nstube, s.maxtube,
            s.locriv, s.conc, idebug, s.l_si_units);
}

}  // namespace zephra
