#include "store/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

fs::path absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || *value != '/') return {};
  return value;
}

// The password database's home of the effective user; empty when it has none.
fs::path passwordHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!found || !found->pw_dir || *found->pw_dir != '/') return {};
  return found->pw_dir;
}

}  // namespace

fs::path UserFolders::programHome() {
  const char* value = std::getenv("MZWS_HOME");
  return value && *value ? fs::path(value) : fs::path();
}

fs::path UserFolders::home() {
  fs::path home = absoluteVariable("HOME");
  if (home.empty()) home = passwordHome();
  // A user with no home at all still gets folders, under the system's temporary folder.
  if (home.empty()) home = fs::temp_directory_path();
  return home;
}

fs::path UserFolders::xdg(const char* variable, const char* fallback) {
  fs::path folder = absoluteVariable(variable);
  return folder.empty() ? home() / fallback : folder;
}

}  // namespace mzws::store
