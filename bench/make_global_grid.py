#!/usr/bin/env python3
"""Writes a global 1 degree velocity grid and sets of random stations for timing whole runs.

  python3 bench/make_global_grid.py FOLDER [STATION_COUNT ...]

FOLDER/velogrid.txt gets every whole-degree node from latitude -90 to 90 and longitude -180
to 179 (65,160 points) with the velocities of the rigid Eurasian plate rotation, as in the
sample grid; FOLDER/stations<N>.txt gets N stations at random positions, the same ones on every
run (the generator is seeded). All lines end with CR LF.
"""

import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
import make_sample_grid  # noqa: E402

GRID_HEADER = "Global 1 degree grid of the Eurasian plate rotation (ITRF2014) in m/a"
SEED = 20140101


def station_lines(count):
    rng = random.Random(SEED + count)
    yield "%d random stations" % count
    for index in range(1, count + 1):
        latitude = rng.uniform(-89.5, 89.5)
        longitude = rng.uniform(-180.0, 180.0)
        yield "R%05d, %.3f, %.3f" % (index, latitude, longitude)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    make_sample_grid.write_lines(
        os.path.join(folder, "velogrid.txt"),
        make_sample_grid.grid_lines(GRID_HEADER, range(-90, 91), range(-180, 180)))
    for count in (int(arg) for arg in sys.argv[2:]):
        make_sample_grid.write_lines(os.path.join(folder, "stations%d.txt" % count),
                                     station_lines(count))


if __name__ == "__main__":
    main()
