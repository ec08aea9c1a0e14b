// The web pane's context menu in the window: the program's own, offering copying only where the
// book lets the reader copy.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/editor_menu.h"
#include "content/find_dialog.h"
#include "support/web_clicks.h"

namespace mzws::test {
namespace {

struct MenuCase {
  const char* name;
  store::OpenMode mode;
  bool copyDenied;
  QStringList items;  // shown, in order
};

std::ostream& operator<<(std::ostream& out, const MenuCase& c) { return out << c.name; }

struct WebPaneWindowTest : AppFixture, ::testing::TestWithParam<MenuCase> {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void SetUp() override {
    QObject::connect(&floating, &app::FloatingWindow::closed, [this] { window->endOfRun(); });
  }
  platform::WebView& web() const { return window->findChild<content::ContentArea*>()->webView(); }
  static QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

TEST_P(WebPaneWindowTest, TheWebPaneOffersTheProgramsOwnCommands) {
  const MenuCase& c = GetParam();
  BookSpec spec;
  spec.pages = {{"网页",
                 "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=gb2312\"></head><body><p id=\"poem\">春眠不觉晓</p></body></html>"}};
  spec.mode = c.mode;
  spec.copyDenied = c.copyDenied;
  ASSERT_TRUE(window->startUp({QString::fromStdString(writeBook("book.mws", spec).string())}));
  ASSERT_TRUE(waitUntil(
      [&] { return web().location().endsWith(QLatin1String(".htm")) && !web().busy(); }, 20000));
  const QPoint at = centreOf(web(), QStringLiteral("poem"));
  ASSERT_FALSE(at.isNull());

  // A book that forbids copying says so when the right button goes down.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer.start(20);
  auto* menu = web().findChild<content::EditorMenu*>(QStringLiteral("webPaneMenu"));
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(mouseTarget(web()), Qt::RightButton, {}, at);
  ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 20000));
  EXPECT_EQ(menu->shownItems(), c.items);
  menu->close();

  if (QAction* all = item(*menu, QStringLiteral("全选(&A)")); all && all->isVisible()) {
    QApplication::clipboard()->clear();
    all->trigger();
    item(*menu, QStringLiteral("复制(&C)"))->trigger();
    EXPECT_TRUE(waitUntil(
        [] { return QApplication::clipboard()->text().contains(QStringLiteral("春眠不觉晓")); },
        20000));
  }
  QMenu* sizes = item(*menu, QStringLiteral("网页字体大小(&N)"))->menu();
  ASSERT_NE(sizes, nullptr);
  item(*sizes, QStringLiteral("较大(&L)"))->trigger();
  EXPECT_EQ(web().textSize(), 3);
  item(*menu, QStringLiteral("查找(&F)"))->trigger();
  auto* find = window->findChild<content::FindDialog*>();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  window->close();
}

const QStringList kCopying = {QStringLiteral("复制(&C)"), QStringLiteral("全选(&A)")};
const QStringList kAlways = {QStringLiteral("查找(&F)"), QStringLiteral("网页字体大小(&N)"),
                             QStringLiteral("打印(&P)")};

INSTANTIATE_TEST_SUITE_P(Books, WebPaneWindowTest,
                         ::testing::Values(
                             // Copying is denied only while the book may not be edited.
                             MenuCase{"writable book denying copying", store::OpenMode::Normal,
                                      true, kCopying + kAlways},
                             MenuCase{"browse book denying copying", store::OpenMode::Browse, true,
                                      kAlways},
                             MenuCase{"browse book allowing copying", store::OpenMode::Browse,
                                      false, kCopying + kAlways}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace mzws::test
