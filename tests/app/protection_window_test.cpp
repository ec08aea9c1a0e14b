#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app/password_panel.h"
#include "content/content_area.h"
#include "platform/rich_text_edit.h"
#include "protected_book.h"

namespace mzws::test {
namespace {

TEST(ProtectionWindowTest, ARightClickOnALockedCatalogAsksAndTheRightPasswordLetsTheAuthorIn) {
  AppFixture f;
  app::FloatingWindow floating;
  app::MainWindow window(*f.session, floating);
  const auto book = writeProtectedBook(f, "locked.mws", {"", "改", store::OpenMode::Normal});
  ASSERT_TRUE(window.startUp({QString::fromStdString(book.string())}));
  auto& editor = window.findChild<content::ContentArea*>()->textPane();
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_FALSE(floating.isVisible());

  QMenu* passwords = nullptr;
  for (QAction* a : window.menuBar()->actions())
    if (a->text() == QStringLiteral("密码修改(&M)")) passwords = a->menu();
  ASSERT_NE(passwords, nullptr);
  QStringList items;
  for (QAction* a : passwords->actions()) items << a->text();
  EXPECT_EQ(items,
            (QStringList{QStringLiteral("打开文件密码(&O)"), QStringLiteral("修改文档密码(&M)")}));

  auto* tree = window.findChild<QTreeView*>(QStringLiteral("catalogTree"));
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QCoreApplication::sendEvent(tree->viewport(), &click);
  auto* panel = window.findChild<app::PasswordPanel*>(QStringLiteral("modifyPasswordPanel"));
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->title(), QStringLiteral("墨舟文书-修改文书"));
  EXPECT_FALSE(window.menuBar()->isEnabled());
  EXPECT_FALSE(tree->isEnabled());

  panel->passwordEdit()->setText(QStringLiteral("改"));
  panel->okButton()->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(window.menuBar()->isEnabled());
  EXPECT_TRUE(tree->isEnabled());
  EXPECT_FALSE(f.session->book().locked());
  EXPECT_FALSE(editor.isReadOnly());
  EXPECT_TRUE(floating.isVisible());
  waitPastNotices();
  EXPECT_EQ(f.prompter.messages(), QStringList{QStringLiteral("现在可以修改文书了!")});
  floating.close();
}

}  // namespace
}  // namespace mzws::test
