#!/usr/bin/env python3
"""Writes the input of the gravel-river trial of docs/input.md section 15.7
(choosing the step of Exner routing; sections 10.1 and 15.1 quote it too):
a year of clear water at 300 m3/s below a dam, degrading 8 km of a gravel
river.

    python3 make_inputs.py                  # case.dat beside this file: 1 h steps
    python3 make_inputs.py --step 24 --sub 4 -o my.dat
    python3 make_inputs.py --runs DIR       # every run of the section's table
                                            # and its variants, DIR/<name>/case.dat

The runs differ from case.dat only in the step (YDT item 2), the sub-steps
(YST item 3), the active layer (BTT item 1, with YST item 6 kept large
enough to hold the 4 m layer below it), the spacing of the sections, the
slope of the banks, how often the banks are checked (YST item 4), YST item 6,
the transport equation (SEQ) and the gradation of the active layer and the
layer under it (BPL) and, for the short runs of the first four days, the
end time and the result interval.  measure.py runs them and reads the
figures of sections 10.1, 15.1 and 15.7 from their result files."""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from trials import write  # noqa: E402

# ---- the river -------------------------------------------------------------
LENGTH = 8000.0      # m, station 8,000 at the dam, 0 at the outlet
DX = 200.0           # m between sections (41 sections)
SLOPE = 0.0023       # bed slope
Z_OUTLET = 100.0     # m, channel bed at station 0
Q = 300.0            # m3/s, the dam's release, the whole year
N = 0.035            # Manning n, the whole section
HOURS = 8760.0       # a year (365 days) from 1 January 2026
# Points across a section (station m, height m above the channel bed): a
# channel 60 m wide at the bed, with points every 10 m across it, banks
# 4.5 m high at slopes of 2 horizontal to 1 vertical (26.6 degrees, gentler
# than the angles of repose below), the section ending at the bank tops.
BED_WIDTH = 60.0
BANK_HEIGHT = 4.5
BANK_RUN = 2.0       # horizontal per unit rise of the banks


def shape(bank_run=BANK_RUN):
    """Points across the section; the last one is the right bank top."""
    toe = bank_run * BANK_HEIGHT                  # 9 m with 2:1 banks
    return ([(0.0, BANK_HEIGHT)] +
            [(toe + 10.0 * i, 0.0) for i in range(7)] +
            [(2.0 * toe + BED_WIDTH, BANK_HEIGHT)])


# ---- the sediment ------------------------------------------------------------
CLASSES = [(0.5, 2.0), (2.0, 8.0), (8.0, 16.0), (16.0, 32.0), (32.0, 64.0),
           (64.0, 128.0)]
UNIT_WEIGHT = 18200.0                    # N/m3, porosity 0.30 (s = 2.65)
ACTIVE = 0.15                            # m, FIXED active layer
SUBSTRATE = 4.0                          # m of sandy gravel under it
SANDY_GRAVEL = [10, 20, 20, 25, 15, 10]  # percent per class
COARSE_BOTTOM = [2, 3, 5, 15, 35, 40]    # percent per class, bottom layer
# The active layer starts as the sandy gravel under it: no armour at the
# start.
SURFACE = SANDY_GRAVEL
# A sandier bed for the runs of other equations (40 % of the class of sand,
# 0.5 to 2 mm, in place of 10 %), the active layer and the layer under it
SANDIER = [40, 20, 15, 12, 8, 5]
EQUATION = "WILCOCKT"
# The equations whose capacities measure.py rebuilds by hand (the runs
# days4_<equation>_step1 and days4_sandy_<equation>_step1)
KEYWORDS = ["WILCOCK", "WILCOCKT", "WILCOCK1", "WILCOCK2", "WILCOCK3", "WILCOCK4",
            "WILCOCKC", "GAEUMAN", "GAEUMANT", "GAEUMANC", "GAEUMAN4", "PARKER", "PARKERT"]
# YST item 6: at least the 4 m layer over the active layer (26.7 for 0.15 m),
# so that the layer stays whole at the first step.
LAYER_MAX = 30.0
TEMPERATURE = 12.0                       # deg C, the whole year
# The bed may erode and take deposit across the whole section (the station
# limits are its end points, the bank tops, which stay where they are: a
# point at a limit does not move), down to 10 m below its bed (a floor the
# trial never meets) and up to the bank tops.  The toes of the banks move
# with the bed; a bank that grows steeper than its angle of repose is laid
# back to it.
EROSION_FLOOR = 10.0
# Angles of repose of the gravel banks above and below the water (degrees),
# adaptation coefficients ALPHAD and ALPHAS, non-equilibrium coefficient.
SAT = "40 35 0.25 1.0 1.0 0 0 0"


def conveyance(z, zbed, pts):
    """Area and conveyance of the section of points pts at stage z (one
    roughness zone, the whole section the channel), as the program computes
    them."""
    a = p = 0.0
    for (s1, h1), (s2, h2) in zip(pts, pts[1:]):
        d1, d2 = max(z - zbed - h1, 0.0), max(z - zbed - h2, 0.0)
        if d1 + d2 == 0.0:
            continue
        w = s2 - s1
        if d1 > 0.0 and d2 > 0.0:
            a += 0.5 * (d1 + d2) * w
            p += math.hypot(w, h2 - h1)
        else:
            frac = max(d1, d2) / abs(h2 - h1)
            a += 0.5 * max(d1, d2) * w * frac
            p += math.hypot(w, h2 - h1) * frac
    return a, (a ** (5 / 3) / p ** (2 / 3) / N if a > 0.0 else 0.0)


def normal_stage(q, zbed, pts):
    """Stage of uniform flow at discharge q on the bed slope."""
    lo, hi = zbed, zbed + 3.0 * BANK_HEIGHT
    for _ in range(80):
        z = 0.5 * (lo + hi)
        lo, hi = (z, hi) if conveyance(z, zbed, pts)[1] * SLOPE ** 0.5 < q else (lo, z)
    return 0.5 * (lo + hi)


def case(step=1.0, sub=1, active=ACTIVE, dx=DX, hours=HOURS, results=24.0,
         layer_max=None, bank_run=BANK_RUN, bank_check=1, equation=EQUATION,
         gradation=None, name="1 h steps, 1 sub-step"):
    """The input file's text."""
    nsec = int(round(LENGTH / dx)) + 1
    pts = shape(bank_run)
    top_right = pts[-1][0]
    if layer_max is None:
        layer_max = max(LAYER_MAX, math.ceil(SUBSTRATE / active / 10.0) * 10.0)
    out = [
        "* ZEPHRA trial: choosing the step of Exner routing (docs/input.md 15.7).",
        "* Clear water below a dam: 300 m3/s for a year, steady flow, Exner",
        f"* routing.  8 km of a gravel river, {nsec} sections {dx:g} m apart (station",
        "* 8,000 at the dam, 0 at the outlet), bed slope 0.0023, a channel 60 m",
        f"* wide at the bed with {bank_run:g}:1 banks 4.5 m high, n 0.035, the outlet held by",
        "* a rating of uniform flow.  Six classes from 0.5 to 128 mm, " +
        ("Wilcock-Crowe" if equation == EQUATION else f"{equation}"),
        ("* with the total shear (WILCOCKT), " if equation == EQUATION else "* capacity, ") +
        f"a {active:g} m FIXED active layer over 4 m",
        "* of sandy gravel over a coarse bottom layer." if gradation is None else
        "* of sandier gravel over a coarse bottom layer.",
        f"* This run: {name}.  Written by make_inputs.py.",
        f"YTT Gravel river below a dam, clear water for a year: {name}",
        "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
        "YSL 1 1 0.001 0.6 1.0 1 1 1",
        "*   t_end hotstart qmin t_start out_mode year month day hour",
        f"YTM {hours:.1f} 0 0.1 0.0 0 2026 1 1 0.0",
        "*   from dt results plots, then the plotted cross sections (dam, middle,",
        "*   outlet)",
        f"YDT 0.0 {step:g} {results:g} {results:g} 1 {(nsec + 1) // 2} {nsec}",
        "* ---- the river ----",
        "*   the dam's release (hour, m3/s), held the whole year",
        "UFB 2",
        f"U02 0.0 {Q:.1f}",
        f"U02 {HOURS:.1f} {Q:.1f}",
        "*   outlet rating (m3/s, stage): uniform flow of the last section on the",
        "*   bed slope, computed as the program computes the conveyance",
        "DFB 3",
    ]
    for q in (0.0, 25.0, 50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0,
              400.0, 500.0, 600.0, 800.0, 1000.0):
        z = normal_stage(q, Z_OUTLET, pts) if q > 0.0 else Z_OUTLET
        out.append(f"D03 {q:.1f} {z:.3f}")
    out += ["INF 0", "LNF 0", "NAM 1 Gravel River"]
    for n in range(nsec):
        st = LENGTH - dx * n
        zb = Z_OUTLET + SLOPE * st
        out.append(f"XIN {st:g} {normal_stage(Q, zb, pts):.3f} {Q:.1f}")
        out.append(f"XST {st:.1f} {dx:.1f} {dx:.1f} 0.0 0 0 0.0")
        out.append("XSP " + " ".join(f"{s:g} {zb + h:.3f}" for s, h in pts))
        out.append(f"XRH 0 {N}")
        out.append(f"XOX 0 {top_right:g}")
        out.append("XFL 0.3 0.1")
        out.append(f"XSL 0.0 {st:.1f} {top_right:g} {st:.1f}")
    z_dam = Z_OUTLET + SLOPE * LENGTH
    out += [
        "* ---------------------------------------------------------------- sediment",
        "*   nlay r2 n_sub bank_check min_layer max_layer maxlay: three layers (the",
        "*   active layer, the sandy gravel, the coarse bottom layer); the banks",
        "*   checked against their angles of repose " +
        ("at every step" if bank_check == 1 else f"every {bank_check} steps"),
        f"YST 3 1.0 {sub} {bank_check} 0.1 {layer_max:g} 3",
        "*   clay/silt, silt/sand, sand/gravel limits (mm), max concentration, sg",
        "YSP 0.004 0.0625 2.0 0.15 2.65",
        "YFP 0",
        "*   size classes: lower and upper diameter (mm), deposit unit weight (N/m3)",
    ]
    for lo, hi in CLASSES:
        out.append(f"YSG {lo:g} {hi:g} {UNIT_WEIGHT:.1f}")
    out += [
        "*   clear water: the dam lets no sediment through",
        "USB 1",
        "US1 0.0",
        "LNS 0",
        "*   bed: the active layer and the sandy gravel (m), the same at every",
        "*   section",
        "BT1 1",
        f"BTT {active:g} {SUBSTRATE:g}",
        "*   gradations (percent): active layer, sandy gravel, bottom layer",
        "BP1 1",
        "BPL " + " ".join(str(v) for v in (gradation or SURFACE)),
        "BPL " + " ".join(str(v) for v in (gradation or SANDY_GRAVEL)),
        "BPL " + " ".join(str(v) for v in COARSE_BOTTOM),
        "*   water temperature (hour, deg C)",
        f"TMP 0.0 {TEMPERATURE:.1f}",
        "*   the bed erodes across the section (its end points, the bank tops, stay)",
        "*   down to 10 m below its bed and takes deposit up to the bank tops (at",
        "*   the dam and at the outlet)",
        "FI1 1 %d" % nsec,
        f"FIM 0 {top_right:g} 0 {top_right:g} "
        f"{z_dam - EROSION_FLOOR:.2f} {z_dam + BANK_HEIGHT:.2f}",
        f"FIM 0 {top_right:g} 0 {top_right:g} "
        f"{Z_OUTLET - EROSION_FLOOR:.2f} {Z_OUTLET + BANK_HEIGHT:.2f}",
        "*   Wilcock-Crowe with the total shear, its default coefficients"
        if equation == EQUATION else f"*   {equation}, its default coefficients",
        f"SEQ {equation}",
        "SBS FIXED",
        "*   angles of repose (above, below the water), ALPHAD, ALPHAS,",
        "*   non-equilibrium coefficient, (unused), no diffusion",
        "SA1 1",
        f"SAT {SAT}",
        "END",
    ]
    return "\n".join(out) + "\n"


# The runs of the section: name -> parameters of case().
def runs():
    r = {}
    for step in (24, 12, 6, 3, 1, 0.5):
        r[f"step{step:g}_sub1"] = dict(step=step, sub=1)
    r["step12_sub12"] = dict(step=12, sub=12)
    r["step24_sub4"] = dict(step=24, sub=4)
    r["step24_sub24"] = dict(step=24, sub=24)
    for active, tag in ((0.3, "layer0.3"), (0.075, "layer0.075")):
        for step in (24, 12, 6, 3, 1):
            r[f"{tag}_step{step:g}"] = dict(step=step, sub=1, active=active)
    for step in (24, 12, 6, 1):
        r[f"dx400_step{step:g}"] = dict(step=step, sub=1, dx=400.0)
    # banks of 1:1 (45 degrees, steeper than the angles of repose: they are
    # laid back from the first check on)
    for step, sub in ((1, 1), (3, 1), (12, 1), (12, 12)):
        r[f"banks1_step{step:g}_sub{sub}"] = dict(step=step, sub=sub, bank_run=1.0)
    # the banks checked every 10 steps (YST item 4 at its default)
    for step, sub in ((1, 1), (3, 1), (12, 1), (12, 12)):
        r[f"check10_step{step:g}_sub{sub}"] = dict(step=step, sub=sub, bank_check=10)
    # YST item 6 at its default, 10: the 4 m layer is cut down at the first
    # step (section 10.1)
    r["maxlayer10_step1"] = dict(step=1, sub=1, layer_max=10.0)
    # the first four days with a result block at every step
    for step in (1, 3, 6, 12, 24):
        r[f"days4_step{step:g}"] = dict(step=step, sub=1, hours=96.0,
                                        results=step)
    for active, tag in ((0.3, "layer0.3"), (0.075, "layer0.075")):
        for step in (1, 3, 6, 12):
            r[f"days4_{tag}_step{step:g}"] = dict(step=step, sub=1, active=active,
                                                  hours=96.0, results=step)
    for step in (1, 6, 12, 24):
        r[f"days4_dx400_step{step:g}"] = dict(step=step, sub=1, dx=400.0,
                                              hours=96.0, results=step)
    # YST item 6 at its default in the first four days: the block after the
    # first step shows the 4 m layer cut down
    r["days4_maxlayer10_step1"] = dict(step=1, sub=1, layer_max=10.0, hours=96.0,
                                       results=1.0)
    # the first four days under other equations, a block at every step, on
    # the trial's bed and on a sandier one: measure.py rebuilds their
    # capacities by hand (section 15.1)
    for key in KEYWORDS:
        r[f"days4_{key.lower()}_step1"] = dict(step=1, sub=1, hours=96.0, results=1.0,
                                                equation=key)
        r[f"days4_sandy_{key.lower()}_step1"] = dict(step=1, sub=1, hours=96.0, results=1.0,
                                                      equation=key, gradation=SANDIER)
    return r


def describe(p):
    text = f"{p.get('step', 1.0):g} h steps, {p.get('sub', 1)} sub-step"
    text += "s" if p.get("sub", 1) != 1 else ""
    if "active" in p:
        text += f", a {p['active']:g} m active layer"
    if "dx" in p:
        text += f", sections {p['dx']:g} m apart"
    if "bank_run" in p:
        text += f", {p['bank_run']:g}:1 banks"
    if "bank_check" in p:
        text += f", banks checked every {p['bank_check']} steps"
    if "layer_max" in p:
        text += f", YST item 6 = {p['layer_max']:g}"
    if "hours" in p:
        text += f", the first {p['hours'] / 24:g} days"
    if "equation" in p:
        text += f", {p['equation']}"
    if "gradation" in p:
        text += ", a sandier bed"
    return text


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--step", type=float, default=1.0, help="time step (h)")
    ap.add_argument("--sub", type=int, default=1, help="sediment sub-steps a step")
    ap.add_argument("--active", type=float, default=ACTIVE, help="active layer (m)")
    ap.add_argument("--dx", type=float, default=DX, help="section spacing (m)")
    ap.add_argument("-o", default=None, help="file to write (default: case.dat here)")
    ap.add_argument("--runs", metavar="DIR", help="write every run to DIR/<name>/case.dat")
    a = ap.parse_args()
    if a.runs:
        for name, p in runs().items():
            write(os.path.join(a.runs, name, "case.dat"), case(**p, name=describe(p)))
        return
    p = {}
    if a.step != 1.0 or a.sub != 1:
        p.update(step=a.step, sub=a.sub)
    if a.active != ACTIVE:
        p["active"] = a.active
    if a.dx != DX:
        p["dx"] = a.dx
    out = a.o or os.path.join(os.path.dirname(os.path.abspath(__file__)), "case.dat")
    write(out, case(**p, name=describe(p)))


if __name__ == "__main__":
    main()
