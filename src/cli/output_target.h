#pragma once

#include <filesystem>
#include <vector>

namespace mzws::cli {

// A file a command is about to write, and what it may not be. Every command that writes a
// file checks its output through this before it reads or writes anything else.
struct OutputTarget {
  std::filesystem::path path;
  // The files the command reads; the output may be none of them, nor the running program.
  std::vector<std::filesystem::path> inputs;
  // A plain book is written: never over an executable book or program, never as "*.exe".
  bool plainBook = false;
  // A file that exists may be replaced.
  bool force = false;

  // Throws UsageError when the output is one of the inputs or the running program (the same
  // device and inode, through symbolic and hard links) or a plain book would be named "*.exe";
  // Failure when it is a folder, an executable for a plain book, or exists without force.
  void check() const;

  // Throws Failure when a file may not be written where one exists: never over a folder,
  // over anything else only with force.
  static void refuseOverwrite(const std::filesystem::path& path, bool isFolder, bool force);
};

}  // namespace mzws::cli
