#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/annotation_panel.h"
#include "navigate/annotation_popup.h"
#include "navigate/notes_panel.h"
#include "platform/rich_text_edit.h"
#include "store/book_reader.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "text/annotation_text.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using text::cp936;

// The entry's text: a name, a blank, fifty letters and one more.
const std::string kText = "北京是首都 " + std::string(50, 'a') + "b";

struct AnnotationsWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
  }

  // A book of one text entry, with a notes name, annotations and hidden commands of its own.
  fs::path book(const std::string& name, const std::string& notesName = "01020304.bj",
                const std::string& annotations = {}, store::OpenMode mode = store::OpenMode::Normal,
                const std::set<store::HiddenCommand>& hidden = {}) {
    store::WorkFolder work(dir / ("make-" + name));
    store::Book b(work);
    const int p = b.catalog.append(cp936("第一章"), store::CatalogEntry::fresh());
    store::EntryStore::commit(b, p, store::EntryStore::preparePlainText(cp936(kText)));
    b.settings.setStr(store::SettingsBlock::kNotesName, 20, notesName);
    b.annotations = cp936(annotations);
    b.openMode = mode;
    store::BookSettings(b).setHiddenCommands(hidden);
    const fs::path path = dir / name;
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  }
  void start(const fs::path& path) {
    ASSERT_TRUE(window->startUp({QString::fromStdString(path.string())}));
    ASSERT_TRUE(
        waitUntil([&] { return editor().toPlainText().startsWith(QStringLiteral("北京")); }));
  }

  platform::RichTextEdit& editor() const {
    return window->findChild<content::ContentArea*>()->textPane();
  }
  content::RichTextContent& rich() const { return *window->findChild<content::RichTextContent*>(); }
  navigate::AnnotationPanel& panel() const {
    return *window->findChild<navigate::AnnotationPanel*>();
  }
  navigate::AnnotationPopup& popup() const {
    return *window->findChild<navigate::AnnotationPopup*>();
  }
  navigate::NotesPanel& notes() const { return *window->findChild<navigate::NotesPanel*>(); }
  // The editor's menu item as the reader finds it when the menu opens; null when not shown.
  QAction* editorItem(const QString& text) const {
    rich().updateEditorMenu();
    for (QAction* a : rich().editorMenu().actions())
      if (a->text() == text && a->isVisible()) return a;
    return nullptr;
  }
  QAction* menuItem(const char* name) const {
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(name));
    return a && a->isVisible() ? a : nullptr;
  }
  void add(const QString& name, const QString& text) {
    panel().nameBox()->setText(name);
    panel().textBox()->setPlainText(text);
    QTest::mouseClick(panel().okButton(), Qt::LeftButton);
  }
  std::vector<text::Annotation> records() const {
    return text::listAnnotations(session->book().annotations);
  }
};

TEST_F(AnnotationsWindowTest, TheEditorsMenuNamesTheAnnotationFromTheSelection) {
  start(book("a.mws"));
  struct Case {
    int start, length;
    QString name;
    QWidget* focused;
  } cases[] = {
      {0, 2, QStringLiteral("北京"), panel().textBox()},
      {5, 51, QString(50, QLatin1Char('a')), panel().textBox()},  // trimmed to 50 bytes
      {6, 51, QString(), panel().nameBox()},                      // 51 bytes
      {1, 0, QString(), panel().nameBox()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    panel().textBox()->setPlainText(QStringLiteral("旧的"));
    editor().setSelection(c.start, c.length);
    QAction* item = editorItem(QStringLiteral("添加 注释"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().nameBox()->text(), c.name);
    EXPECT_TRUE(panel().textBox()->toPlainText().isEmpty());
    EXPECT_EQ(window->focusWidget(), c.focused);
  }
  QTest::mouseClick(panel().closeButton(), Qt::LeftButton);
  EXPECT_FALSE(panel().isVisible());
  EXPECT_EQ(session->book().annotations, "");
}

TEST_F(AnnotationsWindowTest, OkPaintsTheWordAndReplacesTheRecordOfItsNameAtTheEnd) {
  start(book("a.mws"));
  editor().setSelection(0, 2);
  editorItem(QStringLiteral("添加 注释"))->trigger();
  panel().textBox()->setPlainText(QStringLiteral("首都\n第二行"));
  QTest::mouseClick(panel().okButton(), Qt::LeftButton);
  EXPECT_EQ(session->book().annotations, cp936("..北京\r\n首都\r\n第二行\r\n....\r\n"));
  EXPECT_EQ(panel().listBox()->toPlainText(), QStringLiteral("..北京\n首都\n第二行\n....\n"));
  EXPECT_EQ(editor().charAttributesAt(0).color, QColor(2, 3, 253));
  EXPECT_EQ(editor().charAttributesAt(1).color, QColor(2, 3, 253));
  EXPECT_NE(editor().charAttributesAt(2).color, QColor(2, 3, 253));
  EXPECT_EQ(window->findChild<content::ContentEngine*>()->linkBuffer().textCp936(), "haslink");
  EXPECT_TRUE(rich().hasUnsavedEdits());
  EXPECT_NE(session->book().state, 1);

  // From the File menu: the name box, and the selection goes.
  editor().setSelection(2, 3);
  menuItem("addAnnotation")->trigger();
  EXPECT_EQ(editor().selectionLength(), 0);
  EXPECT_EQ(window->focusWidget(), panel().nameBox());
  add(QStringLiteral("上海"), QStringLiteral("沪"));
  add(QStringLiteral("北京"), QStringLiteral("简称京"));
  EXPECT_EQ(records(), (std::vector<text::Annotation>{{cp936("上海"), cp936("沪")},
                                                      {cp936("北京"), cp936("简称京")}}));

  // Both boxes must hold something.
  QTest::mouseClick(panel().newButton(), Qt::LeftButton);
  EXPECT_TRUE(panel().nameBox()->text().isEmpty());
  add(QStringLiteral("广州"), QString());
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("注释标题和内容都不能为空!")});
  EXPECT_EQ(window->focusWidget(), panel().nameBox());
  EXPECT_EQ(records().size(), 2u);

  // The whole text can be edited while the editor is writable, and travels with the book.
  panel().listBox()->setPlainText(QStringLiteral("..广州\n穗\n....\n"));
  EXPECT_EQ(session->book().annotations, cp936("..广州\r\n穗\r\n....\r\n"));
  prompter.answer(platform::Prompter::Answer::Yes);  // store the edited entry
  menuCommand(*window, QStringLiteral("保存(&S)"))->trigger();
  store::WorkFolder work(dir / "reread");
  store::Book reread(work);
  store::BookReader::open(reread, store::locateBook(dir / "a.mws"), {});
  EXPECT_EQ(reread.annotations, cp936("..广州\r\n穗\r\n....\r\n"));
}

TEST_F(AnnotationsWindowTest, AReadOnlyEditorKeepsTheRecordsAndTheirList) {
  start(book("a.mws", "01020304.bj", "..北京\r\n首都\r\n....\r\n"));
  menuItem("addAnnotation")->trigger();
  editor().setReadOnly(true);
  EXPECT_TRUE(panel().listBox()->isReadOnly());
  add(QStringLiteral("北京"), QStringLiteral("简称京"));
  EXPECT_EQ(records(), (std::vector<text::Annotation>{{cp936("北京"), cp936("首都")},
                                                      {cp936("北京"), cp936("简称京")}}));
  EXPECT_EQ(editor().charAttributesAt(0).color, QColor(0, 0, 0));
  editor().setReadOnly(false);
  EXPECT_FALSE(panel().listBox()->isReadOnly());
}

TEST_F(AnnotationsWindowTest, TheCommandsShowWhereTheBookAllowsThem) {
  using store::HiddenCommand;
  using store::OpenMode;
  struct Case {
    OpenMode mode;
    std::set<HiddenCommand> hidden;
    bool fileItem, editorItem, notesButton;
  } cases[] = {
      {OpenMode::Normal, {}, true, true, true},
      {OpenMode::Normal, {HiddenCommand::Annotations}, false, false, true},
      {OpenMode::Normal, {HiddenCommand::ReadingNotes}, true, true, false},
      {OpenMode::ReadOnly, {}, false, false, true},
  };
  ASSERT_TRUE(window->startUp({}));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    window->opener().openFile(
        book("b" + std::to_string(n++) + ".mws", "01020304.bj", {}, c.mode, c.hidden), false);
    EXPECT_EQ(menuItem("addAnnotation") != nullptr, c.fileItem);
    EXPECT_EQ(editorItem(QStringLiteral("添加 注释")) != nullptr, c.editorItem);
    EXPECT_EQ(menuItem("notesButton") != nullptr, c.notesButton);
  }
}

TEST_F(AnnotationsWindowTest, TheFirstNameFoundPopsUpBesideThePointerAndADoubleClickHidesIt) {
  start(book("a.mws", "01020304.bj", "..北京市\r\n首都\r\n....\r\n..北京\r\n简称京\r\n....\r\n"));
  window->setGeometry(60, 40, 900, 600);
  const QPoint pointer = window->mapToGlobal(QPoint(400, 300));
  emit session->annotationRequested(QStringLiteral("北京"), pointer);
  ASSERT_TRUE(popup().isVisible());
  EXPECT_EQ(popup().toPlainText(), QStringLiteral("首都"));
  EXPECT_EQ(popup().pos(), navigate::AnnotationPopup::placement(pointer, window->frameGeometry(),
                                                                window->screen()->geometry()) +
                               QPoint(0, window->menuBar()->height()));
  EXPECT_EQ(popup().size(), QSize(281, 113));
  EXPECT_EQ(popup().palette().color(QPalette::Base), QColor(251, 213, 244));
  EXPECT_EQ(popup().toolTip(), QStringLiteral("双击稳藏"));
  EXPECT_EQ(window->focusWidget(), &popup());

  QTest::mouseDClick(popup().viewport(), Qt::LeftButton);
  EXPECT_FALSE(popup().isVisible());
  EXPECT_EQ(window->focusWidget(), &editor());

  // A name without a record, or with an empty text, shows nothing.
  session->book().annotations += cp936("..空\r\n....\r\n");
  for (const char* name : {"上海", "空"}) {
    emit session->annotationRequested(QString::fromUtf8(name), pointer);
    EXPECT_FALSE(popup().isVisible()) << name;
  }

  // Leaving the pop-up hides it.
  window->show();
  window->activateWindow();
  if (!waitUntil([&] { return window->isActiveWindow(); }, 2000))
    GTEST_SKIP() << "no window activation";
  emit session->annotationRequested(QStringLiteral("北京市"), pointer);
  ASSERT_TRUE(waitUntil([&] { return popup().hasFocus(); }));
  editor().setFocus();
  EXPECT_TRUE(waitUntil([&] { return !popup().isVisible(); }));
}

TEST(AnnotationPopupPlace, AboveThePointerInTheLowerHalfAndClearOfTheEdges) {
  const QRect screen(0, 0, 1280, 800), frame(100, 50, 900, 700);
  struct Case {
    QPoint pointer;
    QRect screen, frame;
    QPoint place;
  } cases[] = {
      {{500, 300}, screen, frame, {255, 215}},  // centred, below
      {{500, 600}, screen, frame, {255, 382}},  // lower half: above
      {{400, 400}, screen, frame, {155, 315}},  // the middle counts as the upper half
      {{400, 401}, screen, frame, {155, 183}},
      {{139, 300}, screen, frame, {10, 215}},   // near the screen's left edge
      {{861, 300}, screen, frame, {599, 215}},  // near the window's right edge
      {{860, 300}, screen, frame, {615, 215}},
      {{1300, 300}, {1280, 0, 1280, 800}, {1200, 50, 900, 700}, {10, 215}},  // second screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(navigate::AnnotationPopup::placement(c.pointer, c.frame, c.screen), c.place)
        << c.pointer.x() << "," << c.pointer.y();
}

TEST_F(AnnotationsWindowTest, ReadingNotesStayWithTheirBookAcrossRuns) {
  const fs::path first = book("first.mws", "01020304.bj");
  const fs::path second = book("second.mws", "05060708.bj");
  // A name that would leave the notes folder is replaced when the book is opened.
  const fs::path stray = book("stray.mws", "../../x.txt");
  start(first);
  QAction* bj = menuItem("notesButton");
  ASSERT_NE(bj, nullptr);
  bj->trigger();
  ASSERT_TRUE(notes().isVisible());
  EXPECT_TRUE(notes().textBox()->toPlainText().isEmpty());
  notes().textBox()->setPlainText(QStringLiteral("第一行\n第二行"));
  QTest::mouseClick(notes().saveButton(), Qt::LeftButton);
  EXPECT_FALSE(notes().isVisible());
  const fs::path folder = dir / "home" / "读书笔记";
  EXPECT_EQ(readFile(folder / "01020304.bj"), cp936("第一行\r\n第二行"));

  // Another book starts empty; closing keeps nothing.
  bj->trigger();
  window->opener().openFile(second, false);
  EXPECT_FALSE(notes().isVisible());
  EXPECT_TRUE(notes().textBox()->toPlainText().isEmpty());
  bj->trigger();
  EXPECT_TRUE(notes().textBox()->toPlainText().isEmpty());
  notes().textBox()->setPlainText(QStringLiteral("不存"));
  QTest::mouseClick(notes().closeButton(), Qt::LeftButton);
  EXPECT_FALSE(notes().isVisible());
  EXPECT_FALSE(fs::exists(folder / "05060708.bj"));

  window->opener().openFile(stray, false);
  const std::string strayName = session->book().settings.notesName();
  EXPECT_TRUE(store::Book::keepsNotesName(strayName)) << strayName;
  bj->trigger();
  notes().textBox()->setPlainText(QStringLiteral("留在这里"));
  QTest::mouseClick(notes().saveButton(), Qt::LeftButton);
  EXPECT_TRUE(fs::exists(folder / strayName));
  EXPECT_FALSE(fs::exists(dir / "x.txt"));

  // A second run over the same home finds the first book's notes.
  window->close();
  window.reset();
  session = std::make_unique<session::Session>(dir / "home" / "mztmp1", prompter, desktop);
  window = std::make_unique<app::MainWindow>(*session, floating);
  start(first);
  menuItem("notesButton")->trigger();
  EXPECT_EQ(notes().textBox()->toPlainText(), QStringLiteral("第一行\n第二行"));
  EXPECT_TRUE(prompter.messages().isEmpty());
}

}  // namespace
}  // namespace mzws::test
