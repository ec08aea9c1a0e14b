#pragma once

#include <filesystem>

namespace mzws::cli {

// Removes the run's temporary files when the tool is interrupted (SIGINT, SIGTERM, SIGHUP),
// so that an abandoned build leaves no copy of its book in the work folder or beside its
// target. Files are registered from the main thread; the handler only unlinks them.
class InterruptCleanup {
 public:
  // Installs the handlers; the process then ends as the signal would have ended it.
  static void install();
  // Adds a file (or an empty folder) to remove on interruption (at most 32; longer paths are
  // left out).
  static void add(const std::filesystem::path& file);
  // Forgets every registered file (the run removed them itself).
  static void clear();
};

}  // namespace mzws::cli
