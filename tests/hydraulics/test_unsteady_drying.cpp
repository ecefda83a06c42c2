// The rules of an unsteady step for control volumes that drain, on small
// networks whose held water, discharges and withdrawals are set by hand:
// what a withdrawal could not take is given back before the river's
// discharges are cut; what a drained river's end no longer passes into a
// junction is taken from the rivers the junction feeds, in proportion to
// what each receives from it; where and when each river last ran dry, and
// whether it has; what a shortfall given back is called; what the laterals
// bring in at a section; and the water the steps made, as reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "error_file_fixture.hpp"
#include "hydraulics/lateral.hpp"
#include "hydraulics/unsteady_drying.hpp"
#include "model/bc_codes.hpp"
#include "model/run_scratch.hpp"

namespace {

using zephra::FArray;

// A step of 100 s, theta 0.5, over control volumes 50 m long: a change dq
// of the water entering a section changes its area by a dq, a = theta dts /
// L = 1; a change dq of its lateral flow (not time-weighted) by 2 dq.
constexpr double kDts = 100.0, kTheta = 0.5, kLength = 50.0;
constexpr double kA = kTheta * kDts / kLength, kLat = kDts / kLength;
constexpr double kSpacing = 50.0;  // m between the sections of a river
constexpr int kLaterals = 2;

// Rivers laid out as the solver lays them: the sections of river r from
// slot locriv(r), its outlet slot after its last section, then the next
// river.  Every river end has a discharge condition unless joined.  The
// test sets each section's held water (an area), its discharges Q (Q(i)
// enters section i from above, Q(i + 1) leaves it below), its withdrawals
// and the water the step's start discharges let out of it (`start`, an
// area no cut can take back); the change continuity asks of each section
// follows from them.
struct Network {
    explicit Network(const std::vector<int>& sections) {
        nriv = static_cast<int>(sections.size());
        locriv.allocate(nriv);
        nsta.allocate(nriv);
        us_bc.allocate(nriv);
        ds_bc.allocate(nriv);
        nkqf.allocate(nriv);
        nqf.allocate(kLaterals, nriv);
        x1qf.allocate(kLaterals, nriv);
        x2qf.allocate(kLaterals, nriv);
        t3.allocate(1, kLaterals, nriv);
        st3.allocate(1, kLaterals, nriv);
        int r = 0, slot = 1;
        for (const int n : sections) {
            ++r;
            locriv(r) = slot;
            nsta(r) = n;
            for (zephra::series_type* end : {&us_bc(r), &ds_bc(r)}) {
                end->bc_type = zephra::bc_code::flow;
                end->jriv.allocate(nriv);
            }
            slot += n + 1;
        }
        nslots = slot - 1;
        xc_prop.allocate(nslots);
        xc.allocate(nslots);
        for (FArray<double, 1>* v : {&a, &held, &dA, &qlat, &start, &dA0, &Q0, &qlat0})
            v->allocate(nslots);
        xloc.assign(static_cast<std::size_t>(nslots), 0.0);
        for (int rr = 1; rr <= nriv; ++rr)
            for (int i = first(rr); i <= outlet(rr); ++i) {
                a(i) = kA;
                xc(i).cvlen_ch = kLength;
                xloc[static_cast<std::size_t>(i - 1)] = kSpacing * (last(rr) - i);
            }
    }

    int first(int r) const { return locriv(r); }
    int last(int r) const { return locriv(r) + nsta(r) - 1; }
    int outlet(int r) const { return last(r) + 1; }
    double& Q(int slot) { return xc_prop(slot)(4).q; }

    // A junction where the rivers `in` end and the rivers `out` start, its
    // records as a user writes them: each river flowing in names the rivers
    // flowing out (negative, or positive when `outs_positive`: its own list
    // names the river flowing in), each river flowing out names every other.
    void junction(const std::vector<int>& in, const std::vector<int>& out,
                  bool outs_positive = false) {
        const auto list = [](zephra::series_type& rec, const std::vector<int>& rivers) {
            rec.bc_type = zephra::bc_code::junction;
            rec.npts = static_cast<int>(rivers.size());
            for (int k = 1; k <= rec.npts; ++k) rec.jriv(k) = rivers[k - 1];
        };
        Junction j;
        for (const int r : in) {
            std::vector<int> names;
            for (const int o : out) names.push_back(outs_positive ? o : -o);
            list(ds_bc(r), names);
            j.ends.push_back({outlet(r), 1});
        }
        for (const int o : out) {
            std::vector<int> names(in);
            for (const int other : out)
                if (other != o) names.push_back(-other);
            list(us_bc(o), names);
            j.ends.push_back({first(o), -1});
        }
        junctions.push_back(j);
    }

    // A lateral of river r withdrawing q (m3/s) over the middle of section
    // slot's control length only, or over those of slot .. to.
    void withdraw(int r, int slot, double q, int to = 0) {
        const int k = ++nkqf(r);
        x1qf(k, r) = xloc[static_cast<std::size_t>(slot - 1)] + 0.4 * kSpacing;
        x2qf(k, r) = xloc[static_cast<std::size_t>(std::max(to, slot) - 1)] - 0.4 * kSpacing;
        nqf(k, r) = 1;
        t3(1, k, r) = 0.0;
        st3(1, k, r) = -q;
    }

    // The rules' view of the step starting at tt (h).
    zephra::DrainingStep view(double tt) {
        return {.xc_prop = xc_prop,
                .xc = xc,
                .us_bc = us_bc,
                .ds_bc = ds_bc,
                .locriv = locriv,
                .nsta = nsta,
                .nriv = nriv,
                .a = a,
                .held = held,
                .dA = dA,
                .qlat = qlat,
                .dts = kDts,
                .theta = kTheta,
                .grav = 9.81,
                .trickle = 1.4,
                .film_depth = 0.1,
                .tt = tt};
    }

    // The laterals at tt (h).
    void laterals(double tt) {
        zephra::lateralf(tt, 0, nriv, st3, t3, nqf, nkqf, xloc, x1qf, x2qf,
                         std::span<double>(qlat.data(), qlat.size()), locriv, nsta, 1, kLaterals,
                         nslots, 2);
    }

    // Before the step starting at tt is solved: the laterals at tt, then
    // each withdrawal limited to what its section can give (the held water
    // is the section's flow area).
    void limit(double tt) {
        laterals(tt);
        for (int i = 1; i <= nslots; ++i) {
            xc_prop(i)(4).area = held(i);
            xc_prop(i)(4).qlatf = qlat(i);
        }
        zephra::limit_withdrawals(view(tt));
    }

    // The step starting at tt (h): the laterals at tt (limited first to
    // what the sections can give where `limit`, as the solver does before
    // it solves the step), the change each section's continuity asks, then
    // the rules.
    zephra::DrawnEnd drain(double tt, bool limit = false) {
        laterals(tt);
        for (int r = 1; r <= nriv; ++r)
            for (int i = first(r); i <= last(r); ++i) xc_prop(i)(4).qlatf = qlat(i);
        if (limit) zephra::limit_withdrawals(view(tt));
        for (int r = 1; r <= nriv; ++r)
            for (int i = first(r); i <= last(r); ++i)
                dA(i) = a(i) * (Q(i) - Q(i + 1)) + kLat * qlat(i) - start(i);
        for (int i = 1; i <= nslots; ++i) {
            dA0(i) = dA(i);
            Q0(i) = Q(i);
            qlat0(i) = qlat(i);
        }
        return zephra::drain_control_volumes(view(tt));
    }

    // What the rules did keeps the water accounted for: each section's
    // change is what its discharges and lateral flow now bring (no water
    // made or lost), the lateral flow shown is the one taken, no section
    // gives more than it holds, and each junction passes on what enters it.
    void expect_water_accounted() {
        for (int r = 1; r <= nriv; ++r)
            for (int i = first(r); i <= last(r); ++i) {
                const double change = kA * ((Q(i) - Q0(i)) - (Q(i + 1) - Q0(i + 1))) +
                                      kLat * (qlat(i) - qlat0(i));
                EXPECT_NEAR(dA(i) - dA0(i), change, 1e-12) << "section " << i;
                EXPECT_EQ(xc_prop(i)(4).qlatf, qlat(i)) << "section " << i;
                EXPECT_GE(held(i) + dA(i), -1e-12) << "section " << i;
            }
        for (const Junction& j : junctions) {
            double before = 0.0, after = 0.0;
            for (const auto& [slot, sign] : j.ends) {
                before += sign * Q0(slot);
                after += sign * Q(slot);
            }
            EXPECT_NEAR(after, before, 1e-12) << "junction of slot " << j.ends.front().slot;
        }
    }

    struct Junction {
        struct End {
            int slot, sign;  // +1: a river's outflow into it, -1: a river's inflow from it
        };
        std::vector<End> ends;
    };

    int nriv = 0, nslots = 0;
    FArray<std::int32_t, 1> locriv, nsta, nkqf;
    FArray<zephra::series_type, 1> us_bc, ds_bc;
    FArray<zephra::hyd_prop4, 1> xc_prop;
    FArray<zephra::xc_type, 1> xc;
    FArray<double, 1> a, held, dA, qlat, start;
    FArray<double, 1> dA0, Q0, qlat0;  // as the rules found them
    std::vector<double> xloc;
    FArray<std::int32_t, 2> nqf;
    FArray<double, 2> x1qf, x2qf;
    FArray<double, 3> t3, st3;
    std::vector<Junction> junctions;
};

class Drying : public zephra_test::NewRunFixture {};

// A section asked for more water than it holds first gives back what its
// withdrawal could not take; only what is still missing is cut from the
// water it lets out into the river, downstream first, then upstream.  The
// shortfall given back is what the end of the run reports as not taken.
// River of three sections; section 2 holds `held` (areas) and withdraws w
// (m3/s, an area of 2 w over the step); a is 1.  Sections 1 and 3 hold 100
// and pass on what they receive.
TEST_F(Drying, AWithdrawalGivesBackItsShortfallBeforeTheRiverIsCut) {
    struct Case {
        const char* what;
        double held, in, out, w;  // out: the discharge below section 2; in: above it
        double qlat, in_after, out_after;
    };
    const Case cases[] = {
        // Asked 2 + 20 = 22 of 10: the withdrawal takes 4 of its 10.
        {"the withdrawal alone empties it", 10.0, 0.0, 2.0, 10.0, -4.0, 0.0, 2.0},
        // Asked 0 + 6 of 1: the water passing goes on, the withdrawal takes 0.5.
        {"water passes the section", 1.0, 4.0, 4.0, 3.0, -0.5, 4.0, 4.0},
        // Asked 5 + 4 = 9 of 1: the withdrawal takes nothing, 4 is cut below.
        {"the withdrawal gives back all it took", 1.0, 0.0, 5.0, 2.0, 0.0, 0.0, 1.0},
        // Asked 3 + 2 + 2 = 7 of 1: the withdrawal takes nothing, 2 is cut
        // below (all there is), then 2 of the 3 leaving upstream.
        {"water leaves it both ways", 1.0, -3.0, 2.0, 1.0, 0.0, -1.0, 0.0},
        // Asked 2 + 20 = 22 of 30: nothing changes.
        {"the section holds what it is asked", 30.0, 0.0, 2.0, 10.0, -10.0, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n({3});
        n.held(1) = n.held(3) = 100.0;
        n.held(2) = c.held;
        n.Q(1) = n.Q(2) = c.in;
        n.Q(3) = n.Q(4) = c.out;
        n.withdraw(1, 2, c.w);
        const double t0 = 1.5;
        EXPECT_EQ(n.drain(t0).slot, 0);
        EXPECT_NEAR(n.qlat(2), c.qlat, 1e-12);
        EXPECT_NEAR(n.Q(2), c.in_after, 1e-12);
        EXPECT_NEAR(n.Q(3), c.out_after, 1e-12);
        n.expect_water_accounted();
        // The end of the run reports the withdrawal not taken over the step.
        zephra::take_withdrawals_not_met(t0, kDts / 3600.0);
        zephra::report_withdrawals_not_met(n.nkqf, n.nriv, true);
        const std::vector<std::string> e = errors();
        if (c.qlat == -c.w) {
            EXPECT_TRUE(e.empty());
            continue;
        }
        EXPECT_NEAR(n.held(2) + n.dA(2), 0.0, 1e-12);  // emptied, no more
        // It drained, though its withdrawal gave back all it was short.
        EXPECT_TRUE(zephra::ran_dry_in_latest_step(2));
        ASSERT_EQ(e.size(), 2u);
        EXPECT_NE(e[0].find("the withdrawal of lateral inflow 1 of river 1 could not be met"),
                  std::string::npos)
            << e[0];
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &first, &volume), 2) << e[1];
        EXPECT_EQ(first, t0);
        EXPECT_NEAR(volume, (c.w + c.qlat) * kDts, 1e-9);
    }
}

// What a drained river's end no longer lets into a junction the rivers it
// feeds receive less, in proportion to what each receives from it: a
// river starting there with water flowing into it, a river ending there
// with water flowing back up it.  A river sending water into the junction
// receives nothing and keeps its flow.  The drained section holds `held`
// and lets out `q` through its end (a = 1): it is cut by q - held.  Every
// other section holds 100 and passes on what it receives.
TEST_F(Drying, AJunctionSharesWhatADrainedRiverNoLongerPasses) {
    struct Flow {
        int slot;
        double before, after;
    };
    struct Case {
        const char* what;
        std::vector<int> in, out;
        bool outs_positive;
        int drained;  // the slot of the drained section (its river's last or first)
        double held;
        std::vector<Flow> flows;  // the drained end first, then the others at the junction
    };
    // Three rivers of two sections: slots 1-2 (outlet 3), 4-5 (6), 7-8 (9).
    const Case cases[] = {
        {"a split: the rivers flowing out", {1}, {2, 3}, false, 2, 8.0,
         {{3, 12.0, 8.0}, {4, 9.0, 6.0}, {7, 3.0, 2.0}}},
        {"a split, one river sending water back", {1}, {2, 3}, false, 2, 3.0,
         {{3, 6.0, 3.0}, {4, 8.0, 5.0}, {7, -2.0, -2.0}}},
        {"a confluence, one river flowing back up its channel", {1, 2}, {3}, false, 2, 5.0,
         {{3, 10.0, 5.0}, {6, -4.0, -2.0}, {7, 6.0, 3.0}}},
        {"the same, the river below named as flowing out by its own list", {1, 2}, {3}, true, 2,
         5.0, {{3, 10.0, 5.0}, {6, -4.0, -2.0}, {7, 6.0, 3.0}}},
        {"a river starting at the junction drains back into it", {1, 2}, {3}, false, 7, 2.0,
         {{7, -8.0, -2.0}, {3, -3.0, -0.75}, {6, -5.0, -1.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n({2, 2, 2});
        for (int i = 1; i <= n.nslots; ++i) n.held(i) = 100.0;
        n.held(c.drained) = c.held;
        n.junction(c.in, c.out, c.outs_positive);
        // Each river passes on the flow of its end at the junction.
        for (const Flow& f : c.flows)
            for (int r = 1; r <= n.nriv; ++r)
                if (f.slot >= n.first(r) && f.slot <= n.outlet(r))
                    for (int i = n.first(r); i <= n.outlet(r); ++i) n.Q(i) = f.before;
        // The drained section lets its water out at the junction only.
        n.Q(c.drained == n.last(1) ? c.drained : c.drained + 1) = 0.0;
        EXPECT_EQ(n.drain(3.0).slot, 0);
        for (const Flow& f : c.flows) EXPECT_NEAR(n.Q(f.slot), f.after, 1e-12) << "slot " << f.slot;
        EXPECT_NEAR(n.held(c.drained) + n.dA(c.drained), 0.0, 1e-12);
        n.expect_water_accounted();
    }
}

// Where and when each river last ran dry: the section asked for more water
// than it held in the latest step that asked it, with that step's start;
// among the sections of one step, the one nearest the section asked about.
// Rivers of three, three and two sections (slots 1-3, 5-7 and 9-10); a
// section is made to run dry by the water the step's start lets out of it.
TEST_F(Drying, WhereAndWhenEachRiverLastRanDry) {
    Network n({3, 3, 2});
    for (int i = 1; i <= n.nslots; ++i) n.held(i) = 1.0;
    const auto step = [&](double tt, std::initializer_list<int> dry) {
        for (int i = 1; i <= n.nslots; ++i) n.start(i) = 0.0;
        for (const int i : dry) n.start(i) = 2.0;
        n.drain(tt);
    };
    step(1.0, {3, 5});
    step(2.0, {1, 3});
    step(3.0, {6});
    step(4.0, {});
    struct Case {
        int first, last, near;
        bool found;
        int slot;
        double when;
    };
    const Case cases[] = {
        {1, 3, 1, true, 1, 2.0},   // of two dry at 2 h, the nearest
        {1, 3, 3, true, 3, 2.0},
        {5, 7, 5, true, 6, 3.0},   // the latest, not the nearest
        {9, 10, 9, false, 0, 0.0}, // never dry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slots " << c.first << ".." << c.last << " near "
                                          << c.near);
        int slot = 0;
        double when = -1.0;
        ASSERT_EQ(zephra::last_drained(c.first, c.last, c.near, slot, when), c.found);
        if (!c.found) continue;
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(when, c.when);
    }
}

// A deficit within the empty area is round-off (a lake at rest whose level
// stands at a sill's lowest point leaves 1e-17 m3 of it): it is neither
// water made nor a section that ran dry.  Beyond it the water is counted,
// once the step is kept, and the river has run dry.  River of three
// sections holding 1 (a film: their depth shows 0), the middle one asked
// for `asked` by the start discharges.
TEST_F(Drying, RoundOffIsNoWaterMadeAndNoRiverRunDry) {
    struct Case {
        double asked;
        bool made;
    };
    for (const Case c : {Case{1.0 + 1e-12, false}, Case{1.0 + 1e-9, false},
                         Case{1.0 + 1e-6, true}, Case{3.0, true}}) {
        SCOPED_TRACE(c.asked);
        TearDown();
        SetUp();
        Network n({3});
        for (int i = 1; i <= n.nslots; ++i) n.held(i) = 1.0;
        n.start(2) = c.asked;
        EXPECT_EQ(n.drain(0.5).slot, 0);
        zephra::keep_water_made();
        zephra::report_water_made(n.xc, n.locriv, n.nriv, true);
        EXPECT_EQ(zephra::a_river_ran_dry(), c.made);
        int slot = 0;
        double when = -1.0;
        EXPECT_EQ(zephra::last_drained(1, 3, 2, slot, when), c.made);
        EXPECT_EQ(zephra::ran_dry_in_latest_step(2), c.made);
        const std::vector<std::string> e = errors();
        if (!c.made) {
            EXPECT_TRUE(e.empty()) << e.front();
            continue;
        }
        ASSERT_EQ(e.size(), 2u);
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &first, &volume), 2) << e[1];
        EXPECT_EQ(first, 0.5);
        // The area short over the control length.
        EXPECT_NEAR(volume, (c.asked - 1.0) * kLength, 1e-9);
    }
}

// What the river brings to a withdrawal is what reaches it after the
// withdrawals above took theirs: the most water flowing down the river
// since the last section of another withdrawal above, however close.  A
// withdrawal is what one lateral takes over all its sections; laterals
// taking from a common section are judged together.  A withdrawal asking
// no more than what reaches it and falling short drained its section(s);
// one asking more found the river short.  A lateral inflow joining at a
// section of a withdrawal flows on to the withdrawal's sections below.  At
// a confluence the river below receives what the rivers joining there
// bring in this step; a river leaving a junction beside others receives
// only what flows into its head.  Each section holds 1 (a = 1, a lateral
// area of 2 q over the step) and `flows` gives the discharge entering each
// slot from above, `earlier` that of a step before (none where empty);
// what a section cannot give is reported at the end of the run.
TEST_F(Drying, WhatTheRiverBringsToAWithdrawalIsWhatReachesIt) {
    struct Pump {
        int river, slot, to;
        double q;  // withdrawn (negative: a lateral inflow)
    };
    struct Short {
        int lateral;  // of the last pump's river
        bool river_brings_more;
    };
    struct Case {
        const char* what;
        std::vector<int> rivers;
        std::vector<double> flows;  // per slot 1.. (outlets included)
        std::vector<Pump> pumps;
        std::vector<Short> short_ones;  // the laterals falling short, in order
        std::vector<int> into = {}, out_of = {};  // the rivers ending and starting at a junction
        std::vector<double> earlier = {};
    };
    const Case cases[] = {
        // 10 arrive; 8 taken at slot 2 leaves 2 for the 5 asked at slot 4.
        {"a pump below one that takes most of the river",
         {5}, {10, 10, 2, 2, 0, 0}, {{1, 2, 2, 8.0}, {1, 4, 4, 5.0}}, {{2, false}}},
        {"a withdrawal spread below one that takes most of the river",
         {6}, {10, 10, 2, 2, 1, 0, 0}, {{1, 2, 2, 8.0}, {1, 4, 5, 5.0}}, {{2, false}}},
        // The next section down: 2 reach the 3 asked there.
        {"a pump on the section below one that takes most of the river",
         {5}, {10, 10, 2, 0, 0, 0}, {{1, 2, 2, 8.0}, {1, 3, 3, 3.0}}, {{2, false}}},
        {"a withdrawal spread on the sections below one",
         {5}, {10, 10, 2, 1, 0, 0}, {{1, 2, 2, 8.0}, {1, 3, 4, 3.0}}, {{2, false}}},
        // Only 4 pass the section's face, but 10 come down the river.
        {"a pond above a pump holds back what the river brings",
         {4}, {10, 4, 0, 0, 0}, {{1, 2, 2, 9.5}}, {{1, true}}},
        {"the same below a pump that leaves the river most of its water",
         {5}, {10, 10, 9, 4, 0, 0}, {{1, 2, 2, 1.0}, {1, 4, 4, 8.5}}, {{2, true}}},
        // 5 and 6 at one section of a river of 10: 11 asked together.
        {"two pumps at one section", {4}, {10, 10, 0, 0, 0}, {{1, 2, 2, 5.0}, {1, 2, 2, 6.0}},
         {{1, false}, {2, false}}},
        {"two withdrawals spread over one reach",
         {5}, {10, 10, 4, 0, 0, 0}, {{1, 2, 3, 5.0}, {1, 2, 3, 6.0}}, {{1, false}, {2, false}}},
        // River 1 carries 10, river 2 (slots 5 to 8) 1; a pump on river 2
        // asks 3.
        {"a pump of one river of a network, another carrying more",
         {3, 3}, {10, 10, 10, 10, 1, 1, 0, 0}, {{2, 6, 6, 3.0}}, {{1, false}}},
        // 8 arrive and 6 join at slot 3 for the 9 asked over slots 2 to 4;
        // a pond above slot 4 lets only 2 into it.
        {"a withdrawal spread over a reach that a lateral inflow tops up",
         {6}, {8, 8, 5, 2, 0, 0, 0}, {{1, 2, 4, 9.0}, {1, 3, 3, -6.0}}, {{1, true}}},
        // The same with an inflow of 2, less than the withdrawal takes at its
        // section: 10 reach the 9 asked (the inflow was netted against the
        // withdrawal's share there, and the river was said to hold less).
        {"an inflow smaller than the withdrawal's share at its section",
         {6}, {8, 8, 5, 2, 0, 0, 0}, {{1, 2, 4, 9.0}, {1, 3, 3, -2.0}}, {{1, true}}},
        // Rivers 1 and 2 (slots 1-2, 4-5) join above river 3 (slots 7-9):
        // river 1 fell from 15 to 3 since the step before, river 2 brings 1.
        {"a pump below a confluence whose river fell",
         {2, 2, 3}, {3, 3, 3, 1, 1, 1, 4, 4, 0, 0}, {{3, 8, 8, 5.0}}, {{1, false}},
         {1, 2}, {3}, {15, 15, 15, 1, 1, 1, 16, 16, 16, 16}},
        // River 1 (slots 1-2) brings 10 to a junction that river 2 (slots
        // 4-6) leaves with 3 of them, river 3 (slots 8-9) with 7.
        {"a pump on one of two rivers that split a junction's water",
         {2, 3, 2}, {10, 10, 10, 3, 3, 0, 0, 7, 7, 7}, {{2, 5, 5, 5.0}}, {{1, false}},
         {1}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n(c.rivers);
        if (!c.into.empty()) n.junction(c.into, c.out_of);
        for (const Pump& p : c.pumps) n.withdraw(p.river, p.slot, p.q, p.to);
        const auto step = [&](double tt, const std::vector<double>& flows) {
            for (int i = 1; i <= n.nslots; ++i) {
                n.held(i) = 1.0;
                n.Q(i) = flows.at(static_cast<std::size_t>(i - 1));
            }
            n.limit(tt);
            zephra::take_withdrawals_not_met(tt, kDts / 3600.0);
        };
        if (!c.earlier.empty()) step(0.5, c.earlier);
        step(1.0, c.flows);
        zephra::report_withdrawals_not_met(n.nkqf, n.nriv, true);
        const std::vector<std::string> e = errors();
        ASSERT_EQ(e.size(), 2 * c.short_ones.size());
        const int river = c.pumps.back().river;
        for (std::size_t j = 0; j < c.short_ones.size(); ++j) {
            const Short& w = c.short_ones[j];
            const std::string& line = e[2 * j];
            EXPECT_NE(line.find("the withdrawal of lateral inflow " + std::to_string(w.lateral) +
                                " of river " + std::to_string(river) +
                                " could not be met in full"),
                      std::string::npos)
                << line;
            EXPECT_EQ(line.find("(the river brings more water than it takes") != std::string::npos,
                      w.river_brings_more)
                << line;
            EXPECT_EQ(line.find("(the river held less water than it takes)") != std::string::npos,
                      !w.river_brings_more)
                << line;
        }
    }
}

// What the laterals bring in at a section, as the rules read it for the
// water that reaches a withdrawal: the share of every lateral bringing
// water in, summed, not netted against a withdrawal there, and of the
// latest call alone.  Sections 50 m apart: a lateral over the middle 40 m
// of a section's control length gives that section all of it; one from 20
// m below section 2 to 20 m above section 4 (140 m) gives 45 m of its
// length to sections 2 and 4 and 50 m to section 3, 25 m from each of the
// reaches beside it.
TEST_F(Drying, WhatTheLateralsBringInAtASectionIsAllTheyBring) {
    struct Lateral {
        int river, slot, to;
        double q;  // brought in (negative: withdrawn)
    };
    struct Case {
        const char* what;
        std::vector<int> rivers;
        std::vector<Lateral> laterals;
        std::vector<double> brought;  // per slot 1.. (outlets included)
    };
    const Case cases[] = {
        {"one inflow at a section", {5}, {{1, 3, 3, 4.0}}, {0, 0, 4, 0, 0, 0}},
        {"two inflows at one section", {5}, {{1, 3, 3, 4.0}, {1, 3, 3, 2.5}},
         {0, 0, 6.5, 0, 0, 0}},
        {"an inflow and a larger withdrawal at one section", {5},
         {{1, 3, 3, 4.0}, {1, 3, 3, -6.0}}, {0, 0, 4, 0, 0, 0}},
        {"an inflow spread over three sections", {5}, {{1, 2, 4, 14.0}},
         {0, 4.5, 5, 4.5, 0, 0}},
        // River 1: slots 1 to 3, its outlet 4; river 2: slots 5 to 7.
        {"an inflow of the second river", {3, 3}, {{2, 6, 6, 3.0}}, {0, 0, 0, 0, 0, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n(c.rivers);
        for (const Lateral& l : c.laterals) n.withdraw(l.river, l.slot, -l.q, l.to);
        const auto expect_brought = [&n](const std::vector<double>& want, const char* when) {
            ASSERT_EQ(want.size(), static_cast<std::size_t>(n.nslots));
            for (int i = 1; i <= n.nslots; ++i)
                EXPECT_NEAR(zephra::lateral_inflow_at(i), want[static_cast<std::size_t>(i - 1)],
                            1e-12)
                    << when << ", slot " << i;
        };
        // Each call gives what its own time brings: the same again, then
        // nothing once every lateral has stopped.
        n.laterals(1.0);
        expect_brought(c.brought, "the first call");
        n.laterals(2.0);
        expect_brought(c.brought, "the next call");
        for (int r = 1; r <= n.nriv; ++r)
            for (int k = 1; k <= n.nkqf(r); ++k) n.st3(1, k, r) = 0.0;
        n.laterals(3.0);
        expect_brought(std::vector<double>(c.brought.size(), 0.0), "every lateral stopped");
    }
}

// A river end's condition that draws on its drained end section beyond
// the trickle (1.4 m3/s) has broken the solution; the rest of an end
// section's deficit (the start discharges' share, water the section lets
// into the river) is water made, whatever the condition.  River of two
// sections (slots 1, 2, outlet 3), or a river 1 ending at a junction above
// river 2 (slots 4, 5, outlet 6); `held` and `start` of the drained end
// section, the discharge its condition draws (out at the outlet, or out
// through the head), and its a when not 1.
TEST_F(Drying, AnEndCheckJudgesWhatTheEndConditionDraws) {
    struct Case {
        const char* what;
        bool head, junction_below;
        double held, start, draw, a;
        bool broken;
    };
    const Case cases[] = {
        {"a closed outlet below a section its start flow empties", false, false, 1.0, 5.0, 0.0,
         1.0, false},
        {"an outlet drawing less than the trickle", false, false, 0.0, 0.0, 1.0, 1.0, false},
        {"an outlet drawing less, the start flow emptying it far more", false, false, 0.0, 5.0,
         1.0, 1.0, false},
        {"an outlet drawing more than the trickle", false, false, 0.0, 0.0, 2.0, 1.0, true},
        // Its deficit is an area of 1, a discharge of 2.
        {"an outlet drawing more, its section's a 0.5", false, false, 0.0, 0.0, 2.0, 0.5, true},
        {"a head drawing less than the trickle", true, false, 0.0, 5.0, 1.0, 1.0, false},
        {"a head drawing more than the trickle", true, false, 0.0, 0.0, 2.0, 1.0, true},
        {"a head drawing more, its section's a 0.5", true, false, 0.0, 0.0, 2.0, 0.5, true},
        {"the head of a river ending at a junction", true, true, 0.0, 0.0, 2.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n({2, 2});
        if (c.junction_below) n.junction({1}, {2});
        for (int i = 1; i <= n.nslots; ++i) n.held(i) = 100.0;
        const int drained = c.head ? 1 : 2;
        n.held(drained) = c.held;
        n.start(drained) = c.start;
        n.a(drained) = c.a;
        if (c.head)
            n.Q(1) = -c.draw;
        else
            n.Q(3) = c.draw;
        const zephra::DrawnEnd end = n.drain(2.0);
        EXPECT_EQ(end.slot, c.broken ? drained : 0);
        EXPECT_EQ(end.upstream, c.broken && c.head);
        if (c.broken) continue;
        // What the section was asked beyond its water is made.
        zephra::keep_water_made();
        zephra::report_water_made(n.xc, n.locriv, n.nriv, true);
        const std::vector<std::string> e = errors();
        ASSERT_EQ(e.size(), 2u);
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &first, &volume), 2) << e[1];
        const double asked = c.a * c.draw + c.start;
        EXPECT_NEAR(volume, (asked - c.held) * kTheta * kDts / c.a, 1e-9);
    }
}

// A withdrawal the river brings more than it asks, taken at one section
// that it drains, is reported as such when the rules give its shortfall
// back: the river kept on bringing the water, the section could not hold
// it.  River of three sections; section 2 holds 1 (an area) while `passing`
// m3/s flow through it and withdraws 3 m3/s (an area of 6 over the step):
// 2.5 m3/s of it are given back.  Sections 1 and 3 hold 100.
TEST_F(Drying, AShortfallGivenBackWhereTheRiverBringsMoreSaysSo) {
    for (const double passing : {10.0, 4.0}) {
        SCOPED_TRACE(passing);
        TearDown();
        SetUp();
        Network n({3});
        n.held(1) = n.held(3) = 100.0;
        n.held(2) = 1.0;
        for (int i = 1; i <= 4; ++i) n.Q(i) = passing;
        n.withdraw(1, 2, 3.0);
        const double t0 = 2.0;
        EXPECT_EQ(n.drain(t0, true).slot, 0);
        EXPECT_NEAR(n.qlat(2), -0.5, 1e-12);
        EXPECT_NEAR(n.Q(3), passing, 1e-12);  // the water passing goes on
        n.expect_water_accounted();
        zephra::take_withdrawals_not_met(t0, kDts / 3600.0);
        zephra::ShortWithdrawal named[1];
        ASSERT_EQ(zephra::withdrawals_fell_short(1, 2, 0.0, -1.0, named), 1);
        EXPECT_EQ(named[0].why, zephra::WithdrawalShortfall::one_section);
        zephra::report_withdrawals_not_met(n.nkqf, n.nriv, true);
        const std::vector<std::string> e = errors();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0],
                  "ERROR in: lateralf: the withdrawal of lateral inflow 1 of river 1 could not be "
                  "met in full (the river brings more water than it takes, but taking it at one "
                  "cross section drained the section; spreading it over the reach it draws from "
                  "(LFL) may help); first time (h) and volume not taken (m3) =");
        double when = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &when, &volume), 2) << e[1];
        EXPECT_EQ(when, t0);
        EXPECT_NEAR(volume, 2.5 * kDts, 1e-9);
    }
}

// A river has run dry once a section less than a film deep (0.1 m) at a
// step's start is asked for more water than it holds, from the run's first
// step, the one starting at 0 h, on; a deep section so asked is a solution
// blowing up, not a river running dry.  River of three sections holding 1
// (an area) each; in each step listed, section 2 stands `depth` deep and,
// where it drains, is asked for 1 more than it holds.
TEST_F(Drying, ARiverRunsDryFromItsFirstStepOn) {
    struct Step {
        double tt, depth;
        bool drains;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool ran_dry;
    };
    const Case cases[] = {
        {"a film deep, in the step starting at 0 h", {{0.0, 0.05, true}}, true},
        {"a film deep at 0 h, not drained then", {{0.0, 0.05, false}, {0.5, 0.05, false}}, false},
        {"deep at 0 h", {{0.0, 0.5, true}}, false},
        {"deep at 0 h, a film deep later", {{0.0, 0.5, true}, {0.5, 0.0, true}}, true},
        {"a film deep at 0 h, deep later", {{0.0, 0.05, true}, {0.5, 0.5, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Network n({3});
        for (int i = 1; i <= n.nslots; ++i) n.held(i) = 1.0;
        for (const Step& st : c.steps) {
            n.xc_prop(2)(4).zb = 10.0;
            n.xc_prop(2)(4).z = 10.0 + st.depth;
            n.start(2) = st.drains ? 2.0 : 0.0;
            n.drain(st.tt);
            EXPECT_EQ(zephra::ran_dry_in_latest_step(2), st.drains) << "at " << st.tt << " h";
        }
        EXPECT_EQ(zephra::a_river_ran_dry(), c.ran_dry);
    }
}

// The water a step makes where a control volume is still asked for more
// than it holds is counted once the step is kept, and reported per river
// in the run's own unit: the section and the start of the step where it
// first did, and the volume in m3 or ft3, the areas and lengths being the
// run's.  A step that is not kept (it ends the run) adds nothing.  Rivers
// of three sections holding 1 each; the step's start discharges let out
// `start` (an area no cut can take back) of section 2 of river 2: it makes
// start - 1 over its control length of 50.
TEST_F(Drying, TheWaterMadeIsReportedInTheRunsUnit) {
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "SI" : "English");
        TearDown();
        SetUp();
        Network n({3, 3});
        for (int i = 1; i <= n.nslots; ++i) n.held(i) = 1.0;
        n.xc(6).xcid = "MIDDLE-2";
        const int dry = 6;  // section 2 of river 2
        for (const auto& [tt, start, kept] :
             {std::tuple{0.5, 0.0, true}, std::tuple{0.75, 3.0, true}, std::tuple{1.0, 1.5, true},
              std::tuple{1.25, 5.0, false}}) {
            n.start(dry) = start;
            n.drain(tt);
            if (kept) zephra::keep_water_made();
        }
        zephra::report_water_made(n.xc, n.locriv, n.nriv, si);
        const std::vector<std::string> e = errors();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], std::string("ERROR in: unsteady_flow: river 2 made water where its "
                                    "sections ran dry: a step asked a control volume for more "
                                    "water than it held and received, and its water surface was "
                                    "held at the bed (first at cross section 2, MIDDLE-2); first "
                                    "time (h) and volume made (") +
                            (si ? "m3" : "ft3") + ") =");
        double first = -1.0, volume = -1.0;
        ASSERT_EQ(std::sscanf(e[1].c_str(), " %lf , %lf", &first, &volume), 2) << e[1];
        EXPECT_EQ(first, 0.75);
        EXPECT_NEAR(volume, (2.0 + 0.5) * kLength, 1e-9);
    }
}

}  // namespace
