#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "store/file_io.h"

namespace mzws::store {

// What tells one state of a file on disk from another: device and inode, and the size and
// modification time that every write changes.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; throws Io.
FileIdentity identityOf(int fd, const std::filesystem::path& path);

// A book file held open for as long as the open book reads items from it. Every read goes
// through this descriptor, which keeps the bytes that were opened even after another program
// replaces the file at its path; what the file was when opened tells whether the path still
// names it, which an in-place patch requires.
class HeldFile {
 public:
  // Opens path for reading; throws Io.
  static std::shared_ptr<HeldFile> open(const std::filesystem::path& path);
  // Holds a file already open (one just written).
  static std::shared_ptr<HeldFile> adopt(InFile file);

  const InFile& file() const { return file_; }
  const std::filesystem::path& path() const { return file_.path(); }

  // True when the file open at fd is the one held, unchanged since it was opened or last
  // patched by us, and the held one itself is unchanged.
  bool sameAs(int fd) const;
  // True when the path still names the held file, unchanged.
  bool atPath() const;
  // Takes the identity again after a patch of ours.
  void patched();

 private:
  explicit HeldFile(InFile file);

  InFile file_;
  FileIdentity identity_;
};

}  // namespace mzws::store
