// Transport capacity: the keyword table in both unit systems, published
// forms of the equations, the grain-shear partition, the concentration
// limit, the refusals and the guarded degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/run_scratch.hpp"
#include "common/run_files.hpp"
#include "transport/transport_capacity.hpp"
#include "transport/transport_equations.hpp"

namespace {

using namespace zephra;

constexpr double kFt = 3.280839895;  // feet per metre

// One tube and its bed, in SI units; english() converts it.
struct Tube {
    std::vector<double> frac, dru, drl, d, w, eta, rv, prev;
    double R = 1.0, V = 1.0, A = 20.0, B = 20.0, S = 0.001, nu = 1e-6;
    std::vector<double> coef{0.0, 0.0, 1.0, 0, 0, 0, 0, 0, 0, 0};
    double Q() const { return V * A; }
};

// Settling velocity of a grain of diameter d (m) in water of viscosity nu,
// by Cheng's formula: an input of the capacities that does not come from
// the code under test.
double cheng_ws(double d, double nu) {
    const double dstar = d * std::cbrt(1.65 * 9.81 / (nu * nu));
    return nu / d * std::pow(std::sqrt(25.0 + 1.2 * dstar * dstar) - 5.0, 1.5);
}

// A bed of the class limits given (mm), fractions given.
Tube bed(std::vector<double> lower_mm, std::vector<double> upper_mm, std::vector<double> frac) {
    Tube t;
    t.frac = frac;
    t.drl = lower_mm;
    t.dru = upper_mm;
    for (std::size_t k = 0; k < frac.size(); ++k) {
        const double d = std::sqrt(lower_mm[k] * upper_mm[k]) * 0.001;
        t.d.push_back(d);
        t.w.push_back(cheng_ws(d, t.nu));
        t.eta.push_back(0.6);
        t.rv.push_back(0.8);
        t.prev.push_back(0.0005);
    }
    return t;
}

Tube sand_bed() {
    Tube t = bed({0.125, 0.25, 0.5}, {0.25, 0.5, 1.0}, {0.3, 0.5, 0.2});
    t.R = 2.0, t.V = 1.2, t.A = 100.0, t.B = 50.0, t.S = 0.0004;
    return t;
}
Tube gravel_bed() {
    Tube t = bed({4.0, 16.0, 32.0}, {16.0, 32.0, 64.0}, {0.2, 0.5, 0.3});
    t.R = 1.5, t.V = 2.5, t.A = 45.0, t.B = 30.0, t.S = 0.006;
    return t;
}
Tube mixed_bed() {
    Tube t = bed({0.25, 0.5, 4.0, 16.0}, {0.5, 2.0, 16.0, 64.0}, {0.2, 0.2, 0.3, 0.3});
    t.R = 1.2, t.V = 2.0, t.A = 36.0, t.B = 30.0, t.S = 0.005;
    return t;
}

Tube english(Tube t) {
    for (double& x : t.d) x *= kFt;
    for (double& x : t.w) x *= kFt;
    t.R *= kFt, t.V *= kFt, t.A *= kFt * kFt, t.B *= kFt;
    t.nu *= kFt * kFt;
    return t;
}

class Capacity : public zephra_test::RunFilesFixture {
protected:
    Capacity() : RunFilesFixture("capacity", Files::errors) {}

    void SetUp() override {
        RunFilesFixture::SetUp();
        units(true);
        auto& s = state();
        s.sg = 2.65;
        s.conc_max = 0.15;
    }

    // The constants of a unit system; the size limits in its length unit.
    void units(bool si) {
        auto& s = state();
        s.l_si_units = si;
        const double f = si ? 1.0 : kFt;
        s.grav = si ? 9.81 : 32.2;
        s.gamma_w = si ? 9810.0 : 62.4269;
        s.rho_water = s.gamma_w / s.grav;
        s.manning_k = si ? 1.0 : 1.486;
        s.d_cohesive_max = 0.0000625 * f;
        s.d_sand_max = 0.002 * f;
    }

    std::vector<double> cap(const std::string& kw, const Tube& t) {
        const int nf = static_cast<int>(t.d.size());
        std::vector<double> c(t.d.size(), -1.0);
        transport_capacity(kw, nf, t.coef, t.frac, t.dru, t.drl, t.d, t.w, t.eta, t.rv, t.R, t.V,
                           t.A, t.B, t.S, t.nu, t.Q(), t.prev, c, state().l_si_units);
        return c;
    }

    static double weighted(const Tube& t, const std::vector<double>& c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < c.size(); ++k) sum += t.frac[k] * c[k];
        return sum;
    }

    std::string errors() { return file_text("t_ERR.DAT"); }
};

// Every keyword of the table, with the coefficients the sediment input
// gives it by default.
struct Keyword {
    const char* kw;
    double c1, c2, c3;
};
const std::vector<Keyword> kKeywords{
    {"ENGELUND", 0.035, 0.8, 1}, {"LAURSEN", 0.039, 0, 1},     {"LAURSENM", 0.039, 0, 1},
    {"ACKERS", 0.039, 0, 1},     {"ACKERSR", 0.039, 0, 1},     {"YANG73", 0.035, 0.8, 1},
    {"YANG79", 0.035, 0.8, 1},   {"YANGY", 0.035, 0.8, 1},     {"MEYER", 0.035, 0.8, 1},
    {"MEYERS", 0.035, 0.8, 1},   {"PARKER", 0.0386, 0.905, 1}, {"PARKERT", 0.035, 0.8, 1},
    {"PARKERC", 0.0386, 0.905, 1}, {"PARKERA", 0.0386, 0.905, 1},
    {"PARKER1", 0.0386, 0.905, 1}, {"PARKER2", 0.0386, 0.905, 1},
    {"PARKER3", 0.0386, 0.905, 1}, {"PARKER4", 0.0386, 0.905, 1},
    {"WILCOCK", 0.021, 0.33, 1}, {"WILCOCKT", 0.035, 0.8, 1}, {"WILCOCKC", 0.021, 0.33, 1},
    {"WILCOCK1", 0.021, 0.33, 1}, {"WILCOCK2", 0.021, 0.33, 1}, {"WILCOCK3", 0.021, 0.33, 1},
    {"WILCOCK4", 0.021, 0.33, 1}, {"GAEUMAN", 0.03, 0.3, 1},   {"GAEUMANT", 0.035, 0.8, 1},
    {"GAEUMANC", 0.03, 0.3, 1},  {"GAEUMAN1", 0.03, 0.3, 1},  {"GAEUMAN2", 0.03, 0.3, 1},
    {"GAEUMAN3", 0.03, 0.3, 1},  {"GAEUMAN4", 0.03, 0.3, 1},  {"WU", 0.03, 0.6, 1},
    {"HYPER", 2.5, 0.62, 1},     {"PARKERH", 0.0386, 0.905, 1},
};

// Every keyword carries a sand, a gravel and a mixed bed, and the SI and
// English forms of one case agree within 0.3 % (the unit factors of the
// model, 32.2 against 9.81 ft/m and the like, differ by less than 0.1 %).
TEST_F(Capacity, EveryKeywordInBothUnitSystems) {
    struct Bed {
        const char* name;
        Tube t;
    };
    const std::vector<Bed> beds{{"sand", sand_bed()}, {"gravel", gravel_bed()},
                                {"mixed", mixed_bed()}};
    for (const Keyword& k : kKeywords) {
        for (Bed b : beds) {
            SCOPED_TRACE(std::string(k.kw) + ", " + b.name + " bed");
            b.t.coef[0] = k.c1, b.t.coef[1] = k.c2, b.t.coef[2] = k.c3;
            units(true);
            const double si = weighted(b.t, cap(k.kw, b.t));
            units(false);
            const double en = weighted(b.t, cap(k.kw, english(b.t)));
            // Equations of sand skip gravel classes and those of gravel
            // may leave a sand bed at rest; the rest must carry.
            EXPECT_GT(si, 0.0);
            EXPECT_TRUE(std::isfinite(si));
            EXPECT_NEAR(en, si, 0.003 * si);
        }
    }
    units(false);  // Brownlie is an equation of English units
    Tube t = english(sand_bed());
    EXPECT_GT(weighted(t, cap("BROWNLIE", t)), 0.0);
}

// Engelund-Hansen per unit width equals the published form
// q = 0.05 V^2 theta^1.5 sqrt(d / ((s - 1) g)) when gamma / rho = g.
TEST_F(Capacity, EngelundMatchesThePublishedForm) {
    for (bool si : {true, false}) {
        SCOPED_TRACE(si ? "SI" : "English");
        units(si);
        Tube t = sand_bed();
        if (!si) t = english(t);
        const std::vector<double> c = cap("ENGELUND", t);
        const auto& s = state();
        for (std::size_t k = 0; k < c.size(); ++k) {
            const double theta = t.R * t.S / (1.65 * t.d[k]);
            const double q = 0.05 * t.V * t.V * std::pow(theta, 1.5) *
                             std::sqrt(t.d[k] / (1.65 * s.grav));
            EXPECT_NEAR(c[k] * t.Q() / t.B, q, 1e-7 * q) << "class " << k + 1;
        }
    }
}

// Meyer-Peter Mueller (Wong-Parker): nothing at or below theta = 0.0495,
// 3.97 (theta - 0.0495)^1.5 sqrt((s-1) g d^3) just above it.
TEST_F(Capacity, MeyerStartsAboveTheThreshold) {
    Tube t = bed({8.0}, {8.0}, {1.0});  // d = 8 mm
    const double d = t.d[0];
    for (double theta : {0.03, 0.0495, 0.06}) {
        t.S = theta * 1.65 * d / t.R;
        const double c = cap("MEYER", t)[0];
        const double want = theta <= 0.0495 ? 0.0
                                            : 3.97 * std::pow(theta - 0.0495, 1.5) *
                                                  std::sqrt(1.65 * 9.81 * d * d * d) * t.B / t.Q();
        EXPECT_NEAR(c, want, 1e-9 * want + 1e-18) << "theta " << theta;
    }
}

// Ackers-White: C at Dgr = 1 for both sets, the cap of m at 5, and the
// capacity of a grain of Dgr = 1 worked out by hand (n = 1: the mobility is
// u* / sqrt(g (s-1) d), A = 0.37).
TEST_F(Capacity, AckersWhiteAtDgrOne) {
    EXPECT_NEAR(ackers_coefficients(false, 1.0).C, 2.951e-4, 2.951e-4 * 2e-4);
    EXPECT_NEAR(ackers_coefficients(true, 1.0).C, 3.467e-4, 3.467e-4 * 2e-4);
    EXPECT_NEAR(ackers_coefficients(false, 1.0).m, 11.0, 1e-5);
    EXPECT_GT(ackers_coefficients(false, 2.6).m, 5.0);  // capped below Dgr = 2.64
    EXPECT_LT(ackers_coefficients(false, 2.7).m, 5.0);
    EXPECT_GT(ackers_coefficients(true, 2.0).m, 5.0);  // below 2.05 (revised)
    EXPECT_LT(ackers_coefficients(true, 2.1).m, 5.0);
    EXPECT_EQ(ackers_coefficients(false, 60.0).C, static_cast<double>(0.025f));

    state().d_cohesive_max = 1e-6;
    state().conc_max = 100.0;  // no limit here
    Tube t = bed({0.01}, {0.01}, {1.0});
    t.d[0] = std::cbrt(t.nu * t.nu / (1.65 * 9.81));  // Dgr = 1
    t.S = 0.01;
    const double ustar = std::sqrt(9.81 * t.R * t.S);
    const double Fgr = ustar / std::sqrt(9.81 * 1.65 * t.d[0]);
    for (const char* kw : {"ACKERS", "ACKERSR"}) {
        const double C = std::string(kw) == "ACKERS" ? 2.9512e-4 : 3.4674e-4;
        const double want = C * std::pow(Fgr / 0.37 - 1.0, 5.0) * (t.d[0] / (t.A / t.B)) *
                            (t.V / ustar);
        EXPECT_NEAR(cap(kw, t)[0], want, 1e-3 * want) << kw;
    }
}

// Ackers-White at Dgr = 10 (lg = 1), worked out by hand: n = 1 - 0.56,
// m = 0.966 + 1.34 or 0.683 + 1.67, A = 0.23 / sqrt(10) + 0.14, and
// C = 10^(2.86 - 1 - 3.53) or 10^(2.79 - 0.98 - 3.46). The capacity of a
// grain of Dgr = 10 on a bed whose D50 is 0.5 mm, without and with hiding
// (c2 = 0.5), from the published form
//   Fgr = u*^n / sqrt(g (s-1) d) (V / (5.657 log10(10 h / d)))^(1-n),
//   G = C (Fgr / (A (D50/d)^c2) - 1)^m,  X = G (d / h) (V / u*)^n.
TEST_F(Capacity, AckersWhiteAtDgrTen) {
    struct Set {
        const char* kw;
        double n, m, A, C;
    };
    const double A10 = 0.23 / std::sqrt(10.0) + 0.14;
    const Set sets[] = {{"ACKERS", 0.44, 2.306, A10, std::pow(10.0, -1.67)},
                        {"ACKERSR", 0.44, 2.353, A10, std::pow(10.0, -1.65)}};
    for (const Set& k : sets) {
        SCOPED_TRACE(k.kw);
        const AckersCoefficients c = ackers_coefficients(std::string(k.kw) == "ACKERSR", 10.0);
        // The constants are single-precision values: agreement to 1e-7.
        EXPECT_NEAR(c.n, k.n, 1e-7);
        EXPECT_NEAR(c.m, k.m, 1e-7 * k.m);
        EXPECT_NEAR(c.A, k.A, 1e-7 * k.A);
        EXPECT_NEAR(c.C, k.C, 1e-6 * k.C);
    }

    state().conc_max = 100.0;  // no limit here
    Tube t = sand_bed();       // R 2 m, h 2 m, V 1.2 m/s, S 0.0004
    t.frac = {0.0, 0.5, 0.5};  // D50 = 0.5 mm, the top of the 0.25-0.5 mm class
    t.d[1] = 1.0 / std::cbrt(9.81 * 1.65 / (t.nu * t.nu)) * 10.0;  // Dgr = 10: 0.395 mm
    const double d = t.d[1], h = t.A / t.B, D50 = 0.0005;
    const double ustar = std::sqrt(9.81 * t.R * t.S);
    for (const Set& k : sets) {
        for (double c2 : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(k.kw) + ", c2 " + std::to_string(c2));
            t.coef[1] = c2;
            const double Fgr = std::pow(ustar, k.n) / std::sqrt(9.81 * 1.65 * d) *
                               std::pow(t.V / (5.657 * std::log10(10.0 * h / d)), 1.0 - k.n);
            const double x = Fgr / (k.A * std::pow(D50 / d, c2)) - 1.0;
            ASSERT_GT(x, 0.5);
            const double want = k.C * std::pow(x, k.m) * (d / h) * std::pow(t.V / ustar, k.n);
            EXPECT_NEAR(cap(k.kw, t)[1], want, 2e-6 * want);
        }
    }
}

// The grain shear that the dispatcher hands each surface-based equation:
// Einstein's partition with the roughness height 2 D90 (Parker keywords) or
// 2 D65 (Wilcock and Gaeuman keywords) of the bed surface; the keywords
// ending in T, "PARKERH" and "WU" take the total shear gamma R S. On the
// mixed bed (cumulative 0.2, 0.4, 0.7, 1 at 0.5, 2, 16, 64 mm) the
// log-linear percentiles are D90 = 16^(1/3) 64^(2/3) = 2^(16/3) mm and
// D65 = 4^(1/6) 16^(5/6) = 2^(11/3) mm, times 0.001 (and 3.28 for feet) as
// single-precision constants. Each keyword's capacities equal its
// equation's at the stress of its rule and differ from those at the other
// two stresses.
TEST_F(Capacity, GrainShearRoughnessPerKeyword) {
    enum Shear { d90, d65, total };
    struct Row {
        const char* kw;
        Shear shear;
        double c1, c2, c3;
    };
    const std::vector<Row> rows{
        {"PARKER", d90, 0.0386, 0.905, 1},   {"PARKERC", d90, 0.0386, 0.905, 1},
        {"PARKERA", d90, 0.0386, 0.905, 1},  {"PARKER1", d90, 0.0386, 0.905, 1},
        {"PARKER2", d90, 0.0386, 0.905, 1},  {"PARKER3", d90, 0.0386, 0.905, 1},
        {"PARKER4", d90, 0.0386, 0.905, 1},  {"PARKERT", total, 0.0386, 0.905, 1},
        {"PARKERH", total, 0.0386, 0.905, 2}, {"WILCOCK", d65, 0.021, 0.33, 1},
        {"WILCOCKC", d65, 0.021, 0.33, 1},   {"WILCOCK1", d65, 0.021, 0.33, 1},
        {"WILCOCK2", d65, 0.021, 0.33, 1},   {"WILCOCK3", d65, 0.021, 0.33, 1},
        {"WILCOCK4", d65, 0.021, 0.33, 1},   {"WILCOCKT", total, 0.021, 0.33, 1},
        {"GAEUMAN", d65, 0.03, 0.3, 1},      {"GAEUMANC", d65, 0.03, 0.3, 1},
        {"GAEUMAN1", d65, 0.03, 0.3, 1},     {"GAEUMAN2", d65, 0.03, 0.3, 1},
        {"GAEUMAN3", d65, 0.03, 0.3, 1},     {"GAEUMAN4", d65, 0.03, 0.3, 1},
        {"GAEUMANT", total, 0.03, 0.3, 1},   {"WU", total, 0.03, 0.6, 1},
    };
    for (bool si : {true, false}) {
        units(si);
        state().conc_max = 100.0;  // no limit here
        Tube t = si ? mixed_bed() : english(mixed_bed());
        // millimetres to model units by the single-precision factors
        const double to_model =
            static_cast<double>(0.001f) * (si ? 1.0 : static_cast<double>(3.28f));
        const double ks[2] = {2.0 * std::pow(2.0, 16.0 / 3.0) * to_model,
                              2.0 * std::pow(2.0, 11.0 / 3.0) * to_model};
        const double tau[3] = {einstein_stress(ks[0], t.R, t.V, t.S),
                               einstein_stress(ks[1], t.R, t.V, t.S),
                               state().gamma_w * t.R * t.S};
        const int nf = static_cast<int>(t.d.size());
        double Cs = 0.0;
        for (double c : t.prev) Cs += c;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.kw) + (si ? ", SI" : ", English"));
            t.coef = {row.c1, row.c2, row.c3, 0, 0, 0, 0, 0, 0, 0};
            const std::string kw = row.kw;
            // The equation of the keyword at a given bed shear stress.
            auto at = [&](double s) {
                std::vector<double> c(t.d.size());
                if (kw == "PARKER" || kw == "PARKERT")
                    parker(t.frac, t.dru, t.drl, t.d, s, t.B, t.Q(), row.c1, row.c2, c, nf, si);
                else if (kw == "PARKERH")
                    parker_high(t.frac, t.dru, t.drl, t.d, s, t.B, t.Q(), row.c1, row.c2, row.c3,
                                Cs, t.eta, c, nf, si);
                else if (kw.rfind("PARKER", 0) == 0)
                    enghans_parker(kw, nf, t.dru, t.drl, t.frac, t.d, t.V, t.R, t.Q(), t.B, t.S,
                                   s, row.c1, row.c2, row.c3, c, si);
                else if (kw == "WILCOCK" || kw == "WILCOCKT")
                    wilcock(nf, t.frac, t.d, t.Q(), t.B, s, row.c1, row.c2, c);
                else if (kw.rfind("WILCOCK", 0) == 0)
                    enghans_wilcock(kw, nf, t.frac, t.d, t.V, s, t.R, t.B, t.S, t.Q(), row.c1,
                                    row.c2, c);
                else if (kw == "GAEUMAN" || kw == "GAEUMANT")
                    gaeuman(nf, t.frac, t.d, t.Q(), t.B, s, row.c1, row.c2, c);
                else if (kw.rfind("GAEUMAN", 0) == 0)
                    enghans_gaeuman(kw, nf, t.frac, t.d, t.V, s, t.R, t.B, t.S, t.Q(), row.c1,
                                    row.c2, c);
                else
                    wu_mixture(nf, t.dru, t.drl, t.frac, t.w, t.d, t.V, t.S, t.R, t.A, t.B, s,
                               row.c1, row.c2, c);
                return c;
            };
            const std::vector<double> got = cap(row.kw, t);
            for (int k = 0; k < 3; ++k) {
                const std::vector<double> want = at(tau[k]);
                const double ref = weighted(t, want);
                ASSERT_GT(ref, 0.0) << "shear " << k;
                if (k == row.shear) {
                    for (std::size_t c = 0; c < got.size(); ++c)
                        EXPECT_NEAR(got[c], want[c], 1e-12 * want[c]) << "class " << c + 1;
                } else {
                    EXPECT_GT(std::abs(weighted(t, got) - ref), 0.01 * ref) << "shear " << k;
                }
            }
        }
    }
}

// Parker's and Wilcock-Crowe's functions meet at their branch joins.
TEST_F(Capacity, GravelFunctionsAreContinuousAtTheirJoins) {
    EXPECT_NEAR(gg_parker(1.59), 0.0314253, 1e-6);
    EXPECT_NEAR(gg_parker(1.59 + 1e-9), 0.0314280, 1e-6);
    EXPECT_NEAR(gg_parker(1.0), 0.00018268, 1e-10);
    EXPECT_NEAR(gg_parker(1.0 + 1e-9), 0.00018268, 1e-10);
    EXPECT_EQ(gg_parker(0.01), 0.0);
    EXPECT_NEAR(14.0 * gg_wilcock(1.35), 0.0189904, 1e-6);
    EXPECT_NEAR(14.0 * gg_wilcock(1.35 + 1e-9), 0.0189984, 1e-6);
    EXPECT_EQ(gg_wilcock(0.0099999), 0.0);
    EXPECT_GT(gg_wilcock(0.01), 0.0);  // 0.01 in double is above the single limit
}

// Einstein's partition: R' = tau' / (gamma S) solves the log law
// V = 2.5 sqrt(g R' S) ln(12.27 R' / ks), or is R itself when the log law
// asks for more than R.
TEST_F(Capacity, GrainShearSolvesTheLogLaw) {
    struct Case {
        double ks, R, V, S;
        bool at_R;
    };
    for (const Case& c : {Case{0.02, 2.0, 1.5, 0.001, false}, Case{0.002, 1.0, 1.0, 0.0005, false},
                          Case{0.2, 1.0, 3.0, 0.0005, true}}) {
        const double rp = einstein_stress(c.ks, c.R, c.V, c.S) / (9810.0 * c.S);
        if (c.at_R) {
            EXPECT_DOUBLE_EQ(rp, c.R);
        } else {
            EXPECT_LT(rp, c.R);
            EXPECT_NEAR(2.5 * std::sqrt(9.81 * rp * c.S) * std::log(12.27 * rp / c.ks), c.V,
                        2e-3 * c.V);
        }
    }
    EXPECT_EQ(einstein_stress(0.02, 0.0, 1.0, 0.001), 0.0);
    EXPECT_EQ(einstein_stress(0.02, 1.0, 1.0, 0.0), 0.0);  // zero slope
}

// A partition whose passes swing between R and a small radius does not
// settle: one warning for the run, however often it is asked, and a value
// not above the total shear.
TEST_F(Capacity, UnsettledGrainShearWarnsOncePerRun) {
    const double ks = 12.27 / std::exp(0.5), S = 0.001, R = 2.0;
    const double V = std::sqrt(6.25 * 9.81 * S * 0.25);
    for (int call = 0; call < 3; ++call) EXPECT_LE(einstein_stress(ks, R, V, S), 9810.0 * R * S);
    const std::string e = errors();
    const std::string line = "ERROR in: einstein_stress: did not converge";
    const auto first = e.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(e.find(line, first + 1), std::string::npos);
    run_scratch().reset();  // a new run warns again
    einstein_stress(ks, R, V, S);
    EXPECT_NE(errors().find(line, first + 1), std::string::npos);
}

// Above 0.99 conc_max every class is scaled by one factor (those absent
// from the bed too), so that the weighted total is 0.99 conc_max.
TEST_F(Capacity, WeightedTotalIsLimitedWithTheRatiosKept) {
    Tube t = sand_bed();
    t.frac = {0.6, 0.4, 0.0};
    const std::vector<double> free = cap("ENGELUND", t);
    state().conc_max = 0.5 * weighted(t, free) / 0.99;
    const std::vector<double> held = cap("ENGELUND", t);
    EXPECT_NEAR(weighted(t, held), 0.99 * state().conc_max, 1e-15);
    for (std::size_t k = 0; k < held.size(); ++k)
        EXPECT_NEAR(held[k], 0.5 * free[k], 1e-12 * free[k]);
    state().conc_max = weighted(t, free) / 0.99;  // exactly at the limit: unchanged
    EXPECT_EQ(cap("ENGELUND", t), free);
}

// Unknown keywords end the run with "wrong ised"; Brownlie refuses SI units.
TEST_F(Capacity, RefusalsEndTheRun) {
    Tube t = sand_bed();
    for (const char* kw : {"engelund", " HYPER", "WILCOCKA", "GAEUMANA", "MEYER-P"}) {
        SCOPED_TRACE(kw);
        zephra_test::expect_stop([&] { cap(kw, t); });
        EXPECT_NE(errors().find("ERROR in: transport_capacity: wrong ised"), std::string::npos);
    }
    t.coef[0] = 2.5, t.coef[1] = 0.62;
    EXPECT_GT(weighted(t, cap("HYPER   ", t)), 0.0);  // blank-padded: accepted
    const std::string screen = zephra_test::expect_stop([&] { cap("BROWNLIE", t); });
    EXPECT_NE(screen.find("brownlie not working for metric"), std::string::npos);
}

// No shear (zero slope) moves nothing under every equation driven by shear,
// without a division by zero; HYPER, driven by stream power, is the one
// exception.
TEST_F(Capacity, ZeroSlopeCarriesNothing) {
    for (const Tube& base : {sand_bed(), gravel_bed(), mixed_bed()}) {
        Tube t = base;
        t.S = 0.0;
        for (const Keyword& k : kKeywords) {
            if (std::string(k.kw) == "HYPER") continue;
            t.coef[0] = k.c1, t.coef[1] = k.c2, t.coef[2] = k.c3;
            for (double c : cap(k.kw, t)) EXPECT_EQ(c, 0.0) << k.kw;
        }
    }
}

// Ackers-White in water shallower than a tenth of the grain: nothing, not
// the logarithm of a non-positive number.
TEST_F(Capacity, AckersInDepthBelowATenthOfTheGrain) {
    Tube t = gravel_bed();
    t.A = 0.003 * t.B;  // hydraulic depth 3 mm; classes of 8, 22.6, 45 mm
    const std::vector<double> c = cap("ACKERS", t);
    EXPECT_GT(c[0], 0.0);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_TRUE(std::isfinite(c[1]));
}

// Parker in sediment-laden flow: clear water equals PARKERT times c3;
// a bed without solids, or a pore-free bed at full concentration, carries
// nothing instead of dividing by zero.
TEST_F(Capacity, ParkerInSedimentLadenFlow) {
    Tube t = gravel_bed();
    t.coef = {0.0386, 0.905, 2.0, 0, 0, 0, 0, 0, 0, 0};
    t.prev.assign(3, 0.0);
    std::vector<double> clear = cap("PARKERH", t), total = cap("PARKERT", t);
    for (std::size_t k = 0; k < clear.size(); ++k) EXPECT_NEAR(clear[k], 2.0 * total[k], 1e-12);
    t.eta.assign(3, 0.0);
    for (double c : cap("PARKERH", t)) EXPECT_EQ(c, 0.0);
    t.eta.assign(3, 1.0);
    t.prev = {0.5, 0.5, 0.5};
    for (double c : cap("PARKERH", t)) EXPECT_EQ(c, 0.0);
}

// A geometric mean that cannot be formed (class sizes of 1e-10 or less)
// warns and falls back to the median class size: finite capacities.
TEST_F(Capacity, GeometricMeanFallsBackToAPositiveSize) {
    state().d_cohesive_max = 0.0;
    const std::vector<double> d{2e-11, 5e-11}, frac{0.5, 0.5};
    EXPECT_EQ(find_geo_mean(2, d, frac), 0.0);
    EXPECT_NE(errors().find("ERROR in: find_geo_mean:  Error in dmean computation"),
              std::string::npos);
    std::vector<double> c(2);
    wilcock(2, frac, d, 10.0, 10.0, 5.0, 0.021, 0.33, c);
    for (double x : c) EXPECT_TRUE(std::isfinite(x));
    gaeuman(2, frac, d, 10.0, 10.0, 5.0, 0.03, 0.3, c);
    for (double x : c) EXPECT_TRUE(std::isfinite(x));
}

// The mixture rules pick the Engelund-Hansen rate (with total shear) or
// the gravel rate per class: rule 4 on a mixed bed gives the sand classes
// the Engelund-Hansen load, which does not depend on the grain shear.
TEST_F(Capacity, MixtureRuleFourGivesSandTheEngelundHansenLoad) {
    Tube t = mixed_bed();
    t.coef = {0.0386, 0.905, 1.0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> mix = cap("PARKER4", t), eh = cap("ENGELUND", t);
    EXPECT_NEAR(mix[0], eh[0], 1e-6 * eh[0]);
    EXPECT_NEAR(mix[1], eh[1], 1e-6 * eh[1]);
    const std::vector<double> gravel = cap("PARKER", t);
    EXPECT_NEAR(mix[3], gravel[3] * 11.933f / 11.93f, 1e-9 * gravel[3]);
}

}  // namespace

namespace {

// Wilcock-Crowe (2003) and Gaeuman et al. on a two-class gravel bed,
// against their published forms: W* = 0.002 phi^7.5 below phi = 1.35 and
// 14 (1 - 0.894 / sqrt(phi))^4.5 above; q = W* u*^3 / ((s - 1) g).
TEST_F(Capacity, SurfaceBasedFormsOnTwoClasses) {
    const std::vector<double> d{0.004, 0.032}, frac{0.6, 0.4};
    const double tau = 30.0, B = 20.0, Q = 40.0;
    auto W = [](double phi) {
        return phi < 1.35 ? 0.002 * std::pow(phi, 7.5)
                          : 14.0 * std::pow(1.0 - 0.894 / std::sqrt(phi), 4.5);
    };
    const double ustar3 = std::pow(tau / 1000.0, 1.5);
    const double Dm = std::exp(0.6 * std::log(0.004) + 0.4 * std::log(0.032));
    // Wilcock-Crowe: no sand, tau_rm = 0.021 + 0.015, b = 0.67 / (1 + exp(1.5 - Di/Dsm)).
    std::vector<double> c(2);
    wilcock(2, frac, d, Q, B, tau, 0.021, 0.33, c);
    for (std::size_t k = 0; k < 2; ++k) {
        const double b = 0.67 / (1.0 + std::exp(1.5 - d[k] / Dm));
        const double tau_ri = 0.036 * 9810.0 * 1.65 * Dm * std::pow(d[k] / Dm, b);
        const double want = W(tau / tau_ri) * ustar3 / (1.65 * 9.81) * B / Q;
        EXPECT_NEAR(c[k], want, 2e-6 * want) << "Wilcock-Crowe class " << k + 1;
    }
    // Gaeuman: spread sigma = sum f (log2(Di/Dg))^2, b = 0.7 / (1 + exp(1.9 - Di/(3 Dg))).
    double sigma = 0.0;
    for (std::size_t k = 0; k < 2; ++k) sigma += frac[k] * std::pow(std::log2(d[k] / Dm), 2);
    const double tau_rm = 0.03 + 0.022 / (1.0 + std::exp(7.1 * (sigma - 1.66)));
    gaeuman(2, frac, d, Q, B, tau, 0.03, 0.3, c);
    for (std::size_t k = 0; k < 2; ++k) {
        const double b = 0.7 / (1.0 + std::exp(1.9 - d[k] / (3.0 * Dm)));
        const double tau_ri = tau_rm * 9810.0 * 1.65 * Dm * std::pow(d[k] / Dm, b);
        const double want = W(tau / tau_ri) * ustar3 / (1.65 * 9.81) * B / Q;
        EXPECT_NEAR(c[k], want, 2e-6 * want) << "Gaeuman class " << k + 1;
    }
}

}  // namespace

namespace {

// HYPER: the weighted capacity may not exceed the packing sum of
// p eta rv of the bed; above it every class is scaled alike.
TEST_F(Capacity, HyperconcentratedCapacityIsLimitedByThePacking) {
    Tube t = sand_bed();
    t.coef[0] = 2.5, t.coef[1] = 0.62;
    const std::vector<double> free = cap("HYPER", t);
    const double M = 0.2 * weighted(t, free);
    t.eta.assign(3, 1.0);
    t.rv.assign(3, M);  // sum of p eta rv = M (fractions add up to 1)
    t.prev.assign(3, 0.0);
    const std::vector<double> held = cap("HYPER", t);
    EXPECT_NEAR(weighted(t, held), M, 1e-12 * M);
    EXPECT_NEAR(held[0] / held[2], free[0] / free[2], 1e-9 * free[0] / free[2]);
}

}  // namespace

namespace {

// Yang's unit stream power equations give the concentration Ct in parts per
// million by weight; the capacity is the volume concentration
// Ct / (10^6 s).  A sand grain of 0.3 mm (fall velocity 0.04 m/s) and a
// gravel grain of 4 mm (0.3 m/s) under R 2 m, V 1.2 m/s, S 0.0004
// (u* = 0.088589 m/s) by hand from the published forms
//   log Ct = a0 - a1 log(w d / nu) - a2 log(u* / w)
//            + (b0 - b1 log(w d / nu) - b2 log(u* / w)) log(V S / w - Vcr S / w)
// with Yang's 1973 sand set (5.435, 0.286, 0.457, 1.799, 0.409, 0.314),
// his 1979 sand set without the critical term (5.165, 0.153, 0.297, 1.780,
// 0.360, 0.480) and his gravel set (6.681, 0.633, 4.816, 2.784, 0.305,
// 0.282); Vcr / w = 2.5 / (log(u* d / nu) - 0.06) + 0.66 = 2.49217 for the
// sand (u* d / nu = 26.58), 2.05 for the gravel (354.4).
TEST_F(Capacity, YangConcentrationByWeightBecomesAVolumeConcentration) {
    Tube t = bed({0.3, 4.0}, {0.3, 4.0}, {0.5, 0.5});
    t.R = 2.0, t.V = 1.2, t.S = 0.0004;
    t.w = {0.04, 0.3};
    struct Row {
        const char* kw;
        double ppm[2];  // Ct of the sand and of the gravel grain
    };
    const Row rows[] = {{"YANG73", {332.6868, 12.16788}}, {"YANG79", {349.0586, 12.16788}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kw);
        const std::vector<double> c = cap(row.kw, t);
        for (std::size_t k = 0; k < 2; ++k) {
            const double want = row.ppm[k] / (1e6 * 2.65);
            // The coefficients are single-precision values and the hand
            // values have seven digits: agreement to 2.2e-6.
            EXPECT_NEAR(c[k], want, 5e-6 * want) << "class " << k + 1;
        }
    }
}

// Laursen: the grain shear is the smaller of rho V^2 / 58 (D50 / R)^(1/3)
// and the total shear gamma R S.  On the sand bed (D50 = 0.25 2^0.4 mm,
// log-linear in the middle class) under V 1.2 m/s and R 2 m the grain-shear
// expression is 1.3616 Pa: below the total shear at S = 0.0004 (7.848 Pa),
// above it at S = 0.00002 (0.3924 Pa).  Each class against the published
// form  C = 0.01 (d/R)^(7/6) (tau' / tau_c - 1) F(u*/w) / s  (percent by
// weight to a volume concentration), tau_c = 0.039 (s-1) gamma d (the
// grain is above a tenth of the viscous sublayer), with the given fall
// velocities.
TEST_F(Capacity, LaursenGrainShearIsTheSmallerOfItsExpressionAndTheTotalShear) {
    const auto& s = state();
    Tube t = sand_bed();
    t.w = {0.02, 0.05, 0.09};
    t.coef[0] = 0.039, t.coef[1] = 0.0;
    const double D50 = 0.25 * std::pow(2.0, 0.4) * 0.001;
    const double grain = s.rho_water * t.V * t.V / 58.0 * std::cbrt(D50 / t.R);
    ASSERT_NEAR(grain, 1.36158, 1e-5);
    struct Row {
        double S;
        double tau_grain;  // the stress the equation must take
    };
    const Row rows[] = {{0.0004, grain}, {0.00002, 9810.0 * 2.0 * 0.00002}};
    for (const Row& row : rows) {
        t.S = row.S;
        const double ustar = std::sqrt(9.81 * t.R * t.S);
        for (const char* kw : {"LAURSEN", "LAURSENM"}) {
            SCOPED_TRACE(::testing::Message() << kw << ", S " << row.S);
            const bool m = std::string(kw) == "LAURSENM";
            const double a = m ? 8.0 : 6.9, b = m ? 0.15 : 0.085, kk = m ? 0.6 : 0.37,
                         e = m ? 3.1 : 3.8;
            const std::vector<double> c = cap(kw, t);
            int moving = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const double d = t.d[k], X = ustar / t.w[k], x = std::log(X);
                const double F = std::exp(0.25 * x + 2.25 + a * (1.0 - std::exp(-b * X)) -
                                          kk * std::exp(-(x - e) * (x - e)));
                ASSERT_GT(d * ustar / (11.6 * t.nu), 0.1);
                const double tau_c = 0.039 * 1.65 * 9810.0 * d;
                const double want = 0.01 * std::pow(d / t.R, 7.0 / 6.0) *
                                    std::max(row.tau_grain / tau_c - 1.0, 0.0) * F / 2.65;
                // The exponent 7/6 is held as 1.166667 in single precision
                // (3.2e-7 above it): 3e-6 here.
                EXPECT_NEAR(c[k], want, 1e-5 * want) << "class " << k + 1;
                moving += want > 0.0;
            }
            EXPECT_GE(moving, 2);
        }
    }
}

// Wu, Wang and Jia's hiding and exposure: among the classes j the share of
// class k hidden behind coarser grains is ph = sum p_j d_j / (d_k + d_j),
// the share exposed pe = sum p_j d_k / (d_k + d_j); the critical stress is
// multiplied by (pe / ph)^(-m).  Worked by hand: 0.5 mm and 8 mm grains,
// 60 % and 40 %: pe / ph = 2.75 / 5.75 = 11/23 for the fine grain and
// 6.5 / 2 = 13/4 for the coarse; 1, 2 and 4 mm in quarters, a half and a
// quarter: 41/79, 1 and 79/41.
TEST_F(Capacity, WuHidesFineGrainsAndExposesCoarseOnes) {
    struct Mix {
        std::vector<double> d, p, ratio;
    };
    const Mix mixes[] = {
        {{0.0005, 0.008}, {0.6, 0.4}, {11.0 / 23.0, 13.0 / 4.0}},
        {{0.001, 0.002, 0.004}, {0.25, 0.5, 0.25}, {41.0 / 79.0, 1.0, 79.0 / 41.0}}};
    for (const Mix& mix : mixes) {
        std::vector<double> ratio(mix.d.size(), -1.0);
        hiding_exposure_wu(static_cast<int>(mix.d.size()), mix.d, mix.p, ratio);
        for (std::size_t k = 0; k < ratio.size(); ++k)
            EXPECT_NEAR(ratio[k], mix.ratio[k], 1e-14) << mix.d.size() << " classes, " << k + 1;
    }

    // The capacities of the two-class bed against the published form, with
    // the total shear gamma R S = 9.81 Pa, theta_c 0.03, m 0.6: the fine
    // grain's critical stress raised by (11/23)^-0.6 = 1.557, the coarse
    // grain's lowered by (13/4)^-0.6 = 0.493.
    Tube t = bed({0.25, 4.0}, {1.0, 16.0}, {0.6, 0.4});  // 0.5 and 8 mm
    const double h[2] = {std::pow(11.0 / 23.0, -0.6), std::pow(13.0 / 4.0, -0.6)};
    ASSERT_GT(h[0], 1.55);
    ASSERT_LT(h[1], 0.5);
    const double tau = 9810.0 * t.R * t.S;
    // Bed-load factor (n' / n)^1.5, n' = 0.05 D50^(1/6) with D50 = 0.25
    // 4^(0.5/0.6) mm, n = R^(2/3) S^(1/2) / V.
    const double n_grain = 0.05 * std::pow(0.25 * std::pow(4.0, 0.5 / 0.6) * 0.001, 1.0 / 6.0);
    const double f = std::pow(n_grain / (std::pow(t.R, 2.0 / 3.0) * std::sqrt(t.S) / t.V), 1.5);
    ASSERT_LT(f, 1.0);
    std::vector<double> c(2);
    wu_mixture(2, t.dru, t.drl, t.frac, t.w, t.d, t.V, t.S, t.R, t.A, t.B, tau, 0.03, 0.6, c);
    for (std::size_t k = 0; k < 2; ++k) {
        const double d = t.d[k];
        const double r = tau / (0.03 * 9810.0 * 1.65 * d * h[k]);
        ASSERT_GT(f * r, 1.0);  // bed load and suspended load both
        const double rate = 0.0053 * std::pow(f * r - 1.0, 2.2) +
                            2.62e-5 * std::pow((r - 1.0) * t.V / t.w[k], 1.74);
        const double want = rate * std::sqrt(1.65 * 9.81 * d * d * d) * t.B / (t.V * t.A);
        EXPECT_NEAR(c[k], want, 1e-6 * want) << "class " << k + 1;
    }
}

}  // namespace
