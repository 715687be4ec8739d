#!/usr/bin/env python3
"""The peer that a user with SciPy would write: inverse-distance weighting of the grid points
within 1 degree (a square window, a degree of longitude counting cos(latitude)), found with a
cKDTree.

  python3 bench/idw_ckdtree.py GRID.xyz STATIONS.xy OUT

GRID.xyz holds "lon lat north east" lines, STATIONS.xy "lon lat" lines; OUT gets
"lon lat north east count" for each station. Stations are taken in chunks, so that the lists
of neighbours fit in memory.
"""

import sys

import numpy as np
from scipy.spatial import cKDTree

WINDOW_DEG = 1.0
CHUNK = 50000


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    grid = np.fromfile(sys.argv[1], sep=" ").reshape(-1, 4)
    stations = np.fromfile(sys.argv[2], sep=" ").reshape(-1, 2)
    tree = cKDTree(grid[:, [1, 0]])
    with open(sys.argv[3], "w") as out:
        for start in range(0, len(stations), CHUNK):
            chunk = stations[start:start + CHUNK]
            neighbours = tree.query_ball_point(chunk[:, [1, 0]], r=WINDOW_DEG, p=np.inf)
            rows = []
            for (lon, lat), points in zip(chunk, neighbours):
                if not points:
                    rows.append("%.3f %.3f 0 0 0" % (lon, lat))
                    continue
                near = grid[points]
                cos_phi = np.cos(np.radians(lat))
                d = np.sqrt((near[:, 1] - lat) ** 2 + (cos_phi * (near[:, 0] - lon)) ** 2)
                w = 1.0 / np.maximum(d, 1e-3)
                rows.append("%.3f %.3f %.6f %.6f %d" % (lon, lat, np.dot(w, near[:, 2]) / w.sum(),
                                                        np.dot(w, near[:, 3]) / w.sum(), len(points)))
            out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
