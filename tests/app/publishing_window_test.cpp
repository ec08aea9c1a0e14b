#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <array>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app/password_panel.h"
#include "app_fixture.h"
#include "publish/book_settings_dialog.h"
#include "publish/executable_command.h"
#include "session/deferred_notice.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/program_blocks.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::HiddenCommand;
using store::OpenMode;

struct PublishingWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  fs::path book(const std::string& name, OpenMode mode, const std::set<HiddenCommand>& hidden) {
    store::WorkFolder work(dir / ("make-" + name));
    store::Book b(work);
    for (const char* title : {"第一章", "第二章"}) {
      const int p = b.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
      store::EntryStore::commit(b, p, store::EntryStore::preparePlainText(text::cp936("正文")));
    }
    b.openMode = mode;
    store::BookSettings(b).setHiddenCommands(hidden);
    const fs::path path = dir / name;
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  }
  void open(const fs::path& path) { window->opener().openFile(path, false); }

  QAction* menuItem(const QString& caption) const { return menuCommand(*window, caption); }
  QAction* toolButton(const QString& caption) const {
    for (QAction* a : window->findChild<QToolBar*>(QStringLiteral("toolBar"))->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }
};

TEST_F(PublishingWindowTest, OpenModesAndHiddenFlagsHideTheirCommands) {
  struct Case {
    OpenMode mode;
    std::set<HiddenCommand> hidden;
    QStringList hiddenItems, shownItems, hiddenButtons, shownButtons;
  };
  const std::vector<Case> cases = {
      {OpenMode::Normal,
       {},
       {},
       {"文件(&F)", "生成可执行文件(&M)", "保存(&S)", "设置(&S)", "密码修改(&M)"},
       {},
       {"Exe", "保存", "上一页", "下一页"}},
      {OpenMode::Normal,
       {HiddenCommand::Settings, HiddenCommand::MakeExecutable, HiddenCommand::PreviousPage},
       {"设置(&S)", "生成可执行文件(&M)"},
       {"文件(&F)", "保存(&S)"},
       {"Exe", "上一页"},
       {"保存", "下一页"}},
      {OpenMode::ReadOnly,
       {},
       {"生成可执行文件(&M)", "密码修改(&M)", "设置(&S)", "保存(&S)", "另存为(&A)"},
       {"文件(&F)", "打开(&O)"},
       {"新建", "打开", "保存", "另存为", "Exe"},
       {"后退", "前进"}},
      {OpenMode::Browse,
       {HiddenCommand::NextPage},
       {"文件(&F)", "设置(&S)", "使用帮助(&H)"},
       {},
       {"Exe", "下一页", "帮助"},
       {"后退", "上一页"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    open(book("b" + std::to_string(n++) + ".mws", c.mode, c.hidden));
    const std::string at = "case " + std::to_string(n);
    for (const QString& caption : c.hiddenItems)
      if (QAction* a = menuItem(caption)) {
        EXPECT_FALSE(a->isVisible()) << at << caption.toStdString();
      }
    for (const QString& caption : c.shownItems) {
      QAction* a = menuItem(caption);
      ASSERT_NE(a, nullptr) << caption.toStdString();
      EXPECT_TRUE(a->isVisible()) << at << caption.toStdString();
    }
    for (const QString& caption : c.hiddenButtons)
      if (QAction* a = toolButton(caption)) {
        EXPECT_FALSE(a->isVisible()) << at << caption.toStdString();
      }
    for (const QString& caption : c.shownButtons) {
      QAction* a = toolButton(caption);
      ASSERT_NE(a, nullptr) << caption.toStdString();
      EXPECT_TRUE(a->isVisible()) << at << caption.toStdString();
    }
  }
}

TEST_F(PublishingWindowTest, BrowseBooksTakeTheirToolBarChoices) {
  store::WorkFolder work(dir / "make");
  store::Book b(work);
  for (const char* title : {"第一章", "第二章"})
    b.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
  b.openMode = OpenMode::Browse;
  store::BookSettings(b).setHideSettingsButton(true);
  const fs::path path = dir / "browse.mws";
  store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
  window->show();
  open(path);
  auto* settings = window->findChild<QToolButton*>(QStringLiteral("settingsButton"));
  ASSERT_NE(settings, nullptr);
  // The tool bar lays its buttons out when the event loop runs.
  EXPECT_TRUE(waitUntil([&] { return !settings->isVisible(); }));
  store::BookSettings(b).setHideToolbar(true);
  store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
  open(path);
  EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("toolBar"))->isVisible());
  // A normal book brings everything back.
  open(book("normal.mws", OpenMode::Normal, {}));
  EXPECT_TRUE(window->findChild<QToolBar*>(QStringLiteral("toolBar"))->isVisible());
  EXPECT_TRUE(waitUntil([&] { return settings->isVisible(); }));
}

TEST_F(PublishingWindowTest, BrowseBooksBringTheirSideTabs) {
  auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("catalogTabs"));
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  auto shownTabs = [&] {
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->isTabVisible(i)) shown << tabs->tabText(i);
    return shown;
  };
  auto browseBook = [&](const std::string& name, std::array<std::uint8_t, 4> options) {
    store::WorkFolder work(dir / ("make-" + name));
    store::Book b(work);
    b.catalog.append(text::cp936("第一章"), store::CatalogEntry::fresh());
    b.openMode = OpenMode::Browse;
    for (std::size_t i = 0; i < options.size(); ++i)
      b.settings.setU8(store::SettingsBlock::kDisplayOptions + i, options[i]);
    const fs::path path = dir / name;
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  };
  window->show();
  open(browseBook("two.mws", {0, 1, 1, 0}));
  EXPECT_EQ(shownTabs(), QStringList({"目录", "索引"}));
  EXPECT_TRUE(session->options().hiddenTabs[1]);

  // With every tab left out the pane goes, and a notice no longer ends the program with it.
  open(browseBook("none.mws", {1, 1, 1, 1}));
  EXPECT_FALSE(tabs->isVisible());
  session->notices().raiseText(QStringLiteral("提示一下"));
  waitPastNotices();
  EXPECT_TRUE(window->isVisible());
  open(browseBook("all.mws", {0, 0, 0, 0}));
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(shownTabs(), captions);
}

TEST_F(PublishingWindowTest, TheBannerShowsAndOpensTheStartUpLinks) {
  auto withBanner = [&](const std::string& name, bool linksOnOpen) {
    store::WorkFolder work(dir / ("make-" + name));
    store::Book b(work);
    b.catalog.append(text::cp936("第一章"), store::CatalogEntry::fresh());
    b.openMode = OpenMode::Browse;
    QImage image(40, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    store::BookSettings s(b);
    s.setBanner(bmp.toStdString());
    s.setStartupLinks("file:///etc/passwd;;;http://a.example/");
    s.setLinksOnOpen(linksOnOpen);
    const fs::path path = dir / name;
    store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
    return path;
  };
  window->show();
  auto* banner = window->findChild<QLabel*>(QStringLiteral("banner"));
  ASSERT_NE(banner, nullptr);
  open(withBanner("quiet.mws", false));
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->pixmap().size(), QSize(40, 12));
  EXPECT_TRUE(desktop.opened.isEmpty());
  QTest::mouseClick(banner, Qt::LeftButton);
  EXPECT_EQ(desktop.opened, QStringList{"http://a.example/"});

  desktop.opened.clear();
  open(withBanner("links.mws", true));
  EXPECT_EQ(desktop.opened, QStringList{"http://a.example/"});
  open(book("plain.mws", OpenMode::Normal, {}));
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(PublishingWindowTest, ABookBringsItsWindowColoursAndCatalogFont) {
  store::WorkFolder work(dir / "make");
  store::Book b(work);
  b.catalog.append(text::cp936("第一章"), store::CatalogEntry::fresh());
  const std::array<std::int32_t, 6> colours = {0x00EDEEE8, 0x00E6E9E8, 0x00FF6496,
                                               0x00000080, 0x0000FF00, 0x00FABCC2};
  for (std::size_t i = 0; i < colours.size(); ++i)
    b.settings.setI32(store::SettingsBlock::kColours + 4 * i, colours[i]);
  b.settings.setStr(store::SettingsBlock::kTreeFont, 22, text::cp936("文泉驿微米黑"));
  b.settings.setI32(store::SettingsBlock::kTreeFontSize, 14);
  b.settings.setI32(store::SettingsBlock::kTreeFontColour, 0x000000FF);
  const fs::path path = dir / "colours.mws";
  store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
  auto* tree = window->findChild<QTreeView*>(QStringLiteral("catalogTree"));
  const QFont defaultFont = tree->font();
  const QColor defaultWindow = window->palette().color(QPalette::Window);

  open(path);
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(232, 238, 237));
  EXPECT_EQ(
      window->findChild<QToolBar*>(QStringLiteral("toolBar"))->palette().color(QPalette::Button),
      QColor(194, 188, 250));
  const QString sheet = window->menuBar()->styleSheet();
  for (const char* colour : {"#e8e9e6", "#9664ff", "#800000", "#00ff00"})
    EXPECT_TRUE(sheet.contains(QLatin1String(colour))) << colour;
  EXPECT_EQ(tree->font().family(), QStringLiteral("文泉驿微米黑"));
  EXPECT_EQ(tree->font().pointSize(), 14);
  EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(255, 0, 0));

  open(book("plain.mws", OpenMode::Normal, {}));
  EXPECT_EQ(window->palette().color(QPalette::Window), defaultWindow);
  EXPECT_TRUE(window->menuBar()->styleSheet().isEmpty());
  EXPECT_EQ(tree->font(), defaultFont);
}

// A plain build's program carries neither help book nor templates: the distributed program
// beside it is built from instead, and the status bar says which program was used.
TEST_F(PublishingWindowTest, ExecutableBooksComeFromTheDistributedProgramBesideAPlainOne) {
  BookSpec help;
  help.entries = {{"帮助", "说明"}};
  const store::ProgramBlocks blocks{dir / "blank.doc", dir / "blank.xls",
                                    writeBook("help.mws", help)};
  writeFile(blocks.wordTemplate, "word");
  writeFile(blocks.excelTemplate, "excel");
  open(book("plain.mws", OpenMode::Normal, {}));
  for (const bool distributed : {true, false}) {
    const fs::path bin = dir / (distributed ? "with" : "without");
    fs::create_directories(bin);
    fs::create_symlink(mwsProgram(), bin / "mzws");
    if (distributed) store::attachProgramBlocks(mwsProgram(), blocks, bin / "mzws-dist");
    window->findChild<publish::ExecutableCommand*>()->setProgramPath(bin / "mzws");
    const fs::path out = bin / "书.exe";
    prompter.answerFile(QString::fromStdString(out.string()));
    toolButton(QStringLiteral("Exe"))->trigger();

    const fs::path used = bin / (distributed ? "mzws-dist" : "mzws");
    store::InFile exe(out);
    EXPECT_EQ(store::readBookSlot(exe)->offset, static_cast<std::int64_t>(fs::file_size(used)));
    EXPECT_EQ(store::readBookSlot(exe, store::kHelpSlot).has_value(), distributed);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("已生成可执行文件") + QString::fromStdString(out.string()) +
                  QStringLiteral("，所用程序：") + QString::fromStdString(used.string()));
  }
}

TEST_F(PublishingWindowTest, BookSettingsOpenFromTheSettingsMenu) {
  open(book("normal.mws", OpenMode::Normal, {}));
  menuItem(QStringLiteral("软件设置(&S)"))->trigger();
  EXPECT_EQ(window->findChild<publish::BookSettingsDialog*>(), nullptr);
  menuItem(QStringLiteral("文书设置(&L)"))->trigger();
  auto* dialog = window->findChild<publish::BookSettingsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置"));
}

TEST_F(PublishingWindowTest, ALockedBookAsksForTheModifyPasswordBeforeItsSettings) {
  store::WorkFolder work(dir / "make");
  store::Book b(work);
  b.catalog.append(text::cp936("第一章"), store::CatalogEntry::fresh());
  b.modifyPassword = "m1";
  const fs::path path = dir / "locked.mws";
  store::BookWriter(b).Savefile(path, store::SaveMode::SaveAs);
  open(path);
  menuItem(QStringLiteral("文书设置(&L)"))->trigger();
  auto* panel = window->findChild<app::PasswordPanel*>(QStringLiteral("modifyPasswordPanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->title().endsWith(QStringLiteral("-设置"))) << panel->title().toStdString();
  EXPECT_EQ(window->findChild<publish::BookSettingsDialog*>(), nullptr);
  panel->passwordEdit()->setText(QStringLiteral("m1"));
  panel->okButton()->click();
  auto* dialog = window->findChild<publish::BookSettingsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace mzws::test
