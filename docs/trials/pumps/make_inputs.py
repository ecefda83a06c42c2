#!/usr/bin/env python3
"""Writes the inputs of the pump and withdrawal trials of docs/input.md
section 6.4 (lateral inflows that take water out of a river).

    python3 make_inputs.py                 # case.dat beside this file
    python3 make_inputs.py --runs DIR      # every run of the section,
                                           # DIR/<name>/case.dat
    python3 make_inputs.py --list          # the names of the runs

case.dat is the pump on a falling river: 31 sections 500 m apart, the
location rising downstream from 0, a trapezoid 15 m wide at its bed with
2:1 sides 6 m deep, n 0.03, bed slope 0.001, an outlet rating of uniform
flow on that slope; the inflow falls linearly from 25 m3/s at 0 h to
4 m3/s at 1440 h (daily rows); the run starts from the steady profile; a
pump at km 3.5 asks 11 m3/s from 360 h on (an LFD jump); method 3, theta
0.6, 0.05 h steps, results every 24 h.

The runs (their names say what they vary):
  falling_<shape>_m<method>_p<pump>_<one|spread>_dt<step>
      that river with each shape (trap15: the case's trapezoid; trap8: one
      8 m wide at its bed; compound: a 15 m gravel bed with a low-flow dish
      0.3 m deep, 2.5 m banks and floodplains, 145 m wide in all), method
      2, 3 or 4, a pump of 8, 11 or 15 m3/s at one section (km 3.5) or
      spread over 2.5 to 4.5 km, steps of 0.05 or 0.01 h (_tol0.001: the
      YSL tolerance 0.001 m in place of 0.0001).  The family of 27
      is every shape and method with the pump of 11 at one section and
      spread (0.05 h), and one more run each: (shape + method) in turn a
      pump of 8 at one section with 0.05 h steps, of 15 at one section with
      0.01 h steps, of 15 spread with 0.01 h steps.
  irrigation_m<method>_dt<step>[_km3]
      the compound river (n 0.05 on its floodplains) in an irrigation
      season: the inflow falls from 25 to 4 m3/s over 60 days; three
      canals, each its own lateral, take 6 m3/s at km 3, 5 at km 3.5 (or,
      _km3, at km 3 too) and 4 spread over 8.5 to 9.5 km, all season.
  mild_* and steep_*
      the river of the drying trials (11 sections 250 m apart, the
      location falling to 0 downstream, a trapezoid 8 m wide at its bed with
      1:1 sides 4 m deep, n 0.03, slope 0.0008 (mild) or 0.02 (steep), a
      normal-depth rating whose first row passes 0.514 m3/s at 0.2 m (0.2 m
      deep at 2.57 m3/s on the steep slope), after a row of 0 at the bed),
      10 m3/s unless the name says otherwise (q12: 12 m3/s), with the pumps
      the name gives: pump<q>at<station> or pump<q>over<from>-<to> (m), from
      2 h on (mild) or from the start (steep; from1h: from 1 h on); 12 h
      (mild) or 4 h (steep); m<method>_dt<step in s>; _nobedrow: the rating
      without its row at the bed.
  network_*
      three such rivers (mild, 250 m apart): 15 and 5 m3/s join into
      river 3, which ends in the normal-depth rating; a pump in river 3 or
      river 1 at 1,250 m from 2 h on; method 4.
  confluence_drawn[_pump]
      rivers 1 and 2 (trapezoids 15 m wide at their beds with 2:1 sides 4 m
      deep, n 0.03, slope 0.0005, 11 sections 300 m apart) carrying 15 m3/s
      each join into river 3 (the same), whose outlet lets out 30 m3/s by
      D02 rows to 1 h and 34 m3/s from 1.1 h on; _pump: river 1 has a pump
      asking 25 m3/s at 4,500 m from 1 h on.  Method 4, 0.02 h steps.
  settle_m4_dt72_q30_pump8at1000
      nine sections 250 m apart (2,000 m to 0), a trapezoid 20 m wide at its
      bed with 2:1 sides 5 m deep, n 0.035, slope 0.001, an outlet rating of
      uniform flow, 30 m3/s; a pump of 8 m3/s at 1,000 m from the start;
      method 4, 72 s steps, 12 h.
  shares_<from>-<to>
      three sections at 300, 200 and 100 m (the drying trials' trapezoid
      and rating, slope 0.0008, 10 m3/s), a lateral bringing 4 m3/s over
      the reach from-to (m); one steady hour.
  steady_s13_take40_d01
      the one-river steady case of docs/input.md section 13 (D01 102.5) with
      a lateral taking 40 m3/s at 1000 m all the run.
Every section has XFL 0.3 0.1 (expansion 0.3, contraction 0.1); the YSL
tolerance is 0.0001 m but where a name says otherwise (and 0.001 in the
case of section 13)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from trials import clip, inputs_main, section13, write  # noqa: E402

# ---- common writing ---------------------------------------------------------


def f(v):
    return f"{v:.6g}"


def header(title, isolve, dt, t_end, out, theta=0.6, tol=0.0001):
    return [f"YTT {title}",
            "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
            f"YSL {isolve} 0 {f(tol)} {theta} 1.0 1 1 1",
            "*   t_end hotstart qmin t_start out_mode year month day hour",
            f"YTM {f(t_end)} 0 0.0 0.0 1 2026 6 1 0.0",
            f"YDT 0.0 {f(dt)} {f(out)} {f(out)}"]


def conveyance(pts, banks, y, n, n_plain):
    """Conveyance at depth y as the program computes it: the channel
    between the bank stations, the overbanks beside it, each its own zone."""
    if banks is None:
        parts = [(pts, n)]
    else:
        lb, rb = banks
        parts = [([q for q in pts if q[0] <= lb], n_plain),
                 ([q for q in pts if lb <= q[0] <= rb], n),
                 ([q for q in pts if q[0] >= rb], n_plain)]
    k = 0.0
    for part, nn in parts:
        a, p = clip(part, y)
        if p > 0:
            k += a * (a / p) ** (2 / 3) / nn
    return k


def rating(pts, banks, zb, slope, n, n_plain, depths):
    """A D03 table of uniform flow over the slope at the outlet, a row of 0
    at the bed first."""
    rows = ["DFB 3", f"D03 0.0 {zb:.4f}"]
    last = 0.0
    for y in depths:
        q = conveyance(pts, banks, y, n, n_plain) * math.sqrt(slope)
        if q > last:
            rows.append(f"D03 {q:.4f} {zb + y:.4f}")
            last = q
    return rows


def laterals(items):
    """LNF and the laterals: ((x1, x2), [(t, q), ...]) each."""
    lines = [f"LNF {len(items)}"]
    for (x1, x2), rows in items:
        lines.append(f"LFL {f(x1)} {f(x2)}")
        lines += [f"LFD {f(t)} {f(q)}" for t, q in rows]
    return lines


def pump_rows(q, on, end=100000.0):
    """A pump asking q m3/s from `on` h on, switched on by a jump."""
    rows = [(0.0, 0.0), (on, 0.0)] if on > 0 else []
    return rows + [(on, -q), (end, -q)]


def sections(pts, banks, xs, beds, n, n_plain, prefix="S"):
    """The section records; every section starts from the steady profile."""
    lines = []
    for k, (x, zb) in enumerate(zip(xs, beds)):
        lines += [f"XIN {prefix}{k + 1} 0.0 0.0",
                  f"XST {f(x)} 0.0 0.0 0.0 0 0 0.0",
                  "XSP " + " ".join(f"{f(s)} {zb + y:.4f}" for s, y in pts)]
        if banks is None:
            lines += [f"XRH 0 {n}", f"XOX 0 {f(pts[-1][0])}"]
        else:
            lb, rb = banks
            lines += [f"XRH 0 {n_plain} {f(lb)} {n} {f(rb)} {n_plain}",
                      f"XOX {f(lb)} {f(rb)}"]
        lines += ["XFL 0.3 0.1", f"XSL 0.0 {f(x)} {f(pts[-1][0])} {f(x)}"]
    return lines


def trapezoid(bed, side, height):
    return [(0.0, height), (side * height, 0.0), (side * height + bed, 0.0),
            (2 * side * height + bed, height)]


# ---- the pump on a falling river ---------------------------------------------
SHAPES = {
    "trap15": (trapezoid(15.0, 2.0, 6.0), None),
    "trap8": (trapezoid(8.0, 2.0, 6.0), None),
    # A 15 m gravel bed (65 to 80 m) 0.3 m below its edges, with a dish to
    # 0.3 m deeper in its middle, banks 2.2 m high to 2.5 m, floodplains
    # rising to 2.6 m and then to 3.5 m at the section's ends.
    "compound": ([(0.0, 3.5), (4.0, 2.6), (63.0, 2.5), (65.0, 0.3), (70.0, 0.1),
                  (72.5, 0.0), (75.0, 0.1), (80.0, 0.3), (82.0, 2.5), (141.0, 2.6),
                  (145.0, 3.5)], (63.0, 82.0)),
}
SEASON = 1440.0
DEPTHS = [0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8, 1.0, 1.25, 1.5, 1.75, 2.0,
          2.25, 2.5, 2.75, 3.0, 3.5, 4.0, 5.0, 6.0]


def season_inflow(t):
    return 25.0 - 21.0 * t / SEASON


def falling(shape="trap15", isolve=3, dt=0.05, canals=(((3500.0, 3500.0), 11.0, 360.0),),
            n_plain=0.03, title="pump on a falling river", tol=0.0001):
    """The 15 km river of the season; canals: ((x1, x2), m3/s, from h);
    tol: the YSL tolerance (m)."""
    pts, banks = SHAPES[shape]
    xs = [500.0 * k for k in range(31)]
    beds = [100.0 + 0.001 * (15000.0 - x) for x in xs]
    lines = header(title, isolve, dt, SEASON, 24.0, tol=tol) + ["UFB 2"]
    lines += [f"U02 {f(24.0 * d)} {f(season_inflow(24.0 * d))}" for d in range(61)]
    top = max(y for _, y in pts)
    lines += rating(pts, banks, 100.0, 0.001, 0.03, n_plain, [y for y in DEPTHS if y <= top])
    lines += ["INF 0"] + laterals([(x, pump_rows(q, on, SEASON)) for x, q, on in canals])
    lines += sections(pts, banks, xs, beds, 0.03, n_plain)
    return lines + ["END"]


def family27():
    """(shape, method, pump, spread, step) of the family of 27."""
    third = [(8.0, False, 0.05), (15.0, False, 0.01), (15.0, True, 0.01)]
    runs = []
    for si, shape in enumerate(SHAPES):
        for mi, m in enumerate((2, 3, 4)):
            runs += [(shape, m, 11.0, False, 0.05), (shape, m, 11.0, True, 0.05),
                     (shape, m) + third[(si + mi) % 3]]
    return runs


def falling_name(shape, m, pump, spread, dt):
    return f"falling_{shape}_m{m}_p{f(pump)}_{'spread' if spread else 'one'}_dt{f(dt)}"


def falling_run(shape, m, pump, spread, dt, tol=0.0001):
    where = (2500.0, 4500.0) if spread else (3500.0, 3500.0)
    return falling(shape, m, dt, ((where, pump, 360.0),), tol=tol)


def irrigation(isolve, dt, km3=False):
    upper = (3000.0, 3000.0) if km3 else (3500.0, 3500.0)
    canals = (((3000.0, 3000.0), 6.0, 0.0), (upper, 5.0, 0.0), ((8500.0, 9500.0), 4.0, 0.0))
    return falling("compound", isolve, dt, canals, 0.05, "irrigation season")


# ---- the rivers of the drying trials -----------------------------------------
DRY = trapezoid(8.0, 1.0, 4.0)


def dry_rating(slope, bed_row=True):
    """The normal-depth rating of the drying trials: a row at the bed (left
    out with bed_row False), then 0.2 m and the depths above."""
    rows = rating(DRY, None, 100.0, slope, 0.03, 0.03,
                  [0.2, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0])
    return rows if bed_row else rows[:1] + rows[2:]


def dry_river(isolve, dt, t_end, inflow, pumps, slope=0.0008, out=0.5,
              title="drying river", bed_row=True):
    """inflow: rows (h, m3/s); pumps: ((x1, x2), rows) laterals."""
    xs = [250.0 * (10 - k) for k in range(11)]
    beds = [100.0 + slope * x for x in xs]
    lines = header(title, isolve, dt, t_end, out) + ["UFB 2"]
    lines += [f"U02 {f(t)} {f(q)}" for t, q in inflow]
    lines += dry_rating(slope, bed_row) + ["INF 0"] + laterals(pumps)
    lines += sections(DRY, None, xs, beds, 0.03, 0.03)
    return lines + ["END"]


def network(isolve, dt, t_end, pumps1=(), pumps3=(), out=0.5):
    """Rivers 1 (15 m3/s) and 2 (5 m3/s) join into river 3."""
    xs = [250.0 * (10 - k) for k in range(11)]
    beds3 = [100.0 + 0.0008 * x for x in xs]
    beds12 = [102.0 + 0.0008 * x for x in xs]
    lines = header("pumps in a network", isolve, dt, t_end, out)
    lines += ["UFB 2", "U02 0 15", "U02 1000 15", "DFB 0", "D00 2 -3", "INF 0"]
    lines += laterals(list(pumps1)) + sections(DRY, None, xs, beds12, 0.03, 0.03, "A")
    lines += ["UFB 2", "U02 0 5", "U02 1000 5", "DFB 0", "D00 1 -3", "INF 0", "LNF 0"]
    lines += sections(DRY, None, xs, beds12, 0.03, 0.03, "B")
    lines += ["UFB 0", "U00 1 2"] + dry_rating(0.0008) + ["INF 0"] + laterals(list(pumps3))
    lines += sections(DRY, None, xs, beds3, 0.03, 0.03, "C")
    return lines + ["END"]


def confluence_drawn(pump):
    """Rivers 1 and 2 of 15 m3/s join into river 3, whose outlet draws 34
    m3/s from 1.1 h on; the outlet's section starts 1.2 m deep."""
    pts = [(0.0, 4.0), (8.0, 0.0), (23.0, 0.0), (31.0, 4.0)]
    xs = [6000.0 - 300.0 * k for k in range(11)]
    lines = header("a confluence drawn out", 4, 0.02, 24.0, 0.5)
    river1_pump = [((4500.0, 4500.0), pump_rows(25.0, 1.0, 1000.0))] if pump else []
    for r in (1, 2):
        lines += ["UFB 2", "U02 0 15.0", "U02 1000 15.0", "DFB 0", "D00 3", "INF 0"]
        lines += laterals(river1_pump if r == 1 else [])
        lines += sections(pts, None, xs, [33.5 - 0.0005 * 300.0 * k for k in range(11)],
                          0.03, 0.03, "AB"[r - 1])
    lines += ["UFB 0", "U00 1 2", "DFB 2", "D02 0 30.0", "D02 1 30.0", "D02 1.1 34",
              "D02 1000 34", "INF 0", "LNF 0"]
    xs3 = [3000.0 - 300.0 * k for k in range(11)]
    beds3 = [32.0 - 0.0005 * 300.0 * k for k in range(11)]
    river3 = sections(pts, None, xs3, beds3, 0.03, 0.03, "C")
    # The outlet's section starts at the stage it lets 30 m3/s out at.
    river3[-7 * 1] = river3[-7].replace("XIN C11 0.0", f"XIN C11 {beds3[-1] + 1.2:.4f}")
    lines += river3
    return lines + ["END"]


# ---- the one-river steady case of the input reference's section 13 ---------
def steady_s13(pumps=()):
    """The one-river steady case of docs/input.md section 13, record for
    record (four trapezoids 500 m apart, the flood hydrograph, the outlet
    held at 102.5 m by D01), with the laterals pumps in place of LNF 0."""
    return section13({"LNF": laterals(list(pumps))})


# ---- how a lateral's reach is shared among the sections ----------------------
def shares(x1, x2):
    """Three sections at 300, 200 and 100 m (the drying trials' trapezoid,
    slope 0.0008, 10 m3/s, their rating), a lateral bringing 4 m3/s over
    x1 to x2; one steady hour."""
    xs = [300.0, 200.0, 100.0]
    beds = [100.0 + 0.0008 * x for x in xs]
    lines = header("a lateral's shares", 1, 1.0, 1.0, 1.0) + ["UFB 2", "U02 0 10", "U02 1000 10"]
    lines += dry_rating(0.0008) + ["INF 0"]
    lines += laterals([((x1, x2), [(0.0, 4.0), (1000.0, 4.0)])])
    lines += sections(DRY, None, xs, beds, 0.03, 0.03)
    return lines + ["END"]


# ---- a pump on a river run from the steady profile ---------------------------
SETTLE = trapezoid(20.0, 2.0, 5.0)


def settle(isolve=4, dt=0.02, t_end=12.0):
    """Nine sections 250 m apart (2,000 m at the head, 0 at the outlet, its
    bed at 100 m), a trapezoid 20 m wide at its bed with 2:1 sides 5 m
    deep, n 0.035, slope 0.001, 30 m3/s, the outlet a rating of uniform
    flow; a pump of 8 m3/s at the fifth section (1,000 m) from the start."""
    xs = [250.0 * (8 - k) for k in range(9)]
    beds = [100.0 + 0.001 * x for x in xs]
    lines = header("a pump from the steady profile", isolve, dt, t_end, 0.5)
    lines += ["UFB 2", "U02 0 30", "U02 1000 30"]
    lines += rating(SETTLE, None, 100.0, 0.001, 0.035, 0.035, [y for y in DEPTHS if y <= 5.0])
    lines += ["INF 0"] + laterals([((1000.0, 1000.0), [(0.0, -8.0), (1000.0, -8.0)])])
    lines += sections(SETTLE, None, xs, beds, 0.035, 0.035)
    return lines + ["END"]


def pumps_of(name, on):
    """The pumps a name gives: pump<q>at<x> or pump<q>over<x1>-<x2>."""
    pumps = []
    for part in name.split("_"):
        if not part.startswith("pump"):
            continue
        body = part[4:]
        if "at" in body:
            q, x = body.split("at")
            where = (float(x), float(x))
        else:
            q, span = body.split("over")
            x1, x2 = span.split("-")
            where = (float(x1), float(x2))
        pumps.append((where, pump_rows(float(q), on, 1000.0)))
    return pumps


# The runs of the drying rivers and networks: name -> writer.
def river_runs():
    runs = {}
    steady10 = [(0.0, 10.0), (1000.0, 10.0)]
    for m, dts in ((4, 72.0), (3, 72.0), (4, 18.0)):
        tag = f"m{m}_dt{int(dts)}"
        for pumps in ("pump9.5at1250", "pump9.5over1750-750", "pump15at1250",
                      "pump15over1750-750", "pump8at1500_pump5at500",
                      "pump8at1500_pump5over750-250", "pump8at1500_pump3at1250",
                      "pump8at1500_pump3over1250-750", "pump8over2000-1500_pump3at1250",
                      "pump5at1250_pump6at1250", "pump5over1750-750_pump6over1750-750",
                      "pump0.5at1500_pump9at1250", "q12_pump3at2250_pump4at1500_pump9at500",
                      "q12_pump3at1500_pump4at1250_pump9at1000"):
            name = f"mild_{tag}_{pumps}"
            q = 12.0 if pumps.startswith("q12") else 10.0
            runs[name] = (lambda m=m, dts=dts, pumps=pumps, q=q:
                          dry_river(m, dts / 3600.0, 12.0, [(0.0, q), (1000.0, q)],
                                    pumps_of(pumps, 2.0)))
    # A drought: 10 m3/s falling to 3 over 2 to 4 h, back at 10 from 10 h;
    # a pump asking 8 from 1 h on.
    drought = [(0.0, 10.0), (2.0, 10.0), (4.0, 3.0), (8.0, 3.0), (10.0, 10.0), (1000.0, 10.0)]
    runs["mild_m4_dt72_drought_pump8at1250"] = (
        lambda: dry_river(4, 0.02, 12.0, drought, [((1250.0, 1250.0), pump_rows(8.0, 1.0, 1000.0))]))
    # A lateral inflow of 5 at 2,250 m (or 1,500 m) above a pump of 14.5;
    # the same pump with 15 from the head.
    for x in (2250.0, 1500.0):
        runs[f"mild_m4_dt72_inflow5at{int(x)}_pump14.5at1250"] = (
            lambda x=x: dry_river(4, 0.02, 12.0, steady10,
                                  [((x, x), [(0.0, 5.0), (1000.0, 5.0)])] +
                                  pumps_of("pump14.5at1250", 2.0)))
    runs["mild_m4_dt72_q15_pump14.5at1250"] = (
        lambda: dry_river(4, 0.02, 12.0, [(0.0, 15.0), (1000.0, 15.0)],
                          pumps_of("pump14.5at1250", 2.0)))
    # From the steady start: 14.5 of 15 from 0 h on, 144 h.
    runs["mild_m4_dt72_q15_start_pump14.5at1250"] = (
        lambda: dry_river(4, 0.02, 144.0, [(0.0, 15.0), (1000.0, 15.0)],
                          [((1250.0, 1250.0), [(0.0, -14.5), (1000.0, -14.5)])], out=12.0))
    # A river falling from 12 to 10 m3/s over 1 to 5 h under a pump of 9.5
    # from 1 h on, with 180 s steps.
    falling12 = [(0.0, 12.0), (1.0, 12.0), (5.0, 10.0), (1000.0, 10.0)]
    for pumps in ("pump9.5at1250", "pump9.5over1750-750"):
        runs[f"mild_m3_dt180_falling12_{pumps}"] = (
            lambda pumps=pumps: dry_river(3, 0.05, 12.0, falling12, pumps_of(pumps, 1.0)))
    # A river falling from 12 to 8 m3/s over 1 to 9 h under a pump of 9
    # from 1 h on, at one section or spread, with 180 or 72 s steps.
    falling8 = [(0.0, 12.0), (1.0, 12.0), (9.0, 8.0), (1000.0, 8.0)]
    for dts in (180.0, 72.0):
        for pumps in ("pump9at1250", "pump9over1750-750", "pump9over2000-500",
                      "pump9over2250-250"):
            runs[f"mild_m4_dt{int(dts)}_falling12to8_{pumps}"] = (
                lambda dts=dts, pumps=pumps: dry_river(4, dts / 3600.0, 12.0, falling8,
                                                       pumps_of(pumps, 1.0)))
    # The steep river, 10 m3/s, pumps from the start, method 3.
    for dts in (7.2, 18.0):
        for pumps in ("pump9at1250", "pump9over1750-750", "pump10at1250", "pump10over1750-750",
                      "pump15at1250", "pump15over1750-750", "pump9.999at1250",
                      "pump10.001at1250", "pump9.999over1750-750"):
            name = f"steep_m3_dt{f(dts)}_{pumps}"
            runs[name] = (lambda dts=dts, pumps=pumps:
                          dry_river(3, dts / 3600.0, 4.0, steady10, pumps_of(pumps, 0.0),
                                    slope=0.02))
    # Networks.
    for dt in (0.02, 0.05):
        for where in ("1250-1250", "1750-750"):
            x1, x2 = (float(v) for v in where.split("-"))
            runs[f"network_m4_dt{f(dt)}_river3_pump19.5over{where}"] = (
                lambda dt=dt, x1=x1, x2=x2: network(
                    4, dt, 144.0, pumps3=[((x1, x2), pump_rows(19.5, 2.0, 1000.0))], out=12.0))
        for where in ("1250-1250", "1750-750"):
            x1, x2 = (float(v) for v in where.split("-"))
            runs[f"network_m4_dt{f(dt)}_river1_pump14.5over{where}"] = (
                lambda dt=dt, x1=x1, x2=x2: network(
                    4, dt, 144.0, pumps1=[((x1, x2), pump_rows(14.5, 2.0, 1000.0))], out=12.0))
    runs["confluence_drawn"] = lambda: confluence_drawn(False)
    runs["confluence_drawn_pump"] = lambda: confluence_drawn(True)
    # Pumps of nearly the whole river at one section and spread over the
    # reach above and at it: the mild river with 72 and 18 s steps, the
    # steep one with the pump from 1 h on.
    for dts in (72.0, 18.0):
        for q in ("9.9", "9.95", "9.99"):
            for where in ("at1250", "over1750-750"):
                runs[f"mild_m4_dt{int(dts)}_pump{q}{where}"] = (
                    lambda dts=dts, pumps=f"pump{q}{where}": dry_river(
                        4, dts / 3600.0, 12.0, steady10, pumps_of(pumps, 2.0)))
    for where in ("at1250", "over1750-750"):
        runs[f"steep_m3_dt18_from1h_pump9.999{where}"] = (
            lambda pumps=f"pump9.999{where}": dry_river(
                3, 18.0 / 3600.0, 4.0, steady10, pumps_of(pumps, 1.0), slope=0.02))
    # The spread pump of 9.5 without the rating's row at the bed.
    runs["mild_m4_dt72_pump9.5over1750-750_nobedrow"] = (
        lambda: dry_river(4, 0.02, 12.0, steady10, pumps_of("pump9.5over1750-750", 2.0),
                          bed_row=False))
    # The shares of a lateral's reach (4 m3/s over 100 to 300 m, or over
    # 250 to 150 m) among sections at 300, 200 and 100 m.
    for x1, x2 in ((100.0, 300.0), (250.0, 150.0)):
        runs[f"shares_{int(x1)}-{int(x2)}"] = lambda x1=x1, x2=x2: shares(x1, x2)
    # A pump of 8 on a river of 30, from the steady profile.
    runs["settle_m4_dt72_q30_pump8at1000"] = lambda: settle()
    # Section 13's steady case with all of its 40 m3/s taken at 1000 m.
    runs["steady_s13_take40_d01"] = (
        lambda: steady_s13([((1000.0, 1000.0), [(0.0, -40.0), (24.0, -40.0)])]))
    return runs


def all_runs():
    """Every run: name -> its input lines."""
    runs = {}
    for shape in SHAPES:
        for m in (2, 3, 4):
            for pump in (8.0, 11.0, 15.0):
                for spread in (False, True):
                    for dt in (0.05, 0.01):
                        runs[falling_name(shape, m, pump, spread, dt)] = (
                            lambda a=(shape, m, pump, spread, dt): falling_run(*a))
    for m in (2, 3, 4):
        for dt in (0.01, 0.02, 0.05, 0.1):
            for km3 in (False, True):
                runs[f"irrigation_m{m}_dt{f(dt)}{'_km3' if km3 else ''}"] = (
                    lambda m=m, dt=dt, km3=km3: irrigation(m, dt, km3))
    # The case with the tolerance of section 13's case, 0.001 m.
    runs["falling_trap15_m3_p11_one_dt0.05_tol0.001"] = (
        lambda: falling_run("trap15", 3, 11.0, False, 0.05, tol=0.001))
    runs.update(river_runs())
    return runs


def main():
    inputs_main(__doc__, os.path.dirname(os.path.abspath(__file__)), all_runs(), lambda: falling_run("trap15", 3, 11.0, False, 0.05))


if __name__ == "__main__":
    main()
