"""The helpers the trials' scripts share (docs/trials/trials.py): the wet
part of a section below a water level, worked out by hand, and the blocks of
a profile file, so that a fault in them cannot reach every figure the input
reference quotes unseen.

    python3 test_trials_helpers.py SOURCE_DIR
"""
import math
import os
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "docs", "trials"))
sys.dont_write_bytecode = True
import trials  # noqa: E402


class Geometry(unittest.TestCase):
    def test_the_area_and_wetted_perimeter_below_a_height(self):
        # A trapezoid 10 m wide at its bed with 2:1 sides 6 m high, 2 m deep:
        # top width 18 m, area (10 + 18) / 2 * 2, perimeter 10 + 2 sqrt(4^2 + 2^2).
        trapezoid = [(0.0, 6.0), (12.0, 0.0), (22.0, 0.0), (34.0, 6.0)]
        cases = [(2.0, 28.0, 10.0 + 2.0 * math.sqrt(20.0)),
                 (6.0, 0.5 * (10.0 + 34.0) * 6.0, 10.0 + 2.0 * math.sqrt(180.0)),
                 (0.0, 0.0, 0.0)]
        for y, area, perimeter in cases:
            with self.subTest(y=y):
                a, p = trials.clip(trapezoid, y)
                self.assertAlmostEqual(a, area, places=12)
                self.assertAlmostEqual(p, perimeter, places=12)

    def test_the_wet_part_of_a_segment(self):
        # (point a, point b, depth): the stations and depths of the part below.
        cases = [(((0.0, 0.0), (4.0, 2.0), 1.0), (0.0, 2.0, 1.0, 0.0)),
                 (((0.0, 2.0), (4.0, 0.0), 1.0), (2.0, 4.0, 0.0, 1.0)),
                 (((0.0, 1.0), (4.0, 3.0), 5.0), (0.0, 4.0, 4.0, 2.0)),
                 (((0.0, 2.0), (4.0, 3.0), 1.0), None),
                 (((0.0, 1.0), (4.0, 1.0), 1.0), None)]
        for (a, b, y), part in cases:
            with self.subTest(a=a, b=b, y=y):
                got = trials.wet_part(a, b, y)
                if part is None:
                    self.assertIsNone(got)
                else:
                    self.assertEqual(len(got), 4)
                    for g, w in zip(got, part):
                        self.assertAlmostEqual(g, w, places=12)


def profile_row(t, riv, xc, q, z, vel, vol):
    """A line of the profile file: 23 columns, t, riv, xcid, xc, xt, q,
    qlatf, zb, z, ... vel (14th), ... vol_dep (19th), ... vol_water."""
    v = [f"{t:.8f}", str(riv), f"S{xc}", str(xc), f"{1000.0 * (2 - xc):.5f}", f"{q:.7f}",
         "0.0", "100.0", f"{z:.6f}", "100.0", "0.001", "20.0", "1.5", f"{vel:.6f}",
         "0.16", "0.3", "0.5", "0.84", "-2.5", "0.0", "0.0", "0.0", f"{vol:.4f}"]
    return "   " + "       ".join(v)


class Series(unittest.TestCase):
    def test_a_table_is_linear_between_its_rows_and_held_beyond_its_ends(self):
        # An inflow of 100 m3/s to 2 h rising to 300 at 6 h (the fill start's
        # and the hand load's sums read tables so).
        rows = [(0.0, 100.0), (2.0, 100.0), (6.0, 300.0)]
        cases = [(-1.0, 100.0), (1.0, 100.0), (3.0, 150.0), (5.5, 275.0), (6.0, 300.0),
                 (9.0, 300.0)]
        for x, value in cases:
            with self.subTest(x=x):
                self.assertAlmostEqual(trials.interpolate(rows, x), value, places=12)

    def test_the_runs_a_figure_needs_are_named_by_family_where_all_are_needed(self):
        runs = ["draw1_a", "draw1_b", "draw2_a", "lake5_m2", "lake5_m3", "lake7_m2", "flood1",
                "flood2", "flood3"]
        cases = [(["draw1_a", "draw1_b"], False, ["draw1_*"]),
                 (["draw1_a", "draw1_b", "draw2_a"], False, ["draw1_*", "draw2_*"]),
                 (["draw1_a"], False, ["draw1_a"]),
                 (["lake5_m2", "lake7_m2"], False, ["lake5_m2", "lake7_*"]),
                 (["flood1", "flood2"], False, ["flood1", "flood2"]),
                 (["flood1", "flood2"], True, ["flood1", "flood2"]),
                 (["flood1", "flood2", "flood3"], False, ["flood1", "flood2", "flood3"]),
                 (["flood1", "flood2", "flood3"], True, ["flood*"])]
        for names, up_to_digit, words in cases:
            with self.subTest(names=names, up_to_digit=up_to_digit):
                self.assertEqual(trials.patterns(names, runs, up_to_digit), words)


class Profile(unittest.TestCase):
    def test_blocks_are_read_by_time_and_the_repeated_last_block_once(self):
        lines = ["# TITLE= \"bed profile\"",
                 " t,riv,xcid,xc,xt,q,qlatf,zb,z,zba,fslope,topw,hydrad,vel,d16,d30,d50,d84,"
                 "vol_dep,sed_load,bank_eros,rock_eros,vol_water",
                 profile_row(0.0, 1, 1, 5.0, 101.0, 0.5, 0.0),
                 profile_row(0.0, 1, 2, 5.0, 100.5, 0.6, 0.0),
                 profile_row(1.0, 1, 1, 7.0, 101.2, 0.7, 18000.0),
                 profile_row(1.0, 1, 2, 6.0, 100.6, 0.8, 19800.0),
                 # the end of a run repeats its last block
                 profile_row(1.0, 1, 1, 9.0, 109.0, 9.0, 99.0),
                 profile_row(1.0, 1, 2, 9.0, 109.0, 9.0, 99.0)]
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "case_OUT_Profile.DAT")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            blocks = trials.read_profile(path)
            self.assertEqual(trials.read_profile(os.path.join(d, "none.DAT")), {})
        self.assertEqual(sorted(blocks), [0.0, 1.0])
        self.assertEqual([r["xc"] for r in blocks[1.0]], [1, 2])
        last = blocks[1.0][1]
        self.assertEqual((last["riv"], last["xt"], last["q"], last["z"], last["vel"],
                          last["dep"], last["vol"]),
                         (1, 0.0, 6.0, 100.6, 0.8, -2.5, 19800.0))


if __name__ == "__main__":
    unittest.main()
