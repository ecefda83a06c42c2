#!/usr/bin/env python3
"""Runs the gravel-river trial of docs/input.md section 15.7 and reads the
figures of its table from the result files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes every run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at a
time, and its time is kept in DIR/<name>/seconds.txt.  With --no-run the
result files already in DIR are read.  NAMEs choose some of the runs.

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
"""
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402


def blocks(path):
    """Result blocks of the profile file: {t: {section: (zb, zba)}}.  The
    end time's block stands twice in the file; the second is kept."""
    out = {}
    with open(path) as f:
        for line in f:
            if not line.startswith(" ") or line.startswith(" t,"):
                continue
            v = line.split()
            t, xc = float(v[0]), int(v[3])
            out.setdefault(t, {})[xc] = (float(v[7]), float(v[9]))
    return out


def load_out(path):
    """Load passed by the last section at the last time (t)."""
    last_t, rows = None, {}
    with open(path) as f:
        for line in f:
            if not line.startswith(" ") or line.startswith(" t,"):
                continue
            v = line.split()
            t = float(v[0])
            if last_t is None or t >= last_t:
                last_t = t
                rows[(t, int(v[2]))] = float(v[4])
    return rows[(last_t, max(xc for (t, xc) in rows if t == last_t))]


def rise(b, first=0.0, last=720.0):
    """Largest rise of a section's zba in 24 h over the blocks after `first`
    up to `last` (h), and the section and block time at which it ended."""
    best = (0.0, None, None)
    for t in sorted(b):
        if t <= first or t > last + 1e-6 or t - 24.0 not in b:
            continue
        for xc, (_, zba) in b[t].items():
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


def warnings(folder):
    """The distinct report lines of the error file."""
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return ["(no error file)"]
    seen = []
    with open(path) as f:
        for line in f:
            line = line.rstrip()
            if line.startswith("ERROR in:") and line not in seen:
                seen.append(line)
    return seen


def main():
    a = trials.measure_arguments(__doc__, HERE, 4)
    all_runs = make_inputs.runs()
    names = a.names or list(all_runs)
    zephra = a.zephra
    status = {}
    if not a.no_run:
        for name in names:
            p = all_runs[name]
            trials.write(os.path.join(a.dir, name, "case.dat"),
                              make_inputs.case(**p, name=make_inputs.describe(p)))
        # the longest runs first
        order = sorted(names, key=lambda n: all_runs[n].get("hours", 8760.0)
                       / all_runs[n].get("step", 1.0) * all_runs[n].get("sub", 1), reverse=True)
        with ThreadPoolExecutor(max_workers=max(1, a.j)) as pool:
            for name, rc in zip(order, pool.map(
                    lambda n: run(zephra, os.path.join(a.dir, n)), order)):
                status[name] = rc

    print("| run | step (h) | sub-steps | largest rise of zba in a day, first 30 days (m)"
          " [section, end of the day (h)] | after day 30 (m) | change of the dam's thalweg"
          " (m) [at 2160 h] | load out (t) | largest move of zb, zba from a block to the next"
          " a step later (m); the dam's fall in the first step (m) | exit status | seconds |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name in names:
        p = all_runs[name]
        folder = os.path.join(a.dir, name)
        prof = os.path.join(folder, "case_OUT_Profile.DAT")
        if not os.path.exists(prof):
            print(f"| {name} | no results |")
            continue
        b = blocks(prof)
        ts = sorted(b)
        step = float(p.get("step", 1.0))
        seconds = open(os.path.join(folder, "seconds.txt")).read().strip() \
            if os.path.exists(os.path.join(folder, "seconds.txt")) else ""
        r, r_xc, r_t = rise(b)
        later = rise(b, 720.0, ts[-1])[0]
        dam = b[ts[-1]][1][0] - b[ts[0]][1][0]
        dam = f"{dam:+.2f}"
        if 2160.0 in b and ts[-1] > 2160.0:
            dam += f" [{b[2160.0][1][0] - b[ts[0]][1][0]:+.2f}]"
        else:
            dam += f" (to {ts[-1]:g} h)"
        load = load_out(os.path.join(folder, "case_OUT_SedimentLoad.DAT"))
        moves = ""
        if p.get("hours", 8760.0) < 8760.0:
            moves = "%.3f, %.3f" % step_moves(b, step)
            if 2.0 * step in b:
                moves += "; first step %.3f" % (b[0.0][1][0] - b[2.0 * step][1][0])
        where = f" [{r_xc}, {r_t:g}]" if r_xc is not None else ""
        print(f"| {name} | {step:g} | {p.get('sub', 1)} | {r:.3f}{where} | {later:.3f} | {dam} "
              f"| {load:,.0f} | {moves} | {status.get(name, '')} | {seconds} |")
        for w in warnings(folder):
            print(f"|   {name}: {w} |")


if __name__ == "__main__":
    main()
