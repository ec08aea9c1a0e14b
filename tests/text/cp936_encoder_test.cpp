#include "text/cp936_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/cp936.h"
#include "text/rtf_code_pages.h"

namespace mzws::test {
namespace {

using text::Cp936Encoder;

std::string encode(std::string_view utf8, std::size_t* replaced = nullptr) {
  std::string out;
  std::size_t n = Cp936Encoder::instance().append(utf8, out);
  if (replaced) *replaced = n;
  return out;
}

TEST(Cp936Encoder, AgreesWithIconvOnEveryCharacter) {
  // In slices: iconv slows down with every character it cannot convert in a long text.
  const char32_t kSlice = 64;
  for (char32_t first = 1; first <= 0x10FFFF; first += kSlice) {
    std::string slice;
    for (char32_t cp = first; cp < first + kSlice && cp <= 0x10FFFF; ++cp)
      if (cp < 0xD800 || cp > 0xDFFF) text::rtf::appendUtf8(slice, cp);
    if (slice.empty()) continue;
    std::size_t replaced = 0;
    text::Cp936Result expected = text::utf8ToCp936ViaIconv(slice);
    ASSERT_EQ(encode(slice, &replaced), expected.bytes) << std::hex << static_cast<unsigned>(first);
    ASSERT_EQ(replaced, expected.replaced) << std::hex << static_cast<unsigned>(first);
  }
}

TEST(Cp936Encoder, AgreesWithIconvOnMalformedText) {
  const unsigned char alphabet[] = {'a',  0x00, 0x80, 0xBF, 0xC0, 0xC2, 0xA0, 0xE4, 0xB8,
                                    0xAD, 0xED, 0xA0, 0xF0, 0x9F, 0x98, 0x80, 0xF8, 0xFF};
  std::mt19937 random(936);
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i)
      s += static_cast<char>(alphabet[random() % sizeof alphabet]);
    SCOPED_TRACE(::testing::PrintToString(s));
    std::size_t replaced = 0;
    text::Cp936Result expected = text::utf8ToCp936ViaIconv(s);
    ASSERT_EQ(encode(s, &replaced), expected.bytes);
    ASSERT_EQ(replaced, expected.replaced);
  }
}

TEST(Cp936Encoder, AppendsToWhatIsThere) {
  std::string out = "x";
  EXPECT_EQ(Cp936Encoder::instance().append("中€한", out), 1u);
  EXPECT_EQ(out, "x\xD6\xD0\x80?");
}

}  // namespace
}  // namespace mzws::test
