#!/usr/bin/env python3
"""Whole file-mode runs of velinterp on fine and large grids, side by side with the tools a
user would pick instead, in the same run: GMT's grdtrack (bilinear, on the same grid made into
netCDF grids beforehand) and an inverse-distance weighting with SciPy's cKDTree
(bench/idw_ckdtree.py), each where it is installed; and the floor under velinterp's own
design, a bare loop of open, fstat, close and one write per station (grid_open_floor).

  python3 bench/grid_speed.py [--build DIR] [--data DIR] [--repeats N] [--cpus LIST]
                              [--cases GRID:STATIONS,...] [--timeout SECONDS]
                              [--baseline OTHER_VELINTERP]

The grids and stations come from bench/make_bench_grids.py into --data (default
DIR/bench-data, kept between runs). Every program is run --repeats times (default 3),
the programs of a case one after the other in each round, and the best wall time counts:
the machine may be shared. --cpus runs everything under taskset. velinterp runs once with
VELINTERP_THREADS=1 and once with its default (every processor it may use); the reports
(and the baseline's) must be equal byte for byte. Prints a table: wall times, velinterp's time per station and
peak memory, its speed-up over each peer, its single-thread ratio to the floor, and the
first scan's speed (a run of one station, the grid read and not kept: the whole run's
time, start and header included, so a little below the scan's own speed). --baseline adds another build of velinterp
(an earlier version, say) on one thread, and its ratio to this one's single thread. With
GMT, the conversion of the text grid that grdtrack needs first (xyz2grd, north and east) is
timed too, and grdtrack is also compared with it: velinterp reads the text grid every run.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_bench_grids  # noqa: E402

DEFAULT_CASES = ("global1:100000,regional01:100000,regional01:1000000,global025:100000,"
                 "global025:1000000,global008:1000,global008:1000000")


def timed(command, cwd, stdin_bytes=None, env=None, stdout_path=os.devnull, timeout=None):
    """Runs a command; returns (wall seconds, peak resident KiB), or None when it fails."""
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=out,
                                 stderr=subprocess.DEVNULL, env=env)
        try:
            if stdin_bytes:
                child.stdin.write(stdin_bytes)
            child.stdin.close()
        except BrokenPipeError:
            pass
        deadline = None if timeout is None else start + timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if deadline is not None and time.perf_counter() > deadline:
                child.kill()
                os.wait4(child.pid, 0)
                return None
            time.sleep(0.002)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return wall, usage.ru_maxrss


def grid_region(name):
    first_lat, last_lat, first_lon, lon_count, step, _ = make_bench_grids.GRIDS[name]
    last_lon = first_lon + (lon_count - 1) * step
    return "-R%g/%g/%g/%g" % (first_lon, last_lon, first_lat, last_lat), "-I%g" % step


def prepare_gmt(folder, name):
    region, increment = grid_region(name)
    for column, grid in ((2, "north.nc"), (3, "east.nc")):
        if not os.path.exists(os.path.join(folder, grid)):
            subprocess.run(["gmt", "xyz2grd", "grid.xyz", "-i0,1,%d" % column, region, increment,
                            "-G" + grid], cwd=folder, check=True)


def convert_for_gmt(folder, name, prefix):
    """The conversion a user of grdtrack makes first, timed: the text grid into two netCDF
    grids (north and east). Returns (wall seconds, peak KiB) or None."""
    region, increment = grid_region(name)
    total, peak = 0.0, 0
    for column, grid in ((2, "north_timed.nc"), (3, "east_timed.nc")):
        result = timed(prefix + ["gmt", "xyz2grd", "grid.xyz", "-i0,1,%d" % column, region,
                                 increment, "-G" + grid], folder)
        if result is None:
            return None
        total += result[0]
        peak = max(peak, result[1])
    return total, peak


def has_scipy():
    return subprocess.run(["/usr/bin/python3", "-c", "import scipy.spatial"],
                          stderr=subprocess.DEVNULL).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--data")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--cpus")
    parser.add_argument("--cases", default=DEFAULT_CASES)
    parser.add_argument("--timeout", type=float, default=600.0)
    parser.add_argument("--baseline")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "velinterp")
    floor = os.path.join(build, "bench", "grid_open_floor")
    data = os.path.abspath(args.data or os.path.join(build, "bench-data"))
    for needed in (program, floor):
        if not os.access(needed, os.X_OK):
            sys.exit("grid_speed.py: no %s (build first: make build)" % needed)
    prefix = ["taskset", "-c", args.cpus] if args.cpus else []
    gmt = shutil.which("gmt")
    scipy = has_scipy()
    cases = [(c.split(":")[0], int(c.split(":")[1])) for c in args.cases.split(",")]

    print("processors: %d online, %d usable; load average %s" %
          (os.cpu_count(), len(os.sched_getaffinity(0)),
           " ".join("%.2f" % x for x in os.getloadavg())))
    if args.cpus:
        print("everything runs under taskset -c %s" % args.cpus)
    rows = []
    for grid, count in cases:
        subprocess.run([sys.executable, os.path.join(HERE, "make_bench_grids.py"), data, grid,
                        "1", str(count)], check=True)
        folder = os.path.join(data, grid)
        if gmt:
            prepare_gmt(folder, grid)
        records = make_bench_grids.record_count(grid)
        grid_bytes = os.path.getsize(os.path.join(folder, "velogrid.txt"))
        answers = lambda stations, report: ("%s\n%s\n" % (stations, report)).encode()
        env_one = dict(os.environ, VELINTERP_THREADS="1")
        env_all = {k: v for k, v in os.environ.items() if k != "VELINTERP_THREADS"}
        programs = {
            "velinterp 1": lambda: timed(prefix + [program], folder,
                                         answers("stations%d.txt" % count, "report_one.txt"),
                                         env_one, timeout=args.timeout),
            "velinterp N": lambda: timed(prefix + [program], folder,
                                         answers("stations%d.txt" % count, "report_all.txt"),
                                         env_all, timeout=args.timeout),
            "floor": lambda: timed(prefix + [floor, "velogrid.txt", "report_floor.txt",
                                             str(count)], folder),
            # One station with the grid read and not kept: the scan alone, no index built.
            "first scan": lambda: timed(prefix + [program], folder,
                                        answers("stations1.txt", "report_first.txt"),
                                        dict(env_one, VELINTERP_GRID_CACHE="0")),
        }
        if args.baseline:
            baseline = os.path.abspath(args.baseline)
            programs["baseline"] = lambda: timed(
                prefix + [baseline], folder,
                answers("stations%d.txt" % count, "report_baseline.txt"), env_one,
                timeout=args.timeout)
        if gmt:
            programs["grdtrack"] = lambda: timed(
                prefix + [gmt, "grdtrack", "stations%d.xy" % count, "-Gnorth.nc", "-Geast.nc",
                          "-nl"], folder, stdout_path=os.path.join(folder, "grdtrack.txt"),
                timeout=args.timeout)
            programs["xyz2grd"] = lambda: convert_for_gmt(folder, grid, prefix)
        if scipy:
            programs["cKDTree"] = lambda: timed(
                prefix + ["/usr/bin/python3", os.path.join(HERE, "idw_ckdtree.py"), "grid.xyz",
                          "stations%d.xy" % count, "ckdtree.txt"], folder, timeout=args.timeout)
        best = {}
        for _ in range(args.repeats):
            for name, run in programs.items():
                if name in best and best[name] is None:
                    continue  # failed or timed out once: not again
                result = run()
                if result is None:
                    best[name] = None
                elif name not in best or result[0] < best[name][0]:
                    best[name] = result
        with open(os.path.join(folder, "report_one.txt"), "rb") as one, \
                open(os.path.join(folder, "report_all.txt"), "rb") as every:
            same = one.read() == every.read()
        if args.baseline and best.get("baseline") is not None:
            with open(os.path.join(folder, "report_one.txt"), "rb") as one, \
                    open(os.path.join(folder, "report_baseline.txt"), "rb") as base:
                same = same and one.read() == base.read()
        rows.append((grid, records, count, grid_bytes, best, same))
        print_table(rows)


def seconds(result):
    return "-" if result is None else "%.3f s" % result[0]


def ratio(a, b):
    if a is None or b is None:
        return "-"
    return "%.1f×" % (b[0] / a[0])


def print_table(rows):
    print()
    print("| grid | records | stations | velinterp 1 thread | velinterp all threads | grdtrack "
          "| cKDTree | floor | all vs grdtrack | all vs cKDTree | 1 thread / floor "
          "| µs per station (1 / all) | peak MiB (all) | first scan MB/s | reports equal "
          "| baseline 1 thread | baseline / 1 thread | grdtrack with its xyz2grd "
          "| all vs grdtrack with xyz2grd |")
    print("|" + "---|" * 19)
    for grid, records, count, grid_bytes, best, same in rows:
        one, every = best.get("velinterp 1"), best.get("velinterp N")
        grd, kd, fl, first = (best.get("grdtrack"), best.get("cKDTree"), best.get("floor"),
                              best.get("first scan"))
        per_station = "-" if one is None or every is None else "%.2f / %.2f" % (
            one[0] / count * 1e6, every[0] / count * 1e6)
        base = best.get("baseline")
        xyz = best.get("xyz2grd")
        from_text = None if grd is None or xyz is None else (grd[0] + xyz[0], 0)
        print(("| %s " * 19 + "|") % (
            grid, format(records, ","), format(count, ","), seconds(one), seconds(every),
            seconds(grd), seconds(kd), seconds(fl), ratio(every, grd), ratio(every, kd),
            "-" if one is None or fl is None else "%.2f" % (one[0] / fl[0]),
            per_station, "-" if every is None else "%.0f" % (every[1] / 1024.0),
            "-" if first is None else "%.0f" % (grid_bytes / first[0] / 1e6),
            "yes" if same else "NO", seconds(base), ratio(one, base), seconds(from_text),
            ratio(every, from_text)))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
