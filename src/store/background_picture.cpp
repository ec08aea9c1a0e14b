#include "store/background_picture.h"

#include <string>
#include <system_error>

#include "store/line_file.h"
#include "text/bytes.h"

namespace mzws::store {

namespace fs = std::filesystem;

fs::path backgroundPictureOf(const fs::path& lineFile) {
  const LineFile lines(lineFile);
  if (!lines.readable()) return {};
  const bool bmp = text::asciiLower(lines.line(1)).find(".bmp") != std::string::npos;
  fs::path picture = lineFile;
  picture += ".files";
  picture /= bmp ? "softbkimg.bmp" : "softbkimg.jpg";
  std::error_code ec;
  return fs::is_regular_file(picture, ec) ? picture : fs::path();
}

}  // namespace mzws::store
