/*
 * Feeds a table of variable texts and machine sizes to grid_keeping_for and checks the resulting
 * switch, byte budget and thread count; both inputs are passed in, so the computer running the
 * test does not matter.
 */
#include "driver/grid_environment.hpp"

#include <gtest/gtest.h>

namespace velinterp {
namespace {

// 64 bits wide, since 16 * GIB is 2^34 and would overflow 32 bits.
constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

TEST(GridEnvironment, MemoryAndThreadsFollowTheMachineUnlessTheVariablesSayOtherwise) {
  struct Case {
    GridEnvironment environment;
    MachineSize machine;
    bool enabled;
    // The variable counts MiB: "256" gives 256 << 20 = 268435456 bytes, and "0" is a valid budget
    // of nothing.
    std::size_t budget_bytes;
    // Unlike the budget, "0" here falls back to the processor count, and "100000" is capped.
    std::size_t threads;
  };
  const Case CASES[] = {
      // A quarter of the memory, at least 1 GiB; every processor.
      {{}, {16 * GIB, 8}, true, 4 * GIB, 8},
      {{}, {2 * GIB, 1}, true, GIB, 1},
      {{}, {0, 0}, true, GIB, 1},
      // Set by the variables; what is no whole number leaves the default.
      {{"0", "256", "1"}, {16 * GIB, 8}, false, 256u << 20, 1},
      {{nullptr, "0", "3"}, {16 * GIB, 8}, true, 0, 3},
      {{nullptr, "", "0"}, {16 * GIB, 8}, true, 4 * GIB, 8},
      {{nullptr, "12 MiB", "-2"}, {16 * GIB, 8}, true, 4 * GIB, 8},
      {{nullptr, "99999999999999999999999", "4x"}, {16 * GIB, 8}, true, 4 * GIB, 8},
      {{nullptr, nullptr, "100000"}, {16 * GIB, 8}, true, 4 * GIB, MAX_STATION_THREADS},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message()
                 << "memory " << (c.environment.memory_mib ? c.environment.memory_mib : "unset")
                 << ", threads " << (c.environment.threads ? c.environment.threads : "unset"));
    const GridKeeping keeping = grid_keeping_for(c.environment, c.machine);
    EXPECT_EQ(keeping.enabled, c.enabled);
    EXPECT_EQ(keeping.budget_bytes, c.budget_bytes);
    EXPECT_EQ(keeping.station_threads, c.threads);
  }
}

}  // namespace
}  // namespace velinterp
