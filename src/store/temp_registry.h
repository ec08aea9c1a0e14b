#pragma once

#include <filesystem>

namespace mzws::store {

// The temporary files this process has created and not yet removed or handed on, so that a
// signal handler can remove them when the process is told to stop. Paths are added and removed
// from any thread; unlinkAll may be called from a signal handler.
class TempRegistry {
 public:
  // Remembers a file (or a folder); false when the table is full or the path too long, in
  // which case the next start's clean-up is what removes it.
  static bool add(const std::filesystem::path& path);
  static void remove(const std::filesystem::path& path);
  // Removes every remembered path, in the order of their slots (a folder with everything in
  // it, never following a symlink). Async-signal-safe.
  static void unlinkAll() noexcept;
};

}  // namespace mzws::store
