#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// The pinyin initial ('A' to 'Z', never 'I', 'U' or 'V') of the GB2312 character whose two
// bytes are hi and lo, or a space for punctuation, symbols and level-2 characters.
char GetPYIndexChar(unsigned char hi, unsigned char lo);

// The pinyin-initials form of a title: bytes below 0x80 copied, each double-byte character
// replaced by its initial or a space. A lead byte with nothing after it gives a space.
std::string cConvert(std::string_view title);

}  // namespace mzws::text
