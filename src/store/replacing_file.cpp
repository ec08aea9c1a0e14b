#include "store/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "store/error.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

fs::path folderOf(const fs::path& p) {
  const fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// The process's file-creation mask, read without changing it.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err) {
  throw Error(ErrorKind::Io, 0, {}, what + " " + path.string() + ": " + std::strerror(err));
}

}  // namespace

fs::path followLinks(const fs::path& path) {
  fs::path p = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) return p;
    p = link.is_absolute() ? link : folderOf(p) / link;
  }
  throw Error(ErrorKind::Io, 0, {}, "too many levels of symbolic links at " + path.string());
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

ReplacingFile::ReplacingFile(const fs::path& target, Links links, bool executable)
    : target_(links == Links::Follow ? followLinks(target) : target),
      temp_(folderOf(target_), "." + target_.filename().string() + ".", ".part"),
      executable_(executable) {}

void ReplacingFile::commit() {
  OutFile& out = temp_.out();
  const int fd = out.fd();
  struct stat old {};
  const fs::path& like = modeSource_.empty() ? target_ : modeSource_;
  const bool replacing = ::lstat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  mode_t mode = replacing ? (old.st_mode & 07777) : ((executable_ ? 0777 : 0666) & ~currentUmask());
  if (executable_) mode |= (mode & 0444) >> 2;  // whoever may read it may run it
  if (::fchmod(fd, mode) != 0) fail("cannot set the mode of", temp_.path(), errno);
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only root may give a file away; a group we belong to is enough for the group.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // A change of owner clears set-id bits; put back what is still ours to set.
    (void)::fchmod(fd, mode);
  }
  out.sync();
  out.close();
  if (::rename(temp_.path().c_str(), target_.c_str()) != 0) fail("cannot replace", target_, errno);
  temp_.keep();
  syncFolder(folderOf(target_));
}

}  // namespace mzws::store

namespace mzws::store {

void writeFileAtomically(const fs::path& path, std::string_view bytes, ReplacingFile::Links links) {
  ReplacingFile file(path, links);
  file.out().write(bytes);
  file.commit();
}

}  // namespace mzws::store
