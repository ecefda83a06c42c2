// The parts of one result-file output call: the model state it keeps
// current (initial geometry, main-channel mean bed) and the writers of the
// profile, geometry, volume, material-volume and mass-balance files.  Each
// writer appends to the unit it is given; with nstep = 0 it writes the
// file's header lines first.
#pragma once

#include <cstdint>

#include "model/hyd_prop.hpp"
#include "support/farray.hpp"

namespace zephra {

// npt0, zb0 (thalweg of xc_prop(i)(4)), bottom0 and crosloc0 := the current
// geometry.
void record_initial_geometry(const FArray<hyd_prop4, 1>& xc_prop);

// Mean bed elevation of the main channel of section i: the bed of the
// points whose station lies between the bank stations (both included),
// each weighted by half the distance between its neighbours.  A main
// channel without width (no such points, a single point, all at one
// station, or banks out of order) has no mean: the thalweg `thalweg` is
// returned instead.
double main_channel_bed(int i, double thalweg);

// The slot whose discharge and water volume section i reports: its own,
// but for the last section of a river in an unsteady run (methods 2 to 4)
// the river's outlet slot.  There a section's discharge is the flow that
// enters its control volume from upstream; the outlet slot's is the flow
// that leaves the river.
int reported_slot(int i);

// zba(i) := main_channel_bed(i, ...) for every section of every river.
void update_zba(const FArray<hyd_prop4, 1>& xc_prop);

void write_profile(int unit, std::int32_t nstep, double tt, const FArray<hyd_prop4, 1>& xc_prop);

// Writes the geometry block when it is due (always for nstep = 0); returns
// whether it did.
bool write_geometry(int unit, std::int32_t nstep, double tt);

void write_volume(int unit, std::int32_t nstep, double tt);
void write_material_volume(int unit, std::int32_t nstep, double tt);
void write_mass_balance(int unit, std::int32_t nstep, double tt);

}  // namespace zephra
