#include "store/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/error.h"

namespace mzws::store {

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

bool HeldFile::sameAs(int fd) const {
  return identityOf(fd, path()) == identity_ && identityOf(file_.fd(), path()) == identity_;
}

bool HeldFile::atPath() const {
  const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool same = false;
  try {
    same = sameAs(fd);
  } catch (const Error&) {
  }
  ::close(fd);
  return same;
}

void HeldFile::patched() { identity_ = identityOf(file_.fd(), path()); }

}  // namespace mzws::store
