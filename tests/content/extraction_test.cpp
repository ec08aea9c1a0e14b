// Text for export and search: the hidden buffers and the hidden search view.
#include <QFile>

#include "content/text_extractor.h"
#include "content_fixture.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "store/entry_store.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using store::ContentKind;
using store::EntryStore;

TEST_F(ContentTest, ExportModeLoadsTextWithoutTouchingThePanes) {
  const int shown = addPlain("shown");
  const int rich = add(
      EntryStore::prepareRichText("{\\rtf1 rich \\b text\\b0\\par}", {}, text::cp936("copy text")));
  const int plain = addPlain("纯文本");
  engine->getdata(shown);
  struct Case {
    int position;
    const char* text;
  } cases[] = {{rich, "copy text"}, {plain, "纯文本"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(engine->gettxtdata(c.position, content::ContentEngine::kExportMode));
    EXPECT_EQ(engine->extractor().exportBuffer().toPlainText(), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(book().currentEntry, shown);
  EXPECT_EQ(area->textPane().toPlainText(), "shown");
  EXPECT_TRUE(engine->gettxtdata(addEmpty(), content::ContentEngine::kExportMode));
  EXPECT_TRUE(engine->extractor().exportBuffer().toPlainText().isEmpty());
}

TEST_F(ContentTest, SearchModeReadsTextCopiesAndHandsArchivesToTheSearchView) {
  const int page = addWebPage("<html><body>page body</body></html>", text::cp936("页面文字"));
  ASSERT_TRUE(engine->gettxtdata(page, content::ContentEngine::kSearchMode));
  EXPECT_EQ(engine->extractor().searchBuffer().toPlainText(), "页面文字");

  const std::string mht =
      "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<html><body>archive</body></html>\r\n";
  const int archive = addFile("a.mht", mht, ContentKind::WebArchive);
  QStringList completed;
  QObject::connect(&engine->extractor().searchView(), &platform::WebView::documentComplete,
                   [&](const QString& address, bool) { completed << address; });
  ASSERT_TRUE(engine->gettxtdata(archive, content::ContentEngine::kSearchMode));
  const QString first = engine->extractor().searchPage();
  EXPECT_EQ(first, run() + "/findhtmtmp1.mht");
  EXPECT_EQ(fileBytes(first), mht);
  ASSERT_TRUE(waitFor([&] { return completed.contains("about:blank"); }));

  // The next search page replaces the previous one.
  ASSERT_TRUE(engine->gettxtdata(archive, content::ContentEngine::kSearchMode));
  EXPECT_EQ(engine->extractor().searchPage(), run() + "/findhtmtmp2.mht");
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_TRUE(area->webView().location().isEmpty());  // the main view was not used
}

}  // namespace
}  // namespace mzws::test
