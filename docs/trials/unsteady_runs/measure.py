#!/usr/bin/env python3
"""Runs the unsteady trials of docs/input.md section 14.3 and prints the
figures the section quotes from them, read back from their result and error
files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, with the program PATH (default: build/zephra of the checkout this
file is in; an installed one runs the same).  This folder copied elsewhere
with ../trials.py beside it runs anywhere.  With --no-run the result files
already in DIR are read.  NAMEs choose some of the runs (a name with * or ?
chooses every run it matches).

What is printed for each run:
  end      "normal", or the start of the step that broke down (h), the
           cross section given with it and why, in the words of the error
           file.
methods_*:
  peak     the largest outflow (q of the last section) of any result block
           (ft3/s) and the time of that block (h).
estuary_*:
  mouth    high and low water at the mouth (the last section) over the
           second tide (the blocks from 12 h on), from the mean of the tide
           (m), and the larger of the two beyond the tide's +-1.5 m (mm).
  range    each section's tidal range over the second tide (highest less
           lowest water) against that of the same estuary's run with the
           shortest step (estuary_m2_theta0.6_dt0.0025): the least and the
           largest excess of any section (%), and the head's (section 1)
           range in both (m); for the runs with methods 3 and 4 and with
           theta 1, the mouth's high and low water less those of the run
           with method 2 and theta 0.6 and the same step (cm).
  wave     the mouth's control length (half a reach) over its wave speed
           sqrt(g A/B) at mean water (A the flow area, B the top width of
           the section's trapezoid at 5 m, or at the depth of the other
           estuaries), and the steps used.
balance_*, flushing_*:
  balance  at each result block, the water passed at the first section less
           that passed at the last (vol_water), less (1 - theta) times the
           step (s) times the change since the start block of the first
           section's q less that of the last section's, less the storage
           gained since the start block (each section's flow area below its
           water surface over the bed of the geometry file's block of the
           same time, case_OUT_XC.DAT, times its control length: half the
           distance to each neighbour, interpolated sections counted),
           less, with a moving bed, the bulk volume deposited (vol_dep
           summed over the sections): the largest of it over the blocks
           (m3), and the largest storage gained (m3); for the flushing also
           vol_dep summed at 6 h and at 24 h (m3; negative: eroded) and the
           balance at those times with and without it (m3).
section13_unsteady_out1:
  outlet   the last section's highest water surface in any block (m) and
           the block's time (h), and its water surface (m) and discharge
           (m3/s) in the last block (the start of the step that broke
           down).
section13_unsteady_dt0.05:
  outlet   the last section's water surface farthest from the 102.5 m of
           its stage series (m, the difference in cm) and the block's time
           (h), over the blocks of the first hour (the run settling from its
           XIN start) and over those from 1 h on.
Then, over the runs that ran to their end, the fastest water shown (vel,
in m/s) and the run and block that show it."""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no cache of the modules beside it
import trials  # noqa: E402
import make_inputs as mi  # noqa: E402

FOOT = 0.3048
NUMBER = r"([-+\d.eE]+)"


def read_geometry(path):
    """Blocks of the geometry file: {t: {slot: [(station, elevation), ...]}};
    the block the end of a run repeats is read once."""
    blocks = {}
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if len(v) < 8 or line.startswith("#") or v[0].startswith("t,"):
                continue
            t, slot = float(v[0]), int(v[3])
            points = blocks.setdefault(t, {}).setdefault(slot, [])
            if points and float(v[4]) < points[-1][0]:
                continue  # a repeated block
            points.append((float(v[4]), float(v[5])))
    return blocks


def read_end(path):
    """How the run ended: "normal", or "<h> h at <section>: <why>"."""
    if not os.path.exists(path):
        return "not run"
    text = open(path).read()
    m = re.search(r"ERROR in: unsteady_flow: (the solution diverged|the flow system could not be "
                  r"solved)([^\n]*?), tt, xc =\n\s*" + NUMBER + r"\s*,\s*" + NUMBER, text)
    if m:
        why = re.search(r"\(([^)]*)\)", m.group(2))
        return f"{float(m.group(3)):g} h at {int(float(m.group(4)))}: " + (
            why.group(1) if why else m.group(1))
    if "TERMINATING" in text:
        return "fatal: " + text.strip().splitlines()[-2][:120]
    return "normal"


def read_case(path):
    """theta and the step (h) of a case.dat."""
    case = {}
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if v and v[0] == "YSL":
                case["theta"] = float(v[4])
            elif v and v[0] == "YDT":
                case["dt"] = float(v[2])
    return case


# ---- what is measured ----------------------------------------------------------


def peak(blocks):
    """The largest outflow of any block and the block's time."""
    return max((b[-1]["q"], t) for t, b in blocks.items())


def second_tide(blocks):
    """Each section's highest and lowest water over the second tide."""
    high, low = {}, {}
    for t, block in blocks.items():
        if t < mi.PERIOD:
            continue
        for r in block:
            high[r["xc"]] = max(high.get(r["xc"], -1e30), r["z"])
            low[r["xc"]] = min(low.get(r["xc"], 1e30), r["z"])
    return high, low


def control_lengths(block):
    xt = [r["xt"] for r in block]
    return [0.5 * (abs(xt[k] - xt[k - 1]) if k > 0 else 0.0) +
            0.5 * (abs(xt[k + 1] - xt[k]) if k + 1 < len(xt) else 0.0) for k in range(len(xt))]


def area_below(points, z):
    """Flow area of a section's points (station, elevation) below z."""
    return trials.clip(points, z)[0]


def balance(folder, blocks):
    """The water balance at each block: (t, off with vol_dep, off without
    it, vol_dep summed, storage gained)."""
    case = read_case(os.path.join(folder, "case.dat"))
    geometry = read_geometry(os.path.join(folder, "case_OUT_XC.DAT"))
    times = sorted(blocks)
    start = blocks[times[0]]
    control = control_lengths(start)

    def storage(t):
        shapes = geometry[max(g for g in geometry if g <= t)]
        return sum(area_below(shapes[r["xc"]], r["z"]) * c for r, c in zip(blocks[t], control))
    s0 = storage(times[0])
    rows = []
    for t in times:
        b = blocks[t]
        passed = (b[0]["vol"] - start[0]["vol"]) - (b[-1]["vol"] - start[-1]["vol"])
        weighting = ((1.0 - case["theta"]) * case["dt"] * 3600.0 *
                     ((b[0]["q"] - start[0]["q"]) - (b[-1]["q"] - start[-1]["q"])))
        gained = storage(t) - s0
        deposited = sum(r["dep"] for r in b) - sum(r["dep"] for r in start)
        rows.append((t, passed - weighting - gained - deposited, passed - weighting - gained,
                     deposited, gained))
    return rows


def measure(name, folder, blocks, reference):
    end = read_end(os.path.join(folder, "case_ERR.DAT"))
    out = f"{name:34s} {end}"
    if name.startswith("methods_") and blocks:
        q, t = peak(blocks)
        out += f"\n{'':34s} peak {q:,.0f} ft3/s at {t:g} h"
    elif name.startswith("estuary_"):
        high, low = second_tide(blocks)
        mouth = max(high)
        hi, lo = high[mouth] - mi.MEAN, low[mouth] - mi.MEAN
        off = max(abs(hi - mi.TIDE), abs(lo + mi.TIDE))
        out += (f"\n{'':34s} mouth: high water {hi:+.4f} m, low water {lo:+.4f} m, "
                f"{1000 * off:.1f} mm beyond the tide")
        m = re.match(r"estuary_b([\d.]+)_y([\d.]+)_dx([\d.]+)_", name)
        if m:
            bed, depth, dx = (float(v) for v in m.groups())
            w = mi.wave_time(bed, depth, dx)
            out += (f"\n{'':34s} wave: {dx / 2:g} m over {dx / 2 / w:.2f} m/s is {w:.0f} s; steps "
                    f"{mi.other_step(bed, depth, dx, False):g} and "
                    f"{mi.other_step(bed, depth, dx, True):g} h")
        elif name == "estuary_m2_theta0.6_dt0.0025":
            w = mi.wave_time(200.0, 5.0, 1000.0)
            out += (f"\n{'':34s} wave: 500 m over {500.0 / w:.2f} m/s is {w:.0f} s "
                    f"({w / 3600.0:.4f} h)")
        else:
            ref_high, ref_low = reference["estuary_m2_theta0.6_dt0.0025"]
            excess = [((high[k] - low[k]) / (ref_high[k] - ref_low[k]) - 1.0) * 100.0
                      for k in high]
            out += (f"\n{'':34s} range: {min(excess):.1f} to {max(excess):.1f} % larger; the "
                    f"head's {high[1] - low[1]:.2f} m against {ref_high[1] - ref_low[1]:.2f} m")
            same = re.sub(r"_m\d_theta[\d.]+_", "_m2_theta0.6_", name)
            if same != name and same in reference:
                h2, l2 = reference[same]
                out += (f"\n{'':34s} from {same}: the mouth's high water "
                        f"{100 * (high[mouth] - h2[mouth]):+.2f} cm, low water "
                        f"{100 * (low[mouth] - l2[mouth]):+.2f} cm")
    elif name.startswith(("balance_", "flushing_")) and end == "normal":
        rows = balance(folder, blocks)
        worst = max(abs(r[1]) for r in rows)
        out += (f"\n{'':34s} balance within {worst:.3g} m3 at every block; storage gained up to "
                f"{max(abs(r[4]) for r in rows):,.0f} m3")
        if name.startswith("flushing_"):
            for t, off, without, deposited, _ in rows:
                if t in (6.0, 24.0):
                    out += (f"\n{'':34s} at {t:g} h: vol_dep {deposited:,.0f} m3; the balance "
                            f"{off:.3g} m3 with it, {without:,.0f} m3 without it")
    elif name == "section13_unsteady_out1" and blocks:
        z, t_high = max((b[-1]["z"], t) for t, b in blocks.items())
        t = max(blocks)
        r = blocks[t][-1]
        out += (f"\n{'':34s} outlet: highest {z:.2f} m at {t_high:g} h; at {t:g} h "
                f"{r['z']:.2f} m, passing {r['q']:.1f} m3/s")
    elif name == "section13_unsteady_dt0.05" and blocks:
        for label, keep in (("in the first hour", lambda t: t < 1.0),
                            ("from 1 h on", lambda t: t >= 1.0)):
            off, t_off, z = max((abs(b[-1]["z"] - 102.5), t, b[-1]["z"])
                                for t, b in blocks.items() if keep(t))
            out += (f"\n{'':34s} outlet {label}: farthest from 102.5 m at {t_off:g} h, "
                    f"{z:.4f} m ({100 * off:.2f} cm)")
    return out


def fastest(ran):
    """The fastest water of the runs that ran to their end (m/s)."""
    best = (0.0, "", 0.0)
    for name, blocks in ran:
        unit = FOOT if name.startswith(("methods_", "example_")) else 1.0
        for t, block in blocks.items():
            for r in block:
                best = max(best, (abs(r["vel"]) * unit, name, t))
    return best


def main():
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, runs, patterns=True)
    chosen_folders = trials.run_chosen(args, runs)
    chosen, folders = list(chosen_folders), list(chosen_folders.values())
    # The estuaries are compared with the run of the shortest step and with
    # method 2 at the same step: their tides are read first.
    profiles = [trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
                for folder in folders]
    reference = {name: second_tide(blocks) for name, blocks in zip(chosen, profiles)
                 if name.startswith("estuary_")}
    ran = []
    for name, folder, blocks in zip(chosen, folders, profiles):
        print(measure(name, folder, blocks, reference))
        if read_end(os.path.join(folder, "case_ERR.DAT")) == "normal":
            ran.append((name, blocks))
    if ran:
        v, name, t = fastest(ran)
        print(f"the fastest water of the {len(ran)} runs that ran to their end: {v:.2f} m/s "
              f"({name}, {t:g} h)")


if __name__ == "__main__":
    main()
