#include "text/rtf_plain_text.h"

#include "text/cp936_encoder.h"
#include "text/rtf_reader.h"

namespace mzws::text::rtf {
namespace {

// Bytes that may start something the loop below rewrites: \v, and the lead bytes of
// U+00A0/U+00AD (C2) and U+2002..U+2011 (E2).
bool special(unsigned char c) { return c == 0x0B || c == 0xC2 || c == 0xE2; }

}  // namespace

void PlainTextSink::text(std::string_view utf8, const CharFormat&) {
  if (utf8.empty()) return;
  emitBreaks();
  endsWithCellTab_ = false;
  std::size_t i = 0, n = utf8.size();
  while (i < n) {
    std::size_t start = i;
    while (i < n && !special(static_cast<unsigned char>(utf8[i]))) ++i;
    utf8_.append(utf8.substr(start, i - start));
    if (i >= n) break;
    auto c = static_cast<unsigned char>(utf8[i]);
    auto at = [&](std::size_t k) {
      return i + k < n ? static_cast<unsigned char>(utf8[i + k]) : 0;
    };
    if (c == 0x0B) {
      utf8_ += "\r\n";
      i += 1;
    } else if (c == 0xC2 && at(1) == 0xA0) {
      utf8_ += ' ';
      i += 2;
    } else if (c == 0xC2 && at(1) == 0xAD) {
      i += 2;
    } else if (c == 0xE2 && at(1) == 0x80 && (at(2) == 0x82 || at(2) == 0x83 || at(2) == 0x85)) {
      utf8_ += ' ';
      i += 3;
    } else if (c == 0xE2 && at(1) == 0x80 && at(2) == 0x91) {
      utf8_ += '-';
      i += 3;
    } else {
      utf8_ += static_cast<char>(c);
      i += 1;
    }
  }
}

void PlainTextSink::paragraphEnd(const ParaFormat&, bool) { ++pendingBreaks_; }

void PlainTextSink::picture(const Picture&, const CharFormat&) {
  emitBreaks();
  endsWithCellTab_ = false;
}

void PlainTextSink::cellEnd(const ParaFormat&) {
  emitBreaks();
  utf8_ += '\t';
  endsWithCellTab_ = true;
}

void PlainTextSink::rowEnd() {
  if (endsWithCellTab_) utf8_.pop_back();  // the last cell needs no separator
  endsWithCellTab_ = false;
  ++pendingBreaks_;
}

void PlainTextSink::documentEnd(const ParaFormat&) {
  // The last paragraph end is the document's own closing mark; breaks before it stay.
  if (pendingBreaks_ > 0) --pendingBreaks_;
  emitBreaks();
  cp936_.clear();
  replaced_ = Cp936Encoder::instance().append(utf8_, cp936_);
  if (keepUtf8_) return;
  utf8_.clear();
  utf8_.shrink_to_fit();
}

void PlainTextSink::emitBreaks() {
  for (; pendingBreaks_ > 0; --pendingBreaks_) utf8_ += "\r\n";
  if (!utf8_.empty() && utf8_.back() == '\n') endsWithCellTab_ = false;
}

std::string rtfToPlainText(std::string_view rtf) {
  PlainTextSink sink;
  read(rtf, sink);
  return sink.text();
}

}  // namespace mzws::text::rtf
