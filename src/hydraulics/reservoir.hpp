// Release of a river's downstream outlet works: the controlled outlet with a
// maximum rating curve (boundary type 11) and the reservoir operation by
// seasonal pool and release bands (boundary type 12).
//
// A reservoir keeps its run-time state in its own ds_bc record, in coef
// slots beyond the three constants the input fills (model/reservoir_slots.hpp), so
// every reservoir of a run is operated on its own.  The flow reader clears
// these slots when it starts the river; the first evaluation starts them.
#pragma once

#include "model/model_state.hpp"
#include "model/reservoir_slots.hpp"

namespace zephra {

// Fill-start time that means "none": 1e11 held in single precision.
inline constexpr double kNoFillTime = static_cast<double>(1e11f);

// Type 11: the scheduled release of dsbc (ytab against xtab at time t,
// hours; a jump that opens it is taken from its time on) limited to the
// maximum rating curve of dsbc2 read backwards (its discharge xtab against
// its stage ytab) at the stage z_ref.  Capped: qb is the curve's discharge
// and d1 its slope over the top width b_ref (1.0 for a width of 0.001 or
// less); otherwise qb is the schedule and d1 = 0.
void controlled_outlet(double t, const series_type& dsbc, const series_type& dsbc2,
                       double z_ref, double b_ref, double& qb, double& d1);

// Type 12, one evaluation at model time t (hours) with a step of dts
// seconds: advances the seasonal state kept in dsbc and sets the release q
// (in: the release in force; out: the new one) and its derivatives with
// respect to the flow area of the boundary section (dq_dAd is always 0).
// jd0: Julian day of the model start; Lc: control length of the boundary
// section; zu, Au, Tu, qu: its water surface, flow area, top width and
// discharge.
void reservoircalculation(int jd0, double t, double dts, const series_type& usbc,
                          series_type& dsbc, const series_type& dsbc2,
                          const series_type& dsbc3, double Lc, double zu, double Au,
                          double Tu, double qu, double& q, double& dq_dAu, double& dq_dAd,
                          int idebug);

// Fill-start time (hours from the model start) of the year: the first step
// between 1 March and 30 June at which the forecast inflow volume VT, less
// the inflow already passed and the minimum releases still due, leaves no
// more than the storage Vs to fill; 8 June 12:00 when no step does.
// usx, usy, usn: the upstream inflow series; dsx, dsy3, dsn: the rule
// table's day of the year, minimum release and row count.  Ends the run
// through err_sub when the work arrays cannot be had.
double reservoirfilltime(int jd0, double dts, int year, double VT, double Vs,
                         const FArray<double, 1>& usx, const FArray<double, 1>& usy, int usn,
                         const FArray<double, 1>& dsx, const FArray<double, 1>& dsy3, int dsn);

// The release rule of one evaluation, given the day of the year doy, the
// hold switch and the inflow qin: pool and release bands of the day,
// outlet ratings at zu, target, ramp limit, drawdown limit and rating
// limits.  The ramp limit is dsbc's reservoir_slot::rate per hour.
void reservoir_rules(int doy, bool hold, double qin, double dts, const series_type& dsbc,
                     const series_type& dsbc2, double Lc, double zu, double Au, double Tu,
                     double qu, double& q, double& dq_dAu, double& dq_dAd, int idebug);

// The simpler rule: the minimum release of the day unless the water is
// above the highest pool elevation (then the maximum release), bounded to
// [R2, min(maximum release, R1 + R2)], then ramp-limited from q (in: the
// release in force; out: the new one).
void reservoir_rules_original(int doy, double dts, const series_type& dsbc,
                              const series_type& dsbc2, double zu, double& q);

}  // namespace zephra
