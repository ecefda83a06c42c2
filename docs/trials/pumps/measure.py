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
  end      "normal", or the time (h) of the step that broke down, the cross
           section (its number through the rivers) and why, in the words
           of the error file; with "names k/r" where the message names
           lateral inflow k of river r (the first it names), and its
           advice.
  rise     the most that any section above the withdrawals stood deeper
           than the deeper of its own depth and the river's first section's
           depth at the start (the profile file's first block), over every
           result block: a pond shows here (m).
  taken    (falling_* runs) what the pump took, its ask less the volume its
           report gives as not taken, over what it could take: the smaller
           of what it asks and the inflow, summed over the time it runs
           (to the end, or to the breakdown).
  reports  each withdrawal report: lateral, why ("less": the river held
           less water than it takes; "spread": the river brings more, and
           spreading it may help; "drained": the river brings more, and
           it drained the sections it is spread over), first time (h) and
           volume not taken (m3); and the water made, where a river made any.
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
  short    by how much the river falls short of the asks: the asks less
           the inflow where they are larger, summed (m3), and the time from
           which it falls short; where it is 1 % of the asks or more, the
           volume not taken (m3, the reports' sum) and its share of it
           ("11 % more than 8 - Q" is 111 %);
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
After the runs, for the runs of the falling river's family among them
(falling_<shape>_m<method>_p<pump>_<one|spread>_dt<step>, no variant):
how many ran to their end and how many broke down, the least and the most
share taken of those that ran to their end and how many of them show a
pond (a rise of 0.05 m or more) and how deep, and the deepest rise of all.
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


def read_errors(path):
    text = open(path).read()
    reports = []
    for m in re.finditer(r"the withdrawal of lateral inflow (\d+) of river (\d+) could not be met "
                         r"in full \(([^\n]*?)\); first time[^\n]*\n\s*" + NUMBER + r"\s*,\s*" +
                         NUMBER, text):
        why = ("less" if "held less" in m.group(3) else
               "spread" if "spreading" in m.group(3) else "drained")
        reports.append((int(m.group(1)), int(m.group(2)), why, float(m.group(4)),
                        float(m.group(5))))
    made = [(int(m.group(1)), float(m.group(2)), float(m.group(3))) for m in re.finditer(
        r"river (\d+) made water[^\n]*\n\s*" + NUMBER + r"\s*,\s*" + NUMBER, text)]
    end = "normal"
    m = re.search(r"ERROR in: unsteady_flow: (the solution diverged|the flow system could not be "
                  r"solved)([^\n]*?), tt, xc =\n\s*" + NUMBER + r"\s*,\s*" + NUMBER, text)
    if m:
        words = m.group(2)
        why = re.search(r"\(([^)]*)\)", words)
        end = f"{float(m.group(3)):g} h at {int(float(m.group(4)))}: {why.group(1) if why else ''}"
        named = re.search(r"lateral inflow (\d+) of river (\d+)", words)
        if named:
            end += f"; names {named.group(1)}/{named.group(2)}"
        advice = words.split("; ")[-1]
        end += f"; {advice}"
    elif "TERMINATING" in text:
        end = "fatal: " + text.strip().splitlines()[-2][:120]
    return end, reports, made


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


def deepest_rise(blocks, name):
    starts, rising = withdrawal_start(name)
    times = sorted(blocks)
    first = {(r["riv"], r["xc"]): r["z"] - r["zb"] for r in blocks[times[0]]}
    head = {}
    for r in blocks[times[0]]:
        head.setdefault(r["riv"], r["z"] - r["zb"])
    rise = 0.0
    for t in times:
        for r in blocks[t]:
            x = starts.get(r["riv"])
            if x is None:
                # A river without withdrawals: above them where it feeds one.
                if not (name.startswith("network_") and "river3" in name):
                    continue
            elif (r["xt"] >= x) if rising else (r["xt"] <= x):
                continue
            ref = max(first[(r["riv"], r["xc"])], head[r["riv"]])
            rise = max(rise, r["z"] - r["zb"] - ref)
    return rise


def share_taken(name, reports, stop):
    """What a falling river's pump took over what it could take."""
    m = re.match(r"falling_\w+?_m\d_p([\d.]+)_", name)
    if not m:
        return None
    ask, on = float(m.group(1)), 360.0
    if stop <= on:
        return None
    n = 4000
    h = (stop - on) / n
    could = sum(min(ask, mi.season_inflow(on + (k + 0.5) * h)) for k in range(n)) * h * 3600.0
    not_taken = sum(v for *_, v in reports)
    return (ask * (stop - on) * 3600.0 - not_taken) / could


# ---- what the rows of a run ask and bring ------------------------------------


def read_case(path):
    """What a measure needs of a case.dat: theta, the step and the end (h),
    and per river its U02 rows and its laterals' LFD rows [(t, q), ...]."""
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
                case["rivers"].append(dict(inflow=[], laterals=[]))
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
    end, reports, made = read_errors(os.path.join(folder, "case_ERR.DAT"))
    blocks = trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    stop = float(end.split(" h ")[0]) if end != "normal" and " h at " in end else max(blocks)
    rise = deepest_rise(blocks, name) if blocks else float("nan")
    share = share_taken(name, reports, stop)
    out = f"{name:46s} {end}\n{'':46s} rise {rise:.2f} m"
    if share is not None:
        out += f", taken {100 * share:.1f} %"
    for k, r, why, first, volume in reports:
        out += f"\n{'':46s} lateral {k}/{r} {why}, from {first:g} h, {volume:.6g} m3 not taken"
    for r, first, volume in made:
        out += f"\n{'':46s} river {r} made {volume:.6g} m3 from {first:g} h"
    if name.startswith("steady_"):
        return out + steady_block(blocks)
    if name.startswith("shares_"):
        first = blocks[min(blocks)]
        return out + (f"\n{'':46s} qlatf of the sections at " +
                      ", ".join(f"{r['xt']:g}" for r in first) + " m: " +
                      ", ".join(f"{r['qlat']:g}" for r in first) + " m3/s")
    if not name.startswith(("falling_", "irrigation_", "mild_", "steep_", "settle_")):
        return out
    case = read_case(os.path.join(folder, "case.dat"))
    acc = withdrawal_account(case, reports, stop)
    if acc:
        out += (f"\n{'':46s} asked {acc['asked']:.6g} m3, took {acc['took']:.6g} m3: "
                f"{100 * acc['took'] / acc['brings']:.1f} % of what the river brings, "
                f"{100 * acc['took'] / acc['could']:.1f} % of what it could take")
        if len(acc["each"]) > 1:
            for k, asked, took, hours in acc["each"]:
                out += (f"\n{'':46s} lateral {k}/1 asked {asked:.6g} m3, took {took:.6g} m3, "
                        f"{took / (hours * 3600.0):.3g} m3/s over its {hours:g} h")
        if acc["short"] > 0.0:
            out += f"\n{'':46s} short {acc['short']:.6g} m3 from {acc['short_from']:.4g} h"
            if acc["short"] > 0.01 * acc["asked"]:
                out += (f"; not taken {acc['not_taken']:.6g} m3, "
                        f"{100 * acc['not_taken'] / acc['short']:.1f} % of it")
    times = sorted(blocks)
    for t in ([8.0] if "_drought_" in name else []) + times[-1:]:
        p = passing(blocks[t])
        if p:
            out += (f"\n{'':46s} at {t:g} h: take {p['take']:.3g} of {p['arrives']:.3g} m3/s "
                    f"arriving")
            if p["passes"] is not None:
                out += (f", {p['passes']:.3g} m3/s pass below, depths {min(p['depths']):.2f} "
                        f"to {max(p['depths']):.2f} m")
    if end == "normal":
        by_results, by_rows = balance(name, case, blocks, reports)
        out += (f"\n{'':46s} balance: laterals {by_results:.8g} m3 by the results, "
                f"{by_rows:.8g} m3 by the rows and reports, {by_results - by_rows:.3g} m3 apart")
    if name.startswith("settle_"):
        out += settle_lines(blocks)
    return out


def summary(results):
    """The falling_* runs: how many ended normally, their shares taken, how
    many broke down, the deepest rise."""
    ran = [(n, o) for n, o in results
           if re.fullmatch(r"falling_\w+?_m\d_p[\d.]+_(one|spread)_dt[\d.]+", n)]
    if not ran:
        return None
    normal = [o for _, o in ran if o.split("\n")[0].split()[1] == "normal"]
    shares = [float(o.split("taken ")[1].split(" %")[0]) for o in normal if "taken " in o]
    rises = [float(o.split("rise ")[1].split(" m")[0]) for _, o in ran]
    ponds = [float(o.split("rise ")[1].split(" m")[0]) for o in normal]
    ponds = [r for r in ponds if r >= 0.05]
    out = f"the falling river's family: {len(ran)} runs, {len(normal)} ran to their end"
    if shares:
        out += f" (taken {min(shares):.1f} to {max(shares):.1f} %"
        if ponds:
            out += f"; {len(ponds)} with a pond of {min(ponds):.2f} to {max(ponds):.2f} m"
        out += ")"
    return out + f", {len(ran) - len(normal)} broke down; the deepest rise {max(rises):.2f} m"


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, list(runs) + ["family"], patterns=True)
    chosen = []
    for want in args.names or list(runs):
        if want == "family":
            chosen += [mi.falling_name(*r) for r in mi.family27()]
        else:
            chosen += [n for n in runs if fnmatch.fnmatch(n, want)]
    folders = [os.path.join(args.dir, name) for name in chosen]
    if not args.no_run:
        for name, folder in zip(chosen, folders):
            trials.write(os.path.join(folder, "case.dat"), "\n".join(runs[name]()) + "\n")
        trials.run_all(args.zephra, folders, args.j)
    results = []
    for name, folder in zip(chosen, folders):
        results.append((name, measure(name, folder)))
        print(results[-1][1])
    total = summary(results)
    if total:
        print(total)


if __name__ == "__main__":
    main()
