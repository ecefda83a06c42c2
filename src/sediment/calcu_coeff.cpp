/*
 * Assembles the implicit finite-volume coefficients of each river's concentration equation:
 * diagonal ap, longitudinal neighbours ae and aw, transverse neighbours an and as, and right-hand
 * side b. A first sweep forms face values in scratch arrays. A second sweep clears all six grids
 * and combines each cell's faces with storage terms from area_old and area_new. time_wt weights
 * new concentrations against the old concentrations cp.
 */
#include "sediment/calcu_coeff.hpp"

#include <algorithm>
#include <cmath>

#include "model/run_scratch.hpp"

namespace zephra {

namespace {

// Face values, sized once: F advective flux, G its upwind weight, D the
// diffusive conductance numerator (per longitudinal face f and tube);
// h the depth of a wet tube; Fy, Ky, dy per section and transverse face.
struct CoeffScratch {
    FArray<double, 2> F, G, D, h, Fy, Ky, dy;
};

}  // namespace

void calcuCoeff(Grid<double> ap, Grid<double> ae, Grid<double> aw, Grid<double> an,
                Grid<double> as, Grid<double> b, Grid<const double> cp,
                Grid<const double> flux_x, Grid<const double> flux_y,
                Grid<const double> diff_x, Grid<const double> diff_y,
                Grid<const double> area_old, Grid<const double> area_new,
                Grid<const double> width_t, Grid<const std::int32_t> istat,
                const FArray<double, 1>& len_ch, const FArray<double, 1>& cvlen_ch,
                const FArray<std::int32_t, 1>& xc_id, const FArray<double, 2>& load_us,
                double time_wt, const FArray<std::int32_t, 1>& nsta, int nxc,
                const FArray<std::int32_t, 1>& nstube, int maxtube,
                const FArray<std::int32_t, 1>& locriv, int nriv, double dts,
                const FArray<std::int32_t, 1>& transverse_flow,
                const FArray<std::int32_t, 1>& transverse_diffusion, int sed_method,
                int isolve) {
    CoeffScratch& w = run_scratch().area<CoeffScratch>();
    for (FArray<double, 2>* a : {&w.F, &w.G, &w.D, &w.h, &w.Fy, &w.Ky, &w.dy})
        size_once(*a, nxc, maxtube);
    FArray<double, 2>& F = w.F;
    FArray<double, 2>& G = w.G;
    FArray<double, 2>& D = w.D;
    FArray<double, 2>& h = w.h;
    FArray<double, 2>& Fy = w.Fy;
    FArray<double, 2>& Ky = w.Ky;
    FArray<double, 2>& dy = w.dy;
    auto wet = [&](int i, int j) { return (istat(i, j) & 1) == 0; };
    const double theta = time_wt;

    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = first + nsta(r) - 1;
        const int nt = nstube(r);
        for (int j = 1; j <= nt; ++j) {
            for (int f = first; f <= last - 1; ++f) {
                // Face f lies between cells f and f+1; with isolve 2 or more it takes the
                // downstream cell's flux, otherwise the mean of both.
                F(f, j) = isolve >= 2 ? flux_x(f + 1, j) : (flux_x(f, j) + flux_x(f + 1, j)) / 2;
                // Mean of diff_x times area_new of the two cells; the assembly divides it by
                // len_ch(f).
                D(f, j) = (diff_x(f, j) * area_new(f, j) + diff_x(f + 1, j) * area_new(f + 1, j)) /
                          2;
            }
            for (int i = first; i <= last; ++i)
                h(i, j) = wet(i, j) ? area_new(i, j) / width_t(i, j) : 0.0;
        }
        // Transverse faces: flux only with transverse flow, conductance with
        // either switch.
        const bool lateral_faces =
            nt > 1 && (transverse_flow(r) != 0 || transverse_diffusion(r) != 0);
        // Fy, Ky and dy are set only here, and the assembly reads them only under the same
        // switches and nt > 1.
        for (int i = first; i <= last && lateral_faces; ++i) {
            for (int k = 1; k <= nt - 1; ++k) {
                Fy(i, k) = Ky(i, k) = 0.0;
                dy(i, k) = 1.0;
                if (!wet(i, k) && !wet(i, k + 1)) continue;
                if (transverse_flow(r) != 0) Fy(i, k) = (flux_y(i, k) + flux_y(i, k + 1)) / 2;
                dy(i, k) = (width_t(i, k) + width_t(i, k + 1)) / 2;
                Ky(i, k) =
                    cvlen_ch(i) / 2 * (h(i, k) * diff_y(i, k) + h(i, k + 1) * diff_y(i, k + 1));
            }
        }

        // Upwind weights.
        for (int j = 1; j <= nt; ++j) {
            for (int f = first; f <= last - 1; ++f) {
                const double Fa = std::abs(F(f, j));
                if (sed_method == 2) {
                    G(f, j) = Fa;
                } else if (sed_method == 3) {
                    const int sgn = F(f, j) < 0.0 ? -1 : 1;
                    // For F ≥ 0 the cells are f and f-1, for F < 0 they are f+2 and f+1. Clamping
                    // gives rr 0 at the river's ends: f = first with F > 0 makes u1 = u2 = first.
                    const int u1 = std::clamp(f - sgn + 1, first, std::max(last - 1, first));
                    const int u2 = std::clamp(f - sgn, first, std::max(last - 1, first));
                    const double delta = cp(f + 1, j) - cp(f, j);
                    const double rr =
                        std::abs(delta) > 1e-10 ? (cp(u1, j) - cp(u2, j)) / delta : 0.0;
                    // psi is 0 for opposing gradients or a flat face, 1 at rr = 1, and at most 2
                    // (rr = 3 gives 2).
                    const double psi =
                        std::max(0.0, std::min(2.0, std::min(2.0 * rr, (1.0 + rr) / 2.0)));
                    // The Courant number of the face, the flux over the
                    // cell's volume, up to 1: the weight never exceeds the
                    // upwind weight (nor where the cell holds no water).
                    const double volume = area_new(f, j) * cvlen_ch(f);
                    const double Cr = volume > 1e-10 ? std::min(dts * Fa / volume, 1.0) : 1.0;
                    // G = Fa(1 - psi(1 - Cr)): psi 0 or Cr 1 gives pure upwinding; psi 1 with Cr
                    // 0.25 gives G = 0.25·Fa, close to the central average.
                    G(f, j) = Fa * (1.0 - psi + Cr * psi);
                } else {
                    // Other sed_method values leave G at 0, which is central averaging.
                    G(f, j) = 0.0;
                }
            }
        }

        // Steady flow: pure upwinding and no diffusion around the sections
        // that carry an internal boundary condition.
        if (isolve <= 1) {
            for (int j = 1; j <= nt; ++j) {
                for (int i = first + 1; i <= last - 1; ++i) {
                    // Forward flow out of a section with xc_id > 0: faces i-1 and i take their own
                    // cell's flux, fully upwinded, and face i loses its diffusion.
                    if (xc_id(i) > 0 && flux_x(i, j) >= 0.0) {
                        F(i, j) = flux_x(i, j);
                        G(i, j) = std::abs(flux_x(i, j));
                        D(i, j) = 0.0;
                        F(i - 1, j) = flux_x(i - 1, j);
                        G(i - 1, j) = std::abs(flux_x(i - 1, j));
                    } else if (xc_id(i) <= 0 && xc_id(i - 1) > 0 && flux_x(i, j) < 0.0) {
                        F(i - 1, j) = flux_x(i, j);
                        G(i - 1, j) = std::abs(flux_x(i, j));
                        D(i - 1, j) = 0.0;
                        F(i, j) = flux_x(i + 1, j);
                        G(i, j) = std::abs(flux_x(i + 1, j));
                    }
                }
            }
        }
    }

    // Whole grids are cleared, so tubes beyond nstube and cells outside the rivers stay zero.
    for (Grid<double> g : {ap, ae, aw, an, as, b})
        std::fill(g.p, g.p + static_cast<std::size_t>(g.n1) * g.n2, 0.0);

    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = first + nsta(r) - 1;
        const int nt = nstube(r);
        const bool tdiff = transverse_diffusion(r) != 0 && nt > 1;
        const bool tflow = transverse_flow(r) != 0 && nt > 1;
        for (int j = 1; j <= nt; ++j) {
            for (int i = first; i <= last; ++i) {
                double De = 0, Fe = 0, Ge = 0, Dw = 0, Fw = 0, Gw = 0;
                if (i < last) De = D(i, j) / len_ch(i), Fe = F(i, j), Ge = G(i, j);
                if (i > first) Dw = D(i - 1, j) / len_ch(i - 1), Fw = F(i - 1, j), Gw = G(i - 1, j);
                // With G = |F|, Fe = Fw = 2 and no diffusion: ae0 = 0, aw0 = -2 and ap0 = 2, so
                // the balance is 2·c(i) - 2·c(i-1), outflow minus inflow.
                const double ae0 = -De + (Fe - Ge) / 2;
                const double aw0 = -Dw - (Fw + Gw) / 2;
                double ap0 = De + Dw + (Fe + Ge) / 2 - (Fw - Gw) / 2;
                double an0 = 0.0, as0 = 0.0;
                if (tdiff || tflow) {
                    // Each transverse face conducts both ways, so the centre
                    // carries the conductance of its faces as well.
                    if (j < nt) {
                        const double fy = Fy(i, j), k = tdiff ? Ky(i, j) / dy(i, j) : 0.0;
                        // Transverse faces are upwinded the same way: fy > 0 carries tube j into
                        // j+1 through ap, and fy < 0 brings j+1 into j through an.
                        an0 = -k + (fy - std::abs(fy)) / 2;
                        ap0 += k + (fy + std::abs(fy)) / 2;
                    }
                    if (j > 1) {
                        const double fy = Fy(i, j - 1);
                        const double k = tdiff ? Ky(i, j - 1) / dy(i, j - 1) : 0.0;
                        as0 = -k - (fy + std::abs(fy)) / 2;
                        ap0 += k - (fy - std::abs(fy)) / 2;
                    }
                }
                // The last cell has no east face; its outflow flux_x(last, j) leaves at its own
                // concentration.
                if (i == last) ap0 += flux_x(last, j);
                if (tflow && (j == 1 || j == nt)) ap0 -= flux_y(i, j);

                // The old-concentration part of the balance; with time_wt 1 it is multiplied by 0.
                double rhs = ap0 * cp(i, j);
                if (i > first) rhs += aw0 * cp(i - 1, j);
                if (i < last) rhs += ae0 * cp(i + 1, j);
                if (j > 1 && j < nt) rhs += an0 * cp(i, j + 1) + as0 * cp(i, j - 1);
                double bb = -(1.0 - theta) * rhs;
                if (i == first) bb += load_us(j, r);
                // Storage: the new volume over dts goes on the diagonal and the old mass
                // area_old·cvlen_ch·cp over dts goes into b, so a change of wetted area alone
                // changes the concentration.
                ap(i, j) = theta * ap0 + area_new(i, j) * cvlen_ch(i) / dts;
                ae(i, j) = theta * ae0;
                aw(i, j) = theta * aw0;
                an(i, j) = theta * an0;
                as(i, j) = theta * as0;
                b(i, j) = bb + area_old(i, j) * cvlen_ch(i) * cp(i, j) / dts;
            }
        }
    }
}

}  // namespace zephra
