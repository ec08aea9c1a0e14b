// What a reader reaches in the window: bookmarks from every menu, the visited entries behind
// "后退" and "前进", the text font of a locked book, what upgrade files bring, pictures marked
// for a window of their own, the formatting buttons, redo, the catalog's expanded branches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app/skin_frame.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/format_chooser.h"
#include "content/rich_text_content.h"
#include "navigate/bookmark_tab.h"
#include "navigate/catalog_edit_column.h"
#include "navigate/catalog_model.h"
#include "navigate/catalog_pane.h"
#include "navigate/entry_properties_panel.h"
#include "navigate/index_tab.h"
#include "navigate/search_tab.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "store/book_reader.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/upgrade_files.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::OpenMode;

// Answers the font dialog with bold and counts how often it was asked.
struct BoldChooser : content::FormatChooser {
  std::optional<content::FontChoice> chooseFont(const platform::CharAttributes&, bool) override {
    ++asked;
    content::FontChoice choice;
    choice.attributes.style = platform::CharAttributes::Bold;
    return choice;
  }
  std::optional<QColor> chooseColour(const QColor&) override { return std::nullopt; }
  std::optional<content::TableSize> chooseTableSize() override { return std::nullopt; }
  int asked = 0;
};

struct ReaderWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
  }
  QTabWidget* tabs() const { return window->findChild<QTabWidget*>(QStringLiteral("catalogTabs")); }
  navigate::CatalogPane* pane() const { return window->findChild<navigate::CatalogPane*>(); }
  QTreeView* tree() const { return pane()->tree(); }
  content::ContentArea* area() const { return window->findChild<content::ContentArea*>(); }
  QToolBar* toolBar() const { return window->findChild<QToolBar*>(QStringLiteral("toolBar")); }
  QAction* toolButton(const QString& caption) const {
    for (QAction* a : toolBar()->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }

  // The item of the menu that popped up, when it is shown there.
  static QAction* popupItem(const QString& caption) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->isVisible() && a->text() == caption) return a;
    return nullptr;
  }
  // Picks an item from the menu that popped up and closes the menu.
  static bool pick(const QString& caption) {
    QAction* a = popupItem(caption);
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    if (!a) return false;
    a->trigger();
    return true;
  }
  // Right-clicks on the catalog tree.
  void rightClickCatalog() {
    const QPoint at = tree()->visualRect(pane()->model().indexOf(0)).center();
    emit tree()->customContextMenuRequested(at);
  }
  // Right-clicks in the editor.
  void rightClickEditor() {
    QWidget* viewport = area()->textPane().viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(10, 10));
  }
  // Clicks the button of a tool-bar action.
  void click(QAction* action) {
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isVisible());
    QTest::mouseClick(toolBar()->widgetForAction(action), Qt::LeftButton);
  }
  // Clicks a row of a list and waits for nothing: lists act on the click.
  static void clickRow(QListWidget* list, int row) {
    ASSERT_LT(row, list->count());
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // A book of a text, a picture, a PDF and a web page, in this order.
  fs::path mixedBook() {
    const fs::path source = dir / "source";
    fs::create_directories(source);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(QString::fromStdString((source / "p.jpg").string()), "JPG"));
    writeFile(source / "d.pdf", "%PDF-1.4\n%%EOF\n");
    writeFile(source / "page.htm", "<html><body><p>page</p></body></html>");
    store::WorkFolder work(dir / "make-mixed");
    store::Book b(work);
    auto add = [&](const char* title, const store::PreparedContent& content) {
      const int p = b.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
      store::EntryStore::commit(b, p, content);
    };
    using store::EntryStore;
    add("文", EntryStore::preparePlainText(text::cp936("正文")));
    add("图", EntryStore::prepareFile(source / "p.jpg", store::ContentKind::JpegPicture));
    add("表", EntryStore::prepareFile(source / "d.pdf", store::ContentKind::PdfDocument));
    add("页", EntryStore::prepareWebPage(source / "page.htm"));
    const fs::path path = dir / "mixed.mws";
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  }
  // Clicks an entry in the catalog and waits until it is current; a page still loading takes
  // the click back, as it would the user's.
  void clickEntry(int position) {
    ASSERT_TRUE(waitUntil([&] { return session->display().catalogClicksEnabled; }, 15000));
    tabs()->setCurrentWidget(pane());
    const QRect rect = tree()->visualRect(pane()->model().indexOf(position));
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(waitUntil([&] { return session->book().currentEntry == position; }));
  }
};

TEST_F(ReaderWindowTest, ReadersBookmarkFromEveryMenuAndTheSideFileKeepsIt) {
  enum class From { CatalogMenu, EditorMenu, Button };
  struct Case {
    const char* name;
    OpenMode mode;
    From from;
  };
  const Case cases[] = {
      {"read-only, catalog menu", OpenMode::ReadOnly, From::CatalogMenu},
      {"browse, catalog menu", OpenMode::Browse, From::CatalogMenu},
      {"read-only, editor menu", OpenMode::ReadOnly, From::EditorMenu},
      {"browse, SQ", OpenMode::Browse, From::Button},
  };
  ASSERT_TRUE(window->startUp({}));
  std::vector<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookSpec spec;
    spec.entries = {{"一", "甲"}, {"二", "乙"}, {"三", "丙"}};
    spec.mode = c.mode;
    names.push_back("Reader" + std::to_string(names.size()));
    // Opening the next book keeps the bookmarks of the one before.
    prompter.answerFile(QString::fromStdString(executableBook(names.back(), spec, 940).string()));
    window->opener().openCommand();
    ASSERT_TRUE(session->book().locked());
    clickEntry(2);
    switch (c.from) {
      case From::CatalogMenu:
        rightClickCatalog();
        EXPECT_TRUE(pick(QStringLiteral("添加到书签(&A)")));
        break;
      case From::EditorMenu:
        rightClickEditor();
        EXPECT_TRUE(pick(QStringLiteral("添加到书签(&A)")));
        break;
      case From::Button:
        click(toolButton(QStringLiteral("SQ")));
        break;
    }
    tabs()->setCurrentWidget(window->findChild<navigate::BookmarkTab*>());
    auto* list = window->findChild<QListWidget*>(QStringLiteral("bookmarkList"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("三"));
  }
  window->close();
  for (const std::string& name : names)
    EXPECT_EQ(readFile(dir / (name + "书签.msq")), std::string("\x01\0\0\0\x02\0\0\0", 8)) << name;
}

TEST_F(ReaderWindowTest, BackReturnsThroughEveryKindOfJump) {
  enum class From { Catalog, Bookmark, Search, Index };
  const std::pair<const char*, From> cases[] = {{"catalog", From::Catalog},
                                                {"bookmark", From::Bookmark},
                                                {"search", From::Search},
                                                {"index", From::Index}};
  BookSpec spec;
  spec.entries = {{"甲", "一"}, {"乙", "二"}, {"丙", "三"}, {"丁", "四"}};
  const fs::path book = writeBook("history.mws", spec);
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));
  for (const auto& [name, from] : cases) {
    SCOPED_TRACE(name);
    ASSERT_EQ(window->opener().openFile(book, false), app::BookOpener::Result::Opened);
    ASSERT_EQ(session->book().currentEntry, 0);
    clickEntry(1);
    clickEntry(2);
    switch (from) {
      case From::Catalog:
        clickEntry(3);
        break;
      case From::Bookmark: {
        session->book().catalog.entry(3).setBookmarked(true);
        tabs()->setCurrentWidget(window->findChild<navigate::BookmarkTab*>());
        clickRow(window->findChild<QListWidget*>(QStringLiteral("bookmarkList")), 0);
        break;
      }
      case From::Search: {
        auto* tab = window->findChild<navigate::SearchTab*>();
        tabs()->setCurrentWidget(tab);
        tab->keywordBox()->setText(QStringLiteral("丁"));
        QMetaObject::invokeMethod(tab->keywordBox(), "returnPressed");
        clickRow(tab->results(), 0);
        break;
      }
      case From::Index: {
        auto* tab = window->findChild<navigate::IndexTab*>();
        tabs()->setCurrentWidget(tab);
        const QList<QListWidgetItem*> found =
            tab->list()->findItems(QStringLiteral("丁"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        clickRow(tab->list(), tab->list()->row(found.first()));
        break;
      }
    }
    ASSERT_EQ(session->book().currentEntry, 3);
    QList<int> visited;
    for (const char* button : {"后退", "后退", "后退", "前进", "前进", "前进"}) {
      click(toolButton(QString::fromUtf8(button)));
      visited << session->book().currentEntry;
    }
    EXPECT_EQ(visited, (QList<int>{2, 1, 0, 1, 2, 3}));
  }
  window->close();
}

TEST_F(ReaderWindowTest, TheTextFontCommandRestylesALockedBooksText) {
  BoldChooser chooser;
  window->findChild<content::RichTextContent*>()->setChooser(&chooser);
  ASSERT_TRUE(window->startUp({}));
  for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Browse}) {
    SCOPED_TRACE(static_cast<int>(mode));
    BookSpec spec;
    spec.entries = {{"一", "天地玄黄"}, {"二", "宇宙洪荒"}};
    spec.mode = mode;
    spec.fontCommand = true;
    const fs::path book = writeBook("font" + std::to_string(static_cast<int>(mode)) + ".mws", spec);
    ASSERT_EQ(window->opener().openFile(book, false), app::BookOpener::Result::Opened);
    ASSERT_TRUE(waitUntil([&] { return area()->textPane().toPlainText() == "天地玄黄"; }));
    const int asked = chooser.asked;
    const int state = session->book().state;
    auto* button = window->findChild<QToolButton*>(QStringLiteral("settingsButton"));
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(pick(QStringLiteral("文本字体设置(&T)")));
    EXPECT_EQ(chooser.asked, asked + 1);
    platform::RichTextEdit& editor = area()->textPane();
    EXPECT_EQ(editor.selectionLength(), 0);
    editor.setSelection(3, 1);
    EXPECT_TRUE(editor.charAttributes().style & platform::CharAttributes::Bold);
    EXPECT_EQ(session->book().state, state);
  }
  window->close();
}

TEST_F(ReaderWindowTest, AnUpgradeFileCaptionsTheWindowAndFillsTheNoticeLine) {
  struct Case {
    const char* name;
    const char* bookCaption;     // S0 of the published book
    const char* upgradeCaption;  // caption and notice of the upgrade file
    const char* upgradeNotice;
    const char* caption;  // what the window then shows
    const char* notice;
  };
  const Case cases[] = {
      {"caption and notice", "", "增补版", "增补提示", "增补版", "增补提示"},
      {"caption over the book's", "原标题!end!原提示", "增补版", "", "增补版", "原提示"},
  };
  ASSERT_TRUE(window->startUp({}));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each book in a folder of its own, where its upgrade file goes.
    const std::string name = "pub" + std::to_string(n++);
    fs::create_directories(dir / name);
    BookSpec spec;
    spec.entries = {{"序", "正文"}};
    spec.mode = OpenMode::Browse;
    spec.caption = c.bookCaption;
    spec.upgradePassword = "升级";
    spec.browseTitle = "书名";
    spec.skin = 1;
    const fs::path exe = executableBook(name + "/book", spec, 940);

    store::WorkFolder work(dir / name / "author");
    store::Book upgrade(work);
    const int p = upgrade.catalog.append(text::cp936("增补"), store::CatalogEntry::fresh());
    store::EntryStore::commit(upgrade, p,
                              store::EntryStore::preparePlainText(text::cp936("增补正文")));
    store::BookSettings(upgrade).setCaptionAndNotice(text::cp936(c.upgradeCaption),
                                                     text::cp936(c.upgradeNotice));
    ASSERT_TRUE(store::UpgradeFiles::saveUpgradeFile(
        upgrade, store::UpgradeFiles::chooseMainFile(exe), text::cp936("升级")));

    ASSERT_EQ(window->opener().openFile(exe, false), app::BookOpener::Result::Opened);
    ASSERT_EQ(session->book().catalog.size(), 2);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("noticeLine"))->text(),
              QString::fromUtf8(c.notice));
    // The skin's top bar shows the caption too, not the book's title.
    EXPECT_TRUE(waitUntil([&] {
      return window->findChild<app::SkinFrame*>()->title() == QString::fromUtf8(c.caption);
    }));
  }
  window->close();
}

TEST_F(ReaderWindowTest, APictureMarkedForItsOwnWindowShowsInTheWindowMeanwhile) {
  const fs::path book = mixedBook();
  const int text = 0, picture = 1;
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));

  // "目录属性" on the picture, "在新窗口中打开图片(JPG、GIF)" ticked, "确定".
  clickEntry(picture);
  QTest::mouseClick(&pane()->findChild<navigate::CatalogEditColumn*>()->button(
                        navigate::CatalogEditColumn::Button::Properties),
                    Qt::LeftButton);
  auto* panel = window->findChild<navigate::EntryPropertiesPanel*>();
  ASSERT_TRUE(panel && panel->isVisible());
  ASSERT_TRUE(panel->pictureWindowBox()->isEnabled());
  panel->pictureWindowBox()->setChecked(true);
  QTest::mouseClick(panel->okButton(), Qt::LeftButton);
  ASSERT_EQ(session->book().catalog.entry(picture).linkOffset(), -1);

  clickEntry(text);
  clickEntry(picture);
  EXPECT_EQ(area()->viewToggle().text(), QStringLiteral("COM"));
  const QString page = session->display().currentPageFile;
  EXPECT_TRUE(page.endsWith(QStringLiteral(".htm"))) << page.toStdString();
  EXPECT_TRUE(waitUntil(
      [&] {
        return area()->webPane().isVisible() &&
               area()->webView().location().endsWith(QFileInfo(page).fileName());
      },
      15000))
      << area()->webView().location().toStdString();
  window->close();
}

TEST_F(ReaderWindowTest, TheFormattingButtonsWorkOnlyWithTheTextInFront) {
  ASSERT_TRUE(window->startUp({QString::fromStdString(mixedBook().string())}));
  auto* format = window->findChild<QToolBar*>(QStringLiteral("formatToolBar"));
  auto buttonsEnabled = [&] {
    for (QAction* a : format->actions())
      if (!a->isSeparator() && !format->widgetForAction(a)->isEnabled()) return false;
    return true;
  };
  const std::pair<const char*, int> cases[] = {{"picture", 1}, {"PDF", 2}, {"web page", 3}};
  for (const auto& [name, position] : cases) {
    SCOPED_TRACE(name);
    clickEntry(0);
    ASSERT_TRUE(format->isVisible());
    EXPECT_TRUE(buttonsEnabled());
    clickEntry(position);
    EXPECT_FALSE(buttonsEnabled());
    // "TXT" brings the editor forward, and the buttons with it.
    ASSERT_TRUE(waitUntil([&] { return session->display().catalogClicksEnabled; }, 15000));
    QTest::mouseClick(&area()->viewToggle(), Qt::LeftButton);
    ASSERT_TRUE(area()->textInFront());
    EXPECT_TRUE(buttonsEnabled());
  }
  window->close();
}

TEST_F(ReaderWindowTest, RedoTakesBackAnUndoFromTheMenuAndWithCtrlY) {
  ASSERT_TRUE(window->startUp({QString::fromStdString(threeChapters().string())}));
  platform::RichTextEdit& editor = area()->textPane();
  ASSERT_FALSE(editor.isReadOnly());
  editor.setFocus();
  editor.moveCursor(QTextCursor::End);
  QTest::keyClicks(&editor, QStringLiteral("ab"));
  const QString typed = editor.toPlainText();
  ASSERT_TRUE(typed.endsWith(QStringLiteral("ab")));
  for (const char* redo : {"Ctrl+Y", "menu"}) {
    SCOPED_TRACE(redo);
    rightClickEditor();
    ASSERT_TRUE(pick(QStringLiteral("撤消(&U)")));
    ASSERT_NE(editor.toPlainText(), typed);
    if (std::string(redo) == "menu") {
      rightClickEditor();
      QAction* item = popupItem(QStringLiteral("恢复(&R)"));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
      ASSERT_TRUE(pick(QStringLiteral("恢复(&R)")));
    } else {
      editor.setFocus();
      QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(editor.toPlainText(), typed);
  }
  window->close();
}

TEST_F(ReaderWindowTest, ABookOpensWithTheBranchesLeftExpanded) {
  // Two books of 卷一 (章一 (节), 章二), 卷二 (章三).
  auto nestedBook = [&](const std::string& name) {
    BookSpec spec;
    spec.entries = {{"卷一", "一"}, {"章一", "二"}, {"节", "三"},
                    {"章二", "四"}, {"卷二", "五"}, {"章三", "六"}};
    const fs::path path = writeBook(name, spec);
    store::WorkFolder work(dir / ("make-nested-" + name));
    store::Book b(work);
    store::BookReader::open(b, store::locateBook(path));
    b.catalog.moveBranch(1, 0, store::AttachMode::AddChild);
    b.catalog.moveBranch(2, 1, store::AttachMode::AddChild);
    b.catalog.moveBranch(3, 0, store::AttachMode::AddChild);
    b.catalog.moveBranch(5, 4, store::AttachMode::AddChild);
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  };
  const fs::path book = nestedBook("volumes.mws");
  const fs::path other = nestedBook("other.mws");
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));
  ASSERT_EQ(session->book().catalog.level(2), 2);

  auto expanded = [&] {
    QList<int> open;
    for (int p = 0; p < session->book().catalog.size(); ++p)
      if (tree()->isExpanded(pane()->model().indexOf(p))) open << p;
    return open;
  };
  auto clickArrow = [&](int position) {
    const QRect rect = tree()->visualRect(pane()->model().indexOf(position));
    const QPoint arrow(rect.left() - tree()->indentation() / 2, rect.center().y());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, arrow);
  };
  auto menuItem = [&](const char* caption) {
    return [this, caption] {
      rightClickCatalog();
      EXPECT_TRUE(pick(QString::fromUtf8(caption)));
    };
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    QList<int> expanded;  // once the book opens again
  };
  const Step steps[] = {
      {"arrows",
       [&] {
         clickArrow(0);
         clickArrow(1);
       },
       {0, 1}},
      {"one collapsed", [&] { clickArrow(1); }, {0}},
      {"expand all", menuItem("展开全部目录(&O)"), {0, 1, 4}},
      {"collapse all", menuItem("关闭全部目录(&C)"), {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->opener().openFile(other, false), app::BookOpener::Result::Opened);
    EXPECT_EQ(expanded(), QList<int>{});
    ASSERT_EQ(window->opener().openFile(book, false), app::BookOpener::Result::Opened);
    EXPECT_EQ(expanded(), step.expanded);
  }
  window->close();
}

}  // namespace
}  // namespace mzws::test
