#!/usr/bin/env python3
"""Writes the inputs of the drying-river trials of docs/input.md section
14.3 (choosing the method, theta and the time step: rivers that run dry,
the water made where they do, draws out of a drained head).

    python3 make_inputs.py                  # case.dat beside this file: the
                                            # inflow stopping for 6 h over a
                                            # rating without a row at the bed
    python3 make_inputs.py -o my.dat        # the same, elsewhere
    python3 make_inputs.py --runs DIR       # every run the section quotes,
                                            # DIR/<name>/case.dat

The river: 11 sections 250 m apart (station 2,500
m at the head, 0 at the outlet, its bed at 100 m there), every one a
trapezoid 8 m wide at its bed with 1:1 sides 4 m high, n 0.03, bed slope
0.0008; its outlet a rating of the channel's normal depth on the bed slope
whose first row passes 0.514 m3/s at 0.2 m (with a row of 0 at the bed
before it in the runs that say so); theta 0.6; every XIN at the bed with no
discharge, so that each run starts from the steady profile of its start
(section 14.1); results every step.  The steep river is the same at a bed
slope of 0.02.  The draws out of a drained head run on another channel: 5
sections 100 m apart, a trapezoid 10 m wide at its bed with 2:1 sides 6 m
high, n 0.035, slope 0.03, a rating with a row at the bed, then 1 m3/s at
its normal depth (0.096 m); method 3, 20 s steps, 2 h.  Every section's
loss coefficients are the usual XFL 0.3 0.1.

The runs:
  flow_stops            the inflow of 10 m3/s stopping for 6 h (rows 0 h 10,
                        2 h 10, 4 h 0, 10 h 0, 12 h 10), no row at the bed;
                        method 4, 36 s steps, 16 h (case.dat)
  flow_stops_bed_row    the same with a row at the bed; method 2 (centred),
                        72 s steps
  flow_stops_bed_row_36s  the same with 36 s steps
  flow_stops_base_flow  the same as flow_stops, the inflow falling to 1 m3/s
                        in place of 0
  head_drawn            the upstream discharge falling from 10 to -3 m3/s over
                        2 to 4 h, back to 10 over 12 to 14 h, a row at the
                        bed; method 4, 72 s steps, 18 h; results every step
  head_drawn_out0.25, head_drawn_out0.5
                        the same with results every 0.25 h and every 0.5 h
  head_drawn_base_flow  the same falling to 1 m3/s in place of -3
  steep_pump            the steep river at 10 m3/s, a row at the bed, a pump
                        asking 10 m3/s at its middle section (1,250 m) from
                        the start; method 3, 18 s steps, 8 h
  draw<q>               the steep channel at 10 m3/s turning at 1 h to a
                        steady draw of q m3/s out through its head, q from
                        0.10 to 2.50 m3/s, 0.05 apart
  draw0.35_pump2at0, draw2.50_pump2at380
                        the draws of 0.35 and 2.5 m3/s with a pump of 2 m3/s
                        from the start at the last section and at the head
  draw0.35_reversed, draw0.35_pump2at0_reversed
                        the draw of 0.35 m3/s without and with the pump at
                        the last section, the loss coefficients reversed
                        (XFL 0.1 0.3)
  flow_stops_bed_row_base_flow
                        flow_stops_bed_row falling to a base flow of 1 m3/s
                        in place of 0 (the base-flow twin of its breakdown)
  base_flow_for_draws   the steep channel turning at 1 h to a base flow of
                        1 m3/s in place of a draw (the base-flow twin of the
                        draws' breakdowns)
  side_channel_dt<h>, side_channel_q10_dt<h>
                        a side channel drying below its junction: river 1
                        (11 sections 300 m apart, 6,000 to 3,000 m, a
                        trapezoid 15 m wide at its bed with sides rising 4 m
                        over 8 m, n 0.03, slope 0.0005, its bed 32 m at the
                        junction) splits into river 2 (the same at 12 m
                        wide, 3,000 to 0 m) and a side channel, river 3
                        (5 m wide, slope 0.001, its head 1 m above the
                        junction's bed); both end in normal-depth ratings
                        with a row at the bed; the inflow falls from 30 to 3
                        m3/s over 2 to 8 h (_q10: to 10 m3/s), so that from
                        about 8 h the junction stands below the side
                        channel's head; XFL 0.1 0.3; the centred method
                        (method 2), steps of <h> h, 24 h, results every
                        0.5 h (the network of tests/e2e/test_drying_runs.cpp)
  lake<z>_m<method>_dt<h>
                        pools at rest among dry sections: the lake of
                        tests/cases/unsteady_lake (six irregular sections 1
                        km apart, nine with the interpolated ones, their
                        lowest points at 5, 3, 7.5, 2, 4 and 3 m from the
                        head down; no inflow; the outlet a stage series at
                        the level) with every XIN at the level z (3, 4, 5,
                        7.5, 7.6 or 8 m) and no discharge; theta 0.6, YSL
                        tolerance 0.001 m; methods 2, 3 and 4, steps of <h>
                        h (0.01, 0.05), 10 h, results hourly
  lake<z>_slot<w>to<b>_m<method>_dt<h>
                        the same at 3, 4, 5 and 7.5 m with a slot w m wide
                        cut at each section's lowest point down to b m (1
                        to 2.5, 0.2 to 2.5, 1 to 2.9), its walls falling
                        over 1 cm (a section whose lowest point lies lower
                        left as it is)
  lake<z>_in<q>_m<method>_dt<h>
                        the same with q m3/s entering at the head from the
                        start: 0.1 and 1 at 3 and 5 m, 5, 20 and 50 at 3 m
  side_channel_m<method>_dt<h>
                        the side channel under methods 3 (0.05 h steps) and
                        4 (0.01 h)
  reservoir_in<q>_dt<h> a reservoir running out behind a breached dam onto
                        a dry valley: five sections of a floor 500 m wide
                        with sides rising 30 m over 150 m at 14,000 to
                        10,010 m (the bed 100 m at the dam, rising 0.002
                        upstream), the
                        pool at 118 m, the dam breached from 1 h on (40 m
                        wide, down to 101 m, over 1.5 h); below it 21
                        sections 500 m apart of a valley (a channel 10 m
                        wide at its bed and 20 m at its banks, 3 m deep,
                        between floodplains rising to 12 m, 400 m wide in
                        all; n 0.035 in the channel, 0.05 elsewhere; the
                        bed 99 m at 10,000 m falling 0.002), dry at the
                        start, over a normal-depth rating with a row at the
                        bed; q m3/s entering the reservoir (0.01 and 0.1
                        with 0.002 h steps, 0.5 with 0.01 h); the centred
                        method, 8 h, results every 0.25 h
  flood_theta<t>_dt<s>  a flood down a dry channel: 51 sections 100 m apart,
                        a trapezoid 10 m wide at its bed with 2:1 sides 6 m
                        high, n 0.035, slope 0.002, XFL 0.1 0.3, its
                        outlet's rating the normal depth from 0.1 m3/s (no
                        row at the bed); the inflow rising from 0 to 100
                        m3/s over 0.5 h; theta t, method 4, s-second steps
                        (0.6 with 10 and 30 s, 1 with 30 s), 3 h, results
                        every step
  dam_break, dam_break_20m
                        a dam break onto a dry bed: 201 sections 10 m
                        apart, a trapezoid 10 m wide at its bed with 1:1
                        sides 25 m high, n 0.03, slope 0.005 (0.002), XFL
                        0.1 0.3, its outlet's rating the normal depth from
                        0.5 m3/s (no row at the bed); the first 60 sections
                        start at a pool 10 m (20 m) above the first
                        section's bed, the rest dry, no inflow; method 4,
                        0.25 s steps, 120 s, results every step
  closed_outlet         two sections 1 km apart, closed at the outlet (a
                        discharge of 0), the first section's bed 5 m below
                        the second's (a trapezoid 10 m wide at its bed with
                        2:1 sides 6 m high, n 0.035, XFL 0.1 0.3); the
                        second starts 2 m deep, the first 1 cm, each with
                        1e-6 m3/s; no inflow; method 4, 180 s steps, 6 h,
                        results every step
  flashy_base<q>_dt<h>  a flashy river: 51 sections 100 m apart, a
                        trapezoid 60 m wide at its bed with 1:1 sides 5 m
                        high, n 0.035, slope 0.002, its outlet's rating the
                        normal depth from 0.05 m3/s (no row at the bed);
                        a base flow of q m3/s (0.05, about 1 cm deep; 0.5,
                        1, 2) rising over 1 to 3 h to 200 m3/s, then held;
                        method 4, steps of <h> h (0.1, 0.05, 0.025, 0.01),
                        12 h, results every 0.25 h

measure.py runs them and prints the figures of the section from their
result and error files."""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from trials import wet_part, write  # noqa: E402
import textwrap


def number(v):
    """A value as the inputs write it: ten significant digits."""
    return f"{v:.10g}"


# The rows of the inflow that stops for 6 h (h, m3/s).
FLOW_STOPS = [(0.0, 10.0), (2.0, 10.0), (4.0, 0.0), (10.0, 0.0), (12.0, 10.0),
              (1000.0, 10.0)]
# The upstream discharge drawing water out through the head (h, m3/s).
HEAD_DRAWN = [(0.0, 10.0), (2.0, 10.0), (4.0, -3.0), (12.0, -3.0), (14.0, 10.0),
              (1000.0, 10.0)]


class Channel:
    """A straight prismatic channel: a trapezoid (bed width, side slope
    horizontal per vertical, height), Manning n, its bed falling at `slope`
    to 100.0 m at the last section, `sections` sections `dx` apart."""

    def __init__(self, **kw):
        self.sections = 11
        self.dx = 250.0            # m between sections
        self.bed_width = 8.0       # m
        self.side = 1.0            # horizontal per vertical
        self.height = 4.0          # m of the section above its bed
        self.n = 0.03
        self.slope = 0.0008
        self.isolve = 4            # YSL item 1
        self.theta = 0.6
        self.dt = 36.0             # s
        self.t_end = 16.0          # h
        self.out = None            # h between result blocks (None: every step)
        self.series = 6            # the section the time series follows
        self.inflow = FLOW_STOPS   # rows (h, m3/s)
        self.least = None          # m3/s, the rating's first row (None: 0.2 m deep)
        self.bed_row = False       # a row of 0 m3/s at the outlet's bed first
        self.pumps = []            # (station, m3/s taken, from h)
        self.losses = "0.3 0.1"    # XFL: expansion, contraction
        self.title = "Drying river"
        self.outlet = None         # the outlet's records in place of the rating
        self.wet = 0.0             # m of water on every section's bed at the start
        self.pool = None           # m, the level of a pool over the first sections
        self.pool_sections = 0
        self.start_heights = {}    # section: m of its start surface above its bed
        self.start_q = 0.0         # m3/s every section starts with (XIN item 3)
        for k, v in kw.items():
            if not hasattr(self, k):
                raise TypeError(k)
            setattr(self, k, v)

    def manning(self, y):
        """Manning's discharge (m3/s) at depth y (m) on the bed slope."""
        if y <= 0.0:
            return 0.0
        a = (self.bed_width + self.side * y) * y
        p = self.bed_width + 2.0 * y * math.sqrt(1.0 + self.side * self.side)
        return a * math.pow(a / p, 2.0 / 3.0) * math.sqrt(self.slope) / self.n

    def normal_depth(self, q):
        lo, hi = 0.0, 50.0
        for _ in range(200):
            m = (lo + hi) / 2.0
            if self.manning(m) < q:
                lo = m
            else:
                hi = m
        return (lo + hi) / 2.0

    def bed(self, k):
        """Bed of section k, 1 to `sections`."""
        return 100.0 + self.slope * (self.sections - k) * self.dx

    def start(self, k):
        """The XIN water surface of section k: its bed, `wet` above it, the
        pool's level or its own height above the bed."""
        z = self.bed(k) + self.wet
        if self.pool is not None and k <= self.pool_sections:
            z = max(z, self.pool)
        if k in self.start_heights:
            z = self.bed(k) + self.start_heights[k]
        return z

    def from_steady_profile(self):
        """Whether the run starts from the start time's steady profile: no
        section starts above its bed, none with a discharge."""
        return not self.start_q and all(self.start(k) <= self.bed(k)
                                        for k in range(1, self.sections + 1))

    def rating(self):
        """The outlet's rows (m3/s, stage)."""
        least = self.least if self.least is not None else self.manning(0.2)
        y0 = self.normal_depth(least)
        rows = [(0.0, 100.0)] if self.bed_row else []
        rows.append((least, 100.0 + y0))
        for y in (0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0,
                  10.0, 15.0, 20.0, 25.0):
            if y0 < y <= self.height:
                rows.append((self.manning(y), 100.0 + y))
        return rows

    def text(self, about):
        """The input file; `about` says what the run is (comment lines)."""
        out_h = self.out if self.out is not None else self.dt / 3600.0
        t = ["* ZEPHRA trial: a river that runs dry (docs/input.md 14.3).",
             *("* " + line for item in about for line in textwrap.wrap(item, 76)),
             "* Written by make_inputs.py.",
             f"YTT {self.title}",
             "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
             f"YSL {self.isolve} 0 0.0001 {number(self.theta)} 1.0 1 1 1",
             "*   t_end hotstart qmin t_start out_mode year month day hour",
             f"YTM {number(self.t_end)} 0 0.0 0.0 1 2026 1 1 0.0",
             "*   from dt (h) results plots, the section of the time series",
             f"YDT 0.0 {number(self.dt / 3600.0)} {number(out_h)} {number(out_h)} "
             f"{self.series}",
             "*   the upstream discharge (h, m3/s)",
             "UFB 2"]
        t += [f"U02 {number(h)} {number(q)}" for h, q in self.inflow]
        if self.outlet:
            t += self.outlet
        else:
            t += ["*   the outlet: a rating of the normal depth on the bed slope (m3/s, m)",
                  "DFB 3"]
            t += [f"D03 {number(q)} {number(z)}" for q, z in self.rating()]
        t.append("INF 0")
        t.append(f"LNF {len(self.pumps)}")
        for station, q, start in self.pumps:
            t.append(f"*   a pump taking {number(q)} m3/s at the section at {number(station)} m"
                     f" from {number(start)} h on")
            t.append(f"LFL {number(station)} {number(station)}")
            if start > 0.0:
                t += ["LFD 0 0", f"LFD {number(start)} 0"]
            t += [f"LFD {number(start)} {number(-q)}", f"LFD 1000 {number(-q)}"]
        w = self.side * self.height
        top = 2.0 * w + self.bed_width
        if self.from_steady_profile():
            t.append("*   every section starts at its bed with no discharge: the run starts"
                     " from the steady profile")
        q0 = number(self.start_q) if self.start_q else "0.0"
        for k in range(1, self.sections + 1):
            x = (self.sections - k) * self.dx
            zb = self.bed(k)
            t += [f"XIN S{k} {number(self.start(k))} {q0}",
                  f"XST {number(x)} 0.0 0.0 0.0 0 0 0.0",
                  f"XSP 0 {number(zb + self.height)} {number(w)} {number(zb)} "
                  f"{number(w + self.bed_width)} {number(zb)} {number(top)} "
                  f"{number(zb + self.height)}",
                  f"XRH 0 {number(self.n)}",
                  f"XOX 0 {number(top)}",
                  f"XFL {self.losses}",
                  f"XSL 0.0 {number(x)} {number(top)} {number(x)}"]
        t.append("END")
        return "\n".join(t) + "\n"


RIVER = ("11 sections 250 m apart, a trapezoid 8 m wide at its bed with 1:1 sides 4 m "
         "high, n 0.03, bed slope {slope:g}, XFL 0.3 0.1, started from the steady profile; "
         "theta 0.6; method {isolve}, {dt:g} s steps, {t_end:g} h.  The outlet's rating "
         "{bed} a row at the bed; results every {out}.")
STOPS = ("The inflow of 10 m3/s falls to 0 over 2 to 4 h, stays at 0 to 10 h and rises "
         "back over 10 to 12 h (U02 rows 0 h 10, 2 h 10, 4 h 0, 10 h 0, 12 h 10).")


def dry_river(isolve, dt, t_end, inflow, bed_row=False, slope=0.0008, **kw):
    return Channel(isolve=isolve, dt=dt, t_end=t_end, inflow=inflow, bed_row=bed_row,
                   slope=slope, **kw)


def steep_channel(draw):
    """The steep channel drawn out through its head from 1 h on."""
    return Channel(sections=5, dx=100.0, bed_width=10.0, side=2.0, height=6.0, n=0.035,
                   slope=0.03, isolve=3, dt=20.0, t_end=2.0, series=2,
                   inflow=[(0.0, 10.0), (1.0, 10.0), (1.0, -draw), (1000.0, -draw)],
                   least=1.0, bed_row=True, title="Drawn out through a drained head")


# The lake's sections (those of tests/cases/unsteady_lake), every XIN at
# the level LEVEL.
LAKE_SECTIONS = """XIN L1 LEVEL 0.0
XST 5000.0 0.0 0.0 0.0 0 0 0.0
XSP 0 14 20 8 40 5 60 6 80 9 100 14
XRH 0 0.035 20 0.03 80 0.05
XOX 20 80
XFL 0.1 0.3
XSL 0 5000 100 5000
XIN L2 LEVEL 0.0
XST 4000.0 0.0 0.0 0.0 1 0 0.0
XSP 0 13 10 7 35 3 50 4.5 90 8 120 13
XRH 0 0.035
XOX 10 90
XFL 0.1 0.3
XSL 0 4000 120 4000
XIN L3 LEVEL 0.0
XST 3000.0 0.0 0.0 0.0 0 0 0.0
XSP 0 12 30 9 45 7.5 55 8 70 9.2 100 12
XRH 0 0.04
XOX 30 70
XFL 0.1 0.3
XSL 0 3000 100 3000
XIN L4 LEVEL 0.0
XST 2000.0 0.0 0.0 0.0 2 0 0.0
XSP 0 15 15 6 30 2 45 2.5 60 7 80 15
XRH 0 0.035
XOX 15 60
XFL 0.1 0.3
XSL 0 2000 80 2000
XIN L5 LEVEL 0.0
XST 1000.0 0.0 0.0 0.0 0 0 0.0
XSP 0 12 25 6 50 4 75 6 100 12
XRH 0 0.035
XOX 25 75
XFL 0.1 0.3
XSL 0 1000 100 1000
XIN L6 LEVEL 0.0
XST 0.0 0.0 0.0 0.0 0 0 0.0
XSP 0 13 20 5 40 3 60 5 80 13
XIX 0 20 11
XRH 0 0.035
XOX 20 60
XFL 0.1 0.3
XSL 0 0 80 0
"""


def slotted(xsp, width, bottom):
    """An XSP record with a slot `width` m wide cut at its lowest point down
    to `bottom` m, its walls falling over 1 cm on each side; as it is where
    the lowest point lies at or below `bottom`."""
    v = [float(x) for x in xsp.split()[1:]]
    pts = list(zip(v[0::2], v[1::2]))
    low = min(range(len(pts)), key=lambda k: pts[k][1])
    x0, z0 = pts[low]
    if z0 <= bottom:
        return xsp

    def height(x):
        """The section's ground at station x (on the segments beside x0)."""
        for (xa, za), (xb, zb) in zip(pts, pts[1:]):
            if xa <= x <= xb:
                return za + (zb - za) * (x - xa) / (xb - xa)
        raise ValueError(x)

    half = width / 2.0
    cut = [(x0 - half, height(x0 - half)), (x0 - half + 0.01, bottom),
           (x0 + half - 0.01, bottom), (x0 + half, height(x0 + half))]
    out = pts[:low] + cut + pts[low + 1:]
    return "XSP " + " ".join(f"{number(x)} {number(z)}" for x, z in out)


class Lake:
    """Pools at rest among dry sections: the lake at `level` (m), method
    `isolve`, `dt` the step in s; `slot` (width, bottom), m: a slot cut at
    each section's lowest point (slotted); `inflow` m3/s entering at the
    head from the start."""

    def __init__(self, level, isolve, dt, slot=None, inflow=0.0):
        self.level = level
        self.isolve = isolve
        self.dt = dt
        self.t_end = 10.0
        self.slot = slot
        self.inflow = inflow

    def sections(self):
        """The sections' records, every XIN at the level."""
        text = LAKE_SECTIONS.replace("LEVEL", number(self.level))
        if self.slot is None:
            return text
        return "".join(slotted(line, *self.slot) + "\n" if line.startswith("XSP") else
                       line + "\n" for line in text.splitlines())

    def text(self, about):
        z = number(self.level)
        q = number(self.inflow) if self.inflow else "0.0"
        t = ["* ZEPHRA trial: pools at rest among dry sections (docs/input.md 14.3).",
             *("* " + line for item in about for line in textwrap.wrap(item, 76)),
             "* Written by make_inputs.py.",
             "YTT Lake at rest over an irregular bed",
             f"YSL {self.isolve} 0 0.001 0.6 1.0 1 1 1",
             f"YTM {number(self.t_end)} 0 0.0 0.0 1 2026 1 1 0.0",
             f"YDT 0.0 {number(self.dt / 3600.0)} 1.0 1.0",
             "UFB 2", f"U02 0.0 {q}", f"U02 100.0 {q}",
             "DFB 1", f"D01 0.0 {z}", f"D01 100.0 {z}",
             "INF 0", "LNF 0"]
        return "\n".join(t) + "\n" + self.sections() + "END\n"


LAKE_LEVELS = (3.0, 4.0, 5.0, 7.5, 7.6, 8.0)
LAKE_STEPS = (0.01, 0.05)


def area_below(pts, y):
    """The flow area of a section's points (station, height above its bed)
    at depth y (vertical walls above its end points)."""
    a = 0.0
    for p, q in zip(pts, pts[1:]):
        w = wet_part(p, q, y)
        if w:
            a += (w[2] + w[3]) / 2.0 * (w[1] - w[0])
    return a


def normal_rating(pts, zb, slope, n_of, depths):
    """A normal-depth rating of a section over a slope, from a row at the
    bed: Manning's conveyance of each wet segment (its n n_of(x1, x2)),
    summed, at each depth of `depths`; a depth whose discharge does not
    rise is passed over."""
    rows = ["DFB 3", f"D03 0 {number(zb)}"]
    last = 0.0
    for y in depths:
        k = 0.0
        for p, q in zip(pts, pts[1:]):
            w = wet_part(p, q, y)
            if not w:
                continue
            x1, x2, d1, d2 = w
            a = (d1 + d2) / 2.0 * (x2 - x1)
            perimeter = math.hypot(x2 - x1, d2 - d1)
            if a > 0.0:
                k += a * math.pow(a / perimeter, 2.0 / 3.0) / n_of(x1, x2)
        q = k * math.sqrt(slope)
        if q <= last:
            continue
        last = q
        rows.append(f"D03 {number(q)} {number(zb + y)}")
    return rows


class SideChannel:
    """A river that splits into a branch and a side channel whose head
    stands 1 m above the junction's bed (docstring above); `low` the m3/s
    its inflow falls to, `dt` the step in s."""

    def __init__(self, dt, low=3.0, isolve=2):
        self.dt = dt
        self.low = low
        self.isolve = isolve
        self.theta = 0.6
        self.t_end = 24.0
        self.out = 0.5
        self.n = 0.03
        self.losses = "0.1 0.3"

    @staticmethod
    def points(b):
        """A trapezoid b wide at its bed, its sides rising 4 m over 8 m
        (station, height above the bed)."""
        return [(0.0, 4.0), (8.0, 0.0), (8.0 + b, 0.0), (16.0 + b, 4.0)]

    def rating(self, pts, zb, slope):
        """A normal-depth rating of the section over the slope, from a row
        at the bed."""
        return normal_rating(pts, zb, slope, lambda x1, x2: self.n,
                             (0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0))

    def rivers(self):
        """Each river: (its records, its points, its first location, its
        first bed, its slope); 11 sections 300 m apart."""
        rivers = []
        inflow = ["UFB 2", "U02 0 30", "U02 2 30", f"U02 8 {number(self.low)}",
                  f"U02 1000 {number(self.low)}", "DFB 0", "D00 -2 -3", "INF 0", "LNF 0"]
        rivers.append((inflow, self.points(15.0), 6000.0, 33.5, 0.0005))
        for b, bed, slope, up in ((12.0, 32.0, 0.0005, "-3"), (5.0, 33.0, 0.001, "-2")):
            pts = self.points(b)
            records = ["UFB 0", f"U00 1 {up}"] + self.rating(pts, bed - slope * 3000.0, slope)
            rivers.append((records + ["INF 0", "LNF 0"], pts, 3000.0, bed, slope))
        return rivers

    def text(self, about):
        rivers = self.rivers()
        dt_h = self.dt / 3600.0
        t = ["* ZEPHRA trial: a side channel drying below its junction (docs/input.md 14.3).",
             *("* " + line for item in about for line in textwrap.wrap(item, 76)),
             "* Written by make_inputs.py.",
             "YTT drying",
             f"YSL {self.isolve} 0 0.0001 {number(self.theta)} 1.0 1 1 1",
             f"YTM {number(self.t_end)} 0 0.0 0.0 1 2026 1 1 0.0",
             f"YDT 0.0 {number(dt_h)} {number(self.out)} {number(self.out)} 1"]
        for records, pts, x0, bed0, slope in rivers:
            t += records
            for k in range(11):
                x, zb = x0 - 300.0 * k, bed0 - slope * 300.0 * k
                width = pts[-1][0]
                t += [f"XIN S{k + 1} {number(zb)} 0.0",
                      f"XST {number(x)} 0.0 0.0 0.0 0 0 0.0",
                      "XSP " + " ".join(f"{number(st)} {number(zb + h)}" for st, h in pts),
                      f"XRH 0 {number(self.n)} 0 {number(self.n)} {number(width)} "
                      f"{number(self.n)}",
                      f"XOX 0 {number(width)}",
                      f"XFL {self.losses}",
                      f"XSL 0.0 {number(x)} {number(width)} {number(x)}"]
        t.append("END")
        return "\n".join(t) + "\n"


SIDE_STEPS = (0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001)
# The side channel under the other two methods (method, step in h).
SIDE_METHODS = ((3, 0.05), (4, 0.01))


# A reservoir's section and the valley's below its dam (station, height
# above the bed), and where the valley's channel lies between its banks.
RESERVOIR = [(0.0, 30.0), (150.0, 0.0), (650.0, 0.0), (800.0, 30.0)]
VALLEY = [(0.0, 12.0), (190.0, 3.0), (195.0, 0.0), (205.0, 0.0), (210.0, 3.0), (400.0, 12.0)]
BANKS = (190.0, 210.0)


class Reservoir:
    """A reservoir running out behind a breached dam onto a dry valley:
    `inflow` m3/s entering its head, the centred method, `dt` the step in s
    (docstring above)."""

    def __init__(self, inflow, dt):
        self.inflow = inflow
        self.dt = dt
        self.isolve = 2
        self.theta = 0.6
        self.t_end = 8.0
        self.out = 0.25
        self.level = 118.0

    def sections(self):
        """(location, bed, points, XIN water surface) of each section,
        upstream first: five of the reservoir, 21 of the valley."""
        out = [(x, 100.0 + 0.002 * (x - 10010.0), RESERVOIR, self.level)
               for x in (14000.0, 13000.0, 12000.0, 11000.0, 10010.0)]
        for k in range(21):
            x = 10000.0 - 500.0 * k
            zb = 99.0 - 0.002 * (10000.0 - x)
            out.append((x, zb, VALLEY, zb))
        return out

    def text(self, about):
        secs = self.sections()
        q = number(self.inflow)

        def n_of(x1, x2):
            return 0.035 if x1 >= BANKS[0] and x2 <= BANKS[1] else 0.05

        t = ["* ZEPHRA trial: a reservoir running out behind a breached dam "
             "(docs/input.md 14.3).",
             *("* " + line for item in about for line in textwrap.wrap(item, 76)),
             "* Written by make_inputs.py.",
             "YTT Reservoir running out behind a breach",
             f"YSL {self.isolve} 0 0.0001 {number(self.theta)} 1.0 1 1 1",
             f"YTM {number(self.t_end)} 0 0.0 0.0 1 2026 1 1 0.0",
             f"YDT 0.0 {number(self.dt / 3600.0)} {number(self.out)} {number(self.out)} 1",
             "UFB 2", f"U02 0.0 {q}", f"U02 1000.0 {q}"]
        t += normal_rating(VALLEY, secs[-1][1], 0.002, n_of,
                           (0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0,
                            10.0, 12.0))
        t += ["INF 1",
              "*   the breach: location, type; width, bottom, top, side slopes, Cd,",
              "*   mechanism, start (h), duration, rate",
              "IFB 10005.0 13", "I13 40.0 101.0 120.0 1.0 1.0 0.55 3 1.0 0.0 1",
              "*   the dam's outlets and overflow: elevation, discharge, width",
              "IBG 100 0 0", "IBG 110 0.006 0", "IBG 118 0.01 0", "IBG 120 0.011 0",
              "IBG 120.1 0.011 300", "IBG 130 0.012 300", "IBT 1.5", "LNF 0"]
        for k, (x, zb, pts, z) in enumerate(secs, 1):
            width = pts[-1][0]
            t += [f"XIN S{k} {number(z)} 0.0",
                  f"XST {number(x)} 0.0 0.0 0.0 0 0 0.0",
                  "XSP " + " ".join(f"{number(st)} {number(zb + h)}" for st, h in pts),
                  f"XRH 0 0.05 {number(BANKS[0])} 0.035 {number(BANKS[1])} 0.05",
                  f"XOX {number(BANKS[0])} {number(BANKS[1])}",
                  "XFL 0.1 0.3",
                  f"XSL 0.0 {number(x)} {number(width)} {number(x)}"]
        t.append("END")
        return "\n".join(t) + "\n"


# The reservoir's runs: m3/s entering, the step in h.
RESERVOIR_RUNS = ((0.01, 0.002), (0.1, 0.002), (0.5, 0.01))
# The lake's variants: slots (width, bottom; m) at the levels of LAKE_SLOT_LEVELS,
# and inflows at the head (m3/s, the levels).
LAKE_SLOTS = ((1.0, 2.5), (0.2, 2.5), (1.0, 2.9))
LAKE_SLOT_LEVELS = (3.0, 4.0, 5.0, 7.5)
LAKE_INFLOWS = ((0.1, (3.0, 5.0)), (1.0, (3.0, 5.0)), (5.0, (3.0,)), (20.0, (3.0,)),
                (50.0, (3.0,)))


def runs():
    """name -> (Channel, lines saying what the run is)."""
    r = {}

    def river(name, c, what):
        r[name] = (c, [what, RIVER.format(
            slope=c.slope, isolve=c.isolve, dt=c.dt, t_end=c.t_end,
            bed="with" if c.bed_row else "without",
            out="step" if c.out is None else f"{c.out:g} h")])

    stops = "Drying river: the inflow stops for 6 h"
    river("flow_stops", dry_river(4, 36.0, 16.0, FLOW_STOPS, title=stops), STOPS)
    for dt, tag in ((72.0, ""), (36.0, "_36s")):
        river("flow_stops_bed_row" + tag,
              dry_river(2, dt, 16.0, FLOW_STOPS, True, title=stops + ", a row at the bed"),
              STOPS)
    base = [(h, 1.0 if q == 0.0 else q) for h, q in FLOW_STOPS]
    river("flow_stops_base_flow",
          dry_river(4, 36.0, 16.0, base, title="Drying river: a base flow of 1 m3/s"),
          "The inflow of 10 m3/s falls to a base flow of 1 m3/s over 2 to 4 h, stays at 1 "
          "to 10 h and rises back over 10 to 12 h.")
    river("flow_stops_bed_row_base_flow",
          dry_river(2, 72.0, 16.0, base, True, title="Drying river: a base flow of 1 m3/s"),
          "The inflow of 10 m3/s falls to a base flow of 1 m3/s over 2 to 4 h, stays at 1 "
          "to 10 h and rises back over 10 to 12 h.")
    for out, tag in ((None, ""), (0.25, "_out0.25"), (0.5, "_out0.5")):
        river("head_drawn" + tag,
              dry_river(4, 72.0, 18.0, HEAD_DRAWN, True, out=out,
                        title="Drying river: water drawn out through the head"),
              "The upstream discharge falls from 10 to -3 m3/s over 2 to 4 h, stays at -3 "
              "to 12 h and rises back to 10 over 12 to 14 h.")
    base = [(h, 1.0 if q < 0.0 else q) for h, q in HEAD_DRAWN]
    river("head_drawn_base_flow",
          dry_river(4, 72.0, 18.0, base, True, title="Drying river: a base flow of 1 m3/s"),
          "The upstream discharge falls from 10 to a base flow of 1 m3/s over 2 to 4 h, "
          "stays at 1 to 12 h and rises back to 10 over 12 to 14 h.")
    river("steep_pump",
          dry_river(3, 18.0, 8.0, [(0.0, 10.0), (1000.0, 10.0)], True, 0.02,
                    pumps=[(1250.0, 10.0, 0.0)],
                    title="Steep river: a pump asking the whole river"),
          "The steep river: 10 m3/s, a pump asking 10 m3/s at its middle section "
          "(1,250 m) from the start.")
    for k in range(2, 51):
        q = 0.05 * k
        r[f"draw{q:.2f}"] = (steep_channel(q), [
            f"10 m3/s turning at 1 h to a steady draw of {q:.2f} m3/s out through the head.",
            "5 sections 100 m apart, a trapezoid 10 m wide at its bed with 2:1 sides 6 m "
            "high, n 0.035, bed slope 0.03, XFL 0.3 0.1, started from the steady profile; "
            "the outlet's rating with a row at the bed, then 1 m3/s; theta 0.6; method 3, "
            "20 s steps, 2 h; results every step."])
    # The same draws with a pump of 2 m3/s from the start: at the last
    # section (0 m), below where 0.35 m3/s breaks the run down, and at the
    # head (380 m), where 2.5 m3/s are drawn out.
    # With the loss coefficients reversed (XFL 0.1 0.3), the draw of 0.35
    # m3/s breaks down above the last section's pump as it does without it.
    for q, station, losses in ((0.35, 0.0, "0.3 0.1"), (2.5, 380.0, "0.3 0.1"),
                               (0.35, None, "0.1 0.3"), (0.35, 0.0, "0.1 0.3")):
        c = steep_channel(q)
        c.losses = losses
        what = f"The draw of {q:.2f} m3/s"
        name = f"draw{q:.2f}"
        if station is not None:
            c.pumps = [(station, 2.0, 0.0)]
            what += f" with a pump of 2 m3/s at the section at {station:g} m from the start"
            name += f"_pump2at{station:g}"
        if losses != "0.3 0.1":
            what += f", XFL {losses}"
            name += "_reversed"
        about = [line.replace("XFL 0.3 0.1", f"XFL {losses}") for line in r[f"draw{q:.2f}"][1][1:]]
        r[name] = (c, [what + "."] + about)
    c = steep_channel(0.0)
    c.inflow = [(0.0, 10.0), (1.0, 10.0), (1.0, 1.0), (1000.0, 1.0)]
    c.title = "A base flow in place of a draw out through the head"
    r["base_flow_for_draws"] = (c, [
        "10 m3/s turning at 1 h to a base flow of 1 m3/s, in place of a draw out through "
        "the head."] + r["draw0.10"][1][1:])
    for low, tag in ((3.0, ""), (10.0, "_q10")):
        for h in SIDE_STEPS:
            r[f"side_channel{tag}_dt{number(h)}"] = (SideChannel(h * 3600.0, low), [
                f"River 1 falls from 30 to {low:g} m3/s over 2 to 8 h and splits into "
                "river 2 and a side channel, river 3, whose head stands 1 m above the "
                f"junction's bed; the centred method, {h:g} h steps, 24 h, results every "
                "0.5 h."])
    for z in LAKE_LEVELS:
        for m in (2, 3, 4):
            for h in LAKE_STEPS:
                r[f"lake{number(z)}_m{m}_dt{number(h)}"] = (Lake(z, m, h * 3600.0), [
                    f"The lake at {z:g} m: no inflow, the outlet a stage series at the level, "
                    f"every XIN at the level with no discharge; method {m}, {h:g} h steps, "
                    "10 h, results hourly."])
    for width, bottom in LAKE_SLOTS:
        for z in LAKE_SLOT_LEVELS:
            for m in (2, 3, 4):
                for h in LAKE_STEPS:
                    r[f"lake{number(z)}_slot{number(width)}to{number(bottom)}_m{m}"
                      f"_dt{number(h)}"] = (Lake(z, m, h * 3600.0, slot=(width, bottom)), [
                        f"The lake at {z:g} m with a slot {width:g} m wide cut at each "
                        f"section's lowest point down to {bottom:g} m (its walls falling over "
                        "1 cm; a section whose lowest point lies lower left as it is): no "
                        "inflow, the outlet a stage series at the level, every XIN at the "
                        f"level with no discharge; method {m}, {h:g} h steps, 10 h, results "
                        "hourly."])
    for q, levels in LAKE_INFLOWS:
        for z in levels:
            for m in (2, 3, 4):
                for h in LAKE_STEPS:
                    r[f"lake{number(z)}_in{number(q)}_m{m}_dt{number(h)}"] = (
                        Lake(z, m, h * 3600.0, inflow=q), [
                            f"The lake at {z:g} m with {q:g} m3/s entering at its head from "
                            "the start: the outlet a stage series at the level, every XIN at "
                            f"the level with no discharge; method {m}, {h:g} h steps, 10 h, "
                            "results hourly."])
    for m, h in SIDE_METHODS:
        r[f"side_channel_m{m}_dt{number(h)}"] = (SideChannel(h * 3600.0, isolve=m), [
            "River 1 falls from 30 to 3 m3/s over 2 to 8 h and splits into river 2 and a side "
            "channel, river 3, whose head stands 1 m above the junction's bed; method "
            f"{m}, {h:g} h steps, 24 h, results every 0.5 h."])
    for q, h in RESERVOIR_RUNS:
        r[f"reservoir_in{number(q)}_dt{number(h)}"] = (Reservoir(q, h * 3600.0), [
            f"A reservoir running out behind a breached dam onto a dry valley, {q:g} m3/s "
            f"entering its head; the centred method, {h:g} h steps, 8 h, results every "
            "0.25 h.",
            "The reservoir: five sections at 14,000 to 10,010 m (a floor 500 m wide with "
            "sides rising 30 m over 150 m, its bed 100 m at the dam rising 0.002 upstream), "
            "the pool at "
            "118 m; the dam breached from 1 h on (40 m wide, down to 101 m, over 1.5 h); the "
            "valley: 21 sections 500 m apart (a channel 10 m wide at its bed and 20 m at its "
            "banks, 3 m deep, between floodplains rising to 12 m, 400 m wide in all; n 0.035 "
            "in the channel, 0.05 elsewhere), its bed 99 m at 10,000 m falling 0.002, dry at "
            "the start; a normal-depth rating at its outlet, with a row at the bed."])
    for theta, dt in ((0.6, 10.0), (0.6, 30.0), (1.0, 30.0)):
        c = Channel(sections=51, dx=100.0, bed_width=10.0, side=2.0, height=6.0, n=0.035,
                    slope=0.002, isolve=4, theta=theta, dt=dt, t_end=3.0, series=26,
                    inflow=[(0.0, 0.0), (0.5, 100.0), (1000.0, 100.0)], least=0.1,
                    losses="0.1 0.3", title="A flood down a dry channel")
        r[f"flood_theta{number(theta)}_dt{number(dt)}"] = (c, [
            f"A flood down a dry channel: the inflow rising from 0 to 100 m3/s over 0.5 h, "
            "then held.",
            "51 sections 100 m apart, a trapezoid 10 m wide at its bed with 2:1 sides 6 m "
            "high, n 0.035, bed slope 0.002, XFL 0.1 0.3, started from the steady "
            "profile (dry); the outlet's rating the normal depth from 0.1 m3/s, without a row "
            f"at the bed; theta {theta:g}; method 4, {dt:g} s steps, 3 h; results every "
            "step."])
    for deep, slope, tag in ((10.0, 0.005, ""), (20.0, 0.002, "_20m")):
        c = Channel(sections=201, dx=10.0, bed_width=10.0, side=1.0, height=25.0, n=0.03,
                    slope=slope, isolve=4, dt=0.25, t_end=120.0 / 3600.0, series=100,
                    inflow=[(0.0, 0.0), (0.5, 0.0), (1000.0, 0.0)], least=0.5,
                    losses="0.1 0.3", pool_sections=60, title="A dam break onto a dry bed")
        c.pool = c.bed(1) + deep
        r[f"dam_break{tag}"] = (c, [
            f"A dam break onto a dry bed: a pool {deep:g} m deep over the first 60 sections "
            "(its level that above the first section's bed), dry below, no inflow.",
            "201 sections 10 m apart, a trapezoid 10 m wide at its bed with 1:1 sides 25 m "
            f"high, n 0.03, bed slope {slope:g}, XFL 0.1 0.3; the outlet's rating the normal "
            "depth from 0.5 m3/s, without a row at the bed; theta 0.6; method 4, 0.25 s "
            "steps, 120 s; results every step."])
    c = Channel(sections=2, dx=1000.0, bed_width=10.0, side=2.0, height=6.0, n=0.035,
                slope=-0.005, isolve=4, dt=180.0, t_end=6.0, series=2,
                inflow=[(0.0, 0.0), (1000.0, 0.0)], losses="0.1 0.3",
                outlet=["*   the outlet closed: a discharge of 0", "DFB 2", "D02 0 0",
                        "D02 1000 0"],
                start_q=1e-6, start_heights={1: 0.01, 2: 2.0},
                title="Two sections, closed at the outlet")
    r["closed_outlet"] = (c, [
        "A river of two sections 1 km apart, closed at its outlet (a discharge of 0), its "
        "first section's bed 5 m below the second's: the second starts 2 m deep and "
        "empties upstream into the first, which starts 1 cm deep; no inflow.",
        "A trapezoid 10 m wide at its bed with 2:1 sides 6 m high, n 0.035, XFL 0.1 0.3, "
        "every section starting with 1e-6 m3/s; theta 0.6; method 4, 180 s steps, 6 h; "
        "results every step."])
    for q in FLASHY_BASES:
        for h in FLASHY_STEPS:
            c = Channel(sections=51, dx=100.0, bed_width=60.0, side=1.0, height=5.0, n=0.035,
                        slope=0.002, isolve=4, dt=h * 3600.0, t_end=12.0, out=0.25, series=26,
                        inflow=[(0.0, q), (1.0, q), (3.0, 200.0), (1000.0, 200.0)], least=0.05,
                        title="A flashy river")
            r[f"flashy_base{number(q)}_dt{number(h)}"] = (c, [
                f"A base flow of {q:g} m3/s rising over 1 to 3 h to 200 m3/s, then held.",
                "51 sections 100 m apart, a trapezoid 60 m wide at its bed with 1:1 sides 5 m "
                "high, n 0.035, bed slope 0.002, XFL 0.3 0.1, started from the steady profile; "
                "the outlet's rating the normal depth from 0.05 m3/s, without a row at the bed; "
                f"theta 0.6; method 4, {h:g} h steps, 12 h; results every 0.25 h."])
    return r


FLASHY_BASES = (0.05, 0.5, 1.0, 2.0)
FLASHY_STEPS = (0.1, 0.05, 0.025, 0.01)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-o", default=None, help="file to write (default: case.dat here)")
    ap.add_argument("--runs", metavar="DIR", help="write every run to DIR/<name>/case.dat")
    a = ap.parse_args()
    if a.runs:
        for name, (c, about) in runs().items():
            write(os.path.join(a.runs, name, "case.dat"), c.text(about))
        return
    c, about = runs()["flow_stops"]
    write(a.o or os.path.join(os.path.dirname(os.path.abspath(__file__)), "case.dat"),
          c.text(about))


if __name__ == "__main__":
    main()
