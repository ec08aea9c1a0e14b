// Showing entries of every kind: which pane, which temporary file, which message.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>

#include "content/navigation_cycle.h"
#include "content/temp_names.h"
#include "content_fixture.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/deferred_notice.h"
#include "store/entry_data.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using store::ContentKind;
using store::EntryStore;

QString nameStem(const store::Book& book, int position) {
  return content::TempNames::nameStem(store::EntryData(book, position).kindData());
}

TEST_F(ContentTest, TextEntriesShowInTheTextPane) {
  struct Case {
    store::PreparedContent content;
    const char* expected;
  } cases[] = {
      {EntryStore::preparePlainText(text::cp936("第一行\r\n第二行")), "第一行\n第二行"},
      {EntryStore::prepareRichText(
           "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 x;}}\\f0 hello \\b bold\\b0\\par}"),
       "hello bold"},
  };
  for (const Case& c : cases) {
    const int p = add(c.content);
    engine->getdata(p);
    EXPECT_EQ(area->textPane().toPlainText().trimmed(), QString::fromUtf8(c.expected));
    EXPECT_EQ(area->viewToggle().text(), "TXT");
    EXPECT_EQ(display().view, session::View::Text);
    EXPECT_FALSE(area->webPane().isVisible());
    EXPECT_TRUE(display().catalogClicksEnabled);
    EXPECT_EQ(book().currentEntry, p);
  }
}

TEST_F(ContentTest, PlainTextTakesTheBookFormatAndWordWrapFollowsTheEntry) {
  book().textFormat.setI32(store::TextFormatRecord::kSize, 20);
  const int p = addPlain("abc");
  book().catalog.entry(p).setMusicStoreWrap(10);
  engine->getdata(p);
  area->textPane().setSelection(1, 1);
  EXPECT_EQ(area->textPane().charAttributes().sizePoints, 20);
  EXPECT_FALSE(area->textPane().wordWrap());

  book().catalog.entry(p).setMusicStoreWrap(0);
  engine->getdata(p);
  EXPECT_TRUE(area->textPane().wordWrap());
}

TEST_F(ContentTest, WebKindsShowTheirTemporaryFileInTheWebView) {
  UsualUmask umask;
  const std::string mht =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/html\r\nContent-Location: "
      "file:///a.htm\r\n\r\n<html><body>archive</body></html>\r\n--b--\r\n";
  const int archive = addFile("a.mht", mht, ContentKind::WebArchive);
  const int page = addWebPage("<html><body><img src=\"page.files/pic.jpg\">page</body></html>");
  const int jpeg = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int gif = addFile("p.gif", gifBytes(), ContentKind::GifPicture);
  const int pdf = addFile("d.pdf", pdfBytes(), ContentKind::PdfDocument);

  struct Case {
    int position;
    QString file;
  } cases[] = {
      {archive, run() + "/htmtmp1.mht"},
      {page, run() + "/page.htm"},
      {jpeg, run() + "/findhtmtmp2.htm"},
      {gif, run() + "/findhtmtmp3.htm"},
      {pdf, run() + "/" + nameStem(book(), pdf) + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    ASSERT_TRUE(showAndWait(c.position));
    EXPECT_EQ(shownFile(), c.file);
    EXPECT_EQ(display().currentPageFile, c.file);
    EXPECT_EQ(modeOf(c.file.toStdString()), 0600) << "a protected book's page is the user's alone";
    EXPECT_EQ(area->viewToggle().text(), "COM");
    EXPECT_TRUE(area->webPane().isVisible());
    EXPECT_FALSE(area->coverPanel().isVisible());
    EXPECT_FALSE(area->textPane().isVisible());
    EXPECT_TRUE(display().catalogClicksEnabled);
  }
  // Showing another entry removes the previous picture entry's files.
  EXPECT_FALSE(QFile::exists(run() + QString("/pic1%1.jpg").arg(jpeg)));
  EXPECT_FALSE(QFile::exists(run() + QString("/pic1%1.gif").arg(gif)));
}

TEST_F(ContentTest, PicturePageIsWrittenExactly) {
  addPlain("first");
  const int p = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  engine->getdata(p);
  const std::string expected =
      "<html>\n<head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
      "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">\n"
      "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">\n"
      "<title>picture</title>\n</head>\n<body>\n"
      "<p><img border=\"0\" src=\"pic11.jpg\"></p>\n</body>\n</html>";
  EXPECT_EQ(fileBytes(run() + "/findhtmtmp1.htm"), expected);
  EXPECT_EQ(fileBytes(run() + "/pic11.jpg"), jpegBytes());
}

TEST_F(ContentTest, PdfStillInTheRunFolderIsShownWithoutUnpacking) {
  const int p = addFile("d.pdf", pdfBytes(), ContentKind::PdfDocument);
  ASSERT_TRUE(showAndWait(p));
  const QString file = run() + "/" + nameStem(book(), p) + ".pdf";
  EXPECT_TRUE(fileBytes(file) == pdfBytes());
  writeFile(file.toStdString(), "%PDF-1.4 kept");
  const int text = addPlain("between");
  engine->getdata(text);
  ASSERT_TRUE(showAndWait(p));
  EXPECT_EQ(fileBytes(file), "%PDF-1.4 kept");
  EXPECT_EQ(shownFile(), file);
}

TEST_F(ContentTest, PictureForItsOwnWindowShowsInTheWebPaneMeanwhile) {
  const int text = addPlain("current");
  const int p = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  book().catalog.entry(p).setLinkOffset(-1);
  engine->getdata(text);
  engine->getdata(p);
  EXPECT_EQ(book().currentEntry, p);
  EXPECT_EQ(display().currentPageFile, run() + "/findhtmtmp1.htm");
  EXPECT_TRUE(QFile::exists(run() + QString("/pic1%1.jpg").arg(p)));
  EXPECT_EQ(area->viewToggle().text(), "COM");
  EXPECT_TRUE(waitFor([&] { return display().catalogClicksEnabled; }));
}

TEST_F(ContentTest, OfficeKindsAndFilmsShowWhyInTheMessageBar) {
  struct Case {
    ContentKind kind;
    const char* name;
    const char* message;
  } cases[] = {
      {ContentKind::WordDocument, "a.doc", "本机未安装Word软件,不能显示Word文档!"},
      {ContentKind::ExcelWorkbook, "a.xls", "本机未安装Excel软件,不能显示Excel文档!"},
      {ContentKind::Slideshow, "a.ppt", "本机未安装powerpoint软件,不能显示幻灯片文档!"},
      {ContentKind::FlashMovie, "a.swf", "本程序不能播放Flash动画"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = addFile(c.name, "content", c.kind);
    engine->getdata(p);
    EXPECT_EQ(area->messageBar().text(), QString::fromUtf8(c.message));
    EXPECT_FALSE(area->messageBar().isHidden());
    EXPECT_EQ(area->viewToggle().text(), "COM");
    EXPECT_TRUE(display().currentPageFile.isEmpty());
    ASSERT_TRUE(
        waitFor([&] { return display().catalogClicksEnabled && area->webPane().isVisible(); }));
    EXPECT_EQ(area->webView().location(), "about:blank");
  }
  engine->getdata(addEmpty());
  EXPECT_TRUE(area->messageBar().isHidden());
}

TEST_F(ContentTest, EmptyEntryGivesANewBlankPage) {
  const int p = addEmpty(static_cast<std::uint8_t>(ContentKind::WebPage));
  ASSERT_TRUE(showAndWait(p));
  const QString page = display().currentPageFile;
  EXPECT_EQ(QFileInfo(page).path(), run());
  EXPECT_TRUE(QFileInfo(page).fileName().endsWith(".htm"));
  EXPECT_EQ(shownFile(), page);
  const std::string expected =
      "<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
      "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">\r\n"
      "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">\r\n"
      "<title>New Page 1</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";
  EXPECT_EQ(fileBytes(run() + "/htmblank.htm"), expected);
  EXPECT_EQ(fileBytes(page), expected);
}

TEST_F(ContentTest, BlankTemplateNamesTheWebBackgroundOnceWritten) {
  book().settings.setU8(store::SettingsBlock::kWebBackType, 2);
  writeFile((run() + "/mzbkimage.jpg").toStdString(), jpegBytes());
  engine->getdata(addEmpty());
  EXPECT_NE(fileBytes(run() + "/htmblank.htm")
                .find("<body background=mzbkimage.jpg></body>\r\n</html>\r\n"),
            std::string::npos);
}

TEST_F(ContentTest, ABlankPageThatCannotBeMadeIsReportedAndNotShown) {
  // A folder where the template belongs: neither it nor its copy can be read.
  ASSERT_TRUE(QDir().mkpath(run() + "/htmblank.htm"));
  engine->getdata(addEmpty(static_cast<std::uint8_t>(ContentKind::WebPage)));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages().front().startsWith("异常70，"))
      << prompter.messages().front().toStdString();
  EXPECT_TRUE(display().currentPageFile.isEmpty());
}

TEST_F(ContentTest, SavingAProgramElsewhereKeepsTheTargetWhenTheCopyFails) {
  const int program = addFile("p.exe", "MZ program", ContentKind::ProgramFile);
  prompter.answer(platform::Prompter::Answer::Yes);
  engine->getdata(program);
  const QString target = QString::fromStdString((dir / "saved.exe").string());
  prompter.answerFile(target);
  engine->saveLaunchFileAs();
  EXPECT_EQ(fileBytes(target), "MZ program");
  EXPECT_TRUE(prompter.messages().isEmpty());

  // The unpacked file is gone: the earlier copy stays and the reason is shown.
  ASSERT_TRUE(QFile::remove(engine->copyPath()));
  prompter.answerFile(target);
  engine->saveLaunchFileAs();
  EXPECT_EQ(fileBytes(target), "MZ program");
  EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(ContentTest, KindsOfANewerVersionGiveTheVersionMessage) {
  const QString message = "该文书是用更高版本的软件制作!请用大等于" +
                          session::Session::fromBook(book().versionString()) +
                          "版本的墨舟文书打开!";
  for (std::uint8_t kind : {8, 9, 14, 255}) {
    const int p = addPlain("newer");
    book().catalog.entry(p).setKind(kind);
    prompter.clear();
    engine->getdata(p);
    EXPECT_EQ(prompter.messages(), QStringList{message}) << int(kind);
    EXPECT_TRUE(display().catalogClicksEnabled);
  }
}

TEST_F(ContentTest, MissingStoreFileGivesNotice22) {
  const int p = addPlain("gone");
  const int other = addPlain("also gone");
  engine->getdata(p);
  QFile::remove(QString::fromStdString(session->work().storePath(store::Store::Content).string()));
  engine->getdata(other);
  EXPECT_EQ(area->textPane().toPlainText(), "gone");  // the view is left as it was
  EXPECT_TRUE(display().catalogClicksEnabled);
  ASSERT_TRUE(waitFor([&] { return !prompter.messages().isEmpty(); }));
  EXPECT_EQ(prompter.messages(), QStringList{session::DeferredNotice::text(22)});
  EXPECT_EQ(prompter.messages().front(), "数据文件已被删除！");
}

TEST_F(ContentTest, DamagedEntryReportsTheStage) {
  const int p = addPlain("text");
  book().catalog.entry(p).setContentSize(1 << 20);  // past the end of the store
  engine->getdata(p);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages().front().startsWith("异常7"))
      << prompter.messages().front().toStdString();
  EXPECT_TRUE(prompter.messages().front().contains("，"));
}

TEST_F(ContentTest, HelpFilesAndProgramsOpenThroughTheDesktop) {
  UsualUmask umask;
  const int help = addFile("h.chm", "help", ContentKind::HelpFile);
  const int program = addFile("p.exe", "MZ", ContentKind::ProgramFile);
  prompter.answer(platform::Prompter::Answer::Yes);
  engine->getdata(help);
  const QString chm = work() + nameStem(book(), help) + ".chm";
  EXPECT_EQ(desktop.opened, QStringList{chm});
  EXPECT_EQ(fileBytes(chm), "help");
  EXPECT_EQ(engine->copyPath(), chm);
  EXPECT_EQ(modeOf(chm.toStdString()), 0600);
  // Saved for the user, the copy is an ordinary file of theirs.
  const QString saved = QString::fromStdString((dir / "saved.chm").string());
  prompter.answerFile(saved);
  engine->saveLaunchFileAs();
  EXPECT_EQ(fileBytes(saved), "help");
  EXPECT_EQ(modeOf(saved.toStdString()), 0644);
  EXPECT_TRUE(display().catalogClicksEnabled);
  EXPECT_EQ(area->viewToggle().text(), "TXT");  // the panes stay as they were

  // Selected again while the help viewer is still starting: nothing more is opened.
  engine->getdata(help);
  EXPECT_EQ(desktop.opened.size(), 1);

  desktop.succeed = false;
  engine->getdata(program);
  EXPECT_EQ(desktop.opened.last(), work() + nameStem(book(), program) + ".exe");
  EXPECT_EQ(prompter.messages(), QStringList{"可执行文件出现错误，不能打开!"});
  EXPECT_TRUE(desktop.launched.isEmpty());  // never started as a command
}

TEST_F(ContentTest, FilesOfABookRunOnlyAfterTheReadersYesAskedOncePerBook) {
  using Kind = platform::ScriptedPrompter::Asked::Kind;
  const int help = addFile("h.chm", "help", ContentKind::HelpFile);
  const int program = addFile("p.exe", "MZ", ContentKind::ProgramFile);
  const int text = addPlain("text");
  auto questions = [&] {
    QStringList asked;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::Question) asked << a.text;
    return asked;
  };
  const QString exe = nameStem(book(), program) + ".exe";

  // "No": nothing runs, the entry says so, and the book is not asked again.
  engine->getdata(text);
  engine->getdata(program);
  ASSERT_EQ(questions().size(), 1);
  EXPECT_TRUE(questions().front().contains(exe)) << questions().front().toStdString();
  EXPECT_TRUE(desktop.opened.isEmpty());
  EXPECT_EQ(book().currentEntry, program);
  EXPECT_EQ(area->viewToggle().text(), "COM");  // the previous entry's text is not left showing
  EXPECT_TRUE(area->messageBar().text().contains(exe));
  engine->getdata(help);
  engine->getdata(program);  // its file is there now: the reuse path asks no more either
  EXPECT_EQ(questions().size(), 1);
  EXPECT_TRUE(desktop.opened.isEmpty());
  // The declined file stays for "chm、exe文件另存为" while the run lasts.
  EXPECT_EQ(fileBytes(work() + exe), "MZ");
  EXPECT_EQ(engine->copyPath(), work() + exe);

  // Another book is asked again; its "Yes" runs its files without more questions.
  emit session->bookAboutToBeReplaced();
  prompter.clear();
  prompter.answer(platform::Prompter::Answer::Yes);
  engine->getdata(program);
  engine->getdata(help);
  EXPECT_EQ(questions().size(), 1);
  EXPECT_EQ(desktop.opened, (QStringList{work() + exe, work() + nameStem(book(), help) + ".chm"}));
}

TEST_F(ContentTest, ADeclinedFileGoesWithTheRun) {
  const int program = addFile("p.exe", "MZ", ContentKind::ProgramFile);
  engine->getdata(program);
  const QString exe = work() + nameStem(book(), program) + ".exe";
  ASSERT_TRUE(QFile::exists(exe));
  engine->deleteallfile();
  EXPECT_FALSE(QFile::exists(exe));
}

TEST_F(ContentTest, ViewToggleSwapsPanesOnlyWhileWritable) {
  engine->getdata(addPlain("text"));
  area->viewToggle().click();
  EXPECT_EQ(area->viewToggle().text(), "COM");
  EXPECT_EQ(display().view, session::View::Web);
  EXPECT_TRUE(display().currentPageFile.isEmpty());
  area->viewToggle().click();
  EXPECT_EQ(area->viewToggle().text(), "TXT");
  EXPECT_EQ(display().view, session::View::Text);

  area->textPane().setReadOnly(true);
  area->viewToggle().click();
  EXPECT_EQ(area->viewToggle().text(), "TXT");
}

TEST_F(ContentTest, ZoomButtonsHideInTheirToolBar) {
  QToolBar bar;
  QList<QAction*> actions;
  for (int i = 0; i < 3; ++i) actions << bar.addWidget(&area->zoomButton(i));
  bar.show();
  engine->getdata(addPlain("text"));
  for (QAction* action : actions) EXPECT_FALSE(action->isVisible());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(area->zoomButton(i).isVisible());
}

TEST_F(ContentTest, ShowEntryRequestedShowsTheEntry) {
  addPlain("one");
  const int p = addPlain("two");
  emit session->showEntryRequested(p);
  EXPECT_EQ(area->textPane().toPlainText(), "two");
  EXPECT_EQ(book().currentEntry, p);
}

TEST_F(ContentTest, LinkTableGoesIntoTheLinkBuffer) {
  const std::string table = text::cp936("链接一\r\nhttp://example.org\r\n");
  const int p = add(EntryStore::prepareRichText("{\\rtf1 text\\par}", table));
  engine->getdata(p);
  EXPECT_EQ(engine->linkBuffer().textCp936(), table);
  engine->getdata(addPlain("no links"));
  EXPECT_TRUE(engine->linkBuffer().textCp936().empty());
}

}  // namespace
}  // namespace mzws::test
