#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabWidget>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "navigate/bookmark_tab.h"
#include "session/deferred_notice.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;

struct BookmarksWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
  }
  QTabWidget* tabs() const { return window->findChild<QTabWidget*>(QStringLiteral("catalogTabs")); }
  QListWidget* list() const {
    return window->findChild<QListWidget*>(QStringLiteral("bookmarkList"));
  }
  void showBookmarkTab() { tabs()->setCurrentWidget(window->findChild<navigate::BookmarkTab*>()); }
};

TEST_F(BookmarksWindowTest, TheTabListsTheBookmarksAndANoticeThereLeavesTheWindowOpen) {
  ASSERT_TRUE(window->startUp({QString::fromStdString(threeChapters().string())}));
  session->book().currentEntry = 2;
  emit session->bookmarkRequested(false);
  showBookmarkTab();
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->text(), QStringLiteral("第三章"));

  session->notices().raiseText(QStringLiteral("提示一下"));
  waitPastNotices();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("提示一下")});
  window->close();
}

TEST_F(BookmarksWindowTest, ClosingAnExecutableBookWritesItsSideFile) {
  BookSpec spec;
  spec.entries = {{"一", "甲"}, {"二", "乙"}};
  const fs::path exe = executableBook("Reader", spec, 940);
  ASSERT_TRUE(window->startUp({}));
  window->opener().openFile(exe, false);
  ASSERT_EQ(session->book().state, 3);
  session->book().currentEntry = 1;
  emit session->bookmarkRequested(true);
  window->close();
  EXPECT_EQ(readFile(dir / "Reader书签.msq"), std::string("\x01\0\0\0\x01\0\0\0", 8));
}

}  // namespace
}  // namespace mzws::test
