# Two commands do everything: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Extra CMake settings for every build folder, e.g. -DVELINTERP_WERROR=ON (as CI builds).
CMAKE_FLAGS ?=
# The whole suite once more, built with the address and undefined-behaviour sanitizers.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
# The tests that use threads once more, built with the thread sanitizer.
TSAN_DIR ?= $(BUILD_DIR)-tsan
# The fuzz targets (clang and its libFuzzer runtime; skipped where either is missing).
FUZZ_DIR ?= $(BUILD_DIR)-fuzz
FUZZ_SECONDS ?= 20

.PHONY: all build run test unit-test sanitize-test thread-sanitize-test fuzz-test format-check bench clean format

all: build

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the program in examples/, next to the sample grid and station list.
run: build
	cd examples && ../$(BUILD_DIR)/velinterp

# The map of the sample run that the README shows, made by the program itself (the report
# goes to the NULL: device).
sample-map: build
	cd examples && printf 'stations.txt\nNULL:\n' | ../$(BUILD_DIR)/velinterp --map ../docs/sample_map.svg >/dev/null

# One after the other, also under make -j: each of them uses every core it is given.
test: format-check unit-test
	$(MAKE) --no-print-directory sanitize-test
	$(MAKE) --no-print-directory thread-sanitize-test
	$(MAKE) --no-print-directory fuzz-test

unit-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every C++ file laid out as .clang-format says; the files that are not are named.
format-check:
	tests/check_format.sh

sanitize-test:
	CMAKE_FLAGS="$(CMAKE_FLAGS)" tests/run_sanitized_suite.sh $(SANITIZE_DIR) $(JOBS)

thread-sanitize-test:
	CMAKE_FLAGS="$(CMAKE_FLAGS)" tests/run_thread_sanitized_tests.sh $(TSAN_DIR) $(JOBS)

fuzz-test:
	CMAKE_FLAGS="$(CMAKE_FLAGS)" tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS)

bench: build
	bench/run_all.sh $(BUILD_DIR)

# Fine and large grids side by side with the peers (minutes; the grids are kept in
# $(BUILD_DIR)/bench-data). BENCH_ARGS passes options, e.g. --cases global1:100000 --repeats 5.
bench-grids: build
	python3 bench/grid_speed.py --build $(BUILD_DIR) $(BENCH_ARGS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR)
