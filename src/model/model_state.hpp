// The model state shared by every subsystem: the sizes that dimension the
// arrays, the switches of a run, its time control, numerical parameters,
// sediment, water and unit constants, and the arrays themselves.  There is
// one instance for the whole run, reached through state().
//
// Every scalar starts at zero and every array starts unallocated;
// allocate_arrays() (allocate_arrays.hpp) sizes the arrays from the sizes
// once the counting pass of the flow reader has set them.
//
// Arrays are 1-based in every dimension, first index fastest.  Texts are
// held blank-padded to their declared length (text_len_* below).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/bc_codes.hpp"
#include "support/farray.hpp"

namespace zephra {

// Declared lengths of the text fields and text arrays.
inline constexpr int text_len_xcid = 30;
inline constexpr int text_len_riverName = 80;
inline constexpr int text_len_idxc = 4;
inline constexpr int text_len_ised = 8;  // also iactive and kwd_method

// Element type of the per-point flag arrays (dry, block, dead, pdead,
// fixed_e, fixed_d).  Four bytes: block and pdead carry area indices.
using point_flag = std::int32_t;

// ---------------------------------------------------------------------------
// Record types
// ---------------------------------------------------------------------------

// coef slots 1 to coef_slots_in_use hold every structure's values and
// run-time state (the *_slots.hpp headers name them); the reader clears them
// for each river, and a structure's evaluation works on a copy of them.
inline constexpr int coef_slots_in_use = 60;

// One boundary condition: the river-end records us_bc, ds_bc, ds_bc2, ds_bc3
// and the internal conditions in_bc.  Columns that an array does not use stay
// unallocated.
struct series_type {
    std::int32_t bc_type = 0;  // bc_code::Code
    std::int32_t npts = 0;
    double xloc = 0.0;
    FArray<double, 1> xtab;   // maxnts
    FArray<double, 1> ytab;   // maxnts
    FArray<double, 1> ytab2;  // maxnts
    FArray<double, 1> ytab3;  // maxnts
    FArray<double, 1> ytab4;  // maxnts
    FFixed<double, 180> coef{};
    FArray<std::int32_t, 1> jriv;  // nriv
};

// One cross-section slot.
struct xc_type {
    std::string xcid = std::string(text_len_xcid, ' ');
    std::int32_t nlevee = 0;
    std::int32_t ndead = 0;
    std::int32_t npdead = 0;
    std::int32_t nblock = 0;
    std::int32_t nriprap = 0;
    std::int32_t nbpu = 0;
    std::int32_t nbpd = 0;
    std::int32_t lob_point = 0;
    std::int32_t rob_point = 0;
    std::int64_t xnm = 0;
    FArray<std::int32_t, 1> bpu;  // maxnbp
    FArray<std::int32_t, 1> bpd;  // maxnbp
    FArray<double, 1> levee_1;    // maxarea, and so on for the area lists
    FArray<double, 1> levee_2;
    FArray<double, 1> levee_3;
    FArray<double, 1> dead_1;
    FArray<double, 1> dead_2;
    FArray<double, 1> dead_3;
    FArray<double, 1> pdead_1;
    FArray<double, 1> pdead_2;
    FArray<double, 1> pdead_3;
    FArray<double, 1> block_1;
    FArray<double, 1> block_2;
    FArray<double, 1> block_3;
    FArray<double, 1> riprap_1;
    FArray<double, 1> riprap_2;
    double len_ch = 0.0;
    double len_l = 0.0;
    double len_r = 0.0;
    double cvlen_ch = 0.0;
    double cvlen_l = 0.0;
    double cvlen_r = 0.0;
    double xt = 0.0;
    double cexp = 0.0;
    double ccon = 0.0;
    double closs = 0.0;
    double z_init = 0.0;
    double q_init = 0.0;
    double cos_skew = 0.0;
};

// Sediment parameters of one cross-section slot.
struct sed_parm_record {
    double densC_i = 0.0;
    double densC_f = 0.0;
    double densC_e = 0.0;
    double er_width_a = 0.0;
    double er_width_b = 0.0;
    double etaC_i = 0.0;
    double etaC_f = 0.0;
    double etaC_e = 0.0;
    double csc_item4 = 0.0;
    double consol_rate = 0.0;
    double repose_dry = 0.0;
    double repose_wet = 0.0;
    double active_coef = 0.0;
    double trans_diff = 0.0;
    double long_diff = 0.0;
    double sat_item6 = 0.0;
    double ALPHAD = 0.0;
    double ALPHAS = 0.0;
    double sat_item5 = 0.0;
    double tau_dep_full = 0.0;
    double tau_dep_part = 0.0;
    double conc_eq_part = 0.0;
    double ER_LIM = 0.0;
    double tau_ero_surf = 0.0;
    double tau_ero_mass = 0.0;
    double ero_rate_mass = 0.0;
    double ero_rate_surf = 0.0;
    FFixed<double, 6> cer_coef{};
    FFixed<double, 4> fv_conc{};
    FFixed<double, 4> fv_vel{};
};

// Bedrock of one cross-section slot.
struct bed_rock_type {
    double shear_coef = 0.0;
    double tau_crit = 0.0;
    double abr_div = 0.0;
    double abr_mult = 0.0;
    double abr_str = 0.0;
    FArray<double, 1> rock_frac;  // nf
    std::int64_t nrock = 0;
    FArray<double, 1> rock_sta;  // maxpts
    FArray<double, 1> rock_z;    // maxpts
    bool l_rock = false;
    FArray<bool, 1> on_rock;  // maxpts
    double rock_eros = 0.0;
    double rock_eros_dt = 0.0;
};
using bed_rock_record = bed_rock_type;

// One dredging operation at a cross-section slot.
struct dredge_record {
    bool l_dredge = false;
    double dredge_x = 0.0;
    double dredge_sta = 0.0;
    double dredge_z = 0.0;
    double dredge_width = 0.0;
    double dredge_slope = 0.0;
    std::int32_t ndredge = 0;
    FFixed<double, 50> dredge_t{};
};

// ---------------------------------------------------------------------------
// The model state
// ---------------------------------------------------------------------------

struct ModelState {
    // --- Sizes (set by the counting pass of the flow reader) ---------------
    std::int32_t nriv = 0;
    std::int32_t nxc = 0;
    std::int32_t maxpts = 0;
    std::int32_t maxarea = 0;
    std::int32_t maxnbp = 0;
    std::int32_t maxtube = 0;
    std::int32_t maxnts = 0;
    std::int32_t nibc_total = 0;
    std::int32_t maxlay = 0;
    std::int32_t nf = 0;
    std::int32_t ncontam = 0;
    std::int32_t maxtemp = 0;
    std::int32_t maxdisch = 0;
    std::int32_t n_cohesive = 0;

    // --- Switches ----------------------------------------------------------
    std::int32_t isolve = 0;
    bool l_unsteady = false;
    std::int32_t sed_method = 0;
    bool l_si_units = false;
    std::int32_t veg_switch = 0;
    std::int32_t floodplain_option = 0;
    std::int32_t hotstart_flag = 0;
    std::int32_t out_mode = 0;
    std::int32_t has_fines = 0;
    std::int32_t sed_first = 0;
    std::int32_t tox_first = 0;

    // --- Time control ------------------------------------------------------
    double t_start = 0.0;
    double t_end = 0.0;
    double ytm_r3 = 0.0;
    std::int32_t start_julday = 0;
    double start_hour = 0.0;
    std::int32_t nydt = 0;
    std::int32_t nplot_xs = 0;
    FFixed<double, 15> ras_times{};
    std::int32_t n_ras_times = 0;

    // --- Numerical parameters ----------------------------------------------
    double conv_tol = 0.0;
    double theta = 0.0;
    double xfactor = 0.0;
    std::int32_t n_sed_sub = 0;
    double yst_r2 = 0.0;
    std::int32_t yst_i4 = 0;
    double yst_r5 = 0.0;
    double yst_r6 = 0.0;

    // --- Sediment constants ------------------------------------------------
    double d_clay_silt = 0.0;
    double d_cohesive_max = 0.0;
    double d_sand_max = 0.0;
    double conc_max = 0.0;
    double sg = 0.0;

    // --- Water and unit constants ------------------------------------------
    double grav = 0.0;
    double gamma_w = 0.0;
    double manning_k = 0.0;
    double gamma_dep = 0.0;
    double ton_rate = 0.0;
    double rho_water = 0.0;
    double nu_water = 0.0;
    double sqrt2g = 0.0;

    // --- Record arrays -----------------------------------------------------
    FArray<xc_type, 1> xc;                // (nxc)
    FArray<series_type, 1> us_bc;         // (nriv)
    FArray<series_type, 1> ds_bc;         // (nriv)
    FArray<series_type, 1> ds_bc2;        // (nriv)
    FArray<series_type, 1> ds_bc3;        // (nriv)
    FArray<series_type, 1> in_bc;         // (nibc_total)
    FArray<bed_rock_type, 1> bed_rock;    // (nxc)
    FArray<sed_parm_record, 1> sed_parm;  // (nxc)
    // Critical stresses of cohesive erosion of each stream tube (nxc,
    // maxtube), kept by critical_cohesive; sed_parm holds the main channel's.
    FArray<double, 2> tau_ero_surf_tube;
    FArray<double, 2> tau_ero_mass_tube;
    FArray<dredge_record, 1> dredge;      // (nxc)

    // --- Rivers and network (nriv) -----------------------------------------
    FArray<std::int32_t, 1> nsta;
    FArray<std::int32_t, 1> locriv;
    FArray<std::string, 1> riverName;  // text 80
    FArray<std::int32_t, 1> nstube;

    // --- Cross sections and their points -----------------------------------
    FArray<std::int32_t, 1> npt;       // (nxc)
    FArray<std::int32_t, 1> npt0;      // (nxc)
    FArray<std::int32_t, 1> nxm;       // (nxc)
    FArray<std::int32_t, 1> iHotC;     // (nxc)
    FArray<double, 1> base_rate;       // (nxc)
    FArray<std::int32_t, 1> xc_id;     // (nxc)
    FArray<std::string, 1> idxc;       // (nxc), text 4
    FArray<std::int32_t, 1> locxc;     // (nxc)
    FArray<double, 1> zb0;             // (nxc)
    FArray<double, 1> zba;             // (nxc)
    FArray<double, 2> crosloc;         // (maxpts, nxc)
    FArray<double, 2> bottom;          // (maxpts, nxc)
    FArray<double, 2> crosloc0;        // (maxpts, nxc)
    FArray<double, 2> bottom0;         // (maxpts, nxc)
    FArray<double, 2> rr;              // (maxpts, nxc)
    FArray<double, 2> loc_rr;          // (60, nxc)
    FArray<double, 2> sect_rr;         // (60, nxc)
    FArray<std::int32_t, 1> num_rr;    // (nxc)
    FArray<std::int32_t, 1> n_cut;     // (nxc)
    FArray<double, 2> loc_cut;         // (maxpts, nxc)
    FArray<double, 2> loc_cut_y;       // (maxpts, nxc)
    FArray<double, 2> x_gis;           // (maxpts, nxc)
    FArray<double, 2> y_gis;           // (maxpts, nxc)
    FArray<point_flag, 2> dry;         // (maxpts, nxc)
    FArray<point_flag, 2> block;       // (maxpts, nxc)
    FArray<point_flag, 2> dead;        // (maxpts, nxc)
    FArray<point_flag, 2> pdead;       // (maxpts, nxc)
    FArray<point_flag, 2> fixed_e;     // (maxpts, nxc)
    FArray<point_flag, 2> fixed_d;     // (maxpts, nxc)
    FArray<double, 1> crosmin;         // (nxc)
    FArray<double, 1> crosmin2;        // (nxc)
    FArray<double, 1> crosmax;         // (nxc)
    FArray<double, 1> crosmax2;        // (nxc)
    FArray<double, 1> botmin;          // (nxc)
    FArray<double, 1> botmax;          // (nxc)

    // --- Lateral inflows, time-step table, rating curves -------------------
    FArray<std::int32_t, 1> nkqf;                      // (nriv)
    FArray<std::int32_t, 2> nqf;                       // (nibc_total, nriv)
    FArray<double, 2> x1qf;                            // (nibc_total, nriv)
    FArray<double, 2> x2qf;                            // (nibc_total, nriv)
    FArray<double, 3> t3;                              // (maxnts, nibc_total, nriv)
    FArray<double, 3> st3;                             // (maxnts, nibc_total, nriv)
    FArray<double, 1> dth;                             // (maxnts)
    FArray<double, 1> dth_dt;                          // (maxnts)
    FArray<double, 1> dth_out1;                        // (maxnts)
    FArray<double, 1> dth_out2;                        // (maxnts)
    FArray<std::int32_t, 2> dth_xs;                    // (nxc, maxnts)
    FArray<std::int32_t, 1> num_station_rating_curve;  // (nriv)
    FArray<std::int32_t, 1> num_flows_rating_curve;    // (nriv)
    FArray<double, 2> rating_curve_station;            // (nxc, nriv)
    FArray<double, 3> rating_curve_flows;              // (nxc, 60, nriv)

    // --- Sediment input per river ------------------------------------------
    FArray<std::int32_t, 1> kus;                     // (nriv)
    FArray<double, 1> aqrc;                          // (nriv)
    FArray<double, 1> bqrc;                          // (nriv)
    FArray<std::int32_t, 1> nts;                     // (nriv)
    FArray<double, 2> tin;                           // (maxnts, nriv)
    FArray<double, 3> qsi;                           // (maxnts, nf, nriv)
    FArray<std::int32_t, 1> ndisch;                  // (nriv)
    FArray<double, 2> qic;                           // (maxdisch, nriv), by the sediment reader
    FArray<double, 3> pised;                         // (maxdisch, nf, nriv), by the sediment reader
    FArray<std::int32_t, 1> kut;                     // (nriv)
    FArray<std::int32_t, 1> ntt;                     // (nriv)
    FArray<double, 2> ttoxin;                        // (maxnts, nriv)
    FArray<double, 3> qti;                           // (maxnts, ncontam, nriv)
    FArray<std::int32_t, 1> ntemp;                   // (nriv)
    FArray<double, 2> ttin;                          // (maxtemp, nriv), by the sediment reader
    FArray<double, 2> temp;                          // (maxtemp, nriv), by the sediment reader
    FArray<std::int32_t, 1> nkqs;                    // (nriv)
    FArray<std::int32_t, 2> nqs;                     // (nibc_total, nriv)
    FArray<std::int32_t, 2> typeqs;                  // (nibc_total, nriv)
    FArray<double, 2> x1qs;                          // (nibc_total, nriv)
    FArray<double, 2> x2qs;                          // (nibc_total, nriv)
    FArray<double, 3> t4;                            // (maxnts, nibc_total, nriv)
    FArray<double, 4> st4;                           // (maxnts, nf, nibc_total, nriv)
    FArray<double, 4> st5;                           // (maxnts, ncontam, nibc_total, nriv)
    FArray<std::string, 1> ised;                     // (nriv), text 8
    FArray<double, 2> eq_coef;                       // (10, nriv)
    FArray<std::string, 1> iactive;                  // (nriv), text 8
    FArray<std::string, 1> kwd_method;               // (nriv), text 8
    FArray<double, 1> sr1_values;                    // (nriv)
    FArray<double, 1> wfrac;                         // (nriv)
    FArray<double, 1> wfrac2;                        // (nriv)
    FArray<double, 1> wfrac3;                        // (nriv)
    FArray<std::int32_t, 1> minimize;                // (nriv)
    FArray<std::int32_t, 1> transverse_flow;         // (nriv)
    FArray<std::int32_t, 1> transverse_diffusion;    // (nriv)
    FArray<std::int32_t, 1> longitudinal_diffusion;  // (nriv)
    FArray<std::int32_t, 1> ity_sess;                // (nriv)
    FArray<std::int32_t, 1> ity_ser;                 // (nriv)

    // --- Size classes (nf) -------------------------------------------------
    FArray<double, 1> drl;
    FArray<double, 1> dru;
    FArray<double, 1> x;
    FArray<double, 1> d;
    FArray<double, 1> dsweight;

    // --- Bed layers and sediment state -------------------------------------
    FArray<std::int32_t, 1> nlay;       // (nxc)
    FArray<double, 2> densityClay0;     // (nxc, maxlay)
    FArray<double, 2> eta_i;            // (nxc, nf)
    FArray<double, 4> pn;               // (nxc, maxtube, maxlay, nf)
    FArray<double, 4> eta;              // (nxc, maxtube, maxlay, nf)
    FArray<double, 3> pn_tube;          // (nxc, maxtube, nf)
    FArray<double, 3> eta_tube;         // (nxc, maxtube, nf)
    FArray<double, 3> zlay;             // (nxc, maxtube, maxlay)
    FArray<double, 3> zlayn;            // (maxpts, nxc, maxlay)
    FArray<double, 4> pnn_mass;         // (maxpts, nxc, maxlay, nf)
    FArray<double, 4> etan;             // (maxpts, nxc, maxlay, nf)
    FArray<double, 3> wpm;              // (maxpts, nxc, maxtube)
    FArray<double, 3> conc;             // (nxc, maxtube, nf)
    FArray<double, 3> pconc;            // (nxc, maxtube, nf)
    FArray<double, 3> pcti_load;        // (nxc, maxtube, nf)
    FArray<double, 3> rel_sed_conc;     // (nxc, maxtube, nf)
    FArray<double, 3> rel_sed_vel;      // (nxc, maxtube, nf)
    FArray<double, 2> qlats;            // (nxc, nf)
    FArray<double, 3> conc_tox;         // (nxc, maxtube, ncontam)
    FArray<double, 2> qlatt;            // (nxc, ncontam)

    // --- Sediment budgets --------------------------------------------------
    FArray<double, 3> sumin;          // (maxtube, nf, nriv)
    FArray<double, 3> sumex;          // (maxtube, nf, nriv)
    FArray<double, 3> sumlt;          // (maxtube, nf, nriv)
    FArray<double, 3> cum_ss_mat;     // (nxc, maxtube, nf)
    FArray<double, 3> cum_ss;         // (nxc, maxtube, nf)
    FArray<double, 3> cum_ssed_load;  // (nxc, maxtube, nf)
    FArray<double, 2> cum_ssum_mat;   // (nxc, maxtube)
    FArray<double, 2> cum_ssum;       // (nxc, maxtube)
    FArray<double, 2> cum_ssumM_mat;  // (nxc, maxtube)
    FArray<double, 2> cum_ssumM;      // (nxc, maxtube)
    FArray<double, 2> cum_ssumCT;     // (nxc, maxtube)
    FArray<double, 2> cum_bank_eros;  // (nxc, maxtube)
    FArray<double, 1> vol_water;      // (nxc)

    // --- Run-control switches of the flow input ----------------------------
    bool l_ysl8 = false;   // map coordinates of the XSL cut lines in metres (YSL item 8)
    bool l_theta = false;  // theta above 0.5 was given on the YSL record
};

// The one model state of the run.
ModelState& state();

// A length given in metres, in the run's length unit (feet in English runs).
inline double run_length(double metres, bool si_units) {
    return si_units ? metres : metres / 0.3048;
}

// The least flow area over which an unsteady run measures a speed, 0.01 m2
// in the run's unit: the discharge of a section drained to a film is
// measured over it, both by the divergence bound and in the results.
inline double speed_area_floor(bool si_units) {
    return run_length(0.1, si_units) * run_length(0.1, si_units);
}

// The divergence bound of an unsteady run: faster than any river flows, 140
// m/s in the run's unit.
inline double speed_bound(bool si_units) { return run_length(140.0, si_units); }

// The water that passes a section whose faces carry q_in (entering from
// upstream) and q_out (leaving downstream): the lesser of the two where
// both run one way, none where they meet or part (water that only enters,
// at a wetting front, or only leaves, as a section drains within a step).
inline double passing_discharge(double q_in, double q_out) {
    if ((q_in > 0.0 && q_out > 0.0) || (q_in < 0.0 && q_out < 0.0))
        return std::min(std::abs(q_in), std::abs(q_out));
    return 0.0;
}

// Back to the start: every scalar zero, every array unallocated, and the
// scratch of routines called outside a run forgotten (for tests).
void reset_state();

}  // namespace zephra
