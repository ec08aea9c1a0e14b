#pragma once

#include <cstddef>
#include <string_view>

namespace mzws::text {

// Length of code page 936 text in editor characters: its byte length minus half (rounded
// down) the number of bytes that are 0x80 or above, CR or LF. A double-byte character and a
// CR LF pair so count one each.
std::size_t strsinglelen(std::string_view text);

}  // namespace mzws::text
