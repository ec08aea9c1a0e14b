#pragma once

#include <string_view>

namespace mzws::text {

// Whether keyword occurs in text as a byte substring (an empty keyword occurs everywhere).
bool containsKeyword(std::string_view text, std::string_view keyword);

// Whether keyword, lower-cased as lowerAsciiLetters does, occurs in text lower-cased the same
// way: ASCII letters that are characters of their own compare without case, second bytes of
// double-byte characters compare as they are. The text is not copied or changed.
bool containsKeywordIgnoringCase(std::string_view text, std::string_view loweredKeyword);

}  // namespace mzws::text
