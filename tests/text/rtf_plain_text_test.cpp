#include "text/rtf_plain_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "text/cp936.h"
#include "text/plain_rtf.h"
#include "text/rtf_reader.h"

namespace mzws::test {
namespace {

using text::rtf::PlainTextSink;
using text::rtf::rtfToPlainText;

struct PlainCase {
  const char* rtf;
  const char* utf8;  // expected text, written in UTF-8 and compared as code page 936
};

TEST(RtfPlainText, GivesTheControlsText) {
  const PlainCase cases[] = {
      {"{\\rtf1 a\\par b}", "a\r\nb"},
      {"{\\rtf1 a\\par}", "a"},  // the last \par closes the last paragraph
      {"{\\rtf1 a\\par\r\n}\r\n", "a"},
      {"{\\rtf1 a\\par\\par}", "a\r\n"},
      {"{\\rtf1 a\\par\\par b}", "a\r\n\r\nb"},
      {"{\\rtf1 \\par}", ""},
      {"{\\rtf1 }", ""},
      {"{\\rtf1 a\\line b}", "a\r\nb"},
      {"{\\rtf1 a\\tab b}", "a\tb"},
      {"{\\rtf1 a\\page b}", "a\r\nb"},
      {"{\\rtf1 a{\\pict\\pngblip 0011}b\\par}", "ab"},
      {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
       "\\uc1\\pard\\f0\\fs18\\'d6\\'d0\\'ce\\'c4 \\u8364? abc\\par\r\n}",
       "中文 € abc"},
      {"{\\rtf1 \\u54620?\\u44397? !}", "?? !"},
      {"{\\rtf1 \\u55357?\\u56832?}", "?"},
      {"{\\rtf1 a\\~b\\-c\\_d\\emspace e}", "a bc-d e"},
      {"{\\rtf1 \\ldblquote\\emdash\\rdblquote}", "“—”"},
      // tables: TAB between cells, CR LF after each row, even the last (a paragraph follows a
      // table), and before a table that opens the document (an empty line precedes it)
      {"{\\rtf1 x\\par\\trowd\\cellx1\\cellx2\\intbl a\\cell b\\cell\\row"
       "\\trowd\\cellx1\\cellx2\\intbl c\\cell\\cell\\row\\pard after\\par}",
       "x\r\na\tb\r\nc\t\r\nafter"},
      {"{\\rtf1 x\\par\\intbl a\\cell b\\cell\\row}", "x\r\na\tb\r\n"},
      {"{\\rtf1 x\\par\\intbl a\\cell\\row\\pard\\par}", "x\r\na\r\n"},
      {"{\\rtf1 \\intbl a\\cell b\\cell\\row}", "\r\na\tb\r\n"},
      {"{\\rtf1 \\intbl a\\par b\\cell c\\cell\\row}", "\r\na\r\nb\tc\r\n"},
      // an empty cell merged into its left neighbour is part of it; one merged from above
      // stays an empty cell
      {"{\\rtf1 x\\par\\trowd\\clmgf\\cellx1\\clmrg\\cellx2\\cellx3"
       "\\intbl a\\cell\\cell b\\cell\\row\\pard y\\par}",
       "x\r\na\tb\r\ny"},
      {"{\\rtf1 x\\par\\trowd\\clvmgf\\cellx1\\cellx2\\intbl a\\cell b\\cell\\row"
       "\\trowd\\clvmrg\\cellx1\\cellx2\\intbl\\cell c\\cell\\row\\pard y\\par}",
       "x\r\na\tb\r\n\tc\r\ny"},
      {"{\\rtf1 x\\par\\trowd\\clmgf\\cellx1\\clmrg\\cellx2\\intbl a\\cell kept\\cell\\row}",
       "x\r\na\tkept\r\n"},
      // cells that no row ends stay in their paragraph
      {"{\\rtf1 x\\par\\intbl a\\cell b\\cell}", "x\r\na\tb\t"},
      {"{\\rtf1 x\\par\\intbl a\\cell\\pard b\\par c}", "x\r\na\tb\r\nc"},
      {"{\\rtf1 x\\par\\intbl a\\cell b\\par\\row}", "x\r\na\tb\r\n"},
      {"{\\rtf1 x\\par\\intbl a\\nestcell b\\nestcell\\nestrow c\\cell\\row}",
       "x\r\na\tb\t\r\nc\r\n"},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(rtfToPlainText(c.rtf), text::utf8ToCp936(c.utf8).bytes);
  }
}

TEST(RtfPlainText, CountsCharactersOutsideTheCodePage) {
  PlainTextSink sink;
  text::rtf::read("{\\rtf1 \\u54620?\\u44397? \\u20013?}", sink);
  EXPECT_EQ(sink.text(), text::utf8ToCp936("?? 中").bytes);
  EXPECT_EQ(sink.replacedCount(), 2u);
}

TEST(PlainRtf, KeepsEveryCharacterForAnyReaderAndThePlainTextWhatTheCodePageHas) {
  struct Case {
    const char* utf8;
    const char* plain;  // what the plain-text copy keeps, UTF-8
    const char* words;  // how the characters outside the code page are written
  };
  const Case cases[] = {
      {"한국어", "???", "\\u-10916?\\u-21139?\\u-14924?"},
      {"表情😀!", "表情?!", "\\u-10179?\\u-8704?"},  // a surrogate pair: two signed words
      {"𠀀字", "?字", "\\u-10176?\\u-9216?"},       // U+20000, beyond the code page
      {"中文 {a\\b}\ttab\r\n二行", "中文 {a\\b}\ttab\r\n二行", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string rtf = text::rtf::plainTextToRtf(c.utf8);
    EXPECT_NE(rtf.find(c.words), std::string::npos) << rtf;
    PlainTextSink sink(true);
    text::rtf::read(rtf, sink);
    EXPECT_EQ(sink.utf8Text(), c.utf8);
    EXPECT_EQ(sink.text(), text::utf8ToCp936(c.plain).bytes);
  }
  // Text in the code page is written byte by byte, as the control writes it.
  EXPECT_NE(text::rtf::plainTextToRtf("中").find("\\'d6\\'d0"), std::string::npos);
}

// The fixtures and what LibreOffice extracts from them, as stored next to them.
const char* const kFixtures[] = {"lo_formatting",    "lo_table", "lo_table_merged", "lo_picture",
                                 "richedit_chinese", "lo_plain", "word_style"};

std::filesystem::path fixtureDir() { return std::filesystem::path(MZWS_TEST_DATA) / "rtf"; }

// LibreOffice writes UTF-8 with a byte-order mark, LF after every paragraph and each table
// cell on a line of its own; ours is code page 936 with CR LF between paragraphs and TAB
// between cells. Both are brought to UTF-8 with LF for every break, trailing breaks dropped,
// and LibreOffice's characters outside code page 936 become '?' as ours do.
std::string normalized(std::string utf8) {
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
  utf8 = text::cp936ToUtf8(text::utf8ToCp936(utf8).bytes);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i] == '\t' ? '\n' : utf8[i];
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string oursAsUtf8(const std::string& name) {
  std::string rtf = readFile(fixtureDir() / (name + ".rtf"));
  EXPECT_FALSE(rtf.empty()) << name;
  std::string cp936 = rtfToPlainText(rtf);
  EXPECT_TRUE(text::isValidCp936(cp936)) << name;
  return text::cp936ToUtf8(cp936);
}

TEST(RtfPlainText, FixturesMatchLibreOfficesText) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    std::string expected = readFile(fixtureDir() / (std::string(name) + ".lo.txt"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(normalized(oursAsUtf8(name)), normalized(expected));
  }
}

TEST(RtfPlainText, FixturesMatchLibreOfficeNow) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
  TempDir dir;
  std::string command = "cd '" + fixtureDir().string() +
                        "' && soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                        dir.path().string() + "'";
  for (const char* name : kFixtures) command += std::string(" ") + name + ".rtf";
  command += " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    std::string extracted = readFile(dir / (std::string(name) + ".txt"));
    ASSERT_FALSE(extracted.empty());
    EXPECT_EQ(normalized(oursAsUtf8(name)), normalized(extracted));
  }
}

}  // namespace
}  // namespace mzws::test
