// The continuity and momentum rows of the unsteady correction system
// against central differences of the residuals they linearise, on a small
// network of two rivers (the dense solve keeps the matrix it was given).
//
// Continuity of section k: the change of its area that continuity demands,
//   R_k = dt/L_k (theta (Q_k - Q_k+1) + (1 - theta) (Q^p_k - Q^p_k+1)) + storage,
// is linear in the discharges; a_k and b_k are its slopes.
// Momentum of the reach from section m = i - 1 to section i, centred method:
//   N_i = sigma (Q_i - Q^p_i) + theta S (F_i - F_m) - dt g Aavg (Sw - Sf),
//   S = sigma dt / L, F_k = Qbar_k^2 / A^w_k, Qbar_k the mean of the
//   time-weighted discharges of its faces, Sw = (z^w_m - z^w_i) / L,
//   Sf = Qw |Qw| / Ke^2, Ke = ((1 - w') K^w_i + (1 + w') K^w_m) / 2,
//   Aavg the time-weighted mean area of the two sections.
// Row i of the system is the derivative of N_i with respect to the
// corrections dQ_j, every area following them through continuity
// (A_k + a_k dQ_k + b_k dQ_k+1), and its right-hand side is -N_i less the
// slope of N_i along the area changes R.  The linearisation holds the
// Froude-number weights sigma and w' at their values of the start of the
// step, and so does N_i here.
//
// Each section is a flat bed of width W with the water above both of its
// points: area W (z - zb), top width W, wetted perimeter W at every stage,
// so z = zb + A / W and K = A (A / W)^(2/3) / n, and the slopes the rows use
// for dz/dA (1 / B) and dK/dA (5/3 K / A) are exact.  Reach and control
// lengths are the main channel's (one zone, no overbanks) and there are no
// local losses.
//
// Left as they are, because the rows approximate them on purpose: the flux
// derivatives of methods 3 and 4 (they hold the velocity, see
// test_momentum_flux.cpp) and, in those methods, the upwind-area terms of
// the neighbouring fluxes, which reach columns i - 2 and i + 2 but leave out
// their parts in columns i - 1 and i + 1; the slopes of sigma, w' and the
// flux weight with the Froude number; the local-loss slopes (one of the two
// area slopes has the wrong sign, both are scaled by theta although the
// loss takes the present areas, and the discharge slope has the wrong sign
// in reverse flow); 1 / B^w against ineffective areas and the bounded dK/dA of
// other section shapes; the reach length's and FL's dependence on the
// sub-section areas and conveyances.  The last section's flux is evaluated
// with its own discharge at both faces while its downstream-face slope goes
// to the outlet slot's column; that is exact where the outlet carries the
// last section's discharge, as here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hydraulics/unsteady_rows.hpp"
#include "model/run_scratch.hpp"
#include "unsteady_case.hpp"

namespace {

using namespace zephra;

// One section: bed, width, Manning n, initial water surface and discharge.
struct Sec {
    double zb, w, n, z, q;
};

// River 1 flows backwards: its water comes from the junction with river 2
// and leaves through its upstream end.  River 2 flows fast (Froude number
// squared about 0.3).  Discharges, depths, widths and roughness vary from
// section to section, so that every term of the rows counts.
const std::vector<Sec> kRiver1 = {
    {100.4, 40, 0.030, 102.00, -60.0}, {100.3, 45, 0.035, 102.04, -63.0},
    {100.1, 38, 0.028, 102.05, -58.5}, {100.0, 50, 0.032, 102.11, -66.0},
    {99.8, 42, 0.030, 102.12, -61.5},
};
const std::vector<Sec> kRiver2 = {
    {99.5, 40, 0.030, 101.00, 120.0}, {99.3, 44, 0.026, 100.90, 118.0},
    {98.9, 36, 0.034, 100.35, 125.0}, {98.6, 48, 0.030, 100.15, 121.0},
    {98.2, 42, 0.028, 99.70, 119.0},
};
constexpr double kReach = 500.0;

std::string river_text(const std::vector<Sec>& secs, double x0) {
    std::ostringstream t;
    t.precision(17);
    for (std::size_t k = 0; k < secs.size(); ++k) {
        const Sec& s = secs[k];
        const double x = x0 - kReach * static_cast<double>(k);
        t << "XIN S" << k << " " << s.z << " " << s.q << "\n"
          << "XST " << x << " 0.0 0.0 0.0 0 0 0.0\n"
          << "XSP 0 " << s.zb << " " << s.w << " " << s.zb << "\n"
          << "XRH 0 " << s.n << "\n"
          << "XOX 0 " << s.w << "\n"
          << "XFL 0.0 0.0\n"
          << "XSL 0.0 " << x << " " << s.w << " " << x << "\n";
    }
    return t.str();
}

std::string case_text() {
    return "YTT Momentum rows of two rivers\n"
           "YSL 2 0 0.0001 0.6 1.0 1 1 1\n"
           "YTM 1.0 0 0.0 0.0 1 2026 1 1 0.0\n"
           "YDT 0.0 0.02 1.0 1.0\n"
           "UFB 2\nU02 0.0 -60.0\nU02 100.0 -60.0\nDFB 0\nD00 2\nINF 0\nLNF 0\n" +
           river_text(kRiver1, 2000.0) +
           "UFB 0\nU00 1\nDFB 1\nD01 0.0 99.7\nD01 100.0 99.7\nINF 0\nLNF 0\n" +
           river_text(kRiver2, 2000.0) + "END\n";
}

class MomentumRows : public zephra_test::UnsteadyCase {
protected:
    // Takes one step from the table's state and keeps what the residuals
    // need: the state of the start of the step by slot (1-based), the
    // section shapes, the constants.
    void SetUp() override {
        UnsteadyCase::SetUp();
        load_text(case_text());
        const ModelState& s = state();
        ASSERT_EQ(s.nriv, 2);
        theta = s.theta;
        g = s.grav;
        dts = 3600.0 * dt;
        const int n = s.nxc;
        q0.assign(n + 1, 0.0);
        a0.assign(n + 1, 0.0);
        zb.assign(n + 1, 0.0);
        wd.assign(n + 1, 0.0);
        nm.assign(n + 1, 0.0);
        for (int r = 1; r <= 2; ++r) {
            const std::vector<Sec>& secs = r == 1 ? kRiver1 : kRiver2;
            ASSERT_EQ(s.nsta(r), static_cast<int>(secs.size()));
            for (int i = first(r); i <= last(r); ++i) {
                const Sec& sec = secs[static_cast<std::size_t>(i - first(r))];
                zb[i] = sec.zb;
                wd[i] = sec.w;
                nm[i] = sec.n;
                q0[i] = sec.q;
                a0[i] = sec.w * (sec.z - sec.zb);
                ASSERT_NEAR(prop(i)(4).area, a0[i], 1e-12 * a0[i]) << i;
                if (i < last(r)) {
                    ASSERT_NEAR(s.xc(i).len_ch, kReach, 1e-9) << i;
                }
            }
            q0[last(r) + 1] = q0[last(r)];
            ASSERT_EQ(q(last(r) + 1), q0[last(r) + 1]);
        }
        // Held at their start values by the linearisation.
        sigma.assign(n + 1, 0.0);
        wprime.assign(n + 1, 0.0);
        for (int r = 1; r <= 2; ++r) {
            for (int i = first(r) + 1; i <= last(r); ++i) {
                const double fr = std::min(1.0, std::max(froude2(i - 1, r), froude2(i, r)));
                sigma[i] = std::max(0.0, 1.0 - fr * fr);
                wprime[i] = (q0[i] < 0.0 ? -1.0 : 1.0) * fr;
            }
        }
        int status = 0;
        unsteady_flow_of_state(*this, tt, dt, status, 0);
    }

    // Rise of the water surface of section k from its start, at area a
    // (z = zb + a / W; kept apart from the elevations, whose size would
    // swamp the differences in round-off).
    double rise(int k, double a) const { return (a - a0[k]) / wd[k]; }
    double z0(int k) const { return zb[k] + a0[k] / wd[k]; }
    double k_of(int k, double a) const { return a * std::cbrt((a / wd[k]) * (a / wd[k])) / nm[k]; }
    double tw(double now, double start) const { return (1.0 - theta) * start + theta * now; }
    // Squared Froude number of section k at the start: top width, the larger
    // discharge of its two faces (its own at the river's last section).
    double froude2(int k, int r) const {
        const double qmx = std::max(std::abs(q0[k]), std::abs(q0[k == last(r) ? k : k + 1]));
        return wd[k] * qmx * qmx / (g * a0[k] * a0[k] * a0[k]);
    }
    double control_length(int k) const { return state().xc(k).cvlen_ch; }

    // Continuity of section k at the discharges q (areas at their start).
    double continuity(int k, const std::vector<double>& q) const {
        return dts / control_length(k) *
               (theta * (q[k] - q[k + 1]) + (1.0 - theta) * (q0[k] - q0[k + 1]));
    }

    // Momentum residual of the reach ending at section i.
    double momentum(int i, const std::vector<double>& q, const std::vector<double>& a) const {
        const int m = i - 1;
        const double L = kReach;
        const auto flux = [&](int k) {
            const double qbar = (tw(q[k], q0[k]) + tw(q[k + 1], q0[k + 1])) / 2.0;
            return qbar * qbar / tw(a[k], a0[k]);
        };
        const double fall0 = z0(m) - z0(i);
        const double sw = (fall0 + theta * (rise(m, a[m]) - rise(i, a[i]))) / L;
        const double qw = tw(q[i], q0[i]);
        const double ke = ((1.0 - wprime[i]) * tw(k_of(i, a[i]), k_of(i, a0[i])) +
                           (1.0 + wprime[i]) * tw(k_of(m, a[m]), k_of(m, a0[m]))) /
                          2.0;
        const double sf = qw * std::abs(qw) / (ke * ke);
        const double aavg = tw(a[i] + a[m], a0[i] + a0[m]) / 2.0;
        const double S = sigma[i] * dts / L;
        return sigma[i] * (q[i] - q0[i]) + theta * S * (flux(i) - flux(m)) -
               dts * g * aavg * (sw - sf);
    }

    // The areas after the corrections dq, through continuity (no R).
    std::vector<double> areas_after(const std::vector<double>& dq) const {
        std::vector<double> a = a0;
        for (int r = 1; r <= 2; ++r)
            for (int k = first(r); k <= last(r); ++k) {
                const double ak = theta * dts / control_length(k);
                a[k] += ak * dq[k] - ak * dq[k + 1];
            }
        return a;
    }

    // Central difference of f along one coordinate (or a direction) with
    // step h.
    static double central(const std::function<double(double)>& f, double h) {
        return (f(h) - f(-h)) / (2.0 * h);
    }

    double theta = 0.0, g = 0.0, dts = 0.0;
    std::vector<double> q0, a0, zb, wd, nm, sigma, wprime;
};

// Continuity: a_k and b_k are the slopes of R_k in Q_k and Q_k+1, and R_k
// at the start is the hand value.
TEST_F(MomentumRows, ContinuityCoefficientsAreTheSlopesOfItsResidual) {
    const UnsteadyWork& w = run_scratch().area<UnsteadyWork>();
    const double h = 1.0;  // R is linear in the discharges
    for (int r = 1; r <= 2; ++r) {
        for (int k = first(r); k <= last(r); ++k) {
            SCOPED_TRACE(k);
            const auto at = [&](int j) {
                return [&, j](double d) {
                    std::vector<double> q = q0;
                    q[j] += d;
                    return continuity(k, q);
                };
            };
            const double ak = central(at(k), h), bk = central(at(k + 1), h);
            EXPECT_NEAR(w.a(k), ak, 1e-14 * ak);
            EXPECT_NEAR(w.b(k), bk, 1e-14 * ak);
            EXPECT_NEAR(w.R(k), continuity(k, q0), 1e-12 * ak * std::abs(q0[k]));
        }
    }
}

// Momentum: every coefficient of every momentum row (columns i - 2 to
// i + 2) and its right-hand side, against central differences of N_i.
TEST_F(MomentumRows, CentredMomentumRowsAreTheSlopesOfTheirResidual) {
    auto& st = unsteady_flow_mod::storage();
    const UnsteadyWork& w = run_scratch().area<UnsteadyWork>();
    const int n = state().nxc;
    // The system's right-hand side, from the matrix and its solution.
    const auto rhs = [&](int i) {
        double sum = 0.0;
        for (int j = 1; j <= n; ++j) sum += st.qmat.value(i, j) * st.qrhs(j);
        return sum;
    };
    const std::vector<double> zero(static_cast<std::size_t>(n + 1), 0.0);
    // Changes of the start areas by the continuity residuals.
    std::vector<double> R = zero;
    for (int r = 1; r <= 2; ++r)
        for (int k = first(r); k <= last(r); ++k) R[k] = continuity(k, q0);

    // Step 2e-3 m3/s: the differences then agree with the coefficients to
    // about 1e-11 of the row's largest coefficient (round-off takes over
    // below 1e-3, the third derivatives above 1e-2), and the right-hand
    // sides to about 3e-12 of their size.
    const double h = 2e-3;
    for (int r = 1; r <= 2; ++r) {
        for (int i = first(r) + 1; i <= last(r); ++i) {
            SCOPED_TRACE(::testing::Message() << "row " << i);
            ASSERT_EQ(w.flag(i), 0);
            // Scale of the row: its largest coefficient.
            double scale = 0.0;
            const int j0 = std::max(first(r), i - 2), j1 = std::min(last(r) + 1, i + 2);
            for (int j = j0; j <= j1; ++j) scale = std::max(scale, std::abs(st.qmat.value(i, j)));
            for (int j = j0; j <= j1; ++j) {
                const double slope = central(
                    [&](double d) {
                        std::vector<double> dq = zero;
                        dq[j] = d;
                        std::vector<double> qq = q0;
                        qq[j] += d;
                        return momentum(i, qq, areas_after(dq));
                    },
                    h);
                const double got = st.qmat.value(i, j);
                EXPECT_NEAR(got, slope, 5e-11 * scale) << "column " << j;
            }
            const double along_r = central(
                [&](double e) {
                    std::vector<double> a = a0;
                    for (int k = 1; k <= n; ++k) a[k] += e * R[k];
                    return momentum(i, q0, a);
                },
                1e-3);
            const double want = -momentum(i, q0, a0) - along_r;
            EXPECT_NEAR(rhs(i), want, 2e-11 * std::abs(want)) << "right-hand side";
        }
    }
}

}  // namespace
