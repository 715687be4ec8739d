// Reading numbers as the grid file and the coordinates file give them.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "numeric/number_text.hpp"

namespace {

// Signed and unsigned, whole and decimal, so successive passes take different paths through the
// parser.
constexpr std::array<std::string_view, 12> TYPICAL_NUMBERS = {
    "47.0",  "-0.01234", "359",     "8.2500", "0.0201", "-33.91234",
    "151.2", "0.0083",   "-0.0101", "12.75",  "180",    "-10.5",
};

void number_from_text_typical(benchmark::State& state) {
  std::size_t next = 0;
  for (auto _ : state) {
    const velinterp::NumberScan scan = velinterp::number_from_text(TYPICAL_NUMBERS[next]);
    double stored = velinterp::store_as_double(scan.value);
    // Keeps the compiler from dropping the parse, whose result nothing else uses.
    benchmark::DoNotOptimize(stored);
    // Wraps by comparison, without a division in the timed loop: after index 11 comes 0.
    next = next + 1 == TYPICAL_NUMBERS.size() ? 0 : next + 1;
  }
}
BENCHMARK(number_from_text_typical);

// Seventeen significant digits and an exponent near the low end of what a normal double holds.
void number_from_text_long_exponent(benchmark::State& state) {
  for (auto _ : state) {
    const velinterp::NumberScan scan = velinterp::number_from_text("1.2345678901234567e-300");
    double stored = velinterp::store_as_double(scan.value);
    benchmark::DoNotOptimize(stored);
  }
}
BENCHMARK(number_from_text_long_exponent);

}  // namespace

BENCHMARK_MAIN();
