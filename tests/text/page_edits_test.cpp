#include "text/page_edits.h"

#include <gtest/gtest.h>

#include <string>

namespace mzws::text {
namespace {

// A page as its author wrote it, the engine's text of it, that text edited, and what the page
// file must hold afterwards.
struct Case {
  const char* why;
  std::string original, before, after, expected;
};

TEST(CarryEdits, OnlyTheEditedPlacesTakeTheEnginesText) {
  const std::string crlf =
      "<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>\r\n"
      "<p>one two three four</p>\r\n<p>five six seven eight</p>\r\n</body>\r\n</html>\r\n";
  const std::string crlfEngine =
      "<html><head>\n<title>T</title>\n</head>\n<body>\n"
      "<p>one two three four</p>\n<p>five six seven eight</p>\n\n</body></html>";
  auto edit = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const std::string upper = "<P ALIGN=center>Hello world, this is text</P>\r\n<P>Second line</P>";
  const std::string upperEngine =
      "<p align=\"center\">Hello world, this is text</p>\n<p>Second line</p>";
  const std::string comment =
      "<!-- made by hand -->\r\n<html><body>text here and more</body></html>";
  const std::string commentEngine = "<html><head></head><body>text here and more</body></html>";
  const Case cases[] = {
      {"no edit leaves the file as it was", crlf, crlfEngine, crlfEngine, crlf},
      {"a word changed keeps every CR LF", crlf, crlfEngine, edit(crlfEngine, "two", "2"),
       edit(crlf, "two", "2")},
      {"two edits far apart keep what lies between", crlf, crlfEngine,
       edit(edit(crlfEngine, "one", "1"), "eight", "8"),
       edit(edit(crlf, "one", "1"), "eight", "8")},
      {"a paragraph deleted", crlf, crlfEngine,
       edit(crlfEngine, "<p>five six seven eight</p>\n", ""),
       edit(crlf, "<p>five six seven eight</p>\r\n", "")},
      {"text typed at a line's start", crlf, crlfEngine, edit(crlfEngine, "<p>five", "<p>0 five"),
       edit(crlf, "<p>five", "<p>0 five")},
      {"tags the engine rewrites stay as written", upper, upperEngine,
       edit(upperEngine, "world", "there"), edit(upper, "world", "there")},
      {"an edited tag takes the engine's form, the rest stays", upper, upperEngine,
       edit(upperEngine, "center", "left"),
       "<p align=\"left\">Hello world, this is text</P>\r\n<P>Second line</P>"},
      {"what the engine drops before the page stays", comment, commentEngine,
       edit(commentEngine, "here", "HERE"), edit(comment, "here", "HERE")},
      {"text added at the end of the body", crlf, crlfEngine,
       edit(crlfEngine, "eight</p>\n", "eight</p>\n<p>nine</p>\n"),
       edit(crlf, "eight</p>\r\n", "eight</p>\r\n<p>nine</p>\n")},
      // "啊" is B0 A1 and "阿" B0 A2 in code page 936: the edit starts inside a character.
      {"a double-byte character whose second byte changed", "<p>\xB0\xA1\xB0\xA1 words</p>\r\n",
       "<p>\xB0\xA1\xB0\xA1 words</p>\n", "<p>\xB0\xA1\xB0\xA2 words</p>\n",
       "<p>\xB0\xA1\xB0\xA2 words</p>\r\n"},
      {"an original that shares nothing gives the engine's text", "xyz", "abc", "abd", "abd"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> merged = carryEdits(c.original, c.before, c.after);
    ASSERT_TRUE(merged.has_value()) << c.why;
    EXPECT_EQ(*merged, c.expected) << c.why;
  }
}

TEST(CarryEdits, ALongPageWithEveryLineEndRewritten) {
  // Every line differs in its end, and the lines look much alike.
  std::string original, before;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "<tr><td>" + std::to_string(i) + "</td></tr>";
    original += line + "\r\n";
    before += line + "\n";
  }
  std::string after = before;
  after.replace(after.find("<td>12345<"), 9, "<td>edited");
  std::string expected = original;
  expected.replace(expected.find("<td>12345<"), 9, "<td>edited");
  EXPECT_EQ(carryEdits(original, before, after), expected);
}

}  // namespace
}  // namespace mzws::text
