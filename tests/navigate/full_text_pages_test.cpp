// Full-text search through the hidden search view, and highlighting in shown pages.
#include <QFile>

#include "content/content_engine.h"
#include "content/text_extractor.h"
#include "navigate/page_script.h"
#include "platform/web_view.h"
#include "search_fixture.h"

namespace mzws::test {
namespace {

using navigate::TitleSearch;
using Titles = std::vector<std::string>;

// A web archive whose page says "ABC 北京" (as character references) and has no text copy.
std::string archive(const std::string& body) {
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
         "Content-Type: text/html\r\nContent-Location: file:///a.htm\r\n\r\n"
         "<html><body><p>" +
         body + "</p></body></html>\r\n--b--\r\n";
}

struct FullTextPagesTest : SearchFixture {
  int rich = -1, page = -1, other = -1;
  void SetUp() override {
    rich = addText("文本", "abc 北京");
    page =
        addFile("网页", "a.mht", archive("ABC &#21271;&#20140;"), store::ContentKind::WebArchive);
    other = addFile("另一页", "b.mht", archive("nothing here"), store::ContentKind::WebArchive);
    search.setMode(TitleSearch::Mode::FullText);
  }
};

TEST_F(FullTextPagesTest, ArchivesWithoutTextCopyAreReadInTheSearchViewCaseIncluded) {
  struct Case {
    QString keywords;
    Titles titles;
  } cases[] = {
      {"ABC", {"文本", "网页"}},  // stored text first, then the pages
      {"abc", {"文本"}},          // the page's text is compared as it is
      {"北京+ABC", {"文本", "网页"}},
      {"ABC+here", {}},
  };
  for (const Case& c : cases) {
    prompter.clear();
    search.setKeywordText(c.keywords);
    search.search(0);
    // Phase 2 runs on after the command returns.
    EXPECT_TRUE(search.running());
    ASSERT_TRUE(waitUntil([this] { return !search.running(); }, 30000));
    EXPECT_EQ(found(), c.titles) << c.keywords.toStdString();
    EXPECT_EQ(prompter.messages(), c.titles.empty() ? QStringList{"没有找到记录!"} : QStringList{});
    // The page file is gone and the view went back to its blank page.
    const QString pageFile = engine.extractor().searchPage();
    EXPECT_FALSE(pageFile.isEmpty());
    EXPECT_FALSE(QFile::exists(pageFile));
    EXPECT_TRUE(
        waitUntil([this] { return engine.extractor().searchView().location() == "about:blank"; }));
  }
}

TEST_F(FullTextPagesTest, ANewSearchDropsTheOneUnderWay) {
  search.setKeywordText("ABC");
  search.search(0);
  ASSERT_TRUE(search.running());
  search.setMode(TitleSearch::Mode::Titles);
  search.setKeywordText("网页");
  search.search(0);
  EXPECT_FALSE(search.running());
  EXPECT_EQ(found(), (Titles{"网页"}));
  // Nothing from the dropped run arrives later.
  QElapsedTimer clock;
  clock.start();
  waitUntil([&] { return clock.elapsed() > 1500; }, 3000);
  EXPECT_EQ(found(), (Titles{"网页"}));
}

TEST_F(FullTextPagesTest, AChosenPageHasTheKeywordSelected) {
  search.setTabActive(true);
  find("ABC");
  ASSERT_EQ(found(), (Titles{"文本", "网页"}));
  search.choose(1);
  platform::WebView& view = area.webView();
  // Answers may come after the test: they write to a shared place. One question at a time:
  // asking on every turn of the loop buries the page in scripts.
  struct Answer {
    QString selection;
    bool pending = false;
  };
  auto answer = std::make_shared<Answer>();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!answer->pending) {
          answer->pending = true;
          navigate::runInPage(view, "window.getSelection().toString()",
                              [answer](const QVariant& v) {
                                answer->selection = v.toString();
                                answer->pending = false;
                              });
        }
        return answer->selection == "ABC";
      },
      20000));
}

}  // namespace
}  // namespace mzws::test
