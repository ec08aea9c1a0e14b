#pragma once

#include <filesystem>
#include <string_view>

#include "store/file_io.h"

namespace mzws::store {

// A new file under an unpredictable name, created so that nothing already there (a planted
// symlink included) is ever opened: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600, open for reading
// and writing. It is removed when the object goes, unless kept; until then a signal that stops
// the process removes it too.
class TempFile {
 public:
  // Creates folder / (prefix + random letters + suffix).
  TempFile(const std::filesystem::path& folder, std::string_view prefix,
           std::string_view suffix = ".part");
  ~TempFile();
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes (and reads back) through the file's own descriptor.
  OutFile& out() { return out_; }
  // Closes the descriptor and leaves the file in place, no longer removed.
  void keep();

 private:
  void discard() noexcept;

  std::filesystem::path path_;
  OutFile out_;
  bool owned_ = false;
};

// Random letters and digits for unpredictable names.
std::string randomName(std::size_t length);

}  // namespace mzws::store
