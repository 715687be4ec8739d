// Threads that share out the items of one batch of work at a time, for stations computed
// ahead while the run goes on.
//
// start() hands the batch to the workers and returns at once; wait() returns when every item
// is done. A task must not throw. The items are taken in small groups, in no fixed order
// between the workers, so a task's results go to places of their own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velinterp {

class WorkerPool {
 public:
  using Task = std::function<void(std::size_t item, std::size_t worker)>;

  // Starts the workers (worker numbers 0 to worker_count - 1); throws std::system_error when
  // the system cannot start one, and then none is left running.
  explicit WorkerPool(std::size_t worker_count);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  std::size_t size() const { return workers_.size(); }

  // Runs task(item, worker) for every item below count; the last batch must have been waited
  // for.
  void start(std::size_t count, Task task);
  void wait();

 private:
  void work(std::size_t worker);
  void stop();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  Task task_;
  std::size_t count_ = 0;
  std::size_t next_ = 0;     // the first item not yet taken
  std::size_t pending_ = 0;  // items taken or not, not yet done
  bool stopping_ = false;
};

}  // namespace velinterp
