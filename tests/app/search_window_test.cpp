// The search and index tabs in the window, and the tab changes they share with the catalog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "navigate/catalog_pane.h"
#include "navigate/index_tab.h"
#include "navigate/search_tab.h"
#include "platform/rich_text_edit.h"

namespace mzws::test {
namespace {

struct SearchWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
  }
  QTabWidget* tabs() const { return window->findChild<QTabWidget*>(QStringLiteral("catalogTabs")); }
  platform::RichTextEdit& editor() const {
    return window->findChild<content::ContentArea*>()->textPane();
  }
};

TEST_F(SearchWindowTest, SideTabsShareTheirChanges) {
  ASSERT_TRUE(window->startUp({QString::fromStdString(threeChapters().string())}));
  ASSERT_EQ(tabs()->count(), 4);
  EXPECT_EQ(tabs()->tabText(1), QStringLiteral("搜索"));
  EXPECT_EQ(tabs()->tabText(2), QStringLiteral("书签"));
  EXPECT_EQ(tabs()->tabText(3), QStringLiteral("索引"));
  auto* searchTab = window->findChild<navigate::SearchTab*>();
  auto* indexTab = window->findChild<navigate::IndexTab*>();
  ASSERT_TRUE(searchTab && indexTab);
  ASSERT_FALSE(editor().isReadOnly());

  // Leaving the catalog stores the edit; the search tab reads only.
  const int stateBefore = session->book().state;
  editor().moveCursor(QTextCursor::End);
  editor().insertPlainText(QStringLiteral("补"));
  tabs()->setCurrentWidget(searchTab);
  EXPECT_TRUE(editor().isReadOnly());
  EXPECT_NE(session->book().state, stateBefore);
  EXPECT_FALSE(session->display().textChanged);

  // A result shows its entry; the catalog selection follows when the catalog comes back.
  searchTab->keywordBox()->setText(QStringLiteral("第三"));
  QMetaObject::invokeMethod(searchTab->keywordBox(), "returnPressed");
  ASSERT_EQ(searchTab->results()->count(), 1);
  emit searchTab->results()->itemClicked(searchTab->results()->item(0));
  EXPECT_EQ(session->book().currentEntry, 2);
  EXPECT_TRUE(editor().isReadOnly());

  // The index lists every title; Enter shows the matched one.
  tabs()->setCurrentWidget(indexTab);
  ASSERT_EQ(indexTab->list()->count(), 3);
  indexTab->keywordBox()->setText(QStringLiteral("第二"));
  QMetaObject::invokeMethod(indexTab->keywordBox(), "returnPressed");
  EXPECT_EQ(session->book().currentEntry, 1);
  EXPECT_EQ(indexTab->list()->toolTip(), QStringLiteral("1"));

  tabs()->setCurrentIndex(0);
  EXPECT_FALSE(editor().isReadOnly());
  EXPECT_EQ(window->findChild<navigate::CatalogPane*>()->selectedPosition(), 1);
  // The catalog kept its size: the results are still there.
  tabs()->setCurrentWidget(searchTab);
  EXPECT_EQ(searchTab->results()->count(), 1);
  window->close();
}

}  // namespace
}  // namespace mzws::test
