#!/usr/bin/env python3
"""Writes the grids and station lists of the grid benchmark (bench/grid_speed.sh).

  python3 bench/make_bench_grids.py FOLDER GRID [STATION_COUNT ...]

GRID is one of
  global1      every whole degree, latitude -90 to 90, longitude -180 to 179 (65,160 points)
  regional01   every 0.1 degree from 30 to 60 N and 0 to 30 E (90,601 points)
  global025    every 0.25 degree, -90 to 90, -180 to 179.75 (1,038,240 points, 38 MB)
  global008    every 0.08 degree, -90 to 90, -180 to 179.92 (10,129,500 points, 374 MB)

FOLDER/GRID/velogrid.txt gets the grid, written row by row (latitude, then longitude) with a
smooth velocity field in m/a; FOLDER/GRID/grid.xyz the same points as "lon lat north east"
for the peers; FOLDER/GRID/stations<N>.txt N stations at random positions inside the grid
(seeded: the same ones on every run) and stations<N>.xy their "lon lat" for the peers. Files
that are there already are kept. All velinterp files end their lines with CR LF.
"""

import math
import os
import random
import sys

GRIDS = {
    # name: (first latitude, last latitude, first longitude, longitude count, step, decimals)
    "global1": (-90.0, 90.0, -180.0, 360, 1.0, 0),
    "regional01": (30.0, 60.0, 0.0, 301, 0.1, 1),
    "global025": (-90.0, 90.0, -180.0, 1440, 0.25, 2),
    "global008": (-90.0, 90.0, -180.0, 4500, 0.08, 2),
}
SEED = 20260101


def record_count(name):
    first_lat, last_lat, _, lon_count, step, _ = GRIDS[name]
    return (int(round((last_lat - first_lat) / step)) + 1) * lon_count


def velocity(latitude, longitude):
    """A smooth field in m/a, near that of a plate rotation."""
    phi = math.radians(latitude)
    lam = math.radians(longitude)
    return 0.012 * math.cos(lam) + 0.004 * math.sin(phi), 0.021 * math.cos(phi) - 0.003 * math.sin(lam)


def write_grid(folder, name):
    first_lat, last_lat, first_lon, lon_count, step, decimals = GRIDS[name]
    grid_path = os.path.join(folder, "velogrid.txt")
    xyz_path = os.path.join(folder, "grid.xyz")
    if os.path.exists(grid_path) and os.path.exists(xyz_path):
        return
    lat_count = int(round((last_lat - first_lat) / step)) + 1
    longitudes = [first_lon + i * step for i in range(lon_count)]
    lon_texts = ["%.*f" % (decimals, lon) for lon in longitudes]
    with open(grid_path + ".part", "w", newline="") as grid, open(xyz_path + ".part", "w") as xyz:
        grid.write("Benchmark grid %s: a smooth velocity field in m/a\r\n" % name)
        for row in range(lat_count):
            latitude = first_lat + row * step
            lat_text = "%.*f" % (decimals, latitude)
            grid_lines = []
            xyz_lines = []
            for lon, lon_text in zip(longitudes, lon_texts):
                north, east = velocity(latitude, lon)
                grid_lines.append("%s, %s, %.6f, %.6f\r\n" % (lat_text, lon_text, north, east))
                xyz_lines.append("%s %s %.6f %.6f\n" % (lon_text, lat_text, north, east))
            grid.write("".join(grid_lines))
            xyz.write("".join(xyz_lines))
    os.replace(grid_path + ".part", grid_path)
    os.replace(xyz_path + ".part", xyz_path)


def write_stations(folder, name, count):
    first_lat, last_lat, first_lon, lon_count, step, _ = GRIDS[name]
    path = os.path.join(folder, "stations%d.txt" % count)
    xy_path = os.path.join(folder, "stations%d.xy" % count)
    if os.path.exists(path) and os.path.exists(xy_path):
        return
    last_lon = first_lon + (lon_count - 1) * step
    rng = random.Random(SEED + count)
    with open(path, "w", newline="") as stations, open(xy_path, "w") as xy:
        stations.write("%d random stations\r\n" % count)
        lines = []
        xy_lines = []
        for index in range(1, count + 1):
            latitude = rng.uniform(first_lat + 0.5, last_lat - 0.5)
            longitude = rng.uniform(first_lon, last_lon)
            lines.append("R%06d, %.3f, %.3f\r\n" % (index, latitude, longitude))
            xy_lines.append("%.3f %.3f\n" % (longitude, latitude))
        stations.write("".join(lines))
        xy.write("".join(xy_lines))


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in GRIDS:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    write_grid(folder, sys.argv[2])
    for count in (int(arg) for arg in sys.argv[3:]):
        write_stations(folder, sys.argv[2], count)


if __name__ == "__main__":
    main()
