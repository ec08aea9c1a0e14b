// The navigation cycle: blank pages, catalog clicks, removal of shown and stale page files.
#include <QDir>
#include <QFile>

#include "content/navigation_cycle.h"
#include "content_fixture.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "store/entry_store.h"
#include "support/web_clicks.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using store::ContentKind;

TEST_F(ContentTest, CatalogClicksReturnWithinThreeSecondsWhenThePageNeverCompletes) {
  const int p = addWebPage("<html><body>never</body></html>");
  // The page's own load is refused, so only the blank page before it completes.
  QObject::connect(
      &area->webView(), &platform::WebView::beforeNavigate,
      [](const QString& address, bool& cancel) { cancel = address.contains("page.htm"); });
  QList<bool> changes;
  QObject::connect(session.get(), &session::Session::catalogClicksChanged,
                   [&](bool enabled) { changes << enabled; });
  engine->getdata(p);
  EXPECT_FALSE(display().catalogClicksEnabled);
  ASSERT_TRUE(waitFor([&] { return display().catalogClicksEnabled; },
                      content::NavigationCycle::kClickBlockMs + 3000));
  EXPECT_EQ(changes, (QList<bool>{false, true}));
  EXPECT_EQ(pagesLoaded, 0);
}

TEST_F(ContentTest, StalePageFilesAndTheirFoldersGoWhenTheNextEntryShows) {
  const int page = addWebPage("<html><body>one</body></html>");
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  ASSERT_TRUE(showAndWait(page));
  ASSERT_TRUE(QFile::exists(run() + "/page.htm"));
  ASSERT_TRUE(showAndWait(picture));
  EXPECT_FALSE(QFile::exists(run() + "/page.htm"));
  EXPECT_FALSE(QDir(run() + "/page.files").exists());
  EXPECT_TRUE(QFile::exists(display().currentPageFile));
}

TEST_F(ContentTest, LockedBookRemovesShownPagesOnceLoaded) {
  struct Case {
    bool multiLink;
    bool folderStays;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiLink);
    book().isLocked = true;
    book().settings.setU8(store::SettingsBlock::kPackedSite, c.multiLink ? 1 : 0);
    const int p = addWebPage("<html><body>locked</body></html>");
    ASSERT_TRUE(showAndWait(p));
    EXPECT_EQ(shownFile(), run() + "/page.htm");
    EXPECT_FALSE(QFile::exists(run() + "/page.htm"));
    EXPECT_EQ(QDir(run() + "/page.files").exists(), c.folderStays);
    QDir(run() + "/page.files").removeRecursively();
  }
}

TEST_F(ContentTest, LockedBookRemovesTheShownPicture) {
  book().isLocked = true;
  const int p = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  ASSERT_TRUE(showAndWait(p));
  EXPECT_FALSE(QFile::exists(display().currentPageFile));
  EXPECT_FALSE(QFile::exists(run() + QString("/pic1%1.jpg").arg(p)));
}

TEST_F(ContentTest, OfficeFilesAreCheckedBeforeTheyOpen) {
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0more", 20);
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"tmp1.doc", signature, true},
      {"tmp2.xls", "{\\rtf1 text}", true},
      {"tmp3.doc", "plain text, not a document", false},
      {"tmp4.doc", "\xD0\xCF", false},  // shorter than 16 bytes: judged on what it has
      {"tmp5.xls", "", false},
  };
  const QString message =
      "该文档不是有效的Word格式或EXCEL格式文档!"
      "\n如果双击能打开该文档！请把该错误、windows版本、office版本告诉给作者";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.clear();
    const QString file = run() + "/" + c.name;
    writeFile(file.toStdString(), c.bytes);
    engine->cycle().setOfficeEntryWaiting(true);
    display().currentPageFile = file;
    engine->cycle().naviblank(1);
    ASSERT_TRUE(waitFor([&] { return display().browserPhase == 0; }));
    EXPECT_EQ(prompter.messages(), c.valid ? QStringList{} : QStringList{message});
  }
}

TEST_F(ContentTest, AfterLoadActionIsHandedToItsOwner) {
  QList<int> actions;
  QObject::connect(&engine->cycle(), &content::NavigationCycle::afterLoadAction,
                   [&](int action) { actions << action; });
  display().afterLoad = 11;
  engine->cycle().naviblank(0);
  ASSERT_TRUE(waitFor([&] { return !actions.isEmpty(); }));
  EXPECT_EQ(actions, QList<int>{11});
  EXPECT_EQ(display().afterLoad, 0);
}

TEST_F(ContentTest, DeleteallfileLeavesNoRunFolder) {
  const int page = addWebPage("<html><body>x</body></html>");
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int pdf = addFile("d.pdf", pdfBytes(), ContentKind::PdfDocument);
  const int help = addFile("h.chm", "help", ContentKind::HelpFile);
  for (int p : {page, picture, pdf}) ASSERT_TRUE(showAndWait(p));
  prompter.answer(platform::Prompter::Answer::Yes);
  engine->getdata(help);
  const QString chm = engine->copyPath();
  ASSERT_TRUE(QFile::exists(chm));

  engine->deleteallfile();
  EXPECT_FALSE(QDir(run()).exists());
  for (auto s :
       {store::Store::Content, store::Store::Link, store::Store::Music, store::Store::Props})
    EXPECT_FALSE(std::filesystem::exists(session->work().storePath(s)));
  // The help viewer may still have its file open.
  EXPECT_TRUE(QFile::exists(chm));
}

TEST_F(ContentTest, ShownPagesKeepTheirPicturesAndOnlyTheReadersClicksLeaveTheBook) {
  struct Case {
    const char* href;
    bool reader;         // clicked by the reader, else by the page's script
    const char* opened;  // what the desktop is asked to open; "" for nothing
  } cases[] = {
      {"http://example.com/x", true, "http://example.com/x"},
      {"mailto:reader@example.com", true, "mailto:reader@example.com"},
      {"http://example.com/x", false, ""},
      {"file:///etc/passwd", true, ""},
      {"http:ml-chapter", true, ""},
  };
  platform::WebView& view = area->webView();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.href) + (c.reader ? " by the reader" : " by a script"));
    desktop.opened.clear();
    const int p = addWebPage(std::string("<html><body><img id='pic' src='page.files/pic.jpg'><p>"
                                         "<a id='out' style='font-size:40px' href='") +
                             c.href + "'>out</a></body></html>");
    ASSERT_TRUE(showAndWait(p));
    EXPECT_EQ(pageResult(view, "document.getElementById('pic').naturalWidth").toInt(), 8);
    if (c.reader)
      clickElement(view, "out");
    else
      pageResult(view, "document.getElementById('out').click()");
    const QStringList want = *c.opened ? QStringList{c.opened} : QStringList();
    waitFor([&] { return !desktop.opened.isEmpty(); }, *c.opened ? 15000 : 500);
    EXPECT_EQ(desktop.opened, want);
    EXPECT_EQ(shownFile(), run() + "/page.htm");
  }
}

}  // namespace
}  // namespace mzws::test
