/*
 * Solves one suspended size class over a sub-step. calcuCoeff assembles the implicit coefficients,
 * the bed exchange is added to them, and solve_tube_system solves each river. A limiter then
 * checks each wet cell's net bed exchange. Where a cell would lose too much, ero_rate is lowered
 * and the assembly and solve are repeated. advects_of_state copies the state into the contiguous
 * arrays that advects reads, and stores the outflow volumes in ds_vol.
 */
#include "sediment/advects.hpp"

#include <algorithm>
#include <cmath>

#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "sediment/calcu_coeff.hpp"
#include "sediment/tube_system.hpp"

namespace zephra {

namespace {

struct AdvectsScratch {
    FArray<double, 2> ap, ae, aw, an, as, b, F, old;  // (nxc, maxtube)
};

constexpr int kMaxPasses = 60;

}  // namespace

void advects(Grid<double> conc, Grid<const double> pconc, Grid<const double> pn_tube,
             Grid<const double> solid_frac, Grid<const double> active_thick,
             Grid<const double> q_tube, Grid<const double> trans_flux,
             Grid<const double> long_disp, Grid<const double> trans_disp,
             Grid<const double> rel_sed_conc, Grid<const double> /*rel_sed_vel*/,
             Grid<const double> lat_sed, Grid<const double> bank_sed, Grid<double> ero_rate,
             Grid<const double> dep_vel, Grid<const double> area_old,
             Grid<const double> area_new, Grid<const double> width_t,
             Grid<const double> /*width_tube*/, Grid<const double> width_ero,
             Grid<const double> width_dep, Grid<const std::int32_t> istat,
             const FArray<double, 1>& len_ch, const FArray<double, 1>& cvlen_ch,
             const FArray<double, 2>& load_us, Grid<double> dvol_mat, FArray<double, 2>& vol_out,
             const FArray<std::int32_t, 1>& xc_id, const FArray<std::int32_t, 1>& nsta, int nxc,
             const FArray<std::int32_t, 1>& nstube, int maxtube,
             const FArray<std::int32_t, 1>& locriv, int nriv, int /*nf*/, double dts,
             const FArray<std::int32_t, 1>& transverse_flow,
             const FArray<std::int32_t, 1>& transverse_diffusion, int sed_method, int isolve,
             double& change, int& adv_status) {
    AdvectsScratch& w = run_scratch().area<AdvectsScratch>();
    for (FArray<double, 2>* a : {&w.ap, &w.ae, &w.aw, &w.an, &w.as, &w.b, &w.F, &w.old})
        size_once(*a, nxc, maxtube);
    const Grid<double> ap = grid(w.ap), ae = grid(w.ae), aw = grid(w.aw), an = grid(w.an),
                       as = grid(w.as), b = grid(w.b), F = grid(w.F), old = grid(w.old);
    // Bit 0 of istat set marks a dry cell, which exchanges nothing with the bed.
    auto wet = [&](int i, int j) { return (istat(i, j) & 1) == 0; };

    // Advective flux per unit concentration, used as calcuCoeff's longitudinal flux and for the
    // outflow volume below.
    for (int j = 1; j <= maxtube; ++j)
        for (int i = 1; i <= nxc; ++i) F(i, j) = q_tube(i, j) * rel_sed_conc(i, j);

    adv_status = 0;
    for (int pass = 1; pass <= kMaxPasses; ++pass) {
        bool repeat = false;
        // time_wt 1.0 makes the step fully implicit. calcuCoeff clears and rebuilds ap and b, so
        // the bed terms must be added after it on every pass.
        calcuCoeff(ap, ae, aw, an, as, b, pconc, F, trans_flux, long_disp, trans_disp, area_old,
                   area_new, width_t, istat, len_ch, cvlen_ch, xc_id, load_us, 1.0, nsta, nxc,
                   nstube, maxtube, locriv, nriv, dts, transverse_flow, transverse_diffusion,
                   sed_method, isolve);
        // Exchange with the bed (wet cells only) and the outside sources.
        for (int r = 1; r <= nriv; ++r) {
            const int first = locriv(r), last = first + nsta(r) - 1;
            for (int j = 1; j <= nstube(r); ++j) {
                for (int i = first; i <= last; ++i) {
                    // Deposition goes on the diagonal as a sink proportional to the new
                    // concentration; erosion and the lateral and bank inputs go into b as fixed
                    // sources.
                    b(i, j) += lat_sed(i, j) + bank_sed(i, j);
                    if (!wet(i, j)) continue;
                    ap(i, j) += dep_vel(i, j) * width_dep(i, j) * cvlen_ch(i);
                    b(i, j) += ero_rate(i, j) * pn_tube(i, j) * width_ero(i, j) * cvlen_ch(i);
                }
            }
        }
        // Cleared each pass, so dry cells keep zero and only the last pass's exchange remains.
        std::fill(dvol_mat.p, dvol_mat.p + static_cast<std::size_t>(nxc) * maxtube, 0.0);

        change = 0.0;
        for (int r = 1; r <= nriv; ++r) {
            const int first = locriv(r), last = first + nsta(r) - 1;
            const int nt = nstube(r);
            // old is conc before this pass's solve, so change measures how far this pass moved
            // conc.
            for (int j = 1; j <= nt; ++j)
                for (int i = first; i <= last; ++i) old(i, j) = conc(i, j);
            solve_tube_system("advects", "thompson aglorithm failed", r, first, last, nt,
                              transverse_flow(r) != 0, ae, aw, an, as, ap, b, conc, nxc, maxtube);
            for (int j = 1; j <= nt; ++j)
                for (int i = first; i <= last; ++i)
                    change = std::max(change, std::abs(conc(i, j) - old(i, j)));

            // Erosion limiter: one step takes at most half of the class held
            // in a cell's active layer.
            for (int j = 1; j <= nt; ++j) {
                for (int i = first; i <= last; ++i) {
                    if (!wet(i, j)) continue;
                    const double net =
                        dts * cvlen_ch(i) *
                        (ero_rate(i, j) * pn_tube(i, j) * width_ero(i, j) -
                         dep_vel(i, j) * width_dep(i, j) * conc(i, j));
                    dvol_mat(i, j) = net;
                    // Half of the class's solids in the active layer under the erosion width; the
                    // 1e-10 floor keeps avail positive when the layer is empty.
                    const double avail =
                        std::max(1e-10, 0.5 * cvlen_ch(i) * active_thick(i, j) * pn_tube(i, j) *
                                            width_ero(i, j) * solid_frac(i, j));
                    if (net > avail) {
                        // Example: ero_rate 2, net 4 and avail 1 give cut 0.49 · 2 · 0.25 = 0.245,
                        // which is then capped at active_thick/dts.
                        const double cut = 0.49 * ero_rate(i, j) * std::min(1.0, avail / net);
                        ero_rate(i, j) = std::min(cut, active_thick(i, j) / dts);
                        // A limited cell forces a full new pass, since lower erosion changes the
                        // solved concentrations of the other cells too.
                        repeat = true;
                    }
                }
            }
            // Volume leaving each tube at the river's last cell during the sub-step, the same
            // outflow that calcuCoeff puts on that cell's diagonal.
            for (int j = 1; j <= nt; ++j) vol_out(j, r) = conc(last, j) * dts * F(last, j);
        }
        if (!repeat) return;
    }
    adv_status = 1;
}

void advects_of_state(int m, SedimentArrays& a, double dts, double& change, int& adv_status) {
    ModelState& s = state();
    for (int j = 1; j <= s.maxtube; ++j) {
        for (int i = 1; i <= s.nxc; ++i) {
            const hyd_prop& P = a.tube_prop(i, j);
            a.q_tube(i, j) = P.q;
            a.area_new(i, j) = P.area;
            a.width_t(i, j) = P.topw;
            a.istat(i, j) = P.istat;
            // area_old is taken from the previous step's properties, so the storage terms compare
            // the old and new wetted area.
            a.area_old(i, j) = a.ptube_prop(i, j).area;
            double solid = 0.0;
            // Sum over all nf classes of pn_tube times eta_tube; the limiter scales it by class
            // m's pn_tube.
            for (int n = 1; n <= s.nf; ++n) solid += s.pn_tube(i, j, n) * s.eta_tube(i, j, n);
            a.solid_frac(i, j) = solid;
        }
    }
    for (int i = 1; i <= s.nxc; ++i) {
        a.len_ch(i) = s.xc(i).len_ch;
        a.cvlen_ch(i) = s.xc(i).cvlen_ch;
    }
    for (int r = 1; r <= s.nriv; ++r)
        for (int j = 1; j <= s.maxtube; ++j) a.load_us_class(j, r) = a.load_us(j, m, r);
    advects(slice(s.conc, m), slice(s.pconc, m), slice(s.pn_tube, m), grid(a.solid_frac),
            grid(a.active_thick), grid(a.q_tube), slice(a.trans_flux, m), slice(a.long_disp, m),
            slice(a.trans_disp, m), slice(s.rel_sed_conc, m), slice(s.rel_sed_vel, m),
            slice(a.lat_sed, m), slice(a.bank_sed, m), slice(a.ero_rate, m), slice(a.dep_vel, m),
            grid(a.area_old), grid(a.area_new), grid(a.width_t), grid(a.width_tube),
            grid(a.width_ero), grid(a.width_dep), grid(a.istat), a.len_ch, a.cvlen_ch,
            a.load_us_class, slice(a.dvol_mat, m), a.vol_out, s.xc_id, s.nsta, s.nxc, s.nstube,
            s.maxtube, s.locriv, s.nriv, s.nf, dts, s.transverse_flow, s.transverse_diffusion,
            s.sed_method, s.isolve, change, adv_status);
    // vol_out is overwritten by each call, so it is saved at once as class m's slice of ds_vol.
    for (int r = 1; r <= s.nriv; ++r)
        for (int j = 1; j <= s.maxtube; ++j) a.ds_vol(j, m, r) = a.vol_out(j, r);
}

}  // namespace zephra
