#!/usr/bin/env python3
"""Writes the inputs of the vegetation trial of docs/input.md section 11.6
(what the vegetation model does): willow and poplar on the bars and
floodplains of a regulated gravel-bed river over two growing seasons.

    python3 make_inputs.py                 # the base run beside this file
    python3 make_inputs.py --runs DIR      # every run, DIR/<name>/
    python3 make_inputs.py --list          # the names of the runs

Each run's folder holds case.dat and its side files: groundwater.txt,
vegetation.txt, temperature.txt and the initial-vegetation shapefile pair
initveg.shp/initveg.dbf (Polygon shapes, a dBASE table), which this
script writes itself.

The river (SI units): 10 sections 250 m apart (station 2,250 m at the dam,
0 at the outlet), bed slope 0.0015, every section the same 150 m across:
a left floodplain 2.9 to 3.4 m above the thalweg (stations 0 to 40), the
left bank (44, 2.2 m), a gravel bar falling from 1.6 m at station 48 to
0.3 m at 76, the low-flow channel (80 to 96, its thalweg at 88), a steep
right bank (100, 104) and a right floodplain 2.6 to 3.2 m high (110 to
150); n 0.05 on the floodplains (XRH zones from 0 and from 104) and 0.032
over the bar and the channel (the zone from 44); the outlet a rating of
uniform flow.  Steady profiles (YSL item 1 = 1) in daily steps from
1 March 2026 00:00 to 31 October 2027 (14,640 h, two growing seasons),
results every day, sections 4 and 8 plotted.

The release: 12 m3/s, with a spring pulse each year: rising over 28 April
to 3 May to 112 m3/s, held to 9 May, then falling back to 12 m3/s with a
time constant of 7 days (daily U02 rows).

The vegetation (vegetation.txt): updates every day, result files every
day (VPM 1 1); two kinds, two groundwater zones (VNM 2 2):
  1 willow, seed released by days (MDY 135 175: 15 May to 24 June), MPR 1
    10 0.3 0.05, lateral spread (MLT, MEL 0.3), growth tables, roughness
    by age (RAM 0 0.032, 10 0.10: its n at age 0 is the channel's), shade
    and competition (CMT 1), scour (SVC), drowning (DTM), drying by both
    tables (YMT 3), an age limit (ATM 60);
  2 poplar, seed released for 30 days once 400 degree days above 5 deg C
    have gathered (MDD 400 5 30, temperature.txt), MPR 1 12 0.3 0.05,
    roughness by age (RAM 0 0.030, 10 0.12), scour, drowning, drying by
    the age table (YMT 1).
The shapefile: the left floodplain's polygon (stations below 42) "Willow",
a willow stand aged 1 year at density 0.5; the right floodplain's (above
102) "Poplar", poplars aged 4 at every point; between them, over the banks,
the bar and the channel, "Bare", a code without a VIV row.
The groundwater (groundwater.txt, GH1 rows for sections 1, 5, 6 and 10):
zone 1 in sections 1 to 5 and 2 in 6 to 10; lateral diffusion 50 m2/day on
the left (up to the left bank point), 5 on the right (from the right bank
point); capillary fringe 0.3 m; edge decline 0.02 m/day; groundwater at
most 1.5 m below the water surface and at most 0.2 m above dry ground.
The temperature (temperature.txt): a daily mean air temperature, 11 deg C
plus 11 times the sine of the day's angle in the year from 15 April (0 in
mid-January, 22 in mid-July), a row every day of the run.

The runs:
  base        as above (the files beside this script)
  pulse2      twice the pulse: rising to 212 m3/s
  no_pulse    the base flow only, 12 m3/s all the time
  rough_off   both kinds without roughness (RMT 0): the program's n stays
  ram_above   willow's n at age 0 0.040, above the channel's 0.032
  short_temp  temperature.txt ending at 31 July 2026 (hour 3,648)
  steps6h     6-hour steps, results every 6 h (the updates stay daily)
  water_seeds willow's seed also carried by the water (MMT 2, MPW 0.2
              2000 30), with a willow stand aged 2 on the bars of sections
              1 to 3 (code "Willow bar", the bar's stations 48 to 76,
              locations 1,700 m and above), every point planted
  water_seeds_days1e11
              the same with MPW item 3 (the days seed can settle) 1e11
  gh2_beyond  groundwater.txt in the location form (GH2) with locations
              10,000 and 5,000 m (in this order), beyond the river's head:
              zone 2 at 10,000, zone 1 at 5,000; 2 days
  mixed_kinds the code "Willow" plants willow aged 1 at density 0.3 and
              poplar aged 4 at 0.7 (VIV Willow 1.0 0.3 4.0 0.7); 3 days
  willow_alone
              the code "Willow" plants willow aged 1 at density 0.3 alone
              (VIV Willow 1.0 0.3 0.0 0.0); 3 days
  levee_kind  as mixed_kinds, with willow the kind planted on the levees
              (LEV 1) and a levee (XLX) from station 0 to 16 of every
              section, its top 3.5 m above the thalweg; 3 days
  writes10    the result files every 10 days (VPM 1 10); 29 days
  edge_line   the left floodplain's polygon cut in two along section 6's
              cut line (y = 1,000 m): "Willow" above it, first in the file,
              and "Poplar" below it, which the two share as an edge; 3 days
  no_vegetation_file
              vegetation.txt left out of the run's folder; 2 days
  no_temperature_file
              temperature.txt left out of the run's folder (poplar releases
              seed by degree days); 2 days
measure.py runs them and prints the figures of section 11.6 from their
result files."""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from trials import inputs_main, wet_part  # noqa: E402

NSEC = 10
DX = 250.0                 # m between sections
SLOPE = 0.0015
Z_OUTLET = 100.0           # m, thalweg at the outlet
BASE_FLOW = 12.0           # m3/s
PULSE = 100.0              # m3/s above the base flow at the peak
DAYS = 610                 # 1 March 2026 to 31 October 2027
START = (2026, 3, 1)
N_FLOODPLAIN = 0.05
N_CHANNEL = 0.032
# Points across a section: station (m), height above the thalweg (m).
SHAPE = [(0, 3.4), (8, 3.3), (16, 3.2), (24, 3.1), (32, 3.0), (40, 2.9),
         (44, 2.2),
         (48, 1.6), (52, 1.4), (56, 1.2), (60, 1.0), (64, 0.8), (68, 0.6), (72, 0.45),
         (76, 0.3),
         (80, 0.15), (84, 0.05), (88, 0.0), (92, 0.05), (96, 0.2),
         (100, 1.2), (104, 2.4),
         (110, 2.6), (118, 2.7), (126, 2.8), (134, 2.9), (142, 3.0), (150, 3.2)]
ZONES = [(0.0, N_FLOODPLAIN), (44.0, N_CHANNEL), (104.0, N_FLOODPLAIN)]
BANKS = (44, 104)
PLOTTED = (4, 8)
EDGE_SECTION = 6           # the section whose cut line edge_line's polygons share


def n_at(station):
    """The program's n of the zone a station lies in."""
    n = ZONES[0][1]
    for start, value in ZONES:
        if station >= start:
            n = value
    return n


def location(k):
    """Location of section k (1 at the dam)."""
    return DX * (NSEC - k)


def thalweg(k):
    return Z_OUTLET + SLOPE * location(k)


def uniform_flow(depth):
    """Discharge of uniform flow at a depth over the thalweg (m3/s): the
    conveyance of each wet segment at its zone's n, summed."""
    k = 0.0
    for p1, p2 in zip(SHAPE, SHAPE[1:]):
        w = wet_part(p1, p2, depth)
        if w is None:
            continue
        x1, x2, d1, d2 = w
        s1 = p1[0]
        a = 0.5 * (d1 + d2) * (x2 - x1)
        p = math.hypot(x2 - x1, d2 - d1)
        if a > 0.0:
            k += a * math.pow(a / p, 2.0 / 3.0) / n_at(s1)
    return k * math.sqrt(SLOPE)


def uniform_depth(q):
    lo, hi = 0.0, 8.0
    for _ in range(80):
        m = 0.5 * (lo + hi)
        lo, hi = (m, hi) if uniform_flow(m) < q else (lo, m)
    return 0.5 * (lo + hi)


def day_of_year(day):
    """Day of the year of run day `day` (0 on 1 March 2026)."""
    doy = 60 + day               # 1 March 2026 is day 60
    return doy if doy <= 365 else doy - 365


def release(day, pulse):
    """The dam's release on run day `day` (m3/s)."""
    doy = day_of_year(day)
    if doy < 118:
        f = 0.0
    elif doy < 123:
        f = (doy - 118) / 5.0
    elif doy <= 129:
        f = 1.0
    else:
        f = math.exp(-(doy - 129) / 7.0)
        if f < 0.005:
            f = 0.0
    return BASE_FLOW + pulse * f


def number(v):
    return f"{v:.10g}"


def case(pulse=PULSE, step=24.0, results=24.0, days=DAYS, title="base run", levee=None):
    out = ["* ZEPHRA trial: what the vegetation model does (docs/input.md 11.6).",
           "* A regulated gravel-bed river: 10 sections 250 m apart, bars and",
           "* floodplains, a release of 12 m3/s with a spring pulse, two growing",
           "* seasons from 1 March 2026.  The vegetation switch is on: the",
           "* groundwater model (groundwater.txt) and the vegetation library",
           "* (vegetation.txt, temperature.txt, initveg.shp/.dbf) run after every",
           "* step and return the roughness of the section points.",
           f"* This run: {title}.  Written by make_inputs.py.",
           f"YTT Willow and poplar on a regulated gravel-bed river: {title}",
           "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
           "YSL 1 0 0.0001 0.6 1.0 1 1 1",
           "VEG 1",
           "*   t_end hotstart qmin t_start out_mode year month day hour",
           f"YTM {days * 24:.1f} 0 0.0 0.0 0 {START[0]} {START[1]} {START[2]} 0.0",
           "*   from dt results plots, then the plotted cross sections",
           f"YDT 0.0 {number(step)} {number(results)} 240.0 "
           + " ".join(str(k) for k in PLOTTED),
           "*   the dam's release (h, m3/s), a row a day",
           "UFB 2"]
    for day in range(days + 1):
        out.append(f"U02 {day * 24.0:.1f} {release(day, pulse):.3f}")
    out += ["*   the outlet: a rating of uniform flow (m3/s, stage)", "DFB 3"]
    for q in (0.0, 5.0, 12.0, 20.0, 30.0, 45.0, 60.0, 80.0, 100.0, 130.0, 160.0,
              200.0, 250.0, 300.0, 400.0):
        z = Z_OUTLET + (uniform_depth(q) if q > 0.0 else 0.0)
        out.append(f"D03 {q:.1f} {z:.4f}")
    out += ["INF 0", "LNF 0", "NAM 1 Gravel river below a dam"]
    top = SHAPE[-1][0]
    for k in range(1, NSEC + 1):
        x = location(k)
        zb = thalweg(k)
        out += [f"XIN S{k:02d} {zb + uniform_depth(BASE_FLOW):.4f} {BASE_FLOW:.1f}",
                f"XST {x:.1f} {DX:.1f} {DX:.1f} 0.0 0 0 0.0",
                "XSP " + " ".join(f"{s:g} {zb + h:.3f}" for s, h in SHAPE)]
        if levee:
            out.append(f"XLX {levee[0]:g} {levee[1]:g} {zb + 3.5:.3f}")
        out += ["XRH " + " ".join(f"{s:g} {n:g}" for s, n in ZONES),
                f"XOX {BANKS[0]} {BANKS[1]}",
                "XFL 0.3 0.1",
                f"XSL 0.0 {x:.1f} {top:g} {x:.1f}"]
    out.append("END")
    return "\n".join(out) + "\n"


# ---- vegetation.txt ---------------------------------------------------------

def monthly(key, winter, summer, age=0):
    """A 13-item row: age, then January to December, the summer value from
    April to September and the winter value in the other months."""
    months = [summer if 4 <= m <= 9 else winter for m in range(1, 13)]
    return f"{key} {age:g} " + " ".join(f"{v:g}" for v in months)


def vegetation(willow_ram0=0.032, roughness=True, willow_by_water=False,
               bar_stand=False, seed_days=30.0, out_days=1.0,
               willow_row="Willow 1.0 0.5 0.0 0.0", lev=0):
    rmt = "1" if roughness else "0"
    t = ["* Willow and poplar of the gravel-bed river.",
         "*   update interval (days), output interval (days)",
         f"VPM 1.0 {out_days:.1f}",
         "*   kinds, groundwater zones",
         "VNM 2 2"]
    if lev:
        t += ["*   the kind planted on the levees", f"LEV {lev}"]
    t += ["VIN initveg.shp",
          "VIT vegcode",
          "*   code, then age (years) and planting density of each kind; the",
          "*   shapefile's third code, Bare, has no row",
          f"VIV {willow_row}",
          "VIV Poplar 0.0 0.0 4.0 1.0"]
    if bar_stand:
        t.append('VIV "Willow bar" 2.0 1.0 0.0 0.0')
    t += ["* ---- kind 1: willow, seed released from 15 May to 24 June ----",
          "VVN Willow",
          "MMT 2" if willow_by_water else "MMT 1",
          "MDY 135 175",
          "MPR 1 10 0.3 0.05"]
    if willow_by_water:
        t += ["*   seed carried by the water: depth over a source, distance, days",
              f"MPW 0.2 2000 {seed_days:g}"]
    t += [monthly("MLT", 0, 0.03),
          "MEL 0.3",
          "GMT 1",
          monthly("GST", 0, 0.012),
          "GSM 4.0",
          monthly("GCP", 0, 0.006),
          "GCM 2.0",
          monthly("GRT", 0, 0.01),
          "GRS 0.1 2.0",
          f"RMT {rmt}"]
    if roughness:
        t += [f"RAM 0 {willow_ram0:g}", "RAM 10 0.10"]
    t += ["CMT 1", "CID 7", "CMP 0 0 10", "CSH 0.2",
          "SMT 1", "SID 1", "SVC 0 1.0", "SVC 0.5 1.4", "SVC 1 1.7", "SVC 3 2.5",
          "BMT 0",
          "DMT 1", "DID 3", "DTM 0 10 0.3", "DTM 1 20 1.0",
          "YMT 3", "YID 4", "YTM 0.5 30 0.3", "YWT 0 -0.05 -0.05", "YWT 0.05 0.5 1.0",
          "YMN F F F F T T T T T F F F",
          "IMT 0",
          "AMT 1", "AID 6", "ATM 60",
          "* ---- kind 2: poplar, seed released by degree days ----",
          "VVN Poplar",
          "MMT 1",
          "MDD 400 5 30",
          "MPR 1 12 0.3 0.05",
          "MEL 0.3",
          "GMT 1",
          monthly("GST", 0, 0.015),
          "GSM 6.0",
          monthly("GCP", 0, 0.008),
          "GCM 3.0",
          monthly("GRT", 0, 0.012),
          "GRS 0.1 3.0",
          f"RMT {rmt}"]
    if roughness:
        t += ["RAM 0 0.030", "RAM 10 0.12"]
    t += ["CMT 0",
          "SMT 1", "SID 1", "SVC 0 1.1", "SVC 1 1.8", "SVC 2 2.0", "SVC 5 3.0",
          "BMT 0",
          "DMT 1", "DID 3", "DTM 0 5 0.2", "DTM 2 10 1.0", "DTM 5 30 2.0",
          "YMT 1", "YID 4", "YTM 0 25 0.3",
          "YMN F F F F T T T T T F F F",
          "IMT 0",
          "AMT 0",
          "END"]
    return "\n".join(t) + "\n"


# ---- groundwater.txt, temperature.txt -----------------------------------------

GHC_ROW = "50 5 0.3 0.02 1.5 0.2"


def groundwater(beyond=False):
    t = ["* Groundwater of the gravel-bed river.",
         "GMT 1",
         "*   zone, diffusion left and right (m2/day), capillary fringe (m),",
         "*   edge decline rate (m/day), largest depth below the water (m),",
         "*   largest height above dry ground (m)"]
    if beyond:
        t += ["*   locations beyond the river's head (its sections lie at 0 to 2,250 m),",
              "*   the farther first",
              "GH2", "GH2 10000 5000", f"GHC 2 {GHC_ROW}", f"GHC 1 {GHC_ROW}"]
    else:
        t += ["*   sections 1 to 5 zone 1, 6 to 10 zone 2",
              "GH1", "GH1 1 5 6 10",
              f"GHC 1 {GHC_ROW}", f"GHC 1 {GHC_ROW}", f"GHC 2 {GHC_ROW}",
              f"GHC 2 {GHC_ROW}"]
    t.append("END")
    return "\n".join(t) + "\n"


def air_temperature(day):
    return 11.0 + 11.0 * math.sin(2.0 * math.pi * (day_of_year(day) - 105) / 365.25)


def temperature(last_day=DAYS):
    t = ["* Daily mean air temperature (deg C); hours of model time from 1 March 2026"]
    for day in range(last_day + 1):
        t.append(f"TMP {day * 24.0:.1f} {air_temperature(day):.2f}")
    t.append("END")
    return "\n".join(t) + "\n"


# ---- the shapefile pair -------------------------------------------------------

def shapefile(polys):
    """Polygon shapes (type 5), each a single clockwise ring, and a dBASE
    table with one character field VEGCODE: (shp bytes, dbf bytes)."""
    recs = b""
    xs = [x for ring, _ in polys for x, _ in ring]
    ys = [y for ring, _ in polys for _, y in ring]
    box = (min(xs), min(ys), max(xs), max(ys))
    for n, (ring, _) in enumerate(polys, 1):
        rx = [p[0] for p in ring]
        ry = [p[1] for p in ring]
        body = struct.pack("<i4d2i", 5, min(rx), min(ry), max(rx), max(ry), 1, len(ring))
        body += struct.pack("<i", 0)
        for x, y in ring:
            body += struct.pack("<2d", x, y)
        recs += struct.pack(">2i", n, len(body) // 2) + body
    head = struct.pack(">7i", 9994, 0, 0, 0, 0, 0, (100 + len(recs)) // 2)
    head += struct.pack("<2i8d", 1000, 5, *box, 0, 0, 0, 0)
    width = 12
    dbf = struct.pack("<4BiHH20x", 3, 126, 1, 1, len(polys), 32 + 32 + 1, 1 + width)
    dbf += struct.pack("<11sc4xBB14x", b"VEGCODE", b"C", width, 0) + b"\r"
    for _, code in polys:
        dbf += b" " + code.encode().ljust(width)
    return head + recs, dbf + b"\x1a"


def rect(x1, y1, x2, y2):
    """A clockwise ring (x across the river, y along it)."""
    return [(x1, y1), (x1, y2), (x2, y2), (x2, y1), (x1, y1)]


def polygons(bar_stand=False, edge=False):
    bottom, head = -50.0, location(1) + 50.0
    if edge:
        # The left floodplain's polygon cut along section EDGE_SECTION's cut
        # line: the part above it first.
        y = location(EDGE_SECTION)
        p = [(rect(-1, y, 42, head), "Willow"), (rect(-1, bottom, 42, y), "Poplar")]
    else:
        p = [(rect(-1, bottom, 42, head), "Willow")]
    p += [(rect(42, bottom, 102, head), "Bare"),
          (rect(102, bottom, 151, head), "Poplar")]
    if bar_stand:
        # The bars of sections 1 to 3 (locations 1,750 to 2,250 m)
        p.insert(0, (rect(46, 1700, 78, head), "Willow bar"))
    return p


# ---- the runs ------------------------------------------------------------------

def files(pulse=PULSE, step=24.0, results=24.0, days=DAYS, title="base run",
          willow_ram0=0.032, roughness=True, temperature_days=DAYS, water_seeds=False,
          gh2_beyond=False, seed_days=30.0, out_days=1.0,
          willow_row="Willow 1.0 0.5 0.0 0.0", missing=(), levee=None, lev=0, edge=False):
    shp, dbf = shapefile(polygons(water_seeds, edge))
    out = {"case.dat": case(pulse, step, results, days, title, levee),
           "vegetation.txt": vegetation(willow_ram0, roughness, water_seeds, water_seeds,
                                        seed_days, out_days, willow_row, lev),
           "groundwater.txt": groundwater(gh2_beyond),
           "temperature.txt": temperature(temperature_days),
           "initveg.shp": shp,
           "initveg.dbf": dbf}
    for name in missing:
        del out[name]
    return out


RUNS = {
    "base": {},
    "pulse2": dict(pulse=2.0 * PULSE, title="twice the pulse"),
    "no_pulse": dict(pulse=0.0, title="the base flow only"),
    "rough_off": dict(roughness=False, title="no vegetation roughness (RMT 0)"),
    "ram_above": dict(willow_ram0=0.040,
                      title="willow's n at age 0 0.040, above the channel's"),
    "short_temp": dict(temperature_days=152, title="temperatures to 31 July 2026 only"),
    "steps6h": dict(step=6.0, results=6.0, title="6-hour steps"),
    "water_seeds": dict(water_seeds=True, title="willow seed carried by the water"),
    "water_seeds_days1e11": dict(water_seeds=True, seed_days=1e11,
                                 title="willow seed carried by the water, MPW item 3 1e11"),
    "gh2_beyond": dict(days=2, gh2_beyond=True,
                       title="groundwater rows at locations beyond the river"),
    "mixed_kinds": dict(days=3, willow_row="Willow 1.0 0.3 4.0 0.7",
                        title="the code Willow plants willow at 0.3 and poplar at 0.7"),
    "willow_alone": dict(days=3, willow_row="Willow 1.0 0.3 0.0 0.0",
                         title="the code Willow plants willow at 0.3 alone"),
    "levee_kind": dict(days=3, willow_row="Willow 1.0 0.3 4.0 0.7", lev=1, levee=(0.0, 16.0),
                       title="as mixed_kinds, with willow the levee kind on levees over "
                             "stations 0 to 16"),
    "writes10": dict(days=29, out_days=10.0, title="result files every 10 days"),
    "edge_line": dict(days=3, edge=True,
                      title="the left floodplain's polygons share section 6's cut line"),
    "no_vegetation_file": dict(days=2, missing=("vegetation.txt",),
                               title="vegetation.txt missing"),
    "no_temperature_file": dict(days=2, missing=("temperature.txt",),
                                title="temperature.txt missing"),
}


def all_runs():
    """Every run: name -> a function giving its files."""
    return {name: (lambda p=p: files(**p)) for name, p in RUNS.items()}


def main():
    inputs_main(__doc__, HERE, all_runs(), files)


if __name__ == "__main__":
    main()
