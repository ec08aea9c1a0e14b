#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mzws::text {

// Result of converting Unicode text into code page 936.
struct Cp936Result {
  std::string bytes;     // code page 936 bytes
  std::size_t replaced;  // characters outside the code page, written as '?'
};

// UTF-8 to code page 936; characters the code page lacks become '?'.
Cp936Result utf8ToCp936(std::string_view utf8);

// The same conversion straight through iconv: the reference the table encoder is checked
// against (slow on text with many characters outside the code page).
Cp936Result utf8ToCp936ViaIconv(std::string_view utf8);

// A UTF-8 literal of the program's own texts in code page 936.
inline std::string cp936(std::string_view utf8) { return utf8ToCp936(utf8).bytes; }

// Code page 936 to UTF-8; invalid bytes become U+FFFD.
std::string cp936ToUtf8(std::string_view cp936);

// Text in a charset iconv knows by that name to UTF-8; invalid bytes become U+FFFD. Nothing
// when iconv does not know the charset.
std::optional<std::string> charsetToUtf8(std::string_view bytes, const char* charset);

// True when the bytes are valid code page 936 text.
bool isValidCp936(std::string_view cp936);

// Length in bytes of the code page 936 character starting at s[i] (1 or 2).
inline std::size_t cp936CharLen(std::string_view s, std::size_t i) {
  return (static_cast<unsigned char>(s[i]) > 0x80 && i + 1 < s.size()) ? 2 : 1;
}

}  // namespace mzws::text
