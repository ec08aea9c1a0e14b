#include "cli/output_target.h"

#include <sys/stat.h>

#include <algorithm>

#include "cli/failure.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/file_io.h"

namespace mzws::cli {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSelf = "/proc/self/exe";

bool sameFile(const struct stat& a, const fs::path& other) {
  struct stat b {};
  return ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool endsWithExe(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c | 0x20); });
  return ext == ".exe";
}

bool isExecutable(const fs::path& path) {
  try {
    return store::isExecutableFile(store::InFile(path));
  } catch (const Error&) {
    return false;  // unreadable: the writer reports what it finds
  }
}

}  // namespace

void OutputTarget::refuseOverwrite(const fs::path& target, bool isFolder, bool force) {
  if (isFolder) throw Failure(kExitRefused, target.string() + " is a folder; not overwritten");
  if (!force)
    throw Failure(kExitRefused, target.string() + " exists; give --force to overwrite it");
}

void OutputTarget::check() const {
  if (plainBook && endsWithExe(path))
    throw UsageError(path.string() +
                     ": a plain book is not written as an .exe file; mws publish writes "
                     "executable books");
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return;  // nothing there yet
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    for (const fs::path& input : inputs)
      if (sameFile(st, input))
        throw UsageError(path.string() + " is the same file as " + input.string() +
                         ", which it is made from; write to another file");
    if (sameFile(st, kSelf)) {
      std::error_code ec;
      const fs::path self = fs::read_symlink(kSelf, ec);
      throw UsageError(path.string() + " is the running program " + self.string() +
                       "; write to another file");
    }
    if (plainBook && S_ISREG(st.st_mode) && isExecutable(path))
      throw Failure(kExitRefused, path.string() +
                                      " is an executable book or program; a plain book is not "
                                      "written over it");
  }
  refuseOverwrite(path, S_ISDIR(link.st_mode) || S_ISDIR(st.st_mode), force);
}

}  // namespace mzws::cli
