#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "store/constants.h"

namespace mzws::store {

// What the workers of one parallel loop may hold in memory together, on any number of cores.
inline constexpr std::size_t kParallelMemory = std::size_t{192} << 20;

// What a worker holds while it unpacks items piece by piece: one chunk and its packed form.
inline constexpr std::size_t kStreamingWorkerMemory = kChunkSize + kMaxPackedItem;

// How many workers to run for `jobs` jobs: `requested` (0: one per core), no more than there
// are jobs, and no more than kParallelMemory allows when each may hold `memoryEach` bytes.
// At least one.
unsigned workerCount(unsigned requested, std::size_t jobs, std::size_t memoryEach);

// Runs work on this thread and on workers - 1 threads more, and waits for them all. Threads
// the system cannot start are done without: the others share their work.
void runWorkers(unsigned workers, const std::function<void()>& work);

// Shares memory between workers whose jobs hold different amounts: each takes its share before
// it reads and gives it back after, waiting while the others hold too much. A share larger
// than the whole is cut to it, so that such a job runs alone.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t total = kParallelMemory) : total_(total), free_(total) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // A share, given back when it goes.
  class Share {
   public:
    Share(MemoryBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    ~Share() { budget_.give(bytes_); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    MemoryBudget& budget_;
    std::size_t bytes_;
  };

  // Waits until bytes (at most the whole) are free and takes them.
  [[nodiscard]] Share take(std::size_t bytes);

 private:
  void give(std::size_t bytes);

  std::mutex mutex_;
  std::condition_variable freed_;
  const std::size_t total_;
  std::size_t free_;
};

}  // namespace mzws::store
