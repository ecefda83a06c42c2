/*
 * Routes suspended sediment down each river, section by section, and gives each stream tube and
 * size class its outgoing concentration and bed volume change. The inflow concentration at each
 * river's first section comes from the upstream load; every later section reads the concentrations
 * just written for the section above it, so rivers must be marched from first to last. At each
 * section the code does four things in order: it limits capacities to the concentration cap, sets
 * the tube exchange (floodplain option 1) and lateral loads, routes each tube, and limits the bed
 * change by width and store. It may then redistribute the bed change (option 3) and convert it to
 * bulk volumes. Scratch arrays come from the run's scratch area.
 */
#include "sediment/steady_routing.hpp"

#include <algorithm>
#include <cmath>

#include "model/run_scratch.hpp"
#include "sediment/grid.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Working storage of the routing, sized once for the run's extents.
struct SteadyRoutingScratch {
    // Inflow concentration of each tube and class at each river's first section.
    FArray<double, 3> up_conc;   // (maxtube, nf, nriv)
    FArray<double, 2> cin, ceq;  // (maxtube, nf)
    FArray<double, 1> qin;       // (maxtube)
    // exch_src is the net sediment exchanged into a tube by the transverse transfer; exch_in is
    // the part of it that arrives from neighbouring tubes.
    FArray<double, 3> exch_src, exch_in;  // (nxc, maxtube, nf)
    FArray<int, 1> mark;                  // (nf): 0 none, 1 adjusted, 2 limited
};

// Floor for divisors such as discharge, widths and fractions.
constexpr double kTiny = 1e-10;
// Discharge below which a tube carries no sediment; it is also added to denominators.
constexpr double kNoFlow = 1e-7;
// Adaptation numbers and inflows below this are treated as negligible.
constexpr double kSmall = 1e-5;
// Adaptation number beyond which exp(-a) is taken as zero, so the outflow sits fully at capacity.
constexpr double kFullAdaptation = 25.0;
// Share of a tube's active-layer store that one step may erode.
constexpr double kStoreShare = 0.95;

}  // namespace

void steady_routing(
    FArray<double, 3>& conc, const FArray<double, 3>& pn_tube, const FArray<double, 2>& eta_i,
    const FArray<hyd_prop, 2>& tube_prop, const FArray<double, 3>& /*trans_flux*/,
    const FArray<double, 3>& /*trans_disp*/, FArray<double, 3>& lat_sed,
    const FArray<double, 3>& bank_sed, FArray<double, 3>& ero_rate,
    const FArray<double, 3>& dep_vel, FArray<double, 3>& cap_conc, FArray<double, 3>& dvol_bulk,
    FArray<double, 2>& dvol_bulk_tube, FArray<double, 3>& dvol_mat,
    FArray<double, 2>& dvol_mat_tube, const FArray<double, 3>& eta_tube,
    const FArray<double, 3>& rel_sed_vel, const FArray<double, 2>& width_tube,
    const FArray<double, 2>& width_ero, const FArray<double, 2>& width_dep,
    const FArray<double, 2>& active_thick, const FArray<xc_type, 1>& xc,
    const FArray<std::int32_t, 1>& nkqs, const FArray<std::int32_t, 2>& typeqs,
    const FArray<double, 2>& x1qs, const FArray<double, 2>& x2qs,
    const FArray<double, 3>& load_us, FArray<double, 3>& ds_vol, double /*yst_r2*/,
    const FArray<std::int32_t, 1>& nsta, int nxc, const FArray<std::int32_t, 1>& nstube,
    int maxtube, int /*nibc_total*/, int nf, int n_cohesive, const FArray<std::int32_t, 1>& locriv,
    int nriv, double dts, const FArray<double, 1>& d, int floodplain_option,
    const FArray<std::int32_t, 1>& /*transverse_flow*/,
    const FArray<std::int32_t, 1>& /*transverse_diffusion*/, double& sr_out, int idebug) {
    const ModelState& s = state();
    const double conc_max = s.conc_max;
    if (idebug > 0) units().write_list(2, "entry STEADY_ROUTING");

    SteadyRoutingScratch& w = run_scratch().area<SteadyRoutingScratch>();
    size_once(w.up_conc, maxtube, nf, nriv);
    size_once(w.cin, maxtube, nf);
    size_once(w.ceq, maxtube, nf);
    size_once(w.qin, maxtube);
    size_once(w.exch_src, nxc, maxtube, nf);
    size_once(w.exch_in, nxc, maxtube, nf);
    size_once(w.mark, nf);
    FArray<double, 3>& up_conc = w.up_conc;
    FArray<double, 2>& cin = w.cin;
    FArray<double, 2>& ceq = w.ceq;
    FArray<double, 1>& qin = w.qin;
    FArray<double, 3>& exch_src = w.exch_src;
    FArray<double, 3>& exch_in = w.exch_in;

    dvol_bulk.fill(0.0);
    // Zeroed here, so with floodplain options other than 1 no exchange enters the balances.
    exch_src.fill(0.0);
    exch_in.fill(0.0);
    if (nriv > 0) sr_out = 0.0;
    auto q_of = [&](int i, int j) { return tube_prop(i, j).q; };
    auto dry = [&](int i, int j) { return (tube_prop(i, j).istat & 1) != 0; };

    // Concentration of the inflow at each river's first section.
    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        for (int j = 1; j <= maxtube; ++j)
            for (int m = 1; m <= nf; ++m) up_conc(j, m, r) = 0.0;
        // Concentration is load over discharge, with discharge floored at kTiny. For example, a
        // load of 0.02 over q 4 gives 0.005. Dry tubes and tubes beyond nstube keep 0.
        for (int j = 1; j <= nstube(r); ++j) {
            if (dry(first, j)) continue;
            for (int m = 1; m <= nf; ++m)
                up_conc(j, m, r) = load_us(j, m, r) / std::max(q_of(first, j), kTiny);
        }
    }

    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = first + nsta(r) - 1;
        const int nt = nstube(r);
        // conc at i - 1 has already been overwritten for the current step when section i reads it.
        for (int i = first; i <= last; ++i) {
            // Incoming state and reach length.
            double L = 0.0;
            for (int j = 1; j <= maxtube; ++j) {
                if (i == first) {
                    for (int m = 1; m <= nf; ++m) cin(j, m) = up_conc(j, m, r);
                    qin(j) = q_of(first, j);
                } else {
                    for (int m = 1; m <= nf; ++m) cin(j, m) = conc(i - 1, j, m);
                    qin(j) = q_of(i - 1, j);
                }
            }
            // The first section uses its own control-volume length; every other section uses the
            // length of the reach from the section above.
            L = i == first ? xc(first).cvlen_ch : xc(i - 1).len_ch;
            const double L_floor = std::max(L, kTiny);

            // Capacity, concentration check and cohesive erosion cap.
            for (int j = 1; j <= nt; ++j) {
                const double qf = std::max(q_of(i, j), kTiny);
                double R = 0.0;
                for (int m = 1; m <= nf; ++m) {
                    // Capacity concentration of the class, scaled by its bed fraction pn_tube and
                    // capped at conc_max.
                    ceq(j, m) = std::min(cap_conc(i, j, m) * pn_tube(i, j, m), conc_max);
                    R += ceq(j, m);
                }
                // Cohesive classes add their incoming concentration plus the erosion over the
                // reach per unit discharge.
                for (int m = 1; m <= n_cohesive; ++m)
                    R += cin(j, m) +
                         L * width_ero(i, j) * ero_rate(i, j, m) * pn_tube(i, j, m) / qf;
                // R above 1 means the loads would exceed the cap. With conc_max 0.6 and a sum of
                // 0.9, R is 1.5, and every ceq and cap_conc is divided by 1.5.
                R /= conc_max;
                if (R > 1.0) {
                    for (int m = 1; m <= nf; ++m) {
                        ceq(j, m) /= R;
                        cap_conc(i, j, m) /= R;
                    }
                    if (n_cohesive > 0) {
                        double sum_in = 0.0;
                        for (int m = 1; m <= nf; ++m) sum_in += cin(j, m);
                        // Headroom left below the cap by the incoming load; G is the erosion rate
                        // that would fill it over the tube width and reach length. Each cohesive
                        // rate is lowered to G.
                        const double A = std::max(conc_max - sum_in, 0.0);
                        double qp = 0.0;
                        for (int m = 1; m <= n_cohesive; ++m)
                            qp += q_of(i, j) / std::max(pn_tube(i, j, m), kTiny);
                        const double G = A * qp / std::max(width_tube(i, j), kTiny) / L_floor;
                        for (int m = 1; m <= n_cohesive; ++m)
                            ero_rate(i, j, m) = std::min(ero_rate(i, j, m), G);
                    }
                }
            }

            // Exchange between the tubes of the floodplain option 1.
            if (floodplain_option == 1 && nt >= 3) {
                for (int j = 1; j <= maxtube; ++j)
                    for (int m = 1; m <= nf; ++m) exch_src(i, j, m) = exch_in(i, j, m) = 0.0;
                // The first section has no upstream concentrations, so it gets no exchange.
                if (i > first) {
                    const double dq1 = q_of(i, 1) - qin(1);
                    const double dqn = q_of(i, nt) - qin(nt);
                    const double share = 1.0 / (nt - 2);
                    for (int m = 1; m <= nf; ++m) {
                        auto Cp = [&](int j) { return conc(i - 1, j, m); };
                        auto Vr = [&](int j) { return rel_sed_vel(i, j, m); };
                        // A gain brings in the inner neighbour's concentration divided by that
                        // tube's relative sediment velocity; a loss removes tube 1's own load.
                        if (dq1 > 0.0) {
                            exch_src(i, 1, m) = exch_in(i, 1, m) = dq1 * Cp(2) / Vr(2);
                        } else {
                            exch_src(i, 1, m) = dq1 * Cp(1);
                            exch_in(i, 1, m) = 0.0;
                        }
                        for (int j = 2; j <= nt - 1; ++j) {
                            // Tube 1's losses arrive in equal shares; its gains are drawn in equal
                            // shares from the middle tubes' own loads.
                            if (dq1 < 0.0) {
                                const double x = -dq1 * Cp(1) * share;
                                exch_src(i, j, m) = exch_in(i, j, m) = x;
                            } else {
                                exch_src(i, j, m) = -(dq1 * Cp(j) * share / Vr(j));
                                exch_in(i, j, m) = 0.0;
                            }
                            // Tube nt is handled the same way, added on top of tube 1's
                            // contribution.
                            if (dqn < 0.0) {
                                const double x = -dqn * Cp(nt) * share;
                                exch_src(i, j, m) += x;
                                exch_in(i, j, m) += x;
                            } else {
                                exch_src(i, j, m) += -(dqn * Cp(j) * share / Vr(j));
                            }
                        }
                        if (dqn > 0.0) {
                            exch_src(i, nt, m) = exch_in(i, nt, m) =
                                dqn * Cp(nt - 1) / Vr(nt - 1);
                        } else {
                            exch_src(i, nt, m) = dqn * Cp(nt);
                            exch_in(i, nt, m) = 0.0;
                        }
                    }
                }
            }

            // Lateral flows without a load carry the incoming concentration.
            // The neighbours that test the reach stay within the river.
            const double x_up = xc(std::max(i - 1, first)).xt;
            const double x_dn = xc(std::min(i + 1, last)).xt;
            for (int k = 1; k <= nkqs(r); ++k) {
                if (typeqs(k, r) != 0) continue;
                if (!(x1qs(k, r) <= x_up && x_dn <= x2qs(k, r))) continue;
                for (int j = 1; j <= nt; ++j)
                    for (int m = 1; m <= nf; ++m)
                        lat_sed(i, j, m) += cin(j, m) * tube_prop(i, j).qlatf;
            }

            for (int j = 1; j <= nt; ++j) {
                const hyd_prop prop = tube_prop(i, j);
                const double q = prop.q;
                const double B = prop.topw;
                // Everything entering the tube's reach for class m: upstream flux, exchange,
                // lateral and bank loads.
                auto inputs = [&](int m) {
                    return qin(j) * cin(j, m) + exch_src(i, j, m) + lat_sed(i, j, m) +
                           bank_sed(i, j, m);
                };

                // Routed concentration.
                double total = 0.0;
                for (int m = 1; m <= nf; ++m) {
                    const double W = dep_vel(i, j, m);
                    double a = 0.0, wt = 0.0;
                    if (W > 0.0) {
                        // Adaptation number of the reach. With L 100, B 20, W 0.001 and q 10, a is
                        // 0.2 and wt is exp(-0.2), about 0.82, the weight kept by the incoming
                        // concentration.
                        a = L * B * W / (std::abs(q) + kNoFlow);
                        wt = a < kSmall ? 1.0 : a < kFullAdaptation ? std::exp(-a) : 0.0;
                    }
                    const double xin = exch_in(i, j, m);
                    // When sediment arrives by exchange, the incoming concentration is rescaled by
                    // the ratio of inflow to outflow discharge.
                    const double f = xin > kSmall ? qin(j) / (q + kNoFlow) : 1.0;
                    const double K = xin + lat_sed(i, j, m) + bank_sed(i, j, m);
                    double Co;
                    // Case choice: a tube with no flow carries nothing; settling classes at or
                    // above d_cohesive_max adapt toward capacity; finer settling classes only
                    // decay; classes that do not settle follow a plain mass balance.
                    if (q < kNoFlow) {
                        Co = 0.0;
                    } else if (W > kNoFlow && d(m) >= s.d_cohesive_max) {
                        // With extra inputs, the concentration relaxes from the scaled inflow
                        // toward capacity, and the inputs are spread over the reach by (1 - wt)/a.
                        if (xin > kSmall || lat_sed(i, j, m) > kSmall || bank_sed(i, j, m) > kSmall)
                            Co = ceq(j, m) + (f * cin(j, m) - ceq(j, m)) * wt +
                                 std::max(K, 0.0) / q * (1.0 - wt) / (a + kNoFlow);
                        else
                            Co = (cin(j, m) - ceq(j, m)) * wt + ceq(j, m);
                    } else if (W > kNoFlow) {
                        // Finer settling classes have no capacity term; inputs decay the same way
                        // as above.
                        if (xin > kTiny || std::abs(lat_sed(i, j, m)) > kSmall ||
                            std::abs(bank_sed(i, j, m)) > kSmall)
                            Co = std::max(K, 0.0) / q * (1.0 - wt) / (a + kNoFlow) +
                                 cin(j, m) * wt * f;
                        else
                            Co = cin(j, m) * wt;
                    } else {
                        // No settling: erosion over the reach plus all inputs, divided by the
                        // outflow discharge.
                        Co = (L * width_ero(i, j) * pn_tube(i, j, m) * ero_rate(i, j, m) +
                              exch_src(i, j, m) + lat_sed(i, j, m) + bank_sed(i, j, m) +
                              qin(j) * cin(j, m) * f) /
                             q;
                    }
                    // Negative results are clipped to 0, then all classes are scaled together if
                    // their sum passes conc_max.
                    conc(i, j, m) = std::max(Co, 0.0);
                    total += conc(i, j, m);
                }
                if (total > conc_max)
                    for (int m = 1; m <= nf; ++m) conc(i, j, m) *= conc_max / total;

                // Bed change: what leaves the reach minus what enters it.
                for (int m = 1; m <= nf; ++m)
                    dvol_mat(i, j, m) = dts * (q * conc(i, j, m) - inputs(m));

                // Width and availability limits; a limited class's
                // concentration follows from its limited bed change.
                double mix = 0.0;
                // mix is the solids share of the tube's active layer summed over the classes; it
                // sizes the store that erosion may draw on.
                for (int m = 1; m <= nf; ++m) mix += eta_tube(i, j, m) * pn_tube(i, j, m);
                bool any_mark = false;
                // A positive V means more leaves than enters, so the bed erodes. Non-cohesive
                // erosion is scaled by the erodible share of the tube width, and deposition by the
                // depositional share. With a tube width of 20 and width_ero 5, V is multiplied by
                // 0.25; a share below kTiny sets V to 0.
                for (int m = 1; m <= nf; ++m) {
                    double V = dvol_mat(i, j, m);
                    int mark = 0;
                    auto scale_by = [&](double part) {
                        const double whole = width_tube(i, j);
                        if (whole > kTiny && whole - kTiny > part) {
                            V = V * part / whole;
                            mark = 1;
                        } else if (part < kTiny) {
                            V = 0.0;
                            mark = 1;
                        }
                    };
                    if (V > 0.0 && m > n_cohesive) scale_by(width_ero(i, j));
                    else if (V < 0.0) scale_by(width_dep(i, j));
                    // Erosion of each class is held to 95 % of its store: control length times
                    // active thickness times erodible width times mix times the class fraction.
                    const double Vmax = kStoreShare * xc(i).cvlen_ch * active_thick(i, j) *
                                        width_ero(i, j) * mix * pn_tube(i, j, m);
                    if (V > Vmax) {
                        V = Vmax;
                        mark = 2;
                    }
                    dvol_mat(i, j, m) = V;
                    if (mark == 0) continue;
                    any_mark = true;
                    // A limited class gets its concentration back from the balance: inflow plus
                    // limited erosion rate over discharge.
                    const double P0 = inputs(m);
                    const double P = V / dts + P0;
                    if (q > kNoFlow && P >= 0.0) {
                        conc(i, j, m) = P / q;
                    } else {
                        // Nothing leaves the reach: all that entered stays.
                        conc(i, j, m) = 0.0;
                        dvol_mat(i, j, m) = -dts * P0;
                    }
                    // When erosion was limited by the store, capacity is lowered to match the
                    // resulting concentration per unit bed fraction.
                    if (mark == 2)
                        cap_conc(i, j, m) = std::min(
                            cap_conc(i, j, m), conc(i, j, m) / std::max(pn_tube(i, j, m), kTiny));
                }
                // A recomputed concentration is held to the cap as well; what
                // the cap keeps back is laid on the bed.
                if (any_mark) {
                    double sum = 0.0;
                    for (int m = 1; m <= nf; ++m) sum += conc(i, j, m);
                    if (sum > conc_max) {
                        for (int m = 1; m <= nf; ++m) {
                            conc(i, j, m) *= conc_max / sum;
                            dvol_mat(i, j, m) = dts * (q * conc(i, j, m) - inputs(m));
                        }
                    }
                }
            }

            // Floodplain option 3: the section's bed change of each class is
            // shared among the tubes by their erodible or depositional
            // widths (shares summing to 1), within each tube's store.
            if (floodplain_option == 3 && nt >= 2) {
                double T = 0.0;
                for (int j = 1; j <= nt; ++j)
                    for (int m = 1; m <= nf; ++m) T += dvol_mat(i, j, m);
                const FArray<double, 2>& wd = T > 0.0 ? width_ero : width_dep;
                double wsum = 0.0;
                for (int j = 1; j <= nt; ++j) wsum += wd(i, j);
                if (wsum > kTiny) {
                    for (int m = 1; m <= nf; ++m) {
                        double Tm = 0.0;
                        for (int j = 1; j <= nt; ++j) Tm += dvol_mat(i, j, m);
                        for (int j = 1; j <= nt; ++j) {
                            double mix = 0.0;
                            for (int n = 1; n <= nf; ++n)
                                mix += eta_tube(i, j, n) * pn_tube(i, j, n);
                            const double Vmax = kStoreShare * xc(i).cvlen_ch *
                                                active_thick(i, j) * width_ero(i, j) * mix *
                                                pn_tube(i, j, m);
                            const double V = std::min(Tm * wd(i, j) / wsum, Vmax);
                            const double q = q_of(i, j);
                            const double P0 = qin(j) * cin(j, m) + exch_src(i, j, m) +
                                              lat_sed(i, j, m) + bank_sed(i, j, m);
                            const double P = V / dts + P0;
                            // Too little flow, or deposition beyond the inputs, leaves the tube
                            // carrying nothing, and its whole input is deposited.
                            if (q > kNoFlow && P >= 0.0) {
                                conc(i, j, m) = P / q;
                                dvol_mat(i, j, m) = V;
                            } else {
                                conc(i, j, m) = 0.0;
                                dvol_mat(i, j, m) = -dts * P0;
                            }
                        }
                    }
                }
            }

            // Bulk volumes and the sums over the classes.
            for (int j = 1; j <= nt; ++j) {
                double mat = 0.0, bulk = 0.0;
                for (int m = 1; m <= nf; ++m) {
                    const double V = dvol_mat(i, j, m);
                    // Eroded volumes are converted to bulk with the tube's eta_tube, deposited
                    // volumes with eta_i. For example, V of -0.6 with eta_i 0.6 gives a bulk
                    // volume of -1.0.
                    dvol_bulk(i, j, m) = V >= 0.0 ? V / std::max(eta_tube(i, j, m), kTiny)
                                                  : V / std::max(eta_i(i, m), kTiny);
                    mat += V;
                    bulk += dvol_bulk(i, j, m);
                }
                dvol_bulk_tube(i, j) = bulk;
                dvol_mat_tube(i, j) = mat;
            }
        }
        // Volume of each tube and class leaving the river's last section in the step: discharge
        // times dts times concentration.
        for (int j = 1; j <= nt; ++j)
            for (int m = 1; m <= nf; ++m)
                ds_vol(j, m, r) = q_of(last, j) * dts * conc(last, j, m);
    }
    // sr_out is zero on return whatever the number of rivers.
    sr_out = 0.0;
    if (idebug > 0) units().write_list(2, "exit  STEADY_ROUTING");
}

// Passes the model state and the sediment step's arrays to steady_routing; the arrays it writes
// persist in the SedimentArrays passed in.
void steady_routing_of_state(SedimentArrays& a, double dts, int idebug) {
    ModelState& s = state();
    steady_routing(s.conc, s.pn_tube, s.eta_i, a.tube_prop, a.trans_flux, a.trans_disp, a.lat_sed,
                   a.bank_sed, a.ero_rate, a.dep_vel, a.cap_conc, a.dvol_bulk, a.dvol_bulk_tube,
                   a.dvol_mat, a.dvol_mat_tube, s.eta_tube, s.rel_sed_vel, a.width_tube,
                   a.width_ero, a.width_dep, a.active_thick, s.xc, s.nkqs, s.typeqs, s.x1qs,
                   s.x2qs, a.load_us, a.ds_vol, s.yst_r2, s.nsta, s.nxc, s.nstube, s.maxtube,
                   s.nibc_total, s.nf, s.n_cohesive, s.locriv, s.nriv, dts, s.d,
                   s.floodplain_option, s.transverse_flow, s.transverse_diffusion, a.sr_out,
                   idebug);
}

}  // namespace zephra
