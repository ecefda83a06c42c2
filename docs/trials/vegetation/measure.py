#!/usr/bin/env python3
"""Runs the vegetation trial of docs/input.md section 11.6 and reads its
figures from the files the runs write (the profile file, veg_sum_out.dat,
veg_age_out.dat, veg_out.txt, veg_Ele_out.dat, veg_Man_out.dat and
gw_err.dat).

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run's files to DIR/<name>/ (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, with the program PATH (default: build/zephra of the checkout this
file is in; an installed one, such as ~/zephra/bin/zephra, runs the same).
This folder copied elsewhere with ../trials.py beside it runs anywhere.
With --no-run the result files already in DIR are read.  NAMEs choose some
of the runs (a name with * or ? chooses every run it matches); the figures
that compare runs are printed when their runs are among those chosen.

Dates are the start date, 1 March 2026, advanced by the whole days of a
label (the date the library gives an update); "section 4" is the plotted
section at location 1,500 m, whose points veg_Ele_out.dat holds at every
write.  Areas are m2, heights m.

What is printed for each run:
  end        "normal", or the last line of the error file.
  writes     how many times the vegetation files were written, the first
             and last label (h) and the hours between labels.
  offset     where the vegetation files' water levels come from: the
             thalweg's groundwater level (a wet point's: the stage) in
             veg_Ele_out.dat under each label t, against the profile
             file's water surface of the same section in the block of t
             and in the block one step later; the largest difference.
  seedlings  for each kind and year, the first write at which new plants
             of the kind appear (its area of plants younger than a year
             grows, or its area dead of scour does): label, date, day of
             the year.
  recruits   for each kind at the last write of each season (31 October
             2026, 31 October 2027): the area of plants younger than a
             year (veg_age_out.dat a0to1, all sections) and of those one
             to two years old (a1to2); at section 4 the heights of their
             beds above the water surface of that write (the low flow).
  deaths     for each kind at the last write: the dead records by cause
             (veg_out.txt, points; veg_sum_out.dat, area), and how many of
             them lie above the highest water surface of the run at their
             section (the profile file), with the highest of them.
  killed     for each kind and cause, the writes at which its dead area
             grew by 2,500 m2 or more (date, label, m2 more than the write
             before; the first six).
  roughness  section 4's zone roughness (veg_Man_out.dat: the initial
             block, the first three writes, the last).
  stage      section 4's water surface at the low flow of 31 March 2026
             (block 744 h), the highest of 2026 (with the section's mean
             velocity then), at 31 March 2027 (block 9,504 h), the highest
             of 2027 (and its velocity) and at the end.
  groundwater the largest height of the groundwater above the bed of a
             dry point (bed above the stage) at section 4, and the largest
             difference between a wet point's level and the stage.
For base only: the groundwater at section 4 through the 2026 pulse (every
other day: the stage, the level under the left floodplain at station 24
and under the right floodplain at station 126, and the days each peaks);
the points of the bare code; the first germination of willow at section 4,
point by point (the bed's height above the point's water level); every
seedling that came up on a point whose bed stood more than 0.3 m (MPR item
3) above its water level, and when the level last stood within 0.3 m;
willow's growth at section 4 (the stand's plant at station 16 and a 2026
seedling at station 52: age, height and root depth at the first write and
the last of every month); the 2026 poplars of section 4 through the 2027
pulse (days under water,
the deepest water over the crown, the days the water stood above the
crown more than the DTM height at the plant's age, and their fate).
Comparing runs: the stage changes from the roughness (base and ram_above
against rough_off) at those times; the poplar of base against short_temp;
the willow younger than a year in each section on 31 March 2026, before
the release window, in base, water_seeds and water_seeds_days1e11; the
rows gh2_beyond gave the sections (gw_err.dat).
"""
import datetime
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


def date(label):
    """The date of an update labelled `label` hours."""
    d = START + datetime.timedelta(days=int(label // 24))
    return f"{d.day} {d:%B} {d.year}"


def doy(label):
    return (START + datetime.timedelta(days=int(label // 24))).timetuple().tm_yday


def rows(path):
    """The data lines of a vegetation file, split at blanks and commas: those
    that start with a number (the header lines do not)."""
    out = []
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


def read_gw_rows(folder):
    """gw_err.dat: the row given to each section {section: [values]}"""
    out = {}
    with open(os.path.join(folder, "gw_err.dat")) as fh:
        for line in fh:
            if line.startswith(" " * 40) and line.split():
                v = line.split()
                out[int(v[0])] = [float(x) for x in v[1:]]
    return out


def end_of(folder):
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return "not run"
    lines = [ln.rstrip() for ln in open(path) if ln.strip()]
    return "normal" if lines[-1].startswith("====") else lines[-2].strip()


# ---- what each run shows ------------------------------------------------------

def writes_line(ele):
    labels = sorted(ele)
    gaps = sorted({round(b - a, 6) for a, b in zip(labels, labels[1:])})
    return (f"  writes     {len(labels)}, labels {labels[0]:g} to {labels[-1]:g} h, "
            f"{' or '.join(f'{g:g}' for g in gaps)} h apart")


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
            h = (f"{min(heights):.2f} to {max(heights):.2f} m above the water "
                 f"({len(heights)} points)" if heights else "none")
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
            dead = [(i, bed) for t, mm, i, d, sta, bed, lev, age in recs
                    if mm == m and CAUSE_ID.get(d) == cause]
            area = sum(dd[cause] for t, mm, i, living, dd in sums if t == last and mm == m)
            if not dead and area == 0.0:
                continue
            above = [bed - highest[i] for i, bed in dead if bed > highest[i]]
            text = f"{cause} {len(dead)} points, {area:,.0f} m2"
            if above:
                text += f" ({len(above)} above the highest water, up to {max(above):.2f} m)"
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


def groundwater_line(ele, prof, step):
    above_bed = 0.0
    wet_diff = 0.0
    for t, pts in ele.items():
        stage = {i: lev for (i, k), (sta, bed, lev, kd) in pts.items() if sta == 88.0}
        for (i, k), (sta, bed, lev, kd) in pts.items():
            if bed > stage[i] + 0.005:
                above_bed = max(above_bed, lev - bed)
            elif bed < stage[i] - 0.005:
                wet_diff = max(wet_diff, abs(lev - stage[i]))
    return (f"  groundwater at dry points at most {above_bed:.2f} m above the bed; at wet "
            f"points at most {wet_diff:.3f} m from the stage")


def measure(name, folder, step):
    end = end_of(folder)
    lines = [f"{name}", f"  end        {end}"]
    if end != "normal":
        return lines
    prof = read_profile(folder)
    ele = read_ele(folder)
    sums = read_sum(folder)
    ages = read_age(folder)
    lines.append(writes_line(ele))
    lines.append(offset_line(ele, prof, step))
    if max(prof) < 14000.0:
        return lines
    lines += seedlings_lines(sums, ages)
    lines += recruits_lines(ages, ele)
    lines += deaths_lines(folder, prof, sums)
    lines += killed_lines(sums)
    lines.append(roughness_line(folder))
    lines.append(stage_line(prof))
    lines.append(groundwater_line(ele, prof, step))
    return lines


# ---- the base run's own figures ---------------------------------------------------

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
    month."""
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
    return out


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
           "the plant's age, fate)"]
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
                   f"(DTM at age {age:.2f}: {days:.1f} days), {fate}")
    return out


# ---- comparisons ----------------------------------------------------------------

def stage_change_lines(profs):
    out = []
    if "rough_off" not in profs:
        return out
    off = stages(profs["rough_off"])
    for name in ("base", "ram_above"):
        if name not in profs:
            continue
        s = stages(profs[name])
        parts = [f"{k} {100.0 * (s[k] - off[k]):+.1f} cm" for k in
                 ("31 March 2026", "highest 2026", "31 March 2027", "highest 2027", "end")]
        out.append(f"stage: {name} against rough_off, section 4: " + ", ".join(parts))
    return out


def short_temp_lines(sums_by_run):
    if "base" not in sums_by_run or "short_temp" not in sums_by_run:
        return []
    out = []
    for name in ("base", "short_temp"):
        sums = sums_by_run[name]
        parts = []
        for t in SEASON_ENDS:
            living = sum(lv for tt, m, i, lv, d in sums if tt == t and m == 2)
            drowned = sum(d["drown"] for tt, m, i, lv, d in sums if tt == t and m == 2)
            parts.append(f"{date(t)}: living {living:,.0f}, drowned {drowned:,.0f}")
        out.append(f"poplar, {name}: " + "; ".join(parts))
    return out


def water_seed_lines(ages_by_run):
    out = []
    for name in ("base", "water_seeds", "water_seeds_days1e11"):
        if name not in ages_by_run:
            continue
        young = {i: c[0] for t, m, i, c in ages_by_run[name] if t == 720.0 and m == 1}
        out.append(f"willow younger than a year on 31 March 2026 (label 720), sections 1 to "
                   f"{mi.NSEC}, {name}: " + " ".join(f"{young[i]:g}" for i in sorted(young)))
    return out


def gh2_lines(folder):
    if end_of(folder) != "normal":
        return []
    r = read_gw_rows(folder)
    zones = sorted({v[0] for v in r.values()})
    return [f"gh2_beyond: the rows given to sections 1 to {len(r)}: zone "
            f"{', '.join(f'{z:g}' for z in zones)} in every section "
            f"(row {' '.join(f'{x:g}' for x in r[1])})"]


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, runs, patterns=True)
    folders = trials.run_chosen(args, runs)
    chosen = list(folders)
    profs, sums_by_run, ages_by_run = {}, {}, {}
    for name in chosen:
        folder = folders[name]
        if name == "gh2_beyond":
            print("\n".join(gh2_lines(folder) or [f"{name}\n  end        {end_of(folder)}"]))
            continue
        step = mi.RUNS[name].get("step", 24.0)
        print("\n".join(measure(name, folder, step)))
        if end_of(folder) == "normal":
            profs[name] = read_profile(folder)
            sums_by_run[name] = read_sum(folder)
            ages_by_run[name] = read_age(folder)
        if name == "base" and end_of(folder) == "normal":
            ele = read_ele(folder)
            print("\n".join(pulse_lines(ele)))
            print(bare_line(ele))
            print("\n".join(germination_lines(ele)))
            print("\n".join(growth_lines(ele)))
            print("\n".join(drowning_lines(ele)))
    for lines in (stage_change_lines(profs), short_temp_lines(sums_by_run),
                  water_seed_lines(ages_by_run)):
        if lines:
            print("\n".join(lines))


if __name__ == "__main__":
    main()
