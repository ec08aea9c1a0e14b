#include "text/pinyin.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mzws::text {
namespace {

struct InitialRange {
  std::uint16_t last;  // the range runs from the previous range's last + 1 to here
  char letter;
};

// Level-1 characters are in pinyin order; each row ends one letter's run.
constexpr std::uint16_t kFirstCode = 0xB0A1;
constexpr std::array<InitialRange, 23> kRanges{{
    {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'}, {0xB8C0, 'F'},
    {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'}, {0xC2E7, 'L'}, {0xC4C2, 'M'},
    {0xC5B5, 'N'}, {0xC5BD, 'O'}, {0xC6D9, 'P'}, {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'},
    {0xCDD9, 'T'}, {0xCEF3, 'W'}, {0xD1B8, 'X'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'},
}};

// One letter per code from kFirstCode on, built once so that cConvert is a table lookup.
struct InitialTable {
  std::array<char, 0xD7F9 - kFirstCode + 1> letters{};
  constexpr InitialTable() {
    std::uint32_t code = kFirstCode;
    for (const InitialRange& r : kRanges)
      for (; code <= r.last; ++code) letters[code - kFirstCode] = r.letter;
  }
};

constexpr InitialTable kTable;

}  // namespace

char GetPYIndexChar(unsigned char hi, unsigned char lo) {
  const std::uint32_t code = std::uint32_t{hi} << 8 | lo;
  if (code < kFirstCode || code > kRanges.back().last) return ' ';
  return kTable.letters[code - kFirstCode];
}

std::string cConvert(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  for (std::size_t i = 0; i < title.size(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (i + 1 < title.size()) {
      out.push_back(GetPYIndexChar(c, static_cast<unsigned char>(title[++i])));
    } else {
      out.push_back(' ');
    }
  }
  return out;
}

}  // namespace mzws::text
