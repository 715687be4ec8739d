#!/usr/bin/env bash
# Counts the write system calls that a file-mode run makes on its report file, per report
# line, by tracing the run with strace. The global 1 degree grid and the random stations come
# from make_global_grid.py.
#
#   bench/report_write_calls.sh [path/to/velinterp] [station count]   (default: build/velinterp 100)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "${1:-$here/../build/velinterp}")
count=${2:-100}

if ! command -v strace >/dev/null; then
  echo "report_write_calls.sh: needs strace" >&2
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "report_write_calls.sh: no program at $program (build it first: make build)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velinterp-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 "$here/make_global_grid.py" "$work" "$count"
(cd "$work" && printf 'stations%s.txt\nreport.txt\n' "$count" |
  strace -f -y -e trace=write -o trace.txt "$program" >/dev/null)

lines=$(wc -l <"$work/report.txt")
writes=$(grep -c 'write([0-9]*<[^>]*/report.txt>' "$work/trace.txt" || true)
others=$(grep -c 'write(' "$work/trace.txt" || true)
awk -v n="$count" -v l="$lines" -v w="$writes" -v o="$((others - writes))" 'BEGIN {
  printf "%d stations, %d report lines: %d write calls on the report (%.2f per line), %d elsewhere\n",
         n, l, w, w / l, o
}'
