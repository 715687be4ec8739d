#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder and runs it once. The end-to-end tests then run the sanitized program too.
#
# Usage: tests/run_sanitized_suite.sh BUILD_FOLDER JOBS
# g++ is used where its sanitizer runtimes link, clang++ otherwise; with neither the run is
# skipped with a note (the normal suite has run already).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-sanitize}
jobs=${2:-$(nproc)}

# shellcheck source=tests/sanitizer_compiler.sh
source tests/sanitizer_compiler.sh
compiler=$(sanitizer_compiler -fsanitize=address,undefined)
if [ -z "$compiler" ]; then
  echo "sanitized suite skipped: no C++ compiler here links -fsanitize=address,undefined"
  exit 0
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DVELINTERP_SANITIZE=ON -DVELINTERP_BUILD_BENCHMARKS=OFF ${CMAKE_FLAGS:-}
fi
cmake --build "$build_dir" -j "$jobs"

# A sanitizer finding ends the process with an exit status of its own, so that a test that
# expects the program's failure status 1 cannot mistake a finding for it; leaks count too.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="exitcode=87:halt_on_error=1:print_stacktrace=1"
cd "$build_dir" && ctest --output-on-failure -j "$jobs"
