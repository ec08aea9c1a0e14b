#include "store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "store/constants.h"
#include "store/error.h"

namespace mzws::store {
namespace {

[[noreturn]] void ioError(const std::string& what, const std::filesystem::path& path) {
  throw Error(ErrorKind::Io, 0, {}, what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

InFile::InFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ioError("cannot open", path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ioError("cannot stat", path);
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw Error(ErrorKind::Io, 0, {}, "not a regular file: " + path.string());
  }
  size_ = st.st_size;
}

InFile InFile::adopt(int fd, const std::filesystem::path& path) {
  InFile f;
  f.fd_ = fd;
  f.path_ = path;
  struct stat st {};
  if (::fstat(fd, &st) != 0) ioError("cannot stat", path);
  f.size_ = st.st_size;
  return f;
}

InFile::~InFile() { close(); }

InFile::InFile(InFile&& o) noexcept : fd_(o.fd_), size_(o.size_), path_(std::move(o.path_)) {
  o.fd_ = -1;
}

InFile& InFile::operator=(InFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    size_ = o.size_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

void InFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void InFile::readAt(std::int64_t offset, void* buffer, std::size_t n) const {
  if (!contains(offset, static_cast<std::int64_t>(n)))
    throw Error(ErrorKind::Damaged, 0, {},
                "read of " + std::to_string(n) + " bytes at " + std::to_string(offset) +
                    " past the end of " + path_.string() + " (" + std::to_string(size_) + ")");
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t r = ::pread(fd_, p, n, offset);
    if (r < 0) {
      if (errno == EINTR) continue;
      ioError("cannot read", path_);
    }
    if (r == 0)
      throw Error(ErrorKind::Damaged, 0, {}, "file shrank while reading " + path_.string());
    p += r;
    n -= static_cast<std::size_t>(r);
    offset += r;
  }
}

std::string InFile::readAt(std::int64_t offset, std::size_t n) const {
  if (!contains(offset, static_cast<std::int64_t>(n))) readAt(offset, nullptr, n);  // throws
  std::string s(n, '\0');
  readAt(offset, s.data(), n);
  return s;
}

OutFile::OutFile(const std::filesystem::path& path, Mode mode, unsigned perms) : path_(path) {
  int flags = O_WRONLY | O_CLOEXEC;
  if (mode == Mode::Create) flags |= O_CREAT | O_TRUNC | O_NOFOLLOW;
  if (mode == Mode::Append) flags |= O_CREAT | O_NOFOLLOW;
  fd_ = ::open(path.c_str(), flags, static_cast<mode_t>(perms));
  if (fd_ < 0) ioError("cannot write", path);
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) ioError("cannot seek", path);
  pos_ = end;
}

OutFile OutFile::adopt(int fd, const std::filesystem::path& path) {
  OutFile f;
  f.fd_ = fd;
  f.path_ = path;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) ioError("cannot seek", path);
  f.pos_ = end;
  return f;
}

InFile OutFile::reader() const {
  if (fd_ < 0) throw Error(ErrorKind::Usage, 0, {}, "no file to read back");
  // A descriptor of its own, so that closing the writer leaves the reader open.
  const int flags = ::fcntl(fd_, F_GETFL);
  const int fd =
      flags >= 0 && (flags & O_ACCMODE) == O_RDWR
          ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)
          : ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ioError("cannot read back", path_);
  return InFile::adopt(fd, path_);
}

void OutFile::sync() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) ioError("cannot flush", path_);
}

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
}

OutFile::OutFile(OutFile&& o) noexcept
    : fd_(o.fd_), pos_(o.pos_), path_(std::move(o.path_)), memory_(o.memory_) {
  o.fd_ = -1;
  o.memory_ = nullptr;
}

OutFile& OutFile::operator=(OutFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    pos_ = o.pos_;
    path_ = std::move(o.path_);
    memory_ = o.memory_;
    o.fd_ = -1;
    o.memory_ = nullptr;
  }
  return *this;
}

void OutFile::write(std::string_view bytes) { writeAt(pos_, bytes); }

void OutFile::writeAt(std::int64_t offset, std::string_view bytes) {
  if (memory_) {
    const auto at = static_cast<std::size_t>(offset);
    if (memory_->size() < at + bytes.size()) memory_->resize(at + bytes.size());
    memory_->replace(at, bytes.size(), bytes);
    pos_ = static_cast<std::int64_t>(memory_->size());
    return;
  }
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::int64_t at = offset;
  while (n > 0) {
    ssize_t r = ::pwrite(fd_, p, n, at);
    if (r < 0) {
      if (errno == EINTR) continue;
      ioError("cannot write", path_);
    }
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  if (at > pos_) pos_ = at;
}

void OutFile::copyFrom(const InFile& from, std::int64_t offset, std::int64_t n) {
  if (!from.contains(offset, n))
    throw Error(ErrorKind::Damaged, 0, {},
                "item of " + std::to_string(n) + " bytes at " + std::to_string(offset) +
                    " lies past the end of " + from.path().string());
  if (memory_) {
    write(from.readAt(offset, static_cast<std::size_t>(n)));
    return;
  }
  while (n > 0) {
    loff_t in = offset, out = pos_;
    ssize_t r = ::copy_file_range(from.fd(), &in, fd_, &out, static_cast<std::size_t>(n), 0);
    if (r > 0) {
      offset += r;
      pos_ += r;
      n -= r;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // Across file systems or on old kernels: copy through a buffer.
    std::vector<char> buffer(kCopyBlock * 8);
    while (n > 0) {
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(n, buffer.size()));
      from.readAt(offset, buffer.data(), chunk);
      write(std::string_view(buffer.data(), chunk));
      offset += static_cast<std::int64_t>(chunk);
      n -= static_cast<std::int64_t>(chunk);
    }
  }
}

void OutFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ioError("cannot close", path_);
}

std::string readWholeFile(const std::filesystem::path& path) {
  InFile f(path);
  return f.readAt(0, static_cast<std::size_t>(f.size()));
}

}  // namespace mzws::store
