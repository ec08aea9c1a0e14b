#include "store/work_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "store/error.h"
#include "store/file_io.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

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

// Creates the file only if it does not exist, so two runs never share a stem.
bool claim(const fs::path& p) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

fs::path WorkFolder::defaultRoot() {
  const char* home = std::getenv("MZWS_HOME");
  if (home && *home) return fs::path(home) / "mztmp1";
  const std::string cache = envOr("XDG_CACHE_HOME", envOr("HOME", "/tmp") + "/.cache");
  return fs::path(cache) / "mzws" / "mztmp1";
}

WorkFolder::WorkFolder(const fs::path& root) : root_(root) {
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (!fs::is_directory(root_))
    throw Error(ErrorKind::Io, 0, {}, "cannot create the work folder " + root_.string());
  const std::string base = timeStem();
  std::string stem = base;
  for (int i = 1; !claim(root_ / (stem + ".tmp")); ++i) {
    if (i > 100000) throw Error(ErrorKind::Io, 0, {}, "no free file stem in " + root_.string());
    stem = base + std::to_string(i);
  }
  stem_ = stem;
  resetStores();
  fs::create_directories(runFolder(), ec);
}

fs::path WorkFolder::storePath(Store s) const {
  static const char* const prefix[] = {"", "lk", "mu", "sx"};
  return root_ / (std::string(prefix[static_cast<int>(s)]) + stem_ + ".tmp");
}

void WorkFolder::resetStores() {
  for (Store s : {Store::Content, Store::Link, Store::Music, Store::Props}) {
    OutFile f(storePath(s), OutFile::Mode::Create);
    f.close();
  }
}

void WorkFolder::deleteallfile() {
  std::error_code ec;
  for (Store s : {Store::Content, Store::Link, Store::Music, Store::Props})
    fs::remove(storePath(s), ec);
  for (const char* name : {"mwstree.txt", "mwsfiletmp.tmp", "savetmpf.tmp", "openinif.mws",
                           "mzfile.tmp", "copymzfile.da", "rtf.tmp", "rtf.txt", "ftxt.txt",
                           "htmtmp.mht", "mzwstxt.txt", "mwsexesave.tmp"})
    fs::remove(root_ / name, ec);
  fs::remove(root_ / ("bf" + stem_ + ".tmp"), ec);
  MYRemoveDir(runFolder());
}

void MYRemoveDir(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace mzws::store
