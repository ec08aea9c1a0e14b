// Web-page content: the button bar as the author clicks it, pages opened from disk, their
// pictures collected, edits in place and in the source, and the book's web background.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "content/navigation_cycle.h"
#include "content/page_button_bar.h"
#include "content/page_source_editor.h"
#include "content/rich_text_content.h"
#include "content/web_page_content.h"
#include "content_fixture.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "support/web_clicks.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using B = content::PageButtonBar;
using store::ContentKind;

std::string gb(const std::string& utf8) { return text::cp936(utf8); }
QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

class WebPageTest : public ContentTest {
 protected:
  WebPageTest() {
    rich = std::make_unique<content::RichTextContent>(*session, *area, *engine);
    pages = std::make_unique<content::WebPageContent>(*session, *area, *engine, *rich);
    area->textPane().setReadOnly(false);
    QObject::connect(session.get(), &session::Session::bookStateChanged, [this] { ++stores; });
  }
  ~WebPageTest() override {
    pages.reset();
    rich.reset();
  }

  platform::WebView& view() { return area->webView(); }
  B& bar() { return pages->bar(); }
  void click(B::Button b) { QTest::mouseClick(&bar().button(b), Qt::LeftButton); }
  // Clicks an item of a menu the bar opened.
  void clickItem(QMenu& menu, const QString& text) {
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    for (QAction* a : menu.actions()) {
      if (a->text() != text) continue;
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
      return;
    }
    FAIL() << text.toStdString();
  }
  // Waits until the entries have been stored n more times.
  bool waitForStores(int n) {
    const int until = stores + n;
    return waitFor([&] { return stores >= until; });
  }
  // Types text at the end of an element of the page in design mode.
  void typeAtEnd(const QString& id, const QString& text) {
    ASSERT_TRUE(test::typeAtEnd(view(), id, text));
    ASSERT_TRUE(waitFor([&] { return body().contains(text); }));
  }
  QString body() {
    return pageResult(view(), QStringLiteral("document.body.innerText")).toString();
  }
  // The stored page of an entry, unpacked into a folder of its own.
  fs::path storedPage(int position, const std::string& folder) {
    return store::EntryData(book(), position).extractWebPage(dir / folder);
  }

  std::unique_ptr<content::RichTextContent> rich;
  std::unique_ptr<content::WebPageContent> pages;
  int stores = 0;
};

TEST(PageButtonBarLayout, VisibleButtonsGoLeftToRight) {
  const QList<int> widths = {50, 30, 40, 30, 50, 50, 50};
  struct Case {
    QList<bool> shown;
    QList<int> xs;
  } cases[] = {
      {{true, true, true, true, true, true, true}, {2, 56, 88, 130, 162, 214, 266}},
      {{true, true, false, true, true, true, false}, {2, 56, -1, 88, 120, 172, -1}},
      {{false, true, true, true, true, true, true}, {-1, 2, 34, 76, 108, 160, 212}},
      {{false, false, false, false, false, false, true}, {-1, -1, -1, -1, -1, -1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(B::positions(widths, c.shown), c.xs);
}

TEST_F(WebPageTest, TheBarFollowsThePageShownAndItsRule) {
  const int page = addWebPage("<html><body><p>x</p></body></html>");
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int archive = addFile("a.mht", "MIME-Version: 1.0\r\n\r\n", ContentKind::WebArchive);
  const int pdf = addFile("d.pdf", pdfBytes(), ContentKind::PdfDocument);
  struct Case {
    int position;
    bool saveAs, confirm;
  } cases[] = {
      {page, true, true}, {picture, true, true}, {archive, true, false}, {pdf, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ASSERT_TRUE(showAndWait(c.position));
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().buttonShown(B::SaveAs), c.saveAs);
    EXPECT_EQ(bar().buttonShown(B::Confirm), c.confirm);
    QList<int> widths, xs;
    QList<bool> shown;
    for (int b = 0; b < B::kButtons; ++b) {
      const QToolButton& button = bar().button(static_cast<B::Button>(b));
      widths << button.sizeHint().width();
      shown << bar().buttonShown(static_cast<B::Button>(b));
      xs << (shown.last() ? button.x() : -1);
    }
    EXPECT_EQ(xs, B::positions(widths, shown));
  }
  // A book locked against editing shows no bar.
  area->textPane().setReadOnly(true);
  EXPECT_FALSE(bar().isVisible());
}

TEST_F(WebPageTest, SourceAndInPlaceEditingAreRefusedWhereNoPageShows) {
  const int text = addPlain("text");
  const int page = addWebPage("<html><body><p>x</p></body></html>");
  struct Case {
    const char* why;
    int position;
    bool notEditable;
    B::Button button;
    const char* message;
  } cases[] = {
      {"a text entry", text, false, B::Source, "打开的是网页文档才可编辑源码!"},
      {"a text entry", text, false, B::Edit, "打开的是网页文档才可编辑!"},
      {"pages may not be edited", page, true, B::Source, "软件设置网页不可编辑!"},
      {"pages may not be edited", page, true, B::Edit, "软件设置网页不可编辑!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    engine->getdata(c.position);
    if (c.position == page) {
      ASSERT_TRUE(waitFor([&] { return !shownFile().isEmpty(); }));
    }
    session->options().pagesNotEditable = c.notEditable;
    prompter.clear();
    click(c.button);
    EXPECT_EQ(prompter.messages(), QStringList{qs(c.message)});
    EXPECT_FALSE(pages->sourceShowing());
    EXPECT_FALSE(view().designMode());
  }
}

TEST_F(WebPageTest, EditedInPlaceAndConfirmedThePageIsStoredInItsOwnBytes) {
  const std::string html =
      gb("<HTML>\r\n<HEAD>\r\n<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">"
         "\r\n</HEAD>\r\n<BODY>\r\n<P id=intro>春眠不觉晓</P>\r\n<P>处处闻啼鸟</P>\r\n</BODY>\r\n"
         "</HTML>\r\n");
  const int p = addWebPage(html);
  ASSERT_TRUE(showAndWait(p));
  click(B::Edit);
  EXPECT_TRUE(bar().editing());
  EXPECT_EQ(bar().button(B::Edit).text(), qs("浏览网页"));
  EXPECT_TRUE(bar().button(B::Confirm).isEnabled());
  ASSERT_TRUE(view().designMode());
  typeAtEnd("intro", qs("新增"));
  click(B::Confirm);
  ASSERT_TRUE(waitForStores(1));
  EXPECT_EQ(book().catalog.entry(p).kind(), static_cast<std::uint8_t>(ContentKind::WebPage));
  EXPECT_EQ(readFile(storedPage(p, "out")), replaced(html, gb("晓</P>"), gb("晓新增</P>")));
  EXPECT_TRUE(store::EntryData(book(), p).textCopy().find(gb("新增")) != std::string::npos);

  // Browsing again leaves the mode.
  click(B::Edit);
  EXPECT_FALSE(bar().editing());
  EXPECT_TRUE(bar().button(B::Edit).font().bold());
  EXPECT_FALSE(bar().button(B::Confirm).isEnabled());

  // So does another entry.
  click(B::Edit);
  ASSERT_TRUE(bar().editing());
  const int other = addWebPage("<html><body>other</body></html>");
  engine->getdata(other);
  ASSERT_TRUE(waitFor([&] { return body().contains(QStringLiteral("other")); }));
  EXPECT_FALSE(bar().editing());
  EXPECT_FALSE(view().designMode());
}

TEST_F(WebPageTest, SaveAsCopiesThePictureOrThePageWithItsFolder) {
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int page = addWebPage("<html><body><img src=page.files/pic.jpg></body></html>");
  struct Case {
    int position;
    const char* target;
    const char* title;
    std::string bytes;
  } cases[] = {
      {picture, "out/copy.jpg", "文件另存为", jpegBytes()},
      {page, "out/copy.htm", "保存网页", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(showAndWait(c.position));
    prompter.clear();
    const fs::path target = dir / c.target;
    fs::create_directories(target.parent_path());
    prompter.answerFile(QString::fromStdString(target.string()));
    click(B::SaveAs);
    ASSERT_EQ(prompter.asked().size(), 1);
    EXPECT_EQ(prompter.asked().first().caption, qs(c.title));
    ASSERT_TRUE(waitFor([&] { return present(target); }));
    if (!c.bytes.empty()) {
      EXPECT_EQ(readFile(target), c.bytes);
    }
  }
  // The page's picture goes with it, in the folder its address names.
  ASSERT_TRUE(waitFor([&] { return present(dir / "out/page.files/pic.jpg"); }));
  EXPECT_EQ(readFile(dir / "out/page.files/pic.jpg"), jpegBytes());
  EXPECT_NE(readFile(dir / "out/copy.htm").find("page.files/pic.jpg"), std::string::npos);
}

TEST_F(WebPageTest, TheSourceEditorWritesThePageBackInItsCharset) {
  const std::string html =
      gb("<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=gb2312\"></head>\r\n<body>\r\n<p>第一段</p>\r\n</body>\r\n</html>\r\n");
  const int p = addWebPage(html);
  ASSERT_TRUE(showAndWait(p));
  click(B::Source);
  ASSERT_TRUE(pages->sourceShowing());
  content::PageSourceEditor& source = pages->sourceEditor();
  EXPECT_TRUE(source.toPlainText().contains(qs("<p>第一段</p>")));
  EXPECT_FALSE(source.edited());
  EXPECT_TRUE(bar().button(B::Confirm).isEnabled());

  // The author types a paragraph before the end of the body.
  QTextCursor at = source.document()->find(QStringLiteral("</body>"));
  at.setPosition(at.selectionStart());
  source.setTextCursor(at);
  source.insertPlainText(qs("<p>第二段</p>\n"));
  EXPECT_TRUE(source.edited());
  click(B::Confirm);
  EXPECT_FALSE(pages->sourceShowing());
  ASSERT_TRUE(waitForStores(1));
  const std::string expected = replaced(html, "</body>", gb("<p>第二段</p>\r\n</body>"));
  EXPECT_EQ(readFile(display().currentPageFile.toStdString()), expected);
  EXPECT_EQ(readFile(storedPage(p, "out")), expected);
  EXPECT_TRUE(body().contains(qs("第二段")));
}

TEST_F(WebPageTest, ASourceEditedThenEditedInPlaceShowsAgainInEditMode) {
  const int p = addWebPage("<html><body><p id=a>one</p></body></html>");
  ASSERT_TRUE(showAndWait(p));
  click(B::Source);
  pages->sourceEditor().setPlainText(QStringLiteral("<html><body><p id=a>two</p></body></html>"));
  click(B::Edit);
  ASSERT_TRUE(waitFor([&] { return view().designMode(); }));
  EXPECT_TRUE(bar().editing());
  EXPECT_TRUE(body().contains(QStringLiteral("two")));
  EXPECT_EQ(stores, 0);  // stored only when confirmed
}

// The author's page lies anywhere on disk with its pictures elsewhere: opened, edited in
// place and in its source, confirmed, saved, reopened, it shows with every picture from its
// companion folder and keeps its charset.
TEST_F(WebPageTest, APageFromDiskKeepsItsEditsAndPicturesAcrossASavedBook) {
  const std::string root = dir.path().string();
  writeFile(dir / "pics/a b.jpg", jpegBytes());
  writeFile(dir / "pics/rel.gif", gifBytes());
  writeFile(dir / "docs/note.txt", "note");
  writeFile(dir / "site/chapter.files/own.jpg", jpegBytes());
  const std::string html =
      gb("<HTML>\r\n<HEAD>\r\n<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">"
         "\r\n<TITLE>第一章</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<P id=intro>春眠不觉晓</P>\r\n"
         "<P><IMG src=\"file://" +
         root +
         "/pics/a%20b.jpg\"> <IMG src=\"../pics/rel.gif\"> "
         "<IMG src=\"chapter.files/own.jpg\"></P>\r\n"
         "<P><A href=\"file://" +
         root + "/docs/note.txt\">附注</A></P>\r\n</BODY>\r\n</HTML>\r\n");
  writeFile(dir / "site/chapter.htm", html);

  const int p = addEmpty(static_cast<std::uint8_t>(ContentKind::WebPage));
  std::optional<bool> imported;
  pages->importPage(p, QString::fromStdString((dir / "site/chapter.htm").string()),
                    [&](bool ok) { imported = ok; });
  ASSERT_TRUE(waitFor([&] { return imported.has_value(); }));
  ASSERT_TRUE(*imported);
  EXPECT_TRUE(prompter.asked().isEmpty());  // the author's own page: nothing to ask
  ASSERT_TRUE(view().designMode());
  EXPECT_TRUE(bar().editing());
  std::string expected =
      replaced(html, "file://" + root + "/pics/a%20b.jpg", "chapter.files/a b.jpg");
  expected = replaced(expected, "../pics/rel.gif", "chapter.files/rel.gif");
  expected = replaced(expected, "file://" + root + "/docs/note.txt", "chapter.files/note.txt");
  EXPECT_EQ(readFile(storedPage(p, "first")), expected);

  typeAtEnd("intro", qs("新增"));
  click(B::Confirm);
  ASSERT_TRUE(waitForStores(1));
  expected = replaced(expected, gb("晓</P>"), gb("晓新增</P>"));
  click(B::Source);
  // In edit mode the page is written back before its source is read.
  ASSERT_TRUE(waitFor([&] { return pages->sourceShowing(); }));
  content::PageSourceEditor& source = pages->sourceEditor();
  QTextCursor at = source.document()->find(QStringLiteral("</BODY>"));
  at.setPosition(at.selectionStart());
  source.setTextCursor(at);
  source.insertPlainText(qs("<P>源码</P>\n"));
  click(B::Confirm);
  ASSERT_TRUE(waitForStores(1));
  expected = replaced(expected, "</BODY>", gb("<P>源码</P>\r\n</BODY>"));

  const fs::path saved = dir / "book.mws";
  ASSERT_TRUE(store::BookWriter(book()).savefile1(saved, store::SaveMode::Save));
  store::BookReader::open(book(), store::locateBook(saved));
  emit session->bookReplaced();
  ASSERT_TRUE(showAndWait(p));
  EXPECT_EQ(shownFile(), run() + "/chapter.htm");
  EXPECT_EQ(readFile(shownFile().toStdString()), expected);
  EXPECT_TRUE(text::isValidCp936(expected));
  EXPECT_EQ(fileNames(run().toStdString() + "/chapter.files"),
            (std::set<std::string>{"a b.jpg", "note.txt", "own.jpg", "rel.gif"}));
  EXPECT_EQ(pageResult(view(), QStringLiteral("Array.prototype.filter.call(document.images,"
                                              "function(i){return i.complete&&i.naturalWidth>0;})"
                                              ".length"))
                .toInt(),
            3);
}

TEST_F(WebPageTest, APageThatDoesNotLoadLeavesTheEntryAsItWas) {
  writeFile(dir / "site/gone.htm", "<html><body>x</body></html>");
  const int p = addPlain("kept");
  const store::CatalogEntry before = book().catalog.entry(p);
  std::optional<bool> imported;
  pages->importPage(p, QString::fromStdString((dir / "site/gone.htm").string()),
                    [&](bool ok) { imported = ok; });
  // The copy disappears before the view reaches it.
  ASSERT_TRUE(QFile::remove(display().currentPageFile));
  ASSERT_TRUE(waitFor([&] { return imported.has_value(); }));
  EXPECT_FALSE(*imported);
  EXPECT_EQ(book().catalog.entry(p).view(), before.view());
  EXPECT_EQ(stores, 0);
}

TEST_F(WebPageTest, FilesFromOutsideTheBookAreCollectedOnlyWithTheAuthorsYes) {
  writeFile(dir / "home/secret.jpg", jpegBytes());
  writeFile(dir / "home/elsewhere/z.jpg", jpegBytes());
  fs::create_symlink(dir / "home/elsewhere/z.jpg", dir / "home/link.jpg");
  const std::string home = (dir / "home").string();
  const std::string html = "<html><body><img id=a src=\"file://" + home +
                           "/secret.jpg\"><img id=b src=\"file://" + home +
                           "/link.jpg\"></body></html>";
  for (const auto answer : {platform::Prompter::Answer::No, platform::Prompter::Answer::Yes}) {
    const bool yes = answer == platform::Prompter::Answer::Yes;
    SCOPED_TRACE(yes);
    const int p = addWebPage(html);  // a page that came with the book
    ASSERT_TRUE(showAndWait(p));
    prompter.clear();
    prompter.answer(answer);
    bool collected = false;
    pages->saveimage(display().currentPageFile, [&] { collected = true; });
    ASSERT_TRUE(waitFor([&] { return collected; }));
    ASSERT_FALSE(prompter.asked().isEmpty());
    EXPECT_TRUE(prompter.asked().first().text.contains(QString::fromStdString(home)));
    const QString folder = run() + "/page.files/";
    EXPECT_EQ(QFile::exists(folder + "secret.jpg"), yes);
    EXPECT_FALSE(QFile::exists(folder + "link.jpg"));  // a link out of its folder never
    EXPECT_EQ(prompter.messages().size(), yes ? 1 : 0);
    EXPECT_EQ(pageResult(view(), QStringLiteral("document.getElementById('a').getAttribute('src')"))
                  .toString(),
              yes ? QStringLiteral("page.files/secret.jpg")
                  : QString::fromStdString("file://" + home + "/secret.jpg"));
  }
}

TEST_F(WebPageTest, BookLinksInAPageGoToTheSessionAndAreNotLoaded) {
  const int p =
      addWebPage(gb("<html><body><a id=ml href=\"http:ml-第一章 标题\">1</a> "
                    "<a id=zs href=\"http:zs-注释一\">2</a> "
                    "<a id=htm href=\"http:ml-page.htm\">3</a></body></html>"));
  ASSERT_TRUE(showAndWait(p));
  QSignalSpy links(session.get(), &session::Session::pageLinkClicked);
  // Clicks reach the view in order: the page link first, which is not the session's.
  for (const char* id : {"htm", "ml", "zs"}) clickElement(view(), QLatin1String(id));
  ASSERT_TRUE(waitFor([&] { return links.size() >= 2; }));
  QStringList raw;
  for (const auto& args : links) raw << args.at(0).toString();
  EXPECT_EQ(raw, (QStringList{qs("http:ml-第一章 标题"), qs("http:zs-注释一")}));
  EXPECT_EQ(shownFile(), run() + "/page.htm");
}

TEST_F(WebPageTest, SavehtmdataStoresAFileAsItsExtensionSays) {
  struct Case {
    const char* name;
    std::string bytes;
    ContentKind kind;
  } cases[] = {
      {"p.jpg", jpegBytes(), ContentKind::JpegPicture},
      {"g.GIF", gifBytes(), ContentKind::GifPicture},
      {"d.pdf", pdfBytes(), ContentKind::PdfDocument},
      {"a.mht", "MIME-Version: 1.0\r\n", ContentKind::WebArchive},
      {"t.txt", gb("纯文本"), ContentKind::RichText},
      {"x.unknown", "bytes", ContentKind::FlashMovie},  // keeps the entry's kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = addEmpty(static_cast<std::uint8_t>(ContentKind::FlashMovie));
    const fs::path file = dir / "in" / c.name;
    writeFile(file, c.bytes);
    std::optional<bool> stored;
    pages->savehtmdata(p, QString::fromStdString(file.string()), [&](bool ok) { stored = ok; });
    ASSERT_EQ(stored, true);
    const store::CatalogEntry& e = book().catalog.entry(p);
    EXPECT_EQ(e.kind(), static_cast<std::uint8_t>(c.kind));
    EXPECT_EQ(e.plainTextMarker(), c.kind == ContentKind::RichText);
    EXPECT_EQ(store::EntryData(book(), p).document(), c.bytes);
  }
}

TEST_F(WebPageTest, TheBooksBackgroundPictureGoesToItsPages) {
  writeFile(dir / "bg.JPG", jpegBytes());
  const int plain = addWebPage("<html><body><p>x</p></body></html>");
  ASSERT_TRUE(showAndWait(plain));
  prompter.answerFile(QString::fromStdString((dir / "bg.JPG").string()));
  const int before = pagesLoaded;
  pages->chooseBackground();
  EXPECT_EQ(book().settings.u8(store::SettingsBlock::kWebBackType), 2);
  EXPECT_EQ(fileBytes(run() + "/mzbkimage.jpg"), jpegBytes());
  EXPECT_EQ(book().webBackground.bytes, jpegBytes());
  ASSERT_TRUE(waitFor([&] { return pagesLoaded > before; }));  // shown again
  EXPECT_EQ(fileBytes(run() + "/page.htm"),
            "<html><body background=mzbkimage.jpg><p>x</p></body></html>");

  // A page whose own background lies beside it keeps it; the book's picture comes back with
  // the book.
  const int own = addWebPage("<html><body background=page.files/pic.jpg></body></html>");
  ASSERT_TRUE(showAndWait(own));
  EXPECT_EQ(fileBytes(run() + "/page.htm"),
            "<html><body background=page.files/pic.jpg></body></html>");
  QFile::remove(run() + "/mzbkimage.jpg");
  emit session->bookReplaced();
  EXPECT_EQ(fileBytes(run() + "/mzbkimage.jpg"), jpegBytes());
}

TEST_F(WebPageTest, TheMenusOfNewAndConvert) {
  const int p = addWebPage(gb("<html><body><p>网页的正文</p></body></html>"), gb("网页的正文"));
  addWebPage("<html><body>no copy</body></html>");
  ASSERT_TRUE(showAndWait(p));
  struct Case {
    B::Button button;
    const char* item;
    const char* message;
  } messages[] = {
      {B::New, "Word 文档(&W)", "本机未安装Word软件,不能显示Word文档!"},
      {B::New, "Excel 文档(&E)", "本机未安装Excel软件,不能显示Excel文档!"},
      {B::Convert, "当前word->文本格式", "打开的是word文档才能进行该项转换!"},
      {B::Convert, "当前word->网页格式", "打开的是word文档才能进行该项转换!"},
      {B::Convert, "所有word格式->网页格式", "Word初始化失败，不能进行转换!"},
  };
  for (const Case& c : messages) {
    SCOPED_TRACE(c.item);
    prompter.clear();
    click(c.button);
    clickItem(c.button == B::New ? bar().newMenu() : bar().convertMenu(), qs(c.item));
    ASSERT_TRUE(waitFor([&] { return !prompter.messages().isEmpty(); }));
    EXPECT_EQ(prompter.messages(), QStringList{qs(c.message)});
  }

  click(B::Convert);
  clickItem(bar().convertMenu(), qs("当前网页->文本格式"));
  ASSERT_TRUE(waitFor([&] { return area->textInFront(); }));
  EXPECT_EQ(area->textPane().toPlainText(), qs("网页的正文"));
  EXPECT_TRUE(display().textChanged);

  click(B::Convert);
  clickItem(bar().convertMenu(), qs("全部网页->文本格式"));
  ASSERT_TRUE(waitFor([&] { return book().catalog.entry(p).kind() == 0; }));
  for (int e : {p, p + 1}) {
    EXPECT_EQ(book().catalog.entry(e).kind(), 0);
    EXPECT_TRUE(book().catalog.entry(e).plainTextMarker());
  }
  EXPECT_EQ(store::EntryData(book(), p).document(), gb("网页的正文"));
  EXPECT_EQ(book().catalog.entry(p + 1).contentSize(), 0);  // it had no text copy
  EXPECT_NE(book().state, 1);
}

TEST_F(WebPageTest, GetimagenumCountsThePicturesOfAShownPage) {
  const int two =
      addWebPage("<html><body><img src=page.files/pic.jpg><img src=x.gif></body></html>");
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int pdf = addFile("d.pdf", pdfBytes(), ContentKind::PdfDocument);
  struct Case {
    int position, images;
  } cases[] = {{two, 2}, {picture, 1}, {pdf, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(showAndWait(c.position));
    std::optional<int> n;
    pages->getimagenum([&](int count) { n = count; });
    ASSERT_TRUE(waitFor([&] { return n.has_value(); }));
    EXPECT_EQ(*n, c.images) << c.position;
  }
}

}  // namespace
}  // namespace mzws::test
