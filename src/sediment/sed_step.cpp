// The sediment step: one sediment sub-step of the whole river network, from
// the hydraulics of the flow step to the bed, the cross sections, the
// budgets and the momentum terms of the sediment-laden flow.
#include "sediment/sed_step.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "bed/adjust_geometry.hpp"
#include "bed/consolidation.hpp"
#include "bed/find_bedrock.hpp"
#include "bed/interpolate_bedrock_points.hpp"
#include "bed/repose_lat.hpp"
#include "bed/scour_bedrock.hpp"
#include "bed/thicknessAdjust.hpp"
#include "bed/tube_ave.hpp"
#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "model/water_properties.hpp"
#include "sediment/advects.hpp"
#include "sediment/fallvel.hpp"
#include "sediment/laterals.hpp"
#include "sediment/sed_loads.hpp"
#include "sediment/sed_step_work.hpp"
#include "sediment/sediment_momentum.hpp"
#include "sediment/steady_routing.hpp"
#include "sediment/sum_sed.hpp"
#include "support/units.hpp"
#include "transport/erosion_vel.hpp"
#include "transport/erosion_width.hpp"
#include "transport/getbeta.hpp"
#include "transport/transport_capacity.hpp"

namespace zephra {

// SedimentArrays is sized first. sized is set only at the end, so if an allocation throws partway,
// sized stays false and ssolve reports the failure through err_sub.
void SedStepWork::size_for(const ModelState& s) {
    const int nxc = s.nxc, nt = s.maxtube, nf = s.nf, nl = s.maxlay;
    a.size_for(s);
    // Tube j spans columns j and j + 1, so nt tubes need nt + 1 edges.
    tube_sta.allocate(nxc, nt + 1);
    wpm_fp.allocate(s.maxpts, nxc);
    for (FArray<double, 2>* x : {&active_thick_old, &consol_change, &dz_solid})
        x->allocate(nxc, nt);
    thick_work.allocate(nxc, nt, nf);
    temp_riv.allocate(s.nriv);
    ws.allocate(nxc, nt, nf);
    cap.allocate(nf);
    qsed_us.allocate(nf, s.nriv);
    main_frac.allocate(nxc);
    consol_inc.allocate(nxc, nt, nl, nf);
    cap_load.allocate(nt, nf);
    // At least one row, so the spans that capacities takes from vec(1, k) start at a valid element
    // even when nf is 0.
    vec.allocate(std::max(nf, 1), 5);
    consol_flag = 0;
    sized = true;
}

namespace {

// The part of the work arrays that a failed step rolls back with the model
// state (see save_sediment_state).
struct SedimentCheckpoint {
    // The whole step work is kept, including sized and the tube records. A restore therefore also
    // puts back the previous tube records and the first-call status.
    SedStepWork work;
    ConsolidationClock clock;
    FArray<double, 3> conc, pconc, pn_tube, eta_tube, zlay, zlayn, rel_sed_conc, rel_sed_vel;
    FArray<double, 3> pcti_load, wpm, sumin, sumex, sumlt, cum_ss_mat, cum_ss, cum_ssed_load;
    FArray<double, 4> pn, eta, pnn_mass, etan;
    FArray<double, 2> bottom, crosloc, qlats, eta_i, densityClay0;
    FArray<double, 2> cum_ssum_mat, cum_ssum, cum_ssumM_mat, cum_ssumM, cum_ssumCT, cum_bank_eros;
    FArray<std::int32_t, 1> nlay, npt;
    FArray<point_flag, 2> fixed_e;
    FArray<bed_rock_record, 1> bed_rock;
    FArray<sed_parm_record, 1> sed_parm;
    std::int32_t sed_first = 0, n_cohesive = 0;
    // restore_sediment_state does nothing until a save has set this.
    bool saved = false;
};

// Copies every listed member of one object into the other.
template <class From, class To>
void copy_sediment_state(From& from, To& to) {
    to.conc = from.conc;
    to.pconc = from.pconc;
    to.pn_tube = from.pn_tube;
    to.eta_tube = from.eta_tube;
    to.zlay = from.zlay;
    to.zlayn = from.zlayn;
    to.rel_sed_conc = from.rel_sed_conc;
    to.rel_sed_vel = from.rel_sed_vel;
    to.pcti_load = from.pcti_load;
    to.wpm = from.wpm;
    to.sumin = from.sumin;
    to.sumex = from.sumex;
    to.sumlt = from.sumlt;
    to.cum_ss_mat = from.cum_ss_mat;
    to.cum_ss = from.cum_ss;
    to.cum_ssed_load = from.cum_ssed_load;
    to.pn = from.pn;
    to.eta = from.eta;
    to.pnn_mass = from.pnn_mass;
    to.etan = from.etan;
    to.bottom = from.bottom;
    to.crosloc = from.crosloc;
    to.qlats = from.qlats;
    to.eta_i = from.eta_i;
    to.densityClay0 = from.densityClay0;
    to.cum_ssum_mat = from.cum_ssum_mat;
    to.cum_ssum = from.cum_ssum;
    to.cum_ssumM_mat = from.cum_ssumM_mat;
    to.cum_ssumM = from.cum_ssumM;
    to.cum_ssumCT = from.cum_ssumCT;
    to.cum_bank_eros = from.cum_bank_eros;
    to.nlay = from.nlay;
    to.npt = from.npt;
    to.fixed_e = from.fixed_e;
    to.bed_rock = from.bed_rock;
    to.sed_parm = from.sed_parm;
    to.sed_first = from.sed_first;
    to.n_cohesive = from.n_cohesive;
}

// There is one SedStepWork per run, kept in the run's scratch areas, and save and restore copy
// this same object.
SedStepWork& step_work() { return run_scratch().area<SedStepWork>(); }

// A tube that the sediment step treats as dry.
bool tube_dry(const hyd_prop& P) {
    // A tube is dry if any one of these holds: a nonzero istat, an area below 1e-10, or a
    // discharge magnitude below 1e-10.
    return P.istat != 0 || P.area < 1e-10 || std::abs(P.q) < 1e-10;
}

// The first sub-step of the run: sizes, the cohesive parameters, the
// solids fractions of new deposits, the initial loads and concentrations,
// the bedrock profiles and the tube edges.
void first_call(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop, double tt, int idebug) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    // ssolve has just refilled tube_prop, so on the first sub-step the previous records equal the
    // current ones.
    a.ptube_prop = a.tube_prop;

    s.n_cohesive = 0;
    // n_cohesive becomes the highest class index whose diameter is at most d_cohesive_max. Classes
    // 1 to n_cohesive are treated as cohesive everywhere else.
    for (int m = 1; m <= s.nf; ++m)
        if (s.d(m) <= s.d_cohesive_max) s.n_cohesive = m;

    // Unit weights of the English input become mass densities.
    if (!s.l_si_units) {
        for (int i = 1; i <= s.nxc; ++i) {
            s.sed_parm(i).densC_i /= 32.16;
            s.sed_parm(i).densC_f /= 32.16;
            s.sed_parm(i).densC_e /= 32.16;
        }
        for (double& v : s.densityClay0) v /= 32.16;
    }
    for (int i = 1; i <= s.nxc; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        const double solid = s.sg * s.rho_water;
        // Each solids fraction is a density over the solid density sg·rho_water. For example, 1300
        // over 2650 gives about 0.49.
        p.etaC_i = p.densC_i / solid;
        p.etaC_f = p.densC_f / solid;
        p.etaC_e = p.densC_e / solid;
    }
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
            sed_parm_record& p = s.sed_parm(i);
            if (s.has_fines == 1) {
                // The guard keeps equal final and equilibrium densities from dividing by zero;
                // such a section gets a rate of 0.
                p.consol_rate = std::abs(p.densC_f - p.densC_e) > 1e-10
                                    ? std::log10((p.densC_f - p.densC_i) / (p.densC_f - p.densC_e)) /
                                          p.csc_item4
                                    : 0.0;
                for (int m = 1; m <= s.n_cohesive; ++m) s.eta_i(i, m) = p.etaC_i;
            }
            for (int m = s.n_cohesive + 1; m <= s.nf; ++m)
                s.eta_i(i, m) = s.dsweight(m) / (s.sg * s.gamma_w);
        }
    }
    // Loads start at zero and the relative factors at 1 before initial_loads builds on them.
    w.qsed_us.fill(0.0);
    s.conc.fill(0.0);
    s.rel_sed_conc.fill(1.0);
    s.rel_sed_vel.fill(1.0);

    initial_loads(w, xc_prop, tt, idebug);
    // The previous concentrations start equal to the initial ones.
    s.pconc = s.conc;
    interpolate_bedrock_points_of_state();

    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
            const int np = s.npt(i);
            // One tube spans the whole section. Three tubes are split at the lob and rob points.
            if (s.nstube(r) == 1) {
                w.tube_sta(i, 1) = s.crosloc(1, i);
                w.tube_sta(i, 2) = s.crosloc(np, i);
            } else if (s.nstube(r) == 3) {
                w.tube_sta(i, 1) = s.crosloc(1, i);
                w.tube_sta(i, 2) = s.crosloc(s.xc(i).lob_point, i);
                w.tube_sta(i, 3) = s.crosloc(s.xc(i).rob_point, i);
                w.tube_sta(i, 4) = s.crosloc(np, i);
            } else {
                err_sub("ssolve", " wrong number of stream tubes", -1);
            }
        }
    }
}

// The solids fractions of every layer from the initial clay density
// (cohesive classes) and the deposit unit weight (the others).
void initial_solids_fractions() {
    // ssolve calls this on every sub-step while sed_first is 0. It gives each tube and each point
    // of a layer the same fraction for a class.
    ModelState& s = state();
    for (int i = 1; i <= s.nxc; ++i) {
        for (int k = 1; k <= s.nlay(i); ++k) {
            for (int m = 1; m <= s.nf; ++m) {
                const double e = m <= s.n_cohesive ? s.densityClay0(i, k) / (s.sg * s.rho_water)
                                                   : s.dsweight(m) / (s.sg * s.gamma_w);
                for (int j = 1; j <= s.maxtube; ++j) s.eta(i, j, k, m) = e;
                for (int p = 1; p <= s.maxpts; ++p) s.etan(p, i, k, m) = e;
            }
        }
    }
}

// Capacities, erosion and deposition coefficients of every tube, river by
// river at the river's water temperature.
void capacities(SedStepWork& w, double dts_sec, int idebug) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    const int nf = s.nf;
    const auto n = static_cast<std::size_t>(nf);
    // Each span is column k of vec, read as nf consecutive values. They carry the class vectors of
    // one tube through the three calls below.
    std::span<double> ws{&w.vec(1, 1), n}, fs{&w.vec(1, 2), n}, cap{&w.vec(1, 3), n},
        ero{&w.vec(1, 4), n}, dep{&w.vec(1, 5), n};
    for (int r = 1; r <= s.nriv; ++r) {
        // Called with the river's temperature before any of its tubes are worked out.
        water_properties(w.temp_riv(r), s.l_si_units);
        if (s.nstube(r) < 1 || s.nsta(r) < 1) continue;
        for (int j = 1; j <= s.nstube(r); ++j) {
            for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
                const hyd_prop& P = a.tube_prop(i, j);
                if (tube_dry(P)) {
                    for (int m = 1; m <= nf; ++m) {
                        a.cap_conc(i, j, m) = 0.0;
                        a.ero_rate(i, j, m) = 0.0;
                        // A dry tube can still settle sediment at ALPHAD times the settling
                        // velocity, but it carries and erodes none.
                        a.dep_vel(i, j, m) = s.sed_parm(i).ALPHAD * w.ws(i, j, m);
                        s.rel_sed_conc(i, j, m) = 1.0;
                    }
                    continue;
                }
                for (int m = 1; m <= nf; ++m) ws[m - 1] = w.ws(i, j, m);
                getbeta_of_state(i, j, P, ws, fs, idebug);
                transport_capacity_of_state(r, i, j, P, ws, cap);
                // Called last, because it takes the fs from getbeta and the capacities just
                // computed.
                erosion_vel_of_state(i, j, P, ws, cap, fs, ero, dep, dts_sec);
                for (int m = 1; m <= nf; ++m) {
                    a.cap_conc(i, j, m) = cap[m - 1];
                    a.ero_rate(i, j, m) = ero[m - 1];
                    a.dep_vel(i, j, m) = dep[m - 1];
                }
            }
        }
    }
}

// Longitudinal diffusion of the unsteady routing, and the sinks of the
// structures, river by river.
void diffusion_and_structures(SedStepWork& w, const FArray<hyd_prop4, 1>& xc_prop) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    for (int r = 1; r <= s.nriv; ++r) {
        water_properties(w.temp_riv(r), s.l_si_units);
        const int first = s.locriv(r), last = s.locriv(r) + s.nsta(r) - 1;
        // Cleared for every tube, so rivers without diffusion route with none.
        for (int m = 1; m <= s.nf; ++m)
            for (int j = 1; j <= s.nstube(r); ++j)
                for (int i = first; i <= last; ++i) {
                    a.trans_disp(i, j, m) = 0.0;
                    a.trans_flux(i, j, m) = 0.0;
                    a.long_disp(i, j, m) = 0.0;
                }
        if (s.longitudinal_diffusion(r) != 0 && s.sed_method > 1) {
            for (int i = first; i <= last; ++i)
                for (int j = 1; j <= s.nstube(r); ++j) {
                    const hyd_prop& P = a.tube_prop(i, j);
                    if (P.area <= 1e-10 || P.ustar <= 1e-10) continue;
                    // A single coefficient for all classes: long_diff times the magnitude of shear
                    // velocity times depth.
                    const double k = s.sed_parm(i).long_diff * std::abs(P.ustar * P.hdepth);
                    for (int m = 1; m <= s.nf; ++m) a.long_disp(i, j, m) = k;
                }
        }
        // Adds to the lat_sed that lateral_loads has already set in ssolve.
        structure_sinks(w, xc_prop, r);
    }
}

// The unsteady routing, class by class.  True when every class was routed.
bool unsteady_routing(SedStepWork& w, double tt, double dts_sec) {
    ModelState& s = state();
    SedimentArrays& a = w.a;
    if (s.floodplain_option == 1 || s.floodplain_option == 3)
        err_sub("ssolve", " Unsteady sediment routing for floodplains is not available.", -1);
    if (s.isolve < 2)
        err_sub("ssolve", " Unsteady sediment routing for steady flow is not available.", -1);
    bool routed = true;
    for (int m = 1; m <= s.nf; ++m) {
        double change = 0.0;
        int adv_status = 0;
        // The change value is not read afterwards.
        advects_of_state(m, a, dts_sec, change, adv_status);
        // The remaining classes are still routed after a failure; only the returned flag records
        // it.
        if (adv_status != 0) {
            err_sub("ssolve", " failure of advects sub, time and m = ", 0, 2, tt, double(m));
            routed = false;
        }
    }
    for (int r = 1; r <= s.nriv; ++r)
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i)
            for (int j = 1; j <= s.nstube(r); ++j) {
                double bulk = 0.0, solids = 0.0;
                for (int m = 1; m <= s.nf; ++m) {
                    // Bulk volume uses the top layer's solids fraction. For example, 0.5 of solids
                    // at a fraction of 0.5 is 1.0 of bulk.
                    a.dvol_bulk(i, j, m) = bulk_volume(a.dvol_mat(i, j, m), s.eta(i, j, 1, m));
                    bulk += a.dvol_bulk(i, j, m);
                    solids += a.dvol_mat(i, j, m);
                }
                a.dvol_bulk_tube(i, j) = bulk;
                a.dvol_mat_tube(i, j) = solids;
            }
    return routed;
}

}  // namespace

void ssolve(FArray<double, 1>& sed_mom1, FArray<double, 1>& sed_mom2,
            const FArray<hyd_prop4, 1>& xc_prop, const FArray<hyd_prop4, 1>& pxc_prop, double dts,
            double tt, std::int32_t istep, std::int32_t& sed_status, std::int32_t idebug,
            std::int32_t) {
    (void)pxc_prop;  // the previous tube records are the step's own
    ModelState& s = state();
    if (idebug > 0) units().write_list(2, "entry SSOLVE");

    SedStepWork& w = step_work();
    // The first sub-step of a run is recognised by unsized work arrays.
    const bool is_first_call = !w.sized;
    if (is_first_call) {
        try {
            w.size_for(s);
        } catch (const std::bad_alloc&) {
            err_sub("ssolve", " could not allocate memory for arrays in ssolve", -1);
        }
    }
    SedimentArrays& a = w.a;

    // Tube records of this sub-step.
    a.ptube_prop = a.tube_prop;
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
            if (s.nstube(r) == 1) {
                // Under floodplain option 2 a single tube takes component 3; otherwise it takes
                // component 4.
                a.tube_prop(i, 1) = xc_prop(i)(s.floodplain_option == 2 ? 3 : 4);
            } else if (s.nstube(r) == 3) {
                // Tube 2 takes component 3 and tube 3 takes component 2.
                a.tube_prop(i, 1) = xc_prop(i)(1);
                a.tube_prop(i, 2) = xc_prop(i)(3);
                a.tube_prop(i, 3) = xc_prop(i)(2);
            } else {
                err_sub("ssolve", " must have 1 or 3 sub channels for sediment routing", -1);
            }
        }
    }
    // dts is in hours. For example, 0.5 h gives 1800 s.
    const double dts_sec = 3600.0 * dts;
    w.main_frac.fill(0.0);

    // first_call must follow the refill of tube_prop, which it copies and whose loads it reads.
    // initial_solids_fractions needs the n_cohesive that first_call sets.
    if (is_first_call) first_call(w, xc_prop, tt, idebug);
    if (s.sed_first == 0) initial_solids_fractions();

    for (int r = 1; r <= s.nriv; ++r) {
        // Without a temperature table, a river's temperature is 0; without a count array, a count
        // of 0 is passed.
        const int nt = s.ntemp.allocated() ? s.ntemp(r) : 0;
        w.temp_riv(r) = s.temp.allocated() && s.temp.extent(1) > 0
                            ? time_interp(&s.temp(1, r), &s.ttin(1, r), tt, nt, s.isolve)
                            : 0.0;
    }
    // Settling velocities depend on the temperatures just set.
    fallvel_of_state(w.ws, w.temp_riv, idebug);

    // Bedrock exposure and the erodible band of every tube.
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) {
            bed_rock_record& rock = s.bed_rock(i);
            rock.on_rock.fill(false);
            if (rock.l_rock) find_bedrock_of_state(i, xc_prop(i)(4).z);
            for (int j = 1; j <= s.nstube(r); ++j)
                erosion_width_of_state(i, j, w.tube_sta(i, j), w.tube_sta(i, j + 1),
                                       a.tube_prop(i, j).sta_cent, xc_prop(i)(4).q);
        }
    }
    // The first tube's weights as set here, which the geometry adjustment
    // restores under floodplain option 2.
    if (s.floodplain_option == 2)
        for (int i = 1; i <= s.nxc; ++i)
            for (int p = 1; p <= s.maxpts; ++p) w.wpm_fp(p, i) = s.wpm(p, i, 1);

    tube_ave_of_state(a.active_thick, w.active_thick_old, a.width_tube, a.width_ero, a.width_dep,
                      idebug);
    critical_cohesive_of_state(tt, w.consol_inc, w.consol_flag);
    capacities(w, dts_sec, idebug);
    // The steady method works with factors of 1, whatever capacities left.
    if (s.sed_method == 1) s.rel_sed_conc.fill(1.0);

    // The loads need the capacity concentrations of this sub-step. lateral_loads must run after
    // laterals_of_state and before structure_sinks adds to its result.
    upstream_loads(w, xc_prop, tt, idebug);
    laterals_of_state(tt, idebug);
    lateral_loads(w, xc_prop);
    diffusion_and_structures(w, xc_prop);

    // Both bank routines share this status, and it is not read afterwards.
    std::int32_t bank_status = 0;
    repose_lat_of_state(a.bank_sed, a.tube_prop, a.width_ero, w.tube_sta, dts_sec, istep,
                        bank_status, idebug);
    scour_bedrock_of_state(a.bank_sed, a.tube_prop, w.ws, w.tube_sta, dts_sec, bank_status,
                           idebug);

    // The concentrations before routing become the previous ones.
    s.pconc = s.conc;

    bool routed = true;
    switch (s.sed_method) {
        case 1:
            steady_routing_of_state(a, dts_sec, idebug);
            break;
        case 2:
        case 3:
            routed = unsteady_routing(w, tt, dts_sec);
            break;
        default:
            err_sub("ssolve", " no such sediment routing available", -1);
    }

    // Layers, compaction and the cross sections.
    thicknessAdjust_of_state(dts_sec, w.thick_work, a.dvol_mat, a.dvol_mat_tube, w.dz_solid,
                             a.active_thick, w.active_thick_old, a.width_ero, a.width_dep,
                             a.width_tube, w.tube_sta, idebug);
    // Compaction is counted only in a sub-step where there are cohesive classes and the
    // consolidation flag is set.
    w.consol_change.fill(0.0);
    if (s.n_cohesive >= 1 && w.consol_flag == 1)
        consolidation_of_state(w.consol_inc, a.tube_prop, w.consol_change, idebug);
    // The first tube's weights saved earlier are put back before the geometry adjustment.
    if (s.floodplain_option == 2)
        for (int i = 1; i <= s.nxc; ++i)
            for (int p = 1; p <= s.maxpts; ++p) s.wpm(p, i, 1) = w.wpm_fp(p, i);
    adjust_geometry_of_state(tt, xc_prop, a.active_thick, a.dvol_bulk_tube, w.main_frac, {},
                             idebug);

    sum_sed(w, dts, dts_sec);
    sediment_momentum_of_state(sed_mom1, sed_mom2, a, dts_sec, idebug);

    // A routing failure of any class gives kSedStepFailed; every other outcome gives 0.
    sed_status = routed ? 0 : kSedStepFailed;
    if (idebug > 0) units().write_list(2, "exit  SSOLVE");
}

void save_sediment_state() {
    ModelState& s = state();
    SedimentCheckpoint& c = run_scratch().area<SedimentCheckpoint>();
    // This is a copy of the whole step work, the consolidation clock and the listed model state.
    // Restoring all of it repeats the sub-steps from identical conditions.
    c.work = step_work();
    c.clock = run_scratch().area<ConsolidationClock>();
    copy_sediment_state(s, c);
    c.saved = true;
}

void restore_sediment_state() {
    SedimentCheckpoint& c = run_scratch().area<SedimentCheckpoint>();
    if (!c.saved) return;
    step_work() = c.work;
    run_scratch().area<ConsolidationClock>() = c.clock;
    // The checkpoint is kept, so further restores put back the same state until the next save.
    copy_sediment_state(c, state());
}

}  // namespace zephra
