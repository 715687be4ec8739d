#include "interpolation/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace velinterp {
namespace {

// Batch after batch, of every size around the groups the workers take: each item is done
// exactly once, by a worker of the pool, and all of them before wait() returns.
TEST(WorkerPool, DoesEveryItemOfEveryBatchOnceBeforeTheWaitEnds) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    WorkerPool pool(workers);
    EXPECT_EQ(pool.size(), workers);
    for (const std::size_t count : {0, 1, 15, 16, 17, 100, 1000, 0, 33}) {
      std::vector<std::atomic<int>> done(count);
      std::atomic<bool> outside{false};
      pool.start(count, [&](std::size_t item, std::size_t worker) {
        done[item].fetch_add(1);
        if (worker >= workers)
          outside = true;
      });
      pool.wait();
      for (std::size_t item = 0; item < count; ++item)
        ASSERT_EQ(done[item].load(), 1) << workers << " workers, item " << item << " of " << count;
      EXPECT_FALSE(outside);
    }
  }
}

}  // namespace
}  // namespace velinterp
