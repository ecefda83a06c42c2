/*
 * Computes the momentum source that suspended sediment adds to the flow at each interior section
 * of every river, using tube 1 only. For each section it picks the upwind section from the sign of
 * the discharge and sums the class concentrations and eta_tube over the classes. It then forms a
 * pressure part from the concentration change between the section and its upstream neighbour, and
 * an exchange part from the upwind bed change. sediment_momentum_of_state gathers the arguments
 * from the model state and the sediment arrays.
 */
#include "sediment/sediment_momentum.hpp"

#include "model/model_state.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// The smaller and the larger of two values; the second when they are equal
// or when the comparison fails.
inline double min2(double a, double b) { return a < b ? a : b; }
inline double max2(double a, double b) { return a > b ? a : b; }

}  // namespace

void sediment_momentum(FArray<double, 1>& mom_src, FArray<double, 1>& mom_aux,
                       const FArray<double, 3>& conc, const FArray<double, 3>& /*pn_tube*/,
                       const FArray<hyd_prop, 2>& tube_prop,
                       const FArray<double, 2>& dvol_mat_tube, const FArray<double, 3>& eta_tube,
                       const FArray<double, 1>& /*cvlen*/, double /*dts*/, int nriv,
                       const FArray<std::int32_t, 1>& nsta, int nxc,
                       const FArray<std::int32_t, 1>& locriv,
                       const FArray<std::int32_t, 1>& /*nstube*/, int /*maxtube*/, int nf,
                       int idebug) {
    const ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry sediment_momentum");
    // Sections that the loop below skips, including each river's first two and its last, keep a
    // zero source; mom_aux is only cleared.
    for (int i = 1; i <= nxc; ++i) mom_src(i) = mom_aux(i) = 0.0;
    const double sg = s.sg;
    for (int r = 1; r <= nriv; ++r) {
        // k is a global section index. With locriv 10 and nsta 6 the river holds sections 10..15,
        // and k runs 12..14, so k - 1 never leaves the river.
        for (int k = locriv(r) + 2; k <= locriv(r) + nsta(r) - 2; ++k) {
            if ((tube_prop(k, 1).istat & 1) != 0 || (tube_prop(k - 1, 1).istat & 1) != 0)
                continue;
            // Upwind section: k - 1 when tube 1 flows forward or is still, k when it flows back.
            const int u = tube_prop(k, 1).q >= 0.0 ? k - 1 : k;
            double eb = 0.0, cu = 0.0, cp = 0.0, ck = 0.0;
            for (int m = 1; m <= nf; ++m) {
                eb += eta_tube(u, 1, m);
                cu += conc(u, 1, m);
                cp += conc(k - 1, 1, m);
                ck += conc(k, 1, m);
            }
            // The concentration is capped at eb, the summed eta_tube, before it enters the
            // density. With sg 2.65, eb 0.6 and cu 0.1, ru is 1.165; with cu of 0.6 or more, ru
            // equals rb and the exchange part below is zero.
            const double ru = 1.0 + (sg - 1.0) * min2(eb, cu);
            const double rb = 1.0 + (sg - 1.0) * eb;
            const hyd_prop& pu = tube_prop(u, 1);
            // Pressure part: 0.5 g A h at the upwind section times the change in capped
            // concentration from k - 1 to k, damped by 1 - ru/sg and never negative. In the
            // example above that factor is about 0.56.
            const double P = 0.5 * s.grav * pu.area * pu.hdepth * (min2(eb, ck) - min2(eb, cp)) *
                             max2(0.0, 1.0 - ru / sg);
            // Exchange part: the velocity at k times the upwind tube's bed change and top width,
            // scaled by how much the bed mixture is denser than the flowing one.
            const double E = tube_prop(k, 1).vel * dvol_mat_tube(u, 1) * pu.topw * (rb / ru - 1.0);
            mom_src(k) = P + E;
        }
    }
    if (idebug > 0) units().write_list(2, "exit  sediment_momentum");
}

void sediment_momentum_of_state(FArray<double, 1>& mom_src, FArray<double, 1>& mom_aux,
                                SedimentArrays& a, double dts, int idebug) {
    ModelState& s = state();
    // Gathers each section's control-volume length into the contiguous array that the call takes.
    for (int i = 1; i <= s.nxc; ++i) a.cvlen_ch(i) = s.xc(i).cvlen_ch;
    sediment_momentum(mom_src, mom_aux, s.conc, s.pn_tube, a.tube_prop, a.dvol_mat_tube,
                      s.eta_tube, a.cvlen_ch, dts, s.nriv, s.nsta, s.nxc, s.locriv, s.nstube,
                      s.maxtube, s.nf, idebug);
}

}  // namespace zephra
