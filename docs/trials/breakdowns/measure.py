#!/usr/bin/env python3
"""Runs the breakdown trials and, for every run that breaks down, the twin
of each remedy its message advises; prints how each run and each twin
ended, and a summary.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 4] [--no-run] [NAME ...]

make_inputs.py writes each run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at
a time, and then the twins, DIR/<name>__twin_step and
DIR/<name>__twin_spread_k<K>r<R>.  With --no-run the result files already in
DIR are read (the twins' too).  NAMEs choose some of the runs (a name with
* or ? chooses every run it matches).

A breakdown's message (the error file, after "ERROR in: unsteady_flow: ")
gives why the solution diverged, the withdrawals of its river that fell
short and, after its last "; ", the advice: remedies separated by ", or ",
ending in " may help".  The twin of each remedy is the run's input with:
  a time step of X h            every YDT row's step (item 2) set to X;
  a shorter time step           the step a fifth as long;
  spreading lateral inflow K of river R over the reach it draws from (LFL)
                                that lateral's LFL from the location of the
                                cross section four sections upstream of the
                                uppermost section it takes from (the river's
                                first section if fewer) to its lowest end;
  a base flow that keeps every river wet
                                in the tributary's layouts, the tributary
                                kept at 15 ft3/s below its diversion; in
                                the others 1 m3/s more on every upstream
                                series row (make_inputs.base_flow_twin).
The message of the program before this one named one withdrawal ("after the
withdrawal of lateral inflow K of river R drained ...") and advised spreading
the withdrawal (its twin: spreading that lateral), a shorter step, or "a
withdrawal no larger than the river brings" (no twin); it is read too.

What is printed for each run:
  end      "normal", or "breaks down at" the time (h) at the start of the
           step that broke down, the cross section (its number through the
           rivers) and why, in the message's words;
  short    the withdrawals the message lists: lateral K/R, from when, and
           the message's words for it (and how many more it counts);
  named    where none fell short, the withdrawal the message names as taking
           all it asks;
  advice   the remedies, each with its twin and how the twin ended;
  rise     the most any section stood deeper than at the start (the first
           block of the profile file), in m (ft in an English run), with the
           river, its section and the time: a pond shows here;
  reports  each withdrawal report of the error file: lateral k/r, why in
           the error file's words ("the river held less water than it
           takes"; "the river brings more ..., spreading it ... may help"
           where it takes at one section; "... but it drained cross
           sections it draws from" where it is spread), the first time (h)
           it fell short and the volume not taken (m3; ft3 in an English
           run);
  other    any other line of the error file (a warning that the layout
           should not give).
Then, each from the runs it needs (where one of them was not chosen, or did
not run, a line "left out: " says what and which runs):
  every run's end in a table (a layout and method a line, a step a column:
  "normal", or the time and section of the breakdown; "-" for a run not
  chosen);
  per layout, a table of its runs (a method and step a line: the end; for
  a breakdown the river and section it names, counted in that river, that
  section's discharge and depth in the last result block at or before the
  step that broke down, the withdrawals the message lists, its advice and
  how each remedy's twin ended);
  for the tributary's layouts, how many runs broke down with each step,
  how many breakdowns of each kind, and over those at the tributary's
  second-last section the ranges, in the last block before each, of the
  depth of its last section and of the discharge and depth of the section
  named;
  counts over the runs chosen (all of them without NAMEs): the normal ends
  and the breakdowns, how many first remedies' twins ran to their end, how
  many breakdowns had at least one remedy whose twin ran, per kind of
  remedy how often it was advised (first), had a twin and its twin ran to
  its end, how many of the time steps advised are a tenth of the run's
  step, and how many messages say "is needed";
  the table of the input reference (section 6.4): per group of layouts the
  runs, the breakdowns, and for each remedy in how many of the breakdowns
  that advised it its twin ran to its end (and how many advised it with no
  twin);
and the time measure.py took.
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs as mi  # noqa: E402
import trials  # noqa: E402

# ---- the message of a breakdown ------------------------------------------------
NUMBER = r"[-+\d.eE]+"
# The message and the line of time and section after it.
BREAKDOWN = re.compile(r"ERROR in: unsteady_flow: (?:the solution diverged|the flow system could "
                       r"not be solved) \((?P<why>[^)]*)\)(?P<rest>[^\n]*), tt, xc =\n\s*"
                       r"(?P<t>" + NUMBER + r")\s*,\s*(?P<xc>" + NUMBER + r")")
# The withdrawals that fell short, and each of them.
SHORT = re.compile(r"^ after withdrawals fell short \((?P<list>.*)\)$")
SHORT_ITEM = re.compile(r"^lateral inflow (?P<k>\d+) of river (?P<r>\d+) from (?P<t>" + NUMBER +
                        r") h on, (?P<how>.*)$")
SHORT_MORE = re.compile(r"^and (?P<n>\d+) more of the river$")
# Where none fell short: the withdrawal that took near the section.
NEAR = re.compile(r"^ while the withdrawal of lateral inflow (?P<k>\d+) of river (?P<r>\d+) took "
                  r"all it asks$")
ADVICE_END = " may help"
REMEDY_SEPARATOR = re.compile(r", (?:or )?")
REMEDIES = [
    ("step", re.compile(r"^a time step of (?P<dt>" + NUMBER + r") h$")),
    ("spread", re.compile(r"^spreading lateral inflow (?P<k>\d+) of river (?P<r>\d+) over the reach "
                          r"it draws from \(LFL\)$")),
    ("shorter_step", re.compile(r"^a shorter time step$")),
    ("base_flow", re.compile(r"^a base flow that keeps every river wet$")),
]
# The older message: one withdrawal named, its own remedies.
OLD_NAMED = re.compile(r"^ after the withdrawal of lateral inflow (?P<k>\d+) of river (?P<r>\d+) "
                       r"(?P<how>drained .*) from (?P<t>" + NUMBER + r") h on\)$")
OLD_SPREAD = "spreading the withdrawal over the reach it draws from (LFL)"
OLD_SMALLER = "a withdrawal no larger than the river brings is needed"


def split_outside_brackets(text, separator):
    """text split at the last separator that lies outside brackets: (head,
    tail), or (text, "") where there is none."""
    parts = split_all_outside_brackets(text, separator)
    return (text, "") if len(parts) == 1 else (separator.join(parts[:-1]), parts[-1])


def parse_breakdown(text):
    """The breakdown an error file's text reports, or None: {t, xc, why,
    short: [(k, r, from, how)], more (short ones not listed), near ((k, r)
    of a withdrawal named though none fell short), advice, remedies:
    [(kind, args, words)]}; kind "other" for a remedy that no pattern
    knows."""
    m = BREAKDOWN.search(text)
    if not m:
        return None
    head, advice = split_outside_brackets(m.group("rest"), "; ")
    short, remedies = [], []
    listed = SHORT.match(head)
    old = OLD_NAMED.match(head)
    near = NEAR.match(head)
    more = 0
    if listed:
        for item in split_all_outside_brackets(listed.group("list"), "; "):
            s = SHORT_ITEM.match(item)
            n = SHORT_MORE.match(item)
            if s:
                short.append((int(s.group("k")), int(s.group("r")), float(s.group("t")),
                              s.group("how")))
            elif n:
                more += int(n.group("n"))
    elif old:
        short.append((int(old.group("k")), int(old.group("r")), float(old.group("t")),
                      old.group("how").rstrip(", ")))
    if advice.endswith(ADVICE_END):
        advice = advice[:-len(ADVICE_END)].rstrip(",")
    for words in REMEDY_SEPARATOR.split(advice.strip().rstrip(",")):
        words = words.strip()
        if not words:
            continue
        for kind, pattern in REMEDIES:
            r = pattern.match(words)
            if r:
                remedies.append((kind, tuple(float(v) if key == "dt" else int(v)
                                             for key, v in r.groupdict().items()), words))
                break
        else:
            if words == OLD_SPREAD and old:
                remedies.append(("spread", (short[0][0], short[0][1]), words))
            elif words == OLD_SMALLER:
                remedies.append(("smaller", (), words))
            else:
                remedies.append(("other", (), words))
    return dict(t=float(m.group("t")), xc=int(float(m.group("xc"))), why=m.group("why"),
                short=short, more=more,
                near=(int(near.group("k")), int(near.group("r"))) if near else None,
                advice=advice, remedies=remedies)


def split_all_outside_brackets(text, separator):
    """text split at every separator that lies outside brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += c == "("
        depth -= c == ")"
        if depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            start = i + len(separator)
    return parts + [text[start:]]


# Sample messages: the new form and the older one.
SAMPLES = [
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after withdrawals fell short (lateral inflow 2 of river 1 "
     "from 950.35 h on, the river bringing it less than it asks; lateral inflow 1 of river 1 from "
     "1291.75 h on, the river bringing it more than it asks); a time step of 0.01 h, or spreading "
     "lateral inflow 2 of river 1 over the reach it draws from (LFL), may help, tt, xc =\n"
     "             1293.05    ,    8.00000    , \n",
     dict(t=1293.05, xc=8, why="water passing a cross section faster than 140 m/s, or with no "
          "flow area",
          short=[(2, 1, 950.35, "the river bringing it less than it asks"),
                 (1, 1, 1291.75, "the river bringing it more than it asks")],
          remedies=[("step", (0.01,)), ("spread", (2, 1))])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after withdrawals fell short (lateral inflow 1 of river 1 "
     "from 9 h on, the river bringing it less than it asks; lateral inflow 2 of river 1 from "
     "9.5 h on, the river bringing it less than it asks; lateral inflow 3 of river 1 from 10 h "
     "on, the river bringing it more than it asks; and 2 more of the river); a time step of "
     "0.004 h may help, tt, xc =\n   11.0    ,    9.00000    , \n",
     dict(t=11.0, xc=9, short=[(1, 1, 9.0, "the river bringing it less than it asks"),
                               (2, 1, 9.5, "the river bringing it less than it asks"),
                               (3, 1, 10.0, "the river bringing it more than it asks")],
          more=2, remedies=[("step", (0.004,))])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) while the withdrawal of lateral inflow 1 of river 3 took "
     "all it asks; a time step of 0.01 h, or spreading lateral inflow 1 of river 3 over the "
     "reach it draws from (LFL), may help, tt, xc =\n   3.4    ,    30.0000    , \n",
     dict(t=3.4, xc=30, short=[], near=(1, 3), remedies=[("step", (0.01,)), ("spread", (1, 3))])),
    ("ERROR in: unsteady_flow: the solution diverged (a water surface more than 1000 m above its "
     "section's bed); a shorter time step may help, tt, xc =\n   12.5000    ,    3.00000    , \n",
     dict(t=12.5, xc=3, why="a water surface more than 1000 m above its section's bed", short=[],
          remedies=[("shorter_step", ())])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area); a base flow that keeps every river wet may help, tt, xc =\n"
     "             699.550    ,    52.0000    , \n",
     dict(t=699.55, xc=52, why="water passing a cross section faster than 140 m/s, or with no "
          "flow area", short=[], remedies=[("base_flow", ())])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after withdrawals fell short (lateral inflow 1 of river 3 "
     "from 22.8 h on, the river bringing it more than it asks); spreading lateral inflow 1 of "
     "river 3 over the reach it draws from (LFL), a time step of 0.02 h, or a base flow that "
     "keeps every river wet may help, tt, xc =\n   22.9000    ,    30.0000    , \n",
     dict(t=22.9, xc=30, why="water passing a cross section faster than 140 m/s, or with no "
          "flow area", short=[(1, 3, 22.8, "the river bringing it more than it asks")],
          remedies=[("spread", (1, 3)), ("step", (0.02,)), ("base_flow", ())])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after the withdrawal of lateral inflow 1 of river 1 drained "
     "its cross section (it took most of the water reaching the section at one place, from "
     "809.05 h on); spreading the withdrawal over the reach it draws from (LFL) may help, tt, "
     "xc =\n             809.050    ,    13.0000    , \n",
     dict(t=809.05, xc=13, why="water passing a cross section faster than 140 m/s, or with no "
          "flow area",
          short=[(1, 1, 809.05, "drained its cross section (it took most of the water reaching "
                  "the section at one place")],
          remedies=[("spread", (1, 1))])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after the withdrawal of lateral inflow 2 of river 1 drained "
     "the river (it took more water than the river brings from 950.35 h on); a withdrawal no "
     "larger than the river brings is needed, tt, xc =\n   1293.05    ,    8.00000    , \n",
     dict(t=1293.05, xc=8, why="water passing a cross section faster than 140 m/s, or with no "
          "flow area",
          short=[(2, 1, 950.35, "drained the river (it took more water than the river brings")],
          remedies=[("smaller", ())])),
    ("ERROR in: unsteady_flow: the solution diverged (water passing a cross section faster than "
     "140 m/s, or with no flow area) after the withdrawal of lateral inflow 1 of river 1 drained "
     "cross sections it draws from (though the river brings more water than it takes, from "
     "2.5 h on), tt, xc =\n   3.0    ,    4.00000    , \n",
     dict(t=3.0, xc=4, why="water passing a cross section faster than 140 m/s, or with no flow "
          "area",
          short=[(1, 1, 2.5, "drained cross sections it draws from (though the river brings "
                  "more water than it takes")],
          remedies=[])),
]


def layout_groups(names):
    """The runs grouped as the input reference's table gives them: (group,
    [name, ...]) in the order of the layouts."""
    groups = {}
    for layout in mi.LAYOUTS:
        group = ("a pump at one section" if layout.startswith("one_") else
                 "a pump below a confluence" if layout.startswith(("network_", "confluence"))
                 else "canals" if layout.startswith("canals")
                 else "tributary" if layout.startswith("tributary")
                 else {"series": "pumps in series", "last": "a pump at the last section"}[layout])
        groups.setdefault(group, []).extend(
            n for n in names if re.fullmatch(re.escape(layout) + r"_m\d_dt[\d.]+", n))
    return [(g, members) for g, members in groups.items() if members]


def check_parser():
    """Parses the sample messages; the list of those read wrong."""
    wrong = []
    for text, want in SAMPLES:
        got = parse_breakdown(text)
        got = got and dict(got, remedies=[(k, a) for k, a, _ in got["remedies"]])
        if not got or any(got[key] != value for key, value in want.items()):
            wrong.append((text.split("\n")[0][25:90], got))
    return wrong


# ---- the twins -------------------------------------------------------------------

def run_step(text):
    """The step of a run's input (its first YDT row's)."""
    return next(float(line.split()[2]) for line in text.splitlines() if line.startswith("YDT"))


def with_step(text, dt):
    """The input with every YDT row's step set to dt."""
    out = []
    for line in text.splitlines():
        if line.startswith("YDT"):
            items = line.split()
            items[2] = mi.f(dt)
            line = " ".join(items)
        out.append(line)
    return "\n".join(out) + "\n"


def rivers_of(text):
    """For each river (from its UFB record on): the line numbers of its LFL
    records and the locations of its sections, in input order."""
    rivers = []
    for n, line in enumerate(text.splitlines()):
        items = line.split()
        if not items:
            continue
        if items[0] == "UFB":
            rivers.append(dict(lfl=[], xs=[]))
        elif items[0] == "LFL":
            rivers[-1]["lfl"].append(n)
        elif items[0] == "XST":
            rivers[-1]["xs"].append(float(items[1]))
    return rivers


def spread_reach(xs, x1, x2):
    """The reach a withdrawal over x1 to x2 of a river with sections at xs is
    spread over: from the section four above the uppermost section it takes
    from (or the river's first) to its lowest end."""
    rising = xs[-1] > xs[0]
    lo, hi = min(x1, x2), max(x1, x2)
    if hi - lo < 0.1:      # equal ends: a reach of 0.1 toward higher locations
        hi = lo + 0.1
    # Each section's control length, half way to its neighbours.
    taken = []
    for i, x in enumerate(xs):
        a = x if i == 0 else 0.5 * (x + xs[i - 1])
        b = x if i == len(xs) - 1 else 0.5 * (x + xs[i + 1])
        a, b = min(a, b), max(a, b)
        if min(b, hi) - max(a, lo) > 0:
            taken.append(i)
    first = max(0, min(taken) - 4)
    return xs[first], (max(x1, x2) if rising else min(x1, x2))


def with_spread(text, k, r):
    """The input with lateral k of river r spread over the reach it draws
    from; and that reach, or None where the input has no such lateral."""
    rivers = rivers_of(text)
    if not 1 <= r <= len(rivers) or not 1 <= k <= len(rivers[r - 1]["lfl"]):
        return None, None
    river = rivers[r - 1]
    lines = text.splitlines()
    n = river["lfl"][k - 1]
    _, x1, x2 = lines[n].split()[:3]
    top, bottom = spread_reach(river["xs"], float(x1), float(x2))
    lines[n] = f"LFL {mi.f(top)} {mi.f(bottom)}"
    return "\n".join(lines) + "\n", (top, bottom)


def twin_of(name, text, kind, args):
    """(twin name, its input, what it changes) for a remedy, or None where
    the remedy has no twin."""
    if kind in ("step", "shorter_step"):
        dt = args[0] if kind == "step" else run_step(text) / 5.0
        return f"{name}__twin_step", with_step(text, dt), f"step {mi.f(dt)} h"
    if kind == "spread":
        k, r = args
        spread, reach = with_spread(text, k, r)
        if spread is None:
            return None
        return (f"{name}__twin_spread_k{k}r{r}", spread,
                f"LFL {mi.f(reach[0])} {mi.f(reach[1])}")
    if kind == "base_flow":
        twin = mi.base_flow_twin(name)
        if twin is not None:
            return f"{name}__twin_base_flow", "\n".join(twin[0]) + "\n", twin[1]
    return None


# ---- reading a run ------------------------------------------------------------

REPORT = re.compile(r"the withdrawal of lateral inflow (\d+) of river (\d+) could not be met in "
                    r"full \(([^\n]*?)\); first time[^\n]*\n\s*(" + NUMBER + r")\s*,\s*(" +
                    NUMBER + r")")
# Lines of the error file that a breakdown or a withdrawal falling short
# brings; any other is printed.
EXPECTED = ("could not be met in full", "made water where", "ran dry at a cross section before",
            "ERROR in: unsteady_flow: the solution diverged",
            "ERROR in: unsteady_flow: the flow system could not be solved")


# A withdrawal report's reason, in the error file's words.
WHY_WORDS = {"less": '"the river held less water than it takes"',
             "spread": '"the river brings more ..., spreading it ... may help"',
             "drained": '"the river brings more ..., but it drained cross sections it draws from"'}


def english(text):
    """Whether an input is in English units (YSL item 6 = 0)."""
    return any(line.split()[6:7] == ["0"] for line in text.splitlines()
               if line.startswith("YSL"))


def read_run(folder):
    """{breakdown, reports, other, rise} of a run's files; None where it
    has not run."""
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return None
    text = open(path).read()
    reports = []
    for m in REPORT.finditer(text):
        why = ("less" if "held less" in m.group(3) else
               "spread" if "spreading" in m.group(3) else "drained")
        reports.append((int(m.group(1)), int(m.group(2)), why, float(m.group(4)),
                        float(m.group(5))))
    other = [line.strip() for line in text.splitlines() if line.startswith("ERROR in:")
             and not any(e in line for e in EXPECTED)]
    ended = "NORMAL TERMINATION" in open(os.path.join(folder, "case_OUT.DAT")).read() \
        if os.path.exists(os.path.join(folder, "case_OUT.DAT")) else False
    breakdown = parse_breakdown(text)
    if breakdown is None and not ended and "TERMINATING" in text:
        other.append("(the run ended without a breakdown's message)")
    return dict(breakdown=breakdown, reports=reports, other=other, rise=rise_of(folder))


def rise_of(folder):
    """(the most a section stood deeper than at the start, river, section,
    time) over the blocks of the profile file."""
    path = os.path.join(folder, "case_OUT_Profile.DAT")
    if not os.path.exists(path):
        return None
    blocks = trials.read_profile(path)
    if not blocks:
        return None
    times = sorted(blocks)
    start = {(r["riv"], r["xc"]): r["z"] - r["zb"] for r in blocks[times[0]]}
    best = (0.0, 0, 0, times[0])
    for t in times[1:]:
        for r in blocks[t]:
            rise = r["z"] - r["zb"] - start[(r["riv"], r["xc"])]
            if rise > best[0]:
                best = (rise, r["riv"], r["xc"], t)
    return best


def slot_of(text, xc):
    """(river, section) of slot xc of an input, the slots counted through the
    rivers (each river's outlet after its last section, as section n + 1)."""
    for r, river in enumerate(rivers_of(text), 1):
        n = len(river["xs"])
        if xc <= n + 1:
            return r, xc
        xc -= n + 1
    return None


def before_breakdown(folder, tt, river, section):
    """(t, q, depth, depth of the river's last section) of a river's section
    in the last block of the profile file at or before tt (its last section
    for the outlet's slot); None where there is none."""
    blocks = trials.read_profile(os.path.join(folder, "case_OUT_Profile.DAT"))
    times = [t for t in sorted(blocks) if t <= tt + 1e-9]
    rows = [r for r in blocks[times[-1]] if r["riv"] == river] if times else []
    if not rows:
        return None
    row = next((r for r in rows if r["xc"] == section), rows[-1])
    return times[-1], row["q"], row["z"] - row["zb"], rows[-1]["z"] - rows[-1]["zb"]


def remedies_words(b):
    """A breakdown's remedies, short: "step 0.005 h, spreading 1/2"."""
    words = []
    for kind, args, text in b["remedies"]:
        words.append(f"step {args[0]:g} h" if kind == "step" else
                     f"spreading {args[0]}/{args[1]}" if kind == "spread" else
                     kind.replace("_", " ") if kind in ("base_flow", "shorter_step") else text)
    return ", ".join(words) or "(none)"


def twin_words(run, text):
    """A twin's end, short: "normal", or the time of its breakdown and the
    river and section it names (text: the input, whose rivers the twin's
    are)."""
    if run is None or run["breakdown"] is None:
        return end_words(run)
    b = run["breakdown"]
    where = slot_of(text, b["xc"])
    return f"{b['t']:g} h, " + (f"{where[0]}, {where[1]}" if where else f"xc {b['xc']}")


def say_left_out(what, needs, gone):
    """The line that says a table or figure was left out, the runs it needs
    and which of them were not chosen or did not run."""
    print(f"left out: {what}: it needs {needs}, and {len(gone)} of them were not chosen or did "
          f"not run (" + ", ".join(gone[:3]) + (", ..." if len(gone) > 3 else "") + ")")


def layout_names(layout):
    """The runs of a layout, a method and step each: [(method, step, name)]."""
    return [(m, dt, mi.run_name(layout, m, dt)) for m in mi.METHODS for dt in mi.STEPS]


def every_end(read):
    """Every run's end, a layout and method a line, a step a column."""
    print("\nEvery run's end: \"normal\" where it ran to its end, else the start of the step that "
          "broke down and its cross section (xc: its number through the rivers); \"-\" where it "
          "was not chosen\n")
    print(f"{'layout, method':28s}" + "".join(f"{'dt ' + mi.f(dt) + ' h':>22s}"
                                              for dt in mi.STEPS))
    gone = []
    for layout in mi.LAYOUTS:
        for m in mi.METHODS:
            names = [mi.run_name(layout, m, dt) for dt in mi.STEPS]
            gone += [n for n in names if read.get(n) is None]
            if not any(n in read for n in names):
                continue
            cells = []
            for n in names:
                b = read.get(n) and read[n]["breakdown"]
                cells.append("-" if n not in read else f"{b['t']:g} h, xc {b['xc']}" if b
                             else end_words(read[n]))
            print(f"{layout + '_m' + str(m):28s}" + "".join(f"{c:>22s}" for c in cells))
    if gone:
        say_left_out("the rest of the table of every run's end",
                     f"all {len(mi.all_runs())} runs", gone)


def layout_tables(read, twins, twin_read, folder):
    """Per layout, a line per method and step: the end, the river and section
    of a breakdown, that section in the last block before it, the
    withdrawals that fell short, the advice and each remedy's twin."""
    print("\nPer layout: each run's end (the start of the step that broke down), the river"
          " and section it names, that section's discharge and depth in the last result"
          " block before (the run's units; and the depth of that river's last section), the"
          " withdrawals the message lists (k/r, from"
          " when, the river bringing less or more than it asks), its advice, and how each"
          " remedy's twin ended.")
    partial = []
    for layout in mi.LAYOUTS:
        names = [x for x in layout_names(layout) if read.get(x[2]) is not None]
        if len(names) < len(mi.METHODS) * len(mi.STEPS):
            partial.append(layout)
        if not names:
            continue
        print(f"\n{layout}\n")
        print("| method | step (h) | end | river, section (counted in that river) | before: t (h),"
              " q, depth (the river's last section's depth) | withdrawals listed short: k/r from"
              " (h) (the river bringing less or more) | advice | twins: how each ended |")
        print("|---|---|---|---|---|---|---|---|")
        for m, dt, name in names:
            b = read[name]["breakdown"]
            if b is None:
                print(f"| {m} | {mi.f(dt)} | {end_words(read[name])} | | | | | |")
                continue
            text = open(os.path.join(folder[name], "case.dat")).read()
            where = slot_of(text, b["xc"])
            before = where and before_breakdown(folder[name], b["t"], *where)
            short = "; ".join(f"{k}/{r} from {t:g} h ({how.split('bringing it ')[-1].split()[0]})"
                              for k, r, t, how in b["short"])
            if b["near"]:
                short = f"none; named {b['near'][0]}/{b['near'][1]}"
            ends = "; ".join(f"{kind}: " + (twin_words(twin_read[twin[0]], text) if twin
                                            else "no twin")
                             for kind, _, twin in twins[name])
            print(f"| {m} | {mi.f(dt)} | {b['t']:g} h | "
                  + (f"{where[0]}, {where[1]}" if where else f"xc {b['xc']}") + " | "
                  + (f"{before[0]:g}, {before[1]:.3g}, {before[2]:.3g} ({before[3]:.3g})"
                     if before else "-")
                  + f" | {short or '-'} | {remedies_words(b)} | {ends} |")
    if partial:
        gone = [n for layout in partial for _, _, n in layout_names(layout)
                if read.get(n) is None]
        say_left_out("the per-layout tables (or their rows) of " + ", ".join(partial),
                     "the 9 runs of each layout", gone)


def tributary_summary(read, folder):
    """The tributary's layouts: per step, how many runs broke down; per
    kind of breakdown, how many; and, over the breakdowns at the
    tributary's second-last section (river 2), the ranges in the last
    result block before each breakdown of the tributary's last section's
    depth and of the discharge and depth of the section named."""
    names = [n for layout in mi.LAYOUTS if layout.startswith("tributary")
             for _, _, n in layout_names(layout)]
    gone = [n for n in names if read.get(n) is None]
    if gone:
        say_left_out("the tributary's summary", f"the {len(names)} runs tributary*", gone)
        return
    print("\nThe tributary (river 2, 22 sections), every layout and variant:")
    for dt in mi.STEPS:
        runs = [n for n in names if n.endswith("_dt" + mi.f(dt))]
        broke = [n for n in runs if read[n]["breakdown"]]
        print(f"  with {mi.f(dt)} h steps {len(broke)} of {len(runs)} runs broke down")
    broke = [n for n in names if read[n]["breakdown"]]
    whys = {}
    for n in broke:
        whys.setdefault(read[n]["breakdown"]["why"], []).append(n)
    for why, ns in whys.items():
        print(f"  {len(ns)} of the {len(broke)} breakdowns: {why}")
    second_last = []
    for n in broke:
        b = read[n]["breakdown"]
        text = open(os.path.join(folder[n], "case.dat")).read()
        where = slot_of(text, b["xc"])
        before = where == (2, 21) and before_breakdown(folder[n], b["t"], *where)
        if before:
            second_last.append(before)
    if second_last:
        last = [x[3] for x in second_last]
        q = [x[1] for x in second_last]
        depth = [x[2] for x in second_last]
        print(f"  {len(second_last)} of the {len(broke)} breakdowns at the tributary's "
              f"second-last section (21); in the last result block before each: the "
              f"tributary's last section {min(last):.3g} to {max(last):.3g} ft deep, the "
              f"section named passing {min(q):.3g} to {max(q):.3g} ft3/s, {min(depth):.3g} "
              f"to {max(depth):.3g} ft deep")


def end_words(run):
    if run is None:
        return "not run"
    b = run["breakdown"]
    if b is None:
        return "normal" if not run["other"] or "(the run ended" not in run["other"][-1] \
            else "fatal"
    return f"breaks down at {b['t']:g} h, xc {b['xc']}"


def twin_ran(twin, twin_read):
    """Whether a remedy's twin (name, what it changes) ran to its end."""
    return twin is not None and twin_read[twin[0]] is not None and \
        end_words(twin_read[twin[0]]) == "normal"


def summary(read, twins, twin_read):
    """Over the runs read: the breakdowns, how many first remedies' twins
    ran to their end, how many breakdowns had a remedy whose twin did, per
    kind of remedy how often it was advised (first), had a twin and its
    twin ran to its end, and how many messages say "is needed"."""
    every = mi.all_runs()
    chosen = list(read)
    broke = [n for n in chosen if read[n] and read[n]["breakdown"]]
    gone = [n for n in every if read.get(n) is None]
    first_ran = sum(1 for n in broke if twins[n] and twin_ran(twins[n][0][2], twin_read))
    any_ran = sum(1 for n in broke if any(twin_ran(t[2], twin_read) for t in twins[n]))
    print(f"\nCounts over the {len(chosen)} runs"
          + (f" chosen, of the {len(every)}" if gone else "") + ":")
    print(f"  normal ends {sum(1 for n in chosen if read[n] and end_words(read[n]) == 'normal')};"
          f" breakdowns {len(broke)}")
    print(f"  breakdowns whose first remedy's twin ran to its end: {first_ran} of {len(broke)}")
    print(f"  breakdowns with at least one remedy whose twin ran to its end: {any_ran} of "
          f"{len(broke)}")
    kinds = {}
    for n in broke:
        for i, (kind, _, twin) in enumerate(twins[n]):
            c = kinds.setdefault(kind, [0, 0, 0, 0])
            c[0] += 1
            c[1] += i == 0
            c[2] += twin is not None
            c[3] += twin_ran(twin, twin_read)
    print("  per remedy: the breakdowns that advised it, advised it first, had its twin, and "
          "whose twin ran to its end")
    print(f"  {'remedy':14s} {'advised':>8s} {'first':>6s} {'twins':>6s} {'ran':>5s}")
    for kind, (advised, first, built, ran) in sorted(kinds.items()):
        print(f"  {kind:14s} {advised:8d} {first:6d} {built:6d} {ran:5d}"
              + ("" if built else "  (no twin)"))
    steps = [(args[0], read[n]["dt"]) for n in broke
             for kind, args, _ in read[n]["breakdown"]["remedies"] if kind == "step"]
    print(f"  time steps advised that are a tenth of the run's step: "
          f"{sum(1 for x, dt in steps if abs(x - dt / 10.0) < 1e-9)} of {len(steps)}")
    needed = sum(1 for n in chosen if read[n] and read[n]["breakdown"] and
                 "is needed" in read[n]["breakdown"]["advice"])
    print(f"  messages saying \"is needed\": {needed}")
    if gone:
        say_left_out("these counts over every run", f"all {len(every)} runs", gone)


def remedies_table(read, twins, twin_read):
    """Per group of layouts, the table of the input reference (section
    6.4): its runs, its breakdowns, and for each remedy in how many of the
    breakdowns that advised it (with a twin) its twin ran to its end."""
    print("\nPer group of layouts: the runs, the breakdowns, and for each remedy the breakdowns "
          "whose twin of it ran to its end, of those that advised it (\"-\": advised in none)\n")
    partial, heading = [], False
    for group, members in layout_groups(list(mi.all_runs())):
        gone = [n for n in members if read.get(n) is None]
        if gone:
            partial.append((group, gone))
            continue
        if not heading:
            print("| Layout | Runs | Breakdowns | A tenth of the step | Spreading | A base flow |")
            print("|---|---|---|---|---|---|")
            heading = True
        g_broke = [n for n in members if read[n]["breakdown"]]
        cell = {}
        for kind in ("step", "spread", "base_flow"):
            advised = [t for n in g_broke for t in twins[n] if t[0] == kind]
            built = [t for t in advised if t[2] is not None]
            ran = sum(1 for t in built if twin_ran(t[2], twin_read))
            missing = len(advised) - len(built)
            cell[kind] = ("-" if not advised else f"advised {missing}, no twin" if not built
                          else f"{ran} of {len(built)}" +
                          (f" (advised {missing} more, no twin)" if missing else ""))
        print(f"| {group} | {len(members)} | {len(g_broke)} | {cell['step']} | {cell['spread']} "
              f"| {cell['base_flow']} |")
    for group, gone in partial:
        say_left_out(f"the row \"{group}\"", "every run of its layouts", gone)


# ---- the command -----------------------------------------------------------------

def main():
    started = time.time()
    runs = mi.all_runs()
    args = trials.measure_arguments(__doc__, HERE, 4, runs, patterns=True)
    wrong = check_parser()
    for first_line, got in wrong:
        print(f"parser: sample read wrong: {first_line}...: {got}")
    print(f"parser: {len(SAMPLES) - len(wrong)} of {len(SAMPLES)} sample messages read as meant")
    folder = trials.run_chosen(args, runs)
    chosen = list(folder)
    read = {name: read_run(folder[name]) for name in chosen}

    # The twins of every breakdown's remedies.
    twins = {}
    for name in chosen:
        run = read[name]
        if run is None or run["breakdown"] is None:
            continue
        text = open(os.path.join(folder[name], "case.dat")).read()
        run["dt"] = run_step(text)
        twins[name] = []
        for kind, remedy_args, words in run["breakdown"]["remedies"]:
            twin = twin_of(name, text, kind, remedy_args)
            twins[name].append((kind, words, twin and (twin[0], twin[2])))
            if twin and not args.no_run:
                trials.write(os.path.join(args.dir, twin[0], "case.dat"), twin[1])
    twin_names = [t[2][0] for ts in twins.values() for t in ts if t[2]]
    if not args.no_run:
        trials.run_all(args.zephra, [os.path.join(args.dir, n) for n in twin_names], args.j)
    twin_read = {n: read_run(os.path.join(args.dir, n)) for n in twin_names}

    pad = max(len(n) for n in chosen) if chosen else 10
    for name in chosen:
        run = read[name]
        print(f"{name:{pad}s}  {end_words(run)}"
              + (f" ({run['breakdown']['why']})" if run and run["breakdown"] else ""))
        if run is None:
            continue
        b = run["breakdown"]
        if b:
            for k, r, t, how in b["short"]:
                print(f"{'':{pad}s}    short: lateral {k}/{r} from {t:g} h, {how}")
            if b["more"]:
                print(f"{'':{pad}s}    short: {b['more']} more of the river")
            if b["near"]:
                print(f"{'':{pad}s}    named: lateral {b['near'][0]}/{b['near'][1]}, "
                      f"which took all it asks")
            print(f"{'':{pad}s}    advice: {b['advice'] or '(none)'}")
            for kind, words, twin in twins[name]:
                if twin is None:
                    print(f"{'':{pad}s}      {kind}: no twin")
                else:
                    print(f"{'':{pad}s}      {kind} ({twin[1]}): "
                          f"{end_words(twin_read[twin[0]])}")
        rise = run["rise"]
        if rise and rise[0] <= 0.0:
            print(f"{'':{pad}s}    rise: none")
        elif rise:
            print(f"{'':{pad}s}    rise {rise[0]:.3f} (river {rise[1]} section {rise[2]}, "
                  f"{rise[3]:g} h)")
        unit = "ft3" if english(open(os.path.join(folder[name], "case.dat")).read()) else "m3"
        for k, r, why, first, volume in run["reports"]:
            print(f"{'':{pad}s}    report: lateral {k}/{r} {WHY_WORDS[why]}: short from "
                  f"{first:g} h, {volume:.6g} {unit} not taken")
        for line in run["other"]:
            print(f"{'':{pad}s}    other: {line[:150]}")
    not_run = [n for n in twin_names if twin_read[n] is None]
    if not_run:
        say_left_out("the ends of the twins that did not run (counted below as not run to "
                     "their end)", "every twin of the breakdowns chosen", not_run)

    every_end(read)
    layout_tables(read, twins, twin_read, folder)
    tributary_summary(read, folder)
    summary(read, twins, twin_read)
    remedies_table(read, twins, twin_read)
    print(f"\nmeasure.py took {time.time() - started:.0f} s ({len(chosen)} runs, "
          f"{len(twin_names)} twins, -j {args.j})")


if __name__ == "__main__":
    main()
