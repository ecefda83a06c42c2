#include "hydraulics/dam_break.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "hydraulics/conditions.hpp"
#include "model/bc_interp.hpp"
#include "model/breach_slots.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"
#include "transport/meyer.hpp"

namespace zephra {

namespace {

// Areas, widths and heads not above this count as zero.
constexpr double tiny = 1e-10;

// Widening of the breach per unit of eroded depth.
constexpr double widening = 1.4f;

// Grows the breach by erosion of the embankment during one step: the
// overflow erodes the downstream face (bed load or excess shear), a headcut
// migrates upstream from the toe, and an inner zone of other material takes
// over once the erosion or the headcut reaches it.  B and zb are the breach
// bottom width and elevation, updated in place; the erosion state lives in
// slots 46 to 49.
void erode_breach(FFixed<double, 180>& coef, double Qb, double T, double hb, double m, double zu,
                  double zd, double dts, bool isi, double& B, double& zb) {
    const ModelState& s = state();
    namespace slot = breach_slot;
    const double zf = coef(slot::final_bottom);
    const double H = coef(slot::start_bottom) - zf;  // embankment height above the final bottom
    const double Wc = coef(slot::crest_width);
    const double sd = coef(slot::ds_slope);
    const double su = coef(slot::us_slope);
    const double Wz = coef(slot::core_width);
    const double sz = coef(slot::core_slope);
    double& X = coef(slot::headcut_advance);
    double& Hh = coef(slot::headcut_height);
    double& De = coef(slot::eroded_depth);
    double& Le = coef(slot::eroded_length);

    // A breach without top width carries no unit discharge and erodes nothing.
    const double qu = T > tiny ? Qb / T : 0.0;
    const double Lds = sd * H;

    // Material of the eroding surface: the inner zone once the eroded
    // length reaches it.
    const bool zoned = sz * H > tiny;
    const int mat = (zoned && Le > (Wc - Wz) / 2.0) ? slot::core_material : slot::material;
    const double n = coef(mat);
    const int cohesive = static_cast<int>(coef(mat + slot::off_cohesive));
    const double tau_c = coef(mat + slot::off_critical_shear);
    const double kd = coef(mat + slot::off_erodibility);
    const double d_mm = coef(mat + slot::off_grain_mm);

    // Headcut values: the inner zone's once the headcut has advanced to it.
    const int hc = (zoned && X > (sd - sz) * H) ? slot::core_headcut : slot::headcut;
    const int hc_switch = static_cast<int>(coef(hc));
    const double Ch = coef(hc + (slot::off_headcut_coef - slot::off_headcut));
    const double hc_threshold = coef(hc + (slot::off_headcut_threshold - slot::off_headcut));

    const double dH = std::max(tiny, zu - zd);
    const double S = dH / (Wc + Lds);  // energy slope over crest and face
    const double L = std::max({tiny, hb, Wc - Le + Lds});

    // Depth of the flow on the face, and its shear stress.
    const double y = std::pow(n * qu / (s.manning_k * std::sqrt(S)), 0.6);
    const double tau = s.gamma_w * y * S;

    double E = 0.0;  // erosion rate, length per second
    if (cohesive == 0) {
        // Millimetres to metres, and to feet by the survey foot held in
        // single precision, as the model converts grain sizes.
        double d = d_mm * 0.001;
        if (!isi) d /= static_cast<double>(0.3048006f);
        double qs = 0.0;
        meyer(1, std::span<const double>(&d, 1), Qb, y, T, S, std::span<double>(&qs, 1));
        E = qs * qu / std::max(L, y);
    } else if (cohesive == 1) {
        E = kd * std::max(0.0, tau - tau_c);
    } else {
        err_sub("dam_break", " choosen cohesive type is not functional, dam_cohesive_flag =  ", -1,
                1, static_cast<double>(cohesive));
    }

    // Eroded depth of the step, limited by what the flow can carry away.
    const double dE = std::min(E * dts, std::sqrt(s.conc_max * Qb * dts / (L * (m + widening))));
    De -= dE;
    Le = std::abs(De) * sd;

    // Headcut migration from the downstream toe.
    if (hc_switch == 1) {
        const double hh = std::max(Hh, y);
        if (hh * qu > hc_threshold) X += Ch * std::cbrt(hh * qu - hc_threshold) * dts;
        Hh = std::min({zb - zf, X / sd, dH});
    }

    // Lowering by erosion once the eroded length crosses the crest, and by
    // the headcut once it has passed the crest.
    const double B1 = B + widening * dE;
    const double z1 = Le > Wc ? zb - dE : zb;
    double z2 = zb;
    double B2 = B;
    if (X > Wc + Lds) {
        const double drop = (X - Wc - Lds) / su;
        z2 = zb - drop;
        B2 = B + widening * drop;
    }
    zb = std::min(z1, z2);
    B = std::max(B1, B2);
}

// The outflow of the dam at the water surfaces zu and zd with the breach
// as it stands, without its trigger and growth.
struct DamFlow {
    double q = 0.0, dq_dAu = 0.0;                   // the other outlets
    double Qb = 0.0, dQb_dAu = 0.0, dQb_dAd = 0.0;  // over the crest and through the breach
    double T = 0.0;   // top width of the whole overflow section
    double hb = 0.0;  // head on the breach bottom
    double m = 0.0;   // mean side slope of the breach (0 before it starts)
};

DamFlow dam_flow(const FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
                 const FArray<double, 1>& ytab, const FArray<double, 1>& ytab2, int npts,
                 double zu, double Au, double Tu, double zd, double Ad, double Td) {
    const ModelState& s = state();
    namespace slot = breach_slot;
    const double z0 = coef(slot::start_bottom);
    const double Cd = coef(slot::discharge_coef);
    const double breach_state = coef(slot::breaching);
    const double B = coef(slot::width);
    const double zb = coef(slot::bottom);
    DamFlow f;

    // Discharge of the other outlets, and its slope by a central difference.
    f.q = bc_interp(ytab.data(), xtab.data(), zu, npts, 2);
    if (Tu > 0.001f) {
        f.dq_dAu = (bc_interp(ytab.data(), xtab.data(), zu + 0.01, npts, 2) -
                    bc_interp(ytab.data(), xtab.data(), zu - 0.01, npts, 2)) /
                   (0.02 * Tu);
    } else {
        f.dq_dAu = 1.0;
    }

    // Overflow section of the crest profile up to zu.  Above the table's
    // top row it keeps the top row's width, as the outlets keep its
    // discharge: the flow over the crest goes on growing with the water.
    double Aw = 0.0;
    double Tw = 0.0;
    for (int k = 1; k <= npts - 1 && zu > xtab(k); ++k) {
        const double dz = std::min(zu, xtab(k + 1)) - xtab(k);
        const double w = ytab2(k) + (ytab2(k + 1) - ytab2(k)) * dz / (xtab(k + 1) - xtab(k));
        Aw += 0.5 * (w + ytab2(k)) * dz;
        Tw = w;
    }
    if (npts >= 1 && zu > xtab(npts)) {
        Aw += ytab2(npts) * (zu - xtab(npts));
        Tw = ytab2(npts);
    }

    // Trapezoidal breach, once breaching.  Its flow area is the notch cut
    // below the embankment top z0 (the start bottom) and, when the water is
    // above z0, the column over the notch's top width, which the crest's
    // overflow section (measured across the whole crest) would otherwise
    // count a second time.  The weir flow is that of the two parts side by
    // side, the notch and the crest beside it, each with its own hydraulic
    // depth: a crest that starts to overflow beside a deep notch adds its
    // flow instead of diluting the notch's.  T is the top width of the
    // whole section.
    double A = Aw;
    double T = Tw;
    double An = 0.0, Tn = 0.0;  // the notch
    double Ac = Aw, Tc = Tw;    // the crest beside it
    if (breach_state > 0.0) {
        const double m = f.m = 0.5 * (coef(slot::side_slope_1) + coef(slot::side_slope_2));
        const double hb = f.hb = std::max(0.0, zu - zb);
        const double hn = std::max(0.0, std::min(zu, z0) - zb);
        Tn = B + 2.0 * m * hn;
        An = (B + m * hn) * hn;
        if (zu > z0) {
            const double column = Tn * (zu - z0);
            An += column;
            Ac = std::max(0.0, Aw - column);
            Tc = std::max(0.0, Tw - Tn);
        }
        A = Ac + An;
        T = std::max(Tw, B + 2.0 * m * hb);
    }
    f.T = T;

    // Flow over the crest and through the breach: the weir form, or the
    // submerged form when that carries less.
    const double head = zu - zd;
    if (T > tiny && A > tiny && head > tiny) {
        // Weir form of each part, and its slope per unit of upstream area
        // (the part's top width held fixed).  Slopes per unit of a
        // section's flow area go through its top width; a section without
        // one (dry) gives no slope, not an infinite one.
        double Qw = 0.0;
        double dQw_dAu = 0.0;
        for (const auto& [Ak, Tk] : {std::pair{Ac, Tc}, std::pair{An, Tn}}) {
            if (!(Ak > tiny && Tk > tiny)) continue;
            const double Qk =
                Cd * (2.0 / 3.0) * std::sqrt(2.0 * s.grav) * std::pow(Ak, 1.5) / std::sqrt(Tk);
            Qw += Qk;
            if (Tu > tiny) dQw_dAu += 1.5 * Qk * Tk / (Ak * Tu);
        }
        const double ru = A / std::max(tiny, Au);
        const double rd = A / std::max(tiny, Ad);
        const double cs =
            std::clamp(1.0 / std::sqrt(std::max(tiny, 2.0 - ru * ru + rd * rd)), 0.1, 0.99);
        const double Qs = s.sqrt2g * A * std::sqrt(head) * cs;
        if (Qw > Qs) {
            f.Qb = Qs;
            f.dQb_dAu = Tu > tiny ? (Qs / Tu) * (T / A + 0.5 / head) : 0.0;
            f.dQb_dAd = Td > tiny ? -0.5 * Qs / (Td * head) : 0.0;
        } else {
            f.Qb = Qw;
            f.dQb_dAu = dQw_dAu;
        }
    }

    return f;
}

}  // namespace

void dam_break(FFixed<double, 180>& coef, const FArray<double, 1>& xtab,
               const FArray<double, 1>& ytab, const FArray<double, 1>& ytab2, int npts, double zu,
               double Au, double Tu, double zd, double Ad, double Td, double& q, double& dq_dAu,
               double& dq_dAd, double dt, double t, int idebug, bool isi) {
    namespace slot = breach_slot;
    const double Bf = coef(slot::final_width);
    const double zf = coef(slot::final_bottom);
    const double z0 = coef(slot::start_bottom);
    const double Tf = coef(slot::formation_time);
    double& timer = coef(slot::timer);
    double& breach_state = coef(slot::breaching);
    double& B = coef(slot::width);
    double& zb = coef(slot::bottom);

    const DamFlow f = dam_flow(coef, xtab, ytab, ytab2, npts, zu, Au, Tu, zd, Ad, Td);
    q = f.q;
    dq_dAu = f.dq_dAu;
    dq_dAd = 0.0;
    const double Qb = f.Qb;
    const double T = f.T;

    // Start of the breach.  The timer keeps what it has gathered when the
    // trigger lapses.
    if (breach_state < 0.0) {
        const int mechanism = static_cast<int>(coef(slot::mechanism));
        bool start = false;
        switch (mechanism) {
            case 0:
                break;
            case 1:
                if (zu > coef(slot::trigger_value)) {
                    if (timer >= coef(slot::trigger_hours)) {
                        start = true;
                    } else {
                        timer += dt;
                    }
                }
                break;
            case 2: {
                const double unit_q = T > tiny ? Qb / T : 0.0;
                if (unit_q > coef(slot::trigger_value)) {
                    if (timer > coef(slot::trigger_hours)) {
                        start = true;
                    } else {
                        timer += dt;
                    }
                }
                break;
            }
            case 3:
                if (t > coef(slot::trigger_value)) start = true;
                break;
            default:
                err_sub("dam_break",
                        " choosen breach mechanism is not functional, beach_mechanism =  ", -1, 1,
                        static_cast<double>(mechanism));
        }
        if (start) {
            breach_state = 1.0;
            coef(slot::start_time) = t;
        }
    }

    // Growth of the breach for the next step.
    if (breach_state > 0.0) {
        const int rate_type = static_cast<int>(coef(slot::rate_type));
        const double te = std::max(0.0, t - coef(slot::start_time));
        switch (rate_type) {
            case 1:
                B += Bf * dt / Tf;
                zb += (zf - z0) * dt / Tf;
                break;
            case 2: {
                const double phase = std::min(1.0, te / Tf);
                const double sn = std::sin(phase * std::numbers::pi / 2.0);
                zb = z0 + (zf - z0) * sn;
                B = Bf * sn;
                break;
            }
            case 3:
                erode_breach(coef, Qb, T, f.hb, f.m, zu, zd, 3600.0 * dt, isi, B, zb);
                break;
            default:
                err_sub("dam_break",
                        " choosen breach rate type is not functional, breaching_rate_type =  ", -1,
                        1, static_cast<double>(rate_type));
        }
        B = std::min(B, Bf);
        zb = std::max(zb, zf);
    }

    q += Qb;
    dq_dAu += f.dQb_dAu;
    dq_dAd += f.dQb_dAd;

    if (idebug > 0) units().write_list(2, "exit  dam_break");
}

}  // namespace zephra

// --- Relations with the flow solvers --------------------------------------------

namespace zephra {

namespace {

// Sections above a dam whose water has stood above the top row of its
// table in this run, each reported once.
struct AboveTableWarnings {
    std::vector<unsigned char> warned;  // by the section above the dam
};

// The table's rows should reach above the highest water: says so once per
// dam, named by the section above it, when the water stands above them.
void warn_above_table(const char* tag, int section) {
    std::vector<unsigned char>& warned = run_scratch().area<AboveTableWarnings>().warned;
    const auto at = static_cast<std::size_t>(section);
    if (warned.size() <= at)
        warned.resize(std::max(at, static_cast<std::size_t>(std::max(state().nxc, 0))) + 1, 0);
    if (warned[at] != 0) return;
    warned[at] = 1;
    err_sub(tag,
            "water above the top row of the dam's IBG table (give rows above the highest "
            "water): xc =",
            0, 1, static_cast<double>(section));
}

// Steady flow: the upstream water surface at which the dam's outflow, the
// law of the unsteady solution with the breach as it stands, passes the
// reach's discharge.  Where nothing flows over the crest the outflow is
// the outlets' table alone, read backwards at the discharge; where the
// water there stands over the crest, the water surface is found by
// bisection between that level and the higher of the tailwater and the
// table's first elevation, with the section evaluated at every trial.
// Where the dam passes less than the discharge at its table's top row, the
// water stands above it: the bracket is found above the top row, the
// height over it doubling from 1 m up to 1000 m (deeper than any river).
Relation breach_step(const StepStageCall& c) {
    const series_type& bc = c.bc;
    hyd_prop4& u = c.u;
    hyd_prop& U = u(4);
    const hyd_prop& D = c.d(4);
    const double q_target = U.q;
    const auto outflow = [&](double z, double& crest_flow) {
        U.z = z;
        c.geo.evaluate(c.i, u);
        const DamFlow f = dam_flow(bc.coef, bc.xtab, bc.ytab, bc.ytab2, bc.npts, z, U.area,
                                   U.topw, D.z, D.area, D.topw);
        crest_flow = f.Qb;
        return f.q + f.Qb;
    };
    const auto bisect = [&](double lo, double hi) {
        double flow_over = 0.0;
        for (int it = 1; it <= c.geo.maxit && hi - lo >= c.conv_tol; ++it) {
            const double z = 0.5 * (lo + hi);
            (outflow(z, flow_over) > q_target ? hi : lo) = z;
        }
        return 0.5 * (lo + hi);
    };
    const double z_table = bc_interp(bc.xtab.data(), bc.ytab.data(), q_target, bc.npts, 2);
    double crest_flow = 0.0;
    const double q_table = outflow(z_table, crest_flow);
    if (!(q_table > q_target) || !(crest_flow > 0.0)) {
        const double z_top = bc.xtab(bc.npts);
        if (q_table < q_target && !(z_table < z_top)) {
            warn_above_table(c.tag, c.i);
            const bool si = state().l_si_units;
            const double h_max = run_length(1000.0, si);
            double lo = z_top;
            double h = run_length(1.0, si);
            while (!(outflow(z_top + h, crest_flow) >= q_target)) {
                if (!(h < h_max)) {
                    // The dam passes less at any height: the top row stands.
                    U.z = z_table;
                    return Relation::applied;
                }
                lo = z_top + h;
                h *= 2.0;
            }
            U.z = bisect(lo, z_top + h);
            return Relation::applied;
        }
        U.z = z_table;
        return Relation::applied;
    }
    double hi = z_table;
    double lo = std::max(D.z, bc.xtab(1));
    if (!(lo < hi) || outflow(lo, crest_flow) >= q_target) {
        U.z = std::min(lo, hi);
        return Relation::applied;
    }
    U.z = bisect(lo, hi);
    return Relation::applied;
}

// The breach works on a copy of its slots, which go back into the record
// that keeps its state.
void breach_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const series_type& rec = c.rec;
    const hyd_prop& pu = c.g.xc_prop(c.i - 1)(4);
    const hyd_prop& pd = c.g.xc_prop(c.i)(4);
    if (rec.npts >= 1 && pu.z > rec.xtab(rec.npts)) warn_above_table("unsteady_flow", c.i - 1);
    on_slot_copy(c, [&](FFixed<double, 180>& coef) {
        dam_break(coef, rec.xtab, rec.ytab, rec.ytab2, rec.npts, pu.z, pu.area, pu.topw, pd.z,
                  pd.area, pd.topw, row.qb, row.d1, row.d2, c.g.dt, c.g.tt, c.g.geo.idebug,
                  c.g.l_si_units);
    });
}

}  // namespace

const ConditionRelations dam_breach_relations{.step_stage = breach_step,
                                              .unsteady_row = breach_unsteady};

}  // namespace zephra
