#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// Lower-cases ASCII letters only; every other byte, including both bytes of a
// double-byte character (whose second byte may look like a letter), is left as it is.
std::string asciiLower(std::string_view s);

// Upper-cases ASCII letters only.
std::string asciiUpper(std::string_view s);

// Byte-substring containment, the way text is compared throughout the program.
inline bool containsBytes(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Removes leading and trailing bytes at or below the space (control characters and blanks).
std::string_view trim(std::string_view s);

}  // namespace mzws::text
