// Lateral inflow of water along the rivers: one lateral discharge per
// cross-section slot at the current time, from the lateral inflow series of
// every river.
//
// Each lateral enters uniformly between its two end locations.  Its
// discharge at the time is spread over that extent and shared among the
// sections by the half-reach rule: the part in the upper half of a reach
// goes to the reach's upper section, the part in its lower half to the
// lower section.  What lies outside the river's first and last sections is
// lost; the first time a lateral is found reaching out there, a warning
// naming the river and the lateral goes to the error file (once per lateral
// for the run).  A withdrawal takes no more water than the river has: the
// flow solvers report what they could not take, and the end of the run
// reports each lateral that fell short.
#pragma once

#include <cstdint>
#include <span>

#include "support/farray.hpp"

namespace zephra {

// tt: time in hours.  st3, t3 (maxnts x nibc_total x nriv): the discharges
// and times of each lateral's series; nqf (nibc_total x nriv): rows of each
// series; nkqf (nriv): laterals of each river; x1qf, x2qf (nibc_total x
// nriv): the lateral's end locations, either order.  xloc: the location of
// every slot (element i - 1 is slot i; decreasing downstream along a river).
// qlat (out): the lateral discharge of every slot 1..nxc, fully rewritten.
// locriv, nsta (nriv): first slot and number of sections of each river.
// mode: the flow method; 1 reads the series as a step, 2 and above
// interpolate linearly.  idebug > 0 writes the entry and exit trace lines on
// unit 2.  Allocates nothing once its once-per-lateral warning table is
// sized for the model.
void lateralf(double tt, int idebug, int nriv, const FArray<double, 3>& st3,
              const FArray<double, 3>& t3, const FArray<std::int32_t, 2>& nqf,
              const FArray<std::int32_t, 1>& nkqf, std::span<const double> xloc,
              const FArray<double, 2>& x1qf, const FArray<double, 2>& x2qf,
              std::span<double> qlat, const FArray<std::int32_t, 1>& locriv,
              const FArray<std::int32_t, 1>& nsta, int maxnts, int nibc_total, int nxc, int mode);

// A withdrawal is what one lateral takes (its discharge negative) from the
// sections its extent shares, judged as a whole; laterals taking from a
// common section are judged together, as one withdrawal with every section
// either takes from.  Of the latest lateralf call: the withdrawal taking
// from slot, an id shared by all its sections (0: none).  Allocates
// nothing.
int withdrawal_at(int slot);

// Withdrawals that a river cannot meet.  A flow solver that finds the
// lateral discharge of a slot (negative: withdrawn) larger than the water
// the river has there reports the discharge it could not take, q_short;
// it is shared among the laterals of the latest lateralf call that
// withdraw at the slot, in proportion to their withdrawal there, and never
// exceeds their withdrawal.  brought: the most water the river brings
// towards the slot after the withdrawals above it took theirs (0 where the
// caller does not know); where the withdrawal taking from the slot asks no
// more than that as a whole, it fell short though the river brought it
// enough (it drained its sections all the same).
// Every lateralf call starts a new solution with nothing short.  Allocates
// nothing.
void withdrawal_not_met(int slot, double q_short, double brought);

// A steady step that leaves the rivers dry carries no water.  Each lateral
// of river r that brings water into the river at the time of the latest
// lateralf call (a positive discharge on its sections) is reported once
// for the run, with that time: its water, and the sediment it brings, are
// lost.  Allocates nothing once the model's tables are sized.
void lateral_into_dry_river(int r);

// After the flow solution of a step of dt hours starting at tt: adds what
// each lateral could not take over the step to its volume for the run.
void take_withdrawals_not_met(double tt, double dt);

// The withdrawals of river `river` that bear on a breakdown at `slot`:
// of its laterals whose withdrawal fell short, in the steps the run kept or
// in the step of dt hours that broke down (the latest lateralf call's),
// those that take at or above the slot, and those that take below it within
// the reach they draw from (their nearest section at most kDrawReach
// sections below) where they fell short before their river ran dry
// (dry_since: the start of the first step it did, -1 never; a river drained
// by other means is not theirs to have drawn).  The nearest first (counted
// from the section of each nearest the slot), of those equally near the
// first to fall short; at most out.size() of them go to out.  Returns how
// many there are.  k: the lateral; first: the time it first fell short;
// why: the river brought less than it asks, or, for most of what it could
// not take, the river brought more and it drained the one cross section it
// draws from, or several; sections: how many it spreads over.
enum class WithdrawalShortfall { river_short, one_section, spread };
struct ShortWithdrawal {
    int k = 0;
    double first = 0.0;
    WithdrawalShortfall why = WithdrawalShortfall::river_short;
    int sections = 0;
};
inline constexpr int kDrawReach = 4;
int withdrawals_fell_short(int river, int slot, double dt, double dry_since,
                           std::span<ShortWithdrawal> out);

// Where none of them fell short: of the laterals of river `river` that
// withdraw in the latest lateralf call and never fell short, the nearest
// the slot within kDrawReach sections of it, above or below (0: none; of
// two equally near, the first); sections: how many it spreads over.
int withdrawal_taking_near(int river, int slot, int& sections);

// At the end of the run: one warning per lateral inflow whose withdrawal
// could not be met, with the time it first fell short and the volume not
// taken (m3 or ft3); where most of it fell short while the river brought
// more than the withdrawal asks, the warning says so, and, for a withdrawal
// at one cross section, that spreading it may help.  Once for the run: a
// later call writes nothing.
void report_withdrawals_not_met(const FArray<std::int32_t, 1>& nkqf, int nriv, bool l_si_units);

}  // namespace zephra
