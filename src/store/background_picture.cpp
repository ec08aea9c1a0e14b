#include "store/background_picture.h"

#include <fstream>
#include <string>
#include <system_error>

#include "text/bytes.h"

namespace mzws::store {

namespace fs = std::filesystem;

namespace {

// Line files are a few short lines; anything bigger is not one.
constexpr std::uintmax_t kMaxLineFile = 64 * 1024;

}  // namespace

fs::path backgroundPictureOf(const fs::path& lineFile) {
  std::error_code ec;
  if (lineFile.empty() || !fs::is_regular_file(lineFile, ec)) return {};
  if (fs::file_size(lineFile, ec) > kMaxLineFile || ec) return {};
  std::ifstream in(lineFile, std::ios::binary);
  std::string line;
  std::getline(in, line);  // line 0 is not used
  if (!std::getline(in, line)) line.clear();
  const bool bmp = text::asciiLower(line).find(".bmp") != std::string::npos;
  fs::path picture = lineFile;
  picture += ".files";
  picture /= bmp ? "softbkimg.bmp" : "softbkimg.jpg";
  return fs::is_regular_file(picture, ec) ? picture : fs::path();
}

}  // namespace mzws::store
