#include "text/rtf_text_run.h"

namespace mzws::text::rtf {

void TextRun::addBytes(std::string_view bytes, int codePage) {
  if (bytes.empty()) return;
  if (highSurrogate_) dropSurrogate();
  if (!bytes_.empty() && codePage != codePage_) decodeBytes();
  codePage_ = codePage;
  bytes_.append(bytes);
}

void TextRun::addUnicode(char32_t cp) {
  decodeBytes();
  if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate_) {
    appendUtf8(utf8_, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00));
    highSurrogate_ = 0;
    return;
  }
  if (highSurrogate_) dropSurrogate();
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    highSurrogate_ = cp;
    return;
  }
  if (cp == 0) return;  // a NUL would cut the text short further on
  appendUtf8(utf8_, cp);
}

std::string TextRun::take() {
  decodeBytes();
  if (highSurrogate_) dropSurrogate();
  std::string out;
  out.swap(utf8_);
  return out;
}

void TextRun::decodeBytes() {
  if (bytes_.empty()) return;
  decoder_.decode(codePage_, bytes_, utf8_);
  bytes_.clear();
}

void TextRun::dropSurrogate() {
  highSurrogate_ = 0;
  appendUtf8(utf8_, 0xFFFD);  // a lone half is not a character
}

}  // namespace mzws::text::rtf
