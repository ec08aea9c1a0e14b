#include "text/bytes.h"

#include "text/keywords.h"

namespace mzws::text {

std::string asciiLower(std::string_view s) {
  std::string out(s);
  lowerAsciiLetters(out);
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  upperAsciiLetters(out);
  return out;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace mzws::text
