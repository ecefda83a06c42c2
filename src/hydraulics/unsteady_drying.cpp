// Control volumes that drain in an unsteady step.

#include "hydraulics/unsteady_drying.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hydraulics/lateral.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/unsteady_rows.hpp"
#include "model/bc_codes.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/text.hpp"

namespace zephra {

namespace {

// Passes over the network: each settles the volumes it drains and the
// neighbours they starve downstream; a pass more takes those upstream.
constexpr int kPasses = 50;

// The start of the last step in which each slot's control volume was
// asked for more water than it held (-1: never), for the report of a run
// that breaks down; and per river the water the steps made where the rules
// left a control volume asked for more than it held: the step's start and
// the slot where it first did (-1 and 0: never), and the volume made.
// The latest step's volume and first slot per river wait until the step
// is kept: a step that breaks down is not carried into the results.
struct DrainedSections {
    std::vector<double> when;
    // Per slot: the most water the river brings towards it at the start of
    // the latest step, for the report of a withdrawal there that falls
    // short.
    std::vector<double> brought;
    // Per river, of the latest step: what it brings to its outlet, and
    // whether that is found (0 no, 1 being found, 2 yes).
    std::vector<double> supply;
    std::vector<unsigned char> supply_state;
    std::vector<double> made_first, made_volume, step_volume;
    std::vector<int> made_slot, step_slot;
    double step_tt = 0.0;
    // Per river, the start of the first step that drained a section of it
    // standing less than a film deep at its start: it ran dry (-1: never).
    std::vector<double> river_dry;
    // The water made has been reported: the report is made once, at
    // whatever end of the run comes first.
    bool reported = false;

    void size(std::size_t slots, std::size_t rivers) {
        if (when.size() != slots) when.assign(slots, -1.0);
        if (brought.size() != slots) brought.assign(slots, 0.0);
        if (supply.size() < rivers) {
            supply.resize(rivers, 0.0);
            supply_state.resize(rivers, 0);
            river_dry.resize(rivers, -1.0);
        }
        if (made_volume.size() < rivers) {
            made_first.resize(rivers, -1.0);
            made_volume.resize(rivers, 0.0);
            step_volume.resize(rivers, 0.0);
            made_slot.resize(rivers, 0);
            step_slot.resize(rivers, 0);
        }
    }
};

// The river ends that meet at a junction: a slot and the sign with which
// its discharge enters the junction (+1 a river's outflow, -1 the inflow of
// a river that starts there), and the river.
struct JunctionEnd {
    int slot, sign, river;
};
using JunctionEnds = JunctionEnd[64];

// The ends meeting at the junction at river r's head (upstream_end) or
// outlet, r's own first; their number.
int junction_ends(const DrainingStep& s, int r, bool upstream_end, JunctionEnds& ends) {
    const auto first = [&](int river) { return s.locriv(river); };
    const auto outlet = [&](int river) { return s.locriv(river) + s.nsta(river); };
    int n = 0;
    const auto add = [&](int slot, int sign, int river) {
        for (int k = 0; k < n; ++k)
            if (ends[k].slot == slot) return;
        if (n < 64) ends[n++] = {slot, sign, river};
    };
    add(upstream_end ? first(r) : outlet(r), upstream_end ? -1 : 1, r);
    // Every river's own junction record may list only some of the others.
    for (int k = 0; k < n; ++k) {
        const JunctionEnd e = ends[k];
        const bool up = e.sign < 0;
        const series_type& rec = up ? s.us_bc(e.river) : s.ds_bc(e.river);
        if (rec.bc_type != bc_code::junction) continue;
        for (int m = 1; m <= rec.npts; ++m) {
            const int j = junction_entry(rec, m, e.river, up, s.us_bc);
            if (j > 0 && j <= s.nriv) add(outlet(j), 1, j);
            if (j < 0 && -j <= s.nriv) add(first(-j), -1, -j);
        }
    }
    return n;
}

struct Drainer {
    const DrainingStep& s;
    DrainedSections& drained;

    double& Q(int slot) const { return s.xc_prop(slot)(4).q; }
    int first(int r) const { return s.locriv(r); }
    int last(int r) const { return s.locriv(r) + s.nsta(r) - 1; }
    int outlet(int r) const { return last(r) + 1; }
    // The area continuity asks of section i below none (0 if it keeps water).
    double deficit(int i) const { return -(s.held(i) + s.dA(i)); }
    // The control length over which continuity spreads section i's inflow.
    double length(int i) const {
        return s.a(i) > 0.0 ? s.theta * s.dts / s.a(i) : s.xc(i).cvlen_ch;
    }
    // dq less water reaches section i.
    void receives_less(int i, double dq) const { s.dA(i) -= s.a(i) * dq; }

    // A river end at a junction lets dq less into it: the junction's other
    // rivers receive that much less, in proportion to what each receives.
    void junction_gets_less(int r, bool upstream_end, double dq) const {
        JunctionEnds ends;
        const int n = junction_ends(s, r, upstream_end, ends);
        double out = 0.0;
        for (int k = 1; k < n; ++k) out += std::max(0.0, -ends[k].sign * Q(ends[k].slot));
        if (!(out > 0.0)) return;
        const double share = std::min(dq, out);
        for (int k = 1; k < n; ++k) {
            const JunctionEnd e = ends[k];
            const double leaving = -e.sign * Q(e.slot);
            if (!(leaving > 0.0)) continue;
            const double less = share * leaving / out;
            Q(e.slot) += e.sign * less;
            receives_less(e.sign < 0 ? first(e.river) : last(e.river), less);
        }
    }

    // Settles section i of river r; true when it changed anything.
    bool drain(int r, int i) const {
        bool changed = false;
        // Only a deficit beyond the empty area (not round-off of a section
        // at rest) drains the section, whatever its withdrawal gives back.
        const bool drains = deficit(i) > kEmptyArea;
        const double a = s.a(i);
        // What a withdrawal could not take, up to all of it.  The lateral
        // flow shown is what was taken, so that the results balance.
        if (s.qlat(i) < 0.0) {
            const double not_taken = std::min(-s.qlat(i), deficit(i) * length(i) / s.dts);
            withdrawal_not_met(i, not_taken, drained.brought[static_cast<std::size_t>(i - 1)]);
            s.xc_prop(i)(4).qlatf += not_taken;
            s.qlat(i) += not_taken;
            s.dA(i) += not_taken * s.dts / length(i);
            changed = not_taken > 0.0;
        }
        if (drains) {
            drained.when[static_cast<std::size_t>(i - 1)] = s.tt;
            const hyd_prop& p = s.xc_prop(i)(4);
            double& river = drained.river_dry[static_cast<std::size_t>(r - 1)];
            if (river < 0.0 && p.z - p.zb < s.film_depth) river = s.tt;
        }
        if (!(a > 0.0)) return changed;
        // The water it lets out into the river, downstream then upstream,
        // is cut down to none; the section (or the junction) it flowed to
        // receives that much less.  What the river's ends let out is set by
        // their conditions, not cut here.
        if (deficit(i) > kEmptyArea && Q(i + 1) > 0.0 &&
            (i < last(r) || s.ds_bc(r).bc_type == bc_code::junction)) {
            const double dq = std::min(Q(i + 1), deficit(i) / a);
            s.dA(i) += a * dq;
            Q(i + 1) -= dq;
            if (i < last(r))
                receives_less(i + 1, dq);
            else if (s.ds_bc(r).bc_type == bc_code::junction)
                junction_gets_less(r, false, dq);
            changed = true;
        }
        if (deficit(i) > kEmptyArea && Q(i) < 0.0 &&
            (i > first(r) || s.us_bc(r).bc_type == bc_code::junction)) {
            const double dq = std::min(-Q(i), deficit(i) / a);
            s.dA(i) += a * dq;
            Q(i) += dq;
            if (i > first(r))
                receives_less(i - 1, dq);
            else if (s.us_bc(r).bc_type == bc_code::junction)
                junction_gets_less(r, true, dq);
            changed = true;
        }
        return changed;
    }
};

// The withdrawal at section i (its lateral flow negative), q_i and q_j the
// discharges entering and leaving the section at the step's start, reach
// the most water flowing down the river to its withdrawal.
void limit_withdrawal(const DrainingStep& s, int i, double q_i, double q_j, double reach,
                      DrainedSections& drained) {
    const double q_in = std::max(q_i, 0.0) + std::max(-q_j, 0.0);
    // What the river brings: the most water flowing down to the section's
    // withdrawal after those above took theirs (a section drawn down
    // passes less into itself than the river brings to its face).
    const double brought = std::max(q_in, reach);
    drained.brought[static_cast<std::size_t>(i - 1)] = brought;
    if (-s.qlat(i) <= q_in) return;
    // The section keeps half the area at which what the river brings passes
    // it at critical flow, refilled from what arrives where it holds less:
    // kept at what arrived over a drawn-down face, it let ever less in and
    // the reach above ponded without end.  Every section of a withdrawal
    // keeps as much (kept at what the sections above leave them, the last
    // sections of a withdrawal spread over a reach drained, and the run
    // broke down, as the river ran low).
    hyd_prop& p = s.xc_prop(i)(4);
    const double held = p.area + p.area_dead;
    const double kept = 0.5 * critical_flow_area(brought, std::max(p.topw, 1e-10), s.grav);
    const double can_take = std::max(
        0.0, (held - kept) * control_length(s.xc(i), s.xc_prop(i)) / s.dts + q_i - q_j);
    if (-s.qlat(i) > can_take) {
        withdrawal_not_met(i, -s.qlat(i) - can_take, brought);
        s.qlat(i) = -can_take;
        p.qlatf = -can_take;
    }
}

double river_supply(const DrainingStep& s, DrainedSections& d, int r);

// What the rivers ending at the junction at river r's head bring to it,
// where r alone starts there (0 elsewhere: a river's head fed by its own
// series, or one of several rivers that split a junction's water).
double head_supply(const DrainingStep& s, DrainedSections& d, int r) {
    if (s.us_bc(r).bc_type != bc_code::junction) return 0.0;
    JunctionEnds ends;
    const int n = junction_ends(s, r, true, ends);
    double in = 0.0;
    int starting = 0;
    for (int k = 0; k < n; ++k) {
        if (ends[k].sign < 0)
            ++starting;
        else
            in += river_supply(s, d, ends[k].river);
    }
    return starting == 1 ? in : 0.0;
}

// The water flowing down past section i (down: what flows down to it):
// the most of that and what enters the section at the step's start, with
// the section's lateral flow (less what a withdrawal there takes).
double flows_past(const DrainingStep& s, int i, double down) {
    return std::max(std::max(down, s.xc_prop(i)(4).q) + s.qlat(i), 0.0);
}

// Keeps what river r brings to its outlet for the rest of the step.
void keep_supply(DrainedSections& d, int r, double down) {
    const auto k = static_cast<std::size_t>(r - 1);
    d.supply[k] = down;
    d.supply_state[k] = 2;
}

// What river r brings to its outlet at the step's start: the most water
// flowing down it from what its head receives, less what its withdrawals
// take and with its lateral inflows.  A river the withdrawal rules have
// passed already gave theirs; one after them is walked here.
double river_supply(const DrainingStep& s, DrainedSections& d, int r) {
    const auto k = static_cast<std::size_t>(r - 1);
    if (d.supply_state[k] == 2) return d.supply[k];
    if (d.supply_state[k] == 1) return 0.0;  // rivers that feed each other
    d.supply_state[k] = 1;
    double down = head_supply(s, d, r);
    for (int i = s.locriv(r); i <= s.locriv(r) + s.nsta(r) - 1; ++i) down = flows_past(s, i, down);
    keep_supply(d, r, down);
    return down;
}

}  // namespace

void limit_withdrawals(const DrainingStep& s) {
    // The water the river brings needs the area at which it passes at
    // critical flow at the section's upstream face, the downstream face only
    // what the withdrawal leaves (nothing), so the section keeps half that
    // area over its control length.  Drawn lower, the reach above could no
    // longer carry the water into the section: it ponds, or the solution
    // breaks down.
    DrainedSections& drained = run_scratch().area<DrainedSections>();
    drained.size(static_cast<std::size_t>(s.xc_prop.size()), static_cast<std::size_t>(s.nriv));
    std::fill(drained.supply_state.begin(), drained.supply_state.end(), 0);
    for (int r = 1; r <= s.nriv; ++r) {
        const int f = s.locriv(r), l = f + s.nsta(r) - 1;
        // The most water flowing down the river at the step's start, less
        // what the withdrawals above take and with the lateral inflows
        // that join it on the way (down), from what its head receives (at a
        // confluence, what the rivers joining there bring: the flow into a
        // junction falls where a pond backs up into the rivers above), and
        // of that what reached the withdrawal at hand at its first section
        // (reach).  A withdrawal is what one lateral takes over all its
        // sections (those sharing a section, one withdrawal), however close
        // the next.
        double down = head_supply(s, drained, r), reach = 0.0;
        int above = 0;  // the withdrawal of the section above (0: none)
        for (int i = f; i <= l; ++i) {
            const double q_i = s.xc_prop(i)(4).q, q_j = s.xc_prop(i + 1)(4).q;
            const int here = withdrawal_at(i);
            if (here != 0 && here != above) reach = std::max(down, q_i);
            above = here;
            if (s.qlat(i) < 0.0) limit_withdrawal(s, i, q_i, q_j, reach, drained);
            // Water a lateral brings in at a section of the withdrawal
            // reaches the rest of it, whatever the withdrawal takes there.
            if (here != 0) reach += lateral_inflow_at(i);
            // What flows on below: what it takes, as limited, taken off.
            down = flows_past(s, i, down);
        }
        // A confluence below takes what this river brings as it stands.
        if (drained.supply_state[static_cast<std::size_t>(r - 1)] != 2)
            keep_supply(drained, r, down);
    }
}

DrawnEnd drain_control_volumes(const DrainingStep& s) {
    DrainedSections& drained = run_scratch().area<DrainedSections>();
    drained.size(static_cast<std::size_t>(s.xc_prop.size()), static_cast<std::size_t>(s.nriv));
    const Drainer d{s, drained};
    for (int pass = 0; pass < kPasses; ++pass) {
        bool changed = false;
        for (int r = 1; r <= s.nriv; ++r)
            for (int i = d.first(r); i <= d.last(r); ++i)
                if (d.deficit(i) > 0.0 && d.drain(r, i)) changed = true;
        if (!changed) break;
    }
    // What is still asked beyond a control volume's water is made: the
    // update empties the section and no more.  Counted per river, for
    // keep_water_made(); a deficit within the empty area is round-off, as
    // the rules above take it.
    drained.step_tt = s.tt;
    for (int r = 1; r <= s.nriv; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        drained.step_volume[k] = 0.0;
        drained.step_slot[k] = 0;
        for (int i = d.first(r); i <= d.last(r); ++i) {
            const double short_area = d.deficit(i);
            if (!(short_area > kEmptyArea)) continue;
            drained.step_volume[k] += short_area * d.length(i);
            if (drained.step_slot[k] == 0) drained.step_slot[k] = i;
        }
    }
    // What a river's end conditions themselves still draw beyond their
    // sections' water: the outlet (its discharge) from the last section,
    // the upstream condition (water drawn out through the head) from the
    // first.  The rest of an end section's deficit (the 1 - theta share of
    // its start discharges, water it lets into the river) is made and
    // counted above, not the condition's.
    const auto drawn_beyond = [&](int i, double draw) {
        return s.a(i) > 0.0 && std::min(d.deficit(i) / s.a(i), draw) > s.trickle;
    };
    for (int r = 1; r <= s.nriv; ++r) {
        const int l = d.last(r), f = d.first(r);
        if (drawn_beyond(l, d.Q(d.outlet(r)))) return {l, false};
        if (s.us_bc(r).bc_type != bc_code::junction && drawn_beyond(f, -d.Q(f)))
            return {f, true};
    }
    return {};
}

void keep_water_made() {
    DrainedSections& drained = run_scratch().area<DrainedSections>();
    for (std::size_t k = 0; k < drained.step_volume.size(); ++k) {
        if (drained.step_slot[k] == 0) continue;
        drained.made_volume[k] += drained.step_volume[k];
        if (drained.made_slot[k] == 0) {
            drained.made_slot[k] = drained.step_slot[k];
            drained.made_first[k] = drained.step_tt;
        }
        drained.step_slot[k] = 0;
        drained.step_volume[k] = 0.0;
    }
}

void report_water_made(const FArray<xc_type, 1>& xc, const FArray<std::int32_t, 1>& locriv,
                       int nriv, bool l_si_units) {
    DrainedSections& drained = run_scratch().area<DrainedSections>();
    if (drained.reported) return;
    drained.reported = true;
    const int n = std::min(nriv, static_cast<int>(drained.made_volume.size()));
    for (int r = 1; r <= n; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        const int slot = drained.made_slot[k];
        if (slot == 0) continue;
        err_sub("unsteady_flow",
                "river " + std::to_string(r) +
                    " made water where its sections ran dry: a step asked a control volume for "
                    "more water than it held and received, and its water surface was held at "
                    "the bed (first at cross section " +
                    std::to_string(slot - locriv(r) + 1) + ", " + trim_right(xc(slot).xcid) +
                    "); first time (h) and volume made (" + (l_si_units ? "m3" : "ft3") + ") =",
                0, 2, drained.made_first[k], drained.made_volume[k]);
    }
}

bool a_river_ran_dry() {
    const std::vector<double>& dry = run_scratch().area<DrainedSections>().river_dry;
    return std::any_of(dry.begin(), dry.end(), [](double t) { return t >= 0.0; });
}

double river_ran_dry_since(int r) {
    const DrainedSections& drained = run_scratch().area<DrainedSections>();
    if (r < 1 || static_cast<std::size_t>(r) > drained.river_dry.size()) return -1.0;
    return drained.river_dry[static_cast<std::size_t>(r - 1)];
}

bool ran_dry_in_latest_step(int slot) {
    const DrainedSections& drained = run_scratch().area<DrainedSections>();
    return slot >= 1 && slot <= static_cast<int>(drained.when.size()) &&
           drained.when[static_cast<std::size_t>(slot - 1)] == drained.step_tt &&
           drained.when[static_cast<std::size_t>(slot - 1)] >= 0.0;
}

bool last_drained(int first, int last, int near, int& slot, double& when) {
    const DrainedSections& drained = run_scratch().area<DrainedSections>();
    bool found = false;
    for (int i = first; i <= last && i <= static_cast<int>(drained.when.size()); ++i) {
        const double t = drained.when[static_cast<std::size_t>(i - 1)];
        if (t < 0.0) continue;
        if (!found || t > when || (t == when && std::abs(i - near) < std::abs(slot - near))) {
            found = true;
            slot = i;
            when = t;
        }
    }
    return found;
}

}  // namespace zephra
