/*
 * Takes the keeping's defaults from the machine, lets readable environment values override them
 * and caps the thread count last.
 */
#include "driver/grid_environment.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "driver/command_line.hpp"

namespace velinterp {

namespace {

constexpr unsigned MIB_SHIFT = 20;

// A whole number of decimal digits and nothing else.
std::optional<std::uint64_t> whole_number(const char* value) {
  if (value == nullptr)
    return std::nullopt;
  const char* const end = value + std::strlen(value);
  std::uint64_t number = 0;
  const auto [stop, error] = std::from_chars(value, end, number);
  // Refuses "12x", an empty value and a number beyond 64 bits; from_chars itself accepts no sign
  // or leading space here.
  if (error != std::errc{} || stop != end || value == end)
    return std::nullopt;
  return number;
}

}  // namespace

GridKeeping grid_keeping_for(const GridEnvironment& environment, const MachineSize& machine) {
  GridKeeping keeping = grid_keeping_from_environment(environment.cache);
  keeping.budget_bytes = grid_memory_budget(machine.memory_bytes);
  if (const std::optional<std::uint64_t> mib = whole_number(environment.memory_mib)) {
    // The largest MiB count whose shift still fits size_t. Taking the minimum before the shift
    // keeps a huge value from wrapping round to a small budget.
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::size_t>::max() >> MIB_SHIFT;
    keeping.budget_bytes = static_cast<std::size_t>(std::min(*mib, LARGEST)) << MIB_SHIFT;
  }
  // Keeps at least one thread even when 0 processors are given.
  keeping.station_threads = std::max<std::size_t>(machine.processors, 1);
  if (const std::optional<std::uint64_t> threads = whole_number(environment.threads);
      threads && *threads > 0)
    keeping.station_threads = static_cast<std::size_t>(*threads);
  // A request for 1000 threads becomes 256.
  keeping.station_threads = std::min(keeping.station_threads, MAX_STATION_THREADS);
  return keeping;
}

}  // namespace velinterp
