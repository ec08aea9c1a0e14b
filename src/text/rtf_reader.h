#pragma once

#include <string_view>

#include "text/rtf_events.h"

namespace mzws::text::rtf {

// Deepest group nesting the reader follows; what lies in deeper groups is passed over, so
// hostile nesting costs neither stack nor memory.
inline constexpr std::size_t kMaxGroupDepth = 512;

// Reads RTF as the rich-edit control, word processors and office suites write it, and tells
// the sink what it finds, in document order, ending with documentEnd. Never fails: damaged
// or truncated input gives whatever could be read (content before the first "{" is ignored,
// reading stops when the outermost group closes, and groups still open at the end of the
// input are closed there). Takes linear time in the input's length.
void read(std::string_view rtf, Sink& sink);

}  // namespace mzws::text::rtf
