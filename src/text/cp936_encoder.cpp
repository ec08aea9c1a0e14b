#include "text/cp936_encoder.h"

#include <iconv.h>

namespace mzws::text {
namespace {

std::size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// The code point of a well-formed sequence of length n at s, or -1.
long decodeSequence(const unsigned char* s, std::size_t n) {
  static const long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  long cp = n == 2 ? s[0] & 0x1F : n == 3 ? s[0] & 0x0F : s[0] & 0x07;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (s[i] & 0x3F);
  }
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

}  // namespace

const Cp936Encoder& Cp936Encoder::instance() {
  static const Cp936Encoder encoder;
  return encoder;
}

Cp936Encoder::Cp936Encoder() : table_(0x10000, 0) {
  for (unsigned cp = 1; cp < 0x80; ++cp) table_[cp] = static_cast<std::uint16_t>(cp);
  iconv_t cd = iconv_open("CP936", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8), 0,
                           0};
    unsigned char out[8];
    char* src = reinterpret_cast<char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    std::size_t n = sizeof out - outLeft;
    if (n == 1) table_[cp] = out[0];
    if (n == 2) table_[cp] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
  }
  iconv_close(cd);
}

std::size_t Cp936Encoder::append(std::string_view utf8, std::string& out,
                                 std::string_view replacement) const {
  std::size_t replaced = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  out.reserve(out.size() + size);
  std::size_t i = 0;
  while (i < size) {
    std::size_t start = i;
    while (i < size && s[i] < 0x80) ++i;  // ASCII passes straight through
    out.append(utf8.data() + start, i - start);
    if (i >= size) break;
    std::size_t n = sequenceLength(s[i]);
    long cp = n > 1 && i + n <= size ? decodeSequence(s + i, n) : -1;
    std::uint16_t code = cp >= 0 && cp < 0x10000 ? table_[static_cast<std::size_t>(cp)] : 0;
    if (cp >= 0xE0000 && cp <= 0xE007F) {
      // Tag characters are invisible; iconv drops them rather than replacing them.
    } else if (code == 0) {
      out.append(replacement);
      ++replaced;
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
    i += n <= size - i ? n : size - i;
  }
  return replaced;
}

}  // namespace mzws::text
