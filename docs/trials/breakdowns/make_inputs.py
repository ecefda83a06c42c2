#!/usr/bin/env python3
"""Writes the inputs of the breakdown trials: layouts whose withdrawals fall
short of what their rivers bring, where an unsteady run may break down and
its message advise remedies (measure.py runs each remedy's twin).

    python3 make_inputs.py                 # case.dat beside this file
    python3 make_inputs.py --runs DIR      # every run, DIR/<name>/case.dat
    python3 make_inputs.py --list          # the names of the runs

Every layout runs under methods 2, 3 and 4 (YSL item 1) with steps of 0.1,
0.05 and 0.02 h; a run is named <layout>[_variant]_m<method>_dt<step>.
case.dat is series_m2_dt0.05.  Every section has XFL 0.3 0.1; every run
starts from the steady profile.

The layouts:
  one_<shape>_p<pump>
      the pump on a falling river of the pump trials (docs/trials/pumps,
      `falling_<shape>_m<method>_p<pump>_one_dt<step>` there): its river on
      each shape (trap15, trap8, compound), a pump of 8, 11 or 15 m3/s at
      one section (km 3.5) from 360 h on.
  network_river3_p19.5, network_river1_p14.5
      the network of the pump trials (rivers of 15 and 5 m3/s joining into
      river 3; `network_*` there) with a pump of 19.5 m3/s at 1,250 m of
      river 3, or of 14.5 at 1,250 m of river 1, from 2 h on, 144 h.
  series
      the falling river of the pump trials (docs/trials/pumps: 31 sections
      500 m apart, the location rising downstream from 0, bed slope 0.001,
      the inflow falling linearly from 25 m3/s at 0 h to 4 at 1440 h, an
      outlet rating of uniform flow) on its 8 m trapezoid, with two pumps
      in series from 360 h on: 5 m3/s at km 6 and 8 at km 6.5.
  confluence
      the network of the pump trials (three trapezoids 8 m wide at their
      beds with 1:1 sides 4 m deep, n 0.03, slope 0.0008, 11 sections 250 m
      apart, the location falling to 0 downstream; rivers 1 and 2 join into
      river 3, which ends in a normal-depth rating), its inflows falling
      linearly over 0 to 48 h, river 1's from 15 to 3 m3/s and river 2's
      from 5 to 1 (together from 20 to 4, below the pump from 24 h on),
      then held; a pump asking 12 m3/s at one section, river 3's sixth
      (1,250 m, five sections below the confluence, so that the reach it
      draws from, four sections and 1 km, lies in river 3), from 2 h on;
      72 h, results every 6 h.  Method 4 with 0.05 h steps breaks down at
      the pump's section at 22.9 h, as the rivers fall past what it asks.
  last
      the falling river on its 15 m trapezoid with a pump of 11 m3/s at its
      last section, the outlet's, from 360 h on: LFL 14999.8 15000, a reach
      within that section's half above it (equal ends, LFL 15000 15000,
      make a reach of 0.1 toward the higher location, here below the last
      section: the pump would be lost, with a warning).
  canals, canals_km3
      the irrigation season of the pump trials (the compound river, n 0.05
      on its floodplains, three canals of 6, 5 and 4 m3/s all season, at
      km 3, km 3.5 and over 8.5 to 9.5 km; _km3: the second at km 3 too).
  tributary[_leave2|_leave5|_nodiv]
      a utility's network in English units (YSL item 6 = 0: locations,
      stations, elevations in ft, discharges in ft3/s), sections 2,000 ft
      apart, the locations falling to 0 at each river's mouth, n 0.035 in
      the channel and 0.07 on the floodplains:
      river 1, the main river above the junction: 58,000 ft (30 sections),
        slope 0.0008; a natural channel widening smoothly from a bed 20 ft
        wide (30 ft at 0.5 ft, 44 at 1, 64 at 2, 90 at 4) to 110 ft between
        banks 7 ft high, floodplains 260 ft wide beyond; its inflow falls as
        a recession (exponentially) from 900 ft3/s at 0 h to 70 at 1800 h
        (75 days; rows every 12 h);
      river 2, the tributary: 42,000 ft (22 sections), slope 0.0011, its
        mouth's bed 1 ft above the main river's; a channel widening from a
        bed 10 ft wide (15 ft at 0.25 ft, 20 at 0.5, 30 at 1, 46 at 2) to
        70 ft between banks 5 ft high, floodplains 170 ft wide; its inflow a
        recession from 250 to 15 ft3/s over the 75 days; a diversion (one
        section) at 10,000 ft, about 2 miles above its mouth, asking
        60 ft3/s from 216 to 1680 h (more than the tributary brings from
        about 900 h on);
      river 3, the main river below the junction: 4,000 ft (3 sections),
        slope 0.0005, the main river's section, ending in a low weir (D04:
        crest 5 ft above its bed, Cd 0.6, 150 ft long) whose pool backs up
        the junction and the tributary's last section; a town intake of
        120 ft3/s all season at its middle section, in the weir's pool
        (more than the rivers bring from about 1500 h on).
      The main river runs 62,000 ft (11.7 miles) in all.  The tributary's
      slope and mouth are chosen so that, once the diversion falls short,
      the trickle it lets by runs shallow down to the second-last section
      and drops there into the mouth the pool holds, where method 4 with
      0.05 h steps breaks down (and with 0.02 h steps does not).  Variants:
      _leave2 and _leave5, a diversion that leaves the tributary 2 (5)
      ft3/s: it asks the smaller of 60 and the tributary's inflow less 2
      (5), rows every 12 h; _nodiv, no diversion and the tributary falling
      to 2 ft3/s.  The twin of a base flow (measure.py): the tributary kept
      at 15 ft3/s, its own low flow of the season, below its diversion (a
      diversion leaving 15), or, with no diversion, falling to 15; in the
      other layouts 1 m3/s more at every river's head.
"""
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from trials import inputs_main, write  # noqa: E402


def _load(name, path):
    """The module at path, imported as name (the pump trials' scripts have
    the same file names as these)."""
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


pumps = _load("pump_inputs", os.path.join(os.path.dirname(HERE), "pumps", "make_inputs.py"))
f = pumps.f

METHODS = (2, 3, 4)
STEPS = (0.1, 0.05, 0.02)


# ---- the pump trials' rivers ------------------------------------------------

def series(isolve, dt):
    return pumps.falling("trap8", isolve, dt, (((6000.0, 6000.0), 5.0, 360.0),
                                               ((6500.0, 6500.0), 8.0, 360.0)),
                         title="two pumps in series")


def last(isolve, dt):
    return pumps.falling("trap15", isolve, dt, (((14999.8, 15000.0), 11.0, 360.0),),
                         title="a pump at the outlet")


def canals(isolve, dt, km3=False):
    return pumps.irrigation(isolve, dt, km3)


CONFLUENCE_FALL = 48.0


def confluence(isolve, dt):
    """The pump trials' network, its inflows falling, a pump of 12 m3/s at
    river 3's sixth section from 2 h on."""
    xs = [250.0 * (10 - k) for k in range(11)]
    beds3 = [100.0 + 0.0008 * x for x in xs]
    beds12 = [102.0 + 0.0008 * x for x in xs]

    def inflow(q0, q1):
        return [f"U02 0 {f(q0)}", f"U02 {f(CONFLUENCE_FALL)} {f(q1)}", f"U02 1000 {f(q1)}"]

    lines = pumps.header("a pump below a confluence", isolve, dt, 72.0, 6.0)
    lines += ["UFB 2"] + inflow(15.0, 3.0) + ["DFB 0", "D00 2 -3", "INF 0", "LNF 0"]
    lines += pumps.sections(pumps.DRY, None, xs, beds12, 0.03, 0.03, "A")
    lines += ["UFB 2"] + inflow(5.0, 1.0) + ["DFB 0", "D00 1 -3", "INF 0", "LNF 0"]
    lines += pumps.sections(pumps.DRY, None, xs, beds12, 0.03, 0.03, "B")
    lines += ["UFB 0", "U00 1 2"] + pumps.dry_rating(0.0008) + ["INF 0"]
    lines += pumps.laterals([((1250.0, 1250.0), pumps.pump_rows(12.0, 2.0, 1000.0))])
    lines += pumps.sections(pumps.DRY, None, xs, beds3, 0.03, 0.03, "C")
    return lines + ["END"]


# ---- the utility's network (English units) ----------------------------------
SEASON_FT = 1800.0
# (station, height above the thalweg) in ft, and the bank stations.
# Natural channels that widen smoothly from their beds to their banks, so
# that a falling river's top width has no sudden step.
MAIN = ([(0.0, 12.0), (43.0, 8.0), (303.0, 7.0), (313.0, 4.0), (326.0, 2.0), (336.0, 1.0),
         (343.0, 0.5), (348.0, 0.0), (368.0, 0.0), (373.0, 0.5), (380.0, 1.0), (390.0, 2.0),
         (403.0, 4.0), (413.0, 7.0), (673.0, 8.0), (716.0, 12.0)], (303.0, 413.0))
TRIB = ([(0.0, 9.0), (30.0, 6.0), (200.0, 5.0), (204.0, 3.5), (212.0, 2.0), (220.0, 1.0),
         (225.0, 0.5), (227.5, 0.25), (230.0, 0.0), (240.0, 0.0), (242.5, 0.25), (245.0, 0.5),
         (250.0, 1.0), (258.0, 2.0), (266.0, 3.5), (270.0, 5.0), (440.0, 6.0), (470.0, 9.0)],
        (200.0, 270.0))
N_CHANNEL, N_PLAIN = 0.035, 0.07
WEIR_CREST = 5.0   # above the weir's section's bed, ft
TRIB_MOUTH = 1.0   # the tributary's bed above the main river's at the junction, ft
DIVERSION = 10000.0
TRIB_SLOPE = 0.0011
BELOW = 2          # river 3's reaches, 2,000 ft each
BELOW_SLOPE = 0.0005
INTAKE = 2000.0


def recession(q0, q1, t):
    """A discharge falling exponentially from q0 at 0 h to q1 at the season's end."""
    return q0 * (q1 / q0) ** (t / SEASON_FT)


def english_header(title, isolve, dt, t_end, out):
    lines = pumps.header(title, isolve, dt, t_end, out)
    # English units (item 6 = 0), map coordinates in feet (item 8 = 0), and
    # the water-surface tolerance of an English run.
    return [f"YSL {isolve} 0 0.0003 0.6 1.0 0 1 0" if line.startswith("YSL") else line
            for line in lines]


def tributary(isolve, dt, variant=""):
    """The main river (rivers 1 and 3) and its tributary (river 2), a low
    weir at the main river's end with a town intake in its pool."""
    step = 12.0
    times = [step * k for k in range(int(SEASON_FT / step) + 1)]
    trib_end = 2.0 if variant == "nodiv" else 15.0
    nodiv = variant.startswith("nodiv")
    lines = english_header("a tributary's diversion above a weir pool", isolve, dt,
                           SEASON_FT, 24.0)
    # River 1: the main river above the junction.
    xs1 = [2000.0 * (29 - k) for k in range(30)]
    junction = 100.0 + BELOW_SLOPE * 2000.0 * BELOW
    lines += ["UFB 2"] + [f"U02 {f(t)} {recession(900.0, 70.0, t):.2f}" for t in times]
    lines += ["DFB 0", "D00 2 -3", "INF 0", "LNF 0"]
    lines += pumps.sections(*MAIN, xs1, [junction + 0.0008 * x for x in xs1], N_CHANNEL,
                            N_PLAIN, "M")
    # River 2: the tributary and its diversion.
    xs2 = [2000.0 * (21 - k) for k in range(22)]
    lines += ["UFB 2"] + [f"U02 {f(t)} {recession(250.0, trib_end, t):.2f}" for t in times]
    lines += ["DFB 0", "D00 1 -3", "INF 0"]
    if nodiv:
        lines += ["LNF 0"]
    else:
        on, off = 216.0, 1680.0
        if variant.startswith("leave"):
            keep = float(variant[len("leave"):])
            rows = [(0.0, 0.0), (on, 0.0)]
            rows += [(t, -max(0.0, min(60.0, recession(250.0, trib_end, t) - keep)))
                     for t in times if on <= t <= off]
            rows += [(off, 0.0), (SEASON_FT, 0.0)]
        else:
            rows = [(0.0, 0.0), (on, 0.0), (on, -60.0), (off, -60.0), (off, 0.0),
                    (SEASON_FT, 0.0)]
        lines += pumps.laterals([((DIVERSION, DIVERSION), rows)])
    lines += pumps.sections(*TRIB, xs2, [junction + TRIB_MOUTH + TRIB_SLOPE * x for x in xs2],
                            N_CHANNEL, N_PLAIN, "T")
    # River 3: below the junction, to the weir.
    xs3 = [2000.0 * (BELOW - k) for k in range(BELOW + 1)]
    lines += ["UFB 0", "U00 1 2", "DFB 4", f"D04 {100.0 + WEIR_CREST:.2f} 0.6 150", "INF 0"]
    lines += pumps.laterals([((INTAKE, INTAKE), [(0.0, -120.0), (SEASON_FT, -120.0)])])
    lines += pumps.sections(*MAIN, xs3, [100.0 + BELOW_SLOPE * x for x in xs3], N_CHANNEL, N_PLAIN,
                            "W")
    return lines + ["END"]


# The base flow of the tributary's twins: its own low flow of the season,
# kept below the diversion.
BASE_FLOW_FT = 15.0


def base_flow_twin(name):
    """The twin of a run whose message advises a base flow that keeps every
    river wet, as (its input lines, what it changes), or None for a name
    that is no run: for the tributary, the same run with the tributary kept
    at 15 ft3/s below its diversion (the diversion leaving it 15, or, with
    no diversion, its inflow falling to 15 in place of 2); for the other
    layouts, in SI units, the same run with 1 m3/s more on every upstream
    series row (U02) of every river."""
    m = re.fullmatch(r"(?P<layout>.+)_m(?P<m>\d)_dt(?P<dt>[\d.]+)", name)
    if not m or m.group("layout") not in LAYOUTS:
        return None
    isolve, dt = int(m.group("m")), float(m.group("dt"))
    layout = m.group("layout")
    if layout.startswith("tributary"):
        variant = "nodiv15" if layout.endswith("nodiv") else f"leave{f(BASE_FLOW_FT)}"
        return (tributary(isolve, dt, variant),
                f"the tributary kept at {f(BASE_FLOW_FT)} ft3/s")
    lines = []
    for line in LAYOUTS[layout](isolve, dt):
        items = line.split()
        if items and items[0] == "U02":
            line = f"U02 {items[1]} {f(float(items[2]) + 1.0)}"
        lines.append(line)
    return lines, "1 m3/s more at every river's head"


# ---- the runs -----------------------------------------------------------------

def one(shape, pump):
    """The falling river with a pump at one section, km 3.5, from 360 h on:
    the family of the pump trials."""
    return lambda isolve, dt: pumps.falling_run(shape, isolve, pump, False, dt)


def network_pump(river, pump):
    """The pump trials' network (15 and 5 m3/s joining into river 3) with a
    pump at 1,250 m of river 3 or river 1 from 2 h on, 144 h."""
    pumps_at = [((1250.0, 1250.0), pumps.pump_rows(pump, 2.0, 1000.0))]
    return lambda isolve, dt: pumps.network(isolve, dt, 144.0, out=12.0,
                                            **{f"pumps{river}": pumps_at})


LAYOUTS = {
    **{f"one_{shape}_p{f(pump)}": one(shape, pump)
       for shape in pumps.SHAPES for pump in (8.0, 11.0, 15.0)},
    "network_river3_p19.5": network_pump(3, 19.5),
    "network_river1_p14.5": network_pump(1, 14.5),
    "series": series,
    "confluence": confluence,
    "last": last,
    "canals": canals,
    "canals_km3": lambda m, dt: canals(m, dt, True),
    "tributary": tributary,
    "tributary_leave2": lambda m, dt: tributary(m, dt, "leave2"),
    "tributary_leave5": lambda m, dt: tributary(m, dt, "leave5"),
    "tributary_nodiv": lambda m, dt: tributary(m, dt, "nodiv"),
}


def run_name(layout, m, dt):
    return f"{layout}_m{m}_dt{f(dt)}"


def all_runs():
    """Every run: name -> a function giving its input lines."""
    runs = {}
    for layout, writer in LAYOUTS.items():
        for m in METHODS:
            for dt in STEPS:
                runs[run_name(layout, m, dt)] = (lambda w=writer, m=m, dt=dt: w(m, dt))
    return runs


def main():
    inputs_main(__doc__, HERE, all_runs(), lambda: series(2, 0.05))


if __name__ == "__main__":
    main()
