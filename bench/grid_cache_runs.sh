#!/usr/bin/env bash
# Whole file-mode runs of velinterp on the global 1 degree grid (65,160 points) with 1,000,
# 10,000 and 100,000 random stations, with the grid kept in memory between stations
# (indexed) and, for 1,000 stations, with VELINTERP_GRID_CACHE=0 (streaming: a full read of
# the grid file for every station). Prints wall time, time per station, peak memory
# (resident set, from wait4) and the speed-up per station over streaming, as a table; then
# the system calls per station of the indexed run when strace is at hand.
#
#   bench/grid_cache_runs.sh [path/to/velinterp]   (default: build/velinterp)
#
# Wall times are the best of REPEATS runs (default 3). Every report is checked for its line
# count, and the indexed and streaming reports of 1,000 stations for equal bytes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "${1:-$here/../build/velinterp}")
repeats=${REPEATS:-3}
counts=(1000 10000 100000)

if [ ! -x "$program" ]; then
  echo "grid_cache_runs.sh: no program at $program (build it first: make build)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velinterp-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 "$here/make_global_grid.py" "$work" "${counts[@]}"
grid_points=$(($(wc -l <"$work/velogrid.txt") - 1))

# One run: the two answers on a pipe; prints "wall_seconds peak_kib". The clock starts when
# the program is started and stops when wait4 has its exit, so the interpreter costs nothing.
# The peak memory comes from /usr/bin/time where there is one: a process forked from the
# interpreter would count the interpreter's own memory, which it holds until the exec.
timed_run() {
  local count=$1 mode=$2
  python3 - "$program" "$work" "$count" "$mode" <<'PY'
import os, subprocess, sys, time
program, work, count, mode = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
environment = dict(os.environ)
if mode == "streaming":
    environment["VELINTERP_GRID_CACHE"] = "0"
else:
    environment.pop("VELINTERP_GRID_CACHE", None)
report = "report%s_%s.txt" % (count, mode)
answers = ("stations%s.txt\n%s\n" % (count, report)).encode()
memory_file = os.path.join(work, "memory_%s.txt" % mode)
command = [program]
if os.access("/usr/bin/time", os.X_OK):
    command = ["/usr/bin/time", "-f", "%M", "-o", memory_file, program]
with open(os.path.join(work, "console_%s.txt" % mode), "wb") as console:
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=work, stdin=subprocess.PIPE, stdout=console,
                             env=environment)
    child.stdin.write(answers)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
if child.returncode != 0:
    sys.exit("grid_cache_runs.sh: the run with %s stations (%s) ended with status %d"
             % (count, mode, child.returncode))
with open(os.path.join(work, report), "rb") as f:
    lines = f.read().count(b"\r\n")
if lines != 10 + int(count):
    sys.exit("grid_cache_runs.sh: the report of %s stations (%s) has %d lines"
             % (count, mode, lines))
peak = usage.ru_maxrss
if command[0] != program:
    with open(memory_file) as f:
        peak = int(f.read().split()[-1])
print("%.6f %d" % (wall, peak))
PY
}

# The best wall time of the repeats, and the largest peak memory.
best_run() {
  local count=$1 mode=$2 runs=$3 best="" peak=0 wall kib
  for _ in $(seq "$runs"); do
    read -r wall kib < <(timed_run "$count" "$mode")
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
    fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $peak"
}

echo "velinterp whole runs: $grid_points grid points, $program"
echo "wall time: best of $repeats runs (streaming: 1 run)"
echo
read -r streaming_wall streaming_kib < <(best_run 1000 streaming 1)
streaming_per_station=$(awk -v t="$streaming_wall" 'BEGIN { print t / 1000 }')
if ! cmp -s "$work/report1000_streaming.txt" <(timed_run 1000 indexed >/dev/null &&
  cat "$work/report1000_indexed.txt"); then
  echo "grid_cache_runs.sh: the indexed and streaming reports of 1000 stations differ" >&2
  exit 1
fi

printf '%9s  %-9s  %10s  %14s  %12s  %22s\n' stations mode "wall (s)" "per station" \
  "peak (MiB)" "speed-up per station"
print_row() {
  local count=$1 mode=$2 wall=$3 kib=$4
  awk -v n="$count" -v m="$mode" -v t="$wall" -v k="$kib" -v s="$streaming_per_station" 'BEGIN {
    per = t / n
    unit = per < 1e-3 ? sprintf("%10.2f us", per * 1e6) : sprintf("%10.3f ms", per * 1e3)
    printf "%9d  %-9s  %10.3f  %14s  %12.1f  %21.0fx\n", n, m, t, unit, k / 1024, s / per
  }'
}
print_row 1000 streaming "$streaming_wall" "$streaming_kib"
declare -A walls
for count in "${counts[@]}"; do
  read -r wall kib < <(best_run "$count" indexed "$repeats")
  walls[$count]=$wall
  print_row "$count" indexed "$wall" "$kib"
done
# Without the start of the run and the first full read of the grid, which every run pays once.
awk -v a="${walls[10000]}" -v b="${walls[100000]}" -v s="$streaming_per_station" 'BEGIN {
  per = (b - a) / 90000
  printf "\nindexed, each station beyond the first 10,000: %.2f us (%.0fx streaming)\n",
         per * 1e6, s / per
}'

if command -v strace >/dev/null; then
  echo
  echo "system calls per station, indexed, 10000 stations (strace -c, less a run with none):"
  calls_of() {
    (cd "$work" && printf 'stations%s.txt\nstrace_report.txt\n' "$1" |
      strace -c -o "$work/strace_$1.txt" "$program" >/dev/null)
    # Columns: % time, seconds, usecs/call, calls, [errors,] name.
    awk 'NF >= 5 && $1 ~ /^[0-9.]+$/ { print $NF, $4 }' "$work/strace_$1.txt"
  }
  python3 "$here/make_global_grid.py" "$work" 0 >/dev/null
  join -a 1 -e 0 -o 0,1.2,2.2 <(calls_of 10000 | sort) <(calls_of 0 | sort) |
    awk '{ per = ($2 - $3) / 10000; if (per >= 0.01) printf "  %-12s %6.2f\n", $1, per }'
fi
