#pragma once

#include <set>
#include <string>

namespace mzws::cli {

// File names made from entry titles, kept unique within one folder.
class SafeNames {
 public:
  // A title (UTF-8) as a file name: no "/", NUL or control characters, no leading dot (so
  // never "." or ".."), at most about 200 bytes cut on a character boundary, "未命名" when
  // nothing is left.
  static std::string fromTitle(const std::string& utf8Title);

  // base + extension when unused in this folder, else base + " (2)" + extension, " (3)", ...
  // `extension` includes its dot or is empty.
  std::string unique(const std::string& base, const std::string& extension);

 private:
  std::set<std::string> used_;
};

}  // namespace mzws::cli
