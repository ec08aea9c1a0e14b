#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// The clean-up of Chinese running text (code page 936, paragraphs separated by CR LF):
// removes the hard returns and spaces that follow a Chinese character, a space or another line
// break, keeping those after a sentence end ("。？；：" or "!") or an ASCII character, runs of
// them shrinking to one. The first line of Chinese text (the heading) keeps its line break.
// The editor replaces its whole text by the result and applies the default format.
std::string datazl(std::string_view text);

}  // namespace mzws::text
