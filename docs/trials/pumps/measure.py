#!/usr/bin/env python3
"""Runs the pump and withdrawal trials of docs/input.md section 6.4 and
reads their figures from the result and error files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time.  With --no-run the result files already in DIR are read.  NAMEs
choose some of the runs (a name ending in * chooses every run it begins);
`family` chooses the family of 27 of the pump on a falling river.

What is printed for each run:
  end      "normal", or the time (h) of the step that broke down, the cross
           section (its number through the rivers) and why, in the words
           of the error file; with "names k/r" where the message names
           lateral inflow k of river r as the cause.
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


def read_profile(path):
    """Blocks of the profile file: {t: [row, ...]}, a row a dict; the block
    the end of a run repeats is read once."""
    blocks = {}
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if len(v) < 23 or line.startswith("#") or v[0].startswith("t,"):
                continue
            t = float(v[0])
            row = dict(riv=int(v[1]), xc=int(v[3]), xt=float(v[4]), q=float(v[5]),
                       qlat=float(v[6]), zb=float(v[7]), z=float(v[8]))
            block = blocks.setdefault(t, [])
            if any(r["riv"] == row["riv"] and r["xc"] == row["xc"] for r in block):
                continue
            block.append(row)
    return blocks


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
        named = re.search(r"withdrawal of lateral inflow (\d+) of river (\d+)", words)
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


def measure(name, folder):
    end, reports, made = read_errors(os.path.join(folder, "case_ERR.DAT"))
    blocks = read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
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
    return out


def main():
    args = trials.measure_arguments(__doc__, HERE, 4)
    runs = mi.all_runs()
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
    for name, folder in zip(chosen, folders):
        print(measure(name, folder))


if __name__ == "__main__":
    main()
