// Controlled outlets and reservoir operation at a river's downstream end.
#include "hydraulics/reservoir.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "hydraulics/conditions.hpp"
#include "hydraulics/section_geometry.hpp"
#include "model/bc_interp.hpp"
#include "model/cal_functions.hpp"
#include "model/err_sub.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// Top widths at or below this count as none (single precision).
constexpr double kMinTopWidth = static_cast<double>(0.001f);
// Stage step of the rating slopes.
constexpr double kDz = 0.01;
// Acre-feet (or the like) per discharge-second.
constexpr double kVolumeUnit = 43560.0;
// The reach is not drawn below this flow area.
constexpr double kMinArea = 10.0;

std::span<const double> col(const FArray<double, 1>& a) { return {a.data(), a.size()}; }

// Linear lookup of a value column against an abscissa column.
double lookup(const FArray<double, 1>& values, const FArray<double, 1>& abscissas,
              double point, int n) {
    return bc_interp(col(values), col(abscissas), point, n, 2);
}

// Fortran SIGN(a, b): |a| with the sign of b, 0 counting as positive.
double sign_of(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Change from q0 towards target, at most rate (per hour) over dts seconds.
double ramp(double q0, double target, double rate, double dts) {
    const double delta = target - q0;
    return q0 + sign_of(std::min(std::fabs(delta), rate * dts / 3600.0), delta);
}

// Seasonal state of a reservoir, read from and written back to its record.
struct ReservoirState {
    double fill = kNoFillTime;
    bool hold = false;
    bool newrow = false;
    int krow = 0;

    static ReservoirState load(series_type& bc) {
        namespace S = reservoir_slot;
        ReservoirState st;
        if (bc.coef(S::started) == 0.0) {
            st.store(bc);
            bc.coef(S::started) = 1.0;
            return st;
        }
        st.fill = bc.coef(S::fill);
        st.hold = bc.coef(S::hold) != 0.0;
        st.newrow = bc.coef(S::newrow) != 0.0;
        st.krow = static_cast<int>(bc.coef(S::krow));
        return st;
    }
    void store(series_type& bc) const {
        namespace S = reservoir_slot;
        bc.coef(S::fill) = fill;
        bc.coef(S::hold) = hold ? 1.0 : 0.0;
        bc.coef(S::newrow) = newrow ? 1.0 : 0.0;
        bc.coef(S::krow) = static_cast<double>(krow);
    }
};

}  // namespace

void controlled_outlet(double t, const series_type& dsbc, const series_type& dsbc2,
                       double z_ref, double b_ref, double& qb, double& d1) {
    // The maximum rating holds discharges against stages: read backwards.
    auto qmax = [&](double z) { return lookup(dsbc2.xtab, dsbc2.ytab, z, dsbc2.npts); };
    // The schedule is a series in time: a jump that opens it is taken from
    // its time on.
    const double scheduled = time_interp_at(col(dsbc.ytab), col(dsbc.xtab), t, dsbc.npts, 2);
    // Without a maximum rating nothing caps the schedule.
    if (dsbc2.npts < 1) {
        qb = scheduled;
        d1 = 0.0;
        return;
    }
    const double cap = qmax(z_ref);
    if (scheduled > cap) {
        qb = cap;
        d1 = b_ref > kMinTopWidth ? (qmax(z_ref + kDz) - qmax(z_ref - kDz)) / (2.0 * kDz * b_ref)
                                  : 1.0;
    } else {
        qb = scheduled;
        d1 = 0.0;
    }
}

void reservoir_rules(int doy, bool hold, double qin, double dts, const series_type& dsbc,
                     const series_type& dsbc2, double Lc, double zu, double Au, double Tu,
                     double qu, double& q, double& dq_dAu, double& dq_dAd, int idebug) {
    // Pool and release bands of the day.
    const double day = static_cast<double>(doy);
    const int nrule = dsbc.npts;
    const double zmin = lookup(dsbc.ytab, dsbc.xtab, day, nrule);
    const double zmax = lookup(dsbc.ytab2, dsbc.xtab, day, nrule);
    const double qmin = lookup(dsbc.ytab3, dsbc.xtab, day, nrule);
    const double qmax = lookup(dsbc.ytab4, dsbc.xtab, day, nrule);

    // Controlled (R1) and uncontrolled (R2) outlet discharge at a stage.
    auto r1 = [&](double z) { return lookup(dsbc2.ytab, dsbc2.xtab, z, dsbc2.npts); };
    auto r2 = [&](double z) { return lookup(dsbc2.ytab2, dsbc2.xtab, z, dsbc2.npts); };
    const double rc = r1(zu);
    const double ru = r2(zu);

    dq_dAu = Tu > kMinTopWidth
                 ? (r1(zu + kDz) - r1(zu - kDz) + r2(zu + kDz) - r2(zu - kDz)) / (2.0 * kDz * Tu)
                 : 1.0;
    dq_dAd = 0.0;

    double target;
    if (zu < zmin)
        target = qmin;
    else if (zu > zmax)
        target = qmax;
    else
        target = hold ? qmin : qin;
    target = std::max(std::min(target, qmax), qmin);

    // Ramp from the release in force, never below a flow area of 10 in the
    // reach within one step, never negative.
    double qn = ramp(q, target, dsbc.coef(reservoir_slot::rate), dts);
    qn = std::min(qn, (Au - kMinArea) * Lc / dts + qu);
    qn = std::max(0.0, qn);

    // The outlets pass at least R2 and at most R1 + R2; between the two the
    // release is set by the gates and does not follow the stage.  Without
    // an outlet rating the rules alone set the release.
    if (dsbc2.npts < 1)
        dq_dAu = 0.0;
    else if (qn > rc + ru)
        qn = rc + ru;
    else if (qn < ru)
        qn = ru;
    else
        dq_dAu = 0.0;
    q = qn;

    if (idebug > 0) units().write_list(2, "exit  reservoir_rules");
}

void reservoir_rules_original(int doy, double dts, const series_type& dsbc,
                              const series_type& dsbc2, double zu, double& q) {
    const double day = static_cast<double>(doy);
    const double zmax = lookup(dsbc.ytab2, dsbc.xtab, day, dsbc.npts);
    const double qmin = lookup(dsbc.ytab3, dsbc.xtab, day, dsbc.npts);
    const double qmax = lookup(dsbc.ytab4, dsbc.xtab, day, dsbc.npts);
    const double rc = lookup(dsbc2.ytab, dsbc2.xtab, zu, dsbc2.npts);
    const double ru = lookup(dsbc2.ytab2, dsbc2.xtab, zu, dsbc2.npts);

    double target = zu > zmax ? qmax : qmin;
    target = std::max(std::min(target, std::min(qmax, rc + ru)), ru);
    q = ramp(q, target, dsbc.coef(reservoir_slot::rate), dts);
}

void reservoircalculation(int jd0, double t, double dts, const series_type& usbc,
                          series_type& dsbc, const series_type& dsbc2,
                          const series_type& dsbc3, double Lc, double zu, double Au,
                          double Tu, double qu, double& q, double& dq_dAu, double& dq_dAd,
                          int idebug) {
    int month = 0, day = 0, year = 0, doy = 0;
    // The day of the step's start; a start that a sum of steps leaves just
    // short of midnight is taken as the midnight.
    caldat(jd0 + static_cast<int>(std::floor((t + time_slack) / 24.0)), month, day, year, doy);

    const double qin = lookup(usbc.ytab, usbc.xtab, t, usbc.npts);
    const double vs = dsbc.coef(reservoir_slot::vs);

    ReservoirState st = ReservoirState::load(dsbc);
    const bool pass_season = (month >= 7 && month <= 10) || (month == 11 && day <= 15);
    const bool hold_season = (month == 11 && day >= 16) || month == 12 || month <= 2;
    if (pass_season || hold_season) {
        st.fill = kNoFillTime;
        st.hold = hold_season;
        st.newrow = false;
    } else if (month == 3 && day == 1) {
        st.hold = false;
    } else {
        // Fill season, 2 March to 30 June.  A forecast row is reached once
        // its date has come; its volume then fixes the fill-start time.  A
        // step that a sum of steps starts just short of a date or of the
        // fill start counts as starting at it (the last row is reached only
        // after its date, which a start short of it never is).
        const double t_at = t + time_slack;
        const int nlast = dsbc3.npts;
        for (int k = st.krow + 1; k <= nlast; ++k) {
            const double date = dsbc3.xtab(k);
            if (date > t_at) break;
            const bool reached = k < nlast ? t_at < dsbc3.xtab(k + 1) : t > date;
            if (reached) {
                st.krow = k;
                st.newrow = true;
            }
        }
        if (st.newrow && t_at >= dsbc3.xtab(st.krow)) {
            st.fill = reservoirfilltime(jd0, dts, year, dsbc3.ytab3(st.krow), vs, usbc.xtab,
                                        usbc.ytab, usbc.npts, dsbc.xtab, dsbc.ytab3,
                                        dsbc.npts);
            st.newrow = false;
        }
        st.hold = st.hold || t_at >= st.fill;
    }
    st.store(dsbc);

    reservoir_rules(doy, st.hold, qin, dts, dsbc, dsbc2, Lc, zu, Au, Tu, qu, q, dq_dAu, dq_dAd,
                    idebug);
}

double reservoirfilltime(int jd0, double dts, int year, double VT, double Vs,
                         const FArray<double, 1>& usx, const FArray<double, 1>& usy, int usn,
                         const FArray<double, 1>& dsx, const FArray<double, 1>& dsy3, int dsn) {
    constexpr const char* tag = "reservoir_volume";

    // 1 March 00:00, 8 June 12:00 and 30 June 23:00 of the year, in hours
    // from the model start.
    const int jd_march = julday(3, 1, year);
    const double t1 = static_cast<double>(jd_march - jd0) * 24.0;
    const double t2 = static_cast<double>(julday(6, 8, year) - jd0) * 24.0 + 12.0;
    const double t3 = static_cast<double>(julday(6, 30, year) - jd0) * 24.0 + 23.0;
    const int doy1 = caldat(jd_march).day_of_year;

    // Steps of the season; a step longer than the season still gives one.
    const int n = std::max(1, static_cast<int>((t3 - t1 + 1.0) * 3600.0 / dts));
    const int m = std::clamp(static_cast<int>((t2 - t1 + 1.0) * 3600.0 / dts), 1, n);

    std::vector<double> tt_local, q_in, q_min;
    std::vector<double> VOL_IN, VOL_MIN, vol_left;
    try {
        tt_local.resize(n);
        q_in.resize(n);
        q_min.resize(n);
    } catch (const std::bad_alloc&) {
        err_sub(tag, " could not allocate memory for tt_local array", -1);
    }
    try {
        VOL_IN.resize(n);
        VOL_MIN.resize(n);
        vol_left.resize(n);
    } catch (const std::bad_alloc&) {
        err_sub(tag, " could not allocate memory for VOL_IN array", -1);
    }

    // Inflow and minimum release of every step, and their volumes.
    for (int i = 0; i < n; ++i) {
        const double ti = static_cast<double>(static_cast<float>(i)) * dts / 3600.0 + t1;
        tt_local[i] = ti;
        q_in[i] = bc_interp(col(usy), col(usx), ti, usn, 2);
        q_min[i] = bc_interp(col(dsy3), col(dsx), doy1 + (ti - t1) / 24.0, dsn, 2);
        VOL_IN[i] = q_in[i] * dts / kVolumeUnit;
        VOL_MIN[i] = q_min[i] * dts / kVolumeUnit;
    }
    // Inflow passed up to each step; minimum releases due from each step on.
    for (int i = 1; i < n; ++i) VOL_IN[i] += VOL_IN[i - 1];
    for (int i = n - 2; i >= 0; --i) VOL_MIN[i] += VOL_MIN[i + 1];

    double F = tt_local[m - 1];
    for (int i = 0; i < n; ++i) {
        vol_left[i] = VT - VOL_IN[i] - VOL_MIN[i];
        if (vol_left[i] <= Vs) {
            F = tt_local[i];
            break;
        }
    }
    return F;
}

}  // namespace zephra

// --- Relations with the flow solvers --------------------------------------------

namespace zephra {

namespace {

void controlled_outlet_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    controlled_outlet(c.t_e, c.rec, c.g.ds_bc2(c.r), c.z_ref, c.b_ref, row.qb, row.d1);
}

void reservoir_unsteady(const UnsteadyRowCall& c, UnsteadyRow& row) {
    const UnsteadyRowArgs& g = c.g;
    const int l = c.l;
    const hyd_prop& pl = g.xc_prop(l)(4);
    const double q0 = g.xc_prop(l + 1)(4).q;
    row.qb = q0;
    double du = 0.0, dd = 0.0;
    // The control length of the last section: the outlet slot shares it as
    // read, but the section interpolation leaves a moved outlet slot without
    // lengths.
    reservoircalculation(g.start_julday, g.tt, c.dts, g.us_bc(c.r), g.ds_bc(c.r), g.ds_bc2(c.r),
                         g.ds_bc3(c.r), g.geo.xc(l).cvlen_ch, pl.z, pl.area, pl.topw, pl.q, row.qb,
                         du, dd, g.geo.idebug);

    // An outlet cannot release water that is not there.  The last section
    // keeps at least a flow area of kMinArea, and at least the area at
    // which the water arriving passes it at critical depth: drawn lower,
    // it could not pass even its inflow, and the solution breaks down.
    // Continuity of the section, dA = R + a dQ_l + b (q - q0), with the
    // inflow of the start of the step (dQ_l = 0) gives the most the release
    // can be while the section keeps that area (its water counted as its
    // flowing and ineffective area, as continuity counts it while the banks
    // are dry or as long as the channel).  When the rules ask for more, the
    // row holds the section at that area instead, whatever flows in within
    // the step: the release takes what arrives and what the section holds
    // above the floor.  When even no release leaves less, nothing is
    // released.  (With theta 0 the release does not act within the step.)
    const double b = c.w.b(l);
    if (b < 0.0) {
        const double arriving = std::max(0.0, pl.q);
        const double floor_area =
            std::max(kMinArea, critical_flow_area(arriving, pl.topw, g.grav));
        const double held = pl.area + pl.area_dead;
        const double most = q0 + (held + c.w.R(l) - floor_area) / -b;
        if (row.qb >= most) {
            if (most <= 0.0) {
                row.qb = 0.0;
            } else {
                // The row, Q + dQ = qb + d1 dA + dq dQ, then reads
                // held + dA = floor_area.
                row.qb = q0 + (held - floor_area) / -b;
                row.d1 = -1.0 / b;
                row.dq = 1.0;
            }
        }
    }
}

}  // namespace

const ConditionRelations controlled_outlet_relations{
    .downstream_stage = fixed_flow_downstream_stage, .unsteady_row = controlled_outlet_unsteady};
const ConditionRelations reservoir_relations{.downstream_stage = fixed_flow_downstream_stage,
                                             .unsteady_row = reservoir_unsteady};

}  // namespace zephra
