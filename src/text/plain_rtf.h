#pragma once

#include <string>
#include <string_view>

namespace mzws::text::rtf {

// Plain Unicode text (UTF-8) as an RTF document in 宋体: line breaks (CR LF, CR or LF) end
// paragraphs, characters of code page 936 are written as \'xx, all others as \uN with a '?'
// for readers without Unicode (characters past U+FFFF as two \u words), so that any RTF reader
// gets every character back.
std::string plainTextToRtf(std::string_view utf8);

}  // namespace mzws::text::rtf
