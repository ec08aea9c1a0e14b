#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "navigate/catalog_model.h"
#include "navigate/hyperlinks.h"
#include "navigate/link_dialog.h"
#include "platform/rich_text_edit.h"
#include "text/link_colours.h"

namespace mzws::test {
namespace {

struct HyperlinksWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
    ASSERT_TRUE(window->startUp({QString::fromStdString(threeChapters().string())}));
    ASSERT_TRUE(waitUntil([&] { return editor().toPlainText().contains(QStringLiteral("天地")); }));
  }
  platform::RichTextEdit& editor() const {
    return window->findChild<content::ContentArea*>()->textPane();
  }
  QAction* formatButton(const QString& text) const {
    for (QAction* a : window->findChild<QToolBar*>(QStringLiteral("formatToolBar"))->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

TEST_F(HyperlinksWindowTest, TheDialogRestsTheWindowAroundItUntilItCloses) {
  QAction* button = formatButton(QStringLiteral("超链接设置"));
  ASSERT_NE(button, nullptr);
  button->trigger();
  EXPECT_EQ(prompter.messages().value(0), QStringLiteral("先选择要超链接的文字!"));

  QMenu* group = window->findChild<QMenu*>(QStringLiteral("catalogMenu"));
  ASSERT_NE(group, nullptr);
  QAction* rename = group->actions().value(0);
  ASSERT_TRUE(rename->isEnabled());
  editor().setSelection(0, 2);
  button->trigger();
  auto* dialog = window->findChild<navigate::LinkDialog*>();
  ASSERT_TRUE(dialog && dialog->isVisible());
  EXPECT_FALSE(menuCommand(*window, QStringLiteral("文件(&F)"))->isEnabled());
  EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("toolBar"))->isEnabled());
  EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("formatToolBar"))->isEnabled());
  EXPECT_FALSE(window->centralWidget()->isEnabled());
  EXPECT_FALSE(rename->isEnabled());
  EXPECT_TRUE(dialog->isEnabled());

  emit dialog->tree().clicked(window->findChild<navigate::CatalogModel*>()->indexOf(2));
  dialog->okButton().click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(menuCommand(*window, QStringLiteral("文件(&F)"))->isEnabled());
  EXPECT_TRUE(window->centralWidget()->isEnabled());
  EXPECT_TRUE(rename->isEnabled());
  EXPECT_EQ(editor().charAttributesAt(1).color.rgb() & 0xFFFFFF,
            text::linkColourOf(text::LinkKind::Entry));
}

TEST_F(HyperlinksWindowTest, F8OpensTheSelectedTextAsAnAddress) {
  QAction* link = window->findChild<QAction*>(QStringLiteral("openSelectedLink"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->shortcut(), QKeySequence(Qt::Key_F8));
  editor().setPlainText(QStringLiteral("见 www.example.org 网站"));
  editor().setSelection(2, 15);
  link->trigger();
  EXPECT_EQ(desktop.opened.value(0), QStringLiteral("http://www.example.org"));
}

}  // namespace
}  // namespace mzws::test
