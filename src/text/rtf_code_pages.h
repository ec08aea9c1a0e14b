#pragma once

#include <map>
#include <string>
#include <string_view>

namespace mzws::text::rtf {

// The Windows code page that a font's \fcharsetN implies; 1 (default) and unknown sets take
// the document's \ansicpg code page. The symbol set is read as code page 1252.
int codePageForCharset(int charset, int ansiCodePage);

// True for the double-byte code pages (936, 932, 949, 950, 1361), whose lead bytes pair with
// the byte after them.
bool isDoubleByteCodePage(int codePage);

// Decodes bytes of a Windows code page to UTF-8 through iconv, keeping one converter per
// code page for the life of the decoder.
class CodePageDecoder {
 public:
  CodePageDecoder() = default;
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // True when iconv knows the code page.
  bool supports(int codePage);

  // Appends the UTF-8 form of bytes to out; bytes that are not valid in the code page become
  // U+FFFD, one per byte. An unknown code page is read as 1252.
  void decode(int codePage, std::string_view bytes, std::string& out);

 private:
  void* converter(int codePage);  // an iconv_t, or nullptr when iconv lacks the code page

  std::map<int, void*> converters_;
};

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace mzws::text::rtf
