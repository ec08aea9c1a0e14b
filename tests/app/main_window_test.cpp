#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <fstream>

#include "app/floating_window.h"
#include "app/password_panel.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "navigate/catalog_model.h"
#include "platform/rich_text_edit.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;

struct MainWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);
  int ended = 0;

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] {
      ++ended;
      window->endOfRun();
    });
  }

  template <typename T>
  T* find(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  QAction* toolAction(const QString& text) const {
    for (QAction* a : find<QToolBar>("toolBar")->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  QString pathLine() const { return find<QLabel>("pathLine")->text(); }
  QString editorText() const {
    return window->findChild<content::ContentArea*>()->textPane().toPlainText();
  }
};

TEST_F(MainWindowTest, ShowsTheNamedEntryAndMovesThroughTheBook) {
  const fs::path book = threeChapters();
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string()), QStringLiteral("第二章")}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(floating.isVisible());
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("墨舟文书-") + QString::fromStdString(book.string()));
  EXPECT_EQ(pathLine(), QStringLiteral("  当前目录：第二章"));
  ASSERT_TRUE(waitUntil([&] { return editorText().contains(QStringLiteral("宇宙洪荒")); }));
  QTreeView* tree = find<QTreeView>("catalogTree");
  EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("第二章"));

  toolAction(QStringLiteral("下一页"))->trigger();
  ASSERT_TRUE(waitUntil([&] { return editorText().contains(QStringLiteral("日月盈昃")); }));
  EXPECT_EQ(pathLine(), QStringLiteral("  当前目录：第三章"));
  EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("第三章"));
  toolAction(QStringLiteral("后退"))->trigger();
  ASSERT_TRUE(waitUntil([&] { return editorText().contains(QStringLiteral("宇宙洪荒")); }));
  EXPECT_EQ(session->book().currentEntry, 1);
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(MainWindowTest, ClosingEndsTheRunAndRemovesItsFiles) {
  ASSERT_TRUE(window->startUp({}));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("墨舟文书-无标题"));
  const fs::path store = session->work().storePath(store::Store::Content);
  ASSERT_TRUE(fs::exists(store));
  window->close();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(floating.isVisible());
  EXPECT_FALSE(fs::exists(store));
}

TEST_F(MainWindowTest, CloseformEndsBeforeAnyWindowShows) {
  EXPECT_FALSE(window->startUp({QString::fromStdString((dir / "无.mws").string())}));
  EXPECT_FALSE(window->isVisible());
  window->close();
  EXPECT_EQ(ended, 1);
}

TEST_F(MainWindowTest, PasswordPanelHoldsTheRestOfTheWindow) {
  ASSERT_TRUE(window->startUp({}));
  BookSpec spec;
  spec.entries = {{"秘", "文"}};
  spec.openPassword = "pw";
  prompter.answerFile(QString::fromStdString(writeBook("locked.mws", spec).string()));
  for (QAction* a : window->menuBar()->actions().first()->menu()->actions())
    if (a->text() == QStringLiteral("打开(&O)")) a->trigger();
  auto* panel = find<app::PasswordPanel>("passwordPanel");
  ASSERT_TRUE(panel->isVisible());
  EXPECT_FALSE(window->menuBar()->isEnabled());
  EXPECT_FALSE(find<QToolBar>("toolBar")->isEnabled());
  EXPECT_FALSE(find<QTreeView>("catalogTree")->isEnabled());
  panel->passwordEdit()->setText(QStringLiteral("pw"));
  panel->okButton()->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(window->menuBar()->isEnabled());
  EXPECT_TRUE(find<QTreeView>("catalogTree")->isEnabled());
  EXPECT_EQ(session->book().catalog.size(), 1);
}

TEST_F(MainWindowTest, ABookOpeningOnAProgramAsksBeforeRunningIt) {
  const fs::path program = dir / "setup.exe";
  { std::ofstream(program, std::ios::binary) << "MZ"; }
  auto bookOf = [&](const std::string& name) {
    store::WorkFolder work(dir / ("make-" + name));
    store::Book book(work);
    book.catalog.append(text::cp936("安装"), store::CatalogEntry::fresh());
    store::EntryStore::commit(
        book, 0, store::EntryStore::prepareFile(program, store::ContentKind::ProgramFile));
    const fs::path path = dir / name;
    store::BookWriter(book).Savefile(path, store::SaveMode::SaveAs);
    return path;
  };
  using Kind = platform::ScriptedPrompter::Asked::Kind;
  auto questions = [&] {
    int n = 0;
    for (const auto& a : prompter.asked()) n += a.kind == Kind::Question;
    return n;
  };
  // "No" at start-up: the first entry runs nothing.
  prompter.answer(platform::Prompter::Answer::No);
  ASSERT_TRUE(window->startUp({QString::fromStdString(bookOf("first.mws").string())}));
  EXPECT_EQ(questions(), 1);
  EXPECT_TRUE(desktop.opened.isEmpty());

  // The next book opened asks again, and its "Yes" runs it.
  prompter.answerFile(QString::fromStdString(bookOf("second.mws").string()));
  prompter.answer(platform::Prompter::Answer::Yes);
  for (QAction* a : window->menuBar()->actions().first()->menu()->actions())
    if (a->text() == QStringLiteral("打开(&O)")) a->trigger();
  EXPECT_EQ(questions(), 2);
  EXPECT_EQ(desktop.opened.size(), 1);
}

}  // namespace
}  // namespace mzws::test
