#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/rtf_events.h"

namespace mzws::text::rtf {

// Gathers the text of an RTF document the way the rich-edit control hands it out as plain
// text: code page 936 bytes, CR LF between paragraphs and no CR LF after the last one (the
// document's final \par is the closing paragraph mark, not an empty paragraph after it).
// \line gives CR LF too, \tab a TAB; pictures add nothing. Table rows read as the rich-text
// control lays them out: cells separated by TAB (an empty cell merged into its left neighbour
// adds none), CR LF after each row, as a paragraph always follows a table, and CR LF before a
// table that begins the document, which the control shows below an empty first line. Cells
// that no \row ends stay in their paragraph, each followed by a TAB. Characters outside code page
// 936 become '?', except a few spaces and hyphens that have plain stand-ins (no-break and em/en
// spaces give a space, the no-break hyphen '-', the optional hyphen nothing).
class PlainTextSink : public Sink {
 public:
  // keepUtf8 keeps the text in UTF-8 too, every character in it.
  explicit PlainTextSink(bool keepUtf8 = false) : keepUtf8_(keepUtf8) {}

  void text(std::string_view utf8, const CharFormat& format) override;
  void paragraphEnd(const ParaFormat& format, bool pageBreak) override;
  void cellEnd(const ParaFormat& format) override;
  // A picture adds no text but opens its paragraph, like text does.
  void picture(const Picture& picture, const CharFormat& format) override;
  void rowEnd(const RowFormat& row) override;
  void documentEnd(const ParaFormat& format) override;

  // The text in code page 936; complete once documentEnd has been received.
  const std::string& text() const { return cp936_; }

  // How many characters had no code page 936 form and became '?'.
  std::size_t replacedCount() const { return replaced_; }

  // The same text in UTF-8 when kept, every character in it.
  const std::string& utf8Text() const { return utf8_; }

 private:
  void emitBreaks();
  void rowsMayStart();

  struct Cell {
    std::size_t end;  // offset in utf8_ of the cell's TAB
    bool picture;
  };

  std::string utf8_;
  int pendingBreaks_ = 0;  // paragraph ends not yet written
  bool lastBreakIsRow_ = false;
  // The cells of the row being read; its content starts at rowStart_ once breaksBeforeRow_
  // more breaks are written.
  std::vector<Cell> cells_;
  std::size_t rowStart_ = 0;
  int breaksBeforeRow_ = 0;
  bool atTop_ = true;  // nothing but the current row's content so far
  bool contentAfterCell_ = false;
  bool cellPicture_ = false;
  std::string cp936_;
  std::size_t replaced_ = 0;
  bool keepUtf8_ = false;
};

// The plain text of an RTF document, as PlainTextSink gives it.
std::string rtfToPlainText(std::string_view rtf);

}  // namespace mzws::text::rtf
