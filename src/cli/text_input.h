#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mzws::cli {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool isAscii(std::string_view bytes);

// Text from outside (a file's bytes, a password line) as code page 936: UTF-8 that is not pure
// ASCII is converted (a byte-order mark dropped), anything else is taken as code page 936.
struct InputText {
  std::string cp936;
  std::size_t replaced = 0;  // characters code page 936 lacks, written as '?'
};
InputText inputTextToCp936(std::string_view bytes);
// The same text as UTF-8: UTF-8 as it is (a byte-order mark dropped), anything else read as
// code page 936.
std::string inputTextToUtf8(std::string_view bytes);

}  // namespace mzws::cli
