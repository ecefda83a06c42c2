#include "hydraulics/lateral.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "model/bc_interp.hpp"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// A table with an entry per (lateral, river), laterals running fastest,
// regrown from laterals x rivers to nl x nr: its entries are kept, the new
// ones are `fill`.
template <class T>
void regrow(std::vector<T>& table, int laterals, int rivers, int nl, int nr, T fill) {
    std::vector<T> grown(static_cast<std::size_t>(nl) * static_cast<std::size_t>(nr), fill);
    for (int r = 0; r < rivers; ++r)
        for (int k = 0; k < laterals; ++k)
            grown[static_cast<std::size_t>(k) +
                  static_cast<std::size_t>(r) * static_cast<std::size_t>(nl)] =
                table[static_cast<std::size_t>(k) +
                      static_cast<std::size_t>(r) * static_cast<std::size_t>(laterals)];
    table.swap(grown);
}

// Laterals already warned about, one flag per (lateral, river) for each
// warning: reaching beyond their river's sections, bringing water into a
// river left dry.  The tables grow to the largest lateral tables seen and
// keep their flags (the rating curves' solutions pass larger tables than
// the run's), so that each lateral is reported once for the run and the
// calls allocate nothing once the model's are sized.
struct LateralWarnings {
    std::vector<unsigned char> flags, into_dry;
    int laterals = 0;
    int rivers = 0;

    std::size_t at(int k, int r) const {
        return static_cast<std::size_t>(k - 1) +
               static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(laterals);
    }
    unsigned char& warned(int k, int r) { return flags[at(k, r)]; }
    unsigned char& warned_dry(int k, int r) { return into_dry[at(k, r)]; }

    void size(int nibc_total, int nriv) {
        if (nibc_total <= laterals && nriv <= rivers) return;
        const int nl = std::max(nibc_total, laterals), nr = std::max(nriv, rivers);
        regrow<unsigned char>(flags, laterals, rivers, nl, nr, 0);
        regrow<unsigned char>(into_dry, laterals, rivers, nl, nr, 0);
        laterals = nl;
        rivers = nr;
    }
};

// Withdrawals that the rivers could not meet: per (lateral, river) the
// discharge not taken in the latest flow solution, the volume not taken in
// the run and the time it first fell short; and of those, what fell short
// while the river brought the section more water than the withdrawal asks
// (the withdrawal drained its section, taking its water at one place).
// The tables grow to the largest lateral tables seen and never shrink, so
// the solvers' calls allocate nothing once the model's are sized.  The latest call of
// lateralf is kept so that a shortfall at a slot can be shared among the
// laterals that withdraw there.
struct WithdrawalAccount {
    std::vector<double> short_q, volume, first;
    std::vector<double> short_q_supplied, volume_supplied;
    int laterals = 0;
    int rivers = 0;
    // The withdrawals of the latest lateralf call, judged as wholes: per
    // slot the withdrawal taking from it (0: none), laterals that take from
    // a common section being one; per withdrawal (from 1) what its
    // laterals ask together.
    std::vector<int> withdrawal;
    std::vector<double> asked;
    // The withdrawals not met have been reported: once, at whatever end of
    // the run comes first.
    bool reported = false;

    struct LastCall {
        double tt = 0.0;
        int mode = 1;
        int nriv = 0;
        int maxnts = 0;
        const FArray<double, 3>* st3 = nullptr;
        const FArray<double, 3>* t3 = nullptr;
        const FArray<std::int32_t, 2>* nqf = nullptr;
        const FArray<std::int32_t, 1>* nkqf = nullptr;
        const FArray<double, 2>* x1qf = nullptr;
        const FArray<double, 2>* x2qf = nullptr;
        const FArray<std::int32_t, 1>* locriv = nullptr;
        const FArray<std::int32_t, 1>* nsta = nullptr;
        std::span<const double> xloc;

        // The location of slot i.
        double loc(int i) const { return xloc[static_cast<std::size_t>(i - 1)]; }
    } last;

    std::size_t at(int k, int r) const {
        return static_cast<std::size_t>(k - 1) +
               static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(laterals);
    }

    void size(int nibc_total, int nriv) {
        if (nibc_total <= laterals && nriv <= rivers) return;
        const int nl = std::max(nibc_total, laterals), nr = std::max(nriv, rivers);
        regrow(volume, laterals, rivers, nl, nr, 0.0);
        regrow(volume_supplied, laterals, rivers, nl, nr, 0.0);
        regrow(first, laterals, rivers, nl, nr, -1.0);
        // What falls short in a solution starts at nothing with each one.
        regrow(short_q, laterals, rivers, nl, nr, 0.0);
        regrow(short_q_supplied, laterals, rivers, nl, nr, 0.0);
        laterals = nl;
        rivers = nr;
        asked.assign(static_cast<std::size_t>(nl) * static_cast<std::size_t>(nr) + 1, 0.0);
    }

    // The withdrawal taking from slot (0: none), and what its laterals ask
    // together (0 where none takes).
    int withdrawal_at(int slot) const {
        if (slot < 1 || static_cast<std::size_t>(slot) > withdrawal.size()) return 0;
        return withdrawal[static_cast<std::size_t>(slot - 1)];
    }
    double asks(int slot) const {
        const int id = withdrawal_at(slot);
        return id > 0 ? asked[static_cast<std::size_t>(id)] : 0.0;
    }

    // Lateral of the slots lo..hi (of the river's slots first..last) asks
    // q: it joins every withdrawal already taking from one of them, as a
    // new withdrawal id (from 1, one per lateral of the call).
    void join(int id, int lo, int hi, int first, int last, double q) {
        auto at = [&](int i) -> int& { return withdrawal[static_cast<std::size_t>(i - 1)]; };
        asked[static_cast<std::size_t>(id)] = q;
        for (int i = lo; i <= hi; ++i) {
            const int other = at(i);
            if (other != 0 && other != id) {
                asked[static_cast<std::size_t>(id)] += asked[static_cast<std::size_t>(other)];
                for (int j = first; j <= last; ++j)
                    if (at(j) == other) at(j) = id;
            }
            at(i) = id;
        }
    }
};

// The half-reach rule: the extent [xdn, xup] of one lateral shared among
// the sections first..last of its river; add(slot, length) receives each
// section's length of the extent, locate_failed(which) the reaches where
// the extent could not be placed (locations that are not numbers).
template <class Loc, class Add, class Fail>
void share_extent(double xup, double xdn, int first, int last, Loc loc, Add add,
                  Fail locate_failed) {
    // The rule is stated for locations that fall downstream (xa, the upper
    // section's, the larger); a river whose locations rise downstream gets
    // the same split with the two sections taken in the order of their
    // locations.
    for (int i = first; i <= last - 1; ++i) {
        const bool falling = loc(i) >= loc(i + 1);
        const int ia = falling ? i : i + 1;  // section at the larger location
        const int ib = falling ? i + 1 : i;
        const double xa = loc(ia);
        const double xb = loc(ib);
        const double xm = (xa + xb) * 0.5;
        if (xm < xup && xup <= xa) {
            // Upper end in the upper half of the reach.
            if (xm < xdn && xdn <= xa) {
                add(ia, std::abs(xup - xdn));
            } else if (xb < xdn && xdn <= xm) {
                add(ia, std::abs(xup - xm));
                add(ib, std::abs(xm - xdn));
            } else if (xdn <= xb) {
                add(ia, std::abs(xup - xm));
                add(ib, std::abs(xm - xb));
            } else {
                locate_failed("could not locate lateral inflow, x1");
            }
        } else if (xb < xup && xup <= xm) {
            // Upper end in the lower half.
            if (xb < xdn && xdn <= xm) {
                add(ib, std::abs(xup - xdn));
            } else if (xdn <= xb) {
                add(ib, std::abs(xup - xb));
            } else {
                locate_failed("could not locate lateral inflow, x2");
            }
        } else if (xup >= xa && xdn <= xa) {
            // The extent covers the upper section.
            if (xm < xdn && xdn <= xa) {
                add(ia, std::abs(xa - xdn));
            } else if (xb < xdn && xdn <= xm) {
                add(ia, std::abs(xa - xm));
                add(ib, std::abs(xm - xdn));
            } else if (xdn <= xb) {
                add(ia, std::abs(xa - xm));
                add(ib, std::abs(xm - xb));
            } else {
                locate_failed("could not locate lateral inflow, x3");
            }
        }
    }
}

constexpr double kMinExtent = 0.1f;

// The discharge of lateral k of river r at the time, and its extent.
struct LateralAt {
    double q, xup, xdn;
};
LateralAt lateral_at(int k, int r, double tt, int mode, const FArray<double, 3>& st3,
                     const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
                     const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf, int maxnts) {
    const std::size_t rows = static_cast<std::size_t>(std::max(maxnts, 0));
    const std::span<const double> times(&t3(1, k, r), rows);
    const std::span<const double> flows(&st3(1, k, r), rows);
    const double q = time_interp(flows, times, tt, nqf(k, r), mode);
    double xup = std::max(x1qf(k, r), x2qf(k, r));
    const double xdn = std::min(x1qf(k, r), x2qf(k, r));
    if (xup - xdn < kMinExtent) xup = xdn + kMinExtent;
    return {q, xup, xdn};
}

}  // namespace

void lateralf(double tt, int idebug, int nriv, const FArray<double, 3>& st3,
              const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
              const FArray<std::int32_t, 1>& nkqf, std::span<const double> xloc,
              const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf,
              std::span<double> qlat, const FArray<std::int32_t, 1>& locriv,
              const FArray<std::int32_t, 1>& nsta, int maxnts, int nibc_total, int nxc, int mode) {
    if (idebug > 0) units().write_list(2, "entry LATERALF");
    LateralWarnings& warnings = run_scratch().area<LateralWarnings>();
    warnings.size(nibc_total, nriv);

    // A new flow solution: nothing of its withdrawals is short yet.
    WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    account.size(nibc_total, nriv);
    std::fill(account.short_q.begin(), account.short_q.end(), 0.0);
    std::fill(account.short_q_supplied.begin(), account.short_q_supplied.end(), 0.0);
    account.last = {tt, mode, nriv, maxnts, &st3, &t3, &nqf, &nkqf, &x1qf, &x2qf, &locriv, &nsta,
                    xloc};

    auto loc = [&](int i) { return xloc[static_cast<std::size_t>(i - 1)]; };
    auto warn = [](const char* text) { err_sub("lateralf", text, 0); };

    for (int i = 1; i <= nxc; ++i) qlat[static_cast<std::size_t>(i - 1)] = 0.0;
    if (account.withdrawal.size() < static_cast<std::size_t>(std::max(nxc, 0)))
        account.withdrawal.resize(static_cast<std::size_t>(nxc));
    std::fill(account.withdrawal.begin(), account.withdrawal.end(), 0);
    int withdrawals = 0;

    for (int r = 1; r <= nriv; ++r) {
        const int first = locriv(r);
        const int last = first + nsta(r) - 1;
        for (int k = 1; k <= nkqf(r); ++k) {
            const LateralAt lat = lateral_at(k, r, tt, mode, st3, t3, nqf, x1qf, x2qf, maxnts);
            const double qpl = lat.q / (lat.xup - lat.xdn);

            // The share beyond the first or last section is lost: say so
            // once for this lateral.
            if (warnings.warned(k, r) == 0) {
                const bool outside = nsta(r) < 2 ||
                                     lat.xup > std::max(loc(first), loc(last)) ||
                                     lat.xdn < std::min(loc(first), loc(last));
                if (outside) {
                    warnings.warned(k, r) = 1;
                    err_sub("lateralf",
                            "lateral inflow " + std::to_string(k) + " of river " +
                                std::to_string(r) +
                                " reaches beyond the cross sections of the river; the inflow "
                                "outside them is not applied",
                            0);
                }
            }

            int lo = 0, hi = 0;  // the sections it takes from or feeds
            share_extent(
                lat.xup, lat.xdn, first, last, loc,
                [&](int i, double length) {
                    qlat[static_cast<std::size_t>(i - 1)] += qpl * length;
                    if (!(length > 0.0)) return;
                    lo = lo == 0 ? i : std::min(lo, i);
                    hi = std::max(hi, i);
                },
                warn);
            if (lat.q < 0.0 && lo > 0 &&
                static_cast<std::size_t>(withdrawals) + 1 < account.asked.size())
                account.join(++withdrawals, lo, hi, first, last, -lat.q);
        }
    }
    if (idebug > 0) units().write_list(2, "exit  LATERALF");
}

int withdrawal_at(int slot) {
    return run_scratch().area<WithdrawalAccount>().withdrawal_at(slot);
}

void withdrawal_not_met(int slot, double q_short, double brought) {
    WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    const WithdrawalAccount::LastCall& c = account.last;
    if (!(q_short > 0.0) || c.locriv == nullptr) return;
    auto loc = [&](int i) { return c.loc(i); };
    auto no_warning = [](const char*) {};
    for (int r = 1; r <= c.nriv; ++r) {
        const int first = (*c.locriv)(r);
        const int last = first + (*c.nsta)(r) - 1;
        if (slot < first || slot > last) continue;
        // Each lateral's withdrawal at the slot, and all of them together.
        auto withdrawal = [&](int k) {
            const LateralAt lat =
                lateral_at(k, r, c.tt, c.mode, *c.st3, *c.t3, *c.nqf, *c.x1qf, *c.x2qf, c.maxnts);
            if (!(lat.q < 0.0)) return 0.0;
            double length = 0.0;
            share_extent(
                lat.xup, lat.xdn, first, last, loc,
                [&](int i, double l) {
                    if (i == slot) length += l;
                },
                no_warning);
            return -lat.q / (lat.xup - lat.xdn) * length;
        };
        const int n = std::min((*c.nkqf)(r), account.laterals);
        double total = 0.0;
        for (int k = 1; k <= n; ++k) total += withdrawal(k);
        if (!(total > 0.0)) return;
        const double not_taken = std::min(q_short, total);
        // The withdrawal taking from the slot is judged as a whole: what all
        // its laterals ask against what reaches it.
        const double asked = account.asks(slot);
        const bool supplied = asked > 0.0 && asked <= brought;
        for (int k = 1; k <= n; ++k) {
            const double part = not_taken * withdrawal(k) / total;
            account.short_q[account.at(k, r)] += part;
            if (supplied) account.short_q_supplied[account.at(k, r)] += part;
        }
        return;
    }
}

void lateral_into_dry_river(int r) {
    LateralWarnings& warnings = run_scratch().area<LateralWarnings>();
    const WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    const WithdrawalAccount::LastCall& c = account.last;
    if (c.locriv == nullptr || r < 1 || r > std::min(c.nriv, warnings.rivers)) return;
    const int first = (*c.locriv)(r);
    const int last = first + (*c.nsta)(r) - 1;
    auto loc = [&](int i) { return c.loc(i); };
    const int n = std::min((*c.nkqf)(r), warnings.laterals);
    for (int k = 1; k <= n; ++k) {
        if (warnings.warned_dry(k, r) != 0) continue;
        const LateralAt lat =
            lateral_at(k, r, c.tt, c.mode, *c.st3, *c.t3, *c.nqf, *c.x1qf, *c.x2qf, c.maxnts);
        if (!(lat.q > 0.0)) continue;
        // Only water that lands on the river's sections enters it.
        double length = 0.0;
        share_extent(
            lat.xup, lat.xdn, first, last, loc, [&](int, double l) { length += l; },
            [](const char*) {});
        if (!(length > 0.0)) continue;
        warnings.warned_dry(k, r) = 1;
        err_sub("lateralf",
                "lateral inflow " + std::to_string(k) + " of river " + std::to_string(r) +
                    " brings water into the river while it is left dry (the upstream discharge "
                    "of river 1 is below YTM item 3); that water is not carried and is lost, "
                    "and so is the sediment the lateral brings; first time (h) =",
                0, 1, c.tt);
    }
}

void take_withdrawals_not_met(double tt, double dt) {
    WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    for (std::size_t j = 0; j < account.short_q.size(); ++j) {
        if (!(account.short_q[j] > 0.0)) continue;
        account.volume[j] += 3600.0 * dt * account.short_q[j];
        account.volume_supplied[j] += 3600.0 * dt * account.short_q_supplied[j];
        if (account.first[j] < 0.0) account.first[j] = tt;
    }
}

namespace {

// The sections lateral k of river r spreads over (of the latest lateralf
// call): the first and last slot on which its extent lays a length, and
// how many sections lie from one to the other (0: none).
struct ExtentSections {
    int lo = 0, hi = 0, count = 0;
};
ExtentSections extent_sections(const WithdrawalAccount& account, int k, int r) {
    ExtentSections e;
    const WithdrawalAccount::LastCall& c = account.last;
    if (c.locriv == nullptr || r > c.nriv) return e;
    const int first = (*c.locriv)(r), last = first + (*c.nsta)(r) - 1;
    const LateralAt lat =
        lateral_at(k, r, c.tt, c.mode, *c.st3, *c.t3, *c.nqf, *c.x1qf, *c.x2qf, c.maxnts);
    share_extent(
        lat.xup, lat.xdn, first, last, [&](int i) { return c.loc(i); },
        [&](int i, double l) {
            if (!(l > 0.0)) return;
            e.lo = e.lo == 0 ? i : std::min(e.lo, i);
            e.hi = std::max(e.hi, i);
        },
        [](const char*) {});
    if (e.lo > 0) e.count = e.hi - e.lo + 1;
    return e;
}

// Why a withdrawal spread over `sections` sections fell short, from the
// volume it could not take and the part of it the river brought more
// than it asks: the river brought less; or, for most of what it could not
// take, the river brought more, and it drained the one cross section it
// draws from or the several it is spread over.
WithdrawalShortfall shortfall_of(double volume, double supplied, int sections) {
    if (!(2.0 * supplied > volume)) return WithdrawalShortfall::river_short;
    return sections > 1 ? WithdrawalShortfall::spread : WithdrawalShortfall::one_section;
}

}  // namespace

int withdrawals_fell_short(int river, int slot, double dt, double dry_since,
                           std::span<ShortWithdrawal> out) {
    const WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    if (river < 1 || river > account.rivers) return 0;
    // out[0 .. kept) holds the nearest found so far, in order, with their
    // distances.
    int found = 0, kept = 0;
    int distance[8];
    const int room = std::min(static_cast<int>(out.size()), 8);
    for (int kk = 1; kk <= account.laterals; ++kk) {
        const std::size_t j = account.at(kk, river);
        // What the steps kept missed, and the step that broke down.
        const double volume = account.volume[j] + 3600.0 * dt * account.short_q[j];
        if (!(volume > 0.0)) continue;
        const ExtentSections e = extent_sections(account, kk, river);
        if (e.count == 0) continue;
        const double since = account.first[j] >= 0.0 ? account.first[j] : account.last.tt;
        int d = 0;
        if (e.lo > slot) {
            // Below: only within the reach it draws from, and only where
            // it fell short before its river ran dry.
            d = e.lo - slot;
            if (d > kDrawReach || (dry_since >= 0.0 && since > dry_since)) continue;
        } else {
            d = slot - std::min(e.hi, slot);
        }
        ++found;
        // Its place among those kept: nearer first, then the first short.
        const auto before = [&](int m) {
            return d < distance[m] ||
                   (d == distance[m] && since < out[static_cast<std::size_t>(m)].first);
        };
        int at = kept;
        while (at > 0 && before(at - 1)) --at;
        if (at >= room) continue;
        for (int m = std::min(kept, room - 1); m > at; --m) {
            out[static_cast<std::size_t>(m)] = out[static_cast<std::size_t>(m - 1)];
            distance[m] = distance[m - 1];
        }
        out[static_cast<std::size_t>(at)] = {
            kk, since,
            shortfall_of(volume,
                         account.volume_supplied[j] + 3600.0 * dt * account.short_q_supplied[j],
                         e.count),
            e.count};
        distance[at] = d;
        kept = std::min(kept + 1, room);
    }
    return found;
}

int withdrawal_taking_near(int river, int slot, int& sections) {
    const WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    const WithdrawalAccount::LastCall& c = account.last;
    if (c.locriv == nullptr || river < 1 || river > std::min(c.nriv, account.rivers)) return 0;
    int k = 0, nearest = kDrawReach + 1;
    for (int kk = 1; kk <= std::min((*c.nkqf)(river), account.laterals); ++kk) {
        const LateralAt lat =
            lateral_at(kk, river, c.tt, c.mode, *c.st3, *c.t3, *c.nqf, *c.x1qf, *c.x2qf, c.maxnts);
        const std::size_t j = account.at(kk, river);
        if (!(lat.q < 0.0) || account.volume[j] > 0.0 || account.short_q[j] > 0.0) continue;
        const ExtentSections e = extent_sections(account, kk, river);
        if (e.count == 0) continue;
        const int d = e.lo > slot ? e.lo - slot : slot - std::min(e.hi, slot);
        if (d >= nearest) continue;
        nearest = d;
        k = kk;
        sections = e.count;
    }
    return k;
}

void report_withdrawals_not_met(const FArray<std::int32_t, 1>& nkqf, int nriv, bool l_si_units) {
    WithdrawalAccount& account = run_scratch().area<WithdrawalAccount>();
    if (account.reported) return;
    account.reported = true;
    for (int r = 1; r <= std::min(nriv, account.rivers); ++r)
        for (int k = 1; k <= std::min(nkqf(r), account.laterals); ++k) {
            const std::size_t j = account.at(k, r);
            if (!(account.volume[j] > 0.0)) continue;
            const WithdrawalShortfall kind = shortfall_of(
                account.volume[j], account.volume_supplied[j], extent_sections(account, k, r).count);
            const char* const why =
                kind == WithdrawalShortfall::one_section
                    ? " could not be met in full (the river brings more water than it takes, but "
                      "taking it at one cross section drained the section; spreading it over the "
                      "reach it draws from (LFL) may help); "
                : kind == WithdrawalShortfall::spread
                    ? " could not be met in full (the river brings more water than it takes, but "
                      "it drained cross sections it draws from); "
                    : " could not be met in full (the river held less water than it takes); ";
            err_sub("lateralf",
                    "the withdrawal of lateral inflow " + std::to_string(k) + " of river " +
                        std::to_string(r) + why + "first time (h) and volume not taken (" +
                        (l_si_units ? "m3" : "ft3") + ") =",
                    0, 2, account.first[j], account.volume[j]);
        }
}

}  // namespace zephra
