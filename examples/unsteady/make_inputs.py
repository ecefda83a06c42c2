#!/usr/bin/env python3
"""Writes the unsteady example's input (case.dat): a flood through a small
river network in English units.  The West Fork (river 1), with an inline
weir, and the East Fork (river 2) join at the head of the Main Stem
(river 3), whose outlet is held by a rating of its normal depth.  Run it in
this folder; case.dat is kept beside it."""
import argparse
import math

N_CHANNEL = 0.035
N_FLOODPLAIN = 0.070
KM = 1.486           # Manning factor of English units
# Points across a section (station ft, height above the channel bed ft):
# left floodplain, bank, channel of the given bottom width with 2:1 sides,
# bank, right floodplain.


def shape(bottom):
    return [(0.0, 30.0), (100.0, 16.0), (400.0, 9.0), (422.0, 8.0),
            (438.0, 1.0), (440.0, 0.0), (440.0 + bottom, 0.0),
            (442.0 + bottom, 1.0), (458.0 + bottom, 8.0), (480.0 + bottom, 9.0),
            (780.0 + bottom, 16.0), (880.0 + bottom, 30.0)]


# Roughness zones and bank stations: the channel between the bank tops.
def banks(bottom):
    return 422.0, 458.0 + bottom


# The rivers: name, number of sections, spacing (ft), bed slope, bed at the
# last section (ft), channel bottom width (ft).
RIVERS = [
    ("West Fork", 9, 2000.0, 0.0008, 100.8, 60.0),
    ("East Fork", 7, 2000.0, 0.0010, 100.7, 40.0),
    ("Main Stem", 11, 2000.0, 0.0006, 94.0, 90.0),
]
# The weir on the West Fork between its sections at stations 8,000 and
# 6,000: crest 7 ft above the bed there (1 ft below the bank tops), 400 ft
# long across the channel and the low floodplain, C = 3.0 ft^0.5/s.
WEIR_X = 7000.0
WEIR_CREST = 113.4
WEIR_C, WEIR_L = 3.0, 400.0
HOURS = 48.0


# The water surfaces of the initial steady solution (the t = 0 block of
# case_OUT_Profile.DAT), given as the sections' initial values (XIN) so that
# the unsteady run starts from that solution; with the base flows as the
# initial discharges.
STEADY_START = {
    (1, 16000.0): 119.59,
    (1, 14000.0): 118.05,
    (1, 12000.0): 116.64,
    (1, 10000.0): 115.44,
    (1, 8000.0): 114.56,
    (1, 6000.0): 113.32,
    (1, 4000.0): 112.86,
    (1, 2000.0): 112.61,
    (1, 0.0): 112.48,
    (2, 12000.0): 117.18,
    (2, 10000.0): 115.27,
    (2, 8000.0): 113.79,
    (2, 6000.0): 113.00,
    (2, 4000.0): 112.66,
    (2, 2000.0): 112.53,
    (2, 0.0): 112.48,
    (3, 20000.0): 112.48,
    (3, 18000.0): 111.27,
    (3, 16000.0): 110.08,
    (3, 14000.0): 108.87,
    (3, 12000.0): 107.68,
    (3, 10000.0): 106.47,
    (3, 8000.0): 105.28,
    (3, 6000.0): 104.08,
    (3, 4000.0): 102.87,
    (3, 2000.0): 101.66,
    (3, 0.0): 100.45,
}


def hydrograph(base, peak, t_peak, spread):
    """A flood over the base flow, rising from hour 6."""
    rows = []
    for t in range(0, int(HOURS) + 1, 2):
        q = base
        if t > 6:
            q = base + (peak - base) * math.exp(-((t - t_peak) / spread) ** 2)
        rows.append((float(t), round(q, 1)))
    return rows


WEST = hydrograph(1500.0, 9000.0, 18.0, 6.0)
EAST = hydrograph(700.0, 4000.0, 20.0, 5.0)


def conveyance_at(z, zbed, bottom):
    """Area and conveyance of the whole section at stage z."""
    pts = shape(bottom)
    zones = [(pts[:4], N_FLOODPLAIN), (pts[3:10], N_CHANNEL), (pts[9:], N_FLOODPLAIN)]
    area = conv = 0.0
    for zp, n in zones:
        a = p = 0.0
        for (s1, h1), (s2, h2) in zip(zp, zp[1:]):
            d1, d2 = max(z - zbed - h1, 0.0), max(z - zbed - h2, 0.0)
            if d1 + d2 == 0.0:
                continue
            w = s2 - s1
            if d1 > 0.0 and d2 > 0.0:
                a += 0.5 * (d1 + d2) * w
                p += math.hypot(w, h2 - h1)
            else:
                frac = max(d1, d2) / abs(h2 - h1)
                a += 0.5 * max(d1, d2) * w * frac
                p += math.hypot(w, h2 - h1) * frac
        if a > 0.0:
            conv += KM / n * a ** (5 / 3) / p ** (2 / 3)
            area += a
    return area, conv


def normal_stage(q, zbed, bottom, slope):
    lo, hi = zbed + 0.01, zbed + 29.0
    for _ in range(60):
        z = 0.5 * (lo + hi)
        if conveyance_at(z, zbed, bottom)[1] * slope ** 0.5 > q:
            hi = z
        else:
            lo = z
    return 0.5 * (lo + hi)


# Map: the forks come from the north-west and the north-east and meet at
# the junction, (100,000, 100,000) ft; the Main Stem runs south from it.
JUNCTION = (100000.0, 100000.0)
DIRECTION = {1: (1.0 / math.sqrt(2.0), -1.0 / math.sqrt(2.0)),
             2: (-1.0 / math.sqrt(2.0), -1.0 / math.sqrt(2.0)),
             3: (0.0, -1.0)}


def cut_line(r, x, length, width):
    """Ends of the section's cut line across the river, left bank first
    (looking downstream)."""
    dx, dy = DIRECTION[r]
    along = -x if r < 3 else length - x   # from the junction, downstream positive
    cx, cy = JUNCTION[0] + dx * along, JUNCTION[1] + dy * along
    lx, ly = -dy, dx                      # to the left of the flow
    half = width / 2.0
    return (cx + lx * half, cy + ly * half, cx - lx * half, cy - ly * half)


def section(lines, ident, x, zbed, bottom, z0, q0, cut):
    lines.append(f"XIN {ident} {z0:.2f} {q0:.1f}")
    lines.append(f"XST {x:.1f} 0.0 0.0 0.0 0 0 0.0")
    pts = " ".join(f"{s:.1f} {zbed + h:.2f}" for s, h in shape(bottom))
    lines.append(f"XSP {pts}")
    left, right = banks(bottom)
    lines.append(f"XRH 0.0 {N_FLOODPLAIN} {left:.1f} {N_CHANNEL} {right:.1f} {N_FLOODPLAIN}")
    lines.append(f"XOX {left:.1f} {right:.1f}")
    lines.append("XFL 0.3 0.1")
    lines.append("XSL " + " ".join(f"{v:.1f}" for v in cut))


def main():
    out = [
        "* ZEPHRA example: a flood through a small river network, unsteady flow.",
        "*",
        "* The West Fork (river 1) and the East Fork (river 2) join at the head of",
        "* the Main Stem (river 3).  A weir crosses the West Fork between its",
        "* sections at stations 8,000 and 6,000; a rating of its normal depth",
        "* holds the outlet.  Units are feet and cubic feet per second.  Written",
        "* by make_inputs.py.",
        "YTT Example: a flood through the West Fork weir and the junction",
        "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
        "YSL 2 0 0.01 0.6 1.0 0 1 0",
        "*   t_end hotstart qmin t_start out_mode year month day hour",
        f"YTM {HOURS:.1f} 0 1.0 0.0 1 2026 4 1 0.0",
        "*   from dt results plots, then the plotted cross sections (slot numbers):",
        "*   above and below the weir, the three junction sections, the outlet",
        "YDT 0.0 0.25 6.0 0.25 5 6 9 17 19 29",
    ]
    for r, (name, nsec, dx, slope, zlast, bottom) in enumerate(RIVERS, start=1):
        out.append(f"* ---- river {r}: {name} ----")
        if r < 3:
            out.append("UFB 2")
            out.append("*   time (h), discharge (cfs)")
            for t, q in (WEST if r == 1 else EAST):
                out.append(f"U02 {t:.1f} {q:.1f}")
            out.append("DFB 0")
            out.append("*   junction: the other fork flows in, the Main Stem flows out")
            out.append("D00 2 -3" if r == 1 else "D00 1 -3")
        else:
            out.append("UFB 0")
            out.append("U00 1 2")
            # Rating of the last section's normal depth.
            out.append("DFB 3")
            out.append("*   discharge (cfs), stage (ft): the outlet's normal depth")
            for q in (500, 1000, 2000, 3000, 4000, 6000, 8000, 10000, 13000, 16000, 20000):
                out.append(f"D03 {q:.1f} {normal_stage(q, zlast, bottom, slope):.2f}")
        if r == 1:
            out.append("INF 1")
            out.append("*   weir: location, type; crest, coefficient, length, inline")
            out.append(f"IFB {WEIR_X:.1f} 4")
            out.append(f"I04 {WEIR_CREST:.2f} {WEIR_C} {WEIR_L:.1f} 0")
        else:
            out.append("INF 0")
        out.append("LNF 0")
        out.append(f"NAM {r} {name}")
        base = (WEST if r == 1 else EAST)[0][1] if r < 3 else WEST[0][1] + EAST[0][1]
        for k in range(nsec):
            x = dx * (nsec - 1 - k)
            zbed = zlast + slope * x
            z0 = STEADY_START.get((r, x), normal_stage(base, zbed, bottom, slope))
            cut = cut_line(r, x, dx * (nsec - 1), shape(bottom)[-1][0])
            section(out, f"{x:.0f}", x, zbed, bottom, z0, base, cut)
    out.append("END")
    with open("case.dat", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__).parse_args()
    main()
