#include "text/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp936.h"

namespace mzws::text {
namespace {

using Words = std::vector<std::string>;

TEST(Keywords, SplitAtPlusIntoAtMostTen) {
  struct Case {
    std::string text;
    Words words;
  } cases[] = {
      {"北京", {"北京"}},
      {"北京+上海", {"北京", "上海"}},
      {"北京+", {"北京", ""}},
      {"+a", {"", "a"}},
      {"a++b", {"a", "", "b"}},
      {" a + b ", {" a ", " b "}},  // never trimmed
      {"", {""}},
      {"1+2+3+4+5+6+7+8+9+10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"1+2+3+4+5+6+7+8+9+10+11", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10+11"}},
      {"1+2+3+4+5+6+7+8+9+", {"1", "2", "3", "4", "5", "6", "7", "8", "9", ""}},
      {"1+2+3+4+5+6+7+8+9++", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "+"}},
  };
  for (const Case& c : cases) {
    Words expected;
    for (const std::string& w : c.words) expected.push_back(cp936(w));
    EXPECT_EQ(splitKeywords(cp936(c.text)), expected) << c.text;
  }
}

TEST(Keywords, FullTextNeedsEveryKeywordInAnyOrderIgnoringAsciiCase) {
  struct Case {
    std::string keywords, text;
    bool found;
  } cases[] = {
      {"北京+上海", "上海在北京的南边", true},
      {"北京+上海", "只有北京", false},
      {"北京+", "北京", false},  // an empty keyword occurs nowhere
      {"+北京", "北京", false},
      {"北京++上海", "北京上海", false},
      {"ABC", "xx abc xx", true},
      {"abc", "XX ABC XX", true},
      {"aBc+北京", "北京ABC", true},
      {"aba+bab", "abab", true},  // occurrences may overlap
      {"京京+京", "北京京", true},
      {"a b", "a  b", false},
      {"1+2+3+4+5+6+7+8+9+10+11", "1 2 3 4 5 6 7 8 9 10+11", true},
      {"1+2+3+4+5+6+7+8+9+10+11", "1 2 3 4 5 6 7 8 9 10 11", false},
      {"中", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullTextQuery(cp936(c.keywords)).matches(cp936(c.text)), c.found)
        << c.keywords << " in " << c.text;
  }
}

TEST(Keywords, ExactCaseComparesBytesAsTheyAre) {
  struct Case {
    std::string keywords, text;
    bool found;
  } cases[] = {
      {"ABC", "xABCx", true},
      {"ABC", "xabcx", false},
      {"abc+北京", "北京abc", true},
      {"abc+", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullTextQuery(cp936(c.keywords), KeywordCase::Exact).matches(cp936(c.text)), c.found)
        << c.keywords << " in " << c.text;
  }
}

TEST(Keywords, CaseChangesLeaveSecondBytesOfCharactersAlone) {
  // 0x81 0x41 and 0x81 0x61 are two different characters; neither may become the other.
  std::string text =
      "A\x81\x41"
      "b";
  lowerAsciiLetters(text);
  EXPECT_EQ(text,
            "a\x81\x41"
            "b");
  upperAsciiLetters(text);
  EXPECT_EQ(text,
            "A\x81\x41"
            "B");
  struct Case {
    std::string keyword, text;
    bool found;
  } cases[] = {
      {"\x81\x61", "\x81\x41", false},
      {"\x81\x41", "\x81\x61", false},
      {"a", "\x81\x41", false},
      {"a",
       "\x81\x41"
       "A",
       true},
      {"\x81\x41", "x\x81\x41", true},
      {"\x81\x41"
       "B",
       "\x81\x41"
       "b",
       true},
      {"\x81\x41"
       "b",
       "\xD6\x81\x41"
       "b",
       false},  // there 0x41 starts a character of its own
      {"ab",
       "\xD6\x81"
       "AB",
       true},
      {"ab",
       "\xD6\xD6\x81"
       "AB",
       false},  // "\x81A" is one character
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullTextQuery(c.keyword).matches(c.text), c.found) << c.keyword << " in " << c.text;
  const FullTextQuery q("AbC+\x81\x41");
  EXPECT_EQ(q.keywords(), (Words{"abc", "\x81\x41"}));
}

TEST(Keywords, CaseChangesFollowCharactersAcrossLongRuns) {
  const std::string zhong = "\xD6\xD0";  // 中
  struct Case {
    std::string in, lower;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq"},
      {zhong + zhong + zhong + "ABCDEFGH", zhong + zhong + zhong + "abcdefgh"},
      {"ABCDEFG\x81"
       "ABCDEFGH",
       "abcdefg\x81"
       "Abcdefgh"},  // a character across eight bytes
      {zhong + zhong + zhong +
           "\xD6"
           "A" +
           zhong + "BC",
       zhong + zhong + zhong +
           "\xD6"
           "A" +
           zhong + "bc"},
      {"\xD6"
       "ABCDEFGHI",
       "\xD6"
       "Abcdefghi"},
      {zhong +
           "\xFF"
           "Q" +
           zhong + zhong + zhong + zhong + "Z",
       zhong +
           "\xFF"
           "Q" +
           zhong + zhong + zhong + zhong + "z"},
      {"@[`{AZaz", "@[`{azaz"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    lowerAsciiLetters(s);
    EXPECT_EQ(s, c.lower) << c.in;
  }
  std::string s = "@[`{AZaz" + zhong + "abcdefghijk";
  upperAsciiLetters(s);
  EXPECT_EQ(s, "@[`{AZAZ" + zhong + "ABCDEFGHIJK");
}

TEST(Keywords, FindsLongAndRepetitiveKeywords) {
  const std::string many(5000, 'a');
  EXPECT_TRUE(FullTextQuery(std::string(100, 'a')).matches(many));
  EXPECT_FALSE(FullTextQuery(std::string(100, 'a') + "b").matches(many));
  EXPECT_TRUE(FullTextQuery("aab").matches(many + "b"));
  EXPECT_TRUE(FullTextQuery(cp936("中a")).matches(cp936("国中中a")));
  EXPECT_TRUE(FullTextQuery(std::string(70, 'A')).matches(many));
  EXPECT_FALSE(FullTextQuery(std::string(70, 'A')).matches(many.substr(0, 69)));
  // Matches in the sixteen-byte blocks and in the bytes after the last whole block.
  const std::string chinese = cp936("中国人民大学的图书馆里有很多书和杂志");
  for (std::size_t at = 0; at <= chinese.size(); at += 2) {
    const std::string text = chinese.substr(0, at) + "LiNuX" + chinese.substr(at);
    EXPECT_TRUE(FullTextQuery("linux").matches(text)) << at;
    EXPECT_TRUE(FullTextQuery("iNUx").matches(text)) << at;
    EXPECT_FALSE(FullTextQuery("linuxx").matches(text)) << at;
    EXPECT_EQ(FullTextQuery(cp936("民大")).matches(text), at != 8) << at;
  }
  EXPECT_FALSE(FullTextQuery(cp936("中ab")).matches(cp936("中a")));
}

TEST(TitleMatch, ContainsTheKeywordAsTextOrAsPinyinInitials) {
  struct Case {
    std::string title, box;
    bool pinyin, found;
  } cases[] = {
      {"中国", "zg", true, true},       {"中国", "ZG", true, true},
      {"中国", "zg", false, false},     {"中国", "ZG", false, false},
      {"中国历史", " ZG ", true, true}, {"浙江概况", "ZJ", true, true},
      {"浙江概况", "ZG", true, false},  // its initials are ZJGK
      {"abc zg", "ZG", false, true},    {"ABC ZG", "zg", false, true},
      {"中国", "中", false, true},      {"中国", "国", true, true},
      {"第3章", "D3Z", true, true},     {"第3章", "d3", true, true},
      {"中国", "ZGL", true, false},     {"选择", "X", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(titleMatches(cp936(c.title), titleKeyword(cp936(c.box)), c.pinyin), c.found)
        << c.title << " / " << c.box << (c.pinyin ? " with pinyin" : "");
}

TEST(TitleMatch, KeywordIsTrimmedAndUpperCased) {
  EXPECT_EQ(titleKeyword(cp936("  zg中 \r\n")), "ZG" + cp936("中"));
  EXPECT_EQ(titleKeyword(" \t "), "");  // the caller refuses a blank keyword
  // Level-2 characters have spaces as initials, which a raw keyword of spaces finds.
  EXPECT_TRUE(titleMatches("\xD8\xA1\xD8\xA2", "  ", true));
  EXPECT_FALSE(titleMatches("\xD8\xA1\xD8\xA2", "  ", false));
  EXPECT_TRUE(titleMatches(std::string("\xD1\xA1"), "X", true));
}

TEST(IndexMatch, TakesTheFirstTitleWithTheLongestMatchingPrefix) {
  struct Case {
    std::vector<std::string> titles;
    std::string typed;
    bool pinyin;
    int selected;
  } cases[] = {
      {{"zebra", "中华", "zhou"}, "zhong", true, 2},  // zho
      {{"zebra", "中华", "zoo"}, "zhong", true, 1},   // zh by initials
      {{"zebra", "中华", "zoo"}, "zhong", false, 0},  // z
      {{"中华", "zhu"}, "ZH", true, 0},               // equal prefixes: the first wins
      {{"abc", "def"}, "xyz", true, -1},
      {{"abc"}, "  ", true, -1},
      {{}, "a", true, -1},
      {{"中国历史", "中国"}, "中国", false, 0},
      {{"Apple", "apricot"}, " APR ", false, 1},
      {{"第一章", "第二章"}, "dE", true, 1},
      {{"ab"}, "abc", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> titles;
    for (const std::string& t : c.titles) titles.push_back(cp936(t));
    EXPECT_EQ(indexMatch(titles, cp936(c.typed), c.pinyin), c.selected) << c.typed;
  }
}

}  // namespace
}  // namespace mzws::text
