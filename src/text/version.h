#pragma once

#include <string_view>

namespace mzws::text {

// Compares version strings as length-prefixed byte strings: byte by byte as unsigned
// values, a prefix being the older. Returns <0, 0 or >0.
int compareVersions(std::string_view a, std::string_view b);

// True when version a is older than b.
inline bool versionOlder(std::string_view a, std::string_view b) {
  return compareVersions(a, b) < 0;
}

// True when version a is newer than b.
inline bool versionNewer(std::string_view a, std::string_view b) {
  return compareVersions(a, b) > 0;
}

}  // namespace mzws::text
