// One step of the implicit unsteady solver: continuity coefficients,
// momentum flux, the correction system and the updates.

#include "hydraulics/unsteady_flow.hpp"

#include "hydraulics/section_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <span>
#include <string>

#include "hydraulics/band.hpp"
#include "hydraulics/find_bottom.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/unsteady_drying.hpp"
#include "hydraulics/unsteady_rows.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace unsteady_flow_mod {
Storage& storage() { return run_scratch().area<Storage>(); }
}  // namespace unsteady_flow_mod

namespace {

constexpr const char* kTag = "unsteady_flow";
constexpr double kTiny = 1e-10;
// The advice of a run that breaks down once a river has run dry.
constexpr const char* kBaseFlow = "a base flow that keeps every river wet";

UnsteadyWork& work() { return run_scratch().area<UnsteadyWork>(); }

inline hyd_prop& whole(FArray<hyd_prop4, 1>& prop, int i) { return prop(i)(4); }

// Sizes the solver storage for nxc slots; a failure ends the run.
void size_storage(int nxc) {
    auto& [qmat, qrhs, qsol] = unsteady_flow_mod::storage();
    try {
        if (!qmat.allocated() || qmat.order() != nxc) {
            qmat.resize(nxc);
            qrhs.allocate(nxc);
            qsol.allocate(nxc);
        }
        work().reserve(nxc);
    } catch (const std::bad_alloc&) {
        err_sub(kTag, "ERROR allocating memory for arrays", -1);
    }
}

// The discharges and water surfaces that the sections give for the start
// of the run (q_init, z_init), where they give them; the outlet slot takes
// the last section's discharge.
void take_initial_values(const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& xc_prop,
                         const FArray<std::int32_t, 1>& locriv,
                         const FArray<std::int32_t, 1>& nsta, int nriv) {
    for (int r = 1; r <= nriv; ++r) {
        const int f = locriv(r), l = locriv(r) + nsta(r) - 1;
        const double z_last = whole(xc_prop, l).z;
        for (int i = f; i <= l; ++i) {
            hyd_prop& p = whole(xc_prop, i);
            const xc_type& x = xc(i);
            if ((x.z_init > p.zb && x.z_init > z_last) || x.q_init > kTiny) {
                p.q = x.q_init;
                p.z = x.z_init;
            }
        }
        whole(xc_prop, l + 1).q = whole(xc_prop, l).q;
    }
}

// The stages of one step, sharing the arguments of unsteady_flow, the
// geometry view and the solver storage.  Continuity coefficients, flux
// terms, momentum rows, solution and updates are separate stages; the rows
// of the conditions come from build_condition_rows() in between.
struct UnsteadyStep {
    const FArray<xc_type, 1>& xc;
    FArray<hyd_prop4, 1>& xc_prop;
    FArray<hyd_prop4, 1>& pxc_prop;
    const SectionGeometry& geo;
    UnsteadyWork& w;
    SparseMatrix& qmat;
    FArray<double, 1>& qrhs;
    FArray<double, 1>& qsol;
    const FArray<std::int32_t, 1>& locriv;
    const FArray<std::int32_t, 1>& nsta;
    const FArray<double, 2>& crosloc;
    int nxc;
    int nriv;
    int isolve;
    int maxit;
    double tt;
    double theta;
    double grav;
    double conv_tol;
    double manning_k;
    double dts;  // step, seconds
    double th1;  // 1 - theta
    double depth_limit;  // deeper than any river: 1000 m in the run's unit
    double speed_limit;  // faster than any river: 140 m/s in the run's unit
    double area_floor;   // the least area a speed is measured over: 0.01 m2
    double film_depth;   // a section shallower that drains has run dry: 0.1 m
    const FArray<std::int32_t, 1>& nkqf;
    const FArray<series_type, 1>& us_bc;
    const FArray<series_type, 1>& ds_bc;
    bool l_si_units;
    int& status;

    int first_of(int r) const { return locriv(r); }
    int last_of(int r) const { return locriv(r) + nsta(r) - 1; }
    double& Q(int i) const { return whole(xc_prop, i).q; }

    // Zeroes the system and the per-step work arrays.
    void clear_system() const;
    // What the rules for withdrawals and draining sections read and change.
    DrainingStep draining() const {
        return {.xc_prop = xc_prop,
                .xc = xc,
                .us_bc = us_bc,
                .ds_bc = ds_bc,
                .locriv = locriv,
                .nsta = nsta,
                .nriv = nriv,
                .a = w.a,
                .held = w.held,
                .dA = w.dA,
                .qlat = w.qlat,
                .dts = dts,
                .theta = theta,
                .grav = grav,
                .trickle = speed_limit * area_floor,
                .film_depth = film_depth,
                .tt = tt};
    }
    // Evaluates every section at its present state, copies the state into
    // pxc_prop and returns the tolerance of the summed corrections.
    double present_properties() const;
    // Continuity: dA_i = R_i + a_i dQ_i + b_i dQ_(i+1) of every section.
    void continuity() const;
    // Splits each section's discharge among its sub-sections by conveyance.
    void split_discharge() const;
    // Froude number, conveyance slope and momentum flux of every section.
    void momentum_flux() const;
    // The momentum row of every reach that is not a condition row.
    void momentum_rows() const;
    // Solves the system (band for one river, sparse LU for a network); a
    // system that cannot be solved ends the run.
    void solve() const;
    // Corrects the discharges and searches each section's water surface so
    // that its area matches continuity.
    // Returns the river end that drew on its drained end section beyond a
    // trickle (slot 0 for none).
    DrawnEnd update(double tol) const;
    // Dry reaches, the final status, the divergence check and the lateral
    // structure outflow.
    // drawn: what update() returned.
    void finish(DrawnEnd drawn) const;
    // Ends the run at slot i of river r: the withdrawals that fell short
    // and the water made in the steps kept first, then the failure (its
    // opening words, why, and the advice); where a withdrawal of r at or
    // above slot i fell short, the message names the nearest as the cause,
    // unless an end condition drew the water (end_drew): the message then
    // names that condition.
    [[noreturn]] void end_run(const std::string& failure, const char* why, const char* advice,
                              int r, int i, bool end_drew = false) const;
    // The river whose slots (its sections and its outlet) hold slot i.
    int river_of(int i) const;
    // Whether slot i is a section that holds no water (its outlet slot is
    // none).
    bool holds_no_water(int i) const;
    // The slot a system without a pivot is reported at: step, the step
    // that found none; row, the equation that stood there.
    int slot_without_pivot(int step, int row) const;
};

void UnsteadyStep::clear_system() const {
    // Clear the system (its pattern is kept).
    qmat.zero();
    qrhs.fill(0.0);
    qsol.fill(0.0);
    w.clear();
}

double UnsteadyStep::present_properties() const {
    // Properties at the present state; the outlet slot's water surface, the
    // tailwater of a weir at the river's end, is the last section's thalweg
    // (free overfall).
    double tol = kTiny;
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        double area = 0.0;
        for (int i = f; i <= l; ++i) {
            hyd_prop4 p = xc_prop(i);
            geo.evaluate(i, p);
            xc_prop(i) = p;
            area += p(4).area;
        }
        whole(xc_prop, l + 1).z = whole(xc_prop, l).zb;
        if (area > kTiny) tol += (nsta(r) - 1) * conv_tol / area;
    }
    for (int i = 1; i <= nxc; ++i) pxc_prop(i) = xc_prop(i);
    return tol;
}

void UnsteadyStep::continuity() const {
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f; i <= l; ++i) {
            const int j = i + 1;
            const hyd_prop4& p = xc_prop(i);
            const hyd_prop4& pp = pxc_prop(i);
            const xc_type& x = xc(i);
            const double L = control_length(x, p);
            w.a(i) = theta * dts / L;
            w.b(i) = -theta * dts / L;
            const double ls[3] = {x.cvlen_l, x.cvlen_r, x.cvlen_ch};
            double store = 0.0;
            for (int s = 1; s <= 3; ++s)
                store +=
                    (pp(s).area + pp(s).area_dead - p(s).area - p(s).area_dead) * (ls[s - 1] / L);
            w.R(i) = dts / L *
                         (theta * (Q(i) - Q(j)) +
                          th1 * (whole(pxc_prop, i).q - whole(pxc_prop, j).q) + p(4).qlatf) +
                     store;
        }
    }
}

void UnsteadyStep::split_discharge() const {
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int k = f; k <= l + 1; ++k) {
            const int u = std::max(k - 1, f), d = std::min(k, l);
            const double kk = whole(xc_prop, u).conv + whole(xc_prop, d).conv;
            hyd_prop4& pd = xc_prop(d);
            if (kk > kTiny) {
                for (int s = 1; s <= 3; ++s)
                    pd(s).q = pd(4).q * (xc_prop(u)(s).conv + pd(s).conv) / kk;
            } else {
                pd(3).q = pd(4).q;
                pd(1).q = pd(2).q = 0.0;
            }
        }
    }
}

void UnsteadyStep::momentum_flux() const {
    const double k_max = manning_k / static_cast<double>(0.01f);
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f; i <= l; ++i) {
            const int m = i == f ? i : i - 1;
            const hyd_prop& p = whole(xc_prop, i);
            const hyd_prop& pp = whole(pxc_prop, i);
            const bool wet = p.istat != -1;
            const double qj = i == l ? p.q : Q(i + 1);
            const double qpj = i == l ? p.q : whole(pxc_prop, i + 1).q;
            const double aj = i == l ? p.area : whole(xc_prop, i + 1).area;
            const double qwi = th1 * pp.q + theta * p.q;
            const double qwj = th1 * qpj + theta * qj;
            if (wet) {
                const double qmx = std::max(std::abs(qwi), std::abs(qwj));
                w.fr2(i) = p.topw * qmx * qmx / (grav * p.area * p.area * p.area);
                const double aw = th1 * pp.area + theta * p.area;
                const double kw = th1 * pp.conv + theta * p.conv;
                const double by_depth = k_max * std::cbrt(p.hdepth * p.hdepth);
                w.dK(i) = aw > kTiny ? std::min(5.0 / 3.0 * kw / aw, by_depth) : by_depth;
            } else {
                w.fr2(i) = 0.0;
                w.dK(i) = k_max * std::cbrt(0.01);
            }
            flux(isolve, p.q, qj, pp.q, qpj, p.area, pp.area, whole(xc_prop, m).area, aj, w.fr2(i),
                 theta, th1, p.beta, w.F(i), w.V(i), w.FQi(i), w.FQj(i), w.FAi(i), w.FAm(i),
                 w.FAj(i));
        }
    }
}

void UnsteadyStep::momentum_rows() const {
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f + 1; i <= l; ++i) {
            if (w.flag(i) != 0) continue;
            const int m = i - 1;
            const hyd_prop4& pi4 = xc_prop(i);
            const hyd_prop4& pm4 = xc_prop(m);
            const hyd_prop& pi = pi4(4);
            const hyd_prop& pm = pm4(4);
            const hyd_prop& ppi = whole(pxc_prop, i);
            const hyd_prop& ppm = whole(pxc_prop, m);
            const xc_type& xm = xc(m);
            const bool wet_i = pi.istat != -1;
            const bool wet_m = pm.istat != -1;
            const double lens[3] = {xm.len_l, xm.len_r, xm.len_ch};

            // Reach length, weighted by the sub-section areas.
            double L = xm.len_ch;
            if ((wet_i || wet_m) && pi.area + pm.area > 0.0) {
                double sum = 0.0;
                for (int s = 1; s <= 3; ++s) sum += (pi4(s).area + pm4(s).area) * lens[s - 1];
                L = sum / (pi.area + pm.area);
            }

            double Sw = (th1 * (ppm.z - ppi.z) + theta * (pm.z - pi.z)) / L;
            double Qw = th1 * ppi.q + theta * pi.q;
            const double kwi = th1 * ppi.conv + theta * pi.conv;
            const double kwm = th1 * ppm.conv + theta * pm.conv;

            // Friction conveyance, upwinded by the Froude number.
            double wp = 0.0, Ke;
            if (wet_i && wet_m) {
                const double sgn = ppi.q < 0.0 ? -1.0 : 1.0;
                wp = sgn * std::min(1.0, std::max(w.fr2(m), w.fr2(i)));
                Ke = ((1.0 - wp) * kwi + (1.0 + wp) * kwm) / 2.0;
            } else if (wet_m && Qw > 0.0) {
                Ke = kwm;
            } else if (wet_i && Qw < 0.0) {
                Ke = kwi;
            } else {
                Ke = 1.0;
                Qw = 0.0;
                Sw = 0.0;
            }
            if (Ke <= kTiny) {
                Ke = 1.0;
                Qw = 0.0;
            }
            const double Sf = Qw * std::abs(Qw) / (Ke * Ke);
            w.sf(i) = Sf;
            const double dSfdK = -2.0 * Sf / Ke;
            const double Aavg = (th1 * (ppi.area + ppm.area) + theta * (pi.area + pm.area)) / 2.0;

            // Local loss of a contraction or an expansion.
            const double Cl = (pm.area > pi.area && ppi.q >= 0.0) ? (xc(i).ccon + xm.ccon) / 2.0
                                                                  : (xc(i).cexp + xm.cexp) / 2.0;
            const double Sl =
                (wet_i && wet_m)
                    ? Cl * std::abs(1.0 / (pi.area * pi.area) - 1.0 / (pm.area * pm.area)) * Qw *
                          Qw / (2.0 * grav * L)
                    : 0.0;

            const double Rm = Sw - Sf - Sl;
            double dRdAm = 0.0, dRdAi = 0.0;
            if (wet_m) {
                const double bwm = th1 * ppm.topw + theta * pm.topw;
                dRdAm = (bwm > kTiny ? 1.0 / (bwm * L) : 0.0) - w.dK(m) / 2.0 * (1.0 + wp) * dSfdK +
                        Cl * Qw * Qw / (grav * L * pm.area * pm.area * pm.area);
            }
            if (wet_i) {
                const double bwi = th1 * ppi.topw + theta * pi.topw;
                dRdAi = (bwi > kTiny ? -1.0 / (bwi * L) : 0.0) -
                        w.dK(i) / 2.0 * (1.0 - wp) * dSfdK +
                        Cl * Qw * Qw / (grav * L * pi.area * pi.area * pi.area);
            }

            // Inertia, damped towards critical flow by the centred method.
            double sigma = 1.0;
            if (isolve == 2) {
                const double fr = std::min(1.0, std::max(w.fr2(i), w.fr2(m)));
                sigma = std::max(0.0, 1.0 - fr * fr);
            }
            const double S = sigma * dts / L;

            double FL = 1.0;
            if (wet_i && wet_m) {
                double sum = 0.0;
                for (int s = 1; s <= 3; ++s) sum += (pi4(s).conv + pm4(s).conv) * lens[s - 1];
                FL = sum / ((pi.conv + pm.conv) * L);
            }

            // Flux derivatives: m's with respect to A_i and A_m, i's with
            // respect to A_i and A_m.
            const double Fm_Ai = w.FAj(m), Fm_Am = w.FAi(m);
            const double Fi_Ai = w.FAi(i), Fi_Am = w.FAm(i);
            const double gdt = dts * grav;

            double rhs =
                theta *
                    (S * (w.F(m) - w.F(i) + (Fm_Ai - Fi_Ai) * w.R(i) + (Fm_Am - Fi_Am) * w.R(m)) +
                     gdt * Aavg * (dRdAm * w.R(m) + dRdAi * w.R(i))) +
                gdt * (Aavg + theta * (w.R(i) + w.R(m)) / 2.0) * Rm + sigma * FL * (ppi.q - pi.q);
            if (i >= f + 2) rhs += theta * S * w.FAm(m) * w.R(i - 2);
            if (i <= l - 2) rhs -= theta * S * w.FAj(i) * w.R(i + 1);
            qrhs(i) = rhs;

            if (theta > 0.5) {
                const double sQ = Qw < 0.0 ? -1.0 : 1.0;
                const bool no_flow = std::abs(Qw) <= kTiny;
                const double sl_q = no_flow ? 0.0 : Sl / Qw;
                const double inertia = no_flow ? sigma : sigma * FL * pi.q / Qw;
                if (i >= f + 2) qmat(i, i - 2) = -theta * S * w.FAm(m) * w.a(i - 2);
                qmat(i, i - 1) = theta * (S * ((Fi_Am - Fm_Am) * w.a(m) - w.FQi(m)) -
                                          gdt * w.a(m) * (Rm / 2.0 + Aavg * dRdAm));
                qmat(i, i) = theta * (S * ((Fi_Ai - Fm_Ai) * w.a(i) + w.FQi(i) - w.FQj(m) +
                                           (Fi_Am - Fm_Am) * w.b(m)) -
                                      gdt * (Rm * (w.a(i) + w.b(m)) / 2.0 +
                                             Aavg * (dRdAm * w.b(m) + dRdAi * w.a(i) -
                                                     2.0 * sQ * (Qw / (Ke * Ke) + sl_q)))) +
                             inertia;
                qmat(i, i + 1) = theta * (S * ((Fi_Ai - Fm_Ai) * w.b(i) + w.FQj(i)) -
                                          gdt * w.b(i) * (Rm / 2.0 + Aavg * dRdAi));
                if (i <= l - 2) qmat(i, i + 2) = theta * S * w.FAj(i) * w.b(i + 1);
            }
        }
    }
}

void UnsteadyStep::solve() const {
    // A system left unsolved would freeze the flow while the run went on as
    // if it had moved: it ends the run, naming the section that holds no
    // water to carry its flow where the pivot was lost (slot_without_pivot).
    // (The text is built only on failure: a step allocates nothing.)
    const char* const no_pivot =
        " (no pivot at a cross section that holds no water to carry its flow)";
    const char* const no_pivot_advice =
        "a start with water where the river flows, or a shorter time step, may help";
    if (theta > 0.5) {
        if (nriv == 1) {
            // The band of the system, solved in place; elements outside it
            // (a river joined to itself) are not part of the band system.
            const int n = nsta(1) + 1;
            int st = 0, lost = 0, row = 0;
            band_solve(qmat.band(), 2, 2, w.al, w.indx, qrhs, nxc, n, tt, st, &lost, &row);
            if (st != 0)
                end_run("the flow system could not be solved", no_pivot, no_pivot_advice, 1,
                        slot_without_pivot(lost, row));
        } else {
            for (int i = 1; i <= nxc; ++i) qsol(i) = Q(i);
            int st = 0, lost = 0, row = 0;
            w.lu.solve(qmat, qrhs, qsol, nxc, st, &lost, &row);
            if (st == 2) {
                const int at = slot_without_pivot(lost, row);
                end_run("the flow system could not be solved", no_pivot, no_pivot_advice,
                        river_of(at), at);
            }
            if (st != 0)
                err_sub(kTag,
                        "the flow system could not be solved (the storage its factors need "
                        "could not be had), tt, slots =",
                        -1, 2, tt, nxc);
        }
    }
}

namespace {

// The water a section holds, per unit of its control length: each part's
// area (flowing and ineffective) times the part's own control length, so
// that a bank longer than the channel stores what its length holds; the
// whole area when the lengths agree (to the rounding of lengths summed from
// different distances).  Its width likewise.
struct HeldWater {
    bool one_length;
    double weight[3] = {1.0, 1.0, 1.0};

    HeldWater(const xc_type& x, const hyd_prop4& start) {
        const auto same = [&](double len) {
            return std::abs(len - x.cvlen_ch) <= 1e-9 * std::abs(x.cvlen_ch);
        };
        one_length = same(x.cvlen_l) && same(x.cvlen_r);
        if (!one_length) {
            const double L = control_length(x, start);
            weight[0] = x.cvlen_l / L;
            weight[1] = x.cvlen_r / L;
            weight[2] = x.cvlen_ch / L;
        }
    }
    double area(const hyd_prop4& h) const {
        if (one_length) return h(4).area + h(4).area_dead;
        double v = 0.0;
        for (int s = 1; s <= 3; ++s) v += weight[s - 1] * (h(s).area + h(s).area_dead);
        return v;
    }
    double width(const hyd_prop4& h) const {
        if (one_length) return h(4).topw + h(4).topw_dead;
        double v = 0.0;
        for (int s = 1; s <= 3; ++s) v += weight[s - 1] * (h(s).topw + h(s).topw_dead);
        return v;
    }
};

}  // namespace

DrawnEnd UnsteadyStep::update(double tol) const {
    double sum_dq = 0.0;
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f; i <= l + 1; ++i) {
            Q(i) += qrhs(i);
            sum_dq += std::abs(qrhs(i));
        }
    }
    // The change of every section's water that continuity asks, then the
    // rules for the control volumes it would empty beyond their last drop.
    for (int r = 1; r <= nriv; ++r)
        for (int i = first_of(r); i <= last_of(r); ++i) {
            w.held(i) = HeldWater(xc(i), pxc_prop(i)).area(xc_prop(i));
            w.dA(i) = w.a(i) * qrhs(i) + w.b(i) * qrhs(i + 1) + w.R(i);
        }
    const DrawnEnd drawn = drain_control_volumes(draining());

    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f; i <= l; ++i) {
            hyd_prop4 p = xc_prop(i);
            const xc_type& x = xc(i);
            const HeldWater held(x, pxc_prop(i));
            double dA = w.dA(i);
            const double wet_area = w.held(i);
            double target = wet_area + dA;
            if (target < kEmptyArea) {
                target = 0.0;
                dA = -wet_area;
            }
            p(4).q = (Q(i) + Q(i + 1)) / 2.0;
            const double bank_width = std::abs(crosloc(std::max(x.rob_point, 1), i) -
                                               crosloc(std::max(x.lob_point, 1), i));
            double width = 0.0;
            bool converged = false;
            for (int it = 1; it <= maxit; ++it) {
                double wc = held.width(p);
                if (wc < kTiny) wc = bank_width > kTiny ? bank_width : 1.0;
                width = it == 1 ? wc : (wc + width) / 2.0;
                const double rem = it == 1 ? dA : target - held.area(p);
                p(4).z = std::max(p(4).zb, p(4).z) + rem / width;
                geo.evaluate(i, p);
                if (it > 1 && (p(4).istat == -1 || p(4).area < kEmptyArea)) status = 0;
                if (std::abs(rem) < width * conv_tol || std::abs(rem) < kEmptyArea) {
                    converged = true;
                    break;
                }
            }
            if (!converged)
                err_sub(kTag, "could not update water surface, tt, xc =", 0, 2, tt, i);
            p(4).q = Q(i);
            xc_prop(i) = p;
        }
        hyd_prop& outlet = whole(xc_prop, l + 1);
        outlet.area = whole(xc_prop, l).area;
        outlet.area_dead = whole(xc_prop, l).area_dead;
        outlet.z = whole(xc_prop, l).zb;
    }
    if (tol > sum_dq) status = 0;
    return drawn;
}

void UnsteadyStep::finish(DrawnEnd drawn) const {
    // Between two dry sections nothing flows.
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int k = f; k <= l - 2; ++k)
            if (whole(xc_prop, k).istat == -1 && whole(xc_prop, k + 1).istat == -1) Q(k + 1) = 0.0;
    }
    if (status != 0) status = 1;

    // A solution that blew up (as a rule, a time step far too long for the
    // reach) is not carried on into the results: neither one that is no
    // longer finite nor one that stands deeper or flows faster than any
    // river can.  The water that passes a section (what enters at one face
    // and leaves at the other in the same direction) must find a flow area
    // there; water that only enters, at a wetting front, need not.  Its
    // speed is measured over at least 0.01 m2: a trickle through a section
    // that has drained (up to 1.4 m3/s, as a rating's least row draws from
    // a dry outlet) is what a dry reach does, not a broken solution.
    // A withdrawal that the river could not meet, often what drained it,
    // is reported before the run ends.
    // Where a withdrawal of the river fell short, the message names it as
    // the cause, unless an end condition drew the water.
    const char* const shorter_step = "a shorter time step may help";
    auto diverged = [&](const char* why, const char* advice, int r, int i,
                        bool end_drew = false) {
        end_run("the solution diverged", why, advice, r, i, end_drew);
    };
    // A river's end cannot let out water its last section does not hold:
    // beyond a trickle (the speed bound over the least area), the
    // solution has broken down where the river ran dry.
    if (drawn.slot > 0 && !drawn.upstream)
        diverged(" (the outlet of a river that has drained let out more water than its last "
                 "cross section held, faster than 140 m/s)",
                 shorter_step, river_of(drawn.slot), drawn.slot, true);
    if (drawn.slot > 0)
        diverged(" (the upstream condition of a river that has drained drew more water out "
                 "through its first cross section than that section held, faster than 140 "
                 "m/s)",
                 shorter_step, river_of(drawn.slot), drawn.slot, true);
    for (int r = 1; r <= nriv; ++r) {
        const int f = first_of(r), l = last_of(r);
        for (int i = f; i <= l; ++i) {
            const hyd_prop& p = whole(xc_prop, i);
            if (!std::isfinite(Q(i)) || !std::isfinite(p.z))
                diverged(" (discharge or water surface not finite)", shorter_step, r, i);
            if (p.z - p.zb > depth_limit)
                diverged(" (a water surface more than 1000 m above its section's bed)",
                         shorter_step, r, i);
            const double passing = passing_discharge(Q(i), Q(i + 1));
            if (passing > kTiny && passing > speed_limit * std::max(p.area, area_floor))
                diverged(" (water passing a cross section faster than "
                         "140 m/s, or with no flow area)",
                         shorter_step, r, i);
        }
    }
    keep_water_made();
    for (int i = 1; i <= nxc; ++i) whole(xc_prop, i).qlatf += w.qlat_struct(i);
}

void UnsteadyStep::end_run(const std::string& failure, const char* why, const char* advice,
                           int r, int i, bool end_drew) const {
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    // The remedy of a tenth of the step, in hours.
    const std::string step = "a time step of " + number(dts / 3600.0 / 10.0) + " h";
    const double dry_since = river_ran_dry_since(r);
    // What the run owes, of the steps it kept (the results hold no more).
    report_withdrawals_not_met(nkqf, nriv, l_si_units);
    report_water_made(xc, locriv, nriv, l_si_units);
    // The withdrawals of the river that fell short where it broke down, at
    // or above the section or within the reach a withdrawal below draws
    // from, are named with when each first fell short and whether the river
    // brought it less or more than it asks; where none did, one taking near
    // the section, in a river that has not run dry.  Never in place of an
    // end condition that drew the water.  The breakdown keeps its own words.
    // Then the remedies, in the order of how often they ran in the trials:
    // a tenth of the step (which ran in every one), and spreading the
    // nearest withdrawal where it takes at one section.
    ShortWithdrawal short_ones[3];
    const int n_short =
        end_drew ? 0 : withdrawals_fell_short(r, i, dts / 3600.0, dry_since, short_ones);
    int near = 0, near_sections = 0;
    if (!end_drew && n_short == 0 && dry_since < 0.0)
        near = withdrawal_taking_near(r, i, near_sections);
    if (n_short > 0 || near > 0) {
        const std::string river = " of river " + std::to_string(r);
        std::string facts;
        if (n_short > 0) {
            facts = " after withdrawals fell short (";
            const int listed = std::min(n_short, 3);
            for (int m = 0; m < listed; ++m) {
                const ShortWithdrawal& w = short_ones[m];
                facts += (m > 0 ? "; lateral inflow " : "lateral inflow ") + std::to_string(w.k) +
                         river + " from " + number(w.first) + " h on, the river bringing it " +
                         (w.why == WithdrawalShortfall::river_short ? "less" : "more") +
                         " than it asks";
            }
            if (n_short > listed)
                facts += "; and " + std::to_string(n_short - listed) + " more of the river";
            facts += ")";
        } else {
            facts = " while the withdrawal of lateral inflow " + std::to_string(near) + river +
                    " took all it asks";
        }
        const int k = n_short > 0 ? short_ones[0].k : near;
        const int sections = n_short > 0 ? short_ones[0].sections : near_sections;
        std::string remedies = step;
        if (sections == 1)
            remedies += ", or spreading lateral inflow " + std::to_string(k) + river +
                        " over the reach it draws from (LFL),";
        err_sub(kTag, failure + why + facts + "; " + remedies + " may help, tt, xc =", -1, 2, tt,
                i);
    }
    // Where a section of the river ran dry before, say where and when:
    // the breakdown most often follows it.
    int slot = 0;
    double when = 0.0;
    if (failure == "the solution diverged" && last_drained(first_of(r), last_of(r), i, slot, when))
        err_sub(kTag,
                "river " + std::to_string(r) +
                    " ran dry at a cross section before the solution diverged (continuity asked "
                    "it for more water than it held); last time (h) and xc =",
                0, 2, when, slot);
    // Once a river of the network has run dry: where the river was drawn
    // out through its ends, a base flow that keeps the rivers wet helped in
    // every case tried and no shorter step did; where water still entered
    // the river at its head, a tenth of the step ran more often than a base
    // flow was needed; where none did (a pool at rest, an inflow stopped),
    // the base flow ran in every case, the tenth of the step in some.
    std::string given = advice;
    if (a_river_ran_dry()) {
        const double head = Q(first_of(r));
        if (end_drew || head < 0.0)
            given = std::string(kBaseFlow) + " may help";
        else if (head > 0.0)
            given = step + ", or " + kBaseFlow + ", may help";
        else
            given = std::string(kBaseFlow) + ", or " + step + ", may help";
    }
    err_sub(kTag, failure + why + "; " + given + ", tt, xc =", -1, 2, tt, i);
    terminate_run(1);  // not reached: a report of severity -1 ends the run
}

int UnsteadyStep::river_of(int i) const {
    for (int r = 1; r <= nriv; ++r)
        if (i >= first_of(r) && i <= last_of(r) + 1) return r;
    return 1;
}

bool UnsteadyStep::holds_no_water(int i) const {
    if (i < 1 || i > last_of(river_of(i))) return false;
    const hyd_prop& p = whole(xc_prop, i);
    return p.istat == -1 || p.area < kEmptyArea;
}

int UnsteadyStep::slot_without_pivot(int step, int row) const {
    // The step names the unknown whose column lost its pivot: where that is
    // a section that holds no water, it is the one to name.
    if (holds_no_water(step)) return step;
    // Otherwise, as a rule, an equation that repeats others lost it (the
    // two momentum rows beside a pool between drained sections say the
    // same), and the row exchanges carried it down to the step, as far as
    // the last slot of the system.  The drained section of its river
    // nearest to its slot is named, the upper one on ties (the momentum row
    // of slot i is that of the reach from section i - 1 to i); the step
    // where its river has none.
    const int r = river_of(row);
    const int f = first_of(r), l = last_of(r);
    for (int d = 0; d <= l + 1 - f; ++d) {
        if (row - d >= f && holds_no_water(row - d)) return row - d;
        if (d > 0 && row + d <= l && holds_no_water(row + d)) return row + d;
    }
    return step;
}

}  // namespace

void flux(int isolve, double qi, double qj, double qpi, double qpj, double ai, double api,
          double am, double aj, double fr2i, double theta, double theta1, double beta, double& f,
          double& v, double& f_qi, double& f_qj, double& f_ai, double& f_am, double& f_aj) {
    f = v = f_qi = f_qj = f_ai = f_am = f_aj = 0.0;
    const double awi = theta1 * api + theta * ai;
    if (awi < kTiny) return;
    const double qwi = theta1 * qpi + theta * qi;
    const double qwj = theta1 * qpj + theta * qj;
    const double qbar = (qwi + qwj) / 2.0;
    const double w = std::min(1.0, fr2i);
    switch (isolve) {
        case 2:  // centred
            v = qbar / awi;
            f = beta * v * qbar;
            f_qi = f_qj = theta * beta * v;
            f_ai = -theta * beta * v * v;
            break;
        case 3: {  // upwind-diffused
            const double den = (1.0 - w) * awi + w * (qbar > 0.0 ? am : aj);
            v = den > kTiny ? qbar / den : 0.0;
            f = beta * v * qbar - w * std::abs(v) * (qwj - qwi);
            f_qi = theta * beta * (v / 2.0 + w * std::abs(v));
            f_qj = theta * beta * (v / 2.0 - w * std::abs(v));
            f_ai = -theta * beta * v * v;
            if (qbar > 0.0)
                f_am = -theta * beta * w * v * v;
            else
                f_aj = -theta * beta * w * v * v;
            break;
        }
        case 4: {  // upwind-weighted
            const bool down = qi + qj > 0.0;
            const double qe = down ? ((1.0 + w) * qwi + (1.0 - w) * qwj) / 2.0
                                   : ((1.0 + w) * qwj + (1.0 - w) * qwi) / 2.0;
            const double den = (1.0 - w) * awi + w * (down ? am : aj);
            v = den > kTiny ? qe / den : 0.0;
            f = beta * qe * v;
            if (down) {
                f_qi = theta * beta * (1.0 + w) * v / 2.0;
                f_qj = theta * beta * (1.0 - w) * v / 2.0;
                f_am = -theta * beta * w * v * v;
            } else {
                f_qi = theta * beta * (1.0 - w) * v / 2.0;
                f_qj = theta * beta * (1.0 + w) * v / 2.0;
                f_aj = -theta * beta * w * v * v;
            }
            f_ai = -theta * beta * (1.0 - w) * v * v;
            break;
        }
        default:
            v = 0.0;
            err_sub(kTag, "no such flow solver", -1);
            break;
    }
}

void unsteady_flow(const FArray<double, 1>& /*sedmom_1*/, const FArray<double, 1>& /*sedmom_2*/,
                   const FArray<xc_type, 1>& xc, FArray<hyd_prop4, 1>& xc_prop,
                   FArray<hyd_prop4, 1>& pxc_prop, int /*istep*/, double tt, int start_julday,
                   double /*ytm_r3*/, double theta, double dt, int isolve,
                   const FArray<double, 2>& crosloc, const FArray<double, 2>& bottom,
                   const FArray<double, 2>& rr, FArray<double, 3>& wpm, FArray<point_flag, 2>& dead,
                   FArray<point_flag, 2>& pdead, FArray<point_flag, 2>& dry,
                   FArray<point_flag, 2>& block, FArray<point_flag, 2>& fixed_e,
                   FArray<point_flag, 2>& fixed_d, const FArray<double, 1>& crosmin,
                   const FArray<double, 1>& crosmax, const FArray<double, 1>& crosmin2,
                   const FArray<double, 1>& crosmax2, const FArray<double, 1>& botmin,
                   const FArray<double, 1>& botmax, const FArray<series_type, 1>& us_bc,
                   FArray<series_type, 1>& ds_bc, const FArray<series_type, 1>& ds_bc2,
                   const FArray<series_type, 1>& ds_bc3, FArray<series_type, 1>& in_bc,
                   const FArray<std::int32_t, 1>& xc_id, const FArray<double, 3>& st3,
                   const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
                   const FArray<std::int32_t, 1>& nkqf, const FArray<double, 2>& x1qf,
                   const FArray<double, 2>& x2qf, const FArray<std::int32_t, 1>& locriv, int nxc,
                   int maxnts, int /*maxpts*/, int nibc_total, int /*maxarea*/, int nriv,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                   double grav, double conv_tol, int floodplain_option, int& status, int idebug,
                   double manning_k, int maxit, bool l_si_units) {
    auto& [qmat, qrhs, qsol] = unsteady_flow_mod::storage();

    if (idebug > 0) units().write_list(2, "entry unsteady_flow");

    const SectionGeometry geo{.xc = xc,
                              .crosloc = crosloc,
                              .bottom = bottom,
                              .rr = rr,
                              .wpm = wpm,
                              .dead = dead,
                              .pdead = pdead,
                              .dry = dry,
                              .block = block,
                              .fixed_e = fixed_e,
                              .fixed_d = fixed_d,
                              .crosmin = crosmin,
                              .crosmax = crosmax,
                              .crosmin2 = crosmin2,
                              .crosmax2 = crosmax2,
                              .botmin = botmin,
                              .botmax = botmax,
                              .npt = npt,
                              .floodplain_option = floodplain_option,
                              .manning_k = manning_k,
                              .maxit = maxit,
                              .idebug = idebug};
    // First call: storage, then the initial discharges and water surfaces
    // that the sections give.
    if (!qmat.allocated() || qmat.order() != nxc) {
        size_storage(nxc);
        take_initial_values(xc, xc_prop, locriv, nsta, nriv);
    }
    UnsteadyWork& w = work();
    w.reserve(nxc);

    // Start of the step.
    status = 0;
    const double dts = 3600.0 * dt;
    const double th1 = 1.0 - theta;

    // Lateral inflow at the start of the step.
    for (int i = 1; i <= nxc; ++i) w.xloc(i) = xc(i).xt;
    lateralf(tt, idebug, nriv, st3, t3, nqf, nkqf,
             std::span<const double>(w.xloc.data(), static_cast<std::size_t>(nxc)), x1qf, x2qf,
             std::span<double>(w.qlat.data(), static_cast<std::size_t>(nxc)), locriv, nsta, maxnts,
             nibc_total, nxc, isolve);
    for (int i = 1; i <= nxc; ++i) whole(xc_prop, i).qlatf = w.qlat(i);

    const UnsteadyStep step{.xc = xc,
                            .xc_prop = xc_prop,
                            .pxc_prop = pxc_prop,
                            .geo = geo,
                            .w = w,
                            .qmat = qmat,
                            .qrhs = qrhs,
                            .qsol = qsol,
                            .locriv = locriv,
                            .nsta = nsta,
                            .crosloc = crosloc,
                            .nxc = nxc,
                            .nriv = nriv,
                            .isolve = isolve,
                            .maxit = maxit,
                            .tt = tt,
                            .theta = theta,
                            .grav = grav,
                            .conv_tol = conv_tol,
                            .manning_k = manning_k,
                            .dts = dts,
                            .th1 = th1,
                            .depth_limit = run_length(1000.0, l_si_units),
                            .speed_limit = speed_bound(l_si_units),
                            .area_floor = speed_area_floor(l_si_units),
                            .film_depth = run_length(0.1, l_si_units),
                            .nkqf = nkqf,
                            .us_bc = us_bc,
                            .ds_bc = ds_bc,
                            .l_si_units = l_si_units,
                            .status = status};
    step.clear_system();
    const double tol = step.present_properties();
    limit_withdrawals(step.draining());
    step.continuity();
    step.split_discharge();
    step.momentum_flux();

    // Rows of conditions, junctions and structures.
    const UnsteadyRowArgs rows{.geo = geo,
                               .xc_prop = xc_prop,
                               .us_bc = us_bc,
                               .ds_bc = ds_bc,
                               .ds_bc2 = ds_bc2,
                               .ds_bc3 = ds_bc3,
                               .in_bc = in_bc,
                               .xc_id = xc_id,
                               .locriv = locriv,
                               .nsta = nsta,
                               .qmat = qmat,
                               .qrhs = qrhs,
                               .nriv = nriv,
                               .tt = tt,
                               .dt = dt,
                               .start_julday = start_julday,
                               .isolve = isolve,
                               .grav = grav,
                               .conv_tol = conv_tol,
                               .l_si_units = l_si_units};
    build_condition_rows(rows, w, status);

    step.momentum_rows();
    step.solve();
    step.finish(step.update(tol));

    if (idebug > 0) units().write_list(2, "exit  unsteady_flow");
}

void unsteady_flow_of_state(const FArray<double, 1>& sedmom_1, const FArray<double, 1>& sedmom_2,
                            FArray<hyd_prop4, 1>& xc_prop, FArray<hyd_prop4, 1>& pxc_prop,
                            int istep, double tt, double dt, int& status, int idebug, int maxit) {
    ModelState& s = state();
    unsteady_flow(sedmom_1, sedmom_2, s.xc, xc_prop, pxc_prop, istep, tt, s.start_julday,
                  s.ytm_r3, s.theta, dt, s.isolve, s.crosloc, s.bottom, s.rr, s.wpm, s.dead,
                  s.pdead, s.dry, s.block, s.fixed_e, s.fixed_d, s.crosmin, s.crosmax, s.crosmin2,
                  s.crosmax2, s.botmin, s.botmax, s.us_bc, s.ds_bc, s.ds_bc2, s.ds_bc3, s.in_bc,
                  s.xc_id, s.st3, s.t3, s.nqf, s.nkqf, s.x1qf, s.x2qf, s.locriv, s.nxc, s.maxnts,
                  s.maxpts, s.nibc_total, s.maxarea, s.nriv, s.nsta, s.npt, s.grav, s.conv_tol,
                  s.floodplain_option, status, idebug, s.manning_k, maxit, s.l_si_units);
}

}  // namespace zephra
