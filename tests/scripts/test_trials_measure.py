"""The trials' measure.py, each run with the built program on a few of its
runs from a copy of its folder: it ends with status 0, writes nothing to
its standard error, enters every function of its own that prints, and says
what it left out of the figures that need runs it was not given.  A script
that fails after its runs (a helper called where it no longer is, a table
that needs a run it was not given) fails here.

    python3 test_trials_measure.py SOURCE_DIR ZEPHRA [TRIAL ...]

Each script runs in a child Python that records which of the script's
functions were called (sys.setprofile); the functions that hold a print()
are read from the script's source.
"""
import ast
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
ZEPHRA = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                         os.path.join(ROOT, "build", "zephra"))
ONLY = sys.argv[1:]
del sys.argv[1:]
TRIALS_DIR = os.path.join(ROOT, "docs", "trials")

# trial: (the folders it needs beside it, the runs it is given, whether
# its output must say what it left out, the printing functions that these
# runs need not reach).
TRIALS = {
    "breakdowns": (("pumps",), ["network_*", "confluence_*"], True, ()),
    "drying_river": ((), ["closed_outlet", "draw*", "side_channel_dt0.1", "reservoir_in0.5_dt0.01",
                          "flashy_base2_dt0.1", "lake5_m2_dt0.05"], True, ()),
    "gravel_river": ((), ["step24_sub24", "check10_step12_sub1", "days4_step[13]",
                          "days4_maxlayer10_step1", "days4_sandy_parkert_step1"], True, ()),
    # Every run but section13_lowered200: the comparison it takes part in is
    # left out, while fill_units_lowered200 still runs the same code.
    "outlets": ((), ["normal_*", "fill_*", "bands_*", "steep", "peak", "ratings", "jump_*",
                     "pool_*", "weir_*", "dry_network"], True, ()),
    "pumps": ((), ["steady_s13_take40_d01", "shares_100-300", "settle_*", "confluence_drawn_pump",
                   "mild_m4_dt72_drought_pump8at1250", "mild_m4_dt72_pump9.*",
                   "mild_m4_dt18_pump9.*", "steep_m3_dt18_*pump9.999*"], True, ()),
    "sediment_hourly": ((), ["hourly", "example"], False, ()),
    "sediment_small": ((), ["pool_*", "junction_step1", "banks_check10"], True, ()),
    "unsteady_runs": ((), ["section13_*", "zba_section", "reach_*", "dry_start_*",
                           "methods_m2_theta0.6_dt1", "estuary_m2_theta0.6_dt0.0025",
                           "estuary_m2_theta0.6_dt0.1", "estuary_m3_theta0.6_dt0.1",
                           "example_m4_dt6", "unsteady_example*", "balance_pool",
                           "flushing_exner"], True, ()),
    "vegetation": ((), ["base", "gh2_beyond", "mixed_kinds", "edge_line", "no_temperature_file"],
                   True, ()),
}

# Runs a script with its arguments and writes, to the file named first,
# the functions of the script that were called.
RECORDER = r"""
import json, os, runpy, sys, threading
out, script = sys.argv[1], os.path.abspath(sys.argv[2])
sys.argv = sys.argv[2:]
sys.path.insert(0, os.path.dirname(script))
called = set()
def profile(frame, event, arg):
    if event == "call" and frame.f_code.co_filename == script:
        called.add(frame.f_code.co_name)
sys.setprofile(profile)
threading.setprofile(profile)
status = 0
try:
    runpy.run_path(script, run_name="__main__")
except SystemExit as e:
    status = e.code if isinstance(e.code, int) else (0 if e.code is None else 1)
finally:
    sys.setprofile(None)
    with open(out, "w") as f:
        json.dump(sorted(called), f)
sys.exit(status)
"""


def printing_functions(path):
    """The names of the functions of a script whose own body (not that of
    a function inside it) calls print()."""
    names = set()

    def visit(node, owner):
        for child in ast.iter_child_nodes(node):
            if isinstance(child, (ast.FunctionDef, ast.AsyncFunctionDef)):
                visit(child, child.name)
                continue
            if (owner and isinstance(child, ast.Call) and isinstance(child.func, ast.Name)
                    and child.func.id == "print"):
                names.add(owner)
            visit(child, owner)

    with open(path) as f:
        visit(ast.parse(f.read()), None)
    return names


class TrialsMeasure(unittest.TestCase):
    def test_the_table_names_every_trial(self):
        shipped = sorted(d for d in os.listdir(TRIALS_DIR)
                         if os.path.exists(os.path.join(TRIALS_DIR, d, "measure.py")))
        self.assertEqual(sorted(TRIALS), shipped)

    def test_each_measure_runs_to_its_end_on_some_of_its_runs(self):
        self.assertTrue(os.access(ZEPHRA, os.X_OK), f"no program at {ZEPHRA}")
        for trial, (beside, names, left_out, unreached) in TRIALS.items():
            if ONLY and trial not in ONLY:
                continue
            with self.subTest(trial=trial), tempfile.TemporaryDirectory() as tmp:
                for folder in (trial,) + beside:
                    shutil.copytree(os.path.join(TRIALS_DIR, folder), os.path.join(tmp, folder),
                                    ignore=shutil.ignore_patterns("runs", "__pycache__"))
                shutil.copy(os.path.join(TRIALS_DIR, "trials.py"), tmp)
                script = os.path.join(tmp, trial, "measure.py")
                called_file = os.path.join(tmp, "called.json")
                started = time.time()
                done = subprocess.run(
                    [sys.executable, "-c", RECORDER, called_file, script, "--zephra", ZEPHRA,
                     "--dir", os.path.join(tmp, "runs"), "-j", "2"] + names,
                    cwd=tmp, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                    env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"), timeout=600)
                took = time.time() - started
                self.assertEqual(done.stderr, "")
                self.assertEqual(done.returncode, 0, done.stdout[-2000:])
                with open(called_file) as f:
                    called = set(json.load(f))
                missed = printing_functions(script) - called - set(unreached)
                self.assertEqual(sorted(missed), [], "printing functions never called")
                said = [line for line in done.stdout.splitlines() if line.startswith("left out: ")]
                if left_out:
                    self.assertTrue(said, "no line says what was left out")
                else:
                    self.assertEqual(said, [])
                print(f"{trial}: {len(names)} names, {took:.1f} s", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
