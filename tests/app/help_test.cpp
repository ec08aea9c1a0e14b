#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/help_launcher.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "app_fixture.h"
#include "navigate/annotation_panel.h"
#include "store/book_reader.h"
#include "store/exe_slots.h"
#include "store/le.h"
#include "store/office_template.h"
#include "store/program_blocks.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::HelpLauncher;
using app::HelpTopic;

// The program as it is distributed: templates and help book appended by the build.
fs::path distributedProgram() { return fs::path(MZWS_BINARY_DIR) / "src/app/mzws-dist"; }

// What the help commands pass, and the help book's entry each one must land on.
struct TopicCase {
  HelpTopic topic;
  const char* text;
  const char* entry;
};
const TopicCase kTopics[] = {
    {HelpTopic::SoftwareSettings, " 设置菜单", "设置菜单"},
    {HelpTopic::BookSettings, " 设置菜单", "设置菜单"},
    {HelpTopic::Upgrade, " 文书升级", "文书升级"},
    {HelpTopic::FloatingWindow, " 悬浮窗口", "悬浮窗口"},
    {HelpTopic::Feedback, "  用户反馈", "用户反馈"},
    {HelpTopic::BatchImport, "   批量导入文件  ", "批量导入文件"},
    {HelpTopic::Annotation, "  添加注释", "添加注释"},
};

struct Start {
  QString program;
  QStringList arguments;
  QString folder;
};

struct HelpTest : AppFixture, ::testing::Test {
  QList<Start> starts;
  HelpLauncher::Starter recorder() {
    return [this](const QString& program, const QStringList& arguments, const QString& folder) {
      starts << Start{program, arguments, folder};
      return true;
    };
  }
};

TEST_F(HelpTest, HelpStartsTheProgramWithTheHelpBookAndTheTopic) {
  HelpLauncher help(*session, "/opt/mzws/bin/mzws");
  help.setStarter(recorder());
  const QString book = QString::fromStdString(session->work().file("墨舟文书帮助.mws").string());
  for (const TopicCase& c : kTopics) {
    starts.clear();
    EXPECT_TRUE(help.showHelp(c.topic));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, QStringLiteral("/opt/mzws/bin/mzws"));
    EXPECT_EQ(starts[0].folder, QStringLiteral("/opt/mzws/bin"));
    EXPECT_EQ(starts[0].arguments, (QStringList{book, QString::fromUtf8(c.text)}));
  }
}

TEST_F(HelpTest, WindowsHelpMenuAndButtonAskForTheirTopics) {
  app::FloatingWindow floating;
  app::MainWindow window(*session, floating);
  auto* help = window.findChild<HelpLauncher*>(QStringLiteral("helpLauncher"));
  ASSERT_TRUE(help);
  help->setStarter(recorder());
  QAction* menu = nullptr;
  for (QAction* a : window.menuBar()->actions())
    if (a->text() == QStringLiteral("使用帮助(&H)")) menu = a;
  ASSERT_TRUE(menu);
  menu->trigger();
  window.findChild<QAction*>(QStringLiteral("helpButton"))->trigger();
  window.findChild<navigate::AnnotationPanel*>()->helpButton()->click();
  // "使用帮助" of the web pane's button bar.
  window.findChild<QToolButton*>(QStringLiteral("pageHelpButton"))->click();
  ASSERT_EQ(starts.size(), 4);
  EXPECT_EQ(starts[0].arguments.value(1), QStringLiteral("  用户反馈"));
  EXPECT_EQ(starts[1].arguments.value(1), QStringLiteral("   批量导入文件  "));
  EXPECT_EQ(starts[2].arguments.value(1), QStringLiteral("  添加注释"));
  EXPECT_EQ(starts[3].arguments.value(1), QStringLiteral("   批量导入文件  "));
}

TEST_F(HelpTest, DistributedProgramCarriesTheTemplatesAndTheHelpBook) {
  const store::InFile program(distributedProgram());
  const std::string area = program.readAt(0, 1024);
  const auto help = store::readBookSlot(program, store::kHelpSlot);
  ASSERT_TRUE(help);
  EXPECT_GE(store::getI32(area, 970), 345);
  EXPECT_LE(store::getI32(area, 970), 682);
  EXPECT_LT(help->length, store::kHelpBookLimit);
  EXPECT_EQ(area[985], '\0');  // the help length's top byte and the Word offset's low byte
  EXPECT_FALSE(store::readBookSlot(program));
  EXPECT_EQ(help->offset + help->length, program.size());

  const auto word = store::readTemplateSlot(program, store::kWordTemplateSlot);
  const auto excel = store::readTemplateSlot(program, store::kExcelTemplateSlot);
  ASSERT_TRUE(word && excel);
  EXPECT_EQ(word->offset % store::kTemplateAlignment, 0);
  EXPECT_EQ(excel->offset, word->offset + word->length);
  EXPECT_EQ(help->offset, excel->offset + excel->length);
  const fs::path templates = fs::path(MZWS_TEST_DATA) / "../../resources/templates";
  for (auto [slot, source] : {std::pair{store::kWordTemplateSlot, "blank.doc"},
                              std::pair{store::kExcelTemplateSlot, "blank.xls"}}) {
    const fs::path out = session->work().file(store::templateName(slot));
    ASSERT_TRUE(store::readTemplate(program, slot, out));
    EXPECT_EQ(readFile(out), readFile(templates / source));
    EXPECT_EQ(readFile(out).substr(0, 4), "\xD0\xCF\x11\xE0");  // a compound file
  }

  // The help book opens and holds an overview and every topic the commands ask for.
  store::Book book(session->work());
  store::BookReader::open(book, {distributedProgram(), help->offset, true});
  QStringList titles;
  for (int p = 0; p < book.catalog.size(); ++p)
    titles << QString::fromUtf8(text::cp936ToUtf8(book.catalog.title(p)));
  EXPECT_EQ(titles.value(0), QStringLiteral("墨舟文书使用帮助"));
  for (const TopicCase& c : kTopics)
    EXPECT_TRUE(titles.contains(QString::fromUtf8(c.entry))) << c.entry;
}

TEST_F(HelpTest, EachHelpCommandOpensTheDistributedHelpBookAtItsTopic) {
  HelpLauncher help(*session, distributedProgram());
  for (const TopicCase& c : kTopics) {
    app::BookOpener opener(*session);
    app::StartUp startUp(*session, opener, distributedProgram());
    const app::StartUp::Outcome outcome = startUp.run(help.arguments(c.topic));
    EXPECT_FALSE(outcome.closeform);
    EXPECT_TRUE(session->book().fromExecutable);
    const store::Book& book = session->book();
    ASSERT_GE(book.currentEntry, 0);
    EXPECT_EQ(text::cp936ToUtf8(book.catalog.title(book.currentEntry)), c.entry);
  }
  EXPECT_TRUE(prompter.asked().isEmpty());
}

}  // namespace
}  // namespace mzws::test
