#include "text/control_text.h"

#include "text/cp936.h"
#include "text/rtf_plain_text.h"

namespace mzws::text {

std::string controlPlainText(std::string_view cp936) {
  // The control holds Unicode: bytes iconv cannot decode come back as '?'.
  const std::string utf8 = cp936ToUtf8(cp936);
  std::string broken;
  broken.reserve(utf8.size() + utf8.size() / 16);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r' || c == '\n') {
      broken += "\r\n";
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else {
      broken += c;
    }
  }
  return utf8ToCp936(broken).bytes;
}

std::string controlText(std::string_view loaded) {
  if (loaded.starts_with("{\\rtf")) return rtf::rtfToPlainText(loaded);
  return controlPlainText(loaded);
}

}  // namespace mzws::text
