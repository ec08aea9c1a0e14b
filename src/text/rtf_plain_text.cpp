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
  contentAfterCell_ = true;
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

void PlainTextSink::paragraphEnd(const ParaFormat& format, bool) {
  ++pendingBreaks_;
  lastBreakIsRow_ = false;
  contentAfterCell_ = true;
  if (!format.inTable) rowsMayStart();
}

void PlainTextSink::picture(const Picture&, const CharFormat&) {
  emitBreaks();
  contentAfterCell_ = true;
  cellPicture_ = true;
}

void PlainTextSink::cellEnd(const ParaFormat&) {
  emitBreaks();
  cells_.push_back({utf8_.size(), cellPicture_});
  utf8_ += '\t';
  contentAfterCell_ = false;
  cellPicture_ = false;
}

void PlainTextSink::rowEnd(const RowFormat& row) {
  if (cells_.empty() || contentAfterCell_) {
    // Not a row of cells: it ends a paragraph, and its cells stay in it.
    ++pendingBreaks_;
    lastBreakIsRow_ = false;
    rowsMayStart();
    return;
  }
  std::string cells;
  bool first = true;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const std::size_t start = i == 0 ? rowStart_ : cells_[i - 1].end + 1;
    const bool empty = start == cells_[i].end && !cells_[i].picture;
    if (row.joinsPrevious(i, empty)) continue;
    if (!first) cells += '\t';
    first = false;
    cells.append(utf8_, start, cells_[i].end - start);
  }
  utf8_.resize(rowStart_);
  if (atTop_) utf8_ += "\r\n";
  utf8_ += cells;
  ++pendingBreaks_;
  lastBreakIsRow_ = true;
  rowsMayStart();
}

void PlainTextSink::documentEnd(const ParaFormat&) {
  // The last paragraph end is the document's own closing mark; breaks before it stay, and so
  // does a row's, which the paragraph after the table follows.
  if (pendingBreaks_ > 0 && !lastBreakIsRow_) --pendingBreaks_;
  emitBreaks();
  cp936_.clear();
  replaced_ = Cp936Encoder::instance().append(utf8_, cp936_);
  if (keepUtf8_) return;
  utf8_.clear();
  utf8_.shrink_to_fit();
}

// The next row's content starts after the breaks now pending.
void PlainTextSink::rowsMayStart() {
  cells_.clear();
  cellPicture_ = false;
  atTop_ = false;
  breaksBeforeRow_ = pendingBreaks_;
  if (breaksBeforeRow_ == 0) rowStart_ = utf8_.size();
}

void PlainTextSink::emitBreaks() {
  for (; pendingBreaks_ > 0; --pendingBreaks_) {
    utf8_ += "\r\n";
    if (breaksBeforeRow_ > 0 && --breaksBeforeRow_ == 0) rowStart_ = utf8_.size();
  }
}

std::string rtfToPlainText(std::string_view rtf) {
  PlainTextSink sink;
  read(rtf, sink);
  return sink.text();
}

}  // namespace mzws::text::rtf
