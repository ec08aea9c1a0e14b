#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QDir>

#include "app/book_opener.h"
#include "app_fixture.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/le.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::BookOpener;
using app::StartUp;

struct StartUpTest : AppFixture, ::testing::Test {
  BookOpener opener{*session};

  StartUp::Outcome run(const QStringList& arguments, const fs::path& program = mwsProgram()) {
    StartUp startUp(*session, opener, program);
    return startUp.run(arguments);
  }
  QString path(const fs::path& p) const { return QString::fromStdString(p.string()); }
};

TEST_F(StartUpTest, NamedBookOpensAtTheEntryTitledOnTheCommandLine) {
  const fs::path book = threeChapters();
  for (const QStringList& arguments :
       {QStringList{path(book), "第二章"}, QStringList{path(book) + " 第二章"}}) {
    shown.clear();
    const StartUp::Outcome outcome = run(arguments);
    EXPECT_FALSE(outcome.closeform);
    EXPECT_TRUE(outcome.showMainWindow);
    EXPECT_TRUE(outcome.showFloatingWindow);
    EXPECT_EQ(session->book().bookPath, book);
    EXPECT_EQ(session->book().currentEntry, 1);
    EXPECT_EQ(shown, QList<int>{1});
    EXPECT_EQ(opener.look().caption, QStringLiteral("墨舟文书-") + path(book));
    EXPECT_FALSE(session->display().startingUp);
  }
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_TRUE(fs::is_directory(session::Session::notesFolder()));
  EXPECT_TRUE(fs::is_directory(session::Session::programFolder()));
}

TEST_F(StartUpTest, RelativePathIsTakenFromTheCurrentFolder) {
  const fs::path book = threeChapters();
  const QString before = QDir::currentPath();
  QDir::setCurrent(path(dir.path()));
  run({"book.mws"});
  QDir::setCurrent(before);
  EXPECT_EQ(session->book().bookPath, book);
  EXPECT_EQ(opener.look().caption, QStringLiteral("墨舟文书-") + path(book));
}

TEST_F(StartUpTest, UnknownTitleShowsTheFirstEntry) {
  const fs::path book = threeChapters();
  run({path(book), "第九章"});
  EXPECT_EQ(session->book().currentEntry, 0);
  EXPECT_EQ(shown, QList<int>{0});
}

TEST_F(StartUpTest, MissingBookEndsTheProgram) {
  const QString missing = path(dir / "无此书.mws");
  const StartUp::Outcome outcome = run({missing, "第一章"});
  EXPECT_TRUE(outcome.closeform);
  EXPECT_FALSE(outcome.showMainWindow);
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("打开的文件不存在") + missing});
  EXPECT_TRUE(session->book().catalog.empty());
}

TEST_F(StartUpTest, WithoutABookThePlainProgramStartsEmpty) {
  for (const QStringList& arguments : {QStringList{}, QStringList{"mzwsexefile.mws"}}) {
    const StartUp::Outcome outcome = run(arguments);
    EXPECT_FALSE(outcome.closeform);
    EXPECT_TRUE(outcome.showMainWindow);
    EXPECT_TRUE(session->book().catalog.empty());
    EXPECT_EQ(opener.look().caption, QStringLiteral("墨舟文书-无标题"));
  }
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(StartUpTest, ExecutableBookOpensItsOwnBook) {
  BookSpec spec;
  spec.entries = {{"封面", "欢迎"}, {"正文", "内容"}};
  const fs::path exe = executableBook("reader", spec, store::kBookSlot);
  for (const QStringList& arguments : {QStringList{}, QStringList{"mzwsexefile.mws", "正文"}}) {
    shown.clear();
    const StartUp::Outcome outcome = run(arguments, exe);
    EXPECT_FALSE(outcome.closeform);
    const store::Book& book = session->book();
    EXPECT_TRUE(book.fromExecutable);
    EXPECT_EQ(book.state, 3);
    EXPECT_TRUE(book.bookPath.empty());
    EXPECT_EQ(book.sourcePath(), exe);
    ASSERT_EQ(book.catalog.size(), 2);
    EXPECT_EQ(opener.look().caption, QStringLiteral("墨舟文书-无标题"));
    EXPECT_EQ(shown, QList<int>{arguments.size() == 2 ? 1 : 0});
  }
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(StartUpTest, HelpBookComesFromTheHelpSlot) {
  BookSpec spec;
  spec.entries = {{"使用帮助", "说明"}, {"设置菜单", "设置"}};
  const fs::path exe = executableBook("helpful", spec, store::kHelpSlot);
  const StartUp::Outcome outcome = run({"墨舟文书帮助.mws", "设置菜单"}, exe);
  EXPECT_FALSE(outcome.closeform);
  EXPECT_TRUE(session->book().fromExecutable);
  EXPECT_EQ(session->book().currentEntry, 1);
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(StartUpTest, AMissingOrDamagedHelpBookEndsTheProgramSayingWhich) {
  // A help slot pointing past the end of the program.
  const fs::path damaged = dir / "damaged";
  fs::copy_file(mwsProgram(), damaged);
  {
    std::string slot;
    for (std::int32_t field : {300, static_cast<std::int32_t>(fs::file_size(damaged)) + 10, 0, 100})
      store::appendI32(slot, field);
    store::OutFile out(damaged, store::OutFile::Mode::Update);
    out.writeAt(store::kHelpSlot, slot);
    out.close();
  }
  struct Case {
    fs::path program;
    const char* message;
  };
  for (const Case& c :
       {Case{mwsProgram(), "没有找到帮助文件!"}, Case{damaged, "帮助文件已损坏!"}}) {
    prompter.clear();
    const StartUp::Outcome outcome = run({"/usr/share/墨舟文书帮助.mws"}, c.program);
    EXPECT_TRUE(outcome.closeform) << c.message;
    EXPECT_EQ(prompter.messages(), QStringList{QString::fromUtf8(c.message)});
  }
}

TEST_F(StartUpTest, EndOfRunRemovesTheRunsFiles) {
  StartUp startUp(*session, opener, mwsProgram());
  startUp.run({});
  const fs::path store = session->work().storePath(store::Store::Content);
  const fs::path runFolder = session->work().runFolder();
  ASSERT_TRUE(fs::exists(store));
  int cleanUps = 0;
  startUp.setCleanUp([&] {
    ++cleanUps;
    session->work().deleteallfile();
  });
  startUp.endOfRun();
  startUp.endOfRun();
  EXPECT_EQ(cleanUps, 1);
  EXPECT_FALSE(fs::exists(store));
  EXPECT_FALSE(fs::exists(runFolder));
}

}  // namespace
}  // namespace mzws::test
