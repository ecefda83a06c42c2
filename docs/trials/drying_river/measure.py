#!/usr/bin/env python3
"""Runs the drying-river trials of docs/input.md section 14.3 and prints the
figures the section quotes from them, read back from their result and error
files.

    python3 measure.py [--zephra PATH] [--dir DIR] [-j 3] [--no-run] [NAME ...]

make_inputs.py writes every run to DIR/<name>/case.dat (default DIR: runs/
beside this file); each is run there as `zephra -e case.dat`, at most -j at a
time.  With --no-run the result files already in DIR are read.  NAMEs choose
some of the runs (a name with * or ? chooses every run it matches): each table then shows the runs chosen, and a line
"left out: " says what it leaves out (a table, its rows or cells, a
summary) and the runs that would give it.

What is read, for each run:
  end       how the run ended: the time of its last result block at a normal
            end, else the breakdown's message (its words in brackets) and the
            time at the start of the step that broke down and the section
            given with it, with (in the table of the rivers, where the last
            block is the start of that step) its water there: "at its bed"
            or its depth; for the slot after the last section (the
            outlet's), "outlet slot" and the last section's; then the
            message's advice, each remedy in short words: "step 0.002 h"
            (a time step of that length), "base flow" (a base flow that
            keeps every river wet), "shorter step", "water at the start".
  made      the error file's report of the water made where the river ran
            dry: the first time (h), the section, the volume (m3); "-" where
            it reports none.
  shown     the water made that the results show, by the balance of section
            14.3: from the first result block (the start time's steady
            profile, which most of these runs start from; for those that
            start from a state of their own, the dam breaks and the closed
            outlet, the first block after it, "from t h") to the last, the water
            the river's sections store more (each section's flow area over
            its bed times its control length), less what passed in at the
            first section and out at the last (vol_water), less (1 - theta)
            times the step times the change of the first section's q less
            that of the last section's, less the lateral flows: what the
            withdrawals ask (their LFD rows) over that time, less what the
            error file reports they could not take (the blocks' qlatf
            cannot give it: no block is written after the first step).
  outlet    the blocks in which the last section stands at its bed: the
            first and last of them, the hours it stood there (the steps that
            end in such a block, with a block at every step), and the
            discharge it lets out then.
  pump      the error file's report of what a withdrawal could not take:
            the first time and the volume, against the volume it asked.
  speed     the largest speed shown (vel) in any block, and the section and
            the block that show it.
  lines     the lines of the error file after its two heading lines (a run
            that ends without a word has none).
For the draws out of a drained head (draw<q>), also the time at which the
head (section 1) first stands at its bed, in minutes after the turn at 1 h;
the depth of the deepest section below the head 12 minutes after the turn
(the block of 1.2 h); and, for each run that broke down at a section below
the head, the discharge of that section in the last three blocks and its
depth in the last (the start of the step that broke down).  Then the draws
are grouped by how they ended, as the section's table gives them (with
every draw), with what their messages advised and when the head first stood
at its bed.

For the side channel (side_channel_*, a network: its sections counted
through the rivers, each river's outlet after its last section), each run's
method, step, end, its advice, the least depth of the side channel's head
(river 3, section 1) in any block, the water made each river reports, and
the most the network's balance shows made at any block and at the end,
from the first block (the balance above, its inflow river 1's first
section, its outflows the last sections of rivers 2 and 3).

For the reservoir (reservoir_*): its end; the pool (the water of its five
sections at 118 m, each section's area times its control length); the
most the balance shows made at any block, from the first block after the
start (the start-time block shows the steady profile, not the pool), as a
volume and a share of the pool; the water made the error file reports,
and what the balance shows made from the last block at or before the
report's first time to the end; the largest speed shown; the film: the
largest discharge shown at a section less than 1 mm deep, with its time,
depth, flow area (from its points), the speed shown and the discharge of
the section below it; and the top section's depth at the end.

Then, for every run above that ended normally and made water, the water
made its error file reports against what the results' balance shows (the
river table's "shown", the side channel's at the end, the reservoir's from
the block before), the largest share apart first; with every run, the
largest difference in volume of those apart by more than 1 % of the report,
and the largest share of the others.

For the flashy river (flashy_*), a table of its runs, a base flow a line
(with its normal depth) and a step a column.  For the lake (lake*), a table
of each of its variants (the lake, each slot, the inflows), a level a line
and a method and step a column; the start-time block (the steady profile)
of each level and variant, every section's water surface and depth; each
run's end, the section and time of its "ran dry ... before the solution
diverged" line, the water made, the least depth shown, the largest
departure of a wet section's surface from the level and the largest speed
shown; the range of the start-time blocks' water surfaces over sections 1
to 3 and section 4's depth at 3, 4, 5 and 7.5 m, and sections 5 to 7 at
3 m; and a summary per variant (the lake's levels below a section's lowest
point and above every one apart), with why and with what advice its runs
broke down.  The lake's sections are counted
as the result files count them, interpolated ones too: its surveyed
sections L1 to L6 are sections 1, 2, 4, 5, 8 and 9.

Then the twins of every run that broke down, but the lake's variants (the
slots and the inflows): the run with a half, a fifth
and a tenth of its step (DIR/<name>__half, __fifth, __tenth; results every
step where the run writes them every step), and, where its message advises
a base flow, the run of the trial that keeps a base flow in its place
(flow_stops_base_flow, flow_stops_bed_row_base_flow, head_drawn_base_flow,
base_flow_for_draws for the draws, side_channel_q10_dt<h> for the side
channel, flashy_base1_dt<h> for the flashy river, flashy_base2_dt<h> where
it had 1 m3/s or more, lake8_m<method>_dt<h> for the lake: water over every
section); for each, "end" where it ran to its end, else the
start of the step that broke down and its section.  A summary counts the
twins that ran, by the advice of the breakdowns and by run (the name up to
its first number), says where the twins with a tenth of the step broke down
again, and sorts the draws that broke down by whether they ran with a half,
a fifth and a tenth of the step (with where and by when those that ran with
none of them broke down again).
"""
import copy
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import make_inputs  # noqa: E402
import trials  # noqa: E402

Q, QLAT, ZB, Z, VEL, VOL = 5, 6, 7, 8, 13, 22


def value(text):
    """A number of a result file; one whose exponent has three digits is
    written without its E ("0.417591896-212")."""
    try:
        return float(text)
    except ValueError:
        return float(re.sub(r"(\d)([-+]\d+)$", r"\1e\2", text))


def blocks(path):
    """Result blocks of the profile file: {t: [row of each section]}, a row
    a list of its numbers (0 in place of the identifier).  The end time's
    block stands twice in the file; the second is kept."""
    out = {}
    current_t, current = None, []
    with open(path) as f:
        for line in f:
            if not line.startswith(" ") or line.startswith(" t,"):
                continue
            v = line.split()
            row = [value(v[0]), value(v[1]), 0.0] + [value(x) for x in v[3:]]
            if current and (row[0] != current_t or row[3] <= current[-1][3]):
                out[current_t] = current
                current = []
            current_t = row[0]
            current.append(row)
    if current:
        out[current_t] = current
    return out


def area(c, y):
    """Flow area of the channel's trapezoid at depth y (vertical walls above
    its top)."""
    if not y > 0.0:
        return 0.0
    if y <= c.height:
        return (c.bed_width + c.side * y) * y
    return ((c.bed_width + c.side * c.height) * c.height
            + (c.bed_width + 2.0 * c.side * c.height) * (y - c.height))


def shown(c, b, t0, t1, not_taken=0.0):
    """The water the results show made from the block of t0 to that of t1;
    not_taken: the volume the withdrawals' reports say they could not
    take."""
    def storage(rows):
        n = len(rows)
        return sum(area(c, r[Z] - r[ZB]) * c.dx * (0.5 if k in (0, n - 1) else 1.0)
                   for k, r in enumerate(rows))
    s, e = b[t0], b[t1]
    passed = (e[0][VOL] - s[0][VOL]) - (e[-1][VOL] - s[-1][VOL])
    weighting = (1.0 - c.theta) * c.dt * ((e[0][Q] - s[0][Q]) - (e[-1][Q] - s[-1][Q]))
    # What the laterals took: what their LFD rows ask from t0 to t1, less
    # what the error file reports they could not take (counted from the
    # start, t0 here).  The blocks' qlatf cannot give it: no block is
    # written after the first step.
    asked = sum(q * 3600.0 * max(0.0, t1 - max(start, t0)) for _, q, start in c.pumps)
    lateral = -(asked - not_taken)
    return storage(e) - storage(s) - (passed - weighting + lateral)


def error_lines(folder):
    path = os.path.join(folder, "case_ERR.DAT")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [line.rstrip("\n") for line in f][2:]


def ran(folder):
    """Whether a run wrote its error file (it ran)."""
    return os.path.exists(os.path.join(folder, "case_ERR.DAT"))


def left_out(what, missing, runs):
    """Prints that `what` is left out and the runs it needs: those of a
    family (the words of a name up to one of its "_", the fewest, or the
    name up to its first digit) all of whose runs are among them as
    "<family>*"."""
    print(f"left out: {what} (needs {', '.join(trials.patterns(missing, runs, True))})")


def numbers(line):
    """The numbers of a line of values ("  4.52000    ,    8838.49    , ")."""
    try:
        return [float(x) for x in line.replace(",", " ").split()]
    except ValueError:
        return []


def reports(lines):
    """The water made (first, section, volume), the withdrawals' shortfalls
    (first, volume, why) and the breakdown (message, tt, xc) of an error
    file."""
    made, short, breakdown = None, [], None
    for k, line in enumerate(lines):
        nxt = numbers(lines[k + 1]) if k + 1 < len(lines) else []
        if "made water where its sections ran dry" in line:
            section = int(line.split("(first at cross section ")[1].split(",")[0])
            made = (nxt[0], section, nxt[1])
        elif "could not be met in full" in line:
            short.append((nxt[0], nxt[1], line.split("in full (")[1].split("); first time")[0]))
        elif "the solution diverged (" in line or "could not be solved" in line:
            breakdown = (line.split("unsteady_flow: ")[-1], nxt[0], int(nxt[1]))
    return made, short, breakdown


# The remedies of a breakdown's advice, in the words measure.py prints.
REMEDY_WORDS = (("a time step of ", "step "),
                ("a base flow that keeps every river wet", "base flow"),
                ("a shorter time step", "shorter step"),
                ("a start with water where the river flows", "water at the start"),
                ("spreading lateral inflow ", "spreading lateral "))


def advice_of(message):
    """The advice of a breakdown's message (after its last "; ", up to
    " may help"), each remedy in short words: "step 0.002 h, base flow",
    "base flow", "shorter step"."""
    advice = message.rsplit("; ", 1)[-1]
    advice = advice.split(" may help")[0].rstrip(",")
    out = []
    for words in advice.replace(", or ", ", ").split(", "):
        for long, short in REMEDY_WORDS:
            if words.startswith(long):
                words = short + words[len(long):]
                break
        out.append(words.replace(" over the reach it draws from (LFL)", ""))
    return ", ".join(out)


def why(message):
    """The words in brackets of a breakdown's message."""
    if "(" not in message:
        return message
    return message.split("(", 1)[1].split(")")[0]


def water_of(rows, xc):
    """The water of slot xc in a block: "at its bed" or its depth, for the
    slot after the last section the last section's ("outlet slot, ...")."""
    def depth(row):
        d = row[Z] - row[ZB]
        return "at its bed" if d == 0.0 else f"{d:.3f} m deep"
    if 1 <= xc <= len(rows):
        return depth(rows[xc - 1])
    if xc == len(rows) + 1:
        return "outlet slot, its last section " + depth(rows[-1])
    return "no such section"


def measure(name, c, folder):
    """What a run shows: a dict of the quantities above."""
    m = {"name": name}
    lines = error_lines(folder)
    prof = os.path.join(folder, "case_OUT_Profile.DAT")
    if lines is None or not os.path.exists(prof):
        m["missing"] = True
        return m
    b = blocks(prof)
    ts = sorted(b)
    made, short, breakdown = reports(lines)
    m.update(lines=lines, made=made, short=short, breakdown=breakdown, last=ts[-1])
    if breakdown:
        m["named_water"] = water_of(b[ts[-1]], breakdown[2])
    # The start-time block shows the steady profile: a run that starts from
    # its XIN state is balanced from the first block after it.
    m["from"] = ts[0] if c.from_steady_profile() or len(ts) < 2 else ts[1]
    m["shown"] = shown(c, b, m["from"], ts[-1], sum(volume for _, volume, _ in short))
    m["speed"], m["speed_at"] = max((abs(r[VEL]), (int(r[3]), t)) for t in ts for r in b[t])
    drained = [t for t in ts if b[t][-1][Z] == b[t][-1][ZB]]
    if drained:
        qs = [b[t][-1][Q] for t in drained]
        # the hours it stands at its bed: the steps that end in such a block
        # (every block a step apart where the results are written every step)
        steps = sum(1 for t0, t1 in zip(ts, ts[1:]) if t1 in drained
                    and abs(t1 - t0 - c.dt / 3600.0) < 1e-6)
        m["outlet"] = (drained[0], drained[-1], steps * c.dt / 3600.0, min(qs), max(qs))
    m["asked"] = sum(q * 3600.0 * (c.t_end - start) for _, q, start in c.pumps)
    head = [t for t in ts if t > 1.0 and b[t][0][Z] == b[t][0][ZB]]
    m["head_dry"] = head[0] if head else None
    film = [t for t in ts if abs(t - 1.2) < 1e-6]
    m["film"] = max(r[Z] - r[ZB] for r in b[film[0]][1:]) if film else None
    if breakdown and 1 < breakdown[2] <= len(b[ts[-1]]):  # not the head, nor the outlet's slot
        k = breakdown[2] - 1
        m["turning"] = [b[t][k][Q] for t in ts[-3:]]
        m["depth"] = b[ts[-1]][k][Z] - b[ts[-1]][k][ZB]
    return m


def river_table(results, runs, missing):
    """The rivers' table, a run a row, and what it leaves out."""
    if not results:
        left_out("the rivers' table", missing, runs)
        return
    print("| run | end | water made that the error file reports: first (h), section, volume"
          " (m3) | water made that the results' balance shows (m3), over the blocks (h) |"
          " outlet at its bed: from, to (h), for (h), its q (m3/s) |"
          " withdrawal not taken: first (h), volume (m3) [of asked] | largest speed"
          " shown (m/s) [section, h] | lines of the error file |")
    print("|---|---|---|---|---|---|---|---|")
    for m in results:
        if m.get("missing"):
            print(f"| {m['name']} | no results |")
            continue
        c = runs[m["name"]][0]
        since = f"from {m['from']:g} h " if m["from"] != 0.0 else ""
        print(f"| {m['name']} | {end(m, True)} | {made_text(m)} | {m['shown']:,.2f} "
              f"({since}at {m['last']:g} h) | {outlet_text(m)} | {short_text(m, c)} | "
              f"{speed_text(m, 2)} | {len(m['lines'])} |")
    print()
    for m in results:
        for line in m.get("lines", []):
            if line.startswith("ERROR in:"):
                print(f"    {m['name']}: {line}")
    if missing:
        left_out("rows of the rivers' table", missing, runs)


def speed_text(m, digits):
    section, t = m["speed_at"]
    return f"{m['speed']:.{digits}f} [section {section}, {t:g} h]"


def end(m, water=False):
    """How the run ended; with `water`, the water of the section named."""
    if m["breakdown"] is None:
        return f"normal, {m['last']:g} h"
    msg, tt, xc = m["breakdown"]
    advice = f"; {advice_of(msg)}"
    named = f" ({m['named_water']})" if water and abs(m["last"] - tt) < 1e-6 else ""
    return f"{why(msg)}: {tt:g} h, section {xc}{named}{advice} (last block {m['last']:g} h)"


def made_text(m):
    if m["made"] is None:
        return "-"
    first, section, volume = m["made"]
    return f"{first:g}, {section}, {volume:,.2f}"


def outlet_text(m):
    if "outlet" not in m:
        return "-"
    t0, t1, hours, q0, q1 = m["outlet"]
    q = f"{q0:.3f}" if abs(q1 - q0) < 5e-4 else f"{q0:.3f} to {q1:.3f}"
    return f"{t0:g}, {t1:g}, {hours:.2f}, {q}"


def short_text(m, c):
    if not m["short"]:
        return "-"
    return "; ".join(f"{first:g}, {volume:,.2f} [{m['asked']:,.0f}] ({reason})"
                     for first, volume, reason in m["short"])


def draws(results, runs, missing):
    """The draws' table, a run a row; then, with every draw, the draws
    grouped as the section's table."""
    if results:
        draw_rows(results)
        print()
    draw_groups(results, runs, missing)


def draw_rows(results):
    print("| draw (m3/s) | end | water made that the error file reports (m3) | water made that"
          " the results' balance shows (m3) | largest speed"
          " shown (m/s) [section] | head at its bed (min after the turn) | deepest below the"
          " head at 1.2 h (m) | q at the section that broke"
          " down, last three blocks (m3/s); its depth in the last |")
    print("|---|---|---|---|---|---|---|---|")
    for m in results:
        if m.get("missing"):
            print(f"| {m['name']} | no results |")
            continue
        head = f"{(m['head_dry'] - 1.0) * 60.0:.1f}" if m["head_dry"] is not None else "-"
        turning = ", ".join(f"{q:.2f}" for q in m.get("turning", [])) or "-"
        if "depth" in m:
            turning += f"; {m['depth']:.3f} m deep"
        volume = f"{m['made'][2]:,.1f}" if m["made"] else "-"
        film = f"{m['film']:.3f}" if m["film"] is not None else "-"
        print(f"| {m['name'][4:]} | {end(m)} | {volume} | {m['shown']:,.1f} | {m['speed']:.1f}"
              f" [section {m['speed_at'][0]}] | {head} | {film} | {turning} |")


def draw_groups(results, runs, missing):
    """The draws grouped as the section's table, what their messages advised
    and when the head first stood at its bed (with every draw)."""
    if missing:
        left_out(("rows of the draws' table, " if results else "the draws' table, ")
                 + "the draws grouped as the section's table and what their messages advised",
                 missing, runs)
        return
    print("Grouped as the section's table:")
    print()
    print("| Draw (m3/s) | Outcome |")
    print("|---|---|")
    groups = []
    for m in results:
        if m.get("missing"):
            continue
        if m["breakdown"] is None:
            key = "runs its 2 h" if abs(m["last"] - 2.0) < 1e-6 else f"ends at {m['last']:g} h"
        else:
            msg, _, xc = m["breakdown"]
            key = "ends: " + ("the upstream condition drew more than the head held"
                              if "upstream condition" in msg else
                              "the outlet drew more than the last section held"
                              if "the outlet of a river" in msg else why(msg).split(",")[0]) \
                + ("" if "upstream condition" in msg or "the outlet of" in msg
                   else " (the head)" if xc == 1 else " (below the head)")
        if groups and groups[-1][0] == key:
            groups[-1][1].append(m)
        else:
            groups.append((key, [m]))
    def span(lo, hi, fmt):
        return fmt.format(lo) if fmt.format(lo) == fmt.format(hi) else \
            fmt.format(lo) + " to " + fmt.format(hi)

    for key, ms in groups:
        qs = [m["name"][4:] for m in ms]
        draws_ = qs[0] if len(qs) == 1 else f"{qs[0]} to {qs[-1]}"
        if key == "runs its 2 h":
            made = [m["made"][2] if m["made"] else 0.0 for m in ms]
            fastest = max(ms, key=lambda m: m["speed"])
            detail = (f"{span(min(made), max(made), '{:,.0f}')} m3 made, speeds shown up to "
                      f"{fastest['speed']:.0f} m/s (section {fastest['speed_at'][0]}); "
                      f"below the head at most {max(m['film'] for m in ms):.3f} m deep at 1.2 h")
        else:
            tts = [m["breakdown"][1] for m in ms]
            xcs = sorted({m["breakdown"][2] for m in ms})
            detail = (f"at {span(min(tts), max(tts), '{:.2f}')} h, section "
                      f"{', '.join(str(x) for x in xcs)}")
            other = [m["name"][4:] for m in ms if "a base flow" not in m["breakdown"][0]]
            if other:
                detail += f" (a shorter step advised at {', '.join(other)})"
        print(f"| {draws_} | {key}: {detail} |")
    others = [m["name"][4:] for m in results if not m.get("missing") and m["breakdown"]
              and "a base flow" not in m["breakdown"][0]]
    print()
    print("Every breakdown's message advised a base flow" +
          (f" but at {', '.join(others)}" if others else "") + ".")
    heads = [(m["head_dry"] - 1.0) * 60.0 for m in results if not m.get("missing")
             and m["head_dry"] is not None]
    print(f"The head first stood at its bed {min(heads):.1f} to {max(heads):.1f} minutes after "
          f"the turn in {len(heads)} of the {len(results)} draws (the others broke down "
          "before a block showed it).")


# ---- the side channel and the twins of the breakdowns ------------------------

def last_time(folder):
    """The time of the last result block of a run's profile file, or None."""
    path = os.path.join(folder, "case_OUT_Profile.DAT")
    if not os.path.exists(path):
        return None
    last = None
    with open(path) as f:
        for line in f:
            if line.startswith(" ") and not line.startswith(" t,"):
                last = line
    return value(last.split()[0]) if last else None


def network_rows(folder):
    """The rows of a network's profile file: (t, river, section, zb, z)."""
    rows = []
    with open(os.path.join(folder, "case_OUT_Profile.DAT")) as f:
        for line in f:
            if line.startswith(" ") and not line.startswith(" t,"):
                v = line.split()
                rows.append((value(v[0]), int(v[1]), int(v[3]), value(v[ZB]), value(v[Z])))
    return rows


def slot_words(c, xc):
    """A slot of the error file as a network's river and section (each
    river's outlet after its last section)."""
    if not isinstance(c, make_inputs.SideChannel):
        return f"section {xc}"
    r, k = divmod(xc - 1, 12)
    return f"section {xc} (river {r + 1}, " + (f"its section {k + 1})" if k < 11
                                                else "its outlet)")


def ending(c, folder):
    """How a run ended, in a few words: "end", or the start of the step that
    broke down and its section; "not run" where it has no error file."""
    lines = error_lines(folder)
    if lines is None:
        return "not run"
    breakdown = reports(lines)[2]
    if breakdown:
        return f"{breakdown[1]:g} h, {slot_words(c, breakdown[2])}"
    if any("TERMINATING" in line for line in lines):
        return "fatal: " + next(line for line in lines if line.startswith("ERROR in:"))[:80]
    t = last_time(folder)
    return "end" if t is not None and abs(t - c.t_end) < 1e-6 else f"stopped at {t} h"


def network_blocks(folder):
    """The blocks of a network's profile file: {t: {river: [row of each
    section]}}, a row as blocks() gives it.  The end time's block stands
    twice in the file; the second is kept."""
    rows = {}
    with open(os.path.join(folder, "case_OUT_Profile.DAT")) as f:
        for line in f:
            if line.startswith(" ") and not line.startswith(" t,"):
                v = line.split()
                row = [value(v[0]), value(v[1]), 0.0] + [value(x) for x in v[3:]]
                rows[(row[0], int(row[1]), int(row[3]))] = row
    out = {}
    for (t, r, k), row in sorted(rows.items()):
        out.setdefault(t, {}).setdefault(r, []).append(row)
    return out


def control_lengths(locations):
    """Each section's control length: half of each reach beside it."""
    n = len(locations)
    return [((abs(locations[k - 1] - locations[k]) if k > 0 else 0.0) +
             (abs(locations[k] - locations[k + 1]) if k + 1 < n else 0.0)) / 2.0
            for k in range(n)]


def network_made(b, rivers, ins, outs, theta, dt, t0):
    """The water the results show made from the block of t0 to each later
    block, {t: m3}: what the rivers store more (each section's flow area,
    from its points, times its control length), less what entered at the
    first sections of the rivers `ins` and left at the last sections of the
    rivers `outs` (vol_water), less (1 - theta) dt times the change of that
    inflow less that of that outflow.  rivers: {river: [(points, control
    length) of each section]}."""
    def storage(t):
        return sum(make_inputs.area_below(pts, row[Z] - row[ZB]) * length
                   for r, secs in rivers.items()
                   for (pts, length), row in zip(secs, b[t][r]))

    def flow(t, col):
        return (sum(b[t][r][0][col] for r in ins) - sum(b[t][r][-1][col] for r in outs))
    s0 = storage(t0)
    return {t: storage(t) - s0 - (flow(t, VOL) - flow(t0, VOL)
                                  - (1.0 - theta) * dt * (flow(t, Q) - flow(t0, Q)))
            for t in sorted(b) if t >= t0}


def side_rivers(c):
    """The side channel's rivers for network_made."""
    out = {}
    for r, (_, pts, x0, _, _) in enumerate(c.rivers(), 1):
        xs = [x0 - 300.0 * k for k in range(11)]
        out[r] = [(pts, length) for length in control_lengths(xs)]
    return out


def side_table(names, runs, folder, missing):
    """The side channel: each run's end, its message's advice, the least
    depth of the side channel's head (river 3, section 1) over the blocks,
    the water made that the error file reports and the most the results'
    balance of the network shows made at any block (network_made, from the
    first block)."""
    if not names:
        left_out("the side channel's table", missing, runs)
        return []
    print("| side channel run | method | step (h) | end | advice | the side channel's head:"
          " least depth (m), at (h) | water made that the error file reports: river, first"
          " (h), section, volume (m3) | water made that the network's balance shows: at most"
          " (m3), at (h) | the same at the end (m3) |")
    print("|---|---|---|---|---|---|---|---|---|")
    agree = []
    for n in names:
        c = runs[n][0]
        f = os.path.join(folder, n)
        lines = error_lines(f)
        made, _, breakdown = network_reports(lines)
        advice = advice_of(breakdown[0]) if breakdown else "-"
        head = [(z - zb, t) for t, r, k, zb, z in network_rows(f) if r == 3 and k == 1]
        least = min(head) if head else None
        b = network_blocks(f)
        shown = network_made(b, side_rivers(c), [1], [2, 3], c.theta, c.dt, min(b))
        worst = max(shown.items(), key=lambda item: abs(item[1]))
        at_end = shown[max(shown)]
        if made and ending(c, f) == "end":
            agree.append((n, sum(volume for _, _, _, volume in made), at_end))
        made = "; ".join(f"{r}, {first:g}, {k}, {volume:,.2f}" for r, first, k, volume in made)
        print(f"| {n} | {c.isolve} | {c.dt / 3600.0:g} | {ending(c, f)} | {advice} | "
              + (f"{least[0]:.3f}, {least[1]:g}" if least else "-")
              + f" | {made or '-'} | {worst[1]:,.2f}, {worst[0]:g} | {at_end:,.2f} |")
    if missing:
        left_out("rows of the side channel's table", missing, runs)
    return agree


def agreement(agree, runs, missing):
    """The water made that the runs which ended normally report, against
    what the results' balance shows (the tables above), the largest share
    apart first; with every run, how far apart they are at most."""
    if agree:
        print("The water made at a normal end: the error file's report against the results'"
              " balance (the tables above), the largest share apart first.")
        print()
        print("| run | water made that the error file reports (m3) | water made that the"
              " results' balance shows (m3) | apart (m3) | apart (% of the report) |")
        print("|---|---|---|---|---|")
        for n, made, shown in sorted(agree, key=lambda x: -abs(x[2] - x[1]) / abs(x[1])):
            print(f"| {n} | {made:,.2f} | {shown:,.2f} | {abs(shown - made):.2f} | "
                  f"{100.0 * abs(shown - made) / abs(made):.2f} |")
        print()
    if missing:
        left_out("the report against the results' balance" + (" of the other runs, and how far"
                 " apart they are at most" if agree else ""), missing, runs)
        return

    def text(row):
        n, made, shown = row
        return (f"{n}, {made:,.2f} against {shown:,.2f} m3, {abs(shown - made):.2f} m3, "
                f"{100.0 * abs(shown - made) / abs(made):.2f} %")
    share = [row for row in agree if abs(row[2] - row[1]) > 0.01 * abs(row[1])]
    rest = [row for row in agree if row not in share]
    print(f"Apart by more than 1 % of the report: {len(share)} runs, by at most "
          f"{text(max(share, key=lambda x: abs(x[2] - x[1])))}; the other {len(rest)} by at "
          f"most {text(max(rest, key=lambda x: abs(x[2] - x[1]) / abs(x[1])))} (the most in "
          f"volume: {text(max(rest, key=lambda x: abs(x[2] - x[1])))}).")


def network_reports(lines):
    """The water made of each river that made any (river, first, section,
    volume), the withdrawals' shortfalls and the breakdown (message, tt,
    xc) of an error file."""
    made = []
    for k, line in enumerate(lines):
        if "made water where its sections ran dry" in line:
            r = int(line.split("river ")[1].split()[0])
            section = int(line.split("(first at cross section ")[1].split(",")[0])
            nxt = numbers(lines[k + 1])
            made.append((r, nxt[0], section, nxt[1]))
    _, short, breakdown = reports(lines)
    return made, short, breakdown


def reservoir_table(names, runs, folder, missing):
    """The reservoir: the pool, the most the results' balance shows made at
    any block (from the first block after the start, as a share of the
    pool), the water made the error file reports against what the results
    show made from the last block before it was first made, the fastest
    speed shown, the film (the largest discharge shown at a section less
    than 1 mm deep), and the top section's depth at the end."""
    if not names:
        left_out("the reservoir's table", missing, runs)
        return []
    print("| reservoir run | end | the pool (m3) | water made that the results' balance shows:"
          " at most (m3, % of the pool), at (h) | water made that the error file reports:"
          " first (h), section, volume (m3) | water made that the results' balance shows"
          " from the block before (m3), from (h) | largest speed shown (m/s) | the"
          " largest discharge at a section less than 1 mm deep: section, at (h), q (m3/s),"
          " depth (m), flow area (m2), speed shown (m/s), q of the section below (m3/s) |"
          " the top section's depth at the end (m) |")
    print("|---|---|---|---|---|---|---|---|---|")
    agree = []
    for n in names:
        c = runs[n][0]
        f = os.path.join(folder, n)
        lines = error_lines(f)
        made, _, breakdown = network_reports(lines)
        secs = c.sections()
        lengths = control_lengths([x for x, _, _, _ in secs])
        pool = sum(make_inputs.area_below(pts, c.level - zb) * length
                   for (x, zb, pts, z), length in zip(secs, lengths) if z > zb)
        b = network_blocks(f)
        ts = sorted(b)
        shown = network_made(b, {1: [(pts, length) for (_, _, pts, _), length
                                     in zip(secs, lengths)]}, [1], [1], c.theta, c.dt, ts[1])
        worst = max(shown.items(), key=lambda item: abs(item[1]))
        report, since = "-", "-"
        if made:
            _, first, k, volume = made[0]
            report = f"{first:g}, {k}, {volume:,.2f}"
            before = max([t for t in shown if t <= first + 1e-9] or [ts[1]])
            since = f"{shown[ts[-1]] - shown[before]:,.2f}, {before:g}"
            if ending(c, f) == "end":
                agree.append((n, volume, shown[ts[-1]] - shown[before]))
        speed, t, row = max((abs(row[VEL]), t, row) for t in ts for row in b[t][1])
        # The film: the largest discharge shown at a section less than 1 mm
        # deep (not the last), with the discharge of the section below it.
        films = [(abs(r[Q]), t, k) for t in ts for k, r in enumerate(b[t][1][:-1])
                 if 0.0 < r[Z] - r[ZB] < 0.001]
        film = "-"
        if films:
            _, tf, k = max(films)
            r, below = b[tf][1][k], b[tf][1][k + 1]
            depth = r[Z] - r[ZB]
            film = (f"{k + 1}, {tf:g}, {r[Q]:.2f}, {depth:.6f}, "
                    f"{make_inputs.area_below(secs[k][2], depth):.3f}, {r[VEL]:.2f}, "
                    f"{below[Q]:.3f}")
        top = b[ts[-1]][1][0]
        print(f"| {n} | {ending(c, f)} | {pool:,.0f} | {worst[1]:,.2f} "
              f"({100.0 * abs(worst[1]) / pool:.4f} %), {worst[0]:g} | {report} | {since} | "
              f"{speed:.2f} [section {int(row[3])}, {t:g} h] | {film} | "
              f"{top[Z] - top[ZB]:.4f} |")
    if missing:
        left_out("rows of the reservoir's table", missing, runs)
    return agree


# The twins of a breakdown: its run with a half, a fifth and a tenth of its
# step; and, where its message advises a base flow, the run of the trial
# that falls to one in its place.
FRACTIONS = (("half", 2), ("fifth", 5), ("tenth", 10))


def end_and_advice(runs, folder, name):
    """A run's end ("end", or the start of the step that broke down and its
    section), with its message's advice where it broke down."""
    f = os.path.join(folder, name)
    cell = ending(runs[name][0], f)
    lines = error_lines(f)
    if lines and reports(lines)[2]:
        cell += "; " + advice_of(reports(lines)[2][0])
    return cell


def flashy_table(runs, folder, done):
    """The flashy river: a base flow a line, a step a column; each run's end
    ("end", or the start of the step that broke down, its section and the
    message's advice)."""
    steps = make_inputs.FLASHY_STEPS
    names = [flashy_name(q, h) for q in make_inputs.FLASHY_BASES for h in steps]
    missing = [n for n in names if n not in done]
    if len(missing) == len(names):
        left_out("the flashy river's table", missing, runs)
        return
    print("| flashy river: base flow (m3/s), its normal depth (m) | "
          + " | ".join(f"{h:g} h" for h in steps) + " |")
    print("|---|" + "---|" * len(steps))
    for q in make_inputs.FLASHY_BASES:
        cells = []
        for h in steps:
            n = flashy_name(q, h)
            cells.append("-" if n in missing else end_and_advice(runs, folder, n))
        c = runs[flashy_name(q, steps[0])][0]
        print(f"| {q:g}, {c.normal_depth(q):.4f} | " + " | ".join(cells) + " |")
    if missing:
        left_out("cells of the flashy river's table", missing, runs)


def flashy_name(q, h):
    return f"flashy_base{make_inputs.number(q)}_dt{make_inputs.number(h)}"


def lake_name(z, m, h, variant=""):
    """The name of a lake run: level z, method m, step h, and its variant
    ("_slot1to2.5", "_in0.1" or none)."""
    f = make_inputs.number
    return f"lake{f(z)}{variant}_m{m}_dt{f(h)}"


def lake_table(runs, folder, done, title, rows, what="level (m)"):
    """The lake: a line per (label, level, variant) of rows, a method and
    step a column; each run's end ("end", or the start of the step that
    broke down, its section and the message's advice)."""
    cols = [(m, h) for m in (2, 3, 4) for h in make_inputs.LAKE_STEPS]
    names = [lake_name(z, m, h, variant) for _, z, variant in rows for m, h in cols]
    missing = [n for n in names if n not in done]
    if len(missing) == len(names):
        left_out(f"the lake's table: {title}", missing, runs)
        return
    print(f"{title}:")
    print()
    print(f"| lake: {what} | " + " | ".join(f"method {m}, {h:g} h" for m, h in cols) + " |")
    print("|---|" + "---|" * len(cols))
    for label, z, variant in rows:
        cells = ["-" if n in missing else end_and_advice(runs, folder, n)
                 for n in (lake_name(z, m, h, variant) for m, h in cols)]
        print(f"| {label} | " + " | ".join(cells) + " |")
    if missing:
        left_out(f"cells of the lake's table: {title}", missing, runs)


def lake_variants():
    """The lake's tables: (title, what a line is, [(label, level, variant)])."""
    f = make_inputs.number
    out = [("The lake", "level (m)", [(f"{z:g}", z, "") for z in make_inputs.LAKE_LEVELS])]
    for width, bottom in make_inputs.LAKE_SLOTS:
        out.append((f"A slot {width:g} m wide down to {bottom:g} m", "level (m)",
                    [(f"{z:g}", z, f"_slot{f(width)}to{f(bottom)}")
                     for z in make_inputs.LAKE_SLOT_LEVELS]))
    out.append(("An inflow at the head", "inflow (m3/s), level (m)",
                [(f"{q:g}, {z:g}", z, f"_in{f(q)}") for q, levels in make_inputs.LAKE_INFLOWS
                 for z in levels]))
    return out


def dry_before(lines):
    """The "ran dry ... before the solution diverged" line's time and
    section, or None."""
    for k, line in enumerate(lines):
        if "ran dry at a cross section before the solution diverged" in line:
            v = numbers(lines[k + 1])
            return v[0], int(v[1])
    return None


def lake_run(c, folder):
    """What a lake run shows: {end, made, dry, least (depth, section), off
    (the largest departure of a wet section's surface from the level, its
    section), speed (speed, section, t), start (the start-time block's
    rows)}; None where it has not run."""
    lines = error_lines(folder)
    if lines is None:
        return None
    made, _, breakdown = reports(lines)
    b = blocks(os.path.join(folder, "case_OUT_Profile.DAT"))
    ts = sorted(b)
    rows = [(t, r) for t in ts for r in b[t]]
    return dict(end=ending(c, folder), breakdown=breakdown, made=made, dry=dry_before(lines),
                least=min((r[Z] - r[ZB], int(r[3])) for _, r in rows),
                off=max((abs(r[Z] - c.level), int(r[3])) for _, r in rows if r[Z] > r[ZB]),
                speed=max((abs(r[VEL]), int(r[3]), t) for t, r in rows),
                start=b[ts[0]])


def lake_details(names, runs, folder, missing):
    """The lake's runs: the start-time block per level and variant, each
    run's end and what it shows, and a summary per variant."""
    if not names:
        left_out("the lake's start-time blocks, its runs' table and its summaries", missing,
                 runs)
        return
    read = {n: lake_run(runs[n][0], os.path.join(folder, n)) for n in names}
    read = {n: m for n, m in read.items() if m is not None}
    print("The start-time block of the lake (the steady profile every run starts from; the "
          "same in each run of a level and variant): each section's water surface (m) and "
          "depth (mm), sections counted as the result files count them (interpolated ones "
          "too: the surveyed L1 to L6 are sections 1, 2, 4, 5, 8 and 9).")
    print()
    print("| level (m), variant | " + " | ".join(f"section {k}" for k in range(1, 10)) + " |")
    print("|---|" + "---|" * 9)
    starts = {}
    for n, m in read.items():
        key = n.split("_m")[0]
        cells = [f"{r[Z]:.4f}, {1000.0 * (r[Z] - r[ZB]):.1f}" for r in m["start"]]
        starts.setdefault(key, set()).add(tuple(cells))
    for key, cells in starts.items():
        if len(cells) == 1:
            print(f"| {key} | " + " | ".join(next(iter(cells))) + " |")
        else:
            print(f"| {key} | differs between its runs |")
    print()
    levels = [f"lake{make_inputs.number(z)}" for z in make_inputs.LAKE_SLOT_LEVELS]
    if all(key in starts for key in levels):
        rows = {key: next(m["start"] for n, m in read.items() if n.split("_m")[0] == key)
                for key in levels}
        above = [r[Z] for key in levels for r in rows[key][:3]]
        film = [1000.0 * (rows[key][3][Z] - rows[key][3][ZB]) for key in levels]
        below = [r[Z] for r in rows[levels[0]][4:7]]
        print(f"The start-time blocks at {', '.join(f'{z:g}' for z in make_inputs.LAKE_SLOT_LEVELS)}"
              f" m: sections 1 to 3 at {min(above):.4f} to {max(above):.4f} m, section 4 "
              f"{min(film):.1f} to {max(film):.1f} mm deep; at "
              f"{make_inputs.LAKE_SLOT_LEVELS[0]:g} m sections 5 to 7 at {min(below):.4f} to "
              f"{max(below):.4f} m.")
    else:
        print(f"left out: the start-time blocks' summary (needs a run of each of "
              f"{', '.join(key + '_m*' for key in levels if key not in starts)})")
    print()
    print("| lake run | end | ran dry before: last time (h), section | water made (m3) | least"
          " depth shown (m), section | a wet surface's largest departure from the level (m),"
          " section | largest speed shown (m/s) [section, h] |")
    print("|---|---|---|---|---|---|---|")
    for n, m in read.items():
        dry = f"{m['dry'][0]:g}, {m['dry'][1]}" if m["dry"] else "-"
        made = f"{m['made'][2]:,.2f}" if m["made"] else "-"
        print(f"| {n} | {m['end']} | {dry} | {made} | {m['least'][0]:.4f}, {m['least'][1]} | "
              f"{m['off'][0]:.4f}, {m['off'][1]} | {m['speed'][0]:.2f} [section "
              f"{m['speed'][1]}, {m['speed'][2]:g} h] |")
    print()
    # The summaries: the lake at the levels below some section's lowest
    # point, at those above every one, and each variant.
    groups = []
    for title, _, rows in lake_variants():
        if title == "The lake":
            low = [r for r in rows if r[1] in make_inputs.LAKE_SLOT_LEVELS]
            groups.append(("The lake at " + ", ".join(r[0] for r in low) + " m", low, False))
            high = [r for r in rows if r not in low]
            groups.append(("The lake at " + ", ".join(r[0] for r in high) + " m", high, False))
        else:
            groups.append((title, rows, title.startswith("A slot")))
    for title, rows, off in groups:
        group = [lake_name(z, mt, h, v) for _, z, v in rows for mt in (2, 3, 4)
                 for h in make_inputs.LAKE_STEPS]
        if any(n not in read for n in group):
            left_out(f"the summary of {title}", [n for n in group if n not in read], runs)
            continue
        ms = [read[n] for n in group]
        went = [m for m in ms if m["end"] == "end"]
        broke = [m for m in ms if m["breakdown"]]
        line = f"{title}: {len(ms)} runs, {len(went)} ran to the end"
        if broke:
            line += (f"; {len(broke)} broke down, at section"
                     f" {', '.join(str(x) for x in sorted({m['breakdown'][2] for m in broke}))},"
                     f" {sum(1 for m in broke if m['dry'])} of them after a section ran dry"
                     f" (section {', '.join(str(x) for x in sorted({m['dry'][1] for m in broke if m['dry']}))}):"
                     f" {'; '.join(sorted({why(m['breakdown'][0]) for m in broke}))}; advised"
                     f" {'; '.join(sorted({advice_of(m['breakdown'][0]) for m in broke}))}")
        if went:
            line += (f"; of those that ran, the least depth shown "
                     f"{min(m['least'][0] for m in went):.4f} m, "
                     + (f"a surface at most {max(m['off'][0] for m in went):.4f} m from the "
                        "level, " if off else "")
                     + f"speeds shown up to {max(m['speed'][0] for m in went):.2f} m/s")
        print(line + ".")


def base_flow_twin(name, runs):
    """The run of the trial that is `name` with a base flow, or None."""
    if name.startswith("lake"):
        # water over every section: the lake at 8 m, the same method and step
        return "lake8_m" + name.split("_m", 1)[1]
    if name.startswith("flashy_base"):
        # the same step with a base flow of 1 m3/s (2 where it had 1 or more)
        q, h = name[len("flashy_base"):].split("_dt")
        return f"flashy_base{1 if float(q) < 1.0 else 2}_dt{h}"
    if name.startswith("draw"):
        return "base_flow_for_draws"
    if name.startswith("head_drawn"):
        return "head_drawn_base_flow"
    if name.startswith("side_channel_dt"):
        return name.replace("side_channel_", "side_channel_q10_")
    twin = name + "_base_flow"
    return twin if twin in runs else None


def twins_of(name, c):
    """(twin name, its Channel or SideChannel) for each fraction of the step."""
    out = []
    for word, k in FRACTIONS:
        t = copy.copy(c)
        t.dt = c.dt / k
        out.append((f"{name}__{word}", t))
    return out


def twin_breakdown(a, name):
    """The breakdown (message, tt, xc) of a twin's error file, or None."""
    lines = error_lines(os.path.join(a.dir, name))
    return reports(lines)[2] if lines else None


def twin_table(broke, chosen, runs, a, missing):
    """Runs and prints the twins of the breakdowns; with every run of the
    trial, the counts of the twins that ran."""
    if not broke:
        left_out("the twins of the breakdowns (none of the runs given broke down)", missing,
                 runs)
        return
    twins = {n: twins_of(n, runs[n][0]) for n in broke}
    bases = {n: base_flow_twin(n, runs) for n in broke}
    about = ["A twin of a breakdown of the drying-river trials: the same run with a "
             "shorter step."]
    todo = [tn for n in broke for tn, _ in twins[n]]
    # the base-flow twins that are not among the runs chosen
    extra = sorted({b for b in bases.values() if b and b not in chosen})
    if not a.no_run:
        for n in broke:
            for tn, t in twins[n]:
                trials.write(os.path.join(a.dir, tn, "case.dat"), t.text(runs[n][1] + about))
        for b in extra:
            trials.write(os.path.join(a.dir, b, "case.dat"), runs[b][0].text(runs[b][1]))
        trials.run_all(a.zephra, [os.path.join(a.dir, tn) for tn in todo + extra], a.j)
    print("The twins of the breakdowns: each run that broke down with a half, a fifth and a "
          "tenth of its step, and with a base flow (the run of the trial named) where its "
          "message advises one; \"end\" where the twin ran to its end, else the start of the "
          "step that broke down and its section.")
    print()
    print("| run (step) | advice | a half | a fifth | a tenth | base flow |")
    print("|---|---|---|---|---|---|")
    counts = {word: 0 for word, _ in FRACTIONS}
    by_advice = {}
    ran = {}
    for n in broke:
        c = runs[n][0]
        msg = reports(error_lines(os.path.join(a.dir, n)))[2][0]
        advice = advice_of(msg)
        ends = [ending(t, os.path.join(a.dir, tn)) for tn, t in twins[n]]
        ran[n] = [e == "end" for e in ends]
        for (word, _), e in zip(FRACTIONS, ends):
            counts[word] += e == "end"
        base = "-"
        if "base flow" in advice:
            b = bases[n]
            base = f"{b}: {ending(runs[b][0], os.path.join(a.dir, b))}" if b else "no twin"
        kind = by_advice.setdefault(re.sub(r"step \S+ h", "a tenth of the step", advice),
                                    [0, 0, 0])
        kind[0] += 1
        kind[1] += ran[n][-1]
        kind[2] += base.endswith(": end")
        step = f"{c.dt / 3600.0:g} h" if isinstance(c, make_inputs.SideChannel) else f"{c.dt:g} s"
        print(f"| {n} ({step}) | {advice} | " + " | ".join(ends) + f" | {base} |")
    print()
    if missing:
        left_out("the counts of the twins that ran, by advice and by run", missing, runs)
        return
    print(f"Breakdowns: {len(broke)}; their twins that ran to their end: with a half of the "
          f"step {counts['half']}, with a fifth {counts['fifth']}, with a tenth "
          f"{counts['tenth']}.")
    for kind, (n, tenth, base) in by_advice.items():
        print(f"Advised \"{kind}\": {n}; of them ran with a tenth of the step {tenth}, with "
              f"the base-flow twin {base}.")
    families = {}
    for n in broke:
        # the name up to its first number: lake, draw, side_channel, ...
        family = re.sub(r"_(dt|base|m)$", "", re.split(r"\d", n)[0].rstrip("_"))
        f = families.setdefault(family, [0, 0, 0])
        f[0] += 1
        f[1] += ran[n][-1]
        f[2] += bool(bases[n]) and ending(runs[bases[n]][0],
                                          os.path.join(a.dir, bases[n])) == "end"
    print("By run: " + "; ".join(f"{family}* {n} (ran with a tenth of the step {tenth}, with "
                                 f"the base-flow twin {base})"
                                 for family, (n, tenth, base) in families.items()) + ".")
    again = {}
    for n in broke:
        b = twin_breakdown(a, twins[n][-1][0])
        if b:
            family = re.sub(r"_(dt|base|m)$", "", re.split(r"\d", n)[0].rstrip("_"))
            again.setdefault(family, []).append(slot_words(runs[n][0], b[2]))
    print("Broke down again with a tenth of the step, by run: " + "; ".join(
        f"{family}* {len(where)} (at {', '.join(sorted(set(where)))})"
        for family, where in again.items()) + ".")
    draws = [n for n in broke if n.startswith("draw")]
    if draws:
        every = [n[4:] for n in draws if all(ran[n])]
        none = [n[4:] for n in draws if not any(ran[n])]
        other = [n[4:] for n in draws if any(ran[n]) and not all(ran[n])]
        last = [twin_breakdown(a, tn) for n in draws if not any(ran[n]) for tn, _ in twins[n]]
        at = (f" (each twin at {', '.join(sorted({f'section {b[2]}' for b in last}))}, by "
              f"{max(b[1] for b in last):g} h)") if last else ""
        print(f"Draws that broke down and ran with a half, a fifth and a tenth of the step: "
              f"{', '.join(every) or 'none'}; with none of them: {', '.join(none) or 'none'}"
              f"{at}; with some: {', '.join(other) or 'none'}.")


def main():
    runs = make_inputs.runs()
    a = trials.measure_arguments(__doc__, HERE, 3, runs, patterns=True)
    names = trials.matching(a.names, runs)
    if not a.no_run:
        for name in names:
            c, about = runs[name]
            trials.write(os.path.join(a.dir, name, "case.dat"), c.text(about))
        trials.run_all(a.zephra, [os.path.join(a.dir, n) for n in names], a.j)
    done = [n for n in names if ran(os.path.join(a.dir, n))]
    missing = [n for n in runs if n not in done]

    def family(test):
        every = [n for n in runs if test(n)]
        return [n for n in every if n in done], [n for n in every if n not in done]
    side, side_missing = family(lambda n: isinstance(runs[n][0], make_inputs.SideChannel))
    reservoir, reservoir_missing = family(lambda n: isinstance(runs[n][0], make_inputs.Reservoir))
    lake, lake_missing = family(lambda n: n.startswith("lake"))
    others = [n for n in runs if isinstance(runs[n][0], make_inputs.Channel)
              and not n.startswith("flashy")]
    results = {n: measure(n, runs[n][0], os.path.join(a.dir, n)) for n in others if n in done}
    river_table([results[n] for n in others if n in results and not n.startswith("draw")], runs,
                [n for n in others if n not in results and not n.startswith("draw")])
    print()
    draws([results[n] for n in others if n in results and n.startswith("draw")], runs,
          [n for n in others if n not in results and n.startswith("draw")])
    agree = [(m["name"], m["made"][2], m["shown"]) for m in results.values()
             if not m.get("missing") and m["made"] and m["breakdown"] is None]
    print()
    agree += side_table(side, runs, a.dir, side_missing)
    print()
    agree += reservoir_table(reservoir, runs, a.dir, reservoir_missing)
    print()
    agreement(agree, runs, [n for n in others + side + side_missing + reservoir
                            + reservoir_missing if n not in done])
    print()
    flashy_table(runs, a.dir, done)
    for title, what, rows in lake_variants():
        print()
        lake_table(runs, a.dir, done, title, rows, what)
    print()
    lake_details(lake, runs, a.dir, lake_missing)
    # The lake's variants (slots, inflows) have no twins.
    broke = [n for n in done if reports(error_lines(os.path.join(a.dir, n)))[2]
             and not re.match(r"lake[\d.]+_(slot|in)", n)]
    print()
    twin_table(broke, names, runs, a, missing)


if __name__ == "__main__":
    main()
