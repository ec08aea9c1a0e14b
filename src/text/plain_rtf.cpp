#include "text/plain_rtf.h"

#include <cstdint>

#include "text/cp936_encoder.h"

namespace mzws::text::rtf {
namespace {

constexpr char kHex[] = "0123456789abcdef";
// "宋体" in code page 936.
constexpr std::string_view kHead =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}}\r\n\\f0\\fs22 ";

void appendHexByte(std::string& out, unsigned char c) {
  out += "\\'";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

void appendUnit(std::string& out, std::uint16_t unit) {
  // RTF numbers are signed 16-bit: units past 32767 are written negative.
  out += "\\u";
  out += std::to_string(static_cast<std::int16_t>(unit));
  out += '?';
}

// The length of the UTF-8 sequence at s[i] and its code point, U+FFFD for a malformed one
// (which then counts one byte).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  bool ok = n > 1 && i + n <= s.size();
  for (std::size_t k = 1; ok && k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    ok = (b & 0xC0) == 0x80;
    cp = cp << 6 | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  return n;
}

}  // namespace

std::string plainTextToRtf(std::string_view utf8) {
  const Cp936Encoder& encoder = Cp936Encoder::instance();
  std::string rtf(kHead);
  rtf.reserve(kHead.size() + utf8.size() * 2 + 16);
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
      if (c == '\r' && i < utf8.size() && utf8[i] == '\n') continue;
      if (c == '\r' || c == '\n') {
        rtf += "\\par\r\n";
      } else if (c == '\t') {
        rtf += "\\tab ";
      } else if (c == '\\' || c == '{' || c == '}') {
        rtf += '\\';
        rtf += static_cast<char>(c);
      } else if (c < 0x20) {
        appendHexByte(rtf, c);
      } else {
        rtf += static_cast<char>(c);
      }
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = decode(utf8, i, cp);
    bytes.clear();
    if (cp != 0xFFFD && encoder.append(utf8.substr(i, n), bytes) == 0) {
      for (char b : bytes) appendHexByte(rtf, static_cast<unsigned char>(b));
    } else if (cp > 0xFFFF) {
      appendUnit(rtf, static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      appendUnit(rtf, static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      appendUnit(rtf, static_cast<std::uint16_t>(cp));
    }
    i += n;
  }
  rtf += "\\par\r\n}";
  return rtf;
}

}  // namespace mzws::text::rtf
