#!/usr/bin/env bash
# Builds the tests that use threads with ThreadSanitizer in its own folder and runs them with
# several threads, so that a data race between the threads that compute stations ahead fails
# the run: the worker pool and the grid index, the threaded runs of the grid keeping (also
# with the grid changed under them), and the end-to-end runs of the program.
#
# Usage: tests/run_thread_sanitized_tests.sh BUILD_FOLDER JOBS
# g++ is used where its ThreadSanitizer runtime links, clang++ otherwise; with neither the run
# is skipped with a note (the normal suite has run already).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-tsan}
jobs=${2:-$(nproc)}

# shellcheck source=tests/sanitizer_compiler.sh
source tests/sanitizer_compiler.sh
compiler=$(sanitizer_compiler -fsanitize=thread)
if [ -z "$compiler" ]; then
  echo "thread-sanitized tests skipped: no C++ compiler here links -fsanitize=thread"
  exit 0
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DVELINTERP_SANITIZE_THREADS=ON \
    -DVELINTERP_BUILD_BENCHMARKS=OFF ${CMAKE_FLAGS:-}
fi
cmake --build "$build_dir" -j "$jobs" --target interpolation_tests driver_tests velinterp

# A race ends the process at once with an exit status of its own, so that a test that expects
# the program's failure status 1 cannot mistake a finding for it. The program runs its
# stations on four threads, also on a machine with fewer cores. The run of the grid beyond the
# memory budget is left out: it measures the program's peak memory, which the sanitizer's
# shadow memory makes several times larger.
export TSAN_OPTIONS="halt_on_error=1:exitcode=88:second_deadlock_stack=1"
export VELINTERP_THREADS=4
cd "$build_dir" && ctest --output-on-failure -j "$jobs" \
  -R '(^|/)(WorkerPool|GridIndex|GridKeeping[A-Za-z]*|VelinterpRun|VelinterpFailure|VelinterpSampleData|ResultFilesEndToEnd|FailureWords|ProgramRunEnd|ProgramRunOnDisk)\.' \
  -E '^GridKeepingRun\.GridBeyondTheBudgetStaysWithinBoundedMemory$'
