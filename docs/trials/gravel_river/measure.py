#!/usr/bin/env python3
"""Runs the gravel-river trial of docs/input.md section 15.7 and reads the
figures of sections 10.1, 15.1 and 15.7 from the result files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes every run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at a
time, and its time is kept in DIR/<name>/seconds.txt.  With --no-run the
result files already in DIR are read.  NAMEs (or patterns, such as
'days4_*') choose some of the runs; a figure that needs a run not chosen
is left out, and a line starting 'left out: ' says which and what it
needs.

What is measured, from the result files of each run:
  rise     the largest rise of a section's mean channel bed (zba of
           case_OUT_Profile.DAT) from one result block to the block 24 h
           later, over the blocks of the first 30 days (to 720 h), with the
           section and the block at which it ended; 0 when no section's bed
           rose.  With 24 h steps there is no block at 24 h (nothing
           periodic is written at the end of the first step), so the first
           day is not measured there.
  later    the same over the blocks after the first 30 days.
  dam      the thalweg (zb) of the first section in the last block less that
           in the first block (and in the block of 2160 h, three months).
           zb is the lowest point of the bed that the step's flow was
           solved on, which is the bed one step before the block's time.
  load     the load out: the load passed in all (ssed(01_00) of
           case_OUT_SedimentLoad.DAT) at the last section in the last block.
  step     (runs of the first four days, a block at every step) the largest
           change of a section's thalweg zb, and of its mean bed zba, from a
           block to the next one a step later; and the fall of the dam's
           bed in the first step, which writes no block: zb of the block two
           steps after the start (the bed that step's flow was solved on)
           less that at the start.
  status   the exit status; seconds, the run's wall time; under the row,
           each kind of report of the error file, how many times it
           stands there and the line after its first (the time or the
           section it gives); for the reports that name a section, how
           many name each.

The second table sets each run against the run of 1 h steps and one
sub-step of its river (the same name with step1, or step1_sub1):
  load     the run's load out over that run's, less 1 (%).
  dam      the run's change of the dam's thalweg in its time less that
           run's (m).
  thick    the step times the fastest move of zb in a step of the 1 h run
           of the first four days of the river (days4_..._step1, the
           figure of the last column above), over the active layer: how
           far the bed moves in a step, in active-layer thicknesses.
  above    the largest rise of zba in a day in the first 30 days at the
           sections above the last one (m), with the section and the end
           of the day.
  swinging how many sections' zba rose by more than 0.1 m in a day (from a
           block to the block 24 h later) in the first 30 days, and after
           them; and how many sections the river has.

The third table (runs days4_<equation>_step1 and days4_sandy_<equation>_step1:
the first four days with a block every hour under another transport
equation, on the trial's bed and on a sandier one) rebuilds every value of
the capacity file of 1 t/day or more by hand, from the formulas of
docs/input.md 15.1: the flow of the profile file's block (Q, fslope,
topw, hydrad, vel), the bed's sizes (D50, D65, D90, the geometric mean,
the sand fraction, the spread) from the top layer of the bed-fraction
file's block before, the step's start, and each class's fraction of the
same block, with SE1 at its defaults:
  held     the values more than 0.3 % below the hand value, where the
           routing held a class's erosion (docs/input.md 15.5): how many,
           their classes (1: the finest), sections and blocks (the block's
           time, or how many blocks from the first to the last), and the
           largest hand value over the file's.
  before   of the others, the largest difference over the file's value
           (%), and how many lie within 0.1 %.
  same     of the others, the largest difference with the bed's sizes of
           the same block in place of the block before (%).
  largest  the largest capacity of a section, all classes (t/day).

Then, one line each:
  outlet   the stage of the outlet's D03 row at 300 m3/s and its depth over
           the outlet's bed (100 m); the banks' slope (2:1 and 1:1) in
           degrees.
  blocks   the first result block after the start of the runs of a year
           (results every 24 h), by step.
  clear water  the values of sumtin (all classes) in the mass-balance files
           of the runs: what entered at the dam.
  layer 6  YST item 6 of the runs against the thickest BTT layer over the
           active layer, which it must reach to keep that layer whole.
  cut      (maxlayer10, YST item 6 at its default 10) layer 2 of
           case_OUT_BedLayer.DAT at the first block after the start of
           days4_maxlayer10_step1 (2 h), the thickest of any section, and
           what the rule keeps, (item 6 - item 5/2) times the active layer;
           layer 2 at the dam in the block of 2160 h of maxlayer10_step1;
           the dam's thalweg to 2160 h, after it, and in the year.
  falling  the change of the dam's thalweg in the last 30 days of the year
           (from the block of 8040 h), for the 1 h run and maxlayer10.
  outlet's water surface  (step24_sub24) the first block in which the last
           section's mean bed zba lies above the outlet's water surface at
           300 m3/s (the D03 stage), and the first time the error file
           reports the outlet's water surface below the thalweg, with the
           number of such reports.
  checks   (check10) how often the banks were checked, in hours.
  time     the wall time of all the runs that were run, and -j.
"""
import math
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402

Q = make_inputs.Q


def rows(path):
    """The value lines of a result file, split."""
    with open(path) as f:
        for line in f:
            if line.startswith(" ") and not line.startswith(" t,"):
                yield line.split()


def blocks(path):
    """Result blocks of the profile file: {t: {section: (zb, zba)}}.  The
    end time's block stands twice in the file; the second is kept."""
    out = {}
    for v in rows(path):
        out.setdefault(float(v[0]), {})[int(v[3])] = (float(v[7]), float(v[9]))
    return out


def bed_layers(path):
    """The bed-layer file: {t: {section: [thickness of layer 1, 2, ...]}}."""
    out = {}
    for v in rows(path):
        out.setdefault(float(v[0]), {})[int(v[2])] = [float(x) for x in v[4:]]
    return out


def load_out(path):
    """Load passed by the last section at the last time (t)."""
    last_t, rows_ = None, {}
    for v in rows(path):
        t = float(v[0])
        if last_t is None or t >= last_t:
            last_t = t
            rows_[(t, int(v[2]))] = float(v[4])
    return rows_[(last_t, max(xc for (t, xc) in rows_ if t == last_t))]


def rise(b, first=0.0, last=720.0, sections=None):
    """Largest rise of a section's zba in 24 h over the blocks after `first`
    up to `last` (h), and the section and block time at which it ended;
    `sections` limits the sections looked at."""
    best = (0.0, None, None)
    for t in sorted(b):
        if t <= first or t > last + 1e-6 or t - 24.0 not in b:
            continue
        for xc, (_, zba) in b[t].items():
            if sections is not None and xc not in sections:
                continue
            d = zba - b[t - 24.0][xc][1]
            if d > best[0]:
                best = (d, xc, t)
    return best


def step_moves(b, step):
    """Largest change of zb and of zba of a section between blocks one step
    apart."""
    dzb = dzba = 0.0
    ts = sorted(b)
    for t0, t1 in zip(ts, ts[1:]):
        if abs(t1 - t0 - step) > 1e-6:
            continue
        for xc in b[t1]:
            dzb = max(dzb, abs(b[t1][xc][0] - b[t0][xc][0]))
            dzba = max(dzba, abs(b[t1][xc][1] - b[t0][xc][1]))
    return dzb, dzba


def run(zephra, folder):
    """Runs the folder's case, keeping its time in seconds.txt."""
    start = time.monotonic()
    status = trials.run(zephra, folder)
    with open(os.path.join(folder, "seconds.txt"), "w") as f:
        f.write(f"{time.monotonic() - start:.1f}\n")
    return status


def reports(folder):
    """The kinds of report of the error file, in order of their first
    appearance: {message: [the line after each report]} (that line holds
    the time or the section the report gives)."""
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return {"(no error file)": []}
    out = {}
    with open(path) as f:
        lines = [line.rstrip() for line in f]
    for i, line in enumerate(lines):
        if line.startswith("ERROR in:"):
            out.setdefault(line, []).append(lines[i + 1] if i + 1 < len(lines) else "")
    return out


def rating_stage(case_path, q):
    """The stage of the D03 row of discharge q in an input file."""
    with open(case_path) as f:
        for line in f:
            v = line.split()
            if v and v[0] == "D03" and abs(float(v[1]) - q) < 1e-9:
                return float(v[2])
    return None


def yst(case_path):
    """The items of the YST record of an input file."""
    with open(case_path) as f:
        for line in f:
            v = line.split()
            if v and v[0] == "YST":
                return [float(x) for x in v[1:]]
    return None


def river(name):
    """The river of a run: its name up to the step ('' for the trial's
    own river), without days4_."""
    base = name[len("days4_"):] if name.startswith("days4_") else name
    return base[:base.index("step")]


def one_hour_run(prefix, names):
    """The run of 1 h steps and one sub-step among the runs whose names
    begin with prefix and then give the step, if any."""
    for cand in (prefix + "step1", prefix + "step1_sub1"):
        if cand in names:
            return cand
    return None


def measure(name, p, folder):
    """What the tables print of one run, or None without results."""
    prof = os.path.join(folder, "case_OUT_Profile.DAT")
    if not all(os.path.exists(os.path.join(folder, f)) for f in (
            "case_OUT_Profile.DAT", "case_OUT_SedimentLoad.DAT")):
        return None
    b = blocks(prof)
    ts = sorted(b)
    last_xc = max(b[ts[0]])
    m = dict(b=b, ts=ts, step=float(p.get("step", 1.0)), last_xc=last_xc)
    m["rise"] = rise(b)
    m["later"] = rise(b, 720.0, ts[-1])[0]
    m["above"] = rise(b, sections=set(range(1, last_xc)))
    m["swinging"] = tuple(sum(rise(b, first, last, {xc})[0] > 0.1 for xc in b[ts[0]])
                          for first, last in ((0.0, 720.0), (720.0, ts[-1])))
    m["dam"] = b[ts[-1]][1][0] - b[ts[0]][1][0]
    m["dam_2160"] = (b[2160.0][1][0] - b[ts[0]][1][0]
                     if 2160.0 in b and ts[-1] > 2160.0 else None)
    m["load"] = load_out(os.path.join(folder, "case_OUT_SedimentLoad.DAT"))
    m["moves"] = step_moves(b, m["step"]) if p.get("hours", 8760.0) < 8760.0 else None
    m["first_step"] = (b[0.0][1][0] - b[2.0 * m["step"]][1][0]
                       if m["moves"] and 2.0 * m["step"] in b else None)
    seconds = os.path.join(folder, "seconds.txt")
    m["seconds"] = open(seconds).read().strip() if os.path.exists(seconds) else ""
    m["reports"] = reports(folder)
    return m

# ---- capacities by hand (docs/input.md 15.1) --------------------------------
GAMMA, G = 9810.0, 9.81          # N/m3 and m/s2, as the program takes them (SI)
SG = 2.65                        # YSP item 5
SAND = 2.0                       # mm, the sand/gravel limit (YSP item 3)
CONC_MAX = 0.15                  # the largest concentration (YSP item 4)
# SE1 items 1 and 2 at their defaults, and W_m of the mixtures
FAMILIES = {"WILCOCK": (0.021, 0.33, 14.0), "GAEUMAN": (0.03, 0.3, 14.0),
            "PARKER": (0.0386, 0.905, 11.933)}


def per_class(path, first):
    """{t: {section: [value of each class]}} of a file whose rows give the
    section in column 3 and the classes from column `first` + 1 on: the
    bed-fraction file's top layer (first 4), the capacity file (first 5)."""
    n = len(make_inputs.CLASSES)
    out = {}
    for v in rows(path):
        out.setdefault(float(v[0]), {})[int(v[2])] = [float(x) for x in v[first:first + n]]
    return out


def flow(path):
    """{t: {section: (Q, S, B, R, V)}} of the profile file."""
    out = {}
    for v in rows(path):
        out.setdefault(float(v[0]), {})[int(v[3])] = tuple(
            abs(float(v[k])) for k in (5, 10, 11, 12, 13))
    return out


def bed_sizes(fr):
    """What the equations read of a bed surface: D50, D65, D90, Dg (m), the
    sand fraction and the spread."""
    classes = make_inputs.CLASSES
    d = [math.sqrt(lo * hi) for lo, hi in classes]
    total = sum(fr)
    p = [f / total for f in fr]

    def finer(share):
        c = 0.0
        for f, (lo, hi) in zip(p, classes):
            c += f
            if c >= share:
                w = min(1.0, max(0.0, (c - share) / f)) if f > 0.0 else 1.0
                return math.exp(w * math.log(lo) + (1.0 - w) * math.log(hi))
        return classes[-1][1]
    dg = min(d[-1], max(d[0], math.exp(sum(f * math.log(x) for f, x in zip(fr, d)))))
    sigma = max(0.5, sum(f * math.log2(x / dg) ** 2 for f, x in zip(fr, d)))
    return dict(D50=finer(0.5) / 1000, D65=finer(0.65) / 1000, D90=finer(0.9) / 1000,
                Dg=dg / 1000, Fs=sum(f for f, x in zip(fr, d) if x <= SAND), sigma=sigma)


def grain_shear(ks, R, V, S):
    """The grain shear of the log law: R' from 0.9 R, passes of
    R' = min(R, 0.7 V^2/(g S (2.5 ln(12.27 R'/ks))^2) + 0.3 R') until one moves
    it by less than 1e-4 R."""
    rp = 0.9 * R
    for _ in range(60):
        nxt = min(R, 0.7 * V * V / (G * S * (2.5 * math.log(12.27 * rp / ks)) ** 2) + 0.3 * rp)
        change, rp = abs(rp - nxt) / R, nxt
        if change < 1e-4:
            break
    return GAMMA * S * rp


def w_wilcock(phi):
    if phi > 1.35:
        return 14.0 * (1.0 - 0.894 / math.sqrt(phi)) ** 4.5
    return 0.002 * phi ** 7.5 if phi > 0.01 else 0.0


def w_parker(phi, factor):
    if phi > 1.59:
        g = (1.0 - 0.853 / phi) ** 4.5
    elif phi > 1.0:
        g = 0.00018268 * math.exp(14.2 * (phi - 1.0) - 9.28 * (phi - 1.0) ** 2)
    else:
        g = 0.00018268 * phi ** 14.2 if phi > 0.01 else 0.0
    return factor * g


def hand_loads(key, fl, bed, weights):
    """The capacity file's values (t/day) of one section by hand: the rate of
    each class from the flow fl = (Q, S, B, R, V) and the bed's fractions
    `bed` (its sizes; the capacity of the mixture, their sum weighted by
    them, held at 0.99 times the largest concentration), times its fraction
    in `weights`."""
    sizes = bed_sizes(bed)
    q, S, B, R, V = fl
    family = next(f for f in FAMILIES if key.startswith(f))
    c1, c2, w_m = FAMILIES[family]
    suffix = key[len(family):]
    total_shear = suffix == "T"
    ks = 2.0 * (sizes["D90"] if family == "PARKER" else sizes["D65"])
    tau = GAMMA * R * S if total_shear else grain_shear(ks, R, V, S)
    ustar3 = (G * tau / GAMMA) ** 1.5
    sub = SG - 1.0
    if family == "WILCOCK":
        t_rm = c1 + 0.015 * math.exp(-20.0 * sizes["Fs"])
    elif family == "GAEUMAN":
        t_rm = c1 + 0.022 / (1.0 + math.exp(7.1 * (sizes["sigma"] - 1.66)))
    fine = (sizes["D50"] if family == "PARKER" else sizes["Dg"]) < SAND / 1000.0
    caps = []
    for lo, hi in make_inputs.CLASSES:
        d = math.sqrt(lo * hi) / 1000.0
        theta = tau / (GAMMA * sub * d)
        if family == "PARKER":
            w = w_parker(theta / (c1 * (d / sizes["D50"]) ** -c2),
                         11.93 if suffix in ("", "T") else 11.933)
        else:
            off, div = (1.5, 1.0) if family == "WILCOCK" else (1.9, 3.0)
            b = (1.0 - c2) / (1.0 + math.exp(off - d / (div * sizes["Dg"])))
            w = w_wilcock(theta / (t_rm * (d / sizes["Dg"]) ** (b - 1.0)))
        if suffix not in ("", "T"):
            e = 0.05 * V * V * (GAMMA * R * S / tau) ** 1.5 / (sub * G * d)
            combined = w * max(1.0, e / w_m)
            sand = d < SAND / 1000.0
            w = {"1": e if fine else w,
                 "2": e if sand or fine else w,
                 "3": (e if fine else combined) if sand else w,
                 "4": e if sand else w,
                 "C": combined}[suffix]
        caps.append(w * ustar3 / (sub * G) * B / q)
    over = sum(f * c for f, c in zip(bed, caps)) / (0.99 * CONC_MAX)
    if over > 1.0:
        caps = [c / over for c in caps]
    return [f * c * q * SG * 86400.0 for f, c in zip(weights, caps)]


def capacity_check(folder, key):
    """The capacity file of a run with a block at every step against the
    hand values, over its values of at least 1 t/day: how many; those more
    than 0.3 % below the hand value (held by the routing, 15.5), their
    classes and sections and the largest hand value over the file's; of
    the others, the largest difference over the file's value (%) with the
    bed's sizes of the block before (the step's start), how many lie within
    0.1 %, and the largest with the sizes of the same block; and the
    largest of the sections' capacities (t/day)."""
    fr = per_class(os.path.join(folder, "case_OUT_BedFraction.DAT"), 4)
    cap = per_class(os.path.join(folder, "case_OUT_SedimentCapacity.DAT"), 5)
    fl = flow(os.path.join(folder, "case_OUT_Profile.DAT"))
    out = dict(count=0, held=0, held_classes=set(), held_at=set(), held_when=set(),
               held_ratio=0.0, before=0.0, within=0, same=0.0)
    for t in sorted(cap):
        if t - 1.0 not in fr:
            continue
        for xc, values in cap[t].items():
            before = hand_loads(key, fl[t][xc], fr[t - 1.0][xc], fr[t][xc])
            same = hand_loads(key, fl[t][xc], fr[t][xc], fr[t][xc])
            for i, (v, h0, h1) in enumerate(zip(values, before, same)):
                if v < 1.0:
                    continue
                out["count"] += 1
                if h0 > 1.003 * v:
                    out["held"] += 1
                    out["held_classes"].add(i + 1)
                    out["held_at"].add(xc)
                    out["held_when"].add(t)
                    out["held_ratio"] = max(out["held_ratio"], h0 / v)
                    continue
                out["before"] = max(out["before"], 100.0 * abs(h0 - v) / v)
                out["within"] += abs(h0 - v) <= 0.001 * v
                out["same"] = max(out["same"], 100.0 * abs(h1 - v) / v)
    out["largest"] = max(sum(v) for t in cap for v in cap[t].values())
    return out


def run_table(names, all_runs, ms, status):
    """The first table: each run's own figures, and the reports of its
    error file under its row."""
    print("| run | step (h) | sub-steps | largest rise of zba in a day, first 30 days (m)"
          " [section, end of the day (h)] | after day 30 (m) | change of the dam's thalweg"
          " (m) [at 2160 h] | load out (t) | largest move of zb, zba from a block to the next"
          " a step later (m); the dam's fall in the first step (m) | exit status | seconds |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name in names:
        p, m = all_runs[name], ms[name]
        if m is None:
            print(f"| {name} | no results | | | | | | | {status.get(name, '')} | |")
            continue
        r, r_xc, r_t = m["rise"]
        dam = f"{m['dam']:+.2f}"
        dam += (f" [{m['dam_2160']:+.2f}]" if m["dam_2160"] is not None
                else f" (to {m['ts'][-1]:g} h)")
        moves = ""
        if m["moves"]:
            moves = "%.3f, %.3f" % m["moves"]
            if m["first_step"] is not None:
                moves += "; first step %.3f" % m["first_step"]
        where = f" [{r_xc}, {r_t:g}]" if r_xc is not None else ""
        print(f"| {name} | {m['step']:g} | {p.get('sub', 1)} | {r:.3f}{where} | {m['later']:.3f} "
              f"| {dam} | {m['load']:,.0f} | {moves} | {status.get(name, '')} | {m['seconds']} |")
        for w, after in m["reports"].items():
            named = ""
            if w.rstrip(": ").endswith("erosion thickness"):
                # the reports name a section: how many name each
                xcs = [int(float(v.split()[0])) for v in after]
                named = "; by section " + ", ".join(f"{xc}: {xcs.count(xc)}"
                                                    for xc in sorted(set(xcs)))
            first = after[0].strip() if after else ""
            print(f"|   {name}: {w} [{len(after)} times; the first: {first}{named}] |")


def against_table(names, all_runs, ms):
    """The second table: each run against the 1 h run of its river."""
    print("| run | against the 1 h run | load out against it (%) | dam's thalweg less its (m)"
          " | step times the fastest move of zb in a step of the 1 h run of the first four"
          " days, over the active layer | largest rise of zba in a day, first 30 days, at the"
          " sections above the last (m) [section, end of the day (h)] | sections whose zba rose"
          " by more than 0.1 m in a day: first 30 days, after | sections |")
    print("|---|---|---|---|---|---|---|---|")
    missing = {}
    for name in names:
        p, m = all_runs[name], ms[name]
        if m is None:
            continue
        ref = one_hour_run(("days4_" if name.startswith("days4_") else "") + river(name),
                           all_runs)
        load = dam = ""
        if ref and ref != name:
            if ms.get(ref):
                load = f"{100.0 * (m['load'] / ms[ref]['load'] - 1.0):+.3f}"
                dam = f"{m['dam'] - ms[ref]['dam']:+.3f}"
            else:
                missing.setdefault(("the load out and the dam's thalweg against the 1 h run",
                                    ref), []).append(name)
        thick = ""
        days4 = one_hour_run("days4_" + river(name), all_runs)
        if days4 and ms.get(days4) and ms[days4]["moves"]:
            fastest = ms[days4]["moves"][0] / ms[days4]["step"]
            thick = f"{m['step'] * fastest / p.get('active', make_inputs.ACTIVE):.2f}"
        elif days4:
            missing.setdefault(("the step times the fastest move of zb, over the active layer",
                                days4), []).append(name)
        r, r_xc, r_t = m["above"]
        where = f" [{r_xc}, {r_t:g}]" if r_xc is not None else ""
        print(f"| {name} | {ref or ''} | {load} | {dam} | {thick} | {r:.3f}{where} "
              f"| {m['swinging'][0]}, {m['swinging'][1]} | {m['last_xc']} |")
    for (what, ref), who in missing.items():
        print(f"left out: {what}, of {', '.join(who)} (needs {ref})")


def capacity_table(names, all_runs, ms, folder):
    """The third table: the capacity files of the runs under other
    equations against the hand values."""
    checked = [n for n in names if ms[n] and "equation" in all_runs[n]]
    if not checked:
        print("left out: the capacities by hand (needs runs days4_<equation>_step1 or "
              "days4_sandy_<equation>_step1)")
        return
    print("| run | equation | values of 1 t/day or more | more than 0.3 % below the hand"
          " value, held by the routing: how many, [classes; sections; blocks (h)], the largest"
          " hand value over the file's | largest difference of the others, bed sizes of the"
          " block before (%) | of them within 0.1 % | largest difference of the others, sizes"
          " of the same block (%) | largest capacity of a section (t/day) |")
    print("|---|---|---|---|---|---|---|---|")
    for name in checked:
        key = all_runs[name]["equation"]
        c = capacity_check(os.path.join(folder, name), key)
        held = f"{c['held']:,}"
        if c["held"]:
            blocks_ = sorted(c["held_when"])
            when = (f"{blocks_[0]:g}" if len(blocks_) == 1 else
                    f"{len(blocks_)} blocks from {blocks_[0]:g} to {blocks_[-1]:g}")
            held += (f" [{', '.join(str(x) for x in sorted(c['held_classes']))}; "
                     f"{', '.join(str(x) for x in sorted(c['held_at']))}; {when}], "
                     f"{c['held_ratio']:.2f}")
        print(f"| {name} | {key} | {c['count']:,} | {held} | {c['before']:.3f} "
              f"| {c['within']:,} | {c['same']:.2f} | {c['largest']:,.0f} |")
    print()


def river_lines(names, all_runs, ms, folder):
    """The outlet's rating, the banks' slopes and YST item 6 of the runs."""
    some = next((n for n in names if ms[n]), None)
    if not some:
        print("left out: outlet and layer 6 (need a run with results)")
        return
    stage = rating_stage(os.path.join(folder, some, "case.dat"), Q)
    print(f"outlet: the D03 row of {Q:g} m3/s stands at {stage:.3f} m, "
          f"{stage - make_inputs.Z_OUTLET:.3f} m over the outlet's bed; banks of 2:1 rise at "
          f"{math.degrees(math.atan(0.5)):.1f} degrees, of 1:1 at "
          f"{math.degrees(math.atan(1.0)):.0f} degrees")
    for active in sorted({all_runs[n].get("active", make_inputs.ACTIVE) for n in names
                          if ms[n]}, reverse=True):
        items = sorted({yst(os.path.join(folder, n, "case.dat"))[5] for n in names
                        if ms[n] and all_runs[n].get("active", make_inputs.ACTIVE) == active})
        sub = make_inputs.SUBSTRATE
        print(f"layer 6: under a {active:g} m active layer the {sub:g} m layer is "
              f"{sub / active:.2f} active layers thick; YST item 6 of the runs: "
              f"{', '.join(f'{v:g}' for v in items)}")
    # the first result block after the start, by step, of the runs with
    # results every 24 h: the end of the first step writes none
    first = {}
    for n in names:
        if ms[n] and "hours" not in all_runs[n] and len(ms[n]["ts"]) > 1:
            first.setdefault(ms[n]["step"], set()).add(ms[n]["ts"][1])
    if first:
        print("blocks: the first result block after the start, results every 24 h: " +
              "; ".join(f"{step:g} h steps at {', '.join(f'{t:g}' for t in sorted(first[step]))}"
                        " h" for step in sorted(first, reverse=True)))
    else:
        print("left out: blocks, the first result block after the start (needs a run of a "
              "year, such as step24_sub1)")
    # clear water: what entered at the dam, all classes, in every block
    sumtin = {float(v[3]) for n in names if ms[n]
              for v in rows(os.path.join(folder, n, "case_OUT_MassBalance.DAT"))}
    print(f"clear water: sumtin of the mass-balance files, every block of every run: "
          f"{', '.join(f'{v:g}' for v in sorted(sumtin))} m3")


def cut_lines(ms, folder):
    """What YST item 6 at its default does to the 4 m layer, and how the
    dam's thalweg falls."""
    short, year = ms.get("days4_maxlayer10_step1"), ms.get("maxlayer10_step1")
    if short:
        run_folder = os.path.join(folder, "days4_maxlayer10_step1")
        layers = bed_layers(os.path.join(run_folder, "case_OUT_BedLayer.DAT"))
        t1 = sorted(layers)[1]
        thickest = max(v[1] for v in layers[t1].values())
        item = yst(os.path.join(run_folder, "case.dat"))
        kept = (item[5] - item[4] / 2.0) * make_inputs.ACTIVE
        print(f"cut: with YST item 6 = {item[5]:g}, layer 2 in the block of {t1:g} h is at most "
              f"{thickest:.3f} m (the bed-layer file's four digits); the rule keeps "
              f"({item[5]:g} - {item[4]:g}/2) x {make_inputs.ACTIVE:g} m = {kept:.4f} m")
    else:
        print("left out: cut, layer 2 after the first step (needs days4_maxlayer10_step1)")
    if year and 2160.0 in year["b"]:
        layers = bed_layers(os.path.join(folder, "maxlayer10_step1", "case_OUT_BedLayer.DAT"))
        b = year["b"]
        after = b[year["ts"][-1]][1][0] - b[2160.0][1][0]
        print(f"cut: maxlayer10_step1: layer 2 at the dam in the block of 2160 h "
              f"{layers[2160.0][1][1]:.4f} m; the dam's thalweg {year['dam_2160']:+.2f} m to "
              f"2160 h, {after:+.2f} m after it, {year['dam']:+.2f} m in the year")
    else:
        print("left out: cut, layer 2 and the dam's thalweg over the year (needs "
              "maxlayer10_step1)")
    for name in ("step1_sub1", "maxlayer10_step1"):
        m = ms.get(name)
        if m and 8040.0 in m["b"]:
            print(f"falling: {name}: the dam's thalweg "
                  f"{m['b'][m['ts'][-1]][1][0] - m['b'][8040.0][1][0]:+.3f} m from 8040 h to "
                  f"{m['ts'][-1]:g} h")
        else:
            print(f"left out: falling, the dam's thalweg in the last 30 days (needs {name})")


def outlet_lines(names, all_runs, ms, folder):
    """When the last section's bed rose above the outlet's water surface
    with 24 sub-steps of 24 h steps, and how often the banks were
    checked."""
    m = ms.get("step24_sub24")
    if m:
        stage = rating_stage(os.path.join(folder, "step24_sub24", "case.dat"), Q)
        above = next((t for t in m["ts"] if m["b"][t][m["last_xc"]][1] > stage), None)
        low = next((v for k, v in m["reports"].items() if "downstream WSE is lower" in k), [])
        first = f"{float(low[0].split()[0]):g} h" if low else "never"
        print(f"outlet's water surface: step24_sub24: the last section's zba first above "
              f"{stage:.3f} m in the block of "
              f"{'(none)' if above is None else f'{above:g} h'}; the error file reports the "
              f"outlet's water surface below the thalweg first at {first}, {len(low)} times")
    else:
        print("left out: the outlet's water surface (needs step24_sub24)")
    checks = [n for n in names if ms[n] and all_runs[n].get("bank_check", 1) != 1]
    for name in checks:
        p = all_runs[name]
        print(f"checks: {name}: the banks checked every {p['bank_check']} steps, "
              f"{p['bank_check'] * p.get('step', 1.0):g} h")
    if not checks:
        print("left out: checks, how often the banks were checked (needs check10_*)")


def main():
    all_runs = make_inputs.runs()
    a = trials.measure_arguments(__doc__, HERE, 4, all_runs, patterns=True)
    names = trials.matching(a.names, all_runs)
    zephra = a.zephra
    status = {}
    wall = None
    if not a.no_run:
        for name in names:
            p = all_runs[name]
            trials.write(os.path.join(a.dir, name, "case.dat"),
                         make_inputs.case(**p, name=make_inputs.describe(p)))
        # the longest runs first
        order = sorted(names, key=lambda n: all_runs[n].get("hours", 8760.0)
                       / all_runs[n].get("step", 1.0) * all_runs[n].get("sub", 1), reverse=True)
        start = time.monotonic()
        with ThreadPoolExecutor(max_workers=max(1, a.j)) as pool:
            for name, rc in zip(order, pool.map(
                    lambda n: run(zephra, os.path.join(a.dir, n)), order)):
                status[name] = rc
        wall = time.monotonic() - start

    ms = {name: measure(name, all_runs[name], os.path.join(a.dir, name)) for name in names}
    run_table(names, all_runs, ms, status)
    print()
    against_table(names, all_runs, ms)
    print()
    capacity_table(names, all_runs, ms, a.dir)
    river_lines(names, all_runs, ms, a.dir)
    cut_lines(ms, a.dir)
    outlet_lines(names, all_runs, ms, a.dir)
    if wall is not None:
        print(f"time: {len(names)} runs in {wall:.0f} s, at most {a.j} at a time")


if __name__ == "__main__":
    main()
