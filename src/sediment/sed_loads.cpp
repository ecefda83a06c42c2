/*
 * Works out the sediment entering each river of the network, per class and stream tube.
 * initial_loads runs once: it sets every river's boundary load, adds the loads of joined rivers at
 * junctions, scales that sum to the river's discharge, and seeds concentrations as load over
 * discharge. upstream_loads runs every sub-step and splits the entering load among the tubes into
 * w.a.load_us, using the river's sediment boundary type. lateral_loads overwrites w.a.lat_sed with
 * each section's lateral source, shared by conveyance, so structure_sinks, which adds to that
 * array, must run after it.
 */
#include "sediment/sed_loads.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/bc_codes.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/gate_slots.hpp"
#include "model/model_state.hpp"
#include "model/weir_slots.hpp"
#include "sediment/inflow.hpp"
#include "support/fortran_format.hpp"

namespace zephra {

namespace {

// Sections of a river are numbered contiguously from locriv(r). With locriv 10 and nsta 5, the
// last section is 14.
int last_section(const ModelState& s, int r) { return s.locriv(r) + s.nsta(r) - 1; }

// Share of tube j in the conveyance of section i; equal shares where the
// section carries no conveyance, so that a load is never dropped.
double conveyance_share(const SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, int r, int i,
                        int j) {
    // Component 4 of a section's record is the one this file reads for the section's discharge and
    // conveyance. The tube values come from w.a.tube_prop.
    const double K = xc_prop(i)(4).conv;
    if (K > 1e-10) return w.a.tube_prop(i, j).conv / K;
    // With three tubes and no conveyance, each tube gets 1/3.
    return 1.0 / state().nstube(r);
}

// The boundary load of river r of types 2 to 5 into qsed_us(:, r): a rating
// of the upstream discharge Q1 (type 2), a table in discharge (3) or in
// time (4), split by the gradation table; a table per class in time (5).
void boundary_load(SedStepWork& w, int r, double Q1, double tt, int idebug) {
    ModelState& s = state();
    double total = 0.0;
    // Types 0 and 1 leave qsed_us(:, r) as it is; upstream_loads builds those loads itself.
    switch (s.kus(r)) {
        case 0:
        case 1:
            return;
        case 2:
            // A rating has no value at a discharge that is not positive.
            total = Q1 > 0.0 ? s.aqrc(r) * std::pow(Q1, s.bqrc(r)) : 0.0;
            break;
        case 3:
            total = bc_interp(&s.qsi(1, 1, r), &s.tin(1, r), Q1, s.nts(r), 2);
            break;
        case 4:
            total = time_interp(&s.qsi(1, 1, r), &s.tin(1, r), tt, s.nts(r), s.sed_method);
            break;
        case 5:
            // Type 5 gives each class its own table, so it returns before the gradation split
            // below.
            for (int m = 1; m <= s.nf; ++m)
                w.qsed_us(m, r) =
                    time_interp(&s.qsi(1, m, r), &s.tin(1, r), tt, s.nts(r), s.sed_method);
            return;
        default:
            // If err_sub returns, the split below runs with a zero total.
            err_sub("ssolve", " no such b.c. for sediment", -1);
    }
    // Skipped when there are no classes. Otherwise the total is split into qsed_us(1..nf, r) by
    // the discharge-dependent gradation table of the river.
    if (s.nf > 0)
        inflow(Q1, total, &s.qic(1, r), &s.pised(1, 1, r), &w.qsed_us(1, r), s.nf, s.ndisch(r),
               s.maxdisch, idebug);
}

// The rivers that river r's junction joins (none when its upstream end is
// not a junction).
int joined_count(const ModelState& s, int r) {
    const series_type& bc = s.us_bc(r);
    // The count is capped by both npts and the extent of jriv, so jriv(k) stays in range.
    if (bc.bc_type != bc_code::junction || !bc.jriv.allocated()) return 0;
    return std::min(bc.npts, bc.jriv.extent(1));
}

}  // namespace

void initial_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, double tt, int idebug) {
    ModelState& s = state();
    // The first pass sets every boundary load before any junction sums are made.
    for (int r = 1; r <= s.nriv; ++r) boundary_load(w, r, xc_prop(s.locriv(r))(4).q, tt, idebug);
    for (int r = 1; r <= s.nriv; ++r) {
        const double Q1 = xc_prop(s.locriv(r))(4).q;
        // Only rivers without a load table receive junction sums. Joined rivers are read in index
        // order, so a joined river's own junction sum is included only when its index is lower.
        if (s.nts(r) == 0) {
            double Qup = 0.0;
            for (int k = 1; k <= joined_count(s, r); ++k) {
                const int jr = s.us_bc(r).jriv(k);
                if (jr <= 0 || jr > s.nriv) continue;
                // This adds to what boundary_load left, which is zero for types 0 and 1 because
                // first_call cleared qsed_us.
                for (int m = 1; m <= s.nf; ++m) w.qsed_us(m, r) += w.qsed_us(m, jr);
                Qup += xc_prop(last_section(s, jr))(4).q;
            }
            // Example: joined rivers whose last sections carry 30 and 20 feed a river carrying 40,
            // so the summed loads are multiplied by 0.8. Without inflowing discharge, the sum is
            // kept unscaled.
            if (Qup > 1e-10)
                for (int m = 1; m <= s.nf; ++m) w.qsed_us(m, r) *= Q1 / Qup;
        }
        for (int i = s.locriv(r); i <= last_section(s, r); ++i) {
            const double Q = xc_prop(i)(4).q;
            // Sections without flow keep the zero concentration that first_call set.
            if (Q <= 1e-10) continue;
            for (int j = 1; j <= s.nstube(r); ++j)
                for (int m = 1; m <= s.nf; ++m) s.conc(i, j, m) = w.qsed_us(m, r) / Q;
        }
    }
}

void upstream_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, double tt, int idebug) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    for (int r = 1; r <= s.nriv; ++r) {
        const int i1 = s.locriv(r);
        const double Q1 = xc_prop(i1)(4).q;
        const int nt = s.nstube(r);
        switch (s.kus(r)) {
            case 0: {
                // What left the joined rivers at the end of the previous
                // sub-step, following the water into this river.
                double Qup = 0.0;
                // The load is rebuilt from zero each sub-step, so nothing accumulates across
                // sub-steps.
                for (int m = 1; m <= s.nf; ++m) w.qsed_us(m, r) = 0.0;
                for (int k = 1; k <= joined_count(s, r); ++k) {
                    const int jr = s.us_bc(r).jriv(k);
                    if (jr <= 0 || jr > s.nriv) continue;
                    const int L = last_section(s, jr);
                    for (int j = 1; j <= s.nstube(jr); ++j)
                        for (int m = 1; m <= s.nf; ++m)
                            w.qsed_us(m, r) += s.conc(L, j, m) * a.tube_prop(L, j).q;
                    Qup += xc_prop(L)(4).q;
                }
                if (Qup > 1e-10)
                    for (int m = 1; m <= s.nf; ++m) w.qsed_us(m, r) *= Q1 / Qup;
                for (int j = 1; j <= nt; ++j) {
                    // The scaled junction load is split among this river's tubes by conveyance at
                    // its first section.
                    const double share = conveyance_share(w, xc_prop, r, i1, j);
                    for (int m = 1; m <= s.nf; ++m) a.load_us(j, m, r) = w.qsed_us(m, r) * share;
                }
                break;
            }
            case 1: {
                // A multiple of the capacity of the upstream section, kept
                // below the largest concentration.
                const bool unsteady = s.sed_method > 1;
                for (int j = 1; j <= nt; ++j) {
                    double sum = 0.0;
                    for (int m = 1; m <= s.nf; ++m) {
                        // The boundary concentration is aqrc times the tube's capacity
                        // concentration weighted by pn_tube. Under unsteady routing it is divided
                        // by rel_sed_conc, and the load below multiplies that factor back in.
                        double c = s.aqrc(r) * a.cap_conc(i1, j, m) * s.pn_tube(i1, j, m);
                        if (unsteady) c /= s.rel_sed_conc(i1, j, m);
                        w.cap(m) = c;
                        sum += c;
                    }
                    const double R = sum / s.conc_max;
                    if (R > 1.0)
                        for (int m = 1; m <= s.nf; ++m)
                            w.cap(m) /= R + static_cast<double>(0.01f);
                    for (int m = 1; m <= s.nf; ++m) {
                        const double c = w.cap(m);
                        s.conc(i1, j, m) = c;
                        a.load_us(j, m, r) =
                            c * a.tube_prop(i1, j).q * (unsteady ? s.rel_sed_conc(i1, j, m) : 1.0);
                        // Before the first routed sub-step, every section of the river starts at
                        // the boundary concentration, in both the current and previous arrays.
                        if (s.sed_first == 0)
                            for (int i = i1; i <= last_section(s, r); ++i) {
                                s.conc(i, j, m) = c;
                                s.pconc(i, j, m) = c;
                            }
                    }
                }
                break;
            }
            case 2:
            case 3:
            case 4:
            case 5:
                boundary_load(w, r, Q1, tt, idebug);
                // A single tube takes the whole load of each class.
                if (nt == 1) {
                    for (int m = 1; m <= s.nf; ++m) a.load_us(1, m, r) = w.qsed_us(m, r);
                    break;
                }
                // Fines follow the conveyance; the coarser classes go where
                // the tubes can carry them (by conveyance where none can).
                for (int m = 1; m <= s.nf; ++m) {
                    double S = 0.0;
                    for (int j = 1; j <= nt; ++j) {
                        // The capacity load of each tube uses the tube's discharge, the capacity
                        // concentration of the class and its pn_tube weight.
                        w.cap_load(j, m) =
                            a.tube_prop(i1, j).q * a.cap_conc(i1, j, m) * s.pn_tube(i1, j, m);
                        S += w.cap_load(j, m);
                    }
                    for (int j = 1; j <= nt; ++j) {
                        // Example: for a non-cohesive class with tube capacity loads 1, 3 and 0,
                        // the shares are 0.25, 0.75 and 0. Cohesive classes, and classes that no
                        // tube can carry, are shared by conveyance instead.
                        const double share = m <= s.n_cohesive || S <= 1e-20
                                                 ? conveyance_share(w, xc_prop, r, i1, j)
                                                 : w.cap_load(j, m) / S;
                        a.load_us(j, m, r) = w.qsed_us(m, r) * share;
                    }
                }
                break;
            default:
                err_sub("ssolve", " no such b.c. for sediment", -1);
        }
    }
}

void lateral_loads(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i <= last_section(s, r); ++i) {
            const double K = xc_prop(i)(4).conv;
            // Without conveyance, all maxtube tubes of the section are cleared, not only the
            // river's.
            if (K <= 1e-10) {
                for (int m = 1; m <= s.nf; ++m)
                    for (int j = 1; j <= s.maxtube; ++j) a.lat_sed(i, j, m) = 0.0;
                continue;
            }
            for (int m = 1; m <= s.nf; ++m)
                for (int j = 1; j <= s.nstube(r); ++j)
                    a.lat_sed(i, j, m) = s.qlats(i, m) * a.tube_prop(i, j).conv / K;
        }
    }
}

void structure_sinks(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, int r) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    const int first = s.locriv(r), last = last_section(s, r);
    // Only interior sections (first + 1 to last − 1) are checked, so a river with fewer than three
    // sections has none.
    if (last - 1 <= first) return;
    for (int j = 1; j <= s.nstube(r); ++j) {
        for (int i = first + 1; i <= last - 1; ++i) {
            // The structure that governs the tube: the section's own for
            // downstream flow, the one upstream in index order for reverse
            // flow at a section without a structure.
            const double q = a.tube_prop(i, j).q;
            int k = 0;
            // A section's own structure applies only to forward flow. Reverse flow through a
            // section without a structure uses the structure of section i − 1.
            if (s.xc_id(i) > 0)
                k = q >= 0.0 ? s.xc_id(i) : 0;
            else if (q < 0.0 && s.xc_id(i - 1) > 0)
                k = s.xc_id(i - 1);
            const int type = k > 0 ? s.in_bc(k).bc_type : 0;
            double flag = 0.0;
            switch (type) {
                // These types add no sink, and continue moves on to the next section.
                case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 13:
                    continue;
                case bc_code::weir:
                    flag = s.in_bc(k).coef(weir_slot::kind);
                    break;
                case bc_code::radial_gate:
                    flag = s.in_bc(k).coef(gate_slot::kind);
                    break;
                default: {
                    const std::string lines[2] = {
                        fio::list_write("no such internal b.c. for sediment"),
                        fio::list_write("exiting....")};
                    screen_fatal(lines);
                }
            }
            const hyd_prop& sec = xc_prop(i)(4);
            // Only a lateral flag of exactly 1, a negative lateral flow and istat 0 lead to a
            // sink.
            if (flag != 1.0 || sec.qlatf >= 0.0 || sec.istat != 0) continue;
            // With no discharge through the section the tube has no share.
            const double share = std::abs(sec.q) > 1e-10 ? q / sec.q : 0.0;
            for (int m = 1; m <= s.nf; ++m)
                a.lat_sed(i, j, m) += sec.qlatf * share * s.conc(i, j, m);
        }
    }
}

}  // namespace zephra
