#pragma once

#include <string>
#include <string_view>

#include "text/rtf_code_pages.h"

namespace mzws::text::rtf {

// Collects the pieces of a run of text — code-page bytes and \uN characters, in order — and
// hands it over as UTF-8. Bytes are decoded in bulk, so a double-byte pair written as two
// \'xx is joined before decoding.
class TextRun {
 public:
  explicit TextRun(CodePageDecoder& decoder) : decoder_(decoder) {}

  // Adds bytes of the given code page.
  void addBytes(std::string_view bytes, int codePage);
  void addByte(char byte, int codePage) { addBytes(std::string_view(&byte, 1), codePage); }

  // Adds a UTF-16 code unit or a code point; a high surrogate waits for its low half.
  void addUnicode(char32_t codePoint);

  // True when nothing is waiting.
  bool empty() const { return bytes_.empty() && utf8_.empty() && highSurrogate_ == 0; }

  // The run so far as UTF-8; the run is empty afterwards.
  std::string take();

 private:
  void decodeBytes();
  void dropSurrogate();

  CodePageDecoder& decoder_;
  std::string bytes_;
  int codePage_ = 1252;
  std::string utf8_;
  char32_t highSurrogate_ = 0;
};

}  // namespace mzws::text::rtf
