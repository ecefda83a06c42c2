/*
 * For each section of river r, finds the exchange discharge of every stream tube toward its
 * neighbour, writing it into qt. Summed tube area, conveyance, wetted perimeter and discharge give
 * the section's velocity, hydraulic radius, slope and shear velocity. Those feed a bend term (from
 * rb) and a bed-slope term (from the lowest points of neighbouring tubes and a critical Shields
 * ratio). The combined deviation is clipped to [-1, 1] and scaled by each tube's discharge.
 */
#include "sediment/transverse.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/units.hpp"

namespace zephra {

void transverse(const FArray<double, 2>& z, const FArray<double, 2>& y,
                const FArray<double, 3>& w, const FArray<double, 2>& a,
                const FArray<double, 2>& kc, const FArray<double, 2>& p,
                const FArray<double, 2>& g, const FArray<double, 2>& f,
                const FArray<double, 1>& rb, const FArray<double, 2>& q, FArray<double, 2>& qt,
                const FArray<bool, 2>& skip, const FArray<double, 1>& cx, double d,
                const FArray<std::int32_t, 1>& npt, int /*maxpts*/,
                const FArray<std::int32_t, 1>& nstube, const FArray<std::int32_t, 1>& nsta,
                int r, int nxc, int maxtube, const FArray<std::int32_t, 1>& locriv, int idebug) {
    const ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry TRANSVERSE");
    // Zeroing every section and tube first leaves qt at 0 for other rivers, skipped tubes and
    // tubes past kMaxTubes.
    for (int j = 1; j <= maxtube; ++j)
        for (int i = 1; i <= nxc; ++i) qt(i, j) = 0.0;

    constexpr double kTiny = 1e-10;
    const double c264 = 2.64f, c04 = 0.4f, c4167 = 4.167f, c07 = 0.7f, c002 = 0.02f;
    const double c0055 = 0.055f, c024 = 0.24f, third = 1.0f / 3.0f;
    const int n = nstube(r);
    // Lowest point of each tube (a river has at most a few tubes).
    constexpr int kMaxTubes = 16;
    std::array<double, kMaxTubes + 1> zlow{}, ylow{};

    const int first = locriv(r);
    for (int i = first; i <= first + nsta(r) - 1; ++i) {
        double areat = 0.0, convt = 0.0, wperim = 0.0, qs = 0.0;
        for (int j = 1; j <= n; ++j) {
            areat += a(i, j);
            convt += kc(i, j);
            wperim += p(i, j);
            qs += q(i, j);
        }
        // A zero sum is reported and replaced by kTiny, so the divisions below stay finite.
        if (wperim <= 0.0) {
            err_sub("transverse", "zero wperim at xc:", 0, 1, i);
            wperim = kTiny;
        }
        if (areat <= 0.0) {
            err_sub("transverse", "zero areat at xc:", 0, 1, i);
            areat = kTiny;
        }
        if (convt <= 0.0) {
            err_sub("transverse", "zero convt at xc:", 0, 1, i);
            convt = kTiny;
        }
        const double V = qs / areat;
        const double R = areat / wperim;
        // Slope from Q = K sqrt(S): qs = 100 and convt = 1000 give S = 0.01.
        const double S = (qs / convt) * (qs / convt);
        const double ustar = std::sqrt(s.grav * R * S);
        const double B = c264 * ustar / (c04 * V) - c4167;
        // Without a positive bend radius there is no secondary-flow term.
        const double tb = rb(i) > 0.0 ? c07 * R * V * B / (8.5 * ustar * rb(i)) : 0.0;

        // Dimensionless grain size, feeding the critical Shields stress thc below.
        const double dstar = d * std::pow((s.sg - 1.0) * s.grav / (s.nu_water * s.nu_water), third);
        const double thc = c024 / dstar + c0055 * (1.0 - std::exp(-c002 * dstar));
        // Dimensionless: the critical Shields stress over the flow's R S.
        const double rhoc = (s.sg - 1.0) * d * thc / (R * S);

        // Point 1 is never examined. A tube with no point of weight above kTiny keeps zlow = 1e10.
        for (int j = 1; j <= std::min(n, kMaxTubes); ++j) {
            zlow[j] = 1e10;
            ylow[j] = 0.0;
            if (skip(i, j)) continue;
            for (int k = 2; k <= npt(i); ++k) {
                if (z(k, i) < zlow[j] && w(k, i, j) > kTiny) {
                    zlow[j] = z(k, i);
                    ylow[j] = y(k, i);
                }
            }
        }
        for (int j = 1; j <= std::min(n, kMaxTubes); ++j) {
            if (skip(i, j)) continue;
            double sl = 0.0, sr = 0.0;
            // sl keeps only a falling slope toward the previous tube, and sr only a rising one
            // toward the next.
            if (j > 1 && !skip(i, j - 1))
                sl = std::min(0.0, (zlow[j - 1] - zlow[j]) / (ylow[j - 1] - ylow[j]));
            if (j < n && !skip(i, j + 1))
                sr = std::max(0.0, (zlow[j] - zlow[j + 1]) / (ylow[j] - ylow[j + 1]));
            // The steeper side wins: sl = -0.02 and sr = 0.01 give st = -0.02.
            const double st = std::abs(sl) > std::abs(sr) ? sl : sr;
            // The slope term applies only while the critical stress is below the flow's (0 < rhoc
            // < 1).
            const double ts = rhoc > 0.0 && rhoc < 1.0 ? 0.75 * st * std::pow(rhoc, 0.25) : 0.0;
            double dev = tb + ts;
            // Magnitude capped at 1 with its sign kept; a zero deviation stays 0.
            dev = std::copysign(std::min(1.0, std::abs(dev)), dev == 0.0 ? 1.0 : dev);
            double x = (1.0 - f(i, j)) * cx(i) * q(i, j) * dev / g(i, j);
            // The last tube cannot push toward a next tube, and the first cannot push toward a
            // previous one.
            if (j == n) x = std::min(0.0, x);
            if (j == 1) x = std::max(0.0, x);
            qt(i, j) = x;
        }
    }
    if (idebug > 0) units().write_list(2, "exit  TRANSVERSE");
}

}  // namespace zephra
