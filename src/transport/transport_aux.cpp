// Log-gamma, error function, Parker's strain function, Cui's Wilcock-Crowe
// variant and a suspended-load profile.
#include "transport/transport_aux.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "console/console.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"
#include "transport/diam.hpp"
#include "transport/transport_capacity.hpp"

namespace zephra {

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kTiny = 2.3e-308;

// Regularized lower incomplete gamma P(a, x) by its series (x < a + 1) or
// by the continued fraction of Q (modified Lentz).
double gamma_p(double a, double x) {
    // x^a e^(-x) / Gamma(a), shared by both branches; it takes log(x), so x must be positive,
    // which is why errorf returns before calling here at zero.
    const double prefactor = std::exp(-x + a * std::log(x) - LnofGamma(a));
    // The series is used below a + 1 and the continued fraction for Q above it; for errorf (a =
    // 0.5), x = 0.25 takes the series and x = 4 the fraction.
    if (x < a + 1.0) {
        double ap = a, del = 1.0 / a, sum = del;
        // Adds terms x^n / (a(a+1)...(a+n)) until a term falls below kEps of the sum; after 500
        // terms the partial sum is returned as it stands.
        for (int n = 1; n <= 500; ++n) {
            ap += 1.0;
            del *= x / ap;
            sum += del;
            if (std::abs(del) < std::abs(sum) * kEps) break;
        }
        return sum * prefactor;
    }
    // Floor that keeps the Lentz denominators dd and c away from zero, so a vanishing intermediate
    // never divides by zero.
    const double fpmin = kTiny * 4503599627370496.0;
    double b = x + 1.0 - a, c = 1.0 / fpmin, dd = 1.0 / b, h = dd;
    for (int i = 1; i <= 500; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        dd = an * dd + b;
        if (std::abs(dd) < fpmin) dd = fpmin;
        c = b + an / c;
        if (std::abs(c) < fpmin) c = fpmin;
        dd = 1.0 / dd;
        const double del = dd * c;
        h *= del;
        if (std::abs(del - 1.0) <= kEps) break;
    }
    // h is the continued fraction for Q(a, x), and P = 1 - Q.
    return 1.0 - prefactor * h;
}

// Parker (1990), the strain functions of the surface-based relation:
// phi, omega0, sigma0.
struct StrainRow {
    float phi, omega0, sigma0;
};
// Rows rise in phi; parker_strain_function interpolates linearly between neighbours and holds the
// end rows outside the range.
constexpr std::array<StrainRow, 36> kStrain{{
    {0.6684f, 1.011f, 0.8157f},  {0.7639f, 1.011f, 0.8157f},  {0.8601f, 1.01f, 0.8182f},
    {0.9096f, 1.008f, 0.8233f},  {0.9615f, 1.004f, 0.8333f},  {1.0f, 0.9997f, 0.8439f},
    {1.055f, 0.9903f, 0.8621f},  {1.108f, 0.9789f, 0.8825f},  {1.197f, 0.9567f, 0.9214f},
    {1.302f, 0.9273f, 0.9723f},  {1.407f, 0.8964f, 1.025f},   {1.529f, 0.8604f, 1.083f},
    {1.641f, 0.8287f, 1.133f},   {1.702f, 0.8123f, 1.157f},   {1.832f, 0.7796f, 1.205f},
    {1.937f, 0.7554f, 1.234f},   {2.044f, 0.7326f, 1.256f},   {2.261f, 0.6928f, 1.277f},
    {2.499f, 0.6585f, 1.278f},   {2.732f, 0.6345f, 1.272f},   {2.993f, 0.615f, 1.26f},
    {3.477f, 0.5877f, 1.243f},   {4.075f, 0.5623f, 1.226f},   {4.469f, 0.5472f, 1.218f},
    {5.016f, 0.5324f, 1.211f},   {6.158f, 0.5143f, 1.205f},   {7.821f, 0.4973f, 1.198f},
    {10.06f, 0.483f, 1.194f},    {14.38f, 0.4693f, 1.187f},   {19.97f, 0.4557f, 1.182f},
    {25.79f, 0.4467f, 1.178f},   {38.57f, 0.4386f, 1.173f},   {68.74f, 0.4319f, 1.171f},
    {91.95f, 0.4302f, 1.17f},    {231.2f, 0.4269f, 1.168f},   {2320.0f, 0.4247f, 1.167f},
}};

}  // namespace

double LnofGamma(double x) {
    // Writes the message, flushes all units and ends the run, so a caller never receives a value
    // for x <= 0.
    if (x <= 0.0) {
        screen_line(fio::list_write("Error in function LnofGamma."));
        units().flush_all();
        terminate_run(1);
    }
    const double s = 1.000000000190015 + 76.18009172947146 / (x + 1.0) -
                     86.50532032941678 / (x + 2.0) + 24.01409824083091 / (x + 3.0) -
                     1.231739572450155 / (x + 4.0) + 0.001208650973866179 / (x + 5.0) -
                     5.395239384953e-06 / (x + 6.0);
    return (x + 0.5) * std::log(x + 5.5) - (x + 5.5) + std::log(2.5066282746310007 * s / x);
}

bool equals(double a, double b) {
    // The tolerance scales with |a| only, so the test is relative to its first argument; e.g. a =
    // 1.0 accepts b within about 2.2e-16.
    double t = std::abs(a) * kEps;
    // A zero a, or one so small that the product underflows, would give zero tolerance; kTiny then
    // serves as an absolute one.
    if (t == 0.0) t = kTiny;
    return std::abs(a - b) <= t;
}

double errorf(double x) {
    // Zero and near-zero x return 0 directly, keeping the log(0) in gamma_p's prefactor out of
    // reach.
    if (equals(x, 0.0) || std::abs(x) <= kTiny) return 0.0;
    const double p = gamma_p(0.5, x * x);
    // erf is odd, so P(1/2, x^2) gives |erf(x)| and the sign of x is put back.
    return x < 0.0 ? -p : p;
}

double parker_strain_function(double phi, double sigma) {
    double omega0 = 0.0, sigma0 = 0.0;
    if (phi <= kStrain[0].phi) {
        omega0 = kStrain[0].omega0;
        sigma0 = kStrain[0].sigma0;
    } else if (phi > kStrain[35].phi) {
        omega0 = kStrain[35].omega0;
        sigma0 = kStrain[35].sigma0;
    } else {
        // Finds the first row whose phi reaches the argument and interpolates from the row before;
        // a phi halfway between two rows gets the mean of their omega0 and sigma0.
        for (std::size_t i = 1; i < kStrain.size(); ++i) {
            if (kStrain[i].phi >= phi) {
                const StrainRow& lo = kStrain[i - 1];
                const StrainRow& hi = kStrain[i];
                const double t = (phi - lo.phi) / (static_cast<double>(hi.phi) - lo.phi);
                omega0 = lo.omega0 + t * (static_cast<double>(hi.omega0) - lo.omega0);
                sigma0 = lo.sigma0 + t * (static_cast<double>(hi.sigma0) - lo.sigma0);
                break;
            }
        }
    }
    if (!(omega0 > 0.0) || !(sigma0 > 0.0))
        err_sub("parker_strain_function", "subroutine failed", -1);
    // With sigma = 0 the result is 1, whatever phi is.
    return 1.0 + (omega0 - 1.0) * sigma / sigma0;
}

double gg_wilcock_cui(double phi) {
    // Above phi = 1.2 the power form applies; e.g. phi = 4 gives (1 - 0.8942/2)^4.5, about 0.070.
    // At or below 0.01 there is no transport.
    if (phi > 1.2) return std::pow(1.0 - 0.8942f / std::sqrt(phi), 4.5);
    if (phi > 0.01f) return 9.453136590309441e-05 * std::pow(phi, 9.0);
    return 0.0;
}

void suspended_ref(std::span<const double> frac, std::span<const double> dru,
                   std::span<const double> drl, std::span<const double> d,
                   std::span<const double> ws, int nf, double nu, double R, double A, double B,
                   double Q, double S, bool l_si_units, std::span<double> load, double& tau) {
    constexpr int kLevels = 100;
    const ModelState& s = state();
    const auto n = static_cast<std::size_t>(nf);
    // Zeroes the first nf loads up front, so every early return below leaves zero for all classes.
    std::fill_n(load.begin(), n, 0.0);
    tau = s.gamma_w * R * S;
    const double h = A / B;
    if (!(tau > 0.0) || !(h > 0.0) || !(Q > 0.0) || nf <= 0) return;

    // Roughness height from D84; the classes of 8 mm or finer.
    double ks = diam(nf, frac, 0.84f, dru, drl) * 0.001f;
    // diam returns millimetres; 0.001 converts to metres, and the further 3.28 to feet when the
    // model is not in SI.
    if (!l_si_units) ks *= 3.28f;
    // last_fine becomes the highest class number whose geometric-mean limit is at most 8 mm, and
    // fine_total the summed fractions of those classes.
    int last_fine = 0;
    double fine_total = 0.0;
    for (int m = 1; m <= nf; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        if (std::sqrt(dru[k] * drl[k]) <= 8.0) {
            last_fine = m;
            fine_total += frac[k];
        }
    }
    if (last_fine == 0 || !(fine_total > 0.0)) return;

    // Bed shear that makes the log profile carry the mean velocity, relaxed
    // 0.6 old / 0.4 new until it changes by less than 1e-4.
    const double dz = h / kLevels;
    const double V = Q / A;
    // Averages ln(z / ks) over the level heights, counting levels below ks as zero velocity; the
    // result depends only on geometry, so it is computed once.
    auto mean_log = [&]() {
        double sum = 0.0;
        for (int l = 1; l <= kLevels; ++l) sum += std::log(std::max(l * dz / ks, 1.0));
        return sum / kLevels;
    };
    const double ml = mean_log();
    bool settled = false;
    for (int pass = 1; pass <= 60; ++pass) {
        // Averaged over depth, the log law equals V when u* = V / (2.5 ml); the 1e-6 floor guards
        // a depth within ks.
        const double ustar = V / (2.5 * std::max(ml, 1e-6));
        // ml is fixed, so the target rho u*^2 is the same on every pass and the gap to it shrinks
        // by 0.6 per pass; e.g. tau 10 with target 20 goes to 14, then 16.4.
        const double next = 0.6f * tau + 0.4f * (s.rho_water * ustar * ustar);
        const double change = std::abs(next - tau) / tau;
        tau = next;
        if (change < 1e-4f) {
            settled = true;
            break;
        }
    }
    // Key 1 reports only the first unsettled profile of a run; the last tau is used either way.
    if (!settled && !transport_warned_once(1)) err_sub("suspended_ref", "did not converge", 0);
    const double ustar = std::sqrt(tau / s.rho_water);

    // Representative size of the fine classes and its threshold.
    const double drep_mm = diam(last_fine, frac, 0.5, dru, drl);
    // Median of the fine classes only (diam over the first last_fine classes), converted from mm
    // to metres or feet.
    const double drep = drep_mm * (l_si_units ? 0.001 : 0.00328);
    // e.g. ks = 0.02 m, drep = 0.5 mm and h = 1 m give a reference level of 0.02 m.
    const double a_ref = std::max({ks, 2.0 * drep, 0.01 * h});
    const double dstar_factor =
        std::pow((s.sg - 1.0) * s.grav / (nu * nu), static_cast<double>(1.0f / 3.0f));

    for (int m = 1; m <= last_fine; ++m) {
        const auto k = static_cast<std::size_t>(m - 1);
        // Skips cohesive classes and, as in the scan above, classes coarser than 8 mm, which
        // leaves their loads at zero.
        if (d[k] <= s.d_cohesive_max || std::sqrt(dru[k] * drl[k]) > 8.0) continue;
        const double dstar = d[k] * dstar_factor;
        const double theta_c = 0.24f / dstar + 0.06f * (1.0 - std::exp(-0.02f * dstar));
        // Excess-shear stage tau / tau_c - 1, clipped at zero so a class below threshold gets zero
        // concentration and zero load.
        const double T = std::max(0.0, tau / (theta_c * s.gamma_w * (s.sg - 1.0) * d[k]) - 1.0);
        // Saturating reference concentration; e.g. T = 1 gives 0.0026 / 1.004, about 0.00259.
        const double c_ref = 0.0026f * T / (1.0 + 0.004f * T);
        // Concentration times velocity, integrated upward from the
        // reference level by the trapezoidal rule.
        double expo = 0.0, flux = 0.0, prev_f = 0.0, prev_z = a_ref;
        double prev_rate = 0.0;
        // started marks the first level at or above a_ref; both integrals begin there, so the
        // stretch from a_ref up to that level is not integrated.
        bool started = false;
        for (int l = 1; l <= kLevels; ++l) {
            const double z = l * dz;
            if (z < a_ref) continue;
            // Parabolic diffusivity is zero at the surface; the floor at nu keeps ws / eps finite
            // at z = h.
            const double eps = std::max(0.4 * ustar * z * (1.0 - z / h), nu);
            const double rate = ws[k] / eps;
            // expo accumulates the integral of ws / eps, so exp(-expo) is the concentration
            // relative to c_ref.
            if (started) expo += 0.5 * (rate + prev_rate) * (z - prev_z);
            const double u = 2.5 * ustar * std::log(std::max(z / ks, 1.0));
            const double f = c_ref * std::exp(-expo) * u;
            if (started) flux += 0.5 * (f + prev_f) * (z - prev_z);
            prev_f = f;
            prev_z = z;
            prev_rate = rate;
            started = true;
        }
        // Flux per unit width divided by discharge per unit width, Q / B, gives a volumetric
        // concentration.
        load[k] = flux * B / Q;
    }
}

}  // namespace zephra
