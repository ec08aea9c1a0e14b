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
    const FullTextQuery q(cp936(c.keywords));
    const std::string text = cp936(c.text);
    EXPECT_EQ(q.matches(text), c.found) << c.keywords << " in " << c.text;
    std::string owned = text;
    EXPECT_EQ(q.matchesInPlace(owned), c.found) << c.keywords << " in " << c.text;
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
    const FullTextQuery q(cp936(c.keywords), KeywordCase::Exact);
    std::string text = cp936(c.text);
    EXPECT_EQ(q.matches(text), c.found) << c.keywords << " in " << c.text;
    EXPECT_EQ(q.matchesInPlace(text), c.found) << c.keywords << " in " << c.text;
    EXPECT_EQ(text, cp936(c.text));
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
  EXPECT_FALSE(FullTextQuery("\x81\x61").matches("\x81\x41"));
  EXPECT_FALSE(FullTextQuery("a").matches("\x81\x41"));
  EXPECT_TRUE(FullTextQuery("\x81\x41").matches("x\x81\x41"));
  const FullTextQuery q("AbC+\x81\x41");
  EXPECT_EQ(q.keywords(), (Words{"abc", "\x81\x41"}));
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
