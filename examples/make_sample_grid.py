#!/usr/bin/env python3
"""Writes the sample velocity grid velogrid.txt and the sample station list stations.txt.

The velocities are those of the rigid rotation of the Eurasian plate in the ITRF2014 plate
motion model (Altamimi et al. 2017, Geophys. J. Int. 209(3), doi:10.1093/gji/ggx136):
v = omega x P, with P the grid point on the GRS80 ellipsoid at height 0, split into its north
and east components. Grid: every whole degree from 35 N to 71 N and from 10 W to 40 E; velocities
in m/a with six decimals. Both files end their lines with CR LF, as velinterp reads them.

Run it from anywhere: python3 examples/make_sample_grid.py [output folder]
"""

import math
import os
import sys

MAS_TO_RAD = math.pi / (180.0 * 3600.0 * 1000.0)

# Angular velocity of the plate in the ITRF2014 frame, mas/a (x, y, z).
EURASIA_POLE_MAS = (-0.085, -0.531, 0.770)

# GRS80
SEMI_MAJOR_AXIS_M = 6378137.0
FLATTENING = 1.0 / 298.257222101
ECCENTRICITY_SQUARED = FLATTENING * (2.0 - FLATTENING)

LATITUDES = range(35, 72)
LONGITUDES = range(-10, 41)

GRID_HEADER = "Eurasian plate rotation (ITRF2014 plate motion model) on GRS80 - 1 degree grid in m/a"
STATIONS_HEADER = "Reference stations on the Eurasian plate"

# Approximate positions: name, latitude (deg N), longitude (deg E).
STATIONS = [
    ("WTZR", 49.144, 12.879),
    ("ZIMM", 46.877, 7.465),
    ("ONSA", 57.395, 11.926),
    ("GRAZ", 47.067, 15.493),
    ("POTS", 52.379, 13.066),
    ("BRUX", 50.798, 4.359),
    ("MADR", 40.429, -4.250),
    ("METS", 60.217, 24.395),
    ("JOZE", 52.097, 21.032),
]


def geocentric_position(latitude_deg, longitude_deg, height_m=0.0):
    """Geocentric X, Y, Z in metres of a point on GRS80."""
    phi = math.radians(latitude_deg)
    lam = math.radians(longitude_deg)
    n = SEMI_MAJOR_AXIS_M / math.sqrt(1.0 - ECCENTRICITY_SQUARED * math.sin(phi) ** 2)
    return (
        (n + height_m) * math.cos(phi) * math.cos(lam),
        (n + height_m) * math.cos(phi) * math.sin(lam),
        (n * (1.0 - ECCENTRICITY_SQUARED) + height_m) * math.sin(phi),
    )


def plate_velocity(latitude_deg, longitude_deg, pole_mas=EURASIA_POLE_MAS):
    """North and east velocity in m/a of a point riding on the plate."""
    wx, wy, wz = (w * MAS_TO_RAD for w in pole_mas)
    px, py, pz = geocentric_position(latitude_deg, longitude_deg)
    vx = wy * pz - wz * py
    vy = wz * px - wx * pz
    vz = wx * py - wy * px
    phi = math.radians(latitude_deg)
    lam = math.radians(longitude_deg)
    north = (-math.sin(phi) * math.cos(lam) * vx - math.sin(phi) * math.sin(lam) * vy
             + math.cos(phi) * vz)
    east = -math.sin(lam) * vx + math.cos(lam) * vy
    return north, east


def metres_per_year(value):
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def grid_lines(header, latitudes, longitudes, pole_mas=EURASIA_POLE_MAS):
    """The grid file's lines: the header item, then "lat, lon, north, east" per point."""
    if "," in header:
        raise ValueError("a comma would end the grid header item")
    yield header
    for latitude in latitudes:
        for longitude in longitudes:
            north, east = plate_velocity(latitude, longitude, pole_mas)
            yield "%d, %d, %s, %s" % (latitude, longitude, metres_per_year(north),
                                      metres_per_year(east))


def write_lines(path, lines):
    with open(path, "w", encoding="ascii", newline="") as out:
        for line in lines:
            out.write(line + "\r\n")


def station_lines():
    yield STATIONS_HEADER
    for name, latitude, longitude in STATIONS:
        yield "%s, %.3f, %.3f" % (name, latitude, longitude)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_lines(os.path.join(folder, "velogrid.txt"), grid_lines(GRID_HEADER, LATITUDES, LONGITUDES))
    write_lines(os.path.join(folder, "stations.txt"), station_lines())


if __name__ == "__main__":
    main()
