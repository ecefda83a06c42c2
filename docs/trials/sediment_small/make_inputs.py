#!/usr/bin/env python3
"""Writes the inputs of the small sediment trials of docs/input.md sections
10.2 (loads at a junction), 15.3 (banks steeper than their angles of
repose) and 15.5 (where the unsteady routing starts, massbal, the
concentrations of what passes).

    python3 make_inputs.py                 # case.dat beside this file
    python3 make_inputs.py --runs DIR      # every run, DIR/<name>/case.dat
    python3 make_inputs.py --list          # the names of the runs

case.dat is pool_unsteady.

The runs:
  pool_<unsteady|exner>
      a still pool: 3 sections 500 m apart on a level bed at 100 m, each a
      bed 800 m wide (points every 100 m) between banks rising 2 m over
      6 m, n 0.03; 19.7 m3/s flow in, the outlet's water surface (D01)
      held 1 m above the bed; 197.4 t/day of sand of one class, 0.25 to
      0.5 mm (USB 4), enter with it; a 0.5 m active layer over 2 m of the
      same sand; Engelund-Hansen; the bed moves between the toes of the
      banks; the banks never checked (YST item 4 = 0); unsteady flow,
      method 2, theta 0.6, 36 s steps, 1 h, results every 0.5 h; the
      unsteady routing (YSL item 2 = 2) or Exner routing (1).
  junction_step<1|0.1>
      two sand-bed tributaries (rivers 1 and 2) join a main stem (river 3):
      each river 5 sections 500 m apart on a bed slope of 0.001, a
      trapezoid with 2:1 banks 3 m high (the tributaries 20 m wide at the
      bed, the main stem 30 m), n 0.03; 25 m3/s enter each tributary, with
      3,000 and 500 t/day of sand in three classes (0.125 to 1 mm; USB 4);
      the main stem takes what they pass (USB 0); its outlet a D03 rating
      of uniform flow on the bed slope; a 0.5 m active layer over 2 m of
      sand; Engelund-Hansen; steady flow, Exner routing, 72 h, steps of
      1 h or 0.1 h, results every 24 h.
  banks_check<1|10>
      the one-river case of docs/input.md section 13 (its channel with
      1:1 banks, 45 degrees, its hydrograph and outlet) given sediment
      records: sand in three classes (0.125 to 1 mm), the capacity load at
      its head (USB 1, US1 1.0), a 0.5 m active layer over 2 m of sand,
      Engelund-Hansen, angles of repose of 35 degrees above the water and
      32 below it; the bed and the banks free to move across the whole
      section (FIM limits at its end points); Exner routing, results and
      geometry every hour; the banks checked every step (YST item 4 = 1)
      or every 10 steps (10, the default)."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from trials import clip, inputs_main, section13  # noqa: E402

SG = 2.65                         # specific gravity (YSP item 5)


def f(v):
    return f"{v:.6g}"


def section(ident, x, zb, pts, n, z0=0.0, q0=0.0, between=0):
    """A section's records: its points (station, height above zb), one
    roughness, its bank points at its ends; its XIN at z0 with q0 (0 and
    0: the run starts from the steady profile of its start)."""
    return [f"XIN {ident} {f(z0)} {f(q0)}",
            f"XST {f(x)} 0.0 0.0 0.0 {between} 0 0.0",
            "XSP " + " ".join(f"{f(s)} {zb + h:.3f}" for s, h in pts),
            f"XRH {f(pts[0][0])} {n}",
            f"XOX {f(pts[0][0])} {f(pts[-1][0])}",
            "XFL 0.3 0.1",
            f"XSL 0.0 {f(x)} {f(pts[-1][0])} {f(x)}"]


def normal_rating(pts, n, slope, zb, depths):
    """D03 rows of uniform flow of the section pts on the slope."""
    rows = ["D03 0.0 %.3f" % zb]
    for y in depths:
        a, p = clip(pts, y)
        q = a * (a / p) ** (2.0 / 3.0) / n * math.sqrt(slope)
        rows.append(f"D03 {q:.2f} {zb + y:.3f}")
    return rows


def sediment_head(classes, bank_check=10):
    """The records after the last section up to the first river's own."""
    return [f"YST 3 1.0 1 {bank_check} 0.1 10.0 3", "YSP 0.004 0.0625 2.0 0.15 2.65", "YFP 0"] + \
        [f"YSG {f(lo)} {f(hi)} 0" for lo, hi in classes]


def river_sediment(nsec, load, gradation, limits, low, high, sat="35 32 0.25 1.0 1.0 0 0 0"):
    """A river's sediment records: its upstream load (the lines of USB and
    its rows), a 0.5 m active layer over 2 m of the gradation, water at
    15 deg C, the bed moving between the station limits, Engelund-Hansen."""
    grad = " ".join(f(v) for v in gradation)
    lines = load + ["LNS 0", f"BT1 1 {nsec}", "BTT 0.5 2.0", "BTT 0.5 2.0",
                    "BP1 1"] + [f"BPL {grad}"] * 3 + ["TMP 0.0 15.0", "TMP 1000.0 15.0", "FI0"]
    # a row for every section: limits interpolated between listed entries
    # could come out a round-off inside a point standing at them
    lines += [f"FIM {f(limits[0])} {f(limits[1])} {f(limits[0])} {f(limits[1])} {f(low)} "
              f"{f(high)}"] * nsec
    return lines + ["SEQ ENGELUND", f"SA1 1 {nsec}", f"SAT {sat}", f"SAT {sat}"]


# ---- a still pool ------------------------------------------------------------
POOL_Q, POOL_LOAD = 19.7, 197.4        # m3/s; t/day
POOL_PTS = [(0.0, 2.0), (6.0, 0.0)] + [(6.0 + 100.0 * k, 0.0) for k in range(1, 8)] + \
    [(806.0, 0.0), (812.0, 2.0)]
POOL_DEPTH, POOL_DX, POOL_SECTIONS = 1.0, 500.0, 3


def pool(sed):
    """sed: 2 the unsteady routing, 1 Exner routing."""
    lines = ["YTT a still pool fed sand",
             "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
             f"YSL 2 {sed} 0.0001 0.6 1.0 1 1 1",
             "*   t_end hotstart qmin t_start out_mode year month day hour",
             "YTM 1.0 0 0.0 0.0 1 2026 6 1 0.0",
             "YDT 0.0 0.01 0.5 0.5",
             "UFB 2", f"U02 0.0 {f(POOL_Q)}", f"U02 100.0 {f(POOL_Q)}",
             "DFB 1", f"D01 0.0 {100.0 + POOL_DEPTH:.1f}", f"D01 100.0 {100.0 + POOL_DEPTH:.1f}",
             "INF 0", "LNF 0"]
    for k in range(POOL_SECTIONS):
        lines += section(f"P{k + 1}", POOL_DX * (POOL_SECTIONS - 1 - k), 100.0, POOL_PTS, 0.03)
    lines += sediment_head([(0.25, 0.5)], bank_check=0)
    lines += river_sediment(POOL_SECTIONS, ["USB 4", f"US4 0.0 {f(POOL_LOAD)}",
                                            f"US4 100.0 {f(POOL_LOAD)}", "USS 0.0 100"],
                            [100], (POOL_PTS[1][0], POOL_PTS[-2][0]), 90.0, 110.0)
    return lines + ["END"]


# ---- loads at a junction -------------------------------------------------------
JUNCTION_CLASSES = [(0.125, 0.25), (0.25, 0.5), (0.5, 1.0)]
JUNCTION_GRADATION = [30, 50, 20]
JUNCTION_Q = 25.0                       # m3/s into each tributary
JUNCTION_LOADS = (3000.0, 500.0)        # t/day into the tributaries
JUNCTION_SLOPE, JUNCTION_N, JUNCTION_DX, JUNCTION_SECTIONS = 0.001, 0.03, 500.0, 5


def trapezoid(bed, side, height):
    return [(0.0, height), (side * height, 0.0)] + \
        [(side * height + bed * k / 4.0, 0.0) for k in range(1, 4)] + \
        [(side * height + bed, 0.0), (2.0 * side * height + bed, height)]


def junction(step):
    length = JUNCTION_DX * (JUNCTION_SECTIONS - 1)
    lines = ["YTT two tributaries fed sand join a main stem",
             "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
             "YSL 1 1 0.001 0.6 1.0 1 1 1",
             "*   t_end hotstart qmin t_start out_mode year month day hour",
             "YTM 72.0 0 0.1 0.0 1 2026 6 1 0.0",
             f"YDT 0.0 {f(step)} 24.0 24.0"]
    rivers = []
    for r, name in ((1, "North Tributary"), (2, "South Tributary"), (3, "Main Stem")):
        main = r == 3
        pts = trapezoid(30.0 if main else 20.0, 2.0, 3.0)
        base = 100.0 if main else 100.0 + JUNCTION_SLOPE * length
        if main:
            lines += ["UFB 0", "U00 1 2", "DFB 3"]
            lines += normal_rating(pts, JUNCTION_N, JUNCTION_SLOPE, base,
                                   (0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0))
        else:
            lines += ["UFB 2", f"U02 0.0 {f(JUNCTION_Q)}", f"U02 1000.0 {f(JUNCTION_Q)}",
                      "DFB 0", "D00 -3"]
        lines += ["INF 0", "LNF 0", f"NAM {r} {name}"]
        for k in range(JUNCTION_SECTIONS):
            x = JUNCTION_DX * (JUNCTION_SECTIONS - 1 - k)
            lines += section(f"R{r}S{k + 1}", x, base + JUNCTION_SLOPE * x, pts, JUNCTION_N)
        rivers.append(pts)
    lines += sediment_head(JUNCTION_CLASSES)
    share = " ".join(f(v) for v in JUNCTION_GRADATION)
    for r, pts in enumerate(rivers, 1):
        if r == 3:
            load = ["USB 0", "US0"]
        else:
            load = ["USB 4", f"US4 0.0 {f(JUNCTION_LOADS[r - 1])}",
                    f"US4 1000.0 {f(JUNCTION_LOADS[r - 1])}", f"USS 0.0 {share}"]
        lines += river_sediment(JUNCTION_SECTIONS, load, JUNCTION_GRADATION,
                                (pts[0][0], pts[-1][0]), 90.0, 110.0)
    return lines + ["END"]


# ---- banks steeper than their angles of repose: the case of section 13 -------
BANK_CLASSES = JUNCTION_CLASSES


def banks(check):
    """The case of docs/input.md section 13 with sediment records, the
    banks checked every `check` steps."""
    lines = section13({"YTT": "YTT Trapezoidal channel, a sand bed",
                       "YSL": "YSL 1 1 0.001 0.6 1.0 1 1 1",
                       "YTM": "YTM 24.0 0 0.1 0.0 2 2026 5 1 0.0",
                       "YDT": "YDT 0.0 1.0 1.0 1.0 1 4"})
    lines += sediment_head(BANK_CLASSES, bank_check=check)
    sections = sum(1 for line in lines if line.startswith("XST "))
    lines += river_sediment(sections, ["USB 1", "US1 1.0"], JUNCTION_GRADATION,
                            (0.0, 30.0), 90.0, 110.0)
    return lines + ["END"]


def all_runs():
    """Every run: name -> a function giving its input lines."""
    runs = {"pool_unsteady": lambda: pool(2), "pool_exner": lambda: pool(1)}
    for step in (1.0, 0.1):
        runs[f"junction_step{f(step)}"] = lambda step=step: junction(step)
    for check in (1, 10):
        runs[f"banks_check{check}"] = lambda check=check: banks(check)
    return runs


def main():
    inputs_main(__doc__, HERE, all_runs(), lambda: pool(2))


if __name__ == "__main__":
    main()
