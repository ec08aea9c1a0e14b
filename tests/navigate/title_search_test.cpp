// The search tab over a small book: title and full-text search, scopes, choosing a result.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/rich_text_edit.h"
#include "search_fixture.h"

namespace mzws::test {
namespace {

using navigate::TitleSearch;
using store::SearchScope;
using Titles = std::vector<std::string>;

// 0 中国历史; 1 战国策 (2 杭州 3 宁波); 4 zg notes; 5 北京; 6 灞桥 (level 2)
struct TitleSearchTest : SearchFixture {
  void SetUp() override {
    addText("中国历史", "上海在前，北京在后");
    const int zg = addText("战国策", "北京");
    addText("杭州", "西湖 abc", zg);
    addText("宁波", "港口", zg);
    addText("zg notes", "ABC 上海");
    addText("北京", "北京+上海");
    addText("灞桥", "桥");
  }
};

TEST_F(TitleSearchTest, TitleModeMatchesTextAndPinyinInitials) {
  struct Case {
    QString keyword;
    bool pinyin;
    Titles titles;
  } cases[] = {
      {"zg", true, {"中国历史", "战国策", "zg notes"}},
      {" ZG ", true, {"中国历史", "战国策", "zg notes"}},
      {"zg", false, {"zg notes"}},
      {"北京", true, {"北京"}},
      {"ZGC", true, {"战国策"}},
      {"q", true, {"灞桥"}},  // 灞 is a level-2 character: a space
      {"q", false, {}},
  };
  for (const Case& c : cases) {
    search.setPinyin(c.pinyin);
    find(c.keyword);
    EXPECT_EQ(found(), c.titles) << c.keyword.toStdString();
    EXPECT_EQ(search.positions().size(), c.titles.size());
  }
  // No match: the message and an empty list; a blank keyword is refused and changes nothing.
  prompter.clear();
  find("nothing");
  EXPECT_EQ(prompter.messages(), QStringList{"找不到记录"});
  EXPECT_TRUE(search.titles().isEmpty());
  search.setPinyin(true);
  find("zg");
  find("  ");
  EXPECT_EQ(prompter.messages().back(), "查找的关键词不能为空!");
  EXPECT_EQ(search.titles().size(), 3);
  EXPECT_EQ(prompter.asked().back().caption, "提示");
}

TEST_F(TitleSearchTest, ScopesBoundTheScanAndResultsKeepScanOrder) {
  search.setPinyin(true);
  search.setAdvanced(true);
  struct Case {
    SearchScope scope;
    int selected;
    QString keyword;
    Titles titles;
  } cases[] = {
      // The last child of a non-last top-level entry: the scan stops at its branch's end.
      {SearchScope::Branch, 3, "n", {"宁波"}},
      {SearchScope::Branch, 1, "z", {"战国策", "杭州"}},
      {SearchScope::After, 3, "n", {"宁波", "zg notes"}},
      {SearchScope::Before, 3, "n", {"宁波"}},
      {SearchScope::Before, 4, "z", {"中国历史", "战国策", "杭州", "zg notes"}},
  };
  for (const Case& c : cases) {
    search.setScope(c.scope);
    selected = c.selected;
    find(c.keyword);
    EXPECT_EQ(found(), c.titles) << c.keyword.toStdString() << " from " << c.selected;
  }
  // Within the results: the previous positions, in their order.
  search.setScope(SearchScope::After);
  selected = 0;
  find("z");
  EXPECT_EQ(found(), (Titles{"中国历史", "战国策", "杭州", "zg notes"}));
  search.setScope(SearchScope::InResults);
  find("g");
  EXPECT_EQ(found(), (Titles{"中国历史", "战国策", "zg notes"}));
  EXPECT_EQ(search.positions(), (std::vector<int>{0, 1, 4}));
}

TEST_F(TitleSearchTest, InResultsWithoutResultsDoesNothing) {
  search.setAdvanced(true);
  search.setScope(SearchScope::InResults);
  find("zg");
  EXPECT_TRUE(search.titles().isEmpty());
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(TitleSearchTest, FullTextNeedsEveryKeywordInAnyOrder) {
  search.setMode(TitleSearch::Mode::FullText);
  struct Case {
    QString keywords;
    Titles titles;
  } cases[] = {
      {"北京+上海", {"中国历史", "北京"}},
      {"abc", {"杭州", "zg notes"}},
      {"ABC+上海", {"zg notes"}},
      {"北京+", {}},
      {"+北京", {}},
      {"北京++上海", {}},
  };
  for (const Case& c : cases) {
    prompter.clear();
    find(c.keywords);
    EXPECT_EQ(found(), c.titles) << c.keywords.toStdString();
    EXPECT_EQ(prompter.messages(), c.titles.empty() ? QStringList{"没有找到记录!"} : QStringList{});
  }
}

TEST_F(TitleSearchTest, FullTextWithinTitleResultsKeepsTheMatchingOnes) {
  find("zg");
  ASSERT_EQ(found().size(), 3u);
  search.setMode(TitleSearch::Mode::FullText);
  search.setAdvanced(true);
  search.setScope(SearchScope::InResults);
  find("北京");
  EXPECT_EQ(found(), (Titles{"中国历史", "战国策"}));
}

TEST_F(TitleSearchTest, OtherKindsAreNeverSearched) {
  addFile("表格", "a.xls", "北京 in a workbook", store::ContentKind::ExcelWorkbook);
  addFile("文档", "a.pdf", "%PDF-1.4 北京", store::ContentKind::PdfDocument);
  search.setMode(TitleSearch::Mode::FullText);
  find("北京");
  EXPECT_EQ(found(), (Titles{"中国历史", "战国策", "北京"}));
}

TEST_F(TitleSearchTest, ChoosingAFullTextResultSelectsTheKeyword) {
  // 丂 (0x81 0x40) has a trail byte below 0x80; line breaks come before the match too.
  const int p = addText("长文", "第一行\r\n丂丂ab\r\n\r\n找到北京了");
  search.setMode(TitleSearch::Mode::FullText);
  find("北京");
  const int row = static_cast<int>(search.titles().indexOf("长文"));
  ASSERT_GE(row, 0);
  search.choose(row);
  EXPECT_EQ(book().currentEntry, p);
  platform::RichTextEdit& editor = area.textPane();
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_EQ(editor.textCursor().selectedText(), "北京");

  // Title mode shows the entry and selects nothing.
  search.setMode(TitleSearch::Mode::Titles);
  find("长文");
  search.choose(0);
  EXPECT_TRUE(editor.textCursor().selectedText().isEmpty());
}

TEST(EditorOffsetTest, CountsCharactersNotHighBytes) {
  struct Case {
    const char* text;  // UTF-8
    const char* keyword;
    int offset, length;
  } cases[] = {
      {"ab北京", "北京", 2, 2},
      {"丂丂北京", "北京", 2, 2},    // trail bytes 0x40
      {"a\r\nb北京", "北京", 3, 2},  // CR LF counts one
      {"丂@北", "@", 1, 1},          // the 0x40 inside 丂 is no match
      {"x", "", -1, 0},
      {"北", "京", -1, 0},
      {"a+b", "a+b", 0, 3},
  };
  for (const Case& c : cases) {
    int length = 0;
    EXPECT_EQ(TitleSearch::editorOffset(text::cp936(c.text), text::cp936(c.keyword), &length),
              c.offset)
        << c.text;
    if (c.offset >= 0) {
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
}

TEST_F(TitleSearchTest, TabOptionsFollowTheControls) {
  tab.resize(260, 500);
  tab.show();
  EXPECT_TRUE(tab.titleMode()->isChecked());
  EXPECT_TRUE(tab.pinyin()->isChecked());
  EXPECT_FALSE(tab.advanced()->isChecked());
  EXPECT_FALSE(tab.scopePanel()->isVisible());
  EXPECT_TRUE(tab.scopeButton(0)->isChecked());

  const int boxTop = tab.keywordBox()->y();
  const int listHeight = tab.results()->height();
  tab.advanced()->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(tab.scopePanel()->isVisible());
  EXPECT_GT(tab.keywordBox()->y(), boxTop);
  EXPECT_LT(tab.results()->height(), listHeight);
  tab.scopeButton(3)->click();
  EXPECT_EQ(search.scope(), SearchScope::InResults);
  tab.advanced()->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(tab.keywordBox()->y(), boxTop);

  tab.fullTextMode()->click();
  EXPECT_EQ(search.mode(), TitleSearch::Mode::FullText);
  EXPECT_FALSE(tab.pinyin()->isEnabled());
  tab.titleMode()->click();
  EXPECT_TRUE(tab.pinyin()->isEnabled());

  // Enter in the box searches; a click on a result shows its entry.
  tab.keywordBox()->setText("zg");
  QMetaObject::invokeMethod(tab.keywordBox(), "returnPressed");
  ASSERT_EQ(tab.results()->count(), 3);
  EXPECT_EQ(tab.results()->item(1)->text(), "战国策");
  emit tab.results()->itemClicked(tab.results()->item(1));
  EXPECT_EQ(book().currentEntry, 1);

  // An empty box is refused and takes the focus back.
  tab.keywordBox()->clear();
  tab.searchButton()->click();
  EXPECT_EQ(prompter.messages().back(), "查找的关键词不能为空!");
  EXPECT_EQ(tab.results()->count(), 3);
}

TEST_F(TitleSearchTest, ComingBackToAResizedCatalogEmptiesTheResults) {
  search.setTabActive(true);
  find("zg");
  search.setTabActive(false);
  search.setTabActive(true);
  EXPECT_EQ(search.titles().size(), 3);
  search.setTabActive(false);
  addText("新", "新");
  search.setTabActive(true);
  EXPECT_TRUE(search.titles().isEmpty());
}

}  // namespace
}  // namespace mzws::test
