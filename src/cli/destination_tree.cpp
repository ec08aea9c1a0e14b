#include "cli/destination_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/failure.h"
#include "cli/output_target.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/replacing_file.h"

namespace mzws::cli {
namespace fs = std::filesystem;
namespace {

// Closes a descriptor it owns.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

[[noreturn]] void fail(const fs::path& shown, const std::string& why) {
  throw Failure(kExitRefused, shown.string() + ": " + why);
}

[[noreturn]] void refuseLink(const fs::path& shown) {
  throw Failure(kExitRefused, shown.string() + " is a symbolic link; it is not followed");
}

// One name inside a folder: never "", "." or "..", which would leave the tree's shape.
std::string component(const fs::path& part, const fs::path& shown) {
  const std::string name = part.string();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    fail(shown, "not a name inside the destination");
  return name;
}

}  // namespace

DestinationTree::DestinationTree(fs::path root, bool force)
    : root_(std::move(root)), force_(force) {
  std::error_code ec;
  fs::create_directories(root_, ec);
  rootFd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0) fail(root_, "cannot create the folder");
}

DestinationTree::~DestinationTree() {
  if (rootFd_ >= 0) ::close(rootFd_);
}

int DestinationTree::openFolder(const fs::path& relative, bool create) const {
  int fd = ::dup(rootFd_);
  if (fd < 0) fail(root_, std::string("cannot open: ") + std::strerror(errno));
  fs::path walked;
  for (const fs::path& part : relative) {
    walked /= part;
    const Fd parent(fd);
    const std::string name = component(part, shown(walked));
    if (create && ::mkdirat(parent.fd, name.c_str(), 0777) != 0 && errno != EEXIST)
      fail(shown(walked), std::string("cannot create the folder: ") + std::strerror(errno));
    fd = ::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) continue;
    struct stat st {};
    if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && !create) return -1;
      fail(shown(walked), std::string("cannot open the folder: ") + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) refuseLink(shown(walked));
    fail(shown(walked), S_ISDIR(st.st_mode)
                            ? std::string("cannot open the folder: ") + std::strerror(errno)
                            : std::string("exists and is no folder"));
  }
  return fd;
}

void DestinationTree::makeFolder(const fs::path& relative) {
  const Fd folder(openFolder(relative, true));
}

void DestinationTree::claim(const fs::path& relative, bool folder) const {
  const Fd parent(openFolder(relative.parent_path(), false));
  if (parent.fd < 0) return;  // its folder is not there yet, so neither is it
  const std::string name = component(relative.filename(), shown(relative));
  struct stat st {};
  if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISLNK(st.st_mode)) refuseLink(shown(relative));
  OutputTarget::refuseOverwrite(shown(relative), S_ISDIR(st.st_mode) && !folder, force_);
}

void DestinationTree::writeFile(const fs::path& relative,
                                const std::function<void(const Sink&)>& fill) {
  const fs::path target = shown(relative);
  const Fd parent(openFolder(relative.parent_path(), true));
  const std::string name = component(relative.filename(), target);
  struct stat st {};
  if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) refuseLink(target);
    OutputTarget::refuseOverwrite(target, S_ISDIR(st.st_mode), force_);
  }
  // The folder named by its open descriptor: the temporary is created and renamed in this very
  // folder, whatever becomes of the path meanwhile.
  const std::string folder = "/proc/self/fd/" + std::to_string(parent.fd) + "/";
  try {
    store::ReplacingFile file(folder + name, store::ReplacingFile::Links::Replace);
    fill([&](std::string_view piece) { file.out().write(piece); });
    file.commit();
  } catch (const Error& e) {
    if (e.kind() != ErrorKind::Io) throw;
    std::string why = e.what();
    if (const auto at = why.find(folder); at != std::string::npos)
      why.replace(at, folder.size(), (shown(relative.parent_path()) / "").string());
    fail(target, "cannot write: " + why);
  }
}

void DestinationTree::copyTree(const fs::path& from, const fs::path& relative) {
  makeFolder(relative);
  std::vector<fs::directory_entry> items;
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(*it);
  if (ec) fail(from, "cannot read the folder: " + ec.message());
  std::sort(items.begin(), items.end());
  for (const fs::directory_entry& item : items) {
    const fs::path target = relative / item.path().filename();
    const fs::file_status st = item.symlink_status(ec);
    if (fs::is_directory(st)) {
      copyTree(item.path(), target);
    } else if (fs::is_regular_file(st)) {
      copyFile(item.path(), target);
    }
  }
}

void DestinationTree::copyFile(const fs::path& from, const fs::path& relative) {
  writeFile(relative, [&](const Sink& sink) {
    const store::InFile in(from);
    constexpr std::int64_t kChunk = 65536;
    for (std::int64_t at = 0; at < in.size(); at += kChunk)
      sink(in.readAt(at, static_cast<std::size_t>(std::min(kChunk, in.size() - at))));
  });
}
}  // namespace mzws::cli
