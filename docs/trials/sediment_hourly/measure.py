#!/usr/bin/env python3
"""Runs the sediment example and its hourly variant (docs/input.md sections
15.1 and 15.5) and prints the figures of the two sections from the result
files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 2] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`.  With
--no-run the result files already in DIR are read.  NAMEs (hourly,
example, or patterns) choose some of the runs.  The classes, the specific gravity, the
temperature, the release and its load are read from the run's case.dat.

What is printed, from the run `example` (the example as shipped), in its
block of 72 h:
  release    the release's load at its discharge of the first 72 h (US3
             rows, linear in discharge; t/day), and what it brings in the
             72 h (t).
  first      the first section's sed_load (t) and vol_dep (m3, a bulk
             volume); vol_dep as grains, times the deposit's unit weight
             (YSG item 3; 0: the default, 15,579.6 N/m3) over g (t), with the
             porosity that unit weight gives; and that with the release's
             72 h added.
  inflow     sumtin of the mass-balance file (m3 of grains, all classes) and
             that times the specific gravity (t).
  hand       at station 5,000: Q, fslope, topw, hydrad and vel of the
             profile file, the top layer's fractions of the bed-fraction
             file; for the class of 0.25 to 0.5 mm its grain size (the
             geometric mean of its limits), Shields number R*S/((s-1)*d),
             Engelund-Hansen's rate 0.05*V^2*sqrt(d/(g*(s-1)))*theta^1.5
             (m2/s), cap = q*B/Q and the class's load fraction*cap*Q*s*86,400
             (t/day), with water of 1,000 kg/m3 and with the density of
             water at the run's temperature (the UNESCO polynomial); the
             capacity file's value; the same summed over the five classes;
             and that sum with the arithmetic means of the class limits and
             with the channel's 80 m bed width for topw (1,000 kg/m3); for
             the class and for the sum, the hand value with 1,000 kg/m3
             over the file's, less 1 (%).

From the run `hourly` (a result block every hour; the first step writes
none, so the blocks are 0, 2, 3, ... 504 h):
  match      every value of the capacity file after the start (class,
             section, block) against the hand Engelund-Hansen load above
             (profile of the same block, the water's density) times the
             fraction of the same block: how many agree within the rounding
             of the printed fraction and capacity, and the largest
             difference over that rounding.
  before     where a fraction changed in the step (the bed-fraction
             blocks 1 h apart differ), how many values agree with the
             fraction of the block before (the step's start) in its place,
             apart for changes of more than one unit of the fraction's last
             printed digit and of exactly one.
  example    the class of 0.25 to 0.5 mm at station 5,000 in the step to
             289 h: its fraction at 288 h and 289 h, and the file's
             capacity over the one the step used, less 1 (%).
  changes    the change of each class's fraction in a step, over its
             fraction at the step's start: the share below 0.1 % and the
             share of 1 % or more; the changes of 1 % or more by station
             (how many, from which block to which); the largest, with its
             class, station, block and fractions.
  d16-d84    the profile's d16, d30, d50 and d84 against those of the top
             layer of the bed-fraction file (log-linear in a class, as the
             program interpolates) of the block before and of the same
             block: how many agree within 0.1 %, and the largest difference.
  start      whether the capacity, load and concentration files hold only
             zeros and the porosity file only ones in the start block, and
             the first block whose capacity file holds a value above 0.
  cut        the section of the DST record (station 2,500, cut at 240 h):
             the largest fall of zba from a block to the next and the
             block it shows in, and the same of zb (m).
  72 h       whether the lines of the block of 72 h of the profile,
             capacity, bed-fraction, load and mass-balance files are those
             of the run `example` (needs both runs).

Given one run, the figures of the other are left out, and a line starting
'left out: ' says so.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402

G = 9.81               # m/s2, as the program takes it in SI runs
SECONDS_A_DAY = 86400.0
CHANNEL_BED = 80.0     # m, the example's channel between the toes of its banks
STATION = 5000.0       # the section of the hand capacity
HAND_CLASS = 1         # its class, 0.25 to 0.5 mm (0: the finest)
LOOK = (289.0, 1)      # the step and class of the example of a rise
DEFAULT_UNIT_WEIGHT = 15579.6   # N/m3, a deposit's unit weight where YSG item 3 is 0


def rows(path):
    """The value lines of a result file, split."""
    with open(path) as f:
        for line in f:
            if line.startswith(" ") and not line.startswith(" t,"):
                yield line.split()


def half_ulp(token):
    """Half a unit of the last printed digit of a number such as 0.1227E+000."""
    mantissa, exponent = token.upper().split("E")
    return 0.5 * 10.0 ** (int(exponent) - len(mantissa.split(".")[1]))


def read_input(path):
    """What the figures take from an input file."""
    out = dict(classes=[], unit_weights=[], us3=[], u02=[])
    with open(path) as f:
        for line in f:
            v = line.split()
            if not v:
                continue
            if v[0] == "YSG":
                out["classes"].append((float(v[1]), float(v[2])))
                out["unit_weights"].append(float(v[3]))
            elif v[0] == "YSP":
                out["sg"] = float(v[5])
            elif v[0] == "TMP" and "temperature" not in out:
                out["temperature"] = float(v[2])
            elif v[0] in ("US3", "U02"):
                out[v[0].lower()].append((float(v[1]), float(v[2])))
    return out


def water_density(tc):
    """Density of pure water at tc deg C (kg/m3), the UNESCO polynomial."""
    return (999.842594 + 0.06793952 * tc - 0.00909529 * tc ** 2 + 1.001685e-4 * tc ** 3
            - 1.120083e-6 * tc ** 4 + 6.536332e-9 * tc ** 5)


def held(table, t):
    """The value of the last row at or before t (a steady run holds rows)."""
    return [y for x, y in table if x <= t + 1e-9][-1]


def profile(path):
    """{(t, section): the profile row's values}."""
    out = {}
    for v in rows(path):
        out[(float(v[0]), int(v[3]))] = dict(
            xt=float(v[4]), q=float(v[5]), zb=float(v[7]), zba=float(v[9]), S=float(v[10]), B=float(v[11]), R=float(v[12]),
            V=float(v[13]), d=[float(x) for x in v[14:18]], vol_dep=float(v[18]),
            sed_load=float(v[19]))
    return out


def per_class(path, first, n):
    """{(t, section): [(value, half a unit of its last digit)]} of n
    columns from column `first` of a file whose section is column 2."""
    return {(float(v[0]), int(v[2])): [(float(x), half_ulp(x)) for x in v[first:first + n]]
            for v in rows(path)}


def engelund_load(p, lo, hi, sg, rho, width=None, mean=None):
    """The load (t/day) of a bed of one class alone by Engelund-Hansen, from
    a profile row, and its grain size, Shields number, rate and cap."""
    d = (mean or math.sqrt(lo * hi)) / 1000.0
    theta = p["R"] * p["S"] / ((sg - 1.0) * d)
    q = 0.05 * p["V"] ** 2 * math.sqrt(d / (G * (sg - 1.0))) * theta ** 1.5
    cap = q * (width or p["B"]) / p["q"]
    return cap * p["q"] * sg * SECONDS_A_DAY * rho / 1000.0, d, theta, q, cap


def percentile(fractions, classes, share):
    """The size (mm) of which `share` of the layer is finer, log-linear in
    a class."""
    total = sum(fractions)
    c = 0.0
    for f, (lo, hi) in zip(fractions, classes):
        c += f / total
        if c >= share:
            w = min(1.0, max(0.0, (c - share) / (f / total))) if f > 0.0 else 1.0
            return math.exp(w * math.log(lo) + (1.0 - w) * math.log(hi))
    return math.sqrt(classes[-1][0] * classes[-1][1])


def section_at(prof, t, station):
    return next(xc for (tt, xc), p in prof.items() if tt == t and p["xt"] == station)


def example_figures(folder):
    inp = read_input(os.path.join(folder, "case.dat"))
    sg, classes = inp["sg"], inp["classes"]
    rho = water_density(inp["temperature"])
    prof = profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    t = 72.0
    q0 = held(inp["u02"], 0.0)
    # the release's load over the hourly steps to t, each taking the row of
    # its start
    brought = sum(trials.interpolate(inp["us3"], held(inp["u02"], float(h)))
                  for h in range(int(t))) / 24.0
    print(f"example, block of {t:g} h:")
    print(f"  release: {trials.interpolate(inp['us3'], q0):.1f} t/day at {q0:g} m3/s; "
          f"{brought:.1f} t in {t:g} h")
    first = prof[(t, 1)]
    weights = {w or DEFAULT_UNIT_WEIGHT for w in inp["unit_weights"]}
    if len(weights) != 1:
        sys.exit("the classes' deposits differ in unit weight")
    weight = weights.pop()
    grains = -first["vol_dep"] * weight / G / 1000.0
    print(f"  first section (station {first['xt']:,.0f}): sed_load {first['sed_load']:,.1f} t; "
          f"vol_dep {first['vol_dep']:,.1f} m3, at {weight:,.1f} N/m3 (porosity "
          f"{1.0 - weight / (G * 1000.0 * sg):.4f}) {grains:,.1f} t of grains; with the release "
          f"{grains + brought:,.1f} t")
    balance = next(v for v in rows(os.path.join(folder, "case_OUT_MassBalance.DAT"))
                   if abs(float(v[0]) - t) < 1e-6)
    sumtin = float(balance[3])
    print(f"  inflow: sumtin {sumtin:.1f} m3 of grains, x {sg:g} = {sumtin * sg:.1f} t")

    xc = section_at(prof, t, STATION)
    p = prof[(t, xc)]
    frac = per_class(os.path.join(folder, "case_OUT_BedFraction.DAT"), 4, len(classes))[(t, xc)]
    cap = per_class(os.path.join(folder, "case_OUT_SedimentCapacity.DAT"), 5,
                    len(classes))[(t, xc)]
    print(f"  hand capacity at station {STATION:,.0f} (section {xc}): Q {p['q']:g} m3/s, "
          f"S {p['S']:.8f}, B {p['B']:.3f} m, R {p['R']:.4f} m, V {p['V']:.4f} m/s; top layer "
          + ", ".join(f"{f:.4g}" for f, _ in frac))
    lo, hi = classes[HAND_CLASS]
    load, d, theta, q, c = engelund_load(p, lo, hi, sg, 1000.0)
    f = frac[HAND_CLASS][0]
    filed = cap[HAND_CLASS][0]
    print(f"    class {lo:g} to {hi:g} mm: d {d * 1000:.5f} mm, theta {theta:.4f}, "
          f"q {q:.6g} m2/s, cap {c:.6g}; load {f * load:,.1f} t/day with 1,000 kg/m3, "
          f"{f * load * rho / 1000:,.1f} with {rho:.2f} kg/m3 (water at "
          f"{inp['temperature']:g} deg C); the capacity file {filed:,.2f}; the load with "
          f"1,000 kg/m3 over the file's {100.0 * (f * load / filed - 1.0):+.2f} %")
    total = sum(fr * engelund_load(p, a, b, sg, 1000.0)[0]
                for (fr, _), (a, b) in zip(frac, classes))
    filed = sum(v for v, _ in cap)
    print(f"    the {len(classes)} classes: {total:,.1f} t/day, {total * rho / 1000:,.1f} with "
          f"{rho:.2f} kg/m3; the capacity file {filed:,.2f}; the sum with 1,000 kg/m3 over the "
          f"file's {100.0 * (total / filed - 1.0):+.2f} %")
    arith = sum(fr * engelund_load(p, a, b, sg, 1000.0, mean=(a + b) / 2.0)[0]
                for (fr, _), (a, b) in zip(frac, classes))
    narrow = sum(fr * engelund_load(p, a, b, sg, 1000.0, width=CHANNEL_BED)[0]
                 for (fr, _), (a, b) in zip(frac, classes))
    print(f"    with the arithmetic means of the class limits {arith:,.1f} t/day; with the "
          f"{CHANNEL_BED:g} m bed width for topw {narrow:,.1f}")


def hourly_figures(folder, example_folder):
    inp = read_input(os.path.join(folder, "case.dat"))
    sg, classes = inp["sg"], inp["classes"]
    n = len(classes)
    rho = water_density(inp["temperature"])
    prof = profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    frac = per_class(os.path.join(folder, "case_OUT_BedFraction.DAT"), 4, n)
    cap = per_class(os.path.join(folder, "case_OUT_SedimentCapacity.DAT"), 5, n)
    times = sorted({t for t, _ in prof})
    print(f"hourly, blocks {times[0]:g}, {times[1]:g}, {times[2]:g} ... {times[-1]:g} h:")

    values = matched = 0
    worst = 0.0
    before = {"more": [0, 0], "one": [0, 0]}     # [changed, agreeing with the fraction before]
    changes = []
    for (t, xc), p in sorted(prof.items()):
        if t == times[0]:
            continue
        f1, f0 = frac[(t, xc)], frac.get((t - 1.0, xc))
        for i, (lo, hi) in enumerate(classes):
            hand = engelund_load(p, lo, hi, sg, rho)[0]
            c, c_half = cap[(t, xc)][i]
            values += 1
            # the rounding of the printed fraction and capacity, and a
            # little for that of the profile's nine digits
            tol = hand * f1[i][1] + c_half + 1e-7 * c
            worst = max(worst, abs(c - hand * f1[i][0]) / tol)
            matched += abs(c - hand * f1[i][0]) <= tol
            if f0 is None:
                continue
            if f0[i][0] > 0.0:
                changes.append((abs(f1[i][0] - f0[i][0]) / f0[i][0], t, xc, i, f0[i][0], f1[i][0]))
            if f0[i][0] != f1[i][0]:
                unit = 2.0 * max(f0[i][1], f1[i][1])
                kind = "one" if abs(f1[i][0] - f0[i][0]) <= unit * 1.000001 else "more"
                before[kind][0] += 1
                before[kind][1] += abs(c - hand * f0[i][0]) <= hand * f0[i][1] + c_half
    print(f"  match: {matched:,} of {values:,} capacities within the rounding of the printed "
          f"fraction and capacity of hand cap_i x the fraction of the same block (largest "
          f"difference {worst:.4f} of that rounding)")
    print(f"  before: fractions changed by more than one unit of their last digit: "
          f"{before['more'][0]:,}, of which {before['more'][1]:,} agree with the fraction before; "
          f"by one unit: {before['one'][0]:,}, of which {before['one'][1]:,}")

    t, i = LOOK
    xc = section_at(prof, t, STATION)
    f0, f1 = frac[(t - 1.0, xc)][i][0], frac[(t, xc)][i][0]
    print(f"  example: station {STATION:,.0f}, class {classes[i][0]:g} to {classes[i][1]:g} mm, "
          f"the step to {t:g} h: fraction {f0:.4f} at {t - 1:g} h, {f1:.4f} at {t:g} h; the "
          f"file's capacity over the step's: {100.0 * (f1 / f0 - 1.0):+.2f} %")

    total = len(changes)
    small = sum(r < 0.001 for r, *_ in changes)
    large = [c for c in changes if c[0] >= 0.01]
    print(f"  changes: {total:,} fractions a step; below 0.1 %: {100.0 * small / total:.1f} %; "
          f"1 % or more: {100.0 * len(large) / total:.2f} % ({len(large)})")
    stations = {}
    for r, t, xc, i, a, b in large:
        stations.setdefault(prof[(t, xc)]["xt"], []).append(t)
    for x in sorted(stations, reverse=True):
        ts = stations[x]
        print(f"    station {x:,.0f}: {len(ts)}, in the steps to {min(ts):g} to {max(ts):g} h")
    r, t, xc, i, a, b = max(changes)
    print(f"    largest {100.0 * r:.1f} %: class {classes[i][0]:g} to {classes[i][1]:g} mm at "
          f"station {prof[(t, xc)]['xt']:,.0f} in the step to {t:g} h ({a:.4g} to {b:.4g})")

    shares = (0.16, 0.30, 0.50, 0.84)
    agree = {"before": 0, "same": 0}
    largest = {"before": 0.0, "same": 0.0}
    count = 0
    for (t, xc), p in prof.items():
        if (t - 1.0, xc) not in frac or t == times[0]:
            continue
        for k, share in enumerate(shares):
            count += 1
            for key, tt in (("before", t - 1.0), ("same", t)):
                size = percentile([f for f, _ in frac[(tt, xc)]][:n], classes, share)
                e = abs(size - p["d"][k]) / p["d"][k]
                agree[key] += e < 0.001
                largest[key] = max(largest[key], e)
    print(f"  d16-d84: {count:,} sizes; from the fractions of the block before: "
          f"{agree['before']:,} within 0.1 % (largest {100 * largest['before']:.3f} %); of the "
          f"same block: {agree['same']:,} (largest {100 * largest['same']:.2f} %)")

    start = times[0]
    zero = all(v == 0.0 for name, first, count_ in (
        ("case_OUT_SedimentCapacity.DAT", 5, n + 1), ("case_OUT_SedimentLoad.DAT", 4, n + 1),
        ("case_OUT_Conc.DAT", 4, n + 1))
        for (t, _), vals in per_class(os.path.join(folder, name), first, count_).items()
        if t == start for v, _ in vals)
    ones = all(float(x) == 1.0 for v in rows(os.path.join(folder, "case_OUT_Porosity.DAT"))
               if float(v[0]) == start for x in v[4:])
    first = min(t for (t, _), vals in cap.items() if any(v > 0.0 for v, _ in vals))
    print(f"  start: capacity, load and concentration all 0: {'yes' if zero else 'no'}; "
          f"porosity all 1: {'yes' if ones else 'no'}; first capacity above 0 in the block of "
          f"{first:g} h")

    with open(os.path.join(folder, "case.dat")) as fh:
        cut = next((v.split() for v in fh if v.split()[:1] == ["DST"]), None)
    if cut:
        station, when = float(cut[1]), float(cut[7])
        xc = section_at(prof, times[0], station)
        falls = {key: max((prof[(t0, xc)][key] - prof[(t1, xc)][key], t1)
                          for t0, t1 in zip(times, times[1:])) for key in ("zba", "zb")}
        print(f"  cut: station {station:,.0f} (DST at {when:g} h): the largest fall of zba from a "
              f"block to the next {falls['zba'][0]:.3f} m, in the block of {falls['zba'][1]:g} h; "
              f"of zb {falls['zb'][0]:.3f} m, in the block of {falls['zb'][1]:g} h")

    if example_folder:
        same = all(block_lines(os.path.join(folder, name), 72.0)
                   == block_lines(os.path.join(example_folder, name), 72.0)
                   for name in ("case_OUT_Profile.DAT", "case_OUT_SedimentCapacity.DAT",
                                "case_OUT_BedFraction.DAT", "case_OUT_SedimentLoad.DAT",
                                "case_OUT_MassBalance.DAT"))
        print(f"  72 h: the block of 72 h is the example's: {'yes' if same else 'no'}")
    else:
        print("left out: 72 h, whether the block of 72 h is the example's (needs example)")


def block_lines(path, t):
    return [v for v in rows(path) if abs(float(v[0]) - t) < 1e-6]


def main():
    runs = make_inputs.runs()
    a = trials.measure_arguments(__doc__, HERE, 2, runs, patterns=True)
    names = trials.matching(a.names, runs)
    folders = {name: os.path.join(a.dir, name) for name in names}
    if not a.no_run:
        for name in names:
            trials.write(os.path.join(folders[name], "case.dat"), runs[name]())
        for name, status in zip(names, trials.run_all(a.zephra, list(folders.values()), a.j)):
            if status:
                print(f"{name}: exit status {status}")
    done = {n: folders[n] for n in names
            if os.path.exists(os.path.join(folders[n], "case_OUT_Profile.DAT"))}
    for name in names:
        if name not in done:
            print(f"{name}: no results")
    if "hourly" in done:
        hourly_figures(done["hourly"], done.get("example"))
    else:
        print("left out: the figures of the hourly run (match, before, example, changes, "
              "d16-d84, start, cut, 72 h: needs hourly)")
    if "example" in done:
        example_figures(done["example"])
    else:
        print("left out: the figures of the example in its block of 72 h (release, first, "
              "inflow, hand: needs example)")


if __name__ == "__main__":
    main()
