"""What the trials' scripts share: writing an input, running the program on
the inputs of a folder of runs, and the command line of a measure.py.

The scripts in each trial's folder import it as their parent folder's
module:

    sys.path.insert(0, os.path.dirname(HERE)); import trials
"""
import argparse
import fnmatch
import math
import os
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor


def write(path, text):
    """Writes text to path, making its folder."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_files(folder, files):
    """Writes the files of a run into folder: files maps a file name to its
    text, or to bytes for a binary file (a shapefile)."""
    for name, content in files.items():
        path = os.path.join(folder, name)
        if isinstance(content, bytes):
            os.makedirs(folder, exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        else:
            write(path, content)


def section13(replace=None):
    """The records of the one-river steady case of docs/input.md section 13
    as it prints them, but for its comment lines: four trapezoids 500 m
    apart, a flood hydrograph, the outlet held at 102.5 m by D01.  The first
    record of each key of `replace` is replaced by the record, or the list
    of records, the key maps to."""
    lines = ["YTT Trapezoidal channel", "YSL 1 0 0.001 0.6 1.0 1 1 1",
             "YTM 24.0 0 0.1 0.0 1 2026 5 1 0.0", "YDT 0.0 1.0 6.0 6.0 1 4", "UFB 2",
             "U02 0.0 40.0", "U02 6.0 80.0", "U02 12.0 120.0", "U02 18.0 60.0", "DFB 1",
             "D01 0.0 102.5", "INF 0", "LNF 0"]
    for x in (1500, 1000, 500, 0):
        zb = 100.0 + 0.001 * x
        lines += [f"XIN {x} {zb + 1.5:.1f} 40.0", f"XST {x:.1f} 0.0 0.0 0.0 0 0 0.0",
                  f"XSP 0.0 {zb + 5:.1f} 5.0 {zb:.1f} 25.0 {zb:.1f} 30.0 {zb + 5:.1f}",
                  "XRH 0.0 0.035", "XOX 5.0 25.0", "XFL 0.3 0.1", f"XSL 0.0 {x:.1f} 30.0 {x:.1f}"]
    replace = dict(replace or {})
    out = []
    for line in lines:
        new = replace.pop(line.split()[0], None)
        out += [line] if new is None else [new] if isinstance(new, str) else list(new)
    return out


def read_profile(path):
    """Blocks of a run's profile file: {t: [row, ...]} ({} where it is not
    there), a row a dict of the columns riv, xc, xt, q, qlat, zb, z, topw,
    vel, dep (vol_dep) and vol (vol_water); the block the end of a run
    repeats is read once."""
    blocks = {}
    if not os.path.exists(path):
        return blocks
    with open(path) as fh:
        for line in fh:
            v = line.split()
            if len(v) < 23 or line.startswith("#") or v[0].startswith("t,"):
                continue
            row = dict(riv=int(v[1]), xc=int(v[3]), xt=float(v[4]), q=float(v[5]),
                       qlat=float(v[6]), zb=float(v[7]), z=float(v[8]), topw=float(v[11]),
                       vel=float(v[13]), dep=float(v[18]), vol=float(v[22]))
            block = blocks.setdefault(float(v[0]), [])
            if any(r["riv"] == row["riv"] and r["xc"] == row["xc"] for r in block):
                continue
            block.append(row)
    return blocks


def interpolate(rows, x):
    """Linear in x between the rows (x, y), held beyond their ends."""
    if x <= rows[0][0]:
        return rows[0][1]
    for (x0, y0), (x1, y1) in zip(rows, rows[1:]):
        if x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return rows[-1][1]


def clip(pts, y):
    """Area and wetted perimeter of the points pts (station, height) below
    the height y."""
    a = p = 0.0
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        d1, d2 = y - y1, y - y2
        if d1 <= 0 and d2 <= 0:
            continue
        if d1 > 0 and d2 > 0:
            a += 0.5 * (d1 + d2) * (x2 - x1)
            p += math.hypot(x2 - x1, y2 - y1)
        else:
            t = d1 / (d1 - d2)
            xw = x1 + t * (x2 - x1)
            if d1 > 0:
                a += 0.5 * d1 * (xw - x1)
                p += math.hypot(xw - x1, t * (y2 - y1))
            else:
                a += 0.5 * d2 * (x2 - xw)
                p += math.hypot(x2 - xw, (1 - t) * (y2 - y1))
    return a, p


def wet_part(a, b, y):
    """The part of the segment from point a to point b (station, height
    above the bed) below a depth y: its end stations and depths, or None
    where it is dry."""
    (x1, h1), (x2, h2) = a, b
    d1, d2 = y - h1, y - h2
    if d1 <= 0.0 and d2 <= 0.0:
        return None
    if d1 < 0.0:
        x1 += (x2 - x1) * -d1 / (d2 - d1)
        d1 = 0.0
    elif d2 < 0.0:
        x2 -= (x2 - x1) * -d2 / (d1 - d2)
        d2 = 0.0
    return x1, x2, d1, d2


def run(zephra, folder):
    """Runs `zephra -e case.dat` in folder, after removing what an earlier
    run wrote there; its exit status."""
    for name in os.listdir(folder):
        if name != "case.dat" and name.startswith("case"):
            os.remove(os.path.join(folder, name))
    done = subprocess.run([zephra, "-e", "case.dat"], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode


def run_all(zephra, folders, jobs):
    """Runs the folders, at most `jobs` at a time; their exit statuses."""
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        return list(pool.map(lambda folder: run(zephra, folder), folders))


def matching(names, runs):
    """The runs that match any of the patterns names, in the order of
    runs; all of them without names."""
    return [n for n in runs if not names or any(fnmatch.fnmatchcase(n, w) for w in names)]


def patterns(names, runs, up_to_digit=False):
    """names, with the runs of a family all among them written as
    "<family>*": a family is a name's words up to one of its "_" (the
    fewest words that hold) and, with up_to_digit, last the name up to its
    first digit; for the lines that say which runs a figure needs."""
    out = []
    for n in names:
        words = n.split("_")
        families = ["_".join(words[:k]) + "_" for k in range(1, len(words))]
        if up_to_digit:
            families.append(re.split(r"\d", n)[0])
        family = next((f for f in families if f != n and
                       all(m in names for m in runs if m.startswith(f))), None)
        item = family + "*" if family else n
        if item not in out:
            out.append(item)
    return out


def run_chosen(args, runs):
    """The runs that the names of a measure.py's command line (args, from
    measure_arguments) choose, as patterns, in the order of the names and
    then of runs (all of them without names): {name: its folder in
    args.dir}.  Unless --no-run, each one's input is written there (its
    function gives lines of case.dat or a dict of files) and they are run."""
    chosen = []
    for want in args.names or list(runs):
        chosen += [n for n in runs if fnmatch.fnmatch(n, want) and n not in chosen]
    folders = {name: os.path.join(args.dir, name) for name in chosen}
    if not args.no_run:
        for name in chosen:
            _write_run(folders[name], runs[name]())
        run_all(args.zephra, list(folders.values()), args.j)
    return folders


def check_names(ap, names, runs, patterns=False):
    """Ends the command with a usage error where a name is none of the runs
    (with `patterns`, where it matches none of them)."""
    for name in names:
        if not (any(fnmatch.fnmatchcase(run, name) for run in runs) if patterns
                else name in runs):
            ap.error(f"no run matches {name}" if patterns else f"no run named {name}")


def measure_arguments(doc, here, jobs, runs=None, patterns=False):
    """The command line of a trial's measure.py (doc: its docstring, here:
    its folder): --zephra (default build/zephra of the checkout; any other
    program, such as an installed one), --dir (default runs/ beside it), -j,
    --no-run and the names of the runs.  A name that is none of `runs`
    (where they are given; with `patterns`, one that matches none of them)
    is a usage error, and so is a program that is not there (with a word on
    what to give), unless --no-run."""
    ap = argparse.ArgumentParser(description=doc,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--zephra", default=os.path.join(here, "..", "..", "..", "build", "zephra"))
    ap.add_argument("--dir", default=os.path.join(here, "runs"))
    ap.add_argument("-j", type=int, default=jobs)
    ap.add_argument("--no-run", action="store_true")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if runs is not None:
        check_names(ap, args.names, runs, patterns)
    args.zephra = os.path.abspath(args.zephra)
    if not args.no_run and not os.access(args.zephra, os.X_OK):
        ap.error(f"no program at {args.zephra}: build it in the checkout "
                 "(scripts/example) or give --zephra PATH")
    return args


def inputs_main(doc, here, runs, case_lines):
    """The command line of a trial's make_inputs.py (doc: its docstring,
    here: its folder): case.dat beside it, from case_lines(); with --runs
    DIR every run of runs (name -> a function giving its input lines), or
    the NAMEs given, to DIR/<name>/case.dat; with --list their names.  A
    NAME that is none of the runs, or NAMEs without --runs, are a usage
    error.  A run whose function gives a dict in place of lines has side
    files: the dict maps each file's name to its text (or bytes), case.dat
    among them, and they are written together (write_files)."""
    ap = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    ap.add_argument("--runs", metavar="DIR", help="write every run to DIR/<name>/case.dat")
    ap.add_argument("--list", action="store_true", help="print the names of the runs")
    ap.add_argument("names", nargs="*", help="only these runs (with --runs)")
    args = ap.parse_args()
    if args.names and not args.runs:
        ap.error("NAMEs choose runs to write with --runs DIR")
    check_names(ap, args.names, runs)
    if args.list:
        print("\n".join(runs))
        return
    if not args.runs:
        _write_run(here, case_lines())
        return
    for name, lines in runs.items():
        if not args.names or name in args.names:
            _write_run(os.path.join(args.runs, name), lines())


def _write_run(folder, content):
    """The input of one run into folder: case.dat from its lines, or every
    file of a dict of files."""
    if isinstance(content, dict):
        write_files(folder, content)
    else:
        write(os.path.join(folder, "case.dat"), "\n".join(content) + "\n")
