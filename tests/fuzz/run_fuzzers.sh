#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder and runs each one briefly, on
# its corpus under tests/fuzz/corpus/<target>/ and on the new inputs it makes from it.
#
# Usage: tests/fuzz/run_fuzzers.sh BUILD_FOLDER SECONDS_PER_TARGET [JOBS]
# Skipped with a note where clang++ or its fuzzer runtime is missing (on Debian the runtime is
# the package libclang-rt-14-dev). The targets run side by side; the tracked corpus is only
# read: new inputs go to a scratch folder in the build folder. A crash, a failed check or a
# hang stops the run with a non-zero status and names the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-fuzz}
seconds=${2:-20}
jobs=${3:-$(nproc)}
targets=(number_from_text field_reader typed_line field_rendering input_check)

links_a_fuzzer() {
  command -v "$1" >/dev/null 2>&1 &&
    printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
      'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' |
      "$1" -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1
}

compiler=
for candidate in clang++ clang++-14; do
  if links_a_fuzzer "$candidate"; then
    compiler=$(command -v "$candidate")
    break
  fi
done
if [ -z "$compiler" ]; then
  echo "fuzzing skipped: no clang++ with the libFuzzer runtime here (libclang-rt-14-dev)"
  exit 0
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DVELINTERP_FUZZ=ON \
    -DVELINTERP_BUILD_TESTS=OFF -DVELINTERP_BUILD_BENCHMARKS=OFF ${CMAKE_FLAGS:-}
fi
cmake --build "$build_dir" -j "$jobs"

max_length() {
  # The field reader gets room for a text item longer than the longest string.
  [ "$1" = field_reader ] && echo 40000 || echo 4096
}

pids=()
for target in "${targets[@]}"; do
  scratch="$build_dir/fuzz-run/$target"
  rm -rf "$scratch" && mkdir -p "$scratch/new" "$scratch/artifacts"
  "$build_dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_length "$target")" -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" "$scratch/new" "tests/fuzz/corpus/$target" \
    >"$scratch/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  scratch="$build_dir/fuzz-run/$target"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/log")
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, clean"
  else
    failed=1
    echo "fuzz $target: FAILED; log $scratch/log, input:" "$scratch"/artifacts/*
    grep -E 'ERROR|SUMMARY|shown as|==[0-9]+==' "$scratch/log" | head -20 || true
  fi
done
exit "$failed"
