#!/usr/bin/env python3
"""Writes the inputs of the outlet trial of docs/input.md section 6.3 (an
outlet held at normal depth by a rating, a reservoir's fill start and its
day bands) and of the runs behind the figures of sections 3, 5 and 7.

    python3 make_inputs.py                  # case.dat beside this file (normal_d03)
    python3 make_inputs.py --runs DIR       # every run, DIR/<name>/case.dat
    python3 make_inputs.py --list           # the names of the runs

The one-river steady case of section 13 comes from trials.py (its records
as the docs print them); the runs built on it change only the records named
below.  Every other run is SI.

The runs:
  normal_d03     section 13's case with its outlet (DFB 1, D01 0.0 102.5)
                 replaced by the D03 table of section 6.3, the normal depth
                 of the last section (case.dat)
  normal_d09     the same with DFB 9 and D09 0.1824 0.5831 100.0
  fill_units     a reservoir (below) from 1 March 2026 00:00, 96 h, 0.25 h
                 steps, results every step: 100 m3/s flowing in, D12
                 1000 22.96 0 (22.96 units of 43,560 m3: 1,000,000 m3), a
                 DLC row of 1 March 2026 (MAR-JUN) forecasting 2,800.73
                 (122,000,000 m3), DLA the whole year a smallest release of
                 10 m3/s, a largest of 1,000, the pool's band 102 to 125 m
  fill_m3        the same volumes given in m3 (D12 item 2 1.0E6, the DLC
                 volume 122.0E6), run to 9 June 00:00 (2,400 h): results
                 every 6 h, every step from 8 June 00:00 (2,376 h)
  bands_dt0.25   the reservoir from 1 August 2026 00:00 (day 213), 72 h,
                 0.25 h steps, results every step: 50 m3/s flowing in, D12
                 1000 0 0, DLA day 213 smallest release 10 m3/s and day 215
                 30, both with the pool's band at 150 to 160 m (the pool,
                 at 110 m, below it) and a largest release of 1,000
  bands_dt0.05   the same with 0.05 h steps
  steep          section 13's channel at a bed slope of 0.1 (every XSP and
                 XIN elevation raised by 0.099 times its location), 40 m3/s
                 all the time (U02 0.0 40.0), the outlet's D01 at its bed
                 (100.0 m) and 0.125 h steps
  peak           section 13's case with the rows U02 11.0 200.0, U02 12.0
                 300.0, U02 13.0 200.0, 1 h steps, results every 3 h and
                 plots every 1 h (YDT 0.0 1.0 3.0 1.0 1 4)
  ratings        section 13's case with YCP 1500.0 300.0 before its UFB,
                 results and plots every 12 h, 48 h
  jump_lfd_dt0.05
                 the pool of pool_tol0.0001 (below), 0.05 h steps, results
                 every step, 8 h, with a lateral at 5,000 m (LFL 5000 5000)
                 of rows LFD 0.0 0.0, LFD 6.0 0.0, LFD 6.0 -4.0, LFD 100.0
                 -4.0
  jump_first_lfd_dt0.25
                 the same with 0.25 h steps and the rows LFD 2.0 0.0, LFD
                 2.0 -5.0, LFD 100.0 -5.0
  jump_first_u02_dt0.5
                 the pool, 0.5 h steps, results every step, 8 h, its U02
                 rows U02 1.25 5.0, U02 1.25 20.0, U02 100.0 20.0
  section13      section 13's case as it stands
  section13_lowered200
                 the same with every elevation lowered by 200 m (the XSP
                 points, the XIN water surfaces and the D01 stage)
  fill_units_lowered200
                 fill_units with every elevation lowered by 200 m (the XSP
                 points, the XIN water surfaces and the DLA stages)
  pool_tol<t>    a pool 10 km long: 11 sections 1 km apart, a bed 40 m wide
                 with 2:1 sides 15 m high, n 0.03, the bed falling 0.0003 to
                 100 m at the outlet; 20 m3/s flowing in, the outlet held at
                 110 m (D01), every XIN at the bed with no discharge (the
                 run starts from the start-time block); method 2,
                 theta 0.6, 0.05 h steps, 12 h, results every 0.25 h; the
                 YSL tolerance t: 0.01, 0.001 or 0.0001 m
  weir_interp    English units: five surveyed sections at 16,896, 12,672,
                 8,448, 4,224 and 0 ft, each but the last with 3 sections
                 interpolated after it (a section every 1,056 ft), a bed
                 100 ft wide with 2:1 sides 20 ft high, n 0.035, falling
                 0.0005 to 100 ft at the outlet; 3,000 ft3/s, the outlet at
                 108 ft (D01); a weir at 10,000 ft (IFB 10000.0 4, I04 113.0
                 3.0 100.0 0); steady, 1 h steps, 2 h
  weir_interp_none  the same without the weir
  weir_interp_two   the same with a second weir at 12,000 ft
  dry_network    rivers 1 and 2 join into river 3 (each three sections 500 m
                 apart, section 13's trapezoid on a slope of 0.001, river
                 3's outlet at 101.5 m, D01), steady, YTM item 3 (the
                 smallest discharge) 1.0, 1 h steps, 15 h, results hourly:
                 river 1 30 m3/s, 0.5 from 5 h to 10 h (U02 rows 0.0 30.0,
                 5.0 0.5, 10.0 30.0), river 2 20 m3/s all the time
The reservoir: five sections 2 km apart (8 km), a bed 500 m wide with
sides rising 30 m over 30 m, n 0.035, the bed falling 0.0002 to 100 m at
the outlet; every XIN at 110 m with the inflow; method 2, theta 0.6,
tolerance 0.0001 m; no DLB rows.
measure.py runs them and prints the figures the sections quote."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from trials import inputs_main, section13  # noqa: E402


# The normal-depth rating of section 13's outlet as section 6.3 writes it
# (discharge m3/s, stage m), and the power law fitted to it.
D03_TABLE = ["DFB 3", "D03 0.0 100.0", "D03 5.76 100.5", "D03 18.52 101.0", "D03 36.85 101.5",
             "D03 60.24 102.0", "D03 88.41 102.5", "D03 121.22 103.0", "D03 200.35 104.0",
             "D03 297.21 105.0"]
D09_LAW = "D09 0.1824 0.5831 100.0"

LOWERED = -200.0        # m, the shift of the lowered runs
STEEP = 0.1             # the steep channel's bed slope
POOL_TOLERANCES = (0.01, 0.001, 0.0001)


def f(v):
    return f"{v:.6g}"


def replace(lines, keys, new):
    """The lines with those whose key is one of keys taken out and `new` put
    where the first of them stood."""
    out, done = [], False
    for line in lines:
        if line[:3] in keys:
            if not done:
                out += new
                done = True
            continue
        out.append(line)
    if not done:
        sys.exit(f"no {'/'.join(keys)} record to replace")
    return out


def insert_before(lines, key, new):
    k = next(i for i, line in enumerate(lines) if line[:3] == key)
    return lines[:k] + new + lines[k:]


def with_item(lines, key, item, value):
    """The lines with item `item` (1 the first) of the first `key` record
    set to value."""
    out, done = [], False
    for line in lines:
        v = line.split()
        if not done and v and v[0] == key:
            v[item] = value
            line, done = " ".join(v), True
        out.append(line)
    return out


def shifted(lines, dz, stages=None):
    """The lines with every XSP elevation and XIN water surface raised by
    dz(x), x the section's XST location, and the stages of other records
    (stages: key -> the numbers of its items that are stages; default the
    D01 stage) by dz(0)."""
    stages = {"D01": (2,)} if stages is None else stages
    locations = [float(line.split()[1]) for line in lines if line[:3] == "XST"]
    out, k = [], -1
    for line in lines:
        v = line.split()
        if v and v[0] == "XIN":
            k += 1
            v[2] = f"{float(v[2]) + dz(locations[k]):.4f}"
            line = " ".join(v)
        elif v and v[0] == "XSP":
            for j in range(2, len(v), 2):
                v[j] = f"{float(v[j]) + dz(locations[k]):.4f}"
            line = " ".join(v)
        elif v and v[0] in stages:
            for j in stages[v[0]]:
                v[j] = f"{float(v[j]) + dz(0.0):.4f}"
            line = " ".join(v)
        out.append(line)
    return out


def head(what):
    return [f"* ZEPHRA trial (docs/input.md): {what}", "* Written by make_inputs.py."]


# ---- the outlet of section 13 at normal depth -------------------------------

def normal(records, what):
    return head(what) + replace(section13(), ("DFB", "D01"), records)


def normal_d03():
    return normal(D03_TABLE, "section 13's case, its outlet a D03 table of normal depth (6.3)")


def normal_d09():
    return normal(["DFB 9", D09_LAW], "section 13's case, its outlet the D09 power law (6.3)")


# ---- the reservoir ---------------------------------------------------------

RES_SECTIONS = (8000.0, 6000.0, 4000.0, 2000.0, 0.0)
RES_SLOPE = 0.0002
RES_POINTS = [(0.0, 30.0), (30.0, 0.0), (530.0, 0.0), (560.0, 30.0)]   # station, above the bed


def reservoir(what, date, t_end, step, inflow, d12, dla, dlc=(), ydt=None):
    year, month, day = date
    lines = head(what) + [
        f"YTT {what}",
        "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
        "YSL 2 0 0.0001 0.6 1.0 1 1 1",
        "*   t_end hotstart qmin t_start out_mode year month day hour",
        f"YTM {f(t_end)} 0 0.0 0.0 1 {year} {month} {day} 0.0"]
    lines += ydt or [f"YDT 0.0 {f(step)} {f(step)} 24.0"]
    lines += ["UFB 2", f"U02 0.0 {f(inflow)}", f"U02 10000.0 {f(inflow)}", "DFB 12",
              "*   largest change per hour, volume to fill (units of 43,560 m3), unused",
              f"D12 {d12}",
              "*   day, lowest stage, highest stage, smallest release, largest release"]
    lines += [f"DLA {row}" for row in dla]
    lines += [f"DLC {row}" for row in dlc]
    lines += ["INF 0", "LNF 0"]
    for k, x in enumerate(RES_SECTIONS):
        zb = 100.0 + RES_SLOPE * x
        lines += [f"XIN R{k + 1} 110.0 {f(inflow)}", f"XST {f(x)} 0.0 0.0 0.0 0 0 0.0",
                  "XSP " + " ".join(f"{f(s)} {zb + h:.4f}" for s, h in RES_POINTS),
                  "XRH 0 0.035", f"XOX 0 {f(RES_POINTS[-1][0])}", "XFL 0.3 0.1",
                  f"XSL 0.0 {f(x)} {f(RES_POINTS[-1][0])} {f(x)}"]
    return lines + ["END"]


YEAR_BAND = ["1 102.0 125.0 10.0 1000.0", "366 102.0 125.0 10.0 1000.0"]


def fill_units():
    return reservoir("a reservoir's fill start, volumes in units of 43,560 m3", (2026, 3, 1),
                     96.0, 0.25, 100.0, "1000.0 22.96 0.0", YEAR_BAND,
                     ["3/1/2026 MAR-JUN 0.0 0.0 2800.73"])


def fill_m3():
    return reservoir("a reservoir's fill start, volumes in m3", (2026, 3, 1), 2400.0, 0.25,
                     100.0, "1000.0 1.0E6 0.0", YEAR_BAND,
                     ["3/1/2026 MAR-JUN 0.0 0.0 122.0E6"],
                     ["YDT 0.0 0.25 6.0 24.0", "YDT 2376.0 0.25 0.25 24.0"])


def bands(step):
    return reservoir(f"a reservoir's day bands, {step:g} h steps", (2026, 8, 1), 72.0, step,
                     50.0, "1000.0 0.0 0.0",
                     ["213 150.0 160.0 10.0 1000.0", "215 150.0 160.0 30.0 1000.0"])


def fill_units_lowered():
    return shifted(fill_units(), lambda x: LOWERED, {"DLA": (2, 3)})


# ---- section 13's case in the runs of sections 3, 5 and 6.3 -----------------

def steep():
    lines = shifted(section13(), lambda x: (STEEP - 0.001) * x, {})
    lines = replace(lines, ("U02",), ["U02 0.0 40.0"])
    lines = replace(lines, ("D01",), ["D01 0.0 100.0"])
    lines = with_item(lines, "YDT", 2, "0.125")
    return head("section 13's channel at a bed slope of 0.1, the outlet's stage at its bed "
                "(5, 6.3)") + lines


def peak():
    lines = replace(section13(), ("U02",), ["U02 11.0 200.0", "U02 12.0 300.0", "U02 13.0 200.0"])
    lines = replace(lines, ("YDT",), ["YDT 0.0 1.0 3.0 1.0 1 4"])
    return head("a peak given as one row, results every 3 h, plots every 1 h (3)") + lines


def ratings():
    lines = insert_before(section13(), "UFB", ["YCP 1500.0 300.0"])
    lines = replace(lines, ("YDT",), ["YDT 0.0 1.0 12.0 12.0 1 4"])
    lines = with_item(lines, "YTM", 1, "48.0")
    return head("rating curves with results every 12 h (3)") + lines


def jump_lfd():
    return pool(0.0001, 0.05, 8.0, 0.05, laterals=["0.0 0.0", "6.0 0.0", "6.0 -4.0", "100.0 -4.0"],
                what="a pump started by a jump of LFD rows, 0.05 h steps (3)")


def jump_first_lfd():
    return pool(0.0001, 0.25, 8.0, 0.25, laterals=["2.0 0.0", "2.0 -5.0", "100.0 -5.0"],
                what="a jump at the first LFD rows, 0.25 h steps (3)")


def jump_first_u02():
    return pool(0.0001, 0.5, 8.0, 0.5, inflow=["1.25 5.0", "1.25 20.0", "100.0 20.0"],
                what="a jump at the first U02 rows, 0.5 h steps (3)")


def lowered13():
    return head("section 13's case lowered by 200 m (3)") + shifted(section13(),
                                                                    lambda x: LOWERED)


# ---- a pool and the YSL tolerance ---------------------------------------------

def pool(tol, step=0.05, t_end=12.0, out=0.25, inflow=("0.0 20.0", "100.0 20.0"),
         laterals=None, what=None):
    """The pool: the YSL tolerance, the step, the end and the result
    interval (h), its U02 rows and the LFD rows of a lateral at 5,000 m."""
    lines = head(what or f"a pool 10 km long, YSL tolerance {tol:g} m (5)") + [
        "YTT A pool 10 km long", "YSL 2 0 " + f(tol) + " 0.6 1.0 1 1 1",
        f"YTM {f(t_end)} 0 0.0 0.0 1 2026 6 1 0.0", f"YDT 0.0 {f(step)} {f(out)} 1.0",
        "UFB 2"] + [f"U02 {r}" for r in inflow] + [
        "DFB 1", "D01 0.0 110.0", "D01 100.0 110.0", "INF 0"]
    if laterals:
        lines += ["LNF 1", "LFL 5000.0 5000.0"] + [f"LFD {r}" for r in laterals]
    else:
        lines.append("LNF 0")
    pts = [(0.0, 15.0), (30.0, 0.0), (70.0, 0.0), (100.0, 15.0)]
    for k in range(11):
        x = 1000.0 * (10 - k)
        zb = 100.0 + 0.0003 * x
        lines += [f"XIN P{k + 1} {zb:.4f} 0.0", f"XST {f(x)} 0.0 0.0 0.0 0 0 0.0",
                  "XSP " + " ".join(f"{f(s)} {zb + h:.4f}" for s, h in pts),
                  "XRH 0 0.03", "XOX 0 100", "XFL 0.3 0.1", f"XSL 0.0 {f(x)} 100 {f(x)}"]
    return lines + ["END"]


# ---- a weir among interpolated sections (English units) ----------------------

WEIR_SECTIONS = (16896.0, 12672.0, 8448.0, 4224.0, 0.0)


def weir_interp(weirs):
    lines = head("a weir among interpolated sections, English units (7)") + [
        "YTT A weir among interpolated sections", "YSL 1 0 0.001 0.6 1.0 0 1 0",
        "YTM 2.0 0 0.1 0.0 1 2026 5 1 0.0", "YDT 0.0 1.0 1.0 1.0",
        "UFB 2", "U02 0.0 3000.0", "DFB 1", "D01 0.0 108.0", f"INF {len(weirs)}"]
    for x in weirs:
        lines += [f"IFB {x:.1f} 4", "I04 113.0 3.0 100.0 0"]
    lines.append("LNF 0")
    pts = [(0.0, 20.0), (40.0, 0.0), (140.0, 0.0), (180.0, 20.0)]
    for k, x in enumerate(WEIR_SECTIONS):
        zb = 100.0 + 0.0005 * x
        between = 3 if k < len(WEIR_SECTIONS) - 1 else 0
        lines += [f"XIN {x:g} {zb + 8.0:.3f} 3000.0", f"XST {x:.1f} 0.0 0.0 0.0 {between} 0 0.0",
                  "XSP " + " ".join(f"{f(s)} {zb + h:.3f}" for s, h in pts),
                  "XRH 0 0.035", "XOX 0 180", "XFL 0.3 0.1", f"XSL 0.0 {x:.1f} 180 {x:.1f}"]
    return lines + ["END"]


# ---- rivers left dry by the smallest discharge of a steady run ---------------

def dry_network():
    lines = head("rivers left dry by YTM item 3 (5)") + [
        "YTT Rivers left dry", "YSL 1 0 0.001 0.6 1.0 1 1 1",
        "*   t_end hotstart qmin t_start out_mode year month day hour",
        "YTM 15.0 0 1.0 0.0 1 2026 5 1 0.0", "YDT 0.0 1.0 1.0 1.0"]
    rivers = [(["UFB 2", "U02 0.0 30.0", "U02 5.0 0.5", "U02 10.0 30.0", "DFB 0", "D00 -3"],
               102.0),
              (["UFB 2", "U02 0.0 20.0", "DFB 0", "D00 -3"], 102.0),
              (["UFB 0", "U00 1 2", "DFB 1", "D01 0.0 101.5"], 101.0)]
    for r, (bc, low) in enumerate(rivers, 1):
        lines += bc + ["INF 0", "LNF 0"]
        for k in range(3):
            zb = low + 0.001 * 500.0 * (2 - k)
            x = 500.0 * (2 - k)
            lines += [f"XIN {r}-{k + 1} {zb + 1.5:.3f} 0.0", f"XST {f(x)} 0.0 0.0 0.0 0 0 0.0",
                      f"XSP 0.0 {zb + 5:.3f} 5.0 {zb:.3f} 25.0 {zb:.3f} 30.0 {zb + 5:.3f}",
                      "XRH 0.0 0.035", "XOX 5.0 25.0", "XFL 0.3 0.1",
                      f"XSL 0.0 {f(x + 2000.0 * r)} 30.0 {f(x + 2000.0 * r)}"]
    return lines + ["END"]


def all_runs():
    """name -> a function giving the lines of its case.dat."""
    runs = {
        "normal_d03": normal_d03,
        "normal_d09": normal_d09,
        "fill_units": fill_units,
        "fill_m3": fill_m3,
        "bands_dt0.25": lambda: bands(0.25),
        "bands_dt0.05": lambda: bands(0.05),
        "steep": steep,
        "peak": peak,
        "ratings": ratings,
        "jump_lfd_dt0.05": jump_lfd,
        "jump_first_lfd_dt0.25": jump_first_lfd,
        "jump_first_u02_dt0.5": jump_first_u02,
        "section13": section13,
        "section13_lowered200": lowered13,
        "fill_units_lowered200": fill_units_lowered,
    }
    for tol in POOL_TOLERANCES:
        runs[f"pool_tol{tol:g}"] = lambda tol=tol: pool(tol)
    runs["weir_interp"] = lambda: weir_interp([10000.0])
    runs["weir_interp_none"] = lambda: weir_interp([])
    runs["weir_interp_two"] = lambda: weir_interp([12000.0, 10000.0])
    runs["dry_network"] = dry_network
    return runs


def main():
    inputs_main(__doc__, HERE, all_runs(), normal_d03)


if __name__ == "__main__":
    main()
