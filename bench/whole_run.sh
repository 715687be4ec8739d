#!/usr/bin/env bash
# Times whole file-mode runs of velinterp on a global 1 degree grid (65,160 points) with 100 and
# 1,000 random stations, and prints the wall time and the cost per station. Each count runs
# twice: as the program chooses (the grid may be kept between stations) and with
# VELINTERP_GRID_CACHE=0, a full read of the grid file for every station.
#
#   bench/whole_run.sh [path/to/velinterp] [station counts...]   (default: build/velinterp 100 1000)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "${1:-$here/../build/velinterp}")
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000)

if [ ! -x "$program" ]; then
  echo "whole_run.sh: no program at $program (build it first: make build)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velinterp-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 "$here/make_global_grid.py" "$work" "${counts[@]}"
grid_points=$(($(wc -l <"$work/velogrid.txt") - 1))

now() { date +%s.%N; }

# One run: answers the two questions on a pipe, checks the report, prints one result line.
run_once() {
  local count=$1 mode=$2
  local report="report${count}_${mode}.txt"
  local start end
  rm -f "$work/$report"
  start=$(now)
  if [ "$mode" = scan ]; then
    (cd "$work" && printf 'stations%s.txt\n%s\n' "$count" "$report" |
      VELINTERP_GRID_CACHE=0 "$program" >"$work/console_$mode.txt")
  else
    (cd "$work" && printf 'stations%s.txt\n%s\n' "$count" "$report" |
      "$program" >"$work/console_$mode.txt")
  fi
  end=$(now)
  local lines
  lines=$(wc -l <"$work/$report" 2>/dev/null || echo 0)
  if [ "$lines" -ne $((10 + count)) ] || ! tail -n 1 "$work/console_$mode.txt" | grep -qx END; then
    echo "whole_run.sh: the run with $count stations ($mode) did not finish as expected:" >&2
    tail -n 3 "$work/console_$mode.txt" >&2
    exit 1
  fi
  awk -v n="$count" -v m="$mode" -v s="$start" -v e="$end" 'BEGIN {
    t = e - s
    printf "%6d stations  %-7s %9.3f s  %10.3f ms per station\n", n, m, t, 1000 * t / n
  }'
}

echo "velinterp whole runs: $grid_points grid points, $program"
for count in "${counts[@]}"; do
  run_once "$count" default
  run_once "$count" scan
done
