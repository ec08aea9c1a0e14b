#include "temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mzws::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mzws-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> fileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::set<std::string> stemsIn(const std::filesystem::path& workFolder) {
  std::set<std::string> stems;
  for (const std::string& name : fileNames(workFolder))
    if (name.size() > 4 && name.ends_with(".tmp") &&
        name.find_first_not_of("0123456789") == name.size() - 4)
      stems.insert(name.substr(0, name.size() - 4));
  return stems;
}

UsualUmask::UsualUmask() : saved_(::umask(022)) {}
UsualUmask::~UsualUmask() { ::umask(static_cast<mode_t>(saved_)); }

}  // namespace mzws::test
