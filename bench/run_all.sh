#!/usr/bin/env bash
# Runs every benchmark of a build folder (default: build).
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] && "$b"
done
