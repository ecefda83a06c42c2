#!/usr/bin/env python3
"""Writes the sediment example's input (case.dat): ten kilometres of a
sand-bed river below a dam, three weeks of reservoir releases, a sandy
tributary and a dredged crossing.  Run it in this folder; case.dat is kept
beside it."""
import argparse
import math

NSEC = 21            # sections, 500 m apart, station 10,000 (the dam) to 0
DX = 500.0
SLOPE = 0.0004
Z_OUTLET = 100.0     # channel bed at station 0
HOURS = 504          # three weeks from 1 June, hourly steps
N_CHANNEL = 0.030
N_FLOODPLAIN = 0.060
# Points across a section (station, height above the channel bed): left
# floodplain, bank, sandy channel 80 m wide at the bed, bank, right
# floodplain.
SHAPE = [(0, 5.0), (30, 3.4), (60, 3.0), (70, 0.9), (80, 0.25), (100, 0.0),
         (120, 0.0), (140, 0.25), (150, 0.9), (160, 3.0), (190, 3.4),
         (220, 5.0)]
BANK_LEFT, BANK_RIGHT = 60.0, 160.0
# Size classes (mm): fine, medium, coarse and very coarse sand, fine gravel.
CLASSES = [(0.125, 0.25), (0.25, 0.5), (0.5, 1.0), (1.0, 2.0), (2.0, 4.0)]
# The tributary (Sand Creek) enters between stations 6,000 and 5,500; the
# dredged crossing is the section at station 2,500.
TRIB = (6000.0, 5500.0)
DREDGE_X = 2500.0
DREDGE_HOUR = 240.0


def release(hour):
    """Reservoir release: 180 m3/s, with a flushing release of 450 m3/s
    over days 4 to 7 (rising and falling over a day)."""
    base, peak = 180.0, 450.0
    up, top, down, end = 72.0, 96.0, 144.0, 168.0
    if hour <= up or hour >= end:
        return base
    if hour < top:
        return base + (peak - base) * (hour - up) / (top - up)
    if hour <= down:
        return peak
    return peak - (peak - base) * (hour - down) / (end - down)


def tributary(hour):
    """Sand Creek: 8 m3/s, and a storm of 90 m3/s peaking on day 12."""
    return 8.0 + 82.0 * math.exp(-((hour - 288.0) / 18.0) ** 2)


def conveyance_at(z, zbed):
    """Area and conveyance of the whole section at stage z."""
    area = conv = 0.0
    zones = [(SHAPE[:3], N_FLOODPLAIN), (SHAPE[2:10], N_CHANNEL),
             (SHAPE[9:], N_FLOODPLAIN)]
    for pts, n in zones:
        a = p = 0.0
        for (s1, h1), (s2, h2) in zip(pts, pts[1:]):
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
            conv += a ** (5 / 3) / p ** (2 / 3) / n
            area += a
    return area, conv


def normal_stage(q, zbed):
    """Stage of uniform flow at discharge q."""
    lo, hi = zbed + 0.01, zbed + 8.0
    for _ in range(60):
        z = 0.5 * (lo + hi)
        qn = conveyance_at(z, zbed)[1] * SLOPE ** 0.5
        lo, hi = (z, hi) if qn < q else (lo, z)
    return 0.5 * (lo + hi)


def case():
    q0 = release(0.0)
    out = [
        "* ZEPHRA example: a sand-bed river below a dam.",
        "* 10 km of river below a reservoir, 21 sections 500 m apart (station",
        "* 10,000 at the dam, 0 at the outlet), an 80 m sandy channel between",
        "* floodplains, bed slope 0.0004.  The reservoir releases 180 m3/s, with",
        "* a flushing release of 450 m3/s on days 4 to 7; the release carries",
        "* little sand (the reservoir traps most of it).  Sand Creek brings",
        "* water and sand between stations 6,000 and 5,500, with a storm on",
        "* day 12.  Five size classes from fine sand to fine gravel, three bed",
        "* layers, Engelund-Hansen capacity, Exner routing.  The crossing at",
        "* station 2,500 is dredged on day 10.  Three weeks in hourly steps.",
        "YTT Sand-bed river below a dam: releases, a sandy tributary, dredging",
        "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
        "YSL 1 1 0.001 0.6 1.0 1 1 1",
        "*   t_end hotstart qmin t_start out_mode year month day hour",
        f"YTM {HOURS:.1f} 0 0.1 0.0 1 2026 6 1 0.0",
        "*   from dt results plots, then the plotted cross sections",
        "YDT 0.0 1.0 72.0 72.0 3 2 9 16",
        "* ---- the river: Dam Reach ----",
        "*   reservoir release (hour, m3/s)",
        "UFB 2",
    ]
    for h in (0, 72, 96, 144, 168, HOURS):
        out.append(f"U02 {h:.1f} {release(h):.1f}")
    out.append("*   outlet rating (m3/s, stage) from uniform flow")
    out.append("DFB 3")
    for q in (50, 100, 150, 200, 300, 400, 500, 650, 800, 1000, 1300):
        out.append(f"D03 {q:.1f} {normal_stage(q, Z_OUTLET):.3f}")
    out += ["INF 0", "*   Sand Creek enters between stations 6,000 and 5,500",
            "LNF 1", f"LFL {TRIB[0]:.1f} {TRIB[1]:.1f}"]
    for h in range(0, HOURS + 1, 12):
        out.append(f"LFD {h:.1f} {tributary(h):.2f}")
    out.append("NAM 1 Dam Reach")
    for n in range(NSEC):
        st = DX * (NSEC - 1 - n)
        zb = Z_OUTLET + SLOPE * st
        # A little irregularity from section to section.
        wob = 0.05 * math.sin(1.3 * n)
        wse = normal_stage(q0, zb)
        out.append(f"XIN D{n + 1:02d} {wse:.3f} {q0:.1f}")
        out.append(f"XST {st:.1f} {DX:.1f} {DX:.1f} 0.0 0 0 0.0")
        out.append("XSP " + " ".join(
            f"{s:g} {zb + h + (wob if 0.0 < h < 3.0 else 0.0):.3f}" for s, h in SHAPE))
        out.append(f"XRH 0 {N_FLOODPLAIN} {BANK_LEFT:g} {N_CHANNEL} {BANK_RIGHT:g} {N_FLOODPLAIN}")
        out.append(f"XOX {BANK_LEFT:g} {BANK_RIGHT:g}")
        out.append("XFL 0.3 0.1")
        out.append(f"XSL 0.0 {st:.1f} 220.0 {st:.1f}")
    first, last = DX * (NSEC - 1), 0.0
    z_first, z_last = Z_OUTLET + SLOPE * first, Z_OUTLET
    z_dredge = Z_OUTLET + SLOPE * DREDGE_X - 1.0
    out += [
        "* ---------------------------------------------------------------- sediment",
        "*   layers (3: two over the bottom layer), sub-steps per step, maxlay",
        "*   nlay r2 n_sub i4 r5 r6 maxlay",
        "YST 3 1.0 1 10 0.1 10.0 3",
        "*   clay/silt, silt/sand, sand/gravel limits (mm), max concentration, sg",
        "YSP 0.004 0.0625 2.0 0.15 2.65",
        "YFP 0",
        "*   size classes: lower and upper diameter (mm), deposit unit weight (N/m3)",
    ]
    for lo, hi in CLASSES:
        out.append(f"YSG {lo:g} {hi:g} 0")
    out += [
        "*   load of the release (t/day) over its discharge, fine sand only:",
        "*   the reservoir traps the coarser sand",
        "USB 3",
        "US3 100.0 20.0",
        "US3 200.0 120.0",
        "US3 700.0 1500.0",
        "US3 1500.0 6000.0",
        "*   gradation of that load (discharge, percent per class)",
        "USS 100.0 80 20 0 0 0",
        "USS 700.0 60 35 5 0 0",
        "*   Sand Creek: load = a Q^b (t/day, Q in m3/s), split by its gradation",
        "LNS 1",
        f"LSL {TRIB[0]:.1f} {TRIB[1]:.1f} 2",
        "LS2 30.0 1.7",
        "LSS 10.0 30 45 20 5 0",
        "LSS 90.0 20 45 25 8 2",
        "*   bed: layer thicknesses (m) of the two upper layers at the dam and",
        "*   at the outlet",
        "BT1 1 21",
        "BTT 0.30 2.0",
        "BTT 0.30 2.0",
        "*   gradation (percent) of the three layers at the dam and at the outlet",
        "BP1 1 21",
        "BPL 10 30 35 17 8",
        "BPL 15 40 32 10 3",
        "BPL 12 35 33 13 7",
        "BPL 15 40 32 10 3",
        "BPL 12 35 33 13 7",
        "BPL 15 40 32 10 3",
        "*   water temperature (hour, deg C): 12 deg C; a steady run holds each row",
        "*   until the next, so the row of 15 deg C at the end is never used",
        f"TMP 0.0 12.0",
        f"TMP {HOURS:.1f} 15.0",
        "*   channel-adjustment limits: stations within which the bed may fall,",
        "*   and rise, and the lowest and highest bed",
        "FI1 1 21",
        f"FIM {BANK_LEFT + 5:g} {BANK_RIGHT - 5:g} {BANK_LEFT + 5:g} {BANK_RIGHT - 5:g} "
        f"{z_first - 2.3:.2f} {z_first + 3.0:.2f}",
        f"FIM {BANK_LEFT + 5:g} {BANK_RIGHT - 5:g} {BANK_LEFT + 5:g} {BANK_RIGHT - 5:g} "
        f"{z_last - 2.3:.2f} {z_last + 3.0:.2f}",
        "*   dredging of the crossing: location, cut elevation, centre station,",
        "*   bottom width, side slope, (unused), hour",
        f"DST {DREDGE_X:.1f} {z_dredge:.2f} 110.0 40.0 3.0 0 {DREDGE_HOUR:.1f}",
        "SEQ engelund",
        "*   angles of repose (dry, wet), adaptation coefficients, diffusion",
        "SA0",
    ]
    for _ in range(NSEC):
        out.append("SAT 35 32 0.25 1.0 1.0 0 0 0")
    out.append("END")
    with open("case.dat", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    argparse.ArgumentParser(description=__doc__).parse_args()
    case()
