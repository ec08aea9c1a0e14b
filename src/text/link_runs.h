#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/link_colours.h"
#include "text/rtf_events.h"

namespace mzws::text {

// How far a link run reaches from the character it is found from.
inline constexpr std::size_t kRunForward = 500;
inline constexpr std::size_t kRunBackward = 1000;

// The characters [begin, end) of one line that form a run.
struct RunBounds {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The link run around character `index` of a line of `length` characters: the characters on
// either side that have its colour, at most kRunForward after it and kRunBackward before it.
// colourAt gives the colour of a character of the line.
RunBounds linkRunBounds(std::size_t index, std::size_t length,
                        const std::function<std::uint32_t(std::size_t)>& colourAt);

// A link of an RTF document: the kind its colour marks and its text (trimmed, code page 936).
struct LinkRun {
  LinkKind kind = LinkKind::None;
  std::string text;
  bool operator==(const LinkRun&) const = default;
};

namespace rtf {

// Gathers the links of an RTF document: each longest stretch of one link colour within a line
// (a paragraph, a table cell or a \line) whose text is not blank after trimming.
class LinkRunSink : public Sink {
 public:
  void text(std::string_view utf8, const CharFormat& format) override;
  void paragraphEnd(const ParaFormat& format, bool pageBreak) override;
  void picture(const Picture& picture, const CharFormat& format) override;
  void cellEnd(const ParaFormat& format) override;
  void rowEnd(const RowFormat& row) override;
  void documentEnd(const ParaFormat& format) override;

  const std::vector<LinkRun>& runs() const { return runs_; }

 private:
  // Continues the run with a character of this colour, or ends it and perhaps starts another.
  void colour(const CharFormat& format);
  void flush();

  std::vector<LinkRun> runs_;
  std::uint32_t rgb_ = 0;
  LinkKind kind_ = LinkKind::None;
  std::string utf8_;
};

// The links of an RTF document, in order.
std::vector<LinkRun> linkRuns(std::string_view rtf);

}  // namespace rtf
}  // namespace mzws::text
