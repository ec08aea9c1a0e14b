#include "text/text_count.h"

namespace mzws::text {

std::size_t strsinglelen(std::string_view text) {
  std::size_t wide = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    wide += (c >= 0x80 || c == '\r' || c == '\n') ? 1 : 0;
  }
  return text.size() - wide / 2;
}

}  // namespace mzws::text
