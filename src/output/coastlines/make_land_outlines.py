#!/usr/bin/env python3
"""Writes natural_earth_land_110m.inc, the land outlines that velinterp's maps draw.

The source is Natural Earth's 1:110m land (version 4.1.0, public domain) as the TopoJSON file
land-110m.json of the npm package world-atlas 2.0.2, which redistributes Natural Earth's
vector data unchanged in shape:

    npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
    python3 src/output/coastlines/make_land_outlines.py package/land-110m.json

The outlines are turned from the sphere into the plane of a plate carrée map: an outline that
crosses the date line keeps going east past 180 degrees instead of jumping back (so
Chukotka lies east of 180: every outline starts west of 180), and the outline of Antarctica, which goes once round the south
pole, is marked so that a map closes it along the pole. Coordinates are kept in hundredths of
a degree (half a kilometre at most, far below what a 1:110 million drawing shows), each point
as the change from the one before.

Written as C++ initialiser values, so that the program holds the outlines in itself and reads
no file at run time.
"""

import json
import os
import sys

CLOSED_RING = 0
ROUND_SOUTH_POLE = 1
UNITS_PER_DEGREE = 100
LINE_WIDTH = 96

HEADER = """\
// Land outlines of Natural Earth's 1:110m land (version 4.1.0; public domain), from the
// TopoJSON of the npm package world-atlas 2.0.2. Made by make_land_outlines.py beside this
// file: do not edit, run it again. Source and licence: README.md beside this file.
//
// Each outline: its kind (0 a closed ring, 1 a ring once round the south pole), its number of
// points, the first point's longitude and latitude, then for each further point its change
// in longitude and latitude from the one before; all in hundredths of a degree. Longitudes
// run on past 180 where an outline crosses the date line; every outline starts west of 180.
"""


def decode_arcs(topology):
    scale_x, scale_y = topology["transform"]["scale"]
    shift_x, shift_y = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * scale_x + shift_x, y * scale_y + shift_y))
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    points = []
    for index in ring:
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        points.extend(arc if not points else arc[1:])
    return points


def planar_outline(points):
    """Quantised points with longitudes made continuous, and the outline's kind."""
    outline = []
    previous_longitude = None
    for longitude, latitude in points:
        if previous_longitude is not None:
            while longitude - previous_longitude > 180:
                longitude -= 360
            while longitude - previous_longitude < -180:
                longitude += 360
        previous_longitude = longitude
        point = (round(longitude * UNITS_PER_DEGREE), round(latitude * UNITS_PER_DEGREE))
        if not outline or outline[-1] != point:
            outline.append(point)
    # The whole outline moved by whole turns so that its west end lies in [-180, 180).
    west = min(x for x, _ in outline)
    turns = (west + 180 * UNITS_PER_DEGREE) // (360 * UNITS_PER_DEGREE)
    outline = [(x - turns * 360 * UNITS_PER_DEGREE, y) for x, y in outline]
    turn = outline[-1][0] - outline[0][0]
    if turn == 0:
        return CLOSED_RING, outline
    if abs(turn) == 360 * UNITS_PER_DEGREE and min(lat for _, lat in outline) < 0:
        return ROUND_SOUTH_POLE, outline
    raise ValueError("an outline that is neither closed nor round the south pole")


def outline_values(kind, outline):
    values = [kind, len(outline), outline[0][0], outline[0][1]]
    for (x0, y0), (x1, y1) in zip(outline, outline[1:]):
        values += [x1 - x0, y1 - y0]
    return values


def wrapped(values):
    lines, line = [], ""
    for value in values:
        item = f"{value},"
        if line and len(line) + 1 + len(item) > LINE_WIDTH:
            lines.append(line)
            line = item
        else:
            line = f"{line} {item}" if line else item
    if line:
        lines.append(line)
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_land_outlines.py land-110m.json")
    with open(sys.argv[1], encoding="utf-8") as source:
        topology = json.load(source)
    arcs = decode_arcs(topology)
    outlines = []
    for geometry in topology["objects"]["land"]["geometries"]:
        polygons = geometry["arcs"] if geometry["type"] == "MultiPolygon" else [geometry["arcs"]]
        for polygon in polygons:
            for ring in polygon:
                outlines.append(planar_outline(ring_points(ring, arcs)))
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "natural_earth_land_110m.inc")
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        for kind, outline in outlines:
            out.write(wrapped(outline_values(kind, outline)) + "\n")
    print(f"{len(outlines)} outlines, {sum(len(o) for _, o in outlines)} points -> {target}")


if __name__ == "__main__":
    main()
