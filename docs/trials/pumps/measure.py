#!/usr/bin/env python3
"""Runs the pump and withdrawal trials of docs/input.md section 6.4 and
reads their figures from the result and error files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, with the program PATH (default: build/zephra of the checkout this
file is in; an installed one, such as ~/zephra/bin/zephra, runs the same).
This folder copied elsewhere with ../trials.py beside it runs anywhere.
With --no-run the result files already in DIR are read.  NAMEs choose some
of the runs (a name with * or ? chooses every run it matches); `family`
chooses the family of 27 of the pump on a falling river.

What is printed for each run:
  end      "normal", or "breaks down at" the start (h) of the step that
           broke down, its cross section (xc: its number through the
           rivers, each river's outlet after its last section; and that
           river and section) and why, in the words of the error file;
           the withdrawal the message names first, and its advice.
  above    (runs with withdrawals) the most that any section above the
           withdrawals stood deeper than it did at the start (the profile
           file's first block), over every result block (m); and the pond:
           the most that any of them stood deeper than the deeper of its
           own depth and the river's first section's depth at the start
           (a river that falls stands lower everywhere than its head did,
           but above a pond).
  reports  each withdrawal report of the error file: lateral k/r, why in
           the error file's words ("the river held less water than it
           takes"; "the river brings more ..., spreading it ... may help"
           where it takes at one section; "... but it drained cross
           sections it draws from" where it is spread), the first time (h)
           it fell short and the volume not taken (m3); the water a river
           made (volume, first time, and the cross section it names
           first); any other line of the error file; "error file: nothing"
           where it holds no line past its heading.
For the runs of one river with withdrawals (falling_, irrigation_, mild_,
steep_, settle_), from the rows of case.dat (U02, and the LFD rows of each
lateral, negative where it takes), over the run up to its end or to the
start of the step that broke down:
  asked    what the withdrawals ask, summed (m3);
  took     what they took: asked less the volumes the reports give as not
           taken (m3); as a share of what the river brings over the hours
           the withdrawals run (the U02 inflow and the laterals that bring
           water, from the first time a withdrawal asks), and of what they
           could take (the smaller of what they ask and what the river
           brings, summed); where there are several withdrawals, what each
           asked and took (m3) and took on average over its hours (m3/s);
  inflow short of the asks
           the asks less the inflow where they are larger, summed (m3), and
           the time from which the inflow falls short; where it is 1 % of
           the asks or more, the volume not taken (m3, the reports' sum)
           and its share of that shortfall ("11 % more than 8 - Q" is
           111 %);
  at <t> h the block of the end of the run (and, for the drought, of 8 h,
           the drought's last hour): what the sections that take water
           there take (m3/s, the sum of their qlatf), what arrives at the
           first of them (its q), what passes the first section below them
           (its q) and the least and the most depth of the sections below
           them (m);
  balance  (runs that end normally) the lateral inflows by the results'
           water balance (docs/input.md 14.3: the storage gained, from the
           sections' flow areas at their depths times their control
           lengths, plus (1 - theta) times the step times the change of the
           first section's q less that of the last section's, less the
           water that passed the first section less that which passed the
           last, vol_water), against the same from the rows and the
           reports (what the laterals that bring water bring, less what
           the withdrawals took), and the difference (m3).
For settle_*: the discharge of each section in the start's steady profile
(block 0) and at the end, and how much higher each section stands at the
end than at the start (cm).  For steady_*: the block of 6 h, each section's
location, discharge, thalweg, water surface, top width and velocity.  For
shares_*: the lateral inflow each section takes (qlatf of the first block).

After the runs, each from the runs it needs (where one of them was not
chosen, or did not run, a line "left out: " says what and which runs):
  the falling river's family of 108 (falling_<shape>_m<method>_p<pump>_
  <one|spread>_dt<step>, no variant) and its family of 27: how many ran to
  their end and how many broke down, the least and the most share of what
  the pump could take of those that ran to their end, the deepest pond,
  which runs broke down and what their messages name and advise;
  the table of the trapezoid (trap15): per pump and method, the share the
  pump took of what it could take, or where the run broke down, at one
  section or spread, with 0.05 and 0.01 h steps;
  the irrigation season's table: per method and step, how the run ended
  with the canals as given and with both upper canals at km 3;
  the table of pumps of nearly the whole river: asked, not taken at one
  section, the most a section above that pump stood deeper than at the
  start, and not taken spread over 1 km.
"""
import fnmatch
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs as mi  # noqa: E402
import trials  # noqa: E402


NUMBER = r"([-+\d.eE]+)"
# A withdrawal report's reason, in the error file's words.
WHY_WORDS = {"less": '"the river held less water than it takes"',
             "spread": '"the river brings more ..., spreading it ... may help"',
             "drained": '"the river brings more ..., but it drained cross sections it draws from"'}
REPORT = re.compile(r"the withdrawal of lateral inflow (\d+) of river (\d+) could not be met "
                    r"in full \(([^\n]*?)\); first time[^\n]*\n\s*" + NUMBER + r"\s*,\s*" + NUMBER)
MADE = re.compile(r"river (\d+) made water[^\n]*?\(first at cross section (\d+), ([^)]*)\)[^\n]*\n"
                  r"\s*" + NUMBER + r"\s*,\s*" + NUMBER)
BREAKDOWN_LINE = ("ERROR in: unsteady_flow: the solution diverged",
                  "ERROR in: unsteady_flow: the flow system could not be solved")
BREAKDOWN = re.compile(r"ERROR in: unsteady_flow: (?:the solution diverged|the flow system could "
                       r"not be solved)([^\n]*?), tt, xc =\n\s*" + NUMBER + r"\s*,\s*" + NUMBER)


def read_errors(path):
    """What a run's error file says: {end: "normal", "fatal" or {t, xc,
    why, named (k, r) or None, advice}, reports: [(k, r, why, first,
    volume)], made: [(river, xc, section label, first, volume)], other:
    [line] (lines none of these read), empty: whether it holds no line past
    its heading}; None where there is no error file."""
    if not os.path.exists(path):
        return None
    text = open(path).read()
    reports = []
    for m in REPORT.finditer(text):
        why = ("less" if "held less" in m.group(3) else
               "spread" if "spreading" in m.group(3) else "drained")
        reports.append((int(m.group(1)), int(m.group(2)), why, float(m.group(4)),
                        float(m.group(5))))
    made = [(int(m.group(1)), int(m.group(2)), m.group(3), float(m.group(4)), float(m.group(5)))
            for m in MADE.finditer(text)]
    end = "normal"
    m = BREAKDOWN.search(text)
    if m:
        words = m.group(1)
        why = re.search(r"\(([^)]*)\)", words)
        named = re.search(r"lateral inflow (\d+) of river (\d+)", words)
        end = dict(t=float(m.group(2)), xc=int(float(m.group(3))),
                   why=why.group(1) if why else "",
                   named=(int(named.group(1)), int(named.group(2))) if named else None,
                   advice=words.split("; ")[-1])
    elif "TERMINATING" in text:
        end = "fatal"
    lines = [line.strip() for line in text.splitlines()[2:] if line.strip()]
    # The lines read above: the reports, the water made and the breakdown.
    other = [line for line in lines if line.startswith("ERROR in:")
             and not any(k in line for k in ("could not be met in full", "made water where"))
             and not line.startswith(BREAKDOWN_LINE)]
    if end == "fatal":
        other += [line for line in lines if not line.startswith("ERROR in:")
                  and "TERMINATING" not in line and not re.fullmatch(r"[-+\d.eE, ]+", line)]
    return dict(end=end, reports=reports, made=made, other=other, empty=not lines)


def slot_words(case, xc):
    """A cross section of the error file (its number through the rivers,
    each river's outlet after its last section) as its river and section."""
    for r, river in enumerate(case["rivers"], 1):
        n = river["sections"]
        if xc <= n:
            return f"river {r}, section {xc} of {n}" + (", its last" if xc == n else "")
        if xc == n + 1:
            return f"river {r}, its outlet after section {n}"
        xc -= n + 1
    return "no such section"


def end_words(end, case=None):
    """A run's end in words: "normal", "fatal", or "breaks down at t h, xc
    n" (with its river and section where case is given)."""
    if not isinstance(end, dict):
        return end
    return (f"breaks down at {end['t']:g} h, xc {end['xc']}" +
            (f" ({slot_words(case, end['xc'])})" if case else ""))


def withdrawal_start(name):
    """Where each river's withdrawals begin, and whether locations rise
    downstream: (river -> location of the uppermost withdrawal, rising)."""
    if name.startswith("falling_"):
        return {1: 2500.0 if "_spread_" in name else 3500.0}, True
    if name.startswith("irrigation_"):
        return {1: 3000.0}, True
    if name.startswith("network_"):
        x = max(float(v) for v in re.findall(r"(?:at|over)([\d.]+)", name))
        return ({3: x} if "river3" in name else {1: x}), False
    if name.startswith("confluence_drawn"):
        return ({1: 4500.0} if name.endswith("pump") else {}), False
    xs = [float(v) for v in re.findall(r"pump[\d.]+(?:at|over)([\d.]+)", name)]
    return ({1: max(xs)} if xs else {}), False


def rises(blocks, name):
    """(above, pond) over every block: the most a section above the
    withdrawals stood deeper than at the start (the first block), and the
    most it stood deeper than the deeper of that and the river's first
    section's depth at the start; None where the run has no withdrawal."""
    starts, rising = withdrawal_start(name)
    if not starts:
        return None
    times = sorted(blocks)
    first = {(r["riv"], r["xc"]): r["z"] - r["zb"] for r in blocks[times[0]]}
    head = {}
    for r in blocks[times[0]]:
        head.setdefault(r["riv"], r["z"] - r["zb"])
    above = pond = 0.0
    for t in times:
        for r in blocks[t]:
            x = starts.get(r["riv"])
            if x is None:
                # A river without withdrawals: above them where it feeds one.
                if not (name.startswith("network_") and "river3" in name):
                    continue
            elif (r["xt"] >= x) if rising else (r["xt"] <= x):
                continue
            depth = r["z"] - r["zb"]
            above = max(above, depth - first[(r["riv"], r["xc"])])
            pond = max(pond, depth - max(first[(r["riv"], r["xc"])], head[r["riv"]]))
    return above, pond


# ---- what the rows of a run ask and bring ------------------------------------


def read_case(path):
    """What a measure needs of a case.dat: theta, the step and the end (h),
    and per river its U02 rows, its laterals' LFD rows [(t, q), ...] and
    how many sections it has."""
    case = dict(rivers=[])
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if not v:
                continue
            if v[0] == "YSL":
                case["theta"] = float(v[4])
            elif v[0] == "YTM":
                case["t_end"] = float(v[1])
            elif v[0] == "YDT":
                case["dt"] = float(v[2])
            elif v[0] == "UFB":
                case["rivers"].append(dict(inflow=[], laterals=[], sections=0))
            elif v[0] == "XST":
                case["rivers"][-1]["sections"] += 1
            elif v[0] == "U02":
                case["rivers"][-1]["inflow"].append((float(v[1]), float(v[2])))
            elif v[0] == "LFL":
                case["rivers"][-1]["laterals"].append([])
            elif v[0] == "LFD":
                case["rivers"][-1]["laterals"][-1].append((float(v[1]), float(v[2])))
    return case


def value(rows, t, after):
    """The value of a series of rows at t, linear between rows: of the last
    row at t where after, else of the first (two rows at one time make a
    jump); the first or last row's value beyond them."""
    if t <= rows[0][0] and not (after and t == rows[0][0] and len(rows) > 1
                                and rows[1][0] == t):
        return rows[0][1]
    if t >= rows[-1][0]:
        return rows[-1][1]
    at = [q for tr, q in rows if tr == t]
    if at:
        return at[-1] if after else at[0]
    for (t1, q1), (t2, q2) in zip(rows, rows[1:]):
        if t1 < t < t2:
            return q1 + (q2 - q1) * (t - t1) / (t2 - t1)
    return rows[-1][1]


def pieces(series, t0, t1):
    """The intervals of [t0, t1] over which every series is linear: (a, b,
    [value just after a, ...], [value just before b, ...])."""
    times = sorted({t0, t1} | {t for rows in series for t, _ in rows if t0 < t < t1})
    return [(a, b, [value(r, a, True) for r in series], [value(r, b, False) for r in series])
            for a, b in zip(times, times[1:])]


def positive_part(ga, gb, a, b):
    """The integral of max(0, g) over [a, b], g linear from ga to gb."""
    if ga >= 0.0 and gb >= 0.0:
        return 0.5 * (ga + gb) * (b - a)
    if ga <= 0.0 and gb <= 0.0:
        return 0.0
    top = max(ga, gb)
    return 0.5 * top * (b - a) * top / abs(ga - gb)


def withdrawal_account(case, reports, stop):
    """asked, took, brings (over the hours the withdrawals run), could,
    short and the time it starts (m3, h) of a run's first river, up to stop."""
    river = case["rivers"][0]
    takes = [rows for rows in river["laterals"] if any(q < 0.0 for _, q in rows)]
    brings = [river["inflow"]] + [rows for rows in river["laterals"]
                                  if any(q > 0.0 for _, q in rows)]
    if not takes:
        return None
    ask = lambda v: -sum(min(q, 0.0) for q in v[:len(takes)])  # noqa: E731
    inflow = lambda v: sum(v[len(takes):])  # noqa: E731
    on = min(t for rows in takes for t, q in rows if q < 0.0)
    acc = dict(asked=0.0, brings=0.0, short=0.0, short_from=None)
    for a, b, va, vb in pieces(takes + brings, 0.0, stop):
        h = (b - a) * 3600.0
        acc["asked"] += 0.5 * (ask(va) + ask(vb)) * h
        if a >= on:
            acc["brings"] += 0.5 * (inflow(va) + inflow(vb)) * h
        ga, gb = ask(va) - inflow(va), ask(vb) - inflow(vb)
        acc["short"] += positive_part(ga, gb, a, b) * 3600.0
        if acc["short_from"] is None and (ga > 0.0 or gb > 0.0):
            acc["short_from"] = a if ga > 0.0 else a + (b - a) * ga / (ga - gb)
    acc["not_taken"] = sum(v for *_, v in reports)
    acc["took"] = acc["asked"] - acc["not_taken"]
    acc["could"] = acc["asked"] - acc["short"]
    # Each withdrawal: its lateral's number, what it asked and took, and
    # the hours it ran.
    acc["each"] = []
    for k, rows in enumerate(river["laterals"], 1):
        if rows not in takes:
            continue
        asked = sum(-0.5 * (min(va[0], 0.0) + min(vb[0], 0.0)) * (b - a) * 3600.0
                    for a, b, va, vb in pieces([rows], 0.0, stop))
        start = min(t for t, q in rows if q < 0.0)
        missed = sum(v for kk, r, *_, v in reports if kk == k and r == 1)
        acc["each"].append((k, asked, asked - missed, stop - start))
    return acc


def lateral_volume(case, stop):
    """What the laterals of the first river bring (negative: ask), summed
    up to stop (m3)."""
    laterals = case["rivers"][0]["laterals"]
    if not laterals:
        return 0.0
    return sum(0.5 * (sum(va) + sum(vb)) * (b - a) * 3600.0
               for a, b, va, vb in pieces(laterals, 0.0, stop))


# ---- what the results show ---------------------------------------------------


def passing(block):
    """What the sections of the first river that take water take, what
    arrives at the first of them, what passes the first section below them
    and the depths below them; None where none takes."""
    rows = [r for r in block if r["riv"] == 1]
    taking = [k for k, r in enumerate(rows) if r["qlat"] < 0.0]
    if not taking:
        return None
    below = rows[taking[-1] + 1:]
    return dict(take=-sum(rows[k]["qlat"] for k in taking), arrives=rows[taking[0]]["q"],
                passes=below[0]["q"] if below else None,
                depths=[r["z"] - r["zb"] for r in below])


def section_shape(name):
    """The points (station, height above the thalweg) of a run's sections."""
    if name.startswith("falling_"):
        return mi.SHAPES[name.split("_")[1]][0]
    if name.startswith("irrigation_"):
        return mi.SHAPES["compound"][0]
    if name.startswith("settle_"):
        return mi.SETTLE
    return mi.DRY


def balance(name, case, blocks, reports):
    """The first river's lateral inflows by the results' water balance and
    by the rows and the reports, from the first block to the last (m3)."""
    pts = section_shape(name)
    times = sorted(blocks)
    s = [r for r in blocks[times[0]] if r["riv"] == 1]
    e = [r for r in blocks[times[-1]] if r["riv"] == 1]
    xt = [r["xt"] for r in s]
    control = [0.5 * (abs(xt[k] - xt[k - 1]) if k > 0 else 0.0) +
               0.5 * (abs(xt[k + 1] - xt[k]) if k + 1 < len(xt) else 0.0)
               for k in range(len(xt))]

    def storage(rows):
        return sum(mi.clip(pts, r["z"] - r["zb"])[0] * c for r, c in zip(rows, control))
    passed = (e[0]["vol"] - s[0]["vol"]) - (e[-1]["vol"] - s[-1]["vol"])
    weighting = ((1.0 - case["theta"]) * case["dt"] * 3600.0 *
                 ((e[0]["q"] - s[0]["q"]) - (e[-1]["q"] - s[-1]["q"])))
    by_results = storage(e) - storage(s) + weighting - passed
    by_rows = lateral_volume(case, times[-1]) + sum(v for *_, v in reports)
    return by_results, by_rows


def steady_block(blocks, t=6.0):
    out = f"\n{'':46s} at {t:g} h: xt, q, zb, z, top width, velocity"
    for r in blocks.get(t, []):
        out += (f"\n{'':46s}   {r['xt']:6g} m {r['q']:8.4g} m3/s zb {r['zb']:.4f} z {r['z']:.4f}"
                f" m width {r['topw']:.4g} m vel {r['vel']:.4g} m/s")
    return out


def settle_lines(blocks):
    times = sorted(blocks)
    s, e = blocks[times[0]], blocks[times[-1]]
    return (f"\n{'':46s} q at {times[0]:g} h: " + " ".join(f"{r['q']:g}" for r in s) +
            f"\n{'':46s} q at {times[-1]:g} h: " + " ".join(f"{r['q']:.4g}" for r in e) +
            f"\n{'':46s} higher at {times[-1]:g} h (cm): " +
            " ".join(f"{100.0 * (b['z'] - a['z']):.1f}" for a, b in zip(s, e)))


def measure(name, folder):
    """What a run shows: (the lines printed for it, its figures {end,
    reports, results: whether it wrote result blocks, above, pond, acc});
    None where it has not run (no error file)."""
    errors = read_errors(os.path.join(folder, "case_ERR.DAT"))
    if errors is None:
        return None
    end, reports = errors["end"], errors["reports"]
    case = read_case(os.path.join(folder, "case.dat"))
    blocks = trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    facts = dict(end=end, reports=reports, results=bool(blocks), above=None, pond=None,
                 acc=None)
    pad = f"\n{'':46s} "
    out = f"{name:46s} {end_words(end, case)}"
    if isinstance(end, dict):
        out += f": {end['why']}"
        if end["named"]:
            out += f"; the message names lateral {end['named'][0]}/{end['named'][1]}"
        out += f"; advice: {end['advice']}"
    for k, r, why, first, volume in reports:
        out += (f"{pad}lateral {k}/{r} {WHY_WORDS[why]}: short from {first:g} h, "
                f"{volume:.6g} m3 not taken")
    for r, xc, label, first, volume in errors["made"]:
        out += (f"{pad}river {r} made {volume:.6g} m3 from {first:g} h, first at cross section "
                f"{xc} ({label}: {slot_words(case, xc)})")
    for line in errors["other"]:
        out += f"{pad}error file also: {line[:150]}"
    if errors["empty"]:
        out += f"{pad}error file: nothing"
    if not blocks:
        return out + f"{pad}no result blocks", facts
    stop = end["t"] if isinstance(end, dict) else max(blocks)
    rise = rises(blocks, name)
    if rise:
        facts["above"], facts["pond"] = rise
        out += (f"{pad}above the withdrawals: at most {rise[0]:.2f} m deeper than at the start;"
                f" pond {rise[1]:.2f} m")
    if name.startswith("steady_"):
        return out + steady_block(blocks), facts
    if name.startswith("shares_"):
        first = blocks[min(blocks)]
        return out + (f"{pad}qlatf of the sections at " +
                      ", ".join(f"{r['xt']:g}" for r in first) + " m: " +
                      ", ".join(f"{r['qlat']:g}" for r in first) + " m3/s"), facts
    if not name.startswith(("falling_", "irrigation_", "mild_", "steep_", "settle_")):
        return out, facts
    acc = withdrawal_account(case, reports, stop)
    facts["acc"] = acc
    if acc:
        out += (f"{pad}asked {acc['asked']:.6g} m3, took {acc['took']:.6g} m3: "
                f"{100 * acc['took'] / acc['brings']:.1f} % of what the river brings, "
                f"{100 * acc['took'] / acc['could']:.1f} % of what it could take")
        if len(acc["each"]) > 1:
            for k, asked, took, hours in acc["each"]:
                out += (f"{pad}lateral {k}/1 asked {asked:.6g} m3, took {took:.6g} m3, "
                        f"{took / (hours * 3600.0):.3g} m3/s over its {hours:g} h")
        if acc["short"] > 0.0:
            out += (f"{pad}the inflow falls short of the asks by {acc['short']:.6g} m3, from "
                    f"{acc['short_from']:.4g} h")
            if acc["short"] > 0.01 * acc["asked"]:
                out += (f"; not taken {acc['not_taken']:.6g} m3, "
                        f"{100 * acc['not_taken'] / acc['short']:.1f} % of that")
    times = sorted(blocks)
    for t in ([8.0] if "_drought_" in name else []) + times[-1:]:
        p = passing(blocks[t]) if t in blocks else None
        if p:
            out += f"{pad}at {t:g} h: take {p['take']:.3g} of {p['arrives']:.3g} m3/s arriving"
            if p["passes"] is not None:
                out += (f", {p['passes']:.3g} m3/s pass below, depths {min(p['depths']):.2f} "
                        f"to {max(p['depths']):.2f} m")
    if end == "normal":
        by_results, by_rows = balance(name, case, blocks, reports)
        out += (f"{pad}balance: laterals {by_results:.8g} m3 by the results, "
                f"{by_rows:.8g} m3 by the rows and reports, {by_results - by_rows:.3g} m3 apart")
    if name.startswith("settle_"):
        out += settle_lines(blocks)
    return out, facts


# ---- the tables of several runs ----------------------------------------------


def missing(results, names):
    """The names of those runs that were not chosen or did not run (no
    error file, or no result block)."""
    return [n for n in names if results.get(n) is None or not results[n]["results"]]


def say_left_out(what, runs, names, gone):
    """The line that says a figure was left out, the runs it needs and
    which of them were not chosen or did not run."""
    print(f"left out: {what}: it needs {runs}, {len(names)} runs, and {len(gone)} of them were "
          f"not chosen or did not run (" + ", ".join(gone[:3]) + (", ..." if len(gone) > 3
                                                                   else "") + ")")


def cell(facts):
    """A run's cell in a table: the share of what it could take, or where
    it broke down."""
    end = facts["end"]
    if isinstance(end, dict):
        return end_words(end)
    acc = facts["acc"]
    if end != "normal" or not acc:
        return end
    return f"{100 * acc['took'] / acc['could']:.1f} %"


def family_summary(results, what, names, pattern):
    """The falling river's runs `names`: how many ran to their end, their
    shares, the deepest pond, the runs that broke down and their messages."""
    gone = missing(results, names)
    if gone:
        say_left_out(what, pattern, names, gone)
        return
    facts = [results[n] for n in names]
    normal = [f for f in facts if f["end"] == "normal"]
    broke = [(n, results[n]["end"]) for n in names if isinstance(results[n]["end"], dict)]
    shares = [100 * f["acc"]["took"] / f["acc"]["could"] for f in normal if f["acc"]]
    ponds = [f["pond"] for f in facts if f["pond"] is not None]
    out = f"{what}: {len(names)} runs, {len(normal)} ran to their end"
    if shares:
        out += f" (each pump taking {min(shares):.1f} to {max(shares):.1f} % of what it could)"
    out += f", {len(broke)} broke down; the deepest pond {max(ponds):.2f} m"
    print(out)
    for n, end in broke:
        named = f"lateral {end['named'][0]}/{end['named'][1]}" if end["named"] else "nothing"
        print(f"  broke down: {n} at {end['t']:g} h, xc {end['xc']}; names {named}; advice: "
              f"{end['advice']}")


def trapezoid_table(results):
    """The trapezoid's pump (trap15) at one section or spread, per pump,
    method and step: the share taken of what it could take, or where the
    run broke down."""
    columns = [(0.05, False), (0.05, True), (0.01, False), (0.01, True)]
    names = [mi.falling_name("trap15", m, p, spread, dt) for p in (8.0, 11.0, 15.0)
             for m in (2, 3, 4) for dt, spread in columns]
    gone = missing(results, names)
    if gone:
        say_left_out("the table of the trapezoid's pump",
                     "the falling_trap15_* runs but falling_*_tol0.001",
                     names, gone)
        return
    print("\nThe trapezoid (trap15), the pump at km 3.5 or spread over 2.5 to 4.5 km: the share "
          "of what it could take that the pump took, or where the run broke down (the start of "
          "the step, xc)\n")
    print("| pump (m3/s) | method | 0.05 h, one section | 0.05 h, spread | 0.01 h, one section "
          "| 0.01 h, spread |")
    print("|---|---|---|---|---|---|")
    for p in (8.0, 11.0, 15.0):
        for m in (2, 3, 4):
            cells = [cell(results[mi.falling_name("trap15", m, p, spread, dt)])
                     for dt, spread in columns]
            print(f"| {p:g} | {m} | " + " | ".join(cells) + " |")


def irrigation_table(results):
    """The irrigation season per method and step: how it ended with the
    canals as given and with both upper canals at km 3."""
    steps = (0.01, 0.02, 0.05, 0.1)
    names = [f"irrigation_m{m}_dt{mi.f(dt)}{k}" for m in (2, 3, 4) for dt in steps
             for k in ("", "_km3")]
    gone = missing(results, names)
    if gone:
        say_left_out("the irrigation season's table", "irrigation_*", names, gone)
        return
    print("\nThe irrigation season: how each run ended (\"end\": it ran to its end; else the "
          "start of the step that broke down, xc), the canals as given; then both upper canals "
          "at km 3 (_km3)\n")
    print("| method | " + " | ".join(f"{mi.f(dt)} h" for dt in steps) + " |")
    print("|---|" + "---|" * len(steps))
    for m in (2, 3, 4):
        cells = []
        for dt in steps:
            ends = [results[f"irrigation_m{m}_dt{mi.f(dt)}{k}"]["end"] for k in ("", "_km3")]
            cells.append("; ".join("end" if e == "normal" else end_words(e) for e in ends))
        print(f"| {m} | " + " | ".join(cells) + " |")


# The pumps of nearly the whole river: (river and step, the runs' names
# without their pump's place, the pumps).
WHOLE_RIVER = [("mild, 72 s", "mild_m4_dt72_pump{q}", ("9.5", "9.9", "9.95", "9.99")),
               ("mild, 18 s", "mild_m4_dt18_pump{q}", ("9.5", "9.9", "9.95", "9.99")),
               ("steep, 18 s, from 0 h", "steep_m3_dt18_pump{q}", ("9.999",)),
               ("steep, 18 s, from 1 h", "steep_m3_dt18_from1h_pump{q}", ("9.999",))]


def whole_river_table(results):
    """Pumps of nearly the whole river at one section and spread over 1 km:
    asked, not taken, and the most a section above stood deeper than at
    the start."""
    names = [f"{stem.format(q=q)}{where}" for _, stem, qs in WHOLE_RIVER for q in qs
             for where in ("at1250", "over1750-750")]
    gone = missing(results, names)
    if gone:
        say_left_out("the table of pumps of nearly the whole river",
                     "mild_m4_dt72_pump9.*, mild_m4_dt18_pump9.*, steep_m3_dt18_*pump9.999*",
                     names, gone)
        return
    print("\nPumps of nearly the whole river: what the pump asked (m3), what it did not take "
          "at one section (m3; \"none\" where it took all), the most a section above it stood "
          "deeper than at the start (m), and what it did not take spread over 1 km "
          "(LFL 1750 750)\n")
    print("| river, step | pump (m3/s) | asked (m3) | one section: not taken (m3) | one section: "
          "above, deeper than at the start (m) | spread over 1 km: not taken (m3) |")
    print("|---|---|---|---|---|---|")

    def not_taken(f):
        v = sum(r[-1] for r in f["reports"])
        return f"{v:,.0f}" if v > 0.0 else "none"
    for label, stem, qs in WHOLE_RIVER:
        for q in qs:
            one = results[f"{stem.format(q=q)}at1250"]
            spread = results[f"{stem.format(q=q)}over1750-750"]
            print(f"| {label} | {q} | {one['acc']['asked']:,.0f} | "
                  + (not_taken(one) if one["end"] == "normal" else end_words(one["end"]))
                  + f" | {one['above']:.2f} | "
                  + (not_taken(spread) if spread["end"] == "normal"
                     else end_words(spread["end"])) + " |")


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, list(runs) + ["family"], patterns=True)
    chosen = []
    for want in args.names or list(runs):
        if want == "family":
            chosen += [n for n in (mi.falling_name(*r) for r in mi.family27()) if n not in chosen]
        else:
            chosen += [n for n in runs if fnmatch.fnmatch(n, want) and n not in chosen]
    folders = [os.path.join(args.dir, name) for name in chosen]
    if not args.no_run:
        for name, folder in zip(chosen, folders):
            trials.write(os.path.join(folder, "case.dat"), "\n".join(runs[name]()) + "\n")
        trials.run_all(args.zephra, folders, args.j)
    results = {}
    for name, folder in zip(chosen, folders):
        measured = measure(name, folder)
        if measured is None:
            print(f"{name:46s} not run (no error file in {folder})")
            results[name] = None
            continue
        print(measured[0])
        results[name] = measured[1]
    print()
    family = [n for n in runs if re.fullmatch(r"falling_\w+?_m\d_p[\d.]+_(one|spread)_dt[\d.]+", n)]
    family_summary(results, "the falling river's family", family,
                   "the falling_* runs but falling_*_tol0.001")
    family_summary(results, "the family of 27", [mi.falling_name(*r) for r in mi.family27()],
                   "the runs the name family chooses")
    trapezoid_table(results)
    irrigation_table(results)
    whole_river_table(results)


if __name__ == "__main__":
    main()
