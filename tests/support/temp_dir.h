#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace mzws::test {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Whole file as bytes; empty when missing.
std::string readFile(const std::filesystem::path& file);
// Writes bytes to a file, creating its folder.
void writeFile(const std::filesystem::path& file, const std::string& bytes);
// The names in a folder (not recursing); empty when it is missing.
std::set<std::string> fileNames(const std::filesystem::path& folder);
// The permission bits of a file or folder, not following a symlink; -1 when it is missing.
int modeOf(const std::filesystem::path& path);
// True when anything is at path, a symlink (followed or not) included.
bool present(const std::filesystem::path& path);
// The stems of the runs whose content stores ("<digits>.tmp") are in a work folder.
std::set<std::string> stemsIn(const std::filesystem::path& workFolder);

// Sets the process umask to 022, what most users have, for its life: a mode a test checks then
// comes from the code, not from a strict umask.
class UsualUmask {
 public:
  UsualUmask();
  ~UsualUmask();
  UsualUmask(const UsualUmask&) = delete;
  UsualUmask& operator=(const UsualUmask&) = delete;

 private:
  unsigned saved_;
};

}  // namespace mzws::test
