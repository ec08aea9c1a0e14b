#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace mzws::store {

// An advisory lock (flock) on a book file, held while this process writes it, so that two
// writers never interleave. Locks this process takes on one file nest. A book replaced while
// waiting is locked anew at its path, so the holder always has the file the path names now.
class BookLock {
 public:
  // Locks the file at path (symlinks followed); a path with no file yet locks nothing. Waits
  // up to `wait` for another writer, then throws Refused ("the book is being written by
  // another program").
  explicit BookLock(const std::filesystem::path& path,
                    std::chrono::milliseconds wait = std::chrono::seconds(3));
  ~BookLock();
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;

  // True when a file was locked.
  bool held() const { return held_; }

 private:
  std::uint64_t device_ = 0, inode_ = 0;
  bool held_ = false;
};

}  // namespace mzws::store
