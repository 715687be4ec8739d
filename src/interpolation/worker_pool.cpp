/*
 * One mutex guards the batch's counters, and each worker loops between taking a group of items
 * under it and running them unlocked. Two conditions carry the signals: one wakes workers for a
 * batch or for stopping, the other wakes the waiting caller.
 */
#include "interpolation/worker_pool.hpp"

#include <algorithm>
#include <utility>

namespace velinterp {

namespace {

// Items are taken this many at a time: few enough to share a small batch out evenly, many
// enough that taking them costs little.
constexpr std::size_t ITEMS_PER_TAKE = 16;

}  // namespace

WorkerPool::WorkerPool(std::size_t worker_count) {
  try {
    for (std::size_t worker = 0; worker < worker_count; ++worker)
      workers_.emplace_back([this, worker] { work(worker); });
  } catch (...) {
    // The destructor does not run when a constructor throws, and destroying a thread that is still
    // joinable would end the program.
    stop();
    throw;
  }
}

WorkerPool::~WorkerPool() {
  stop();
}

void WorkerPool::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
  workers_.clear();
}

void WorkerPool::start(std::size_t count, Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Workers call task_ without the lock, so it may be replaced only while no item is pending.
    task_ = std::move(task);
    count_ = count;
    next_ = 0;
    pending_ = count;
  }
  started_.notify_all();
}

void WorkerPool::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return pending_ == 0; });
}

void WorkerPool::work(std::size_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    started_.wait(lock, [this] { return stopping_ || next_ < count_; });
    // Stopping comes before untaken items: a group already begun is completed, the rest are
    // dropped.
    if (stopping_)
      return;
    const std::size_t from = next_;
    // A batch of 40 is taken as items 0 to 15, 16 to 31 and 32 to 39.
    const std::size_t to = std::min(count_, from + ITEMS_PER_TAKE);
    next_ = to;
    lock.unlock();
    for (std::size_t item = from; item < to; ++item)
      task_(item, worker);
    lock.lock();
    pending_ -= to - from;
    if (pending_ == 0)
      finished_.notify_all();
  }
}

}  // namespace velinterp
