#include "store/book_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "store/error.h"
#include "text/cp936.h"

namespace mzws::store {
namespace {

struct Held {
  int fd = -1;
  int count = 0;
};

using Key = std::pair<std::uint64_t, std::uint64_t>;
std::mutex heldMutex;
std::map<Key, Held>& heldLocks() {
  static std::map<Key, Held> locks;
  return locks;
}

Key keyOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

BookLock::BookLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;  // nothing there yet, or not ours to lock
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return;
    }
    const Key key = keyOf(st);
    {
      std::lock_guard guard(heldMutex);
      auto it = heldLocks().find(key);
      if (it != heldLocks().end()) {
        ++it->second.count;
        ::close(fd);
        device_ = key.first;
        inode_ = key.second;
        held_ = true;
        return;
      }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err != EWOULDBLOCK && err != EINTR) return;  // a file system without locks
      if (std::chrono::steady_clock::now() >= deadline)
        throw Error(ErrorKind::Refused, 0, text::cp936("文书正被另一个程序写入，请稍后再试！"),
                    path.string() + ": the book is being written by another program");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // The writer we waited for may have replaced the file: lock what the path names now.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || keyOf(now) != key) {
      ::close(fd);
      continue;
    }
    std::lock_guard guard(heldMutex);
    heldLocks()[key] = {fd, 1};
    device_ = key.first;
    inode_ = key.second;
    held_ = true;
    return;
  }
}

BookLock::~BookLock() {
  if (!held_) return;
  std::lock_guard guard(heldMutex);
  auto it = heldLocks().find({device_, inode_});
  if (it == heldLocks().end()) return;
  if (--it->second.count > 0) return;
  ::close(it->second.fd);  // releases the lock
  heldLocks().erase(it);
}

}  // namespace mzws::store
