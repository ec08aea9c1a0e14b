#include "store/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "store/error.h"
#include "store/private_files.h"
#include "store/user_folders.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

// Day, second, hour, minute and millisecond, each without leading zeros ("dshnz").
std::string timeStem() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::to_string(tm.tm_mday) + std::to_string(tm.tm_sec) + std::to_string(tm.tm_hour) +
         std::to_string(tm.tm_min) + std::to_string(ms);
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stem a name of the work folder belongs to: the run folder "<stem>", the content store
// "<stem>.tmp", the other stores and the save copy, "lk", "mu", "sx" or "bf" + stem + ".tmp",
// and the run's temporary files, stem + "-" + anything. Nothing for any other name: those are
// not known to be one run's.
std::optional<std::string> stemOf(std::string_view name) {
  if (allDigits(name)) return std::string(name);
  if (const std::size_t dash = name.find('-');
      dash != std::string_view::npos && allDigits(name.substr(0, dash)))
    return std::string(name.substr(0, dash));
  constexpr std::string_view kTmp = ".tmp";
  if (!name.ends_with(kTmp)) return std::nullopt;
  std::string_view body = name.substr(0, name.size() - kTmp.size());
  for (std::string_view prefix : {"lk", "mu", "sx", "bf"})
    if (body.starts_with(prefix) && allDigits(body.substr(prefix.size())))
      return std::string(body.substr(prefix.size()));
  if (allDigits(body)) return std::string(body);
  return std::nullopt;
}

// The work folder, open: -1 when it is a symlink, not a folder, not the user's or cannot be
// made private. A folder with a wider mode is narrowed to 0700.
int openOwnFolder(const fs::path& root) {
  try {
    makePrivateFolders(root);
  } catch (const Error&) {
    return -1;
  }
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
      ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the files of every stem whose content store no live run holds locked. The caller
// holds the folder's own lock, so no run is between creating its store and locking it.
void reclaimDeadStems(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::set<std::string> dead;
  for (const std::string& name : names) {
    const std::optional<std::string> stem = stemOf(name);
    if (!stem || name != *stem + ".tmp") continue;
    const int fd = ::open((root / name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      dead.insert(*stem);
    ::close(fd);
  }
  // The store that marks the stem goes last, so that a removal cut short is found again.
  for (const std::string& name : names) {
    const std::optional<std::string> stem = stemOf(name);
    if (stem && dead.count(*stem) && name != *stem + ".tmp") removeTree((root / name).c_str());
  }
  for (const std::string& stem : dead) ::unlink((root / (stem + ".tmp")).c_str());
}

// Creates the content store of a free stem, locked; returns its descriptor.
int claimStem(const fs::path& root, std::string& stem) {
  const std::string base = timeStem();
  stem = base;
  for (int i = 1;; ++i) {
    const fs::path store = root / (stem + ".tmp");
    const int fd = ::open(store.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    // A stem of its own for every run: two started in the same millisecond count on.
    if (errno != EEXIST || i > 100000)
      throw Error(ErrorKind::Io, 0, {}, "no free file stem in " + root.string());
    stem = base + std::to_string(i);
  }
}

}  // namespace

fs::path WorkFolder::defaultRoot() {
  const fs::path home = UserFolders::programHome();
  if (!home.empty()) return home / "mztmp1";
  return UserFolders::xdg("XDG_CACHE_HOME", ".cache") / "mzws" / "mztmp1";
}

WorkFolder::WorkFolder(const fs::path& root) : root_(root) {
  int folder = openOwnFolder(root_);
  if (folder < 0) {
    // Never a folder someone else could reach: a new one of this run's own.
    std::string name = (fs::temp_directory_path() / "mzws-XXXXXX").string();
    if (!::mkdtemp(name.data()))
      throw Error(ErrorKind::Io, 0, {}, "cannot create the work folder " + root_.string());
    root_ = name;
    fresh_ = true;
    folder = openOwnFolder(root_);
    if (folder < 0)
      throw Error(ErrorKind::Io, 0, {}, "cannot create the work folder " + root_.string());
  }
  // One start at a time clears and claims: without the folder's lock, nothing is reclaimed.
  const bool locked = ::flock(folder, LOCK_EX) == 0;
  try {
    if (locked) reclaimDeadStems(root_);
    lock_ = claimStem(root_, stem_);
  } catch (...) {
    ::close(folder);
    throw;
  }
  ::close(folder);
  try {
    resetStores();
    makePrivateFolders(runFolder());
  } catch (...) {
    deleteallfile();
    ::close(lock_);
    throw;
  }
}

WorkFolder::~WorkFolder() {
  if (lock_ >= 0) ::close(lock_);
}

fs::path WorkFolder::storePath(Store s) const {
  static const char* const prefix[] = {"", "lk", "mu", "sx"};
  return root_ / (std::string(prefix[static_cast<int>(s)]) + stem_ + ".tmp");
}

void WorkFolder::resetStores() {
  for (Store s : {Store::Content, Store::Link, Store::Music, Store::Props}) {
    const int fd = openPrivateFile(storePath(s));
    if (fd < 0) throw Error(ErrorKind::Io, 0, {}, "cannot write " + storePath(s).string());
    ::close(fd);
  }
}

void WorkFolder::deleteallfile() {
  for (Store s : {Store::Link, Store::Music, Store::Props}) ::unlink(storePath(s).c_str());
  for (const char* name : {"mwstree.txt", "mwsfiletmp.tmp", "savetmpf.tmp", "openinif.mws",
                           "mzfile.tmp", "copymzfile.da", "rtf.tmp", "rtf.txt", "ftxt.txt",
                           "htmtmp.mht", "mzwstxt.txt", "mwsexesave.tmp"})
    ::unlink((root_ / name).c_str());
  ::unlink((root_ / ("bf" + stem_ + ".tmp")).c_str());
  MYRemoveDir(runFolder());
  // The locked store goes last: while it is there, the stem is known to be this run's.
  ::unlink(storePath(Store::Content).c_str());
  if (fresh_) MYRemoveDir(root_);
}

void MYRemoveDir(const fs::path& folder) { removeTree(folder.c_str()); }

}  // namespace mzws::store
