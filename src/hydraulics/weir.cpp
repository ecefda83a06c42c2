// Weir discharge, its derivatives, and the upstream water surface of a
// given discharge.

#include "hydraulics/weir.hpp"

#include <algorithm>
#include <cmath>

#include "model/err_sub.hpp"
#include "model/model_state.hpp"

namespace zephra {

namespace {

// Tailwater-to-headwater ratio above which an inline weir is submerged.
constexpr double kSubmergedRatio = 2.0 / 3.0;
// Smallest energy head of the derivatives' 0.5/head term.
constexpr double kMinHead = 0.01f;
// Water-surface tolerance of the submerged iteration of weir_z.
constexpr double kZTol = 1e-4f;
constexpr int kMaxIter = 60;

}  // namespace

double sub_fact(double /*ratio*/, double /*limit*/) { return 1.0; }

void weir_q(double zc, double c1, double c2, double zu, double zd, double vu, double /*vd*/,
            double& q, double& dq_dzu, double& dq_dzd, int iflag) {
    // Energy level of the approach: the velocity head counts only inline.
    const double h_energy = iflag == 0 ? zu + vu * vu / (2.0 * state().grav) : zu;

    // A lateral weir spills whatever the tailwater; the others need a fall.
    if ((iflag != 1 && zu <= zd) || h_energy <= zc) {
        q = 0.0;
        dq_dzu = 0.0;
        dq_dzd = 0.0;
        return;
    }

    // Submergence ratio of the water surfaces.  With zu on the crest the
    // tailwater lies below it, so the ratio is taken as free flow.
    const double hu = zu - zc;
    const bool submerged = iflag == 0 && hu != 0.0 && (zd - zc) / hu > kSubmergedRatio;

    if (submerged) {
        const double hd = zd - zc;
        const double dh = h_energy - zd;
        q = c1 * c2 * hd * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        dq_dzu = 0.5 * q / d;
        dq_dzd = q / hd - 0.5 * q / d;
    } else {
        const double dh = h_energy - zc;
        q = c1 * c2 * hu * std::sqrt(dh);
        const double d = std::max(kMinHead, dh);
        // With zu exactly on the crest (energy above it from the velocity
        // head) q is 0 and the 1/hu term has no value: the derivative is 0.
        dq_dzu = hu != 0.0 ? q * (1.0 / hu + 0.5 / d) : 0.0;
        dq_dzd = 0.0;
    }

    // The solvers take the derivatives at twice their value.
    dq_dzu *= 2.0;
    dq_dzd *= 2.0;
}

void weir_z(double zc, double c1, double c2, double& zu, double zd, double /*vd*/, double q,
            int iflag) {
    if (q < 1e-10) {
        zu = zd;
        return;
    }

    // Free flow without velocity head.
    const double cl = c1 * c2;
    double z = zc + std::pow(q / cl, 2.0 / 3.0);
    if (iflag != 0 || (zd - zc) / (z - zc) <= kSubmergedRatio) {
        zu = z;
        return;
    }

    // Submerged: q = C*L*(zd - zc)*sqrt(z - zd), by averaged updates from the
    // free-flow estimate.
    const double hd = zd - zc;
    for (int it = 1; it <= kMaxIter; ++it) {
        const double ratio = q / (cl * hd);
        const double z_new = zd + ratio * ratio;
        const double d = std::abs(z_new - z);
        z = (z + z_new) / 2.0;
        if (d <= kZTol) {
            zu = z;
            return;
        }
    }
    err_sub("weir", "wse did not converge", 0);
    zu = z;
}

}  // namespace zephra
