#include "store/temp_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/error.h"
#include "store/temp_registry.h"

namespace mzws::store {
namespace fs = std::filesystem;

std::string randomName(std::size_t length) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t r = ::getrandom(bytes.data() + got, length - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(ErrorKind::Io, 0, {}, std::string("no random bytes: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(r);
  }
  for (char& c : bytes) c = kLetters[static_cast<unsigned char>(c) % 36];
  return bytes;
}

TempFile::TempFile(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = folder / (std::string(prefix) + randomName(12) + std::string(suffix));
    const int fd =
        ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      path_ = std::move(candidate);
      out_ = OutFile::adopt(fd, path_);
      owned_ = true;
      TempRegistry::add(path_);
      return;
    }
    if (errno != EEXIST || attempt > 100)
      throw Error(ErrorKind::Io, 0, {},
                  "cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  }
}

TempFile::~TempFile() { discard(); }

TempFile::TempFile(TempFile&& o) noexcept
    : path_(std::move(o.path_)), out_(std::move(o.out_)), owned_(o.owned_) {
  o.owned_ = false;
}

TempFile& TempFile::operator=(TempFile&& o) noexcept {
  if (this != &o) {
    discard();
    path_ = std::move(o.path_);
    out_ = std::move(o.out_);
    owned_ = o.owned_;
    o.owned_ = false;
  }
  return *this;
}

void TempFile::keep() {
  if (!owned_) return;
  out_.close();
  owned_ = false;
  TempRegistry::remove(path_);
}

void TempFile::discard() noexcept {
  if (!owned_) return;
  owned_ = false;
  try {
    out_.close();
  } catch (...) {
  }
  ::unlink(path_.c_str());
  TempRegistry::remove(path_);
}

}  // namespace mzws::store
