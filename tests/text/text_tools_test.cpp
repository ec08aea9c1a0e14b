#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp936.h"
#include "text/number_sum.h"
#include "text/text_cleanup.h"

namespace mzws::text {
namespace {

TEST(Cleanup, HeadingThenBodyPhases) {
  struct Case {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"two Chinese lines join", "标题\r\n第一行\r\n第二行", "标题\r\n第一行第二行"},
      {"breaks after a full stop shrink to one", "标题\r\n句子。\r\n\r\n下一行",
       "标题\r\n句子。\r\n下一行"},
      {"breaks after ASCII shrink to one", "标题\r\nabc\r\n\r\ndef", "标题\r\nabc\r\ndef"},
      {"a space between Chinese characters goes", "标题\r\n中 文", "标题\r\n中文"},
      {"a full-width space too", "标题\r\n中　文", "标题\r\n中文"},
      {"two spaces between letters shrink to one", "标题\r\na  b", "标题\r\na b"},
      {"sentence ends keep the break", "标题\r\n问？\r\n答；\r\n是：\r\n好!\r\n完",
       "标题\r\n问？\r\n答；\r\n是：\r\n好!\r\n完"},
      {"a comma does not", "标题\r\n一，\r\n二", "标题\r\n一，二"},
      {"a leading run of spaces keeps its first", "  x", " x"},
      {"no Chinese: only breaks and spaces after a break or space go", "ab \r\ncd", "ab cd"},
      {"no Chinese: a break after a letter stays", "a\r\n\r\nb", "a\r\nb"},
      {"breaks before the heading", "\r\n\r\n标题\r\n正文", "\r\n标题\r\n正文"},
      {"the heading's break stays after spaces", "标题  \r\n正文", "标题\r\n正文"},
      {"the heading's line ends at its first break only", "标题\r\n\r\n正文", "标题\r\n正文"},
      {"a line of letters before the heading", "abc\r\n标题\r\n正\r\n文", "abc\r\n标题\r\n正文"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cp936ToUtf8(datazl(cp936(c.in))), c.out) << c.why;
}

TEST(NumberSum, TokensAndTheirSum) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
    double sum;
  } cases[] = {
      {"3-2", {"3", "2"}, 5},  // the minus after a number ends it and is lost
      {".5", {"5"}, 5},        // a point before any digit is dropped
      {"+.5", {"+.5"}, 0.5},
      {"1,234.5", {"1", "234.5"}, 235.5},
      {"--5", {"5"}, 5},
      {"", {}, 0},
      {cp936("１２３"), {}, 0},  // full-width digits count for nothing
      {"12.", {"12."}, 12},
      {"-.", {"-."}, 0},
      {"1.2.3", {"1.2", "3"}, 4.2},
      {"a-3b+4", {"-3", "+4"}, 1},
      {"+ - 7", {"7"}, 7},
      {std::string("5\0"
                   "7",
                   3),
       {"5"},
       5},  // the scan stops at NUL
      {cp936("合计：100元，50元"), {"100", "50"}, 150},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberTokens(c.text), c.tokens) << c.text;
    EXPECT_DOUBLE_EQ(numberSum(c.text), c.sum) << c.text;
  }
}

TEST(NumberSum, ScansOnlyTheFirstHundredThousandBytes) {
  std::string text(kNumberSumScanLimit - 1, 'x');
  text += "12";
  EXPECT_EQ(numberTokens(text), std::vector<std::string>{"1"});
  std::string digits(400, '9');
  EXPECT_EQ(formatNumberSum(numberSum(digits)), "INF");
}

TEST(NumberSum, FormatsInGeneralFormWithFifteenDigits) {
  struct Case {
    double value;
    const char* shown;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {5, "5"},
      {235.5, "235.5"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.00001, "0.00001"},
      {2e-7, "2E-7"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatNumberSum(c.value), c.shown) << c.shown;
}

}  // namespace
}  // namespace mzws::text
