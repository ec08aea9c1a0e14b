#include "store/temp_registry.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "store/private_files.h"

namespace mzws::store {
namespace {

constexpr int kSlots = 64;
constexpr std::size_t kMaxPath = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kMaxPath];
};

Slot slots[kSlots];
std::mutex writers;  // adders and removers; the signal handler reads without it

}  // namespace

bool TempRegistry::add(const std::filesystem::path& path) {
  const std::string& p = path.native();
  if (p.empty() || p.size() >= kMaxPath) return false;
  std::lock_guard lock(writers);
  for (Slot& s : slots) {
    if (s.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(s.path, p.c_str(), p.size() + 1);
    s.used.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void TempRegistry::remove(const std::filesystem::path& path) {
  std::lock_guard lock(writers);
  for (Slot& s : slots)
    if (s.used.load(std::memory_order_relaxed) && path.native() == s.path)
      s.used.store(false, std::memory_order_release);
}

void TempRegistry::unlinkAll() noexcept {
  for (Slot& s : slots)
    if (s.used.load(std::memory_order_acquire)) removeTree(s.path);
}

}  // namespace mzws::store
