#!/usr/bin/env python3
"""Writes the inputs of the unsteady trials of docs/input.md sections 12 to 14
(what a run writes and when; the one-river case; where an unsteady run
starts and when it takes its boundary values; choosing the method, theta and
the step; a stage series at an outlet; runs that blow up; the water balance,
with a fixed and with a moving bed).

    python3 make_inputs.py                 # case.dat beside this file
    python3 make_inputs.py --runs DIR      # every run, DIR/<name>/case.dat
    python3 make_inputs.py --list          # the names of the runs

case.dat is methods_m2_theta0.6_dt0.05.

The runs (their names say what they vary):
  methods_m<method>_theta<theta>_dt<step>
      a flood down 8 miles of river, English units: 17 sections half a mile
      (2,640 ft) apart on a bed slope of 0.003, each a channel 90 ft wide at
      its bed with banks 8 ft high (n 0.035), between floodplains (n 0.07)
      rising to 9 ft over 22 ft, to 16 ft over 300 ft more and to 30 ft at
      the section's ends 100 ft further (the section of the unsteady
      example's Main Stem); the outlet a D03 rating of the normal depth on
      the bed slope, after a row of 0 at the bed; the inflow
      2,000 ft3/s to 6 h, rising to 8,000 ft3/s at 12 h and back to 2,000
      at 24 h, then held; 36 h; method 2, 3 or 4, theta 0.6 (1.0 and 0.5
      with method 2 and 0.05 h steps), steps of 0.05, 0.25, 1 and 6 h;
      results every 0.25 h, or every step where longer; tolerance 0.0003 ft.
  estuary_m<method>_theta<theta>_dt<step>
      an estuary 20 km long: 21 sections 1 km apart, a level bed at 100 m
      200 m wide with 2:1 sides 10 m high, n 0.025; 10 m3/s from the river;
      at the mouth a D01 tide of +-1.5 m about 105 m with a period of 12 h,
      rows every 0.25 h; every XIN at 105 m with no discharge; 24 h,
      results every 0.05 h (every step where longer); method 2 and theta
      0.6 with steps of 0.0025 to 0.2 h, methods 3 and 4 and theta 1 with
      0.1 h steps.
  estuary_b<width>_y<depth>_dx<spacing>_<full|half>
      three other estuaries 20 km long of the same kind (n 0.03), b m wide
      at the bed and y m deep at mean water, their sections dx m apart,
      with a step of the mouth's control length over its wave speed at
      mean water (full; in h, rounded down to 0.0001 h) and half of it.
  example_m4_dt6
      the unsteady example (example.dat, a copy of examples/unsteady/case.dat
      as it is shipped) run under method 4 with 6 h steps and results every 6 h
      (YSL 4 0 0.01 0.6 1.0 0 1 0, YDT 0.0 6.0 6.0 6.0).
  unsteady_example[_tol0.0003]
      the unsteady example as it is shipped (its YSL tolerance 0.01 ft);
      _tol0.0003: with the tolerance 0.0003 ft (YSL item 3; section 5).
  section13_unsteady[_out1]
      the one-river steady case of docs/input.md section 13 (trials.py
      writes it as it is printed there) run unsteady, method 2 (YSL 2 0 0.001 0.6 1.0
      1 1 1), with its 1 h steps and results every 6 h; _out1: results
      every hour (YDT 0.0 1.0 1.0 1.0 1 4).
  section13_unsteady_dt0.05
      the same run unsteady with 0.05 h steps and results every step
      (YDT 0.0 0.05 0.05 1.0 1 4).
  section13_steady
      the case of section 13 as it is printed there (steady, 1 h steps,
      results every 6 h).
  section13_out3_plots1, section13_out1, section13_out12_plots6,
  section13_dt0.75_out1, section13_dt0.125, section13_ratings
      the same with results every 3 h and plots every 1 h (YDT 0.0 1.0
      3.0 1.0 1 4); with results and plots every 1 h; with results every
      12 h and plots every 6 h over 48 h (YTM item 1 48.0); with 0.75 h
      steps and results every 1 h; with 0.125 h steps and results every
      1 h (YDT 0.0 0.125 1.0 1.0); with results every 3 h, plots every
      1 h and a rating-curve line (YCP 1500 40 120).
  section13_withdrawal, section13_flow_outlet
      the same with LNF 1, LFL 1200 800 and LFD 0.0 -100 in place of
      LNF 0; with DFB 2 and D02 0.0 40.0 in place of DFB 1 and its D01.
  zba_section
      two sections 1,000 ft apart, each with the points 0 120 50 116 60
      108 140 108 150 116 200 120 (ft) and banks at 50 and 150; steady, 500
      ft3/s, the outlet's water surface at 112 ft.
  reach_from_steady, reach_xin_q1000, reach_xin_raised1ft
      a reach in English units: 5 sections 5,280 ft apart with 4
      interpolated between each pair, a trapezoid 100 ft wide at its bed
      with 2:1 sides 20 ft high, n 0.035, bed slope 0.001, the outlet a
      D03 rating of the normal depth after a row of 0 at the bed; 2,000
      ft3/s flowing in; method 2, theta 0.6, 0.25 h steps, 48 h, results
      hourly; tolerance 0.0003 ft.  Every XIN at the bed with no discharge
      (the run starts from the steady profile); every XIN water surface at
      the normal depth of 2,000 ft3/s with 1,000 ft3/s; every XIN water
      surface 1 ft above that depth with 2,000 ft3/s.
  reach_ramp_dt<step>, reach_peak_dt<step>
      the same reach started from the steady profile, 24 h: the inflow
      2,000 ft3/s to 10 h rising to 4,000 at 20 h, then held, with 1 and
      0.25 h steps, results hourly; the inflow rows 2,000 ft3/s at 6 h,
      8,000 at 12 h and 2,000 at 24 h, with 1 and 0.05 h steps, results
      every step.
  dry_start_<si|english>_m<method>_<bed|below|above>_dt<s>
      a section that starts dry: 5 sections 100 m apart, a trapezoid 10 m
      wide at its bed with 2:1 sides 3 m high, n 0.035, bed slope 0.002,
      the outlet a D03 rating of the normal depth after a row of 0 at the
      bed; 10 m3/s flowing in and given as every section's XIN discharge,
      every XIN water surface at the normal depth (0.84 m) but the middle
      section's, at its bed, 0.5 m below it or 1 mm above it; methods 2, 3
      and 4, theta 0.6, steps of 1, 5, 10, 30, 60 and 300 s, 2 h, results
      every step; in SI units or in English units (every length in feet,
      every discharge in ft3/s).
  balance_pool
      a pool drained by a prescribed outflow: two sections 1 km apart, a
      level bed 100 m wide at 100 m with 1:1 sides 20 m high, n 0.035,
      water at 110 m; 5 m3/s flow in and a D02 series lets 40 m3/s out;
      method 2, theta 0.6, 0.05 h steps, 6 h, results hourly.
  balance_flood
      a flood through a reach: three sections 1 km apart with one
      interpolated between each pair, a trapezoid 20 m wide at its bed with
      1:1 sides 6 m high, n 0.03, slope 0.001, an outlet rating of the
      normal depth; the inflow rises from 50 m3/s at 2 h to 150 m3/s at
      12 h; method 2, theta 0.6, 1 h steps, 16 h, results hourly; the run
      starts from the steady profile.
  flushing_<exner|unsteady>[_banks]
      a sand-bed pool flushed: 11 sections 200 m apart on a bed slope of
      0.0008, a bed 36 m wide with 2:1 banks 6 m high, n 0.025; 50 m3/s
      carrying 3,000 t/day of sand (0.125 to 1 mm in three classes) enter;
      the outlet's water surface (D01) stands 5 m above its bed to 1 h and
      falls to 1.12 m above it (the normal depth of 50 m3/s) at 7 h; the
      sand bed 0.5 m over 2 m over the bottom layer; Engelund-Hansen; the
      bed moves between the toes of the banks (FIM limits there), or, with
      _banks, up to the top of the banks (limits at the section's ends);
      Exner routing (YSL item 2 = 1) or the unsteady routing (2); method 2,
      theta 0.6, 36 s steps, 24 h, results and geometry hourly.
Every section has XFL 0.3 0.1 but the estuaries', the pool's and the
flood's (0.1 0.3); every XIN not named above lies at the bed with no
discharge, so that the run starts from the steady profile of its start
(section 14.1); the YSL tolerance is 0.0001 m but where named (0.0003 ft
for the flood down 8 miles, 0.001 m for the flood through a reach and
section 13's case, 0.01 ft for the example)."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import trials  # noqa: E402
from trials import clip, inputs_main  # noqa: E402

G = 9.81
KM_ENGLISH = 1.486   # Manning's factor in English units


def f(v):
    return f"{v:.6g}"


def conveyance(zones, y, km=1.0):
    """Conveyance at the height y of the zones [(points, n), ...], each its
    own part."""
    k = 0.0
    for pts, n in zones:
        a, p = clip(pts, y)
        if p > 0:
            k += km / n * a * (a / p) ** (2 / 3)
    return k


def trapezoid(bed, side, height, start=0.0):
    return [(start, height), (start + side * height, 0.0), (start + side * height + bed, 0.0),
            (start + 2 * side * height + bed, height)]


def header(title, isolve, dt, t_end, out, theta=0.6, tol=0.0001, si=True, sed=0, geometry=1):
    return [f"YTT {title}",
            "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
            f"YSL {isolve} {sed} {f(tol)} {theta:g} 1.0 {1 if si else 0} 1 {1 if si else 0}",
            "*   t_end hotstart qmin t_start out_mode year month day hour",
            f"YTM {f(t_end)} 0 0.0 0.0 {geometry} 2026 6 1 0.0",
            f"YDT 0.0 {f(dt)} {f(out)} {f(out)}"]


def section(ident, x, zb, pts, n, banks=None, n_plain=None, losses="0.3 0.1", z0=None,
            digits=3, between=0):
    """A section's records, `between` sections interpolated below it; its
    XIN at z0 or, by default, at the bed, with no discharge."""
    lb, rb = banks if banks else (pts[0][0], pts[-1][0])
    lines = [f"XIN {ident} {f(z0) if z0 is not None else '0.0'} 0.0",
             f"XST {f(x)} 0.0 0.0 0.0 {between} 0 0.0",
             "XSP " + " ".join(f"{f(s)} {zb + h:.{digits}f}" for s, h in pts)]
    if banks:
        lines.append(f"XRH {f(pts[0][0])} {n_plain} {f(lb)} {n} {f(rb)} {n_plain}")
    else:
        lines.append(f"XRH {f(pts[0][0])} {n}")
    return lines + [f"XOX {f(lb)} {f(rb)}", f"XFL {losses}",
                    f"XSL 0.0 {f(x)} {f(pts[-1][0])} {f(x)}"]


# ---- the method, theta and the step: a flood down 8 miles -----------------
MILE = 5280.0
FLOOD = [(0.0, 2000.0), (6.0, 2000.0), (12.0, 8000.0), (24.0, 2000.0), (100.0, 2000.0)]
FLOOD_PTS = [(0.0, 30.0), (100.0, 16.0), (400.0, 9.0), (422.0, 8.0), (438.0, 1.0), (440.0, 0.0),
             (530.0, 0.0), (532.0, 1.0), (548.0, 8.0), (570.0, 9.0), (870.0, 16.0),
             (970.0, 30.0)]
FLOOD_BANKS = (422.0, 548.0)
FLOOD_SLOPE = 0.003


def flood_zones():
    lb, rb = FLOOD_BANKS
    return [([p for p in FLOOD_PTS if p[0] <= lb], 0.07),
            ([p for p in FLOOD_PTS if lb <= p[0] <= rb], 0.035),
            ([p for p in FLOOD_PTS if p[0] >= rb], 0.07)]


def methods(isolve, theta, dt):
    n_sec, dx = 17, MILE / 2.0
    lines = header("a flood down 8 miles of river", isolve, dt, 36.0, max(dt, 0.25), theta,
                   tol=0.0003, si=False)
    lines += ["UFB 2"] + [f"U02 {f(t)} {f(q)}" for t, q in FLOOD]
    lines += ["DFB 3", "D03 0.0 100.00"]
    for y in (0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 25, 30):
        q = conveyance(flood_zones(), y, KM_ENGLISH) * math.sqrt(FLOOD_SLOPE)
        lines.append(f"D03 {q:.1f} {100.0 + y:.2f}")
    lines += ["INF 0", "LNF 0"]
    for k in range(n_sec):
        x = dx * (n_sec - 1 - k)
        lines += section(f"M{k + 1}", x, 100.0 + FLOOD_SLOPE * x, FLOOD_PTS, 0.035,
                         FLOOD_BANKS, 0.07, digits=2)
    return lines + ["END"]


# ---- a stage series at an outlet: estuaries --------------------------------
MEAN, TIDE, PERIOD = 105.0, 1.5, 12.0


def tide(t):
    return MEAN + TIDE * math.sin(2.0 * math.pi * t / PERIOD)


def estuary(isolve, theta, dt, bed=200.0, depth=5.0, dx=1000.0, n=0.025, height=10.0):
    """An estuary 20 km long, its bed level at MEAN - depth."""
    n_sec = int(round(20000.0 / dx)) + 1
    zb = MEAN - depth
    lines = header("an estuary", isolve, dt, 24.0, max(dt, 0.05), theta)
    lines[-1] += f" {n_sec}"
    lines += ["UFB 2", "U02 0.0 10", "U02 1000.0 10", "DFB 1"]
    lines += [f"D01 {f(0.25 * k)} {tide(0.25 * k):.6f}" for k in range(101)]
    lines += ["INF 0", "LNF 0"]
    pts = trapezoid(bed, 2.0, height)
    for k in range(n_sec):
        lines += section(f"E{k + 1}", (n_sec - 1 - k) * dx, zb, pts, n, losses="0.1 0.3",
                         z0=MEAN)
    return lines + ["END"]


def wave_time(bed, depth, dx):
    """The mouth's control length (half a reach) over its wave speed
    sqrt(g A/B) at mean water, 2:1 sides (s)."""
    a, b = (bed + 2.0 * depth) * depth, bed + 4.0 * depth
    return 0.5 * dx / math.sqrt(G * a / b)


OTHER_ESTUARIES = [(100.0, 6.0, 2000.0), (100.0, 3.0, 1000.0), (30.0, 3.0, 500.0)]


def other_step(bed, depth, dx, half):
    dt = math.floor(wave_time(bed, depth, dx) / 3600.0 * 1e4) / 1e4
    return math.floor(dt / 2.0 * 1e5) / 1e5 if half else dt


# ---- the unsteady example (examples/unsteady/case.dat) ---------------------
# example.dat beside this file is a copy of the example's input as shipped.
EXAMPLE = os.path.join(HERE, "example.dat")


def example(ysl=None, ydt=None):
    """The lines of the unsteady example (example.dat), with its YSL and YDT
    records replaced by those given."""
    with open(EXAMPLE) as fh:
        lines = fh.read().splitlines()
    for key, record in (("YSL", ysl), ("YDT", ydt)):
        if record is not None:
            at = next(k for k, line in enumerate(lines) if line.split()[:1] == [key])
            lines[at] = record
    return lines


# ---- the one-river case of section 13 --------------------------------------


def section13(ysl="YSL 1 0 0.001 0.6 1.0 1 1 1", ydt="YDT 0.0 1.0 6.0 6.0 1 4"):
    """The records of the one-river steady case of docs/input.md section 13,
    with its YSL and YDT records replaced by those given."""
    return trials.section13({"YSL": ysl, "YDT": ydt})


# ---- the water balance -----------------------------------------------------


def balance_pool():
    lines = header("a pool drained by a prescribed outflow", 2, 0.05, 6.0, 1.0)
    lines += ["UFB 2", "U02 0.0 5.0", "U02 100.0 5.0", "DFB 2", "D02 0.0 40.0", "D02 100.0 40.0",
              "INF 0", "LNF 0"]
    pts = trapezoid(100.0, 1.0, 20.0)
    for k, x in enumerate((1000.0, 0.0)):
        lines += section(f"P{k + 1}", x, 100.0, pts, 0.035, losses="0.1 0.3", z0=110.0)
    return lines + ["END"]


def balance_flood():
    lines = header("a flood through a reach", 2, 1.0, 16.0, 1.0, tol=0.001)
    lines += ["UFB 2", "U02 0.0 50.0", "U02 2.0 50.0", "U02 12.0 150.0", "U02 100.0 150.0",
              "DFB 3"]
    pts = trapezoid(20.0, 1.0, 6.0)
    for y in (0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0):
        q = conveyance([(pts, 0.03)], y) * math.sqrt(0.001)
        lines.append(f"D03 {q:.2f} {100.0 + y:.2f}")
    lines += ["INF 0", "LNF 0"]
    for k, x in enumerate((2000.0, 1000.0, 0.0)):
        lines += section(f"S{k + 1}", x, 100.0 + 0.001 * x, pts, 0.03, losses="0.1 0.3",
                         between=1 if x > 0 else 0)
    return lines + ["END"]


# ---- a flushing: the balance with a moving bed -----------------------------
FLUSH_PTS = [(0.0, 6.0), (12.0, 0.0)] + [(12.0 + 2.0 * k, 0.0) for k in range(1, 18)] + \
            [(48.0, 0.0), (60.0, 6.0)]
FLUSH_SLOPE, FLUSH_N, FLUSH_Q = 0.0008, 0.025, 50.0


def flush_normal_depth():
    lo, hi = 0.0, 6.0
    for _ in range(100):
        y = 0.5 * (lo + hi)
        q = conveyance([(FLUSH_PTS, FLUSH_N)], y) * math.sqrt(FLUSH_SLOPE)
        lo, hi = (y, hi) if q < FLUSH_Q else (lo, y)
    return 0.5 * (lo + hi)


def flushing(sed, banks=False):
    """sed: 1 Exner routing, 2 the unsteady routing; banks: the bed moves up
    to the section's ends."""
    yn = round(flush_normal_depth(), 2)
    lines = header("a sand-bed pool flushed", 2, 0.01, 24.0, 1.0, sed=sed, geometry=2)
    lines += ["UFB 2", f"U02 0.0 {f(FLUSH_Q)}", f"U02 100.0 {f(FLUSH_Q)}", "DFB 1",
              "D01 0.0 105.0", "D01 1.0 105.0", f"D01 7.0 {100.0 + yn:.2f}",
              f"D01 100.0 {100.0 + yn:.2f}", "INF 0", "LNF 0"]
    for k in range(11):
        x = 200.0 * (10 - k)
        lines += section(f"F{k + 1}", x, 100.0 + FLUSH_SLOPE * x, FLUSH_PTS, FLUSH_N)
    limits = (0.0, 60.0) if banks else (12.0, 48.0)
    lines += ["YST 3 1.0 1 10 0.1 10.0 3", "YSP 0.004 0.0625 2.0 0.15 2.65",
              "YSG 0.125 0.25 0", "YSG 0.25 0.5 0", "YSG 0.5 1 0",
              "USB 4", "US4 0.0 3000", "US4 100.0 3000", "USS 0.0 30 50 20", "LNS 0",
              "BT1 1 11", "BTT 0.5 2.0", "BTT 0.5 2.0", "BP1 1",
              "BPL 30 50 20", "BPL 30 50 20", "BPL 30 50 20",
              "TMP 0.0 15.0", "TMP 100.0 15.0", "FI0"]
    # A row for every section: limits interpolated between listed entries
    # could come out a round-off inside a point standing at them.
    for _ in range(11):
        lines.append(f"FIM {f(limits[0])} {f(limits[1])} {f(limits[0])} {f(limits[1])} 90.0 "
                     "110.0")
    lines += ["SEQ ENGELUND", "SA1 1 11", "SAT 35 32 0.25 1.0 1.0 0 0 0",
              "SAT 35 32 0.25 1.0 1.0 0 0 0"]
    return lines + ["END"]


# ---- the one-river case of section 13: what a run writes, and when ----------
# Its records as section 13 prints them, with some of them replaced (by
# key: a record, or a list of records in place of it).


def section13_with(replace):
    """The lines of section 13's case, the first record of each key of
    replace replaced by the record (or the list of records) it maps to."""
    return trials.section13(replace)


def zba_section():
    """Two sections 1,000 ft apart of the section of docs/input.md 12.3
    (a flat bed at 108 ft between banks at 50 and 150 ft), steady, 500
    ft3/s, the outlet's water surface at 112 ft."""
    lines = ["YTT the mean bed of a section", "YSL 1 0 0.001 0.6 1.0 0 1 0",
             "YTM 1.0 0 0.1 0.0 1 2026 5 1 0.0", "YDT 0.0 1.0 1.0 1.0", "UFB 2", "U02 0.0 500.0",
             "DFB 1", "D01 0.0 112.0", "INF 0", "LNF 0"]
    for k, x in enumerate((1000.0, 0.0)):
        lines += [f"XIN Z{k + 1} 0.0 0.0", f"XST {f(x)} 0.0 0.0 0.0 0 0 0.0",
                  "XSP 0 120 50 116 60 108 140 108 150 116 200 120", "XRH 0 0.035",
                  "XOX 50 150", "XFL 0.3 0.1", f"XSL 0.0 {f(x)} 200 {f(x)}"]
    return lines + ["END"]


# ---- where an unsteady run starts and when it takes its boundary values: a
# reach in English units ----------------------------------------------------
REACH_PTS = trapezoid(100.0, 2.0, 20.0)   # ft
REACH_N, REACH_SLOPE, REACH_Q = 0.035, 0.001, 2000.0
REACH_DX, REACH_SURVEYED, REACH_BETWEEN = 5280.0, 5, 4
REACH_STEADY = [(0.0, REACH_Q), (100.0, REACH_Q)]
REACH_RAMP = [(0.0, 2000.0), (10.0, 2000.0), (20.0, 4000.0), (100.0, 4000.0)]
REACH_PEAK = [(0.0, 2000.0), (6.0, 2000.0), (12.0, 8000.0), (24.0, 2000.0), (100.0, 2000.0)]


def normal_depth(pts, n, slope, q, km=1.0):
    """The depth at which Manning's discharge of the points on the slope is
    q (bisection)."""
    lo, hi = 0.0, pts[0][1]
    for _ in range(100):
        y = 0.5 * (lo + hi)
        lo, hi = (y, hi) if conveyance([(pts, n)], y, km) * math.sqrt(slope) < q else (lo, y)
    return 0.5 * (lo + hi)


def reach(inflow, dt, t_end, out, raised=None, q0=0.0):
    """The reach: 5 sections 5,280 ft apart, 4 interpolated between each
    pair, method 2.  raised: None, every XIN at the bed with no discharge;
    else every XIN water surface `raised` ft above the normal depth of
    2,000 ft3/s, with q0 ft3/s."""
    yn = normal_depth(REACH_PTS, REACH_N, REACH_SLOPE, REACH_Q, KM_ENGLISH)
    lines = header("a reach in English units", 2, dt, t_end, out, tol=0.0003, si=False)
    lines += ["UFB 2"] + [f"U02 {f(t)} {f(q)}" for t, q in inflow]
    lines += ["DFB 3", "D03 0.0 100.00"]
    for y in (0.5, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20):
        q = conveyance([(REACH_PTS, REACH_N)], y, KM_ENGLISH) * math.sqrt(REACH_SLOPE)
        lines.append(f"D03 {q:.1f} {100.0 + y:.2f}")
    lines += ["INF 0", "LNF 0"]
    for k in range(REACH_SURVEYED):
        x = REACH_DX * (REACH_SURVEYED - 1 - k)
        zb = round(100.0 + REACH_SLOPE * x, 3)   # as the points give it
        z0 = None if raised is None else zb + yn + raised
        records = section(f"R{k + 1}", x, zb, REACH_PTS, REACH_N, z0=z0,
                          between=REACH_BETWEEN if k + 1 < REACH_SURVEYED else 0)
        if raised is not None:
            records[0] = f"XIN R{k + 1} {zb + yn + raised:.4f} {f(q0)}"
        lines += records
    return lines + ["END"]


# ---- a section that starts dry with a discharge flowing through it ---------
FOOT_M = 0.3048
DRY_PTS = trapezoid(10.0, 2.0, 3.0)   # m
DRY_N, DRY_SLOPE, DRY_Q, DRY_DX = 0.035, 0.002, 10.0, 100.0
# The middle section's XIN water surface against its bed (m).
DRY_STARTS = {"bed": 0.0, "below": -0.5, "above": 0.001}
DRY_STEPS = (1, 5, 10, 30, 60, 300)   # s


def dry_start(english, isolve, start, step):
    """Five sections 100 m apart, 10 m3/s flowing in and given as every
    section's XIN discharge, every XIN water surface at the normal depth
    but the middle section's, DRY_STARTS[start] m from its bed; `step` s,
    2 h, results every step; in feet where english."""
    unit = 1.0 / FOOT_M if english else 1.0
    km = KM_ENGLISH if english else 1.0
    pts = [(x * unit, y * unit) for x, y in DRY_PTS]
    q = DRY_Q * unit ** 3
    yn = normal_depth(pts, DRY_N, DRY_SLOPE, q, km)
    dt = step / 3600.0
    lines = header("a section that starts dry", isolve, dt, 2.0, dt, tol=0.0001 * unit,
                   si=not english)
    lines += ["UFB 2", f"U02 0.0 {f(q)}", f"U02 100.0 {f(q)}", "DFB 3", "D03 0.0 100.0000"]
    for y in (0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0):
        qy = conveyance([(pts, DRY_N)], y * unit, km) * math.sqrt(DRY_SLOPE)
        lines.append(f"D03 {qy:.4f} {100.0 + y * unit:.4f}")
    lines += ["INF 0", "LNF 0"]
    for k in range(5):
        x = DRY_DX * unit * (4 - k)
        zb = round(100.0 + DRY_SLOPE * x, 3)   # as the points give it
        z0 = zb + (DRY_STARTS[start] * unit if k == 2 else yn)
        records = section(f"D{k + 1}", x, zb, pts, DRY_N, z0=z0)
        records[0] = f"XIN D{k + 1} {z0:.6f} {f(q)}"
        lines += records
    return lines + ["END"]


# ---- every run ---------------------------------------------------------------


def all_runs():
    """Every run: name -> a function giving its input lines."""
    runs = {}
    for m in (2, 3, 4):
        for dt in (0.05, 0.25, 1.0, 6.0):
            runs[f"methods_m{m}_theta0.6_dt{f(dt)}"] = lambda m=m, dt=dt: methods(m, 0.6, dt)
    for theta in (1.0, 0.5):
        runs[f"methods_m2_theta{f(theta)}_dt0.05"] = lambda theta=theta: methods(2, theta, 0.05)
    for dt in (0.0025, 0.01, 0.02, 0.05, 0.1, 0.2):
        runs[f"estuary_m2_theta0.6_dt{f(dt)}"] = lambda dt=dt: estuary(2, 0.6, dt)
    for m, theta in ((3, 0.6), (4, 0.6), (2, 1.0)):
        runs[f"estuary_m{m}_theta{f(theta)}_dt0.1"] = lambda m=m, theta=theta: estuary(
            m, theta, 0.1)
    for bed, depth, dx in OTHER_ESTUARIES:
        for half in (False, True):
            runs[f"estuary_b{f(bed)}_y{f(depth)}_dx{f(dx)}_{'half' if half else 'full'}"] = (
                lambda bed=bed, depth=depth, dx=dx, half=half: estuary(
                    2, 0.6, other_step(bed, depth, dx, half), bed, depth, dx, 0.03,
                    depth + 5.0))
    runs["example_m4_dt6"] = lambda: example("YSL 4 0 0.01 0.6 1.0 0 1 0", "YDT 0.0 6.0 6.0 6.0")
    runs["unsteady_example"] = example
    runs["unsteady_example_tol0.0003"] = lambda: example("YSL 2 0 0.0003 0.6 1.0 0 1 0")
    runs["section13_unsteady"] = lambda: section13("YSL 2 0 0.001 0.6 1.0 1 1 1")
    runs["section13_unsteady_out1"] = lambda: section13("YSL 2 0 0.001 0.6 1.0 1 1 1",
                                                        "YDT 0.0 1.0 1.0 1.0 1 4")
    runs["section13_unsteady_dt0.05"] = lambda: section13("YSL 2 0 0.001 0.6 1.0 1 1 1",
                                                          "YDT 0.0 0.05 0.05 1.0 1 4")
    runs["balance_pool"] = balance_pool
    runs["balance_flood"] = balance_flood
    for name, sed in (("exner", 1), ("unsteady", 2)):
        for banks in (False, True):
            runs[f"flushing_{name}{'_banks' if banks else ''}"] = (
                lambda sed=sed, banks=banks: flushing(sed, banks))
    # What a run writes, and when: section 13's case as printed, then with
    # other intervals, steps and records.
    runs["section13_steady"] = section13
    for name, records in (
            ("section13_out3_plots1", {"YDT": "YDT 0.0 1.0 3.0 1.0 1 4"}),
            ("section13_out1", {"YDT": "YDT 0.0 1.0 1.0 1.0 1 4"}),
            ("section13_out12_plots6", {"YTM": "YTM 48.0 0 0.1 0.0 1 2026 5 1 0.0",
                                        "YDT": "YDT 0.0 1.0 12.0 6.0 1 4"}),
            ("section13_dt0.75_out1", {"YDT": "YDT 0.0 0.75 1.0 1.0 1 4"}),
            ("section13_dt0.125", {"YDT": "YDT 0.0 0.125 1.0 1.0"}),
            ("section13_ratings", {"YDT": "YDT 0.0 1.0 3.0 1.0 1 4",
                                   "UFB": ["YCP 1500 40 120", "UFB 2"]}),
            ("section13_withdrawal", {"LNF": ["LNF 1", "LFL 1200 800", "LFD 0.0 -100"]}),
            ("section13_flow_outlet", {"DFB": "DFB 2", "D01": "D02 0.0 40.0"})):
        runs[name] = lambda records=records: section13_with(dict(records))
    runs["zba_section"] = zba_section
    # Where an unsteady run starts, and when it takes its boundary values.
    runs["reach_from_steady"] = lambda: reach(REACH_STEADY, 0.25, 48.0, 1.0)
    runs["reach_xin_q1000"] = lambda: reach(REACH_STEADY, 0.25, 48.0, 1.0, 0.0, 1000.0)
    runs["reach_xin_raised1ft"] = lambda: reach(REACH_STEADY, 0.25, 48.0, 1.0, 1.0, REACH_Q)
    for dt in (1.0, 0.25):
        runs[f"reach_ramp_dt{f(dt)}"] = lambda dt=dt: reach(REACH_RAMP, dt, 24.0, 1.0)
    for dt in (1.0, 0.05):
        runs[f"reach_peak_dt{f(dt)}"] = lambda dt=dt: reach(REACH_PEAK, dt, 24.0, dt)
    for english in (False, True):
        for m in (2, 3, 4):
            for start in DRY_STARTS:
                for step in DRY_STEPS:
                    runs[f"dry_start_{'english' if english else 'si'}_m{m}_{start}_dt{step}"] = (
                        lambda english=english, m=m, start=start, step=step: dry_start(
                            english, m, start, step))
    return runs


def main():
    inputs_main(__doc__, HERE, all_runs(), lambda: methods(2, 0.6, 0.05))


if __name__ == "__main__":
    main()
