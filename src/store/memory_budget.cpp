#include "store/memory_budget.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace mzws::store {

unsigned workerCount(unsigned requested, std::size_t jobs, std::size_t memoryEach) {
  std::size_t n = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  n = std::min(n, jobs);
  if (memoryEach > 0) n = std::min(n, kParallelMemory / memoryEach);
  return static_cast<unsigned>(std::max<std::size_t>(n, 1));
}

void runWorkers(unsigned workers, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  pool.reserve(workers > 0 ? workers - 1 : 0);
  try {
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for still finish the work.
  }
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();  // rethrown once the threads are joined
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

MemoryBudget::Share MemoryBudget::take(std::size_t bytes) {
  bytes = std::min(bytes, total_);
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return free_ >= bytes; });
  free_ -= bytes;
  return Share(*this, bytes);
}

void MemoryBudget::give(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    free_ += bytes;
  }
  freed_.notify_all();
}

}  // namespace mzws::store
