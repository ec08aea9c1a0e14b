#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// Appends HTML text (UTF-8) to out with its character references decoded as the web engine
// decodes them in text: the named references of HTML 4 ("&nbsp;", "&copy;", "&mdash;", ...;
// the Latin-1 ones and "&amp", "&lt", "&gt", "&quot" also without their ';'), "&#N;" and
// "&#xN;" (0, surrogates and values past U+10FFFF give U+FFFD, 128 to 159 the characters of
// Windows code page 1252). Anything else stays as written.
void appendDecodedReferences(std::string_view text, std::string& out);

}  // namespace mzws::text
