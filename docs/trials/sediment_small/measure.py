#!/usr/bin/env python3
"""Runs the small sediment trials of docs/input.md sections 10.2, 15.3 and
15.5 and prints their figures from the result files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 2] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j
at a time.  With --no-run the result files already in DIR are read.
NAMEs (patterns, such as 'pool_*') choose some of the runs; a figure that
needs a run not chosen is left out, and a line starting 'left out: ' says
so.

What is printed:
  pool      (pool_unsteady, the unsteady routing) the load and discharge
            that enter and the concentration they make (mg/l, the input's
            arithmetic); the pool's water at the start (m3: each section's
            flow area at its start stage times its control length, half
            the distance to each neighbour) and what it holds at that
            concentration (m3 of grains, over 2.65 t/m3); then, at the end
            (1 h), massbal, sumtin, sumtex and sume of the mass-balance
            file (m3 of grains; sume negative where the bed took a
            deposit) and their sum sumtin - sumtex + sume; what the water
            holds at the end, the start's holding plus massbal, and that
            as a concentration of the pool's water then (mg/l).
  passes    (pool_unsteady) the concentration file at the end, each
            section (mg/l); the sum over the sections of that times the
            section's water (m3 of grains), against what the water holds:
            their ratio.
  exner     (pool_exner, Exner routing) massbal, sumtin and sume at the end
            (m3 of grains).
  junction  (junction_step<step>) at 72 h, sumtex of the two tributaries
            (rivers 1 and 2: what left them), their sum, and sumtin of the
            main stem (river 3: what entered it), in m3 of grains; how much
            less the main stem took, in percent of what the tributaries
            passed.
  banks     (banks_check<n>) at 24 h, the fall of the bank tops (the end
            points of each section, case_OUT_XC.DAT; the mean of the two)
            since the start: the least and the largest over the sections,
            and the fall of the section that fell least at each block where
            it changed; bank_eros of the profile file summed over the
            sections (m3).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402

GRAINS = make_inputs.SG * 1e6        # g of grains in a m3 of grains


def rows(path):
    """The value lines of a result file, split ([] where it is not there)."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.split() for line in f
                if line.startswith(" ") and not line.lstrip().startswith("t,")]


def balances(folder):
    """The mass-balance file: {(t, river): (massbal, sumtin, sumtex, sumtlt,
    sume)} of all classes; a block written twice is read once."""
    return {(float(v[0]), int(v[1])): tuple(float(x) for x in v[2:7])
            for v in rows(os.path.join(folder, "case_OUT_MassBalance.DAT"))}


def sections(folder):
    """The points (station, elevation) of each section of the input, in
    order."""
    out = []
    with open(os.path.join(folder, "case.dat")) as f:
        for line in f:
            v = line.split()
            if v and v[0] == "XSP":
                xs = [float(x) for x in v[1:]]
                out.append(list(zip(xs[0::2], xs[1::2])))
    return out


def water(folder, block):
    """Each section's water (flow area at its stage times its control
    length) in a profile block (rows in river order), m3."""
    pts = sections(folder)
    xt = [r["xt"] for r in block]
    out = []
    for k, r in enumerate(block):
        length = 0.5 * ((abs(xt[k] - xt[k - 1]) if k > 0 else 0.0) +
                        (abs(xt[k + 1] - xt[k]) if k + 1 < len(xt) else 0.0))
        out.append(trials.clip(pts[k], r["z"])[0] * length)
    return out


def has_results(folder):
    return os.path.exists(os.path.join(folder, "case_OUT_MassBalance.DAT"))


def pool_figures(folder):
    """The still pool under the unsteady routing."""
    prof = trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    t0, t1 = min(prof), max(prof)
    conc = make_inputs.POOL_LOAD * 1e6 / (make_inputs.POOL_Q * 86400.0)
    start = water(folder, prof[t0])
    held0 = sum(start) * conc / GRAINS
    print(f"pool (pool_unsteady): {make_inputs.POOL_LOAD:g} t/day enter with "
          f"{make_inputs.POOL_Q:g} m3/s: {conc:.1f} mg/l; the pool's water at the start "
          f"{sum(start):,.0f} m3, holding {held0:.2f} m3 of grains at {conc:.1f} mg/l")
    massbal, sumtin, sumtex, sumtlt, sume = balances(folder)[(t1, 1)]
    end = water(folder, prof[t1])
    held1 = held0 + massbal
    print(f"  at {t1:g} h: massbal {massbal:.2f} m3, sumtin {sumtin:.2f}, sumtex {sumtex:.2f}, "
          f"sume {sume:.2f} (sumtin - sumtex + sume = {sumtin - sumtex + sume:.2f}); the water "
          f"holds {held0:.2f} + ({massbal:.2f}) = {held1:.2f} m3 of grains, "
          f"{held1 * GRAINS / sum(end):.2f} mg/l of the pool's {sum(end):,.0f} m3")
    c = {int(v[2]): float(v[4]) for v in rows(os.path.join(folder, "case_OUT_Conc.DAT"))
         if float(v[0]) == t1}
    passing = sum(c[r["xc"]] * w for r, w in zip(prof[t1], end)) / GRAINS
    print(f"passes (pool_unsteady): the concentration file at {t1:g} h, sections "
          + ", ".join(f"{r['xc']}: {c[r['xc']]:.4g}" for r in prof[t1])
          + f" mg/l; times the sections' water {passing:.4f} m3 of grains against the "
          f"{held1:.2f} m3 the water holds: {passing / held1:.3f} of it")


def exner_figures(folder):
    """The still pool under Exner routing."""
    t1 = max(t for t, _ in balances(folder))
    massbal, sumtin, sumtex, sumtlt, sume = balances(folder)[(t1, 1)]
    print(f"exner (pool_exner): at {t1:g} h massbal {massbal:.1e} m3, sumtin {sumtin:.2f}, "
          f"sumtex {sumtex:.4f}, sume {sume:.2f}")


def junction_figures(name, folder):
    """What left the tributaries and what the main stem took."""
    b = balances(folder)
    t1 = max(t for t, _ in b)
    out1, out2, took = b[(t1, 1)][2], b[(t1, 2)][2], b[(t1, 3)][1]
    passed = out1 + out2
    print(f"junction ({name}): at {t1:g} h sumtex of rivers 1 and 2 {out1:,.1f} + {out2:,.1f} = "
          f"{passed:,.1f} m3 of grains; sumtin of river 3 {took:,.1f}: "
          f"{100.0 * (1.0 - took / passed):.2f} % less")


def geometry(folder):
    """{t: {section: [elevation of each point]}} of the geometry file; a
    block written twice is read once."""
    out = {}
    for v in rows(os.path.join(folder, "case_OUT_XC.DAT")):
        block = out.setdefault(float(v[0]), {})
        pts = block.setdefault(int(v[3]), [])
        if len(pts) < len(sections(folder)[int(v[3]) - 1]):
            pts.append(float(v[5]))
    return out


def bank_figures(name, folder):
    """How far the bank tops fell, and the bank erosion."""
    geo = geometry(folder)
    ts = sorted(geo)
    t0, t1 = ts[0], ts[-1]

    def fall(t, xc):
        """The fall of a section's bank tops (their mean) from the start."""
        a, b = geo[t0][xc], geo[t][xc]
        return 0.5 * ((a[0] - b[0]) + (a[-1] - b[-1]))

    falls = {xc: fall(t1, xc) for xc in geo[t1]}
    least = min(falls, key=falls.get)
    prof = trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    eroded = sum(float(v[20]) for v in rows(os.path.join(folder, "case_OUT_Profile.DAT"))
                 if float(v[0]) == max(prof))
    steps = [(t, fall(t, least)) for t in ts[1:]]
    changes = [f"{t:g} h {d:.2f} m" for k, (t, d) in enumerate(steps)
               if k == 0 or abs(d - steps[k - 1][1]) > 1e-9]
    most = max(falls, key=falls.get)
    where = (f"{falls[least]:.2f} m at every section" if falls[most] - falls[least] < 0.005 else
             f"{falls[least]:.2f} m (section {least}) to {falls[most]:.2f} m (section {most})")
    print(f"banks ({name}): at {t1:g} h the bank tops had fallen {where}; section {least}'s "
          f"fall where it changed: {', '.join(changes)}; bank_eros, all sections: "
          f"{eroded:,.1f} m3")


def main():
    runs = make_inputs.all_runs()
    a = trials.measure_arguments(__doc__, HERE, 2, runs, patterns=True)
    folders = trials.run_chosen(a, runs)
    done = {n: f for n, f in folders.items() if has_results(f)}
    for name in folders:
        if name not in done:
            print(f"{name}: no results")
    if "pool_unsteady" in done:
        pool_figures(done["pool_unsteady"])
    else:
        print("left out: the still pool under the unsteady routing (pool and passes: needs "
              "pool_unsteady)")
    if "pool_exner" in done:
        exner_figures(done["pool_exner"])
    else:
        print("left out: the still pool under Exner routing (exner: needs pool_exner)")
    for name in runs:
        if name.startswith("junction_") or name.startswith("banks_"):
            if name in done:
                (junction_figures if name.startswith("junction_") else bank_figures)(
                    name, done[name])
            else:
                print(f"left out: {name.split('_')[0]} of {name} (needs {name})")


if __name__ == "__main__":
    main()
