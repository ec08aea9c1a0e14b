#include "store/held_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "store/error.h"
#include "text/cp936.h"

namespace mzws::store {

void refuseReplaced(const std::filesystem::path& path) {
  throw Error(ErrorKind::Refused, 0,
              text::cp936("文书文件已被其他程序替换或改动，为免损坏它，这次的修改没有写入！"),
              path.string() +
                  " is no longer the file the book was read from (another program replaced or "
                  "rewrote it); the change was not written");
}

FileIdentity identityOf(int fd, const std::filesystem::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw Error(ErrorKind::Io, 0, {}, "cannot stat " + path.string() + ": " + std::strerror(errno));
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

HeldFile::HeldFile(InFile file) : file_(std::move(file)) {
  identity_ = identityOf(file_.fd(), file_.path());
}

std::shared_ptr<HeldFile> HeldFile::open(const std::filesystem::path& path) {
  return std::shared_ptr<HeldFile>(new HeldFile(InFile(path)));
}

std::shared_ptr<HeldFile> HeldFile::adopt(InFile file) {
  return std::shared_ptr<HeldFile>(new HeldFile(std::move(file)));
}

bool HeldFile::unchanged() const { return identityOf(file_.fd(), path()) == identity_; }

bool HeldFile::sameAs(int fd) const { return identityOf(fd, path()) == identity_ && unchanged(); }

void HeldFile::patched() { identity_ = identityOf(file_.fd(), path()); }

}  // namespace mzws::store
