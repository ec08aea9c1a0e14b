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

// Refuses to write from or into a book file that another program replaced or rewrote since it
// was read: Refused, with our message and an English detail naming the path.
[[noreturn]] void refuseReplaced(const std::filesystem::path& path);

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

  // True when nothing has written into the held file since it was opened or last patched by
  // us (another program may overwrite a file in place, under the same inode).
  bool unchanged() const;
  // True when the file open at fd is the held one, and unchanged.
  bool sameAs(int fd) const;
  // Takes the identity again after a patch of ours.
  void patched();

 private:
  explicit HeldFile(InFile file);

  InFile file_;
  FileIdentity identity_;
};

}  // namespace mzws::store
