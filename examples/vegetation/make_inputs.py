#!/usr/bin/env python3
"""Writes the vegetation example's river (case.dat), its temperature series
and its initial-vegetation shapefile pair (Polygon shapes, dBASE table).
Run it in this folder; the files it writes are kept beside it."""
import argparse
import math
import struct

NSEC = 8            # sections, 100 m apart, station 700 upstream to 0
DAYS = 120          # from 1 May
# Points across a section: left floodplain, bank, bar, channel, bank, right
# floodplain (station, height above the channel bed).
SHAPE = [(0, 3.0), (8, 2.8), (16, 2.6), (24, 2.4), (30, 2.0), (34, 1.4),
         (38, 0.9), (42, 0.5), (46, 0.2), (50, 0.0), (56, 0.0), (62, 0.0),
         (66, 0.3), (70, 0.8), (74, 1.5), (80, 2.2), (88, 2.5), (96, 2.8),
         (104, 3.0)]
SLOPE = 0.001


def discharge(day):
    """Spring flood in early May, a recession, a summer flood in July."""
    base = 12.0
    spring = 110.0 * math.exp(-((day - 6.0) / 6.0) ** 2)
    summer = 80.0 * math.exp(-((day - 75.0) / 3.0) ** 2)
    return base + spring + summer


def normal_stage(q, zbed):
    """Stage of uniform flow through the section (Manning n 0.035)."""
    lo, hi = zbed + 0.01, zbed + 5.0
    for _ in range(60):
        z = 0.5 * (lo + hi)
        area = per = 0.0
        for (s1, h1), (s2, h2) in zip(SHAPE, SHAPE[1:]):
            d1, d2 = max(z - zbed - h1, 0.0), max(z - zbed - h2, 0.0)
            if d1 + d2 == 0.0:
                continue
            w = s2 - s1
            area += 0.5 * (d1 + d2) * w
            per += math.hypot(w, h2 - h1)
        qn = area ** (5 / 3) / per ** (2 / 3) * SLOPE ** 0.5 / 0.035
        lo, hi = (z, hi) if qn < q else (lo, z)
    return 0.5 * (lo + hi)


def case():
    out = ["* ZEPHRA example: riparian vegetation on a sand-bed reach.",
           "* Eight sections of a straight channel with bars and floodplains, a",
           "* spring flood, a long recession and a short summer flood, 120 days",
           "* from 1 May in 6-hour steps.  The vegetation switch is on: the",
           "* groundwater model (groundwater.txt) and the vegetation library",
           "* (vegetation.txt, temperature.txt, initveg.shp/.dbf) run after",
           "* every step and return the roughness of the section points.",
           "YTT Riparian vegetation on a sand-bed reach",
           "*   isolve sed_method conv_tol theta xfactor si station_first gis_metres",
           "YSL 1 0 0.0001 0.6 1.0 1 1 1",
           "VEG 1",
           "*   t_end hotstart qmin t_start out_mode year month day hour",
           f"YTM {DAYS * 24:.1f} 0 0.0 0.0 1 2026 5 1 0.0",
           "*   from dt results plots, then the plotted cross sections",
           "YDT 0.0 6.0 24.0 240.0 2 3 6",
           "UFB 2"]
    for day in range(0, DAYS + 1):
        out.append(f"U02 {day * 24.0:.1f} {discharge(day):.3f}")
    out.append("DFB 1")
    for day in range(0, DAYS + 1):
        out.append(f"D01 {day * 24.0:.1f} {normal_stage(discharge(day), 100.0):.4f}")
    out += ["INF 0", "LNF 0"]
    for n in range(NSEC):
        st = 100.0 * (NSEC - 1 - n)
        zb = 100.0 + SLOPE * st
        wse = normal_stage(discharge(0), zb)
        out.append(f"XIN S{n + 1:02d} {wse:.4f} {discharge(0):.3f}")
        # Location, left and right overbank reach lengths, then no elevation
        # shift: the points below already stand at their elevations.
        out.append(f"XST {st:.1f} 100.0 100.0 0.0 0 0 0.0")
        out.append("XSP " + " ".join(f"{s} {zb + h:.3f}" for s, h in SHAPE))
        out.append("XRH 0 0.045 30 0.035 74 0.045")
        out.append("XOX 30 74")
        out.append("XFL 0.3 0.1")
        out.append(f"XSL 0.0 {st:.1f} 104.0 {st:.1f}")
    with open("case.dat", "w") as f:
        f.write("\n".join(out) + "\n")


def temperature():
    out = ["* Daily mean air temperature (degrees C) from 1 May, hours of model time"]
    for day in range(0, DAYS + 1, 5):
        t = 9.0 + 12.0 * math.sin(math.pi * day / 160.0)
        out.append(f"TMP {day * 24.0:.1f} {t:.2f}")
    out.append("END")
    with open("temperature.txt", "w") as f:
        f.write("\n".join(out) + "\n")


def shapefile(polys):
    """Polygon shapes (type 5), each a single clockwise ring, with one
    character field VEGCODE."""
    recs = b""
    xs = [x for ring, _ in polys for x, _ in ring]
    ys = [y for ring, _ in polys for _, y in ring]
    box = (min(xs), min(ys), max(xs), max(ys))
    for n, (ring, _) in enumerate(polys, 1):
        rx = [p[0] for p in ring]
        ry = [p[1] for p in ring]
        body = struct.pack("<i4d2i", 5, min(rx), min(ry), max(rx), max(ry), 1, len(ring))
        body += struct.pack("<i", 0)
        for x, y in ring:
            body += struct.pack("<2d", x, y)
        recs += struct.pack(">2i", n, len(body) // 2) + body
    head = struct.pack(">7i", 9994, 0, 0, 0, 0, 0, (100 + len(recs)) // 2)
    head += struct.pack("<2i8d", 1000, 5, *box, 0, 0, 0, 0)
    with open("initveg.shp", "wb") as f:
        f.write(head + recs)
    width = 12
    dbf = struct.pack("<4BiHH20x", 3, 126, 5, 1, len(polys), 32 + 32 + 1, 1 + width)
    dbf += struct.pack("<11sc4xBB14x", b"VEGCODE", b"C", width, 0) + b"\r"
    for _, code in polys:
        dbf += b" " + code.encode().ljust(width)
    with open("initveg.dbf", "wb") as f:
        f.write(dbf + b"\x1a")


def rect(x1, y1, x2, y2):
    return [(x1, y1), (x1, y2), (x2, y2), (x2, y1), (x1, y1)]


def main():
    argparse.ArgumentParser(description=__doc__).parse_args()
    case()
    temperature()
    # Willow on the left floodplain and bank, cottonwood on the right
    # floodplain, a bare channel between them.
    shapefile([(rect(-1, -50, 33, 750), "Willow"),
               (rect(33, -50, 73, 750), "Bare"),
               (rect(73, -50, 105, 750), "Cottonwood")])


if __name__ == "__main__":
    main()
