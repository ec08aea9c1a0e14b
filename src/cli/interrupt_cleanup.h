#pragma once

#include <filesystem>

namespace mzws::cli {

// Removes the run's temporary files when the tool is interrupted (SIGINT, SIGTERM, SIGHUP),
// so that an abandoned build leaves no copy of its book in the work folder or beside its
// target. Temporary files of the store register themselves; the work folder's own files are
// added here. The handler only removes files and folders.
class InterruptCleanup {
 public:
  // Installs the handlers; the process then ends as the signal would have ended it.
  static void install();
  // Adds a file (or a folder, removed with everything in it) to remove on interruption.
  static void add(const std::filesystem::path& file);
  // Forgets a file the run removed itself.
  static void remove(const std::filesystem::path& file);
};

}  // namespace mzws::cli
