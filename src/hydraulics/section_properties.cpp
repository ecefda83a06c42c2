#include "hydraulics/section_properties.hpp"

#include <algorithm>
#include <cmath>

#include "support/units.hpp"

namespace zephra {

namespace {

// A flow area, perimeter or conveyance not above this counts as zero.
constexpr double tiny = 1e-10;
// Floor of Manning's n in the conveyance.
constexpr double n_floor = 0.01;
// Largest change of n from one point to the next inside a roughness zone.
constexpr double zone_dn = 0.0011;
// Widths below this count as zero (ten times the double epsilon).
constexpr double tiny_width = 2.220446049250313e-15;

// Manning conveyance of an accumulated zone with the roughness n.
double zone_conveyance(const hyd_prop& acc, double n, double manning_k) {
    if (acc.wetper <= tiny) return 0.0;
    return manning_k / std::max(n, n_floor) * acc.area *
           std::pow(acc.area / acc.wetper, 2.0 / 3.0);
}

}  // namespace

void init_prop(hyd_prop& p) {
    p.istat = -1;
    p.conv = 0.0;
    p.hydrad = 0.0;
    p.hdepth = 0.0;
    p.vel = 0.0;
    p.topw = 0.0;
    p.topw_dead = 0.0;
    p.tau = 0.0;
    p.ustar = 0.0;
    p.fslope = 0.0;
    p.area = 0.0;
    p.area_dead = 0.0;
    p.wetper = 0.0;
    p.sta_cent = 0.0;
    p.z_cent = 0.0;
    p.alpha = 1.0;
    p.beta = 1.0;
    p.prop_fac = 1.0;
}

void add_prop(hyd_prop& total, const hyd_prop& part) {
    const double both = total.area + part.area;
    if (both > tiny) {
        total.sta_cent = (total.sta_cent * total.area + part.sta_cent * part.area) / both;
        total.z_cent = (total.z_cent * total.area + part.z_cent * part.area) / both;
    }
    total.conv += part.conv;
    total.area += part.area;
    total.topw += part.topw;
    total.topw_dead += part.topw_dead;
    total.area_dead += part.area_dead;
    total.wetper += part.wetper;
    if (total.area > tiny) {
        total.hydrad = total.area / total.wetper;
        total.hdepth = total.area / total.topw;
        total.istat = 0;
    } else {
        total.istat = -1;
    }
}

void flow_prop(hyd_prop& p, double gamma_w, double rho_water) {
    if (p.area > tiny) {
        const double r = p.q / p.conv;
        p.fslope = r * r;
        p.tau = std::abs(p.fslope) * gamma_w * p.hydrad;
        p.ustar = std::sqrt(p.tau / rho_water);
        p.vel = p.q / p.area;
        p.istat = 0;
    } else {
        p.istat = -1;
    }
}

void section_properties(const xc_type& xc, hyd_prop4& prop, std::span<const double> bottom,
                        std::span<const double> crosloc, std::span<const point_flag> dry,
                        std::span<const point_flag> dead, std::span<const point_flag> pdead,
                        std::span<const point_flag> block, double sta_left, double sta_right,
                        std::span<double> wpm, std::span<const double> rr, double manning_k,
                        int /*maxit*/, int npt, int& status, int idebug) {
    if (idebug > 0) units().write_list(2, "entry SECTION_PROPERTIES");
    status = 0;

    hyd_prop& whole = prop(4);
    const double z = whole.z;
    const double q_total = whole.q;

    // Reset; the parts and the zone accumulator start as copies of the
    // whole section, so they carry its elevations, thalweg and discharge.
    init_prop(whole);
    prop(1) = whole;
    prop(2) = whole;
    prop(3) = whole;
    hyd_prop acc = whole;
    bool acc_wet = false;  // the zone has a segment with a wetted perimeter
    double acc_n = 0.0;    // n of the left point of that zone's last such segment

    if (npt >= 1) wpm[0] = 0.0;
    const int lob = xc.lob_point;
    const int rob = xc.rob_point;
    const double cos_skew = xc.cos_skew;

    // One pass over the segments: geometry of the wet part, classification,
    // and lumping into roughness zones.  Segment k joins points k-1 and k
    // (elements k-2 and k-1 of the spans).
    for (int k = 2; k <= npt; ++k) {
        const std::size_t a = static_cast<std::size_t>(k - 2);
        const std::size_t b = a + 1;
        double W = 0.0, DZ = 0.0, D = 0.0, A = 0.0, P = 0.0;

        if (!(bottom[a] > z && bottom[b] > z)) {
            double zl, zr, dz;
            if (block[a] >= 1 && block[b] >= 1) {
                // Both ends on the submerged tops of blocked areas: flat.
                zl = std::min(xc.block_3(block[a]), z);
                zr = std::min(xc.block_3(block[b]), z);
                dz = 0.0;
            } else {
                zl = std::min(bottom[a], z);
                zr = std::min(bottom[b], z);
                dz = bottom[b] - bottom[a];
            }
            double fv;  // wet fraction of the height
            if (std::abs(dz) > tiny)
                fv = std::abs((zr - zl) / dz);
            else
                fv = bottom[b] > z ? 0.0 : 1.0;

            const double dx = std::abs(crosloc[b] - crosloc[a]) * cos_skew;
            double fh;  // fraction of the width inside the station limits
            if (std::abs(dx) > tiny_width)
                fh = std::max(0.0, std::min(crosloc[b], sta_right) - std::max(crosloc[a], sta_left)) /
                     dx;
            else
                fh = 1.0;
            if (dry[a] && dry[b]) fh = 0.0;

            const double f = std::min(fh, fv);
            W = f * dx;
            DZ = f * dz;
            D = std::max(0.0, z - (zl + zr) / 2.0);
            A = D * W;
            const double p2 = W * W + DZ * DZ;
            P = p2 > 0.0 ? std::sqrt(p2) : 0.0;
        }
        wpm[b] = P;

        if (P > tiny) {
            double weight = 0.0;  // area that enters the centroid sums
            if (dead[a] && dead[b]) {
                // Ineffective: no flow, only the dead area and width.
                acc.area_dead += A;
                acc.topw_dead += W;
            } else if (pdead[a] >= 1 && pdead[b] >= 1) {
                // Permanently ineffective: only the water above its elevation
                // flows, over a flat top that is the wetted boundary.  The
                // centroid sums take that flowing area only, as the zone's
                // centroid is divided by the flowing area.
                const double e = xc.pdead_3(pdead[b]);
                const double eff = std::max(0.0, z - e) * W;
                acc.area += eff;
                acc.area_dead += A - eff;
                acc.wetper += W;
                acc.topw += W;
                weight = eff;
            } else {
                acc.wetper += P;
                acc.topw += W;
                acc.area += A;
                weight = A;
            }
            acc.sta_cent +=
                weight * (crosloc[a] + W / 2.0 * (1.0 + DZ / (6.0 * std::max(D, tiny))));
            acc.z_cent += weight * (z - D / 2.0);
            acc_wet = true;
            acc_n = rr[a];
        }

        // Close the zone at a change of roughness or at the part's end.
        int part;
        bool part_end;
        if (k <= lob) {
            part = 1;
            part_end = k == lob;
        } else if (k <= rob) {
            part = 3;
            part_end = k == rob;
        } else {
            part = 2;
            part_end = k == npt;
        }
        if (part_end || std::abs(rr[a] - rr[b]) > zone_dn) {
            if (acc_wet) acc.conv = zone_conveyance(acc, acc_n, manning_k);
            if (acc.area > tiny) {
                acc.sta_cent /= acc.area;
                acc.z_cent /= acc.area;
            }
            add_prop(prop(part), acc);
            init_prop(acc);
            acc_wet = false;
        }
    }

    // Whole section.
    add_prop(whole, prop(1));
    add_prop(whole, prop(2));
    add_prop(whole, prop(3));
    whole.istat = whole.area > tiny ? 0 : -1;

    // Discharge split and energy coefficient.
    const double K = whole.conv;
    const double A = whole.area;
    if (K > tiny) {
        for (int j = 1; j <= 3; ++j) prop(j).q = q_total * prop(j).conv / K;
        const double k1 = prop(1).conv, k2 = prop(2).conv, k3 = prop(3).conv;
        const double a1 = prop(1).area, a2 = prop(2).area, a3 = prop(3).area;
        double alpha = A * A *
                       (k1 * k1 * k1 / std::max(a1 * a1, tiny) + k3 * k3 * k3 / std::max(a3 * a3, tiny) +
                        k2 * k2 * k2 / std::max(a2 * a2, tiny)) /
                       (K * K * K);
        alpha = std::clamp(alpha, 1.0, 1.5);
        whole.alpha = alpha;
        prop(3).alpha = alpha;
        whole.beta = 1.0;
        prop(3).beta = 1.0;
    } else {
        whole.alpha = 1.0;
        whole.beta = 1.0;
        if (A > tiny) {
            for (int j = 1; j <= 3; ++j) prop(j).q = q_total * prop(j).area / A;
        } else {
            prop(3).q = q_total;
            prop(1).q = 0.0;
            prop(2).q = 0.0;
        }
    }
    for (int j = 1; j <= 3; ++j) prop(j).zb = whole.zb;

    const double gamma_w = state().gamma_w;
    const double rho_water = state().rho_water;
    for (int j = 1; j <= 4; ++j) flow_prop(prop(j), gamma_w, rho_water);

    if (idebug > 0) units().write_list(2, "exit  SECTION_PROPERTIES");
}

}  // namespace zephra
