#!/usr/bin/env python3
"""Writes the input of the hourly sediment trial of docs/input.md sections
15.1 and 15.5 (a hand capacity, reading the sediment results): the sediment
example (examples/sediment/case.dat, kept beside this file as example.dat)
with a result block every hour.

    python3 make_inputs.py                  # case.dat beside this file
    python3 make_inputs.py -o my.dat
    python3 make_inputs.py --runs DIR       # both runs, DIR/<name>/case.dat

The runs:
  hourly   the example with YDT item 3, the result interval, at 1 h in
           place of 72 h (YDT 0.0 1.0 1.0 72.0 3 2 9 16), and two comment
           lines at its head saying so; nothing else differs.  case.dat is
           this run.
  example  examples/sediment/case.dat as it is shipped (example.dat).
measure.py runs them and prints the figures of the two sections."""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from trials import write  # noqa: E402

# The sediment example's input as shipped (examples/sediment/case.dat), kept
# here so that the trial's folder runs wherever it is copied.
EXAMPLE = os.path.join(HERE, "example.dat")
RESULTS = 1.0        # h between result blocks in the hourly run


def example():
    """The text of the sediment example's input."""
    with open(EXAMPLE) as f:
        return f.read()


def hourly():
    """The example with a result block every RESULTS hours."""
    out = ["* ZEPHRA trial (docs/input.md 15.5): the sediment example with a result",
           f"* block every {RESULTS:g} h (YDT item 3).  Written by make_inputs.py."]
    done = False
    for line in example().splitlines():
        v = line.split()
        if v and v[0] == "YDT" and not done:
            v[3] = f"{RESULTS:.1f}"
            line, done = " ".join(v), True
        out.append(line)
    if not done:
        sys.exit(f"no YDT record in {EXAMPLE}")
    return "\n".join(out) + "\n"


def runs():
    """The runs: name -> the text of its input."""
    return {"hourly": hourly, "example": example}


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-o", default=None, help="file to write (default: case.dat here)")
    ap.add_argument("--runs", metavar="DIR", help="write both runs to DIR/<name>/case.dat")
    a = ap.parse_args()
    if a.runs:
        for name, text in runs().items():
            write(os.path.join(a.runs, name, "case.dat"), text())
        return
    write(a.o or os.path.join(HERE, "case.dat"), hourly())


if __name__ == "__main__":
    main()
