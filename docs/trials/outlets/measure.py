#!/usr/bin/env python3
"""Runs the outlet trial (docs/input.md section 6.3, and the runs behind the
figures of sections 3, 5 and 7) and prints the figures the sections quote,
read back from the runs' result, echo and error files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 2] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time.  With --no-run the result files already in DIR are read.  NAMEs
(patterns such as 'pool_*' too) choose some of the runs; a figure that
needs a run not chosen, or one that left no results, is not printed, and a
line starting "left out: " names it and the runs it needs.  The hand
figures (the conveyance of a section, a normal or critical depth, the
reservoir's volumes) are worked out from each run's own case.dat.

What is printed (depths are water surface less thalweg, z - zb, of the
profile file; a release is the q of a reservoir's last section):
  6.3 normal depth (normal_d03, normal_d09)
        the D03 table of case.dat against Q = K * sqrt(S) by hand (K the
        conveyance of the last section at each row's depth, S the bed slope
        of the last reach); for each result block of normal_d03 the four
        sections' depths, their spread (largest less smallest) and the
        normal depth by hand; the same with the D09 law of normal_d09 and
        the largest difference of its stages from those of the D03 table;
        the law a*Q^b + c through the normal depths of 20 and 160 m3/s.
  6.3 fill start (fill_units, fill_m3)
        the release through the run (the blocks where it changes) and the
        step that started the smallest release; by hand from case.dat
        (D12 item 2, the DLC volume, the U02 inflow, the DLA smallest
        release, the step): the volumes of the fill-start step and of the
        step before it (the inflow of the steps from 1 March 00:00 up to
        it, the smallest releases of the steps from it to 30 June, what
        the forecast leaves), and the first step that leaves no more than
        item 2; for fill_m3 the least any step leaves.
  6.3 day bands (bands_dt0.25, bands_dt0.05)
        the release through the run, the blocks where it changes, the
        release at 36 h; the start of the step meant to start at 48 h as
        the sum of the steps (each added to the clock in turn, in double
        precision) and the time the profile file writes for the block of
        that time.
  5 steep channel (steep)
        the depth of every section at 40 m3/s, the critical and the normal
        depth of the channel by hand; the YDT line of the echo file.
  3 a peak given as one row (peak)
        the discharge of the result blocks of 12 and 15 h, the times of the
        time-series file and the discharge of its lines of 12, 13 and 14 h.
  3 rating curves (ratings)  the times of the rating-curve file.
  3 jumps (jump_lfd_dt0.05, jump_first_lfd_dt0.25, jump_first_u02_dt0.5)
        the first result block whose qlatf shows the lateral's withdrawal,
        and 120 steps of 0.05 h added up; the first block whose first
        section shows 20 m3/s.
  3 lowered by 200 m (section13 and section13_lowered200, fill_units and
        fill_units_lowered200)  the largest differences of depth (m),
        discharge and velocity between the two, over every block and
        section.
  5 the YSL tolerance (pool_tol0.01, pool_tol0.001, pool_tol0.0001)
        the head's water surface above the outlet's in the start-time
        block, its lowest and highest after it, and at the end.
  7 a weir among interpolated sections (weir_interp, weir_interp_none,
        weir_interp_two)  the water surfaces at 12,672 and 11,616 ft, the
        largest difference from the run without the weir from 11,616 ft
        down, and the message that refuses the two weirs.
  5 rivers left dry (dry_network)  the error file's reports (river, first
        time), and for each river its inflow (U02, held as steps) against
        the vol_water of its last section at the end: the water lost.
"""
import datetime
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402

G = 9.81
VOLUME_UNIT = 43560.0      # the reservoir's volumes: discharge times seconds over this


def volume(v):
    """A volume or a discharge as the docs write it: 22.96, 1,000,000."""
    return f"{v:,.2f}".rstrip("0").rstrip(".")


def left_out(what, names, why=""):
    print(f"left out: {what} (needs the run{'s' if len(names) > 1 else ''} "
          f"{', '.join(names)}{why})")


def ended_normally(folder):
    """Whether a run left its profile and ended without a fatal error."""
    if not os.path.exists(os.path.join(folder, "case_OUT_Profile.DAT")):
        return False
    return not any("TERMINATING" in line for line in error_lines(folder))


def error_lines(folder):
    """The lines of a run's error file after its two heading lines."""
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return []
    with open(path) as fh:
        return [line.rstrip() for line in fh][2:]


def results(folders, names, what):
    """The profiles of the runs named, or None (after a `left out: ` line)
    where one was not chosen or did not end normally."""
    missing = [n for n in names if n not in folders]
    failed = [n for n in names if n in folders and not ended_normally(folders[n])]
    if missing or failed:
        why = (f"; {', '.join(failed)} did not run to its end"
               + "".join(f" ({error_lines(folders[n])[0].strip()})" for n in failed
                         if error_lines(folders[n])) if failed else "")
        left_out(what, missing + failed, why)
        return None
    return [trials.read_profile(os.path.join(folders[n], "case_OUT_Profile.DAT")) for n in names]


def records(folder, key):
    """The items of the records of a key in a run's case.dat."""
    with open(os.path.join(folder, "case.dat")) as fh:
        return [line.split()[1:] for line in fh if line[:3] == key]


def sections(folder):
    """The sections of a run's case.dat: [{x, points, n, banks}] (one n a
    section)."""
    out = []
    with open(os.path.join(folder, "case.dat")) as fh:
        for line in fh:
            v = line.split()
            if not v:
                continue
            if v[0] == "XST":
                out.append(dict(x=float(v[1])))
            elif v[0] == "XSP":
                out[-1]["points"] = [(float(v[j]), float(v[j + 1])) for j in range(1, len(v), 2)]
            elif v[0] == "XRH":
                out[-1]["n"] = float(v[2])
            elif v[0] == "XOX":
                out[-1]["banks"] = (float(v[1]), float(v[2]))
    return out


def thalweg(sec):
    return min(z for _, z in sec["points"])


def part(points, lo, hi):
    """The points of a section between the stations lo and hi."""
    return [p for p in points if lo <= p[0] <= hi]


def conveyance(sec, y):
    """K = sum of (1/n) A (A/P)^(2/3) (SI) over the three sub-sections (the
    banks of XOX), at a depth y over the thalweg."""
    pts = sec["points"]
    zb = thalweg(sec)
    lb, rb = sec["banks"]
    k = 0.0
    for lo, hi in ((pts[0][0], lb), (lb, rb), (rb, pts[-1][0])):
        a, p = trials.clip(part(pts, lo, hi), zb + y)
        if p > 0.0:
            k += a * (a / p) ** (2.0 / 3.0) / sec["n"]
    return k


def top_width(points, z):
    """The width of the points below the water surface z."""
    w = 0.0
    for (x1, z1), (x2, z2) in zip(points, points[1:]):
        if z1 < z and z2 < z:
            w += x2 - x1
        elif z1 < z or z2 < z:
            w += (x2 - x1) * (z - min(z1, z2)) / abs(z2 - z1)
    return w


def solve(fn, target, hi=50.0):
    """The depth y in (0, hi) at which fn(y) rises to target (bisection)."""
    lo = 0.0
    for _ in range(100):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if fn(mid) < target else (lo, mid)
    return 0.5 * (lo + hi)


def last_reach_slope(secs):
    a, b = secs[-2], secs[-1]
    return (thalweg(a) - thalweg(b)) / abs(a["x"] - b["x"])


def normal_depth(secs, q):
    s = last_reach_slope(secs)
    return solve(lambda y: conveyance(secs[-1], y) * math.sqrt(s), q)


def depths(block):
    return [r["z"] - r["zb"] for r in block]


# ---- 6.3: the outlet held at normal depth -----------------------------------

def rating_check(folder):
    secs = sections(folder)
    last = secs[-1]
    s = last_reach_slope(secs)
    print(f"  the D03 table of normal_d03 against Q = K sqrt(S) by hand (the last section, its "
          f"bed {thalweg(last):g} m, n {last['n']:g}, S {s:g}, the bed slope of the last reach):")
    print("    | D03 Q (m3/s) | stage (m) | depth (m) | Q by hand (m3/s) |")
    for q, z in ((float(a), float(b)) for a, b in records(folder, "D03")):
        y = z - thalweg(last)
        print(f"    | {q:g} | {z:g} | {y:g} | {conveyance(last, y) * math.sqrt(s):.2f} |")


def depth_table(d03, d09, secs):
    names = "/".join(f"{s['x']:g}" for s in secs)
    print(f"  depths (m) of the sections at {names} m, by block:")
    print("    | block (h) | Q (m3/s) | normal depth by hand (m) | D03: depths | D03: spread (mm) "
          "| D09: depths | D09: spread (mm) | D09 less D03, largest (mm) |")
    for t in sorted(d03):
        a = depths(d03[t])
        q = d03[t][-1]["q"]
        row = (f"    | {t:g} | {q:g} | {normal_depth(secs, q):.3f} | "
               + " ".join(f"{y:.4f}" for y in a) + f" | {1000 * (max(a) - min(a)):.1f} |")
        if d09 is not None:
            b = depths(d09[t])
            row += (" " + " ".join(f"{y:.4f}" for y in b) + f" | {1000 * (max(b) - min(b)):.1f} | "
                    f"{1000 * max(abs(u - v) for u, v in zip(a, b)):.1f} |")
        print(row)
    for q in (40.0, 120.0):
        ts = [t for t in sorted(d03) if d03[t][-1]["q"] == q]
        if not ts:
            continue
        a = depths(d03[ts[0]])
        line = (f"  at {q:g} m3/s (block {ts[0]:g} h): with the D03 table the four sections stand "
                f"{sum(a) / len(a):.2f} m deep, within {1000 * (max(a) - min(a)):.1f} mm of each "
                "other")
        if d09 is not None:
            b = depths(d09[ts[0]])
            line += (f"; the D09 law's stages differ from theirs by at most "
                     f"{1000 * max(abs(u - v) for u, v in zip(a, b)):.1f} mm")
        print(line)


def power_law(secs):
    y1, y2 = normal_depth(secs, 20.0), normal_depth(secs, 160.0)
    b = math.log(y2 / y1) / math.log(160.0 / 20.0)
    print(f"  the law a Q^b + c through the normal depths of 20 and 160 m3/s ({y1:.4f} and "
          f"{y2:.4f} m): a {y1 / 20.0 ** b:.4f}, b {b:.4f}, c {thalweg(secs[-1]):g}")


def normal_figures(folders):
    print("6.3 an outlet at normal depth: section 13's case with the D03 table (normal_d03) "
          "and the D09 law (normal_d09)")
    got = results(folders, ["normal_d03"], "the D03 table and the depths it gives")
    if got is None:
        return
    folder = folders["normal_d03"]
    secs = sections(folder)
    rating_check(folder)
    d09 = results(folders, ["normal_d09"], "the stages of the D09 law against the D03 table's")
    depth_table(got[0], d09[0] if d09 else None, secs)
    power_law(secs)


# ---- 6.3: the reservoir -----------------------------------------------------

def start_date(folder):
    v = records(folder, "YTM")[0]
    return datetime.datetime(int(v[5]), int(v[6]), int(v[7]))


def when(folder, t):
    d = start_date(folder) + datetime.timedelta(hours=t)
    return f"{d.day} {d:%B} {d:%H:%M}"


def releases(block_rows):
    """[(t, release)] of a profile: the q of the last section."""
    return [(t, block[-1]["q"]) for t, block in sorted(block_rows.items())]


def changes(series):
    """The stretches of one release: [(value, first block, last block)]."""
    out = []
    for t, q in series:
        if out and out[-1][0] == q:
            out[-1][2] = t
        else:
            out.append([q, t, t])
    return out


def stretches(series):
    return "; ".join(f"{q:g} m3/s in the blocks of {a:,g} to {b:,g} h"
                     for q, a, b in changes(series))


def spring_volumes(folder):
    """The fill-start rule by hand: for each step of the spring (from
    1 March 00:00 to 30 June 24:00 in steps of the run's step), the inflow
    passed up to it (itself included) and the smallest releases due from it
    to 30 June, as D12 item 2 counts volumes (m3/s times s over 43,560):
    [(its start t, inflow, smallest releases, its number from 0)], the step,
    the U02 rows and the DLA smallest releases by day."""
    start = start_date(folder)
    step = float(records(folder, "YDT")[0][1])
    inflow = [(float(a), float(b)) for a, b in records(folder, "U02")]
    smallest = [(float(v[0]), float(v[3])) for v in records(folder, "DLA")]
    march = datetime.datetime(start.year, 3, 1)
    t1 = (march - start).total_seconds() / 3600.0
    season = (datetime.datetime(start.year, 7, 1) - march).total_seconds() / 3600.0
    n = int(round(season / step))
    day1 = march.timetuple().tm_yday
    ins, mins = [], []
    for i in range(n):
        t = t1 + i * step
        ins.append(trials.interpolate(inflow, t) * step * 3600.0 / VOLUME_UNIT)
        mins.append(trials.interpolate(smallest, day1 + (t - t1) / 24.0) * step * 3600.0
                    / VOLUME_UNIT)
    passed, due = [], [0.0] * n
    total = 0.0
    for v in ins:
        total += v
        passed.append(total)
    total = 0.0
    for i in range(n - 1, -1, -1):
        total += mins[i]
        due[i] = total
    return [(t1 + i * step, passed[i], due[i], i) for i in range(n)], step, inflow, smallest


def fill_hand(folder, name):
    rows, step, inflow, smallest = spring_volumes(folder)
    item2 = float(records(folder, "D12")[0][1])
    forecast = float(records(folder, "DLC")[0][4])
    q_in, q_min = inflow[0][1], smallest[0][1]
    first = next((k for k, (t, a, b, i) in enumerate(rows) if forecast - a - b <= item2), None)
    print(f"  {name}, by hand: D12 item 2 {volume(item2)}, the DLC forecast {volume(forecast)}; "
          f"steps of {step:g} h ({step * 3600:g} s), inflow {q_in:g} m3/s, smallest release "
          f"{q_min:g} m3/s")
    if first is None:
        least = min(rows, key=lambda r: forecast - r[1] - r[2])
        print(f"    no step of the spring leaves {volume(item2)} or less: the least any step "
              f"leaves is {forecast - least[1] - least[2]:,.2f}, at the step of {least[0]:,g} h")
        # The rule's date then: one step before the last step that starts at
        # or before 8 June 13:00.
        start = start_date(folder)
        june8 = (datetime.datetime(start.year, 6, 8, 13) - start).total_seconds() / 3600.0
        last = max(t for t, *_ in rows if t <= june8 + 1e-9)
        print(f"    the rule's fill start when no step meets it: the step before the last that "
              f"starts at or before 8 June 13:00, {last - step:,g} h ({when(folder, last - step)})")
        return
    for k in (first, first - 1):
        t, passed, due, i = rows[k]
        print(f"    the step of {t:,g} h: the inflow of the steps up to it {i + 1:,} x {q_in:g} x "
              f"{step * 3600:g} / {VOLUME_UNIT:,.0f} = {passed:,.2f}; the smallest releases of "
              f"the steps from it to 30 June {len(rows) - i:,} x {q_min:g} x {step * 3600:g} / "
              f"{VOLUME_UNIT:,.0f} = {due:,.2f}; {forecast:,.2f} less both leaves "
              f"{forecast - passed - due:,.2f}")
    print(f"    the first step that leaves no more than {volume(item2)}: that of "
          f"{rows[first][0]:,g} h (the fill start)")


def fill_run(folder, name, prof):
    series = releases(prof)
    q_min = float(records(folder, "DLA")[0][3])
    q_in = float(records(folder, "U02")[0][1])
    print(f"  {name}, the run: the release {stretches(series)}")
    held = [t for t, q in series if q == q_min]
    passing = [t for t, q in series if q == q_in]
    if held:
        step = float(records(folder, "YDT")[-1][1])
        print(f"    passes the inflow ({q_in:g} m3/s) through the block of {max(passing):,g} h and "
              f"holds the smallest release ({q_min:g} m3/s) from that of {min(held):,g} h: the "
              f"hold starts in the step from {min(held) - step:,g} h "
              f"({when(folder, min(held) - step)})")
    else:
        print(f"    passes the inflow ({q_in:g} m3/s) all through the run, to "
              f"{max(passing):,g} h")


def fill_figures(folders):
    print("6.3 the reservoir's fill start: volumes in units of 43,560 m3 (fill_units) and in m3 "
          "(fill_m3)")
    for name in ("fill_units", "fill_m3"):
        got = results(folders, [name], f"the fill start of {name}")
        if got is None:
            continue
        fill_hand(folders[name], name)
        fill_run(folders[name], name, got[0])


def raw_time(folder, t):
    """The text the profile file writes for the time of the block nearest t."""
    with open(os.path.join(folder, "case_OUT_Profile.DAT")) as fh:
        for line in fh:
            v = line.split()
            if len(v) > 20 and not line.startswith("#") and not v[0].startswith("t,"):
                if abs(float(v[0]) - t) < 1e-6:
                    return v[0]
    return "none"


def bands_figures(folders):
    print("6.3 the day bands: smallest release 10 m3/s on day 213 (1 August), 30 on day 215, "
          "the pool below its lowest stage")
    for name, step in (("bands_dt0.25", 0.25), ("bands_dt0.05", 0.05)):
        got = results(folders, [name], f"the release of {name} by block")
        if got is None:
            continue
        series = releases(got[0])
        at36 = dict(series).get(36.0)
        print(f"  {name}: the release {stretches(series)}; at 36 h {at36:g} m3/s")
        clock, n = 0.0, int(round(48.0 / step))
        for _ in range(n):
            clock += step
        print(f"    the step meant to start at 48 h starts at the sum of {n} steps of {step:g} h, "
              f"{clock!r} h; the profile file writes the block of that time as "
              f"{raw_time(folders[name], clock)}")


# ---- section 5: a steep channel; the echo of a step ---------------------------

def steep_figures(folders):
    print("5 section 13's channel at a bed slope of 0.1, 40 m3/s, the outlet's stage at its bed "
          "(steep)")
    got = results(folders, ["steep"], "the depths of the steep channel")
    if got is None:
        return
    folder = folders["steep"]
    secs = sections(folder)
    block = got[0][max(got[0])]
    q = block[-1]["q"]
    last = secs[-1]
    zb = thalweg(last)

    def froude2(y):
        a, _ = trials.clip(last["points"], zb + y)
        return q * q * top_width(last["points"], zb + y) / (G * a ** 3) if a > 0 else 1e30
    critical = solve(lambda y: -froude2(y), -1.0)
    print(f"  block {max(got[0]):g} h: depths " + ", ".join(f"{y:.3f}" for y in depths(block))
          + f" m; by hand the critical depth {critical:.3f} m, the normal depth "
          f"{normal_depth(secs, q):.2f} m")
    with open(os.path.join(folder, "case_OUT.DAT")) as fh:
        ydt = next((line.split()[1:] for line in fh if line.split()[1:2] == ["YDT"]), None)
    print(f"  the echo file's YDT line: {' '.join(ydt[1:]) if ydt else 'none'} (the step "
          f"{records(folder, 'YDT')[0][1]} h of case.dat)")


# ---- section 3: steps, peaks and jumps ---------------------------------------

def series_lines(path):
    """The value lines of the time-series file: [[t, q0001, ...]]."""
    out = []
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if v and not line.startswith("#") and not v[0].startswith("t,"):
                out.append([float(x) for x in v])
    return out


def peak_figures(folders):
    print("3 a peak given as one row (peak): U02 11.0 200.0, 12.0 300.0, 13.0 200.0, 1 h steps, "
          "results every 3 h, plots every 1 h")
    got = results(folders, ["peak"], "the blocks and time series of the peak")
    if got is None:
        return
    prof = got[0]
    print("  result blocks: " + ", ".join(f"{t:g} h {prof[t][0]['q']:g} m3/s"
                                           for t in (12.0, 15.0)))
    lines = series_lines(os.path.join(folders["peak"], "case_OUT_TimeSeries.DAT"))
    print("  the time series holds the hours " + ", ".join(f"{v[0]:g}" for v in lines))
    print("  its lines of 12 to 14 h, the first section's q: "
          + ", ".join(f"{v[0]:g} h {v[1]:g}" for v in lines if 12.0 <= v[0] <= 14.0))


def ratings_figures(folders):
    print("3 rating curves (ratings): YCP 1500.0 300.0, 1 h steps, results every 12 h, 48 h")
    if results(folders, ["ratings"], "the times of the rating-curve file") is None:
        return
    times = []
    with open(os.path.join(folders["ratings"], "case_OUT_RatingCurves.DAT")) as fh:
        for line in fh:
            v = line.split()
            if v and not line.startswith("#") and not v[0].startswith("t,"):
                if float(v[0]) not in times:
                    times.append(float(v[0]))
    print("  the rating-curve file holds the times " + ", ".join(f"{t:g}" for t in times))


def jump_figures(folders):
    print("3 jumps taken by the step that starts at their time")
    for name, what in (("jump_lfd_dt0.05", "LFD 6.0 0.0, LFD 6.0 -4.0 with 0.05 h steps"),
                       ("jump_first_lfd_dt0.25", "LFD 2.0 0.0, LFD 2.0 -5.0 with 0.25 h steps")):
        got = results(folders, [name], f"the block where the withdrawal of {name} shows")
        if got is None:
            continue
        first = min(t for t, block in got[0].items() if any(r["qlat"] != 0.0 for r in block))
        qlat = next(r["qlat"] for r in got[0][first] if r["qlat"] != 0.0)
        print(f"  {name} ({what}): qlatf shows {qlat:g} m3/s first in the block of {first:g} h")
        if name == "jump_lfd_dt0.05":
            clock = 0.0
            for _ in range(120):
                clock += 0.05
            print(f"    120 steps of 0.05 h add up to {clock!r} h")
    name = "jump_first_u02_dt0.5"
    got = results(folders, [name], "the block where the inflow of 20 m3/s shows")
    if got is not None:
        first = min(t for t, block in got[0].items() if block[0]["q"] == 20.0)
        before = max(t for t in got[0] if t < first)
        print(f"  {name} (U02 1.25 5.0, U02 1.25 20.0 with 0.5 h steps): the first section shows "
              f"{got[0][before][0]['q']:g} m3/s in the block of {before:.1f} h, 20 from that of "
              f"{first:.1f} h")


def lowered_figures(folders):
    print("3 every elevation lowered by 200 m")
    for a, b in (("section13", "section13_lowered200"), ("fill_units", "fill_units_lowered200")):
        got = results(folders, [a, b], f"{b} against {a}")
        if got is None:
            continue
        one, two = got
        dd = dq = dv = 0.0
        count = 0
        for t in one:
            for r, s in zip(one[t], two[t]):
                count += 1
                dd = max(dd, abs((r["z"] - r["zb"]) - (s["z"] - s["zb"])))
                dq = max(dq, abs(r["q"] - s["q"]))
                dv = max(dv, abs(r["vel"] - s["vel"]))
        print(f"  {b} against {a} ({len(one)} blocks, {count} section rows): depths differ by at "
              f"most {dd * 1e6:.1f} micrometres, discharges by {dq:g} m3/s, velocities by "
              f"{dv:g} m/s")


# ---- section 5: the YSL tolerance ---------------------------------------------

def pool_figures(folders):
    print("5 a pool 10 km long, 20 m3/s, the outlet held at 110 m: the head's water surface "
          "above the outlet's")
    rows = []
    for tol in make_inputs.POOL_TOLERANCES:
        name = f"pool_tol{tol:g}"
        got = results(folders, [name], f"the pool with the tolerance {tol:g} m")
        if got is None:
            continue
        prof = got[0]
        rise = {t: 1000.0 * (block[0]["z"] - block[-1]["z"]) for t, block in prof.items()}
        after = [rise[t] for t in prof if t > 0.0]
        rows.append(f"  | {tol:g} | {rise[0.0]:.1f} | {min(after):.1f} | {max(after):.1f} "
                    f"| {rise[max(prof)]:.1f} |")
    if rows:
        print("  | YSL tolerance (m) | in the start-time block (mm) | lowest after it (mm) "
              "| highest after it (mm) | at the end (mm) |")
        print("\n".join(rows))


# ---- section 7: a weir among interpolated sections ----------------------------

def weir_figures(folders):
    print("7 a weir at 10,000 ft among sections every 1,056 ft (surveyed at 16,896, 12,672, "
          "8,448, 4,224, 0 ft)")
    got = results(folders, ["weir_interp", "weir_interp_none"],
                  "the water surfaces with and without the weir")
    if got is not None:
        one, two = got
        t = max(one)
        z = {r["xt"]: r["z"] for r in one[t]}
        below = max(abs(r["z"] - s["z"]) for r, s in zip(one[t], two[t]) if r["xt"] <= 11616.0)
        print(f"  block {t:g} h: the water surface {z[12672.0]:.2f} ft at 12,672 ft, "
              f"{z[11616.0]:.2f} ft at 11,616 ft; from 11,616 ft down it differs from that of "
              f"the run without the weir by at most {below:g} ft")
    if "weir_interp_two" in folders and error_lines(folders["weir_interp_two"]):
        print("  weirs at 12,000 and 10,000 ft: " + error_lines(folders["weir_interp_two"])[0])
    else:
        left_out("the message that refuses two weirs", ["weir_interp_two"])


# ---- section 5: rivers left dry -----------------------------------------------

def dry_figures(folders):
    print("5 rivers 1 and 2 joining into river 3, YTM item 3 1.0; river 1 0.5 m3/s from 5 to "
          "10 h, river 2 20 m3/s")
    got = results(folders, ["dry_network"], "the water lost by rivers left dry")
    if got is None:
        return
    folder = folders["dry_network"]
    lines = error_lines(folder)
    for k, line in enumerate(lines):
        if "left dry" in line and k + 1 < len(lines):
            river = line.split("the upstream discharge of river ")[1].split()[0]
            first = float(lines[k + 1].split()[0])
            print(f"  the error file: river {river}, first time {first:g} h")
    prof = got[0]
    end = max(prof)
    step = float(records(folder, "YDT")[0][1])
    rows, river = {}, 0
    with open(os.path.join(folder, "case.dat")) as fh:
        for line in fh:
            v = line.split()
            if v and v[0] == "UFB":
                river += 1
            elif v and v[0] == "U02":
                rows.setdefault(river, []).append((float(v[1]), float(v[2])))
    for r in sorted(rows):
        # steady runs hold each row from its time to the next row's
        brought = sum([q for t, q in rows[r] if t <= k * step + 1e-9][-1] * step * 3600.0
                      for k in range(int(round(end / step))))
        passed = [row for row in prof[end] if row["riv"] == r][-1]["vol"]
        print(f"  river {r}: brought in {brought:,.0f} m3, its last section passed {passed:,.0f} "
              f"m3: {brought - passed:,.0f} m3 lost")


def main():
    runs = make_inputs.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 2, runs, patterns=True)
    folders = trials.run_chosen(args, runs)
    for show in (normal_figures, fill_figures, bands_figures, steep_figures, peak_figures,
                 ratings_figures, jump_figures, lowered_figures, pool_figures,
                 weir_figures, dry_figures):
        show(folders)


if __name__ == "__main__":
    main()
