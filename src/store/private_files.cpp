#include "store/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/error.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

// Deeper trees are left for the next start's clean-up; book file sets are far shallower.
constexpr int kMaxDepth = 64;

bool removeAt(int folder, const char* name, int depth) noexcept;

// Removes everything in the open folder. Reading a folder while removing from it may skip
// names, so it is read again until a pass removes nothing more.
void emptyFolder(int folder, int depth) noexcept {
  alignas(8) char buffer[2048];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(folder, 0, SEEK_SET) != 0) return;
    for (;;) {
      const ssize_t n = ::getdents64(folder, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (removeAt(folder, name, depth)) removed = true;
      }
    }
  }
}

// True when the name is gone.
bool removeAt(int folder, const char* name, int depth) noexcept {
  // unlink takes files and symlinks alike; only a real folder answers EISDIR.
  if (::unlinkat(folder, name, 0) == 0) return true;
  if (errno != EISDIR) return errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner < 0) return false;
  emptyFolder(inner, depth + 1);
  ::close(inner);
  return ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

}  // namespace

int openPrivateFile(const fs::path& path, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  }
  return fd;
}

void makePrivateFolders(const fs::path& folder) {
  fs::path built;
  for (const fs::path& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw Error(ErrorKind::Io, 0, {}, "cannot create the folder " + folder.string());
}

void removeTree(const char* path) noexcept {
  const int saved = errno;
  removeAt(AT_FDCWD, path, 0);
  errno = saved;
}

}  // namespace mzws::store
