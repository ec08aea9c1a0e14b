// The text tools in the window: where their commands sit, and the export of all text entries
// writing the bytes mws export-text writes.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QToolBar>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/le.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

struct TextToolsWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  QMenu* topMenu(const QString& title) const {
    for (QAction* a : window->menuBar()->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  }
  static QAction* item(const QWidget* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

TEST_F(TextToolsWindowTest, CommandsSitInTheirMenusAndTheSumRightOfTheViewToggle) {
  QMenu* file = topMenu(QStringLiteral("文件(&F)"));
  ASSERT_NE(file, nullptr);
  EXPECT_NE(item(file, QStringLiteral("导成文本文件(&D)")), nullptr);
  QMenu* assistant = topMenu(QStringLiteral("文书助手(&G) "));
  ASSERT_NE(assistant, nullptr);
  EXPECT_NE(item(assistant, QStringLiteral("统计(&T)")), nullptr);
  QAction* print = item(window->menuBar(), QStringLiteral("打印(&P)"));
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->menu(), nullptr);

  auto* bar = window->findChild<QToolBar*>(QStringLiteral("toolBar"));
  auto* area = window->findChild<content::ContentArea*>();
  const QList<QAction*> buttons = bar->actions();
  qsizetype toggle = -1;
  for (qsizetype i = 0; i < buttons.size(); ++i)
    if (bar->widgetForAction(buttons[i]) == &area->viewToggle()) toggle = i;
  ASSERT_GE(toggle, 0);
  ASSERT_LT(toggle + 1, buttons.size());
  EXPECT_EQ(buttons[toggle + 1]->text(), QStringLiteral("∑"));
  EXPECT_EQ(buttons[toggle + 1]->toolTip(),
            QStringLiteral("对所选择的内容的数字求和\nWord或Excel文档先选中要计算的数据，\n"
                           "再按右键复制后，再求和"));

  auto* catalogMenu = window->findChild<QMenu*>(QStringLiteral("catalogEditMenu"));
  ASSERT_NE(catalogMenu, nullptr);
  QStringList texts;
  for (QAction* a : catalogMenu->actions()) texts << a->text();
  const qsizetype saveBranch = texts.indexOf(QStringLiteral("目录另存为文书"));
  EXPECT_EQ(texts.indexOf(QStringLiteral("导出目录(&L)")), saveBranch + 1);
  const qsizetype tidy = texts.indexOf(QStringLiteral("整理全部文档(&Q)"));
  ASSERT_GT(tidy, texts.indexOf(QStringLiteral("关闭全部目录(&C)")));
  EXPECT_EQ(texts.mid(tidy, 3), (QStringList{QStringLiteral("整理全部文档(&Q)"),
                                             QStringLiteral("整理当前目录下文档(&P)"),
                                             QStringLiteral("当前目录下文档->纯文本(&T)")}));
}

TEST_F(TextToolsWindowTest, ExportOfAllTextWritesTheBytesOfMwsExportText) {
  const std::filesystem::path book = threeChapters();
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));
  const std::filesystem::path fromWindow = dir / "window.txt";
  const std::filesystem::path fromMws = dir / "mws.txt";
  prompter.answerFile(QString::fromStdString(fromWindow.string()));
  item(topMenu(QStringLiteral("文件(&F)")), QStringLiteral("导成文本文件(&D)"))->trigger();

  QProcess mws;
  mws.start(QString::fromStdString(mwsProgram().string()),
            {QStringLiteral("export-text"), QString::fromStdString(book.string()),
             QString::fromStdString(fromMws.string())});
  ASSERT_TRUE(mws.waitForFinished(30000));
  ASSERT_EQ(mws.exitCode(), 0) << mws.readAllStandardError().toStdString();
  const std::string bytes = readFile(fromWindow);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, readFile(fromMws));
}

TEST_F(TextToolsWindowTest, ExportOfAllTextNamesTheEntriesItCouldNotReadOnce) {
  BookSpec spec;
  spec.entries = {{"第一章", "天地玄黄"},
                  {"第二章", "宇宙洪荒"},
                  {"第三章", "日月盈昃"},
                  {"第四章", "辰宿列张"}};
  const std::filesystem::path book = writeBook("damaged.mws", spec);
  {
    // The packed text of the second and fourth entries states one byte more than it holds.
    store::WorkFolder work(dir / "damage");
    store::Book b(work);
    store::BookReader::open(b, store::locateBook(book));
    store::OutFile out(book, store::OutFile::Mode::Update);
    for (int p : {1, 3}) {
      const std::int64_t length = b.sections.content + b.catalog.entry(p).contentOffset() - 1 + 4;
      std::string stated;
      {
        store::InFile in(book);
        stated = in.readAt(length, 4);
      }
      std::string bigger;
      store::appendI32(bigger, store::getI32(stated, 0) + 1);
      out.writeAt(length, bigger);
    }
    out.close();
    store::writeChecksum(book);
  }
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));
  prompter.clear();
  const std::filesystem::path fromWindow = dir / "window.txt";
  prompter.answerFile(QString::fromStdString(fromWindow.string()));
  item(topMenu(QStringLiteral("文件(&F)")), QStringLiteral("导成文本文件(&D)"))->trigger();

  EXPECT_EQ(prompter.messages(),
            QStringList{
                QStringLiteral("以下目录的文档已损坏，无法读取，只导出了标题：\n第二章\n第四章")});
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("提示"));
  // The rest is exported, the bytes mws writes for the same book.
  const std::string bytes = readFile(fromWindow);
  EXPECT_NE(bytes.find(text::cp936("日月盈昃")), std::string::npos);
  EXPECT_EQ(bytes.find(text::cp936("宇宙洪荒")), std::string::npos);
  const std::filesystem::path fromMws = dir / "mws.txt";
  QProcess mws;
  mws.start(QString::fromStdString(mwsProgram().string()),
            {QStringLiteral("export-text"), QString::fromStdString(book.string()),
             QString::fromStdString(fromMws.string())});
  ASSERT_TRUE(mws.waitForFinished(30000));
  EXPECT_EQ(mws.exitCode(), 1);
  EXPECT_EQ(bytes, readFile(fromMws));
}

}  // namespace
}  // namespace mzws::test
