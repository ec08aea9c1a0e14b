#include "text/pinyin.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp936.h"
#include "text/text_count.h"

namespace mzws::text {
namespace {

char initialOf(unsigned code) {
  return GetPYIndexChar(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
}

TEST(Pinyin, EveryRowOfTheLevelOneTableHoldsAtBothEnds) {
  struct Row {
    unsigned first, last;
    char letter;
  } rows[] = {
      {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
      {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
      {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
      {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
      {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
      {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
  };
  char before = ' ';
  for (const Row& r : rows) {
    EXPECT_EQ(initialOf(r.first), r.letter) << std::hex << r.first;
    EXPECT_EQ(initialOf(r.last), r.letter) << std::hex << r.last;
    EXPECT_EQ(initialOf((r.first + r.last) / 2), r.letter) << std::hex << r.first;
    EXPECT_EQ(initialOf(r.first - 1), before) << std::hex << r.first - 1;
    before = r.letter;
  }
}

TEST(Pinyin, PunctuationSymbolsAndLevelTwoCharactersGiveASpace) {
  const unsigned spaces[] = {
      0xA1A1,                  // full-width space
      0xA3AC,                  // full-width comma
      0xA3C1,                  // full-width A
      0xB0A0,                  // just below the first level-1 character
      0xD7FA,                  // just past the last one
      0xD8A1, 0xE3C4, 0xF7FE,  // level-2 characters, ordered by radical
      0x8140, 0xFE50,          // outside GB2312 below and above the table
  };
  for (unsigned code : spaces) EXPECT_EQ(initialOf(code), ' ') << std::hex << code;
}

TEST(Pinyin, KnownCharactersGetTheirInitials) {
  struct Case {
    const char* utf8;
    char letter;
  } cases[] = {
      {"啊", 'A'}, {"中", 'Z'}, {"国", 'G'}, {"历", 'L'}, {"史", 'S'}, {"浙", 'Z'},
      {"江", 'J'}, {"哦", 'O'}, {"座", 'Z'}, {"压", 'Y'}, {"昔", 'X'},
  };
  for (const Case& c : cases) {
    const std::string gb = cp936(c.utf8);
    ASSERT_EQ(gb.size(), 2u) << c.utf8;
    EXPECT_EQ(GetPYIndexChar(static_cast<unsigned char>(gb[0]), static_cast<unsigned char>(gb[1])),
              c.letter)
        << c.utf8;
  }
  EXPECT_EQ(initialOf(0xD1A1), 'X');  // the X row just below the Y row
}

TEST(Pinyin, ConvertReplacesEachDoubleByteCharacterAndKeepsAscii) {
  struct Case {
    std::string title, initials;
  } cases[] = {
      {cp936("中国abc"), "ZGabc"},
      {cp936("第3章 Intro"), "D3Z Intro"},
      {cp936("中国，历史"), "ZG LS"},
      {"\xD8\xA1\xE3\xC4", "  "},  // level-2 characters only
      {"ab\xD6", "ab "},           // a lead byte cut off at the end
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cConvert(c.title), c.initials) << cp936ToUtf8(c.title);
}

TEST(TextCount, CountsEditorCharacters) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {cp936("中国"), 2},
      {"a\r\nb", 3},
      {cp936("中\r\n"), 2},
      {cp936("中a"), 2},
      {"\r", 1},
      {cp936("中") + "\r", 2},  // three wide bytes, half rounded down
      {cp936("墨舟文书 5.2.7"), 10},
  };
  for (const Case& c : cases) EXPECT_EQ(strsinglelen(c.text), c.length) << cp936ToUtf8(c.text);
}

}  // namespace
}  // namespace mzws::text
