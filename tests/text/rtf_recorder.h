#pragma once

#include <string>
#include <vector>

#include "text/rtf_events.h"

namespace mzws::test {

// A sink that keeps every event, for tests that look at what the reader reported.
class RtfRecorder : public text::rtf::Sink {
 public:
  struct Run {
    std::string text;
    text::rtf::CharFormat format;
  };

  void text(std::string_view utf8, const text::rtf::CharFormat& format) override;
  void paragraphEnd(const text::rtf::ParaFormat& format, bool pageBreak) override;
  void picture(const text::rtf::Picture& picture, const text::rtf::CharFormat& format) override;
  void cellEnd(const text::rtf::ParaFormat& format) override;
  void rowEnd(const text::rtf::RowFormat& row) override;
  void fieldBegin(std::string_view instructionUtf8) override;
  void fieldEnd() override;
  void documentEnd(const text::rtf::ParaFormat& format) override;

  // Events in order, one letter each with text in brackets: T[text] P (paragraph), G (page
  // break), I (picture), C (cell), R (row), F[instruction] and f (field), E (document end).
  std::string trace;
  // All text runs joined.
  std::string allText;
  std::vector<Run> runs;
  std::vector<text::rtf::ParaFormat> paragraphs;  // formats at each paragraph end
  std::vector<text::rtf::Picture> pictures;
  std::vector<text::rtf::RowFormat> rows;  // definitions at each row end
  int documentEnds = 0;

  // The format of the first run whose text is exactly t; fails the test when there is none.
  text::rtf::CharFormat formatOf(const std::string& t) const;
};

// Reads rtf into a fresh recorder.
RtfRecorder recordRtf(std::string_view rtf);

}  // namespace mzws::test
