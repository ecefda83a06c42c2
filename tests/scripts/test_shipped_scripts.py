"""The shipped scripts' command lines: every script of examples/*/,
docs/trials/*/ and tests/kavu/fixtures/make_shapefiles.py, given --help,
prints its usage and writes nothing; given an argument it does not take, it
ends with a usage error and writes nothing.  Each runs from an empty
working folder on a copy of the source tree's folders, so that a file
written beside the script shows as well as one written where it runs.

    python3 test_shipped_scripts.py SOURCE_DIR
"""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
# The folders the scripts read and write, copied for each run.
TREES = ("examples", os.path.join("docs", "trials"), os.path.join("tests", "kavu", "fixtures"))


def shipped_scripts():
    """The scripts, relative to the source folder."""
    found = glob.glob(os.path.join(ROOT, "examples", "*", "*.py"))
    found += glob.glob(os.path.join(ROOT, "docs", "trials", "*", "*.py"))
    found.append(os.path.join(ROOT, "tests", "kavu", "fixtures", "make_shapefiles.py"))
    return sorted(os.path.relpath(p, ROOT) for p in found)


def snapshot(folder):
    """Every file under folder: its path -> the digest of its bytes."""
    out = {}
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return out


def run(script, args):
    """Runs a script of a copy of the source's folders from an empty
    folder: (exit status, stdout, stderr, the files it wrote or changed)."""
    with tempfile.TemporaryDirectory() as tmp:
        tree, here = os.path.join(tmp, "tree"), os.path.join(tmp, "here")
        os.mkdir(here)
        for t in TREES:
            shutil.copytree(os.path.join(ROOT, t), os.path.join(tree, t))
        before = snapshot(tree)
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        done = subprocess.run([sys.executable, os.path.join(tree, script)] + args, cwd=here,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=120)
        after = snapshot(tree)
        wrote = sorted(os.path.join("(working folder)", p) for p in snapshot(here))
        wrote += sorted(p for p in after if before.get(p) != after[p])
        return done.returncode, done.stdout, done.stderr, wrote


class ShippedScripts(unittest.TestCase):
    def test_the_scripts_are_found(self):
        scripts = shipped_scripts()
        for name in (os.path.join("examples", "vegetation", "make_inputs.py"),
                     os.path.join("docs", "trials", "drying_river", "measure.py"),
                     os.path.join("tests", "kavu", "fixtures", "make_shapefiles.py")):
            self.assertIn(name, scripts)

    def test_help_prints_the_usage_and_writes_nothing(self):
        for script in shipped_scripts():
            with self.subTest(script=script):
                status, out, err, wrote = run(script, ["--help"])
                self.assertEqual(status, 0, err)
                self.assertTrue(out.startswith(f"usage: {os.path.basename(script)} "), out)
                self.assertEqual(err, "")
                self.assertEqual(wrote, [])

    def test_an_argument_not_taken_is_a_usage_error_and_writes_nothing(self):
        # (arguments, the words of the error, or None where any error does:
        # a measure.py run without a program ends on that first)
        cases = [(["--no-such-option"], "error: unrecognized arguments: --no-such-option"),
                 (["no_such_run"], None)]
        for script in shipped_scripts():
            table = cases
            if os.path.basename(script) == "measure.py":
                table = cases + [(["--no-run", "no_such_run"], "no_such_run")]
            for args, words in table:
                with self.subTest(script=script, args=" ".join(args)):
                    status, out, err, wrote = run(script, args)
                    self.assertEqual(status, 2, err)
                    self.assertEqual(out, "")
                    self.assertTrue(err.startswith("usage: "), err)
                    error = err.strip().splitlines()[-1]
                    self.assertTrue(error.startswith(f"{os.path.basename(script)}: error: "),
                                    error)
                    if words:
                        self.assertIn(words, error)
                    self.assertEqual(wrote, [])

    def test_the_trials_keep_the_examples_as_shipped(self):
        # The hourly sediment trial and the unsteady trial keep an example's
        # input in their folder, so that the folder runs
        # wherever it is copied: the same bytes.
        for trial, copy, example in (("sediment_hourly", "example.dat", "sediment"),
                                     ("unsteady_runs", "example.dat", "unsteady")):
            with self.subTest(trial=trial):
                with open(os.path.join(ROOT, "examples", example, "case.dat"), "rb") as f:
                    shipped = f.read()
                with open(os.path.join(ROOT, "docs", "trials", trial, copy), "rb") as f:
                    self.assertEqual(f.read(), shipped)

    def test_the_trials_run_the_cases_of_the_reference(self):
        # The trials run the one-river case of section 13 (trials.py) and
        # the D03 table and D09 law of section 6.3 (the outlet trial) from
        # their own copies: they must be what the reference shows, or their
        # figures belong to another case.
        with open(os.path.join(ROOT, "docs", "input.md")) as f:
            doc = f.read()
        blocks = [b.split("\n", 1)[1] for b in doc.split("```")[1::2]]
        case = next(b for b in blocks if b.startswith("* One river, steady flow"))
        sys.path.insert(0, os.path.join(ROOT, "docs", "trials"))
        try:
            import trials
        finally:
            sys.path.pop(0)
        self.assertEqual(trials.section13(),
                         [line for line in case.splitlines() if not line.startswith("*")])
        rating = next(b for b in blocks if b.startswith("DFB 3\nD03 "))
        sys.path.insert(0, os.path.join(ROOT, "docs", "trials", "outlets"))
        try:
            import make_inputs
        finally:
            sys.path.pop(0)
        self.assertEqual(make_inputs.D03_TABLE, rating.splitlines())
        self.assertIn(f"`{make_inputs.D09_LAW}`", doc)


if __name__ == "__main__":
    unittest.main()
