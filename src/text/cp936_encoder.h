#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// UTF-8 to code page 936 through a table built once from iconv: the same bytes as
// utf8ToCp936, several times faster on long texts such as whole documents.
class Cp936Encoder {
 public:
  // The shared encoder; its table is built on first use.
  static const Cp936Encoder& instance();

  // Appends the code page 936 form of utf8 to out, characters the code page lacks (and
  // malformed sequences) as the replacement; returns how many were replaced.
  std::size_t append(std::string_view utf8, std::string& out,
                     std::string_view replacement = "?") const;

 private:
  Cp936Encoder();

  std::vector<std::uint16_t> table_;  // BMP code point -> code: < 0x100 one byte, 0 none
};

}  // namespace mzws::text
