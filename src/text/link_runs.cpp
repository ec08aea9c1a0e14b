#include "text/link_runs.h"

#include "text/bytes.h"
#include "text/cp936.h"
#include "text/rtf_reader.h"

namespace mzws::text {

RunBounds linkRunBounds(std::size_t index, std::size_t length,
                        const std::function<std::uint32_t(std::size_t)>& colourAt) {
  if (index >= length) return {index, index};
  const std::uint32_t c = colourAt(index);
  RunBounds r{index, index + 1};
  while (r.end < length && r.end - index <= kRunForward && colourAt(r.end) == c) ++r.end;
  while (r.begin > 0 && index - r.begin < kRunBackward && colourAt(r.begin - 1) == c) --r.begin;
  return r;
}

namespace rtf {

void LinkRunSink::colour(const CharFormat& format) {
  const std::uint32_t rgb =
      format.color ? rgbOf(format.color->r, format.color->g, format.color->b) : 0;
  const LinkKind kind = format.color ? linkKindOf(rgb) : LinkKind::None;
  if (kind_ != LinkKind::None && (kind == LinkKind::None || rgb != rgb_)) flush();
  if (kind != LinkKind::None && kind_ == LinkKind::None) {
    kind_ = kind;
    rgb_ = rgb;
  }
}

void LinkRunSink::text(std::string_view utf8, const CharFormat& format) {
  colour(format);
  // A \line ends the line within the paragraph.
  for (std::size_t at = 0; at <= utf8.size();) {
    const std::size_t brk = utf8.find('\v', at);
    const std::string_view piece = utf8.substr(at, brk == std::string_view::npos ? brk : brk - at);
    if (kind_ != LinkKind::None) utf8_ += piece;
    if (brk == std::string_view::npos) break;
    flush();
    colour(format);
    at = brk + 1;
  }
}

void LinkRunSink::picture(const Picture&, const CharFormat& format) { colour(format); }

void LinkRunSink::paragraphEnd(const ParaFormat&, bool) { flush(); }

void LinkRunSink::cellEnd(const ParaFormat&) { flush(); }

void LinkRunSink::rowEnd(const RowFormat&) { flush(); }

void LinkRunSink::documentEnd(const ParaFormat&) { flush(); }

void LinkRunSink::flush() {
  if (kind_ != LinkKind::None) {
    const std::string bytes = utf8ToCp936(utf8_).bytes;
    const std::string_view trimmed = trim(bytes);
    if (!trimmed.empty()) runs_.push_back({kind_, std::string(trimmed)});
  }
  kind_ = LinkKind::None;
  rgb_ = 0;
  utf8_.clear();
}

std::vector<LinkRun> linkRuns(std::string_view rtf) {
  LinkRunSink sink;
  read(rtf, sink);
  return sink.runs();
}

}  // namespace rtf
}  // namespace mzws::text
