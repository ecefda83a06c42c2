#!/usr/bin/env python3
"""Runs the vegetation trial of docs/input.md section 11 (what the
vegetation model does, how the initial vegetation is planted) and reads its
figures from the files the runs write (the profile file, veg_sum_out.dat,
veg_age_out.dat, veg_out.txt, veg_Ele_out.dat, veg_Man_out.dat,
veg_GIS_out.dat, gw_err.dat, veg_err.dat, temp_out.txt and the error file).

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run's files to DIR/<name>/ (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, with the program PATH (default: build/zephra of the checkout this
file is in; an installed one, such as ~/zephra/bin/zephra, runs the same),
after the files an earlier run of the library left there are removed.
This folder copied elsewhere with ../trials.py beside it runs anywhere.
With --no-run the result files already in DIR are read.  NAMEs choose some
of the runs (a name with * or ? chooses every run it matches); a figure
that needs a run not chosen, or one that did not end as it should, is not
printed: a line starting "left out: " names it and the runs it needs.

Dates are the start date, 1 March 2026, advanced by the whole days of a
label (the date the library gives an update); "section 4" is the plotted
section at location 1,500 m, whose points veg_Ele_out.dat holds at every
write.  Areas are m2, heights m.

What is printed for each run:
  end        "normal", or the line of the error file before its last.
  writes     how many times the vegetation files were written, the first
             and last label (h), the hours between labels, and the run's
             end (its last profile block) against the last write.
  offset     where the vegetation files' water levels come from: the
             thalweg's groundwater level (a wet point's: the stage) in
             veg_Ele_out.dat under each label t, against the profile
             file's water surface of the same section in the block of t
             and in the block one step later; the largest difference.
For the runs of two seasons:
  seedlings  for each kind and year, the first write at which new plants
             of the kind appear (its area of plants younger than a year
             grows, or its area dead of scour does): label, date, day of
             the year.
  recruits   for each kind at the last write of each season (31 October
             2026, 31 October 2027): the area of plants younger than a
             year (veg_age_out.dat a0to1, all sections) and of those one
             to two years old (a1to2); at section 4 the heights of their
             beds above the stage of that write (the low flow).
  deaths     for each kind at the last write: the dead records by cause
             (veg_out.txt, points; veg_sum_out.dat, area), and how many of
             them lie above the highest water surface of the run at their
             section (the profile file), with the highest of them and
             their stations.
  killed     for each kind and cause, the writes at which its dead area
             grew by 2,500 m2 or more (date, label, m2 more than the write
             before; the first six).
  age, comp  the largest area dead of competition or shade at any write
             (veg_sum_out.dat comp_area, all sections; shade takes the
             competition's death ID) and the oldest living plants of each
             kind at any write (the oldest class of veg_age_out.dat with
             area), against the age limit ATM where the kind has one.
  roughness  section 4's zone roughness (veg_Man_out.dat: the initial
             block, the first three writes, the last).
  stage      section 4's water surface at the low flow of 31 March 2026
             (block 744 h), the highest of 2026 (with the section's mean
             velocity then), at 31 March 2027 (block 9,504 h), the highest
             of 2027 (and its velocity) and at the end.
  groundwater at section 4 (veg_Ele_out.dat, every write): the largest
             height of the groundwater above the bed of a dry point (bed
             above the stage), and the largest difference between a wet
             point's level and the stage.
For base, mixed_kinds, willow_alone and levee_kind, the planting: for each
code of the shapefile at section 4 (its polygons, from make_inputs.py), its
points' stations and, for each kind, the stations it was planted at (the
state as planted, veg_GIS_out.dat DII: LIVE) with the age and sizes
veg_Ele_out.dat shows there at label 0, and what that file shows at the
others (crowEle the bed: a point the density or a levee left without the
kind; 0: a kind the code does not plant; an age and sizes at a point where
the kind is not planted); the kinds point by point where a code plants more
than one; the zones' n of section 4 at the write labelled 48 h
(veg_Man_out.dat).
For edge_line, a point meant to lie on a polygon edge: at section 6, on
the cut line along which the left floodplain's polygons meet ("Willow"
above, first in the file, "Poplar" below), and at section 5, inside
"Willow", the left floodplain's stations, those each kind was planted at
(veg_GIS_out.dat: its map y at two decimals and the state as planted) and
those that took "Willow" (no poplar: "Poplar" plants it everywhere);
and section 6's map y reckoned as the program places a point along its cut
line, (1 - f)*y + f*y with f = station / 150 in double precision, at every
station where it is not the line's own y.
For the runs without a side file (no_vegetation_file, no_temperature_file):
what veg_err.dat holds (absent, or its last line).
For base only: the plants of the write labelled 24 h against those of
label 0 (as planted); the groundwater at section 4 through the 2026 pulse
(every other day: the stage, the level under the left floodplain at station
24 and under the right floodplain at station 126; the days each peaks and
the first day the stage is back at its level of 28 April); the points of
the bare code; the first germination of willow at section 4, point by
point (the bed's height above the point's water level); every seedling
that came up on a point whose bed stood more than 0.3 m (MPR item 3) above
its water level, and when the level last stood within 0.3 m; willow's
growth at section 4 (the stand's plant at station 16 and a 2026 seedling
at station 52: age, height and root depth at the first write and the last
of every month; the write at which the seedling's roots last grew, and its
root tip's depth below the point's water level there and at the write
before); the 2026 poplars of section 4 through the 2027 pulse (days under
water, the deepest water over the crown, the days the water stood above
the crown more than the DTM height at the plant's age, and their fate);
the willow seedlings of sections 4 and 8 that died of drying in 2026 (when
they came up and died, and the daily fall of their water level and of the
stage between).
Comparing runs: the stage changes from the roughness (base and ram_above
against rough_off) at those times; the poplar of base and short_temp on 31
October of each year; poplar's release windows in base and short_temp, by
the rule of section 11.6.1 (MDD) from the temperatures the run's
temp_out.txt echoes; the willow younger than a year in each section on 31
March 2026, before the release window, in base, water_seeds and
water_seeds_days1e11; the left floodplain's n of willow_alone, mixed_kinds
and levee_kind; the row of the GH2 list each section of gh2_beyond took
(gw_err.dat).
"""
import argparse
import datetime
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs as mi  # noqa: E402
import trials  # noqa: E402

START = datetime.date(*mi.START)
SECTION = 4
KINDS = {1: "willow", 2: "poplar"}
SEASON_ENDS = (5856.0, 14616.0)      # the last writes of 31 October 2026 and 2027
CAUSES = ("scour", "drown", "dry", "comp", "bury")
CAUSE_ID = {1: "scour", 2: "bury", 3: "drown", 4: "dry", 5: "ice", 6: "age", 7: "comp"}
AGE_CLASSES = ("0 to 1", "1 to 2", "2 to 3", "3 to 4", "4 to 5", "5 to 10", "10 to 20",
               "20 to 30", "30 and more")
# The runs of two seasons, those of the planting and those without a side file.
LONG = [n for n, p in mi.RUNS.items() if p.get("days", mi.DAYS) == mi.DAYS]
PLANTING = ("base", "mixed_kinds", "willow_alone", "levee_kind")
NO_FILE = [n for n, p in mi.RUNS.items() if p.get("missing")]
# What the library writes in a run's folder: removed before the run, so that
# a file that is not there was not written by it.
LIBRARY_FILES = ("veg_*.dat", "veg_out.txt", "temp_out.txt", "gw_err.dat", "gw_out.dat")


def left_out(what, needs):
    print(f"left out: {what} (needs {needs})")


def date(label):
    """The date of an update labelled `label` hours."""
    d = START + datetime.timedelta(days=int(label // 24))
    return f"{d.day} {d:%B} {d.year}"


def doy(label):
    return (START + datetime.timedelta(days=int(label // 24))).timetuple().tm_yday


def day_date(year, day):
    """The date of day `day` of a year."""
    d = datetime.date(year, 1, 1) + datetime.timedelta(days=day - 1)
    return f"{d.day} {d:%B} {d.year}"


def count(n, word):
    return f"{n:g} {word}" + ("" if n == 1 else "s")


def stations(values):
    return " ".join(f"{s:g}" for s in values) or "no point"


def rows(path):
    """The data lines of a vegetation file, split at blanks and commas: those
    that start with a number (the header lines do not)."""
    out = []
    if not os.path.exists(path):
        return out
    with open(path) as fh:
        for line in fh:
            v = line.replace(",", " ").split()
            try:
                float(v[0])
            except (IndexError, ValueError):
                continue
            out.append(v)
    return out


def read_profile(folder):
    """{t: {section: (q, thalweg, water surface, velocity)}}"""
    return {t: {r["xc"]: (r["q"], r["zb"], r["z"], r["vel"]) for r in block}
            for t, block in trials.read_profile(
                os.path.join(folder, "case_OUT_Profile.DAT")).items()}


def read_sum(folder):
    """[(t, kind, section, living area, {cause: area})]"""
    out = []
    for v in rows(os.path.join(folder, "veg_sum_out.dat")):
        if len(v) < 21:
            continue
        dead = dict(zip(("scour", "bury", "drown", "dry", "comp"), map(float, v[5:10])))
        out.append((float(v[0]), int(v[1]), int(v[2]), float(v[4]), dead))
    return out


def read_age(folder):
    """[(t, kind, section, [a0to1, a1to2, ... aAll])]"""
    return [(float(v[0]), int(v[1]), int(v[2]), [float(x) for x in v[3:13]])
            for v in rows(os.path.join(folder, "veg_age_out.dat")) if len(v) >= 13]


def read_ele(folder):
    """{t: {(section, point): (station, bed, level, [(age, crown, top, root tip)])}}"""
    out = {}
    for v in rows(os.path.join(folder, "veg_Ele_out.dat")):
        if len(v) < 8:
            continue
        f = [float(x) for x in v]
        kinds = [tuple(f[j:j + 4]) for j in range(8, len(f) - 3, 4)]
        out.setdefault(f[0], {})[(int(f[1]), int(f[2]))] = (f[5], f[6], f[7], kinds)
    return out


def read_out(folder):
    """veg_out.txt: [(t, kind, section, death ID, station, bed, level, age)]"""
    return [(float(v[0]), int(v[1]), int(v[2]), int(v[3]), float(v[6]), float(v[7]),
             float(v[8]), float(v[13]))
            for v in rows(os.path.join(folder, "veg_out.txt")) if len(v) >= 14]


def read_man(folder):
    """veg_Man_out.dat: [(label or None for the initial block, {section: [n, ...]})]"""
    blocks = []
    with open(os.path.join(folder, "veg_Man_out.dat")) as fh:
        for line in fh:
            if line.startswith("Initial"):
                blocks.append((None, {}))
            elif line.startswith("tt="):
                blocks.append((float(line[3:]), {}))
            elif line.split() and line.split()[0].isdigit():
                v = line.split()
                blocks[-1][1][int(v[0])] = [float(x) for x in v[2::2]]
    return blocks


def read_gw(folder):
    """gw_err.dat: the locations of the GH2 list, the GHC records in file
    order (their values) and the row given to each section {section: values}."""
    locations, records, sections = [], [], {}
    with open(os.path.join(folder, "gw_err.dat")) as fh:
        for line in fh:
            v = line.split()
            if line.startswith(" " * 40) and v:
                sections[int(v[0])] = [float(x) for x in v[1:]]
            elif len(v) > 2 and v[1] == "GH2":
                locations += [float(x) for x in v[2:]]
            elif len(v) > 2 and v[1] == "GHC":
                records.append([float(x) for x in v[3:]])
    return locations, records, sections


def read_temperatures(folder):
    """temp_out.txt: the TMP rows the library read, [(h, temperature)]."""
    out = []
    with open(os.path.join(folder, "temp_out.txt")) as fh:
        for line in fh:
            v = line.split()
            if len(v) == 3 and v[0] == "TMP":
                out.append((float(v[1]), float(v[2])))
    return out


def vegetation_values(folder, key):
    """The items of the records of a key in the run's vegetation.txt, kind
    by kind ({kind: [items]}; the header's records under kind 0)."""
    out, kind = {}, 0
    with open(os.path.join(folder, "vegetation.txt")) as fh:
        for line in fh:
            v = line.split()
            if v and v[0] == "MMT":
                kind += 1
            if v and v[0] == key:
                out[kind] = [float(x) for x in v[1:]]
    return out


def end_of(folder):
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return "not run"
    lines = [ln.rstrip() for ln in open(path) if ln.strip()]
    return "normal" if lines[-1].startswith("====") else lines[-2].strip()


def code_of(name, station):
    """The code of the polygon of the shapefile of a run that holds a point
    of section 4 (map x: the station, y: the section's location)."""
    y = mi.location(SECTION)
    run = mi.RUNS[name]
    for ring, code in mi.polygons(run.get("water_seeds", False), run.get("edge", False)):
        xs, ys = [p[0] for p in ring], [p[1] for p in ring]
        if min(xs) <= station <= max(xs) and min(ys) <= y <= max(ys):
            return code
    return None


# ---- what each run shows ------------------------------------------------------

def writes_line(ele, prof):
    labels = sorted(ele)
    gaps = sorted({round(b - a, 6) for a, b in zip(labels, labels[1:])})
    end = max(prof)
    return (f"  writes     {len(labels)}, labels {labels[0]:g} to {labels[-1]:g} h, "
            f"{' or '.join(f'{g:g}' for g in gaps) or 'none'} h apart; the run ends at "
            f"{end:g} h, {count((end - labels[-1]) / 24.0, 'day')} after the last write")


def offset_line(ele, prof, step):
    """The thalweg's level in veg_Ele_out.dat against the profile blocks."""
    worst = {0.0: 0.0, step: 0.0}
    count = sum(1 for t in ele if t + step in prof)
    for t, pts in ele.items():
        for (i, k), (sta, bed, level, _) in pts.items():
            if sta != 88.0:
                continue
            for lag in worst:
                if t + lag in prof:
                    worst[lag] = max(worst[lag], abs(level - prof[t + lag][i][2]))
    return (f"  offset     the thalweg's level under label t against the water surface of "
            f"block t: up to {worst[0.0]:.3f} m apart; of block t + {step:g} h: up to "
            f"{worst[step]:.3f} m apart ({count} writes, sections "
            f"{', '.join(str(s) for s in mi.PLOTTED)})")


def young_and_scour(sums, ages):
    """{(t, kind): (area younger than a year, area dead of scour)}"""
    out = {}
    for t, m, i, c in ages:
        a = out.setdefault((t, m), [0.0, 0.0])
        a[0] += c[0]
    for t, m, i, living, dead in sums:
        out.setdefault((t, m), [0.0, 0.0])[1] += dead["scour"]
    return out


def seedlings_lines(sums, ages):
    ys = young_and_scour(sums, ages)
    labels = sorted({t for t, _ in ys})
    out = []
    for m, name in KINDS.items():
        firsts = {}
        for a, b in zip(labels, labels[1:]):
            year = (START + datetime.timedelta(days=int(b // 24))).year
            if year in firsts:
                continue
            if ys[(b, m)][0] > ys[(a, m)][0] + 1e-6 or ys[(b, m)][1] > ys[(a, m)][1] + 1e-6:
                firsts[year] = b
        text = "; ".join(f"{date(t)} (label {t:g} h, day {doy(t)})"
                         for _, t in sorted(firsts.items()))
        out.append(f"  seedlings  {name}: {text or 'none'}")
    return out


def recruits_lines(ages, ele):
    out = []
    for t in SEASON_ENDS:
        for m, name in KINDS.items():
            young = sum(c[0] for tt, mm, i, c in ages if tt == t and mm == m)
            one = sum(c[1] for tt, mm, i, c in ages if tt == t and mm == m)
            heights = []
            pts = ele.get(t, {})
            stage = [lev for (i, k), (sta, bed, lev, kd) in pts.items()
                     if i == SECTION and sta == 88.0]
            for (i, k), (sta, bed, lev, kd) in pts.items():
                age, crown = kd[m - 1][0], kd[m - 1][1]
                if i == SECTION and crown != 0.0 and crown == bed and 0.0 < age < 1.0:
                    heights.append(bed - stage[0])
            h = (f"their beds {min(heights):.2f} to {max(heights):.2f} m above the stage "
                 f"({count(len(heights), 'point')})" if heights else "none")
            out.append(f"  recruits   {date(t)}, {name}: younger than a year {young:,.0f}, "
                       f"one to two years {one:,.0f}; at section {SECTION}: {h}")
    return out


def deaths_lines(folder, prof, sums):
    last = max(t for t, *_ in sums)
    highest = {}
    for blk in prof.values():
        for i, (q, zb, z, vel) in blk.items():
            highest[i] = max(highest.get(i, -1e9), z)
    recs = read_out(folder)
    out = []
    for m, name in KINDS.items():
        parts = []
        for cause in CAUSES:
            dead = [(i, bed, sta) for t, mm, i, d, sta, bed, lev, age in recs
                    if mm == m and CAUSE_ID.get(d) == cause]
            area = sum(dd[cause] for t, mm, i, living, dd in sums if t == last and mm == m)
            if not dead and area == 0.0:
                continue
            above = [(bed - highest[i], sta) for i, bed, sta in dead if bed > highest[i]]
            text = f"{cause} {count(len(dead), 'point')}, {area:,.0f} m2"
            if above:
                text += (f" ({len(above)} above the highest water, up to "
                         f"{max(h for h, _ in above):.2f} m, at stations "
                         f"{stations(sorted({s for _, s in above}))})")
            parts.append(text)
        out.append(f"  deaths     {name} at {last:g} h: {'; '.join(parts) or 'none'}")
    return out


def killed_lines(sums):
    """The writes at which a kind's dead area of a cause grew by 2,500 m2 or
    more (the first six)."""
    totals = {}
    for t, m, i, living, dead in sums:
        for cause in CAUSES:
            totals[(t, m, cause)] = totals.get((t, m, cause), 0.0) + dead[cause]
    labels = sorted({t for t, *_ in sums})
    out = []
    for m, name in KINDS.items():
        for cause in CAUSES:
            jumps = [(b, totals[(b, m, cause)] - totals[(a, m, cause)])
                     for a, b in zip(labels, labels[1:])]
            jumps = [(t, j) for t, j in jumps if j >= 2500.0]
            if jumps:
                text = ", ".join(f"{date(t)} (label {t:g}) +{j:,.0f}" for t, j in jumps[:6])
                more = f" and {len(jumps) - 6} more" if len(jumps) > 6 else ""
                out.append(f"  killed     {name}, {cause}: {text}{more}")
    return out


def age_comp_line(folder, sums, ages):
    """Competition and shade (comp_area at every write) and the oldest
    living plants against the age limit."""
    per_write = {}
    for t, m, i, living, dead in sums:
        per_write[t] = per_write.get(t, 0.0) + dead["comp"]
    limit = vegetation_values(folder, "ATM")
    parts = []
    for m, name in KINDS.items():
        classes = [j for t, mm, i, c in ages if mm == m for j in range(9) if c[j] > 0.0]
        oldest = f"{AGE_CLASSES[max(classes)]} years" if classes else "none"
        atm = (f"its age limit ATM {limit[m][0]:g}" if m in limit else "no age limit")
        parts.append(f"{name} {oldest} ({atm})")
    return (f"  age, comp  dead of competition or shade at any write: at most "
            f"{max(per_write.values()):,.0f} m2; the oldest living plants at any write: "
            + ", ".join(parts))


def roughness_line(folder):
    blocks = read_man(folder)
    if not blocks:
        return "  roughness  none"
    chosen = blocks[:4] + blocks[-1:] if len(blocks) > 4 else blocks
    parts = []
    for t, secs in chosen:
        n = secs.get(SECTION, [])
        parts.append(("input" if t is None else f"{t:g} h") + " " +
                     "/".join(f"{x:.4f}" for x in n))
    return (f"  roughness  section {SECTION} (zones from 0, 44, 104): " + "; ".join(parts))


STAGE_TIMES = (("31 March 2026", 744.0), ("31 March 2027", 9504.0))


def stages(prof):
    """Section 4's stage at the chosen blocks, the highest of each year and at the end."""
    out = {}
    for name, t in STAGE_TIMES:
        out[name] = prof[t][SECTION][2]
    for year, (a, b) in (("2026", (0.0, 7344.0)), ("2027", (7344.0, 1e9))):
        t = max((t for t in prof if a < t <= b), key=lambda t: prof[t][SECTION][2])
        out["highest " + year] = prof[t][SECTION][2]
        out["highest " + year + " at"] = t
        out["highest " + year + " velocity"] = prof[t][SECTION][3]
    out["end"] = prof[max(prof)][SECTION][2]
    return out


def stage_line(prof):
    s = stages(prof)
    return ("  stage      section 4: " +
            f"31 March 2026 {s['31 March 2026']:.3f}, highest 2026 {s['highest 2026']:.3f} "
            f"(block {s['highest 2026 at']:g}, {s['highest 2026 velocity']:.2f} m/s), "
            f"31 March 2027 {s['31 March 2027']:.3f}, highest 2027 {s['highest 2027']:.3f} "
            f"(block {s['highest 2027 at']:g}, {s['highest 2027 velocity']:.2f} m/s), "
            f"end {s['end']:.3f}")


def groundwater_line(ele):
    above_bed = 0.0
    wet_diff = 0.0
    for t, pts in ele.items():
        stage = [lev for (i, k), (sta, bed, lev, kd) in pts.items()
                 if i == SECTION and sta == 88.0][0]
        for (i, k), (sta, bed, lev, kd) in pts.items():
            if i != SECTION:
                continue
            if bed > stage + 0.005:
                above_bed = max(above_bed, lev - bed)
            elif bed < stage - 0.005:
                wet_diff = max(wet_diff, abs(lev - stage))
    return (f"  groundwater section {SECTION}, every write: at dry points at most "
            f"{above_bed:.2f} m above the bed; at wet points at most {wet_diff:.3f} m "
            "from the stage")


def read_gis(folder):
    """veg_GIS_out.dat (the last write): {(section, point): (map x, map y as
    written, [whether each kind was planted: its state as planted LIVE])}"""
    out = {}
    for v in rows(os.path.join(folder, "veg_GIS_out.dat")):
        n = (len(v) - 6) // 3
        out[(int(v[1]), int(v[2]))] = (float(v[3]), v[4],
                                       [s == "LIVE" for s in v[6 + n:6 + 2 * n]])
    return out


def planting_lines(name, folder, ele, man):
    """Which points of section 4 each code plants with each kind (the state
    as planted of veg_GIS_out.dat), with the age and sizes veg_Ele_out.dat
    shows at label 0 there, what it shows at the others, and the zones' n
    at 48 h."""
    planted_as = read_gis(folder)
    pts = sorted((k, v) for (i, k), v in ele[0.0].items() if i == SECTION)
    codes = {}
    for k, (sta, bed, lev, kd) in pts:
        codes.setdefault(code_of(name, sta), []).append(
            (sta, bed, kd, planted_as[(SECTION, k)][2]))
    out = []
    for code, members in codes.items():
        parts = []
        for m, kind in KINDS.items():
            live = [(s, kd[m - 1]) for s, bed, kd, pl in members if pl[m - 1]]
            rest = [(s, bed, kd[m - 1]) for s, bed, kd, pl in members if not pl[m - 1]]
            sizes = sorted({(round(a, 2), round(top - crown, 2), round(crown - tip, 2))
                            for s, (a, crown, top, tip) in live})
            text = f"{kind} planted at {stations([s for s, _ in live])}"
            if sizes:
                text += " (" + "; ".join(f"age {a:.2f}, height {h:.2f} m, root depth {r:.2f} m"
                                         for a, h, r in sizes) + ")"
            bed_shown = [s for s, bed, c in rest if c == (0.0, bed, bed, bed)]
            zero = [s for s, bed, c in rest if c == (0.0, 0.0, 0.0, 0.0)]
            other = {}
            for s, bed, (a, crown, top, tip) in rest:
                if (a, crown, top, tip) not in ((0.0, bed, bed, bed), (0.0, 0.0, 0.0, 0.0)):
                    other.setdefault((round(a, 2), round(top - crown, 2),
                                      round(crown - tip, 2)), []).append(s)
            if bed_shown:
                text += f", crowEle the bed at {stations(bed_shown)}"
            if zero:
                text += ", crowEle 0 at " + ("every point" if len(zero) == len(members)
                                             else stations(zero))
            for (a, h, r), at in sorted(other.items()):
                text += (f", not planted at {stations(at)} but shown with age {a:.2f}, "
                         f"height {h:.2f} m, root depth {r:.2f} m")
            parts.append(text)
        out.append(f"  planting   section {SECTION} at label 0, code {code} (stations "
                   f"{members[0][0]:g} to {members[-1][0]:g}, {count(len(members), 'point')}): "
                   + "; ".join(parts))
        each = [[KINDS[m] for m in KINDS if pl[m - 1]] for s, bed, kd, pl in members]
        if len({tuple(e) for e in each if e}) > 1:
            out.append(f"  planting   code {code}, point by point: "
                       + ", ".join("+".join(e) or "none" for e in each))
    n = [secs[SECTION] for t, secs in man if t == 48.0]
    out.append(f"  planting   section {SECTION}'s zones' n at the write labelled 48 h "
               "(zones from 0, 44, 104): "
               + ("/".join(f"{x:.4f}" for x in n[0]) if n else "no such write"))
    return out


def edge_lines(folder):
    """edge_line: which kinds the left floodplain's points of the section
    on the polygons' shared edge and of the one above it were planted with,
    and where that section's map y, reckoned, falls off the edge."""
    sec = mi.EDGE_SECTION
    y_edge = mi.location(sec)
    top = mi.SHAPE[-1][0]
    gis = read_gis(folder)
    out = []
    for i, where in ((sec, f'on the edge "Willow" (above, first in the file) shares with '
                           f'"Poplar" (below)'),
                     (sec - 1, 'inside "Willow"')):
        pts = [p for (j, _), p in sorted(gis.items()) if j == i and p[0] < 42.0]
        if not pts:
            out.append(f"  edge       section {i}: no point in veg_GIS_out.dat")
            continue
        ys = sorted({y for _, y, _ in pts})
        # "Willow" plants no poplar and "Poplar" plants it at every point,
        # so poplar tells the polygon a point took.
        willow = [x for x, _, pl in pts if not pl[1]]
        out.append(f"  edge       section {i} (map y {', '.join(ys)} in veg_GIS_out.dat), {where}: "
                   f"left floodplain stations {stations([x for x, _, _ in pts])}; "
                   + ", ".join(f"{kind} planted at "
                               + stations([x for x, _, pl in pts if pl[m - 1]])
                               for m, kind in KINDS.items())
                   + f'; the points of "Willow" (no poplar) {stations(willow)}, '
                   + count(len(willow), "point"))
    off = []
    for sta, _ in mi.SHAPE:
        f = sta / top
        y = (1.0 - f) * y_edge + f * y_edge
        if y != y_edge:
            off.append(f"{sta:g} {'below' if y < y_edge else 'above'} ({y!r})")
    out.append(f"  edge       section {sec}'s map y reckoned as the program places its points, "
               f"(1 - f)*{y_edge:g} + f*{y_edge:g} with f = station/{top:g} in double "
               f"precision, off {y_edge:g} at stations: " + ("; ".join(off) or "none"))
    return out


def no_file_line(folder):
    """What veg_err.dat holds in a run whose side file was left out."""
    path = os.path.join(folder, "veg_err.dat")
    if not os.path.exists(path):
        return "  veg_err.dat absent"
    lines = [ln.split() for ln in open(path) if ln.strip()]
    last = " ".join(lines[-1][1:]) if lines else "nothing"
    return (f"  veg_err.dat {len(lines)} lines, the last (line {lines[-1][0]} of vegetation.txt) "
            f"{last}" if lines else "  veg_err.dat empty")


def gh2_line(folder):
    locations, records, rows_ = read_gw(folder)
    taken = set()
    for i, v in rows_.items():
        match = [j for j, r in enumerate(records, 1)
                 if len(r) == len(v) and all(abs(a - b) <= 1e-9 * max(1.0, abs(b))
                                             for a, b in zip(r, v))]
        taken.add(match[0] if match else None)
    ordinal = {1: "first", 2: "second", 3: "third", 4: "fourth"}
    if len(taken) != 1 or None in taken:
        return (f"gh2_beyond: the sections took different rows (gw_err.dat): "
                f"{sorted(map(str, taken))}")
    j = taken.pop()
    zone = records[j - 1][0]
    return (f"gh2_beyond: every section (1 to {len(rows_)}) took the {ordinal.get(j, j)} "
            f"row of the GH2 list (row {j}, counted from 1), that of location "
            f"{locations[j - 1]:,.0f} m (the list: "
            f"{', '.join(f'{x:,.0f}' for x in locations)} m): zone {zone:g} (gw_err.dat)")


def measure(name, folder, step):
    """The lines of one run that ended normally."""
    prof = read_profile(folder)
    ele = read_ele(folder)
    lines = [writes_line(ele, prof), offset_line(ele, prof, step)]
    if name in PLANTING:
        lines += planting_lines(name, folder, ele, read_man(folder))
    if name == "edge_line":
        lines += edge_lines(folder)
    if name not in LONG:
        return lines
    sums = read_sum(folder)
    ages = read_age(folder)
    lines += seedlings_lines(sums, ages)
    lines += recruits_lines(ages, ele)
    lines += deaths_lines(folder, prof, sums)
    lines += killed_lines(sums)
    lines.append(age_comp_line(folder, sums, ages))
    lines.append(roughness_line(folder))
    lines.append(stage_line(prof))
    lines.append(groundwater_line(ele))
    return lines


def report_run(name, folder):
    """Prints the figures of one run; whether it ended as it should."""
    end = end_of(folder)
    if name == "gh2_beyond" and end == "normal":
        print(gh2_line(folder))
        return True
    print(f"{name}\n  end        {end}")
    if name in NO_FILE:
        if end == "not run":
            left_out(f"what veg_err.dat of {name} holds", f"the run {name}, which did not run")
            return False
        print(no_file_line(folder))
        return True
    if end != "normal":
        left_out(f"the figures of {name}", f"the run {name}, which did not end normally")
        return False
    step = mi.RUNS[name].get("step", 24.0)
    print("\n".join(measure(name, folder, step)))
    return True


# ---- the base run's own figures ---------------------------------------------------

def as_planted_line(ele):
    """The plants of the writes labelled 24 and 48 h against those of label 0."""
    first = ele[0.0]
    same = {t: sum(1 for key, v in first.items() if ele[t][key][3] == v[3])
            for t in (24.0, 48.0)}
    return (f"base: the plants of sections 4 and 8 (veg_Ele_out.dat, every kind's columns) as "
            f"at label 0, as planted: at the write labelled 24 h {same[24.0]} of the "
            f"{len(first)} points; at 48 h {same[48.0]}")


def pulse_lines(ele):
    """The groundwater of section 4 through the 2026 pulse."""
    out = ["base: section 4 through the 2026 pulse (m): stage, level under station 24 "
           "(left floodplain), under station 126 (right floodplain)"]
    series = []
    for t in sorted(ele):
        if not 1344.0 <= t <= 2880.0:
            continue
        pts = {sta: lev for (i, k), (sta, bed, lev, kd) in ele[t].items() if i == SECTION}
        series.append((t, pts[88.0], pts[24.0], pts[126.0]))
    for t, s, left, right in series[::2]:
        out.append(f"  {date(t):>13s} ({t:6g} h)  {s:.2f}  {left:.2f}  {right:.2f}")
    for j, what in ((1, "stage"), (2, "station 24"), (3, "station 126")):
        t, *v = max(series, key=lambda r: r[j])
        out.append(f"  highest {what}: {v[j - 1]:.2f} on {date(t)} (label {t:g})")
    before = [s for t, s, *_ in series if t == 1392.0][0]
    peak = max(series, key=lambda r: r[1])[0]
    back = [t for t, s, *_ in series if t > peak and round(s, 2) == round(before, 2)]
    out.append(f"  the stage back at its level of 28 April 2026 ({before:.2f}): from "
               + (f"{date(back[0])} (label {back[0]:g})" if back else "no write"))
    return out


def bare_line(ele):
    """The points of the code without a VIV row at the first write."""
    pts = ele[min(ele)]
    bare = [kd for (i, k), (sta, bed, lev, kd) in pts.items() if 42.0 < sta < 102.0]
    planted = [kd for kd in bare if any(age != 0.0 or crown != 0.0 for age, crown, *_ in kd)]
    return (f"base: label {min(ele):g}: {len(planted)} of the {len(bare)} points of the code "
            f"Bare (stations 44 to 100, sections {', '.join(str(s) for s in mi.PLOTTED)}) "
            "hold a plant of either kind")


def new_seedlings(ele, a, b, kind):
    """The points of the bare band (stations 44 to 100) that hold at write
    b a plant of the kind they did not hold at write a."""
    out = []
    for key, (sta, bed, lev, kd) in ele[b].items():
        crown = kd[kind - 1][1]
        if 44.0 <= sta <= 100.0 and crown == bed and ele[a][key][3][kind - 1][1] == 0.0:
            out.append(key)
    return out


def germination_lines(ele):
    """Willow's first surviving seedlings at section 4, point by point, and
    the seedlings that came up on points more than 0.3 m above their water
    level."""
    labels = sorted(ele)
    out = []
    for a, b in zip(labels, labels[1:]):
        new = [k for i, k in new_seedlings(ele, a, b, 1) if i == SECTION]
        if not new:
            continue
        out.append(f"base: willow's first living seedlings at section {SECTION}: {date(b)} "
                   f"(label {b:g} h); the bank and the bar (station: bed above the water level "
                   "of the point, seedling)")
        for (i, k), (sta, bed, lev, kd) in sorted(ele[b].items()):
            if i == SECTION and 44.0 <= sta <= 68.0:
                out.append(f"  {sta:5g}: {bed - lev:+.2f} m" + (", seedling" if k in new else ""))
        break
    last_wet = {}
    for a, b in zip(labels, labels[1:]):
        for key, (sta, bed, lev, kd) in ele[a].items():
            if bed - lev <= 0.3:
                last_wet[key] = a
        for kind, name in KINDS.items():
            for key in new_seedlings(ele, a, b, kind):
                sta, bed, lev, kd = ele[b][key]
                if bed - lev > 0.3:
                    w = last_wet.get(key)
                    out.append(f"base: {name} came up at section {key[0]}, station {sta:g} on "
                               f"{date(b)} (label {b:g}), {bed - lev:.2f} m above its water "
                               "level; the level last stood within 0.3 m of the bed on "
                               + (f"{date(w)} (label {w:g}), {(b - w) / 24.0:g} days before"
                                  if w is not None else "no write"))
    return out


def growth_lines(ele):
    """Two willows of section 4: the planted one at station 16 and the 2026
    seedling at station 52, at the first write and at the end of each
    month; the write at which the seedling's roots last grew."""
    out = ["base: willow at section 4 (label: age, height, root depth, m): the stand's "
           "plant at station 16 (planted aged 1), the 2026 seedling at station 52"]
    keys = {sta: key for key, (sta, *_) in ele[min(ele)].items()
            if key[0] == SECTION and sta in (16.0, 52.0)}
    for t in sorted(ele):
        d = START + datetime.timedelta(days=int(t // 24) + 1)
        if t != min(ele) and d.day != 1:
            continue
        parts = []
        for sta in (16.0, 52.0):
            age, crown, top, tip = ele[t][keys[sta]][3][0]
            parts.append(f"{age:.2f} y, {top - crown:.2f}, {crown - tip:.2f}"
                         if crown != 0.0 else "none")
        out.append(f"  {date(t):>17s} ({t:6g})  16: {parts[0]:22s} 52: {parts[1]}")
    # The seedling's root depth at each write, and its tip below the water level.
    roots = []
    for t in sorted(ele):
        sta, bed, lev, kd = ele[t][keys[52.0]]
        age, crown, top, tip = kd[0]
        if crown != 0.0:
            roots.append((t, round(crown - tip, 2), lev - tip))
    grew = [j for j in range(1, len(roots)) if roots[j][1] > roots[j - 1][1]]
    if grew:
        j = grew[-1]
        t, depth, below = roots[j]
        out.append(f"  52: its roots last grew at the write of {date(t)} (label {t:g}), to "
                   f"{depth:.2f} m; the root tip below the point's water level: "
                   f"{roots[j - 1][2]:.2f} m at the write before, {below:.2f} m then, "
                   f"{roots[-1][2]:.2f} m at the last write")
    return out


def drying_lines(ele, sums):
    """The willow seedlings of sections 4 and 8 that died of drying in 2026:
    a plant younger than a year gone at a write at which its section's area
    dead of drying grew; when it came up, and the daily fall of its water
    level and of the stage from then to its death."""
    dry = {(t, i): d["dry"] for t, m, i, living, d in sums if m == 1}
    labels = sorted(ele)
    out = []
    for a, b in zip(labels, labels[1:]):
        if b >= 7344.0:
            break
        for key in sorted(ele[b]):
            i = key[0]
            age, crown = ele[a][key][3][0][:2]
            if not (crown != 0.0 and age < 1.0 and ele[b][key][3][0][1] == 0.0
                    and dry.get((b, i), 0.0) > dry.get((a, i), 0.0)):
                continue
            born = a
            for t in reversed([t for t in labels if t <= a]):
                if ele[t][key][3][0][1] == 0.0:
                    break
                born = t
            span = [t for t in labels if born <= t <= b]
            level = [ele[t][key][2] for t in span]
            stage = [[v[2] for (ii, k), v in ele[t].items() if ii == i and v[0] == 88.0][0]
                     for t in span]
            falls = [round(100.0 * (x - y)) for x, y in zip(level, level[1:])]
            sfalls = [round(100.0 * (x - y)) for x, y in zip(stage, stage[1:])]
            out.append(f"base: willow died of drying at section {i}, station "
                       f"{ele[b][key][0]:g}: came up {date(born)} (label {born:g}), died "
                       f"{date(b)} (label {b:g}); from then to its death its water level "
                       f"fell {min(falls)} to {max(falls)} cm a day, the stage "
                       f"{min(sfalls)} to {max(sfalls)} cm")
    return out or ["base: no willow seedling of sections 4 and 8 died of drying in 2026"]


def dtm_at(rows_, age):
    """Days and height of a DTM table (age, days, height) at an age."""
    if age <= rows_[0][0]:
        return rows_[0][1:]
    for a, b in zip(rows_, rows_[1:]):
        if a[0] <= age < b[0]:
            f = (age - a[0]) / (b[0] - a[0])
            return tuple(a[j] + f * (b[j] - a[j]) for j in (1, 2))
    return rows_[-1][1:]


def drowning_lines(ele):
    """The 2026 poplars of section 4 through the 2027 pulse."""
    dtm = [(0.0, 5.0, 0.2), (2.0, 10.0, 1.0), (5.0, 30.0, 2.0)]
    labels = [t for t in sorted(ele) if 10080.0 <= t <= 10800.0]
    out = ["base: the 2026 poplars of section 4 through the 2027 pulse (station: bed "
           "above the low flow of 25 April 2027, days under water, the deepest water over "
           "the crown, days with the water higher over the crown than the DTM height at "
           "the plant's age, fate; the DTM height and days at its age on 25 April 2027)"]
    start = {k: v for (i, k), v in ele[labels[0]].items() if i == SECTION}
    low = [v[2] for v in start.values() if v[0] == 88.0][0]
    for k in sorted(start):
        sta, bed, lev, kd = start[k]
        age, crown = kd[1][0], kd[1][1]
        if not (0.0 < age < 1.0 and crown == bed):
            continue
        under = deepest = over = 0
        fate = "lived"
        crown, height_now, age_now = kd[1][1], kd[1][2] - kd[1][1], age
        for t in labels[1:]:
            s, b, lv, kk = ele[t][(SECTION, k)]
            # The water of the update that killed a plant stood over the
            # plant as it was before it died.
            dead = kk[1][1] == 0.0
            if not dead:
                crown, height_now, age_now = kk[1][1], kk[1][2] - kk[1][1], kk[1][0]
            depth = lv - crown
            if depth > 0.0:
                under += 1
                deepest = max(deepest, depth)
                if depth > min(dtm_at(dtm, age_now)[1], height_now):
                    over += 1
            if dead:
                fate = f"drowned on {date(t)} (label {t:g})"
                break
        days, height = dtm_at(dtm, age)
        out.append(f"  {sta:5g}: {bed - low:.2f} m, {under} days under water, up to "
                   f"{deepest:.2f} m, {over} days above {height:.2f} m "
                   f"(DTM at age {age:.2f}: {height:.2f} m, {days:.1f} days), {fate}")
    return out


BASE_FIGURES = (
    ("the plants of the writes labelled 24 and 48 h against those as planted", "as_planted"),
    ("the groundwater of section 4 through the 2026 pulse", "pulse"),
    ("the points of the code Bare at the first write", "bare"),
    ("willow's first germination at section 4 and the seedlings above 0.3 m",
     "germination"),
    ("willow's growth at section 4", "growth"),
    ("the willow seedlings dead of drying in 2026", "drying"),
    ("the 2026 poplars of section 4 through the 2027 pulse", "drowning"),
)


def report_base(folder):
    """Prints the base run's own figures."""
    ele = read_ele(folder)
    made = {"as_planted": lambda: [as_planted_line(ele)],
            "pulse": lambda: pulse_lines(ele),
            "bare": lambda: [bare_line(ele)],
            "germination": lambda: germination_lines(ele),
            "growth": lambda: growth_lines(ele),
            "drying": lambda: drying_lines(ele, read_sum(folder)),
            "drowning": lambda: drowning_lines(ele)}
    for _, key in BASE_FIGURES:
        print("\n".join(made[key]()))


# ---- comparisons ----------------------------------------------------------------

def stage_change_lines(profs):
    off = stages(profs["rough_off"])
    out = []
    for name in ("base", "ram_above"):
        if name not in profs:
            continue
        s = stages(profs[name])
        parts = [f"{k} {100.0 * (s[k] - off[k]):+.1f} cm" for k in
                 ("31 March 2026", "highest 2026", "31 March 2027", "highest 2027", "end")]
        out.append(f"stage: {name} against rough_off, section 4: " + ", ".join(parts))
    return out


def poplar_line(name, folder):
    sums = read_sum(folder)
    parts = []
    for t in SEASON_ENDS:
        living = sum(lv for tt, m, i, lv, d in sums if tt == t and m == 2)
        drowned = sum(d["drown"] for tt, m, i, lv, d in sums if tt == t and m == 2)
        parts.append(f"{date(t)}: living {living:,.0f}, drowned {drowned:,.0f}")
    return f"poplar, {name}: " + "; ".join(parts)


def release_windows(folder, last_label):
    """Poplar's release windows by degree days at daily updates (labels 24
    h apart from 24 h), by the rule of section 11.6.1, from the temperatures
    of the run's temp_out.txt: [(label, first day, last day)]."""
    temps = read_temperatures(folder)
    threshold, base_t, length = vegetation_values(folder, "MDD")[2]

    def temperature(t):
        if t <= temps[0][0]:
            return temps[0][1]
        if t >= temps[-1][0]:
            return temps[-1][1]
        for (t1, v1), (t2, v2) in zip(temps, temps[1:]):
            if t1 <= t < t2:
                return v1 + (t - t1) / (t2 - t1) * (v2 - v1)

    total, first, last, out = 0.0, 0, 0, []
    for label in range(24, int(last_label) + 1, 24):
        day = doy(label)
        reset = (last < day <= last + 10) if last < first else day < 11
        if reset:
            total, first, last = 0.0, 0, 0
        if not reset and last != 0:
            continue
        v = temperature(float(label))
        if v > base_t:
            total += v - base_t
        if total > threshold:
            first = day
            end = int(length + day)
            last = end if end < 366 else end - 365
            out.append((float(label), first, last))
    return out


def windows_line(name, folder):
    temps = read_temperatures(folder)
    last_label = max(read_ele(folder))
    parts = []
    for label, first, last in release_windows(folder, last_label):
        year = (START + datetime.timedelta(days=int(label // 24))).year
        end_year = year if last >= first else year + 1
        parts.append(f"opened {date(label)} (label {label:g}, day {first}), to day {last} "
                     f"({day_date(end_year, last)})")
    return (f"poplar's release windows, {name}, by the rule of 11.6.1 from its temp_out.txt "
            f"(its last row: {temps[-1][0]:,.0f} h, {temps[-1][1]:.2f} degrees): "
            + "; ".join(parts))


def water_seed_line(name, folder):
    young = {i: c[0] for t, m, i, c in read_age(folder) if t == 720.0 and m == 1}
    return (f"willow younger than a year on 31 March 2026 (label 720), sections 1 to "
            f"{mi.NSEC}, {name}: " + " ".join(f"{young[i]:g}" for i in sorted(young)))


def floodplain_n(folder):
    return [secs[SECTION][0] for t, secs in read_man(folder) if t == 48.0][0]


def report_comparisons(ok, folders):
    """Prints the figures that compare runs, and what it leaves out; `ok`:
    the runs that ended normally."""
    def need(names, what):
        missing = [n for n in names if n not in ok]
        if missing:
            left_out(what, ("the run " if len(missing) == 1 else "the runs ")
                     + ", ".join(missing))
        return not missing

    for name in ("base", "ram_above"):
        if need(("rough_off", name), f"the stage of {name} against rough_off"):
            print("\n".join(stage_change_lines(
                {n: read_profile(folders[n]) for n in ("rough_off", name)})))
    for name in ("base", "short_temp"):
        if need((name,), f"poplar's living and drowned area in {name}"):
            print(poplar_line(name, folders[name]))
    for name in ("base", "short_temp"):
        if need((name,), f"poplar's release windows in {name}"):
            print(windows_line(name, folders[name]))
    for name in ("base", "water_seeds", "water_seeds_days1e11"):
        if need((name,), f"the willow younger than a year on 31 March 2026 in {name}"):
            print(water_seed_line(name, folders[name]))
    planted = ("willow_alone", "mixed_kinds", "levee_kind")
    if need(planted, "the left floodplain's n of " + ", ".join(planted)):
        print(f"section {SECTION}, the zone from 0 (the left floodplain), n at the write "
              "labelled 48 h: " + ", ".join(f"{n} {floodplain_n(folders[n]):.4f}"
                                            for n in planted))


def clear(folder):
    """Removes what an earlier run of the library left in a run's folder."""
    for pattern in LIBRARY_FILES:
        for path in glob.glob(os.path.join(folder, pattern)):
            os.remove(path)


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, runs, patterns=True)
    folders = trials.run_chosen(argparse.Namespace(**dict(vars(args), no_run=True)), runs)
    if not args.no_run:
        for folder in folders.values():
            if os.path.isdir(folder):
                clear(folder)
        folders = trials.run_chosen(args, runs)
    ok = {name for name in folders if report_run(name, folders[name])}
    for name in runs:
        if name not in folders:
            left_out(f"the figures of {name}", f"the run {name}, not chosen")
    if "base" in ok:
        report_base(folders["base"])
    else:
        for what, _ in BASE_FIGURES:
            left_out(what, "the run base")
    report_comparisons(ok, folders)


if __name__ == "__main__":
    main()
