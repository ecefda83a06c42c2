// Control volumes that drain in an unsteady step.

#include "hydraulics/unsteady_drying.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "hydraulics/lateral.hpp"
#include "hydraulics/unsteady_rows.hpp"
#include "model/bc_codes.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {

// Passes over the network: each settles the volumes it drains and the
// neighbours they starve downstream; a pass more takes those upstream.
constexpr int kPasses = 50;

// The start of the last step in which each slot's control volume was
// asked for more water than it held (-1: never), for the report of a run
// that breaks down.
struct DrainedSections {
    std::vector<double> when;
};

struct Drainer {
    const DrainingStep& s;
    DrainedSections& drained;

    double& Q(int slot) const { return s.xc_prop(slot)(4).q; }
    int first(int r) const { return s.locriv(r); }
    int last(int r) const { return s.locriv(r) + s.nsta(r) - 1; }
    int outlet(int r) const { return last(r) + 1; }
    // The area continuity asks of section i below none (0 if it keeps water).
    double deficit(int i) const { return -(s.held(i) + s.dA(i)); }
    // dq less water reaches section i.
    void receives_less(int i, double dq) const { s.dA(i) -= s.a(i) * dq; }

    // A river end at a junction lets dq less into it: the junction's other
    // rivers receive that much less, in proportion to what each receives.
    void junction_gets_less(int r, bool upstream_end, double dq) const {
        // The ends that meet at the junction: a slot and the sign with which
        // its discharge enters the junction (+1 a river's outflow, -1 the
        // inflow of a river that starts there).
        struct End {
            int slot, sign, river;
        };
        End ends[64];
        int n = 0;
        const auto add = [&](int slot, int sign, int river) {
            for (int k = 0; k < n; ++k)
                if (ends[k].slot == slot) return;
            if (n < 64) ends[n++] = {slot, sign, river};
        };
        add(upstream_end ? first(r) : outlet(r), upstream_end ? -1 : 1, r);
        // Every river's own junction record may list only some of the others.
        for (int k = 0; k < n; ++k) {
            const End e = ends[k];
            const bool up = e.sign < 0;
            const series_type& rec = up ? s.us_bc(e.river) : s.ds_bc(e.river);
            if (rec.bc_type != bc_code::junction) continue;
            for (int m = 1; m <= rec.npts; ++m) {
                const int j = junction_entry(rec, m, e.river, up, s.us_bc);
                if (j > 0 && j <= s.nriv) add(outlet(j), 1, j);
                if (j < 0 && -j <= s.nriv) add(first(-j), -1, -j);
            }
        }
        double out = 0.0;
        for (int k = 1; k < n; ++k) out += std::max(0.0, -ends[k].sign * Q(ends[k].slot));
        if (!(out > 0.0)) return;
        const double share = std::min(dq, out);
        for (int k = 1; k < n; ++k) {
            const End e = ends[k];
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
        const double a = s.a(i);
        // What a withdrawal could not take, up to all of it.  The lateral
        // flow shown is what was taken, so that the results balance.
        if (s.qlat(i) < 0.0) {
            const double length = a > 0.0 ? s.theta * s.dts / a : s.xc(i).cvlen_ch;
            const double not_taken = std::min(-s.qlat(i), deficit(i) * length / s.dts);
            withdrawal_not_met(i, not_taken);
            s.xc_prop(i)(4).qlatf += not_taken;
            s.qlat(i) += not_taken;
            s.dA(i) += not_taken * s.dts / length;
            changed = not_taken > 0.0;
        }
        drained.when[static_cast<std::size_t>(i - 1)] = s.tt;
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

}  // namespace

int drain_control_volumes(const DrainingStep& s) {
    DrainedSections& drained = run_scratch().area<DrainedSections>();
    const auto n = static_cast<std::size_t>(s.xc_prop.size());
    if (drained.when.size() != n) drained.when.assign(n, -1.0);
    const Drainer d{s, drained};
    for (int pass = 0; pass < kPasses; ++pass) {
        bool changed = false;
        for (int r = 1; r <= s.nriv; ++r)
            for (int i = d.first(r); i <= d.last(r); ++i)
                if (d.deficit(i) > 0.0 && d.drain(r, i)) changed = true;
        if (!changed) break;
    }
    // What an outlet still draws beyond the last section's water.
    for (int r = 1; r <= s.nriv; ++r) {
        const int l = d.last(r);
        if (s.a(l) > 0.0 && d.deficit(l) / s.a(l) > s.trickle) return l;
    }
    return 0;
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
