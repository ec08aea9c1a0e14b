#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "store/entry_store.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SearchTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    StoreBook b(path("work"));
    b.addText("中国历史", "上海在前，北京在后。abc");                                         // 0
    const int zhejiang = b.addText("浙江概况", "只有北京");                                   // 1
    b.addText("湖泊", "ABC 北京 上海", zhejiang);                                             // 2
    b.addText("Zg notes", "nothing");                                                         // 3
    add(b, "归档", file("a.mht", text::cp936("北京 上海")), store::ContentKind::WebArchive);  // 4
    add(b, "表格", file("b.xls", text::cp936("北京 上海")),
        store::ContentKind::ExcelWorkbook);  // 5
    b.save(path("book.mws"));
  }

  static void add(StoreBook& b, const std::string& title, const fs::path& source,
                  store::ContentKind kind) {
    const int p = b.book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(b.book, p, store::EntryStore::prepareFile(source, kind));
  }
};

TEST_F(SearchTest, PrintsPositionsAndTitlesInCatalogOrder) {
  struct Case {
    std::vector<std::string> options;
    std::string keywords, out;
    int code;
    std::string err;
  } cases[] = {
      {{}, "zg", "0\t中国历史\n3\tZg notes\n", 0, ""},
      {{}, "ZG", "0\t中国历史\n3\tZg notes\n", 0, ""},
      {{}, " hb ", "2\t湖泊\n", 0, ""},  // trimmed; 泊 is read bo
      {{"--no-pinyin"}, "zg", "3\tZg notes\n", 0, ""},
      {{"--no-pinyin"}, "hb", "", 1, "找不到记录"},
      {{}, "历史", "0\t中国历史\n", 0, ""},
      {{}, "不存在", "", 1, "找不到记录"},
      {{"--"}, "-3", "", 1, "找不到记录"},  // a keyword that looks like an option
      // Keywords in any order, letters in either case; the Excel entry is never searched.
      {{"--full"}, "北京+上海", "0\t中国历史\n2\t湖泊\n", 0, "needs a web view"},
      {{"--full"}, "abc", "0\t中国历史\n2\t湖泊\n", 0, ""},
      {{"--full"}, "北京", "0\t中国历史\n1\t浙江概况\n2\t湖泊\n", 0, ""},
      {{"--full"}, "北京+", "", 1, "没有找到记录!"},
      {{"--full", "--no-pinyin"}, "zg", "", 1, "没有找到记录!"},
      {{}, "  ", "", 2, "查找的关键词不能为空!"},
      {{"--full"}, " ", "", 2, "查找的关键词不能为空!"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"search", path("book.mws")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.keywords);
    const RunResult r = mws(args);
    EXPECT_EQ(r.code, c.code) << c.keywords << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.keywords;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << c.keywords;
  }
}

TEST_F(SearchTest, NamesTheWebArchivesItCouldNotSearch) {
  const RunResult r = mws({"search", path("book.mws"), "--full", "上海"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "0\t中国历史\n2\t湖泊\n");
  EXPECT_EQ(r.err,
            "mws: entry 4 (归档) not searched: a web archive without a text copy needs a web "
            "view\n");
  // Title search reads no text and so skips nothing.
  EXPECT_EQ(mws({"search", path("book.mws"), "归档"}).err, "");
}

class PageSearchTest : public CliTest {};

TEST_F(PageSearchTest, PagesMadeByNewAreFoundByTheTextTheyShow) {
  const auto gb = file("西湖.htm", text::cp936("<html><head><meta http-equiv=\"Content-Type\" "
                                               "content=\"text/html; charset=gb2312\"><title>标题"
                                               "</title><script>var s = '脚本';</script></head>"
                                               "<body><p>杭州&nbsp;西湖</p><p>A&amp;B</p>"
                                               "<!-- 注释 --></body></html>"));
  const auto utf8 = file("unicode.html", "<meta charset=\"utf-8\"><body>统一码<b>网页</b></body>");
  ASSERT_EQ(mws({"new", path("book.mws"), gb, utf8}).code, 0);
  struct Case {
    const char* keywords;
    const char* out;
  } cases[] = {
      {"西湖", "0\t西湖\n"},
      {"杭州 西湖", "0\t西湖\n"},
      {"a&b", "0\t西湖\n"},
      {"统一码网页", "1\tunicode\n"},
      // What the page does not show is not its text.
      {"脚本", ""},
      {"标题", ""},
      {"注释", ""},
  };
  for (const Case& c : cases) {
    const RunResult r = mws({"search", path("book.mws"), "--full", c.keywords});
    EXPECT_EQ(r.out, c.out) << c.keywords;
    EXPECT_EQ(r.code, *c.out ? 0 : 1) << c.keywords << "\n" << r.err;
  }
}

TEST_F(SearchTest, TheBinaryPrintsTheSystemsMessageWhenNothingIsFound) {
  const RunResult r = mwsBinary({"search", path("book.mws"), "--full", "北京+火星"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, ::testing::EndsWith("needs a web view\n没有找到记录!\n"));
}

}  // namespace
}  // namespace mzws::test

namespace mzws::test {
namespace {

class TitleOutputTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    StoreBook b(path("work"));
    b.addText(kTitle, "北京");
    const int p = b.book.catalog.append(text::cp936(kArchive), store::CatalogEntry::fresh());
    store::EntryStore::commit(
        b.book, p,
        store::EntryStore::prepareFile(file("a.mht", "北京"), store::ContentKind::WebArchive));
    b.save(path("book.mws"));
  }
  // Titles that would move the cursor, colour the text and set the window title.
  static constexpr const char* kTitle = "红\x1b[31m字\x07\x7f\x01!";
  static constexpr const char* kArchive = "档\x1b]0;x\x1b\\";
};

// Control bytes other than the line breaks and TABs the tool itself writes.
bool hasControls(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
  });
}

TEST_F(TitleOutputTest, ControlCharactersAreEscapedOnATerminalAndKeptInPipesAndFiles) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> outTitles, errTitles;
  };
  const std::string book = path("book.mws").string();
  const std::vector<Case> cases = {
      {{"list", book}, {kTitle, kArchive}, {}},
      {{"search", book, "红"}, {kTitle}, {}},
      {{"search", book, "--full", "北京"}, {kTitle}, {kArchive}},
  };
  const std::map<std::string, std::string> escaped = {{kTitle, "红\\x1b[31m字\\x07\\x7f\\x01!"},
                                                      {kArchive, "档\\x1b]0;x\\x1b\\"}};
  for (const Case& c : cases) {
    const std::string shown = c.args[0] + " " + c.args.back();
    for (const RunResult& r : {mws(c.args), mwsBinary(c.args)}) {
      EXPECT_EQ(r.code, 0) << shown << ": " << r.err;
      for (const std::string& t : c.outTitles) EXPECT_THAT(r.out, HasSubstr(t + "\n")) << shown;
      for (const std::string& t : c.errTitles)
        EXPECT_THAT(r.err, HasSubstr("(" + t + ")")) << shown;
    }
    const RunResult terminal = mwsOnTerminal(c.args);
    EXPECT_EQ(terminal.code, 0) << shown << ": " << terminal.err;
    EXPECT_FALSE(hasControls(terminal.out)) << shown << ": " << terminal.out;
    EXPECT_FALSE(hasControls(terminal.err)) << shown << ": " << terminal.err;
    for (const std::string& t : c.outTitles)
      EXPECT_THAT(terminal.out, HasSubstr(escaped.at(t) + "\n")) << shown;
    for (const std::string& t : c.errTitles)
      EXPECT_THAT(terminal.err, HasSubstr("(" + escaped.at(t) + ")")) << shown;
  }
}

}  // namespace
}  // namespace mzws::test
