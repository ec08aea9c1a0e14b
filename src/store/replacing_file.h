#pragma once

#include <filesystem>
#include <string_view>

#include "store/file_io.h"
#include "store/temp_file.h"

namespace mzws::store {

// A file written beside its target that replaces the target only when complete. The new file
// takes the old one's mode (and owner and group where permitted) or, for a new target, the
// user's default mode; a symlinked target is written through to the file it names, and the
// link stays. Committing flushes the file and its folder to disk; dropping an uncommitted
// ReplacingFile leaves the target untouched and removes what was written.
class ReplacingFile {
 public:
  // Follow: a symlink at target is written through (the user's own files). Replace: a symlink
  // at target is itself replaced (files of ours, such as a backup beside the book).
  enum class Links { Follow, Replace };

  explicit ReplacingFile(const std::filesystem::path& target, Links links = Links::Follow,
                         bool executable = false);

  // Gives the new file the mode, owner and group of another file (a backup those of its book)
  // instead of the target's.
  void takeModeOf(const std::filesystem::path& file) { modeSource_ = file; }

  OutFile& out() { return temp_.out(); }
  // The temporary file being written.
  const std::filesystem::path& tempPath() const { return temp_.path(); }
  // The path that will be replaced (a followed symlink's target).
  const std::filesystem::path& target() const { return target_; }

  // Flushes, gives the file its mode, renames it over the target and flushes the folder.
  void commit();

 private:
  std::filesystem::path target_;
  TempFile temp_;
  bool executable_ = false;
  std::filesystem::path modeSource_;
};

// Writes a whole file through a ReplacingFile.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         ReplacingFile::Links links = ReplacingFile::Links::Follow);

// The file a path names once symlinks at its end are followed (the path itself when it is no
// link); a dangling link gives the path it points to.
std::filesystem::path followLinks(const std::filesystem::path& path);

// Flushes a folder's entries to disk (after a rename into it); errors ignored.
void syncFolder(const std::filesystem::path& folder);

}  // namespace mzws::store
