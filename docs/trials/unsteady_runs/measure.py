#!/usr/bin/env python3
"""Runs the unsteady trials of docs/input.md (sections 5, 12, 13 and 14: the
YSL tolerance of an unsteady run, what a run writes and when, the one-river
case, where an unsteady run starts, when it takes its boundary values, the
method, theta and the step, a stage series at an outlet, runs that blow up,
the water balance) and prints the figures the sections quote from them, read
back from their result and error files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, with the program PATH (default: build/zephra of the checkout this
file is in; an installed one runs the same), and its exit status is kept in
DIR/<name>/exit_status.  This folder copied elsewhere with ../trials.py
beside it runs anywhere.  With --no-run the files already in DIR are read.
NAMEs choose some of the runs (a name with * or ? chooses every run it
matches); a table or figure that needs a run not chosen (or that did not
run) is left out, with a line "left out: " saying what and the runs it
needs.

How a run ended ("end" below): "normal", or the start of the step that
broke down (h), the cross section given with it, why (the words in brackets
of the error file's message) and the message's advice in short words
("shorter step", "step 0.005 h", "base flow"); "fatal" and the error file's
line for any other fatal end.

What is printed, by section of docs/input.md:

5, the YSL tolerance (unsteady_example, as shipped with 0.01 ft, and
unsteady_example_tol0.0003): the largest differences between the two of
the water surfaces of the start-time block and of the later blocks (ft)
and of the discharges (% of the shipped example's).

12.1, the times of the outputs (section 13's case, steady, 1 h steps, each
run's results, plots and end time in its row): the times of the result
blocks of the profile file (the end's block twice where the file holds it
twice) and of the lines of the time-series file; for section13_dt0.75_out1
the result blocks; for section13_ratings the times of the rating curves.

12.2, the echo (section13_dt0.125, 0.125 h steps, tolerance 0.001): the
echo file's lines of the YSL and YDT records and of the first XIN record,
the times of the first result blocks, and the summary's lines of the number
of points of a section, of bed layers and of internal boundaries.

12.3, the mean bed (zba_section): the zba and the thalweg (zb) of its
sections, in every block.

12.7, the error file: for section13_withdrawal (100 m3/s withdrawn at the
section at 1000 m) and section13_flow_outlet (a discharge series at the
outlet of a steady run) the exit status and the error file's lines as they
stand (each between | marks, so that the blanks at its ends show); for the
withdrawal also its volume not taken and, from the input's rows, the
withdrawal less the inflow at each step's start summed over the steps where
the inflow fell short.

13, the one-river case: section13_steady (the case as printed): the first
section's discharge in each result block.  section13_unsteady (run
unsteady, 1 h steps): end.  section13_unsteady_out1 (results every hour):
the last section's highest water surface in any block and the block's
time, and its water surface and discharge in the last block (the start of
the step that broke down).  section13_unsteady_dt0.05 (0.05 h steps): the
last section's water surface farthest from the 102.5 m of its stage series
(the difference in cm) and the block's time, over the blocks of the first
hour (the run settling from its XIN start) and over those from 1 h on.

14, the reach in English units (reach_*): reach_from_steady: the depth of
the start-time block (the least and largest of its sections); at its end
the water passed in at the first section and that passed out at the last
less it (vol_water, ft3).  reach_xin_q1000 (XIN discharges of 1,000 ft3/s):
the discharges of the start-time block (least and largest), and those of
the block of 2 h: the first section's and the least and largest of the
lower half of the sections (11 to 21 of 21).  reach_xin_raised1ft (every
XIN water surface 1 ft above the normal depth): the largest difference of
its start-time block from reach_from_steady's (water surface, discharge);
at its end the water passed out less that passed in; the storage of its XIN
state above its start-time block (each section's flow area between the two
water surfaces times its control length); and the water balance at its
end counted from the start-time block and from the XIN state (as for the
balance runs below).  reach_ramp_dt1, reach_ramp_dt0.25 (the inflow rising
from 2,000 ft3/s at 10 h to 4,000 at 20 h): the first section's discharge
in the blocks of 15, 20, 21 and 22 h, each beside the inflow rows' value at
the block's time less 1.5 steps.  reach_peak_dt1, reach_peak_dt0.05 (the
rows 2,000 ft3/s at 6 h, 8,000 at 12 h, 2,000 at 24 h; results every
step): the first section's discharge in the two blocks whose time less 1.5
steps lies nearest the peak row on either side, with those times.

14.1, a section that starts dry (dry_start_<units>_m<method>_<start>_dt<s>:
SI or English units, methods 2 to 4, the middle section's XIN water surface
at its bed, 0.5 m below it or 1 mm above it, steps of s seconds): a table
of the runs, each cell its end; for those that ran to their end, the steps
after which the middle section first held half its normal depth and 95 %
of it (counted to the block that shows it; no block is written at the end
of the first step), the largest speed shown (m/s) and the largest
departure of the water balance from the XIN state over the blocks (m3);
for those that broke down, the step (counted from the start) that broke
down.  Then a summary: the runs that ran to their end and the ranges of
these figures over them, the largest speed with each step, and the runs
that broke down, by step and start.

14.3, for each run its end, and:
methods_*:
  peak     the largest outflow (q of the last section) of any result block
           (ft3/s) and the time of that block (h).
estuary_*:
  mouth    high and low water at the mouth (the last section) over the
           second tide (the blocks from 12 h on), from the mean of the tide
           (m), and the larger of the two beyond the tide's +-1.5 m (mm).
  range    each section's tidal range over the second tide (highest less
           lowest water) against that of the same estuary's run with the
           shortest step (estuary_m2_theta0.6_dt0.0025): the least and the
           largest excess of any section (%), and the head's (section 1)
           range in both (m); for the runs with methods 3 and 4 and with
           theta 1, the mouth's high and low water less those of the run
           with method 2 and theta 0.6 and the same step (cm).
  wave     the mouth's control length (half a reach) over its wave speed
           sqrt(g A/B) at mean water (A the flow area, B the top width of
           the section's trapezoid at 5 m, or at the depth of the other
           estuaries), and the steps used.
balance_*, flushing_*:
  balance  at each result block, the water passed at the first section less
           that passed at the last (vol_water), less (1 - theta) times the
           step (s) times the change since the start block of the first
           section's q less that of the last section's, less the storage
           gained since the start block (each section's flow area below its
           water surface over the bed of the geometry file's block of the
           same time, case_OUT_XC.DAT, times its control length: half the
           distance to each neighbour, interpolated sections counted),
           less, with a moving bed, the bulk volume deposited (vol_dep
           summed over the sections): the largest of it over the blocks
           (m3); and the storage at the end against the start, "gained" or
           "lost (drained)" (m3), with the largest gain or loss at any
           block; for the flushing also vol_dep summed at 6 h and at 24 h
           (m3; negative: eroded) and the balance at those times with and
           without it (m3).
Then, over the runs of the flood down 8 miles, the estuaries, the unsteady
example, section 13's case run unsteady, the balance and the flushing that
ran to their end, the fastest water shown (vel, in m/s) and the run and
block that show it."""
import argparse
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no cache of the modules beside it
import trials  # noqa: E402
import make_inputs as mi  # noqa: E402

FOOT = 0.3048
NUMBER = r"([-+\d.eE]+)"
STATUS = "exit_status"


# ---- reading a run -------------------------------------------------------------


def read_geometry(path):
    """Blocks of the geometry file: {t: {slot: [(station, elevation), ...]}};
    the block the end of a run repeats is read once."""
    blocks = {}
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if len(v) < 8 or line.startswith("#") or v[0].startswith("t,"):
                continue
            t, slot = float(v[0]), int(v[3])
            points = blocks.setdefault(t, {}).setdefault(slot, [])
            if points and float(v[4]) < points[-1][0]:
                continue  # a repeated block
            points.append((float(v[4]), float(v[5])))
    return blocks


def read_end(path):
    """How the run ended: {"normal": True} or {"normal": False, "text": the
    end in words, "tt", "xc", "why", "advice"}."""
    text = open(path).read()
    m = re.search(r"ERROR in: unsteady_flow: (the solution diverged|the flow system could not be "
                  r"solved)([^\n]*?), tt, xc =\n\s*" + NUMBER + r"\s*,\s*" + NUMBER, text)
    if m:
        why = re.search(r"\(([^)]*)\)", m.group(2))
        why = why.group(1) if why else m.group(1)
        advice = advice_of(m.group(2))
        tt, xc = float(m.group(3)), int(float(m.group(4)))
        return dict(normal=False, kind=m.group(1), tt=tt, xc=xc, why=why, advice=advice,
                    text=f"{tt:g} h at {xc}: {why}; advice: {advice}")
    if "TERMINATING" in text:
        line = next(x for x in text.splitlines() if x.startswith("ERROR in:"))
        return dict(normal=False, kind="fatal", tt=None, xc=None, why=line, advice="-",
                    text="fatal: " + line)
    return dict(normal=True, text="normal")


# The remedies of a breakdown's advice, in short words.
REMEDIES = (("a time step of ", "step "), ("a base flow that keeps every river wet", "base flow"),
            ("a shorter time step", "shorter step"),
            ("a start with water where the river flows", "water at the start"))


def advice_of(message):
    """The advice of a breakdown's message (after its last "; ", up to " may
    help"), each remedy in short words."""
    advice = message.rsplit("; ", 1)[-1].split(" may help")[0].rstrip(",")
    out = []
    for words in advice.replace(", or ", ", ").split(", "):
        for long, short in REMEDIES:
            if words.startswith(long):
                words = short + words[len(long):]
        out.append(words)
    return ", ".join(out)


def read_case(path):
    """theta, the step (h) and the XIN records [(water surface, discharge)]
    of a case.dat."""
    case = {"xin": []}
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if v and v[0] == "YSL":
                case["theta"] = float(v[4])
            elif v and v[0] == "YDT":
                case["dt"] = float(v[2])
            elif v and v[0] == "XIN":
                case["xin"].append((float(v[2]), float(v[3])))
    return case


def block_times(path):
    """The times of the result blocks of a profile file as they stand in
    it: a block repeated at the end counts twice."""
    times, last = [], None
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if len(v) < 23 or line.startswith("#") or v[0].startswith("t,"):
                continue
            t, xc = float(v[0]), int(v[3])
            if last is None or t != last[0] or xc <= last[1]:
                times.append(t)
            last = (t, xc)
    return times


def series_times(path):
    """The times of the lines of a time-series file."""
    with open(path) as fh:
        return [float(line.split()[0]) for line in fh
                if line.strip() and not line.startswith("#") and not line.startswith(" t,")]


def rating_times(path):
    """The times at which a rating-curve file's curves were made, in order."""
    out = []
    with open(path) as fh:
        for line in fh:
            if line.startswith("#") or line.startswith(" t,") or not line.strip():
                continue
            t = float(line.split()[0])
            if not out or out[-1] != t:
                out.append(t)
    return out


class Runs:
    """The runs chosen: their folders, what they wrote, and which of them
    ran (wrote an error file)."""

    def __init__(self, folders, every):
        self.folders = folders
        self.every = every
        self._profiles = {}

    def ran(self, name):
        return (name in self.folders and
                os.path.exists(os.path.join(self.folders[name], "case_ERR.DAT")))

    def need(self, what, names):
        """Whether every run of names ran; else prints what is left out and
        the runs it needs."""
        missing = [n for n in names if not self.ran(n)]
        if missing:
            print(f"left out: {what} (needs {', '.join(trials.patterns(missing, self.every))})")
        return not missing

    def path(self, name, file):
        return os.path.join(self.folders[name], file)

    def profile(self, name):
        if name not in self._profiles:
            self._profiles[name] = trials.read_profile(self.path(name, "case_OUT_Profile.DAT"))
        return self._profiles[name]

    def end(self, name):
        return read_end(self.path(name, "case_ERR.DAT"))

    def status(self, name):
        path = self.path(name, STATUS)
        if not os.path.exists(path):
            return "not kept"
        with open(path) as fh:
            return fh.read().strip()


# ---- 5: the YSL tolerance ----------------------------------------------------

def example_tolerance(r):
    names = ["unsteady_example", "unsteady_example_tol0.0003"]
    print("5, the unsteady example with its tolerance 0.01 ft (unsteady_example) and 0.0003 ft:")
    if not r.need("the unsteady example's two tolerances", names):
        return
    for name in names:
        if not r.end(name)["normal"]:
            print(f"  {name}: {r.end(name)['text']}")
            return
    one, two = (r.profile(n) for n in names)
    start = min(one)
    dz0 = max(abs(a["z"] - b["z"]) for a, b in zip(one[start], two[start]))
    dz = max(abs(a["z"] - b["z"]) for t in one if t > start for a, b in zip(one[t], two[t]))
    dq = max(abs(a["q"] - b["q"]) / abs(a["q"]) for t in one for a, b in zip(one[t], two[t])
             if a["q"] != 0.0)
    print(f"  with 0.0003 ft: the start-time block's water surfaces moved by up to {dz0:.3f} ft, "
          f"the later ones by up to {dz:.4f} ft, the discharges by up to {100 * dq:.2f} %")
    print()


def times_text(times):
    return ", ".join(f"{t:g}" for t in times)


# ---- 12: what a run writes, and when --------------------------------------------

OUTPUT_TIMES = (("section13_out3_plots1", "3 h", "1 h", "24 h"),
                ("section13_out1", "1 h", "1 h", "24 h"),
                ("section13_out12_plots6", "12 h", "6 h", "48 h"))


def output_times(r):
    print("12.1, the times of the outputs of section 13's case (steady, 1 h steps):")
    print()
    print("| run | results every | plots every | end | result blocks at (h) |"
          " time-series lines at (h) |")
    print("|---|---|---|---|---|---|")
    for name, results, plots, end in OUTPUT_TIMES:
        if r.ran(name):
            print(f"| {name} | {results} | {plots} | {end} | "
                  f"{times_text(block_times(r.path(name, 'case_OUT_Profile.DAT')))} | "
                  f"{times_text(series_times(r.path(name, 'case_OUT_TimeSeries.DAT')))} |")
    for name, *_ in OUTPUT_TIMES:
        r.need(f"the row of {name} in the table of the times of the outputs", [name])
    print()
    name = "section13_dt0.75_out1"
    if r.need("the result blocks with 0.75 h steps and results every 1 h", [name]):
        times = block_times(r.path(name, "case_OUT_Profile.DAT"))
        print(f"{name} (0.75 h steps, results every 1 h): result blocks at (h) "
              f"{times_text(times)}")
    name = "section13_ratings"
    if r.need("the times of the rating curves", [name]):
        print(f"{name} (1 h steps, results every 3 h, a YCP line): rating curves made at (h) "
              f"{times_text(rating_times(r.path(name, 'case_OUT_RatingCurves.DAT')))}")


def echo(r):
    name = "section13_dt0.125"
    if not r.need("12.2, the echo of section 13's case with 0.125 h steps", [name]):
        return
    print()
    print(f"12.2, the echo file of {name} (YSL tolerance 0.001, YDT 0.0 0.125 1.0 1.0), "
          "its lines of the YSL, YDT and first XIN records as they stand:")
    with open(r.path(name, "case_OUT.DAT")) as fh:
        lines = fh.read().splitlines()
    for key in ("YSL", "YDT", "XIN"):
        line = next(x for x in lines if x.split()[1:2] == [key])
        print("    " + " ".join(line.split()))
    times = block_times(r.path(name, "case_OUT_Profile.DAT"))
    print(f"  its first result blocks at (h) {times_text(times[:4])}")
    print("  its summary's lines of sizes (4 sections of 4 points, no YST record, no structure "
          "nor inflow):")
    for words in SIZES:
        print("    " + " ".join(next(x for x in lines if words in x).split()))


# The lines of the echo file's summary that give sizes of arrays or counts.
SIZES = ("Max number of points in each cross section", "Number of sediment input bed layers",
         "Total number of internal boundary conditions")


def mean_bed(r):
    name = "zba_section"
    if not r.need("12.3, the mean bed (zba) of a section", [name]):
        return
    with open(r.path(name, "case_OUT_Profile.DAT")) as fh:
        rows = [line.split() for line in fh if not line.startswith(("#", " t,"))]
    print()
    print(f"12.3, {name} (points 0 120 50 116 60 108 140 108 150 116 200 120, ft, banks at 50 "
          f"and 150) at every section and block: zba "
          f"{', '.join(sorted({f'{float(v[9]):g}' for v in rows}))} ft, the thalweg (zb) "
          f"{', '.join(sorted({f'{float(v[7]):g}' for v in rows}))} ft")


def shortfall(lines, asked):
    """The withdrawal of `asked` m3/s less the inflow at each 1 h step's start,
    from the U02 rows of lines (a steady run holds each row's value), summed
    over the steps where it fell short (m3), with the shortfalls (m3/s)."""
    rows = [(float(v[1]), float(v[2])) for v in (x.split() for x in lines) if v[0] == "U02"]
    end = next(float(x.split()[1]) for x in lines if x.startswith("YTM"))
    short = []
    for k in range(int(round(end))):
        q = [q for t, q in rows if t <= k][-1]
        short.append(max(0.0, asked - q))
    return sum(short) * 3600.0, short


def error_files(r):
    print()
    print("12.7, the error files:")
    for name, what in (("section13_withdrawal", "LNF 1, LFL 1200 800, LFD 0.0 -100"),
                       ("section13_flow_outlet", "DFB 2 and D02 0.0 40.0 for DFB 1 and D01")):
        if not r.need(f"the error file of {name}", [name]):
            continue
        print(f"  {name} ({what}): exit status {r.status(name)}; its error file, each line "
              "between | marks:")
        with open(r.path(name, "case_ERR.DAT")) as fh:
            lines = fh.read().splitlines()
        for line in lines:
            print(f"    |{line}|")
        if name == "section13_withdrawal":
            v = [float(x) for x in lines[3].replace(",", " ").split()]
            total, short = shortfall(mi.section13(), 100.0)
            kinds = sorted({s for s in short if s > 0}, key=short.index)
            print(f"  first time {v[0]:g} h, volume not taken {v[1]:,.0f} m3; the withdrawal "
                  f"less the inflow at each step's start: "
                  + " + ".join(f"{s:g}" for s in kinds)
                  + f" m3/s over {short.count(kinds[0])} steps of 1 h each, {total:,.0f} m3")


# ---- 13: the one-river case --------------------------------------------------------


def section13_case(r):
    print()
    print("13, the one-river case:")
    name = "section13_steady"
    if r.need("the discharges of section 13's case as printed", [name]):
        b = r.profile(name)
        print(f"  {name} (steady, as printed): the first section's discharge in each block: "
              + ", ".join(f"{t:g} h {b[t][0]['q']:g} m3/s" for t in sorted(b)))
    name = "section13_unsteady"
    if r.need("the end of section 13's case run unsteady", [name]):
        print(f"  {name} (unsteady, 1 h steps): {r.end(name)['text']}")
    name = "section13_unsteady_out1"
    if r.need("the outlet of section 13's case run unsteady, results every hour", [name]):
        blocks = r.profile(name)
        z, t_high = max((b[-1]["z"], t) for t, b in blocks.items())
        t = max(blocks)
        last = blocks[t][-1]
        print(f"  {name} (results every hour): {r.end(name)['text']}; the outlet's highest "
              f"water surface {z:.2f} m at {t_high:g} h; at {t:g} h {last['z']:.2f} m, "
              f"passing {last['q']:.1f} m3/s")
    name = "section13_unsteady_dt0.05"
    if r.need("the outlet of section 13's case run unsteady with 0.05 h steps", [name]):
        blocks = r.profile(name)
        out = f"  {name}: {r.end(name)['text']}"
        for label, keep in (("in the first hour", lambda t: t < 1.0),
                            ("from 1 h on", lambda t: t >= 1.0)):
            off, t_off, z = max((abs(b[-1]["z"] - 102.5), t, b[-1]["z"])
                                for t, b in blocks.items() if keep(t))
            out += (f"; the outlet {label} farthest from 102.5 m at {t_off:g} h, {z:.4f} m "
                    f"({100 * off:.2f} cm)")
        print(out)


# ---- the water balance -----------------------------------------------------------


def control_lengths(block):
    xt = [r["xt"] for r in block]
    return [0.5 * (abs(xt[k] - xt[k - 1]) if k > 0 else 0.0) +
            0.5 * (abs(xt[k + 1] - xt[k]) if k + 1 < len(xt) else 0.0) for k in range(len(xt))]


def area_below(points, z):
    """Flow area of a section's points (station, elevation) below z."""
    return trials.clip(points, z)[0]


def xin_state(folder, block):
    """The XIN state of a run whose every section takes its XIN values:
    each section's water surface (interpolated sections by location between
    their surveyed neighbours) and the first and last sections' discharge."""
    case = read_case(os.path.join(folder, "case.dat"))
    with open(os.path.join(folder, "case.dat")) as fh:
        at = [float(line.split()[1]) for line in fh if line.startswith("XST")]
    surveyed = sorted(zip(at, (z for z, _ in case["xin"])))
    zs = []
    for r in block:
        x = r["xt"]
        lo = max((p for p in surveyed if p[0] <= x), default=surveyed[0])
        hi = min((p for p in surveyed if p[0] >= x), default=surveyed[-1])
        w = 0.0 if hi[0] == lo[0] else (x - lo[0]) / (hi[0] - lo[0])
        zs.append(lo[1] + w * (hi[1] - lo[1]))
    return zs, case["xin"][0][1], case["xin"][-1][1]


def balance(folder, blocks, from_xin=False):
    """The water balance at each block: (t, off with vol_dep, off without
    it, vol_dep summed, storage gained), counted from the start-time block
    or, from_xin, from the XIN state."""
    case = read_case(os.path.join(folder, "case.dat"))
    geometry = read_geometry(os.path.join(folder, "case_OUT_XC.DAT"))
    times = sorted(blocks)
    start = blocks[times[0]]
    control = control_lengths(start)

    def storage(zs, t):
        shapes = geometry[max(g for g in geometry if g <= t)]
        return sum(area_below(shapes[r["xc"]], z) * c for r, z, c in zip(start, zs, control))
    if from_xin:
        zs, q_in, q_out = xin_state(folder, start)
        s0 = storage(zs, times[0])
    else:
        q_in, q_out = start[0]["q"], start[-1]["q"]
        s0 = storage([r["z"] for r in start], times[0])
    rows = []
    # Counted from the XIN state, the start-time block (the steady profile)
    # is none of the run's states.
    for t in times[1:] if from_xin else times:
        b = blocks[t]
        passed = (b[0]["vol"] - start[0]["vol"]) - (b[-1]["vol"] - start[-1]["vol"])
        weighting = ((1.0 - case["theta"]) * case["dt"] * 3600.0 *
                     ((b[0]["q"] - q_in) - (b[-1]["q"] - q_out)))
        gained = storage([r["z"] for r in b], t) - s0
        deposited = sum(r["dep"] for r in b) - sum(r["dep"] for r in start)
        rows.append((t, passed - weighting - gained - deposited, passed - weighting - gained,
                     deposited, gained))
    return rows


def storage_words(v):
    return f"gained {v:,.0f}" if v >= 0.0 else f"lost (drained) {-v:,.0f}"


# ---- 14: the reach in English units ----------------------------------------------


def series_value(rows, t):
    """The value of a series' rows (h, value) at t, interpolated."""
    for (t0, v0), (t1, v1) in zip(rows, rows[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return rows[-1][1]


def reach_runs(r):
    print()
    print("14, a reach in English units (5 sections 5,280 ft apart, 4 interpolated between each "
          "pair, 2,000 ft3/s):")
    name = "reach_from_steady"
    if r.need("the reach started from the steady profile", [name]):
        b = r.profile(name)
        t0, t1 = min(b), max(b)
        depth = [x["z"] - x["zb"] for x in b[t0]]
        passed_in = b[t1][0]["vol"] - b[t0][0]["vol"]
        passed_out = b[t1][-1]["vol"] - b[t0][-1]["vol"]
        print(f"  {name}: {r.end(name)['text']}; the start-time block {min(depth):.2f} to "
              f"{max(depth):.2f} ft deep; by {t1:g} h {passed_in:,.0f} ft3 passed in "
              f"({passed_in:.4g}); the water passed out less that passed in "
              f"{passed_out - passed_in:,.0f} ft3")
    name = "reach_xin_q1000"
    if r.need("the reach with XIN discharges of 1,000 ft3/s", [name]):
        b = r.profile(name)
        t0 = min(b)
        qs = [x["q"] for x in b[t0]]
        half = len(b[t0]) // 2
        print(f"  {name}: {r.end(name)['text']}; the start-time block {min(qs):,.0f} to "
              f"{max(qs):,.0f} ft3/s; the first section and the least and largest of the lower "
              f"half (sections {half + 1} to {len(b[t0])}) "
              + "; ".join(f"at {t:g} h {b[t][0]['q']:,.0f}, {min(x['q'] for x in b[t][half:]):,.0f}"
                          f" to {max(x['q'] for x in b[t][half:]):,.0f} ft3/s"
                          for t in (1.0, 2.0, 3.0)))
    name = "reach_xin_raised1ft"
    if r.need("the reach with every XIN water surface raised 1 ft", [name, "reach_from_steady"]):
        b, s = r.profile(name), r.profile("reach_from_steady")
        t0, t1 = min(b), max(b)
        dz = max(abs(x["z"] - y["z"]) for x, y in zip(b[t0], s[min(s)]))
        dq = max(abs(x["q"] - y["q"]) for x, y in zip(b[t0], s[min(s)]))
        out_less_in = ((b[t1][-1]["vol"] - b[t0][-1]["vol"]) -
                       (b[t1][0]["vol"] - b[t0][0]["vol"]))
        folder = r.folders[name]
        zs, _, _ = xin_state(folder, b[t0])
        shapes = read_geometry(os.path.join(folder, "case_OUT_XC.DAT"))[t0]
        above = sum((area_below(shapes[x["xc"]], z) - area_below(shapes[x["xc"]], x["z"])) * c
                    for x, z, c in zip(b[t0], zs, control_lengths(b[t0])))
        from_block = balance(folder, b)[-1]
        from_xin = balance(folder, b, from_xin=True)[-1]
        print(f"  {name}: {r.end(name)['text']}; its start-time block differs from "
              f"reach_from_steady's by at most {dz:g} ft and {dq:g} ft3/s; by {t1:g} h "
              f"the water passed out less that passed in {out_less_in:,.0f} ft3; its XIN state stores {above:,.0f} ft3 "
              f"above its start-time block; the water balance at {t1:g} h off by "
              f"{from_block[2]:,.0f} ft3 from the start-time block, {from_xin[2]:,.2f} ft3 from "
              "the XIN state")
    for name, rows in (("reach_ramp_dt1", mi.REACH_RAMP), ("reach_ramp_dt0.25", mi.REACH_RAMP),
                       ("reach_peak_dt1", mi.REACH_PEAK), ("reach_peak_dt0.05", mi.REACH_PEAK)):
        if not r.need(f"the inflow that {name} takes", [name]):
            continue
        b = r.profile(name)
        dt = read_case(os.path.join(r.folders[name], "case.dat"))["dt"]
        if "ramp" in name:
            shown = [t for t in (15.0, 20.0, 21.0, 22.0) if t in b]
        else:
            # the two blocks whose series time lies nearest the peak row on
            # either side of it
            before = max(t for t in b if t - 1.5 * dt <= 12.0)
            shown = [before] + [min(t for t in b if t - 1.5 * dt > 12.0)]
        print(f"  {name} ({dt:g} h steps): {r.end(name)['text']}; the first section's discharge "
              + "; ".join(f"in the block of {t:g} h {b[t][0]['q']:,.1f} ft3/s, the rows' value "
                          f"at {t - 1.5 * dt:g} h {series_value(rows, t - 1.5 * dt):,.1f}"
                          for t in shown))


# ---- 14.1: a section that starts dry ----------------------------------------------


def dry_name(units, m, start, step):
    return f"dry_start_{units}_m{m}_{start}_dt{step}"


def dry_run(r, name):
    """What a run of a section that starts dry shows: its end, the step
    that broke down (counted from the start) or, at a normal end, the steps
    to half and 95 % of the middle section's normal depth, the largest
    speed shown (m/s) and the largest departure of the balance from the XIN
    state (m3)."""
    english = "_english_" in name
    unit = 1.0 / FOOT if english else 1.0
    step = float(name.rsplit("_dt", 1)[1])
    pts = [(x * unit, y * unit) for x, y in mi.DRY_PTS]
    yn = mi.normal_depth(pts, mi.DRY_N, mi.DRY_SLOPE, mi.DRY_Q * unit ** 3,
                         mi.KM_ENGLISH if english else 1.0)
    end = r.end(name)
    out = dict(end=end, step=step)
    if not end["normal"]:
        out["broke"] = int(round(end["tt"] * 3600.0 / step)) + 1
        return out
    b = r.profile(name)
    ts = sorted(b)[1:]   # the start-time block shows the steady profile
    depth = [(t, b[t][2]["z"] - b[t][2]["zb"]) for t in ts]
    out["half"] = next(int(round(t * 3600.0 / step)) for t, d in depth if d >= 0.5 * yn)
    out["most"] = next(int(round(t * 3600.0 / step)) for t, d in depth if d >= 0.95 * yn)
    out["speed"] = max(abs(x["vel"]) for t in b for x in b[t]) * (FOOT if english else 1.0)
    rows = balance(r.folders[name], b, from_xin=True)
    out["off"] = max(abs(row[2]) for row in rows) * (FOOT ** 3 if english else 1.0)
    return out


def dry_cell(m):
    if "broke" in m:
        e = m["end"]
        return f"broke down in step {m['broke']}, section {e['xc']}"
    return (f"end: half {m['half']}, 95 % {m['most']} steps; {m['speed']:.1f} m/s; "
            f"{m['off']:.4f} m3")


def dry_starts(r):
    names = [dry_name(u, m, s, h) for u in ("si", "english") for m in (2, 3, 4)
             for s in mi.DRY_STARTS for h in mi.DRY_STEPS]
    print()
    print("14.1, a section that starts dry (the middle one of five, 10 m3/s given as every "
          "section's XIN discharge): each run's end; where it ran to its end, the steps after "
          "which the middle section held half and 95 % of its normal depth, the largest speed "
          "shown and the largest departure of the water balance from the XIN state; else the "
          "step that broke down (counted from the start) and its section.")
    print()
    print("| units, method, the middle section's start | "
          + " | ".join(f"{h} s" for h in mi.DRY_STEPS) + " |")
    print("|---|" + "---|" * len(mi.DRY_STEPS))
    seen = {}
    for u in ("si", "english"):
        for m in (2, 3, 4):
            for s in mi.DRY_STARTS:
                row = [dry_name(u, m, s, h) for h in mi.DRY_STEPS]
                if not any(r.ran(n) for n in row):
                    continue
                cells = []
                for n in row:
                    if r.ran(n):
                        seen[n] = dry_run(r, n)
                        cells.append(dry_cell(seen[n]))
                    else:
                        cells.append("-")
                print(f"| {u}, {m}, {s} | " + " | ".join(cells) + " |")
    print()
    if not r.need("the summary of the runs that start dry", names):
        return
    ran = {n: m for n, m in seen.items() if "broke" not in m}
    broke = {n: m for n, m in seen.items() if "broke" in m}
    for label, starts in (("at its bed or 0.5 m below it", ("bed", "below")),
                          ("1 mm above its bed", ("above",))):
        group = {n: m for n, m in ran.items() if n.split("_")[4] in starts}
        steps = sorted({m["step"] for m in group.values()})
        print(f"The middle section starting {label}: {len(group)} of "
              f"{sum(1 for n in seen if n.split('_')[4] in starts)} runs ran to their end, with "
              f"steps of {', '.join(f'{h:g}' for h in steps)} s; the middle section held half "
              f"its normal depth after {min(m['half'] for m in group.values())} to "
              f"{max(m['half'] for m in group.values())} steps and 95 % of it after "
              f"{min(m['most'] for m in group.values())} to "
              f"{max(m['most'] for m in group.values())}; the water balance from the XIN state "
              f"within {max(m['off'] for m in group.values()):.4f} m3.")
        for h in steps:
            fastest = max((m["speed"], n) for n, m in group.items() if m["step"] == h)
            print(f"  with {h:g} s steps speeds shown up to {fastest[0]:.1f} m/s ({fastest[1]})")
    pairs = [(n, n.replace("_si_", "_english_")) for n in seen if "_si_" in n]
    same = sum(1 for si, english in pairs if dry_cell(seen[si]).split(";")[0] ==
               dry_cell(seen[english]).split(";")[0])
    print(f"SI against English units: of {len(pairs)} pairs of runs, {same} ended alike (ran "
          "to their end, or broke down in the same step at the same section) with the same "
          "steps to half and 95 % of the normal depth.")
    groups = {}
    for n, m in broke.items():
        key = (m["step"], n.split("_")[4], m["broke"])
        groups.setdefault(key, []).append(n.split("_")[2] + "/" + n.split("_")[3])
    print(f"Broke down: {len(broke)}:")
    for (h, start, k), which in sorted(groups.items()):
        print(f"  {h:g} s steps, the middle section starting {start}: in step {k} "
              f"({len(which)} runs: {', '.join(sorted(set(which)))})")
    solved = sum(1 for m in broke.values() if m["end"]["kind"] != "the solution diverged")
    whys = sorted({m["end"]["why"] for m in broke.values()})
    print(f"  why: {'; '.join(whys)}; runs that ended otherwise than as diverged: {solved}")


# ---- 14.3: the method, theta and the step; a stage series at an outlet; runs that
# blow up; the water balance ------------------------------------------------------


def peak(blocks):
    """The largest outflow of any block and the block's time."""
    return max((b[-1]["q"], t) for t, b in blocks.items())


def second_tide(blocks):
    """Each section's highest and lowest water over the second tide."""
    high, low = {}, {}
    for t, block in blocks.items():
        if t < mi.PERIOD:
            continue
        for r in block:
            high[r["xc"]] = max(high.get(r["xc"], -1e30), r["z"])
            low[r["xc"]] = min(low.get(r["xc"], 1e30), r["z"])
    return high, low


def methods_table(r, names):
    print()
    print("14.3, the flood down 8 miles (methods_*): each run's end and its largest outflow "
          "(the last section's q) in any block, with the block's time.")
    print()
    print("| run | end | outflow peak (ft3/s) | at (h) |")
    print("|---|---|---|---|")
    for name in names:
        if r.ran(name):
            q, t = peak(r.profile(name))
            print(f"| {name} | {r.end(name)['text']} | {q:,.0f} | {t:g} |")
    r.need("rows of the table of the flood down 8 miles", names)


REFERENCE = "estuary_m2_theta0.6_dt0.0025"


def estuary(r, name, tides):
    out = f"{name:34s} {r.end(name)['text']}"
    high, low = tides[name]
    mouth = max(high)
    hi, lo = high[mouth] - mi.MEAN, low[mouth] - mi.MEAN
    off = max(abs(hi - mi.TIDE), abs(lo + mi.TIDE))
    out += (f"\n{'':34s} mouth: high water {hi:+.4f} m, low water {lo:+.4f} m, "
            f"{1000 * off:.1f} mm beyond the tide")
    m = re.match(r"estuary_b([\d.]+)_y([\d.]+)_dx([\d.]+)_", name)
    if m:
        bed, depth, dx = (float(v) for v in m.groups())
        w = mi.wave_time(bed, depth, dx)
        out += (f"\n{'':34s} wave: {dx / 2:g} m over {dx / 2 / w:.2f} m/s is {w:.0f} s; steps "
                f"{mi.other_step(bed, depth, dx, False):g} and "
                f"{mi.other_step(bed, depth, dx, True):g} h")
    elif name == REFERENCE:
        w = mi.wave_time(200.0, 5.0, 1000.0)
        out += (f"\n{'':34s} wave: 500 m over {500.0 / w:.2f} m/s is {w:.0f} s "
                f"({w / 3600.0:.4f} h)")
    elif REFERENCE in tides:
        ref_high, ref_low = tides[REFERENCE]
        excess = [((high[k] - low[k]) / (ref_high[k] - ref_low[k]) - 1.0) * 100.0 for k in high]
        out += (f"\n{'':34s} range: {min(excess):.1f} to {max(excess):.1f} % larger; the "
                f"head's {high[1] - low[1]:.2f} m against {ref_high[1] - ref_low[1]:.2f} m")
    else:
        out += f"\nleft out: {name}'s tidal range against the shortest step (needs {REFERENCE})"
    same = re.sub(r"_m\d_theta[\d.]+_", "_m2_theta0.6_", name)
    if not m and same != name:
        if same in tides:
            h2, l2 = tides[same]
            out += (f"\n{'':34s} from {same}: the mouth's high water "
                    f"{100 * (high[mouth] - h2[mouth]):+.2f} cm, low water "
                    f"{100 * (low[mouth] - l2[mouth]):+.2f} cm")
        else:
            out += f"\nleft out: {name}'s mouth against method 2 and theta 0.6 (needs {same})"
    return out


def estuaries(r, names):
    print()
    print("14.3 and 6.3, the estuaries (estuary_*): each run's end, the mouth's high and low "
          "water over the second tide and the tidal ranges.")
    print()
    tides = {n: second_tide(r.profile(n)) for n in names if r.ran(n)}
    for name in names:
        if name in tides:
            print(estuary(r, name, tides))
    r.need("estuary runs", names)


def blown_up(r):
    print()
    print("14.3, runs that blow up:")
    for name in ("example_m4_dt6", "section13_unsteady"):
        if r.need(f"the end of {name}", [name]):
            print(f"  {name}: {r.end(name)['text']}; exit status {r.status(name)}")


def balances(r, names):
    print()
    print("14.3, the water balance (balance_*, flushing_*): the largest departure of the "
          "balance over the result blocks, and the storage at the end against the start.")
    for name in names:
        if not r.ran(name):
            continue
        end = r.end(name)
        if not end["normal"]:
            print(f"{name:34s} {end['text']}")
            continue
        rows = balance(r.folders[name], r.profile(name))
        worst = max(abs(row[1]) for row in rows)
        most = max(rows, key=lambda row: abs(row[4]))
        out = (f"{name:34s} normal\n{'':34s} balance within {worst:.3g} m3 at every block; "
               f"storage {storage_words(rows[-1][4])} m3 by {rows[-1][0]:g} h (the most at any "
               f"block: {storage_words(most[4])} m3 by {most[0]:g} h)")
        if name.startswith("flushing_"):
            for t, off, without, deposited, _ in rows:
                if t in (6.0, 24.0):
                    out += (f"\n{'':34s} at {t:g} h: vol_dep {deposited:,.0f} m3; the balance "
                            f"{off:.3g} m3 with it, {without:,.0f} m3 without it")
        print(out)
    r.need("balance runs", names)


# The runs of the fastest water: those of sections 13 and 14.3 that quote
# speeds as a river's, not the runs that start dry.
FASTEST = ("methods_", "estuary_", "example_", "section13_unsteady", "balance_", "flushing_")


def fastest(r, names):
    """The fastest water of the runs that ran to their end (m/s)."""
    print()
    if not r.need("the fastest water of the runs of the flood, the estuaries, the example, "
                  "section 13's case run unsteady, the balance and the flushing", names):
        return
    best, ran = (0.0, "", 0.0), 0
    for name in names:
        if not r.end(name)["normal"]:
            continue
        ran += 1
        unit = FOOT if name.startswith(("methods_", "example_")) else 1.0
        for t, block in r.profile(name).items():
            for x in block:
                best = max(best, (abs(x["vel"]) * unit, name, t))
    v, name, t = best
    print(f"14.3, the fastest water of the {ran} runs of the flood down 8 miles, the "
          f"estuaries, the example, section 13's case run unsteady, the balance and the "
          f"flushing that ran to their end: {v:.2f} m/s ({name}, {t:g} h)")


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, runs, patterns=True)
    choose = argparse.Namespace(**vars(args))
    choose.no_run = True
    folders = trials.run_chosen(choose, runs)
    if not args.no_run:
        for name, folder in folders.items():
            trials.write(os.path.join(folder, "case.dat"), "\n".join(runs[name]()) + "\n")
        statuses = trials.run_all(args.zephra, list(folders.values()), args.j)
        for folder, status in zip(folders.values(), statuses):
            trials.write(os.path.join(folder, STATUS), f"{status}\n")
    every = list(runs)
    r = Runs(folders, every)
    example_tolerance(r)
    output_times(r)
    echo(r)
    mean_bed(r)
    error_files(r)
    section13_case(r)
    reach_runs(r)
    dry_starts(r)
    methods_table(r, [n for n in every if n.startswith("methods_")])
    estuaries(r, [n for n in every if n.startswith("estuary_")])
    blown_up(r)
    balances(r, [n for n in every if n.startswith(("balance_", "flushing_"))])
    fastest(r, [n for n in every if n.startswith(FASTEST)])


if __name__ == "__main__":
    main()
