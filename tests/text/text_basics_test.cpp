#include <gtest/gtest.h>

#include "text/bytes.h"
#include "text/cp936.h"
#include "text/title.h"
#include "text/version.h"

namespace mzws::text {
namespace {

TEST(Cp936, ConvertsBothWaysAndMarksWhatTheCodePageLacks) {
  const std::string gb = cp936("墨舟文书 abc");
  EXPECT_EQ(gb, "\xC4\xAB\xD6\xDB\xCE\xC4\xCA\xE9 abc");
  EXPECT_EQ(cp936ToUtf8(gb), "墨舟文书 abc");
  const Cp936Result r = utf8ToCp936("a😀b\xF0\x9F");  // an emoji and a cut-off sequence
  EXPECT_EQ(r.bytes, "a?b?");
  EXPECT_EQ(r.replaced, 2u);
  EXPECT_TRUE(isValidCp936(gb));
  EXPECT_FALSE(isValidCp936("\xC4"));  // lead byte without its trail
  EXPECT_FALSE(isValidCp936("\xFF\xFF"));
  EXPECT_EQ(cp936ToUtf8("a\xFF"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Version, ComparesAsLengthPrefixedByteStrings) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"5.2.7", "5.2.7", 0},   {"5.0", "5.0.5", -1},    {"5.0.5", "5.0", 1}, {"4.9.6", "5.0", -1},
      {"5.2.2.4", "5.2.2", 1}, {"5.10", "5.9", -1},  // byte order, not numeric
      {"", "1", -1},           {"5.0.7.1", "5.0.7", 1},
  };
  for (const Case& c : cases) {
    const int r = compareVersions(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(versionOlder("5.0.5", "5.0.6"));
  EXPECT_TRUE(versionNewer("5.0.6", "5.0.5"));
}

TEST(Bytes, CaseChangesTouchAsciiOnly) {
  const std::string s = "AbZ" + cp936("墨舟") + "z";
  EXPECT_EQ(asciiLower(s), "abz" + cp936("墨舟") + "z");
  EXPECT_EQ(asciiUpper(s), "ABZ" + cp936("墨舟") + "Z");
  EXPECT_EQ(asciiLower("\x81\x41"
                       "A"),
            "\x81\x41"
            "a");  // a trail byte is no letter
  EXPECT_TRUE(containsBytes(s, cp936("舟")));
  EXPECT_FALSE(containsBytes(s, "abz"));
  EXPECT_EQ(trim(" \t\r\nx y\r\n"), "x y");
}

TEST(Title, NormalisationCutsAtTheFirstSentenceEnd) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  第三章.doc  ", "第三章"},
      {"第一句。第二句", "第一句"},
      {"问题？答案", "问题"},
      {"a;b", "a"},
      {"hello! world", "hello"},
      {"line one\r\nline two", "line one"},
      {"   ", "未命名"},
      {"。开头", "未命名"},
      {std::string(100, 'x'), std::string(80, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(cp936ToUtf8(normalizeTitle(cp936(c.in))), c.out) << c.in;
  // 79 ASCII bytes then a Chinese character: byte 80 is a lead byte and is dropped.
  const std::string cut = normalizeTitle(std::string(79, 'a') + cp936("中文"));
  EXPECT_EQ(cut, std::string(79, 'a'));
  // A trail byte that equals '.' or '!' never ends a sentence: GB trail bytes are 0x40 and up,
  // but a double-byte character starting at an odd offset must still be read as a pair.
  EXPECT_EQ(cp936ToUtf8(normalizeTitle(cp936("a中文b"))), "a中文b");
  EXPECT_EQ(cp936ToUtf8(normalizeTitleForSave(cp936("  标题 "))), "标题");
  EXPECT_EQ(cp936ToUtf8(normalizeTitleForSave("")), "未命名");
}

TEST(Title, CharactersOutsideTheCodePageBecomeABoxThatEndsNoSentence) {
  struct Case {
    const char* utf8;
    const char* title;
    std::size_t replaced;
  } cases[] = {
      {"한국어 제목", "□□□ □□", 5},
      {"表情😀好", "表情□好", 1},  // one box for the two UTF-16 units of an emoji
      {"𠀀部", "□部", 1},
      {"普通", "普通", 0},
  };
  for (const Case& c : cases) {
    const Cp936Result r = titleBytes(c.utf8);
    EXPECT_EQ(r.replaced, c.replaced) << c.utf8;
    EXPECT_EQ(cp936ToUtf8(normalizeTitle(r.bytes)), c.title) << c.utf8;
    EXPECT_EQ(holdsMissingMark(normalizeTitle(r.bytes)), c.replaced > 0) << c.utf8;
  }
  // A '?' typed in the text is still a sentence end.
  EXPECT_EQ(cp936ToUtf8(normalizeTitle(titleBytes("가? 나").bytes)), "□");
  // "□" is looked for on character boundaries: here A1 F5 straddles two characters.
  EXPECT_FALSE(holdsMissingMark("\xB0\xA1\xF5\xA1"));
}

TEST(Title, FirstNonBlankLineSkipsBlankLines) {
  EXPECT_EQ(firstNonBlankLine("\r\n  \r\n\t\r\n  fourth line \r\nfifth"), "  fourth line ");
  EXPECT_EQ(firstNonBlankLine("only"), "only");
  EXPECT_EQ(firstNonBlankLine(" \n \n"), "");
}

}  // namespace
}  // namespace mzws::text
