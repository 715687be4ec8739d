// How the environment and the machine shape the keeping of the grid: the memory the kept
// grid may take and the threads that compute the stations from it.
//
//   VELINTERP_GRID_CACHE=0    the grid file is read afresh for every station
//   VELINTERP_GRID_MEMORY=N   the kept grid may take N MiB (default: a quarter of the
//                             machine's memory, at least GRID_MEMORY_BUDGET_BYTES)
//   VELINTERP_THREADS=N       N threads compute the stations of a coordinates file (default:
//                             every processor the process may use; 1: the run's own alone)
//
// A value that is not a whole number (or is 0 for the threads) leaves the default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interpolation/grid_scan.hpp"

namespace velinterp {

inline constexpr char GRID_MEMORY_VARIABLE[] = "VELINTERP_GRID_MEMORY";
inline constexpr char STATION_THREADS_VARIABLE[] = "VELINTERP_THREADS";
// More threads than this are not started, whatever is asked.
inline constexpr std::size_t MAX_STATION_THREADS = 256;

// The variables' values, null for those not set.
struct GridEnvironment {
  const char* cache = nullptr;
  const char* memory_mib = nullptr;
  const char* threads = nullptr;
};

struct MachineSize {
  std::uint64_t memory_bytes = 0;  // 0 when unknown
  std::size_t processors = 1;
};

GridKeeping grid_keeping_for(const GridEnvironment& environment, const MachineSize& machine);

}  // namespace velinterp
