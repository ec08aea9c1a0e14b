#include "publish/executable_command.h"

#include <gtest/gtest.h>

#include "publish_fixture.h"
#include "store/book_settings.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/file_io.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using Answer = platform::Prompter::Answer;
using Kind = platform::ScriptedPrompter::Asked::Kind;
using publish::ExecutableCommand;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

struct ExecutableCommandTest : PublishFixture, ::testing::Test {
  ExecutableCommand command{*session, *richText};
  QStringList captions;

  void SetUp() override {
    // The running program in a folder of its own: the build's has the distributed one beside.
    const fs::path program = dir / "program" / "mws";
    fs::create_directories(program.parent_path());
    fs::create_symlink(mwsProgram(), program);
    command.setProgramPath(program);
    QObject::connect(&command, &ExecutableCommand::captionChanged,
                     [this](const QString& c) { captions << c; });
  }
  int dialogs() const {
    int n = 0;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::SaveFile) ++n;
    return n;
  }
  std::vector<std::string> titles(const store::Book& book) const {
    std::vector<std::string> out;
    for (int p = 0; p < book.catalog.size(); ++p) out.push_back(book.catalog.title(p));
    return out;
  }
};

TEST_F(ExecutableCommandTest, EmptyCatalogHasNothingToSave) {
  command.makeExecutable();
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("没有数据可保存!")});
  EXPECT_EQ(dialogs(), 0);
}

TEST_F(ExecutableCommandTest, BuildsFromTheProgramAndTheResultOpensTheBook) {
  open(threeChapters());
  const std::set<std::string> work = fileNames(session->work().root());
  const fs::path out = dir / "书.exe";
  prompter.answerFile(qpath(out));
  command.makeExecutable();
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
  ASSERT_EQ(dialogs(), 1);
  EXPECT_EQ(prompter.asked()[0].caption, QStringLiteral("保存成可执行文件"));
  EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("可执行文件(*.exe)|*.exe"));
  EXPECT_EQ(prompter.asked()[0].folder, qpath(out.parent_path()));

  store::InFile exe(out);
  const auto slot = store::readBookSlot(exe);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->offset, static_cast<std::int64_t>(fs::file_size(mwsProgram())));
  EXPECT_EQ(slot->offset + slot->length, static_cast<std::int64_t>(fs::file_size(out)));
  EXPECT_EQ(titles(*reopen(out)), titles(session->book()));
  // The build leaves the open book as it was and no temporary files behind.
  EXPECT_EQ(session->book().state, 1);
  EXPECT_EQ(fileNames(session->work().root()), work);

  // Built again from that executable book: its old book is cut off and replaced.
  store::BookSettings(session->book()).setCaption(text::cp936("新标题"));
  const fs::path again = dir / "again.exe";
  command.setProgramPath(out);
  EXPECT_EQ(command.saveexefile(out, again), ExecutableCommand::Result::Built);
  store::InFile second(again);
  EXPECT_EQ(store::readBookSlot(second)->offset, slot->offset);
  EXPECT_EQ(store::BookSettings(*reopen(again)).caption(), text::cp936("新标题"));
}

TEST_F(ExecutableCommandTest, TheRunningProgramsPathSavesABookCopyInstead) {
  const fs::path program = dir / "prog.exe";
  fs::copy_file(mwsProgram(), program);
  command.setProgramPath(program);
  open(threeChapters());
  const fs::path copy = dir / "PROG.mws";
  struct Case {
    QList<Answer> answers;
    bool written;
  };
  // No: nothing; Yes: written; Yes then No to overwriting: the copy stays as it is.
  for (const Case& c : {Case{{Answer::No}, false}, Case{{Answer::Yes}, true},
                        Case{{Answer::Yes, Answer::No}, false}}) {
    prompter.clear();
    captions.clear();
    const auto before = fs::exists(copy) ? fs::last_write_time(copy) : fs::file_time_type{};
    prompter.answerFile(qpath(dir / "PROG.EXE"));
    for (Answer a : c.answers) prompter.answer(a);
    command.makeExecutable();
    QStringList questions;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::Question) questions << a.text;
    ASSERT_GE(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("不能生成应用程序本身，是否保存成该文件副本(.mws)?"));
    if (c.answers.size() == 2) {
      EXPECT_EQ(questions.value(1),
                QStringLiteral("文件\"") + qpath(copy) + QStringLiteral("\"已存在，是否覆盖?"));
    }
    if (c.written) {
      EXPECT_EQ(session->book().bookPath, copy);
      EXPECT_EQ(session->book().state, 1);
      EXPECT_EQ(captions, QStringList{QStringLiteral("墨舟文书-") + qpath(copy)});
      EXPECT_EQ(titles(*reopen(copy)), titles(session->book()));
    } else {
      EXPECT_TRUE(captions.isEmpty());
      if (fs::exists(copy)) {
        EXPECT_EQ(fs::last_write_time(copy), before);
      }
    }
  }
  EXPECT_EQ(fs::file_size(program), fs::file_size(mwsProgram()));
}

TEST_F(ExecutableCommandTest, ReadOnlyDestinationAsksForAnotherFile) {
  open(threeChapters());
  const fs::path locked = dir / "locked.exe";
  writeFile(locked, "old");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  prompter.answerFile(qpath(locked));
  prompter.answerFile(QString());  // cancelled the second time
  command.makeExecutable();
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("该文件的属性是只读或不可写！请另存一文件!")});
  EXPECT_EQ(dialogs(), 2);
  EXPECT_EQ(readFile(locked), "old");
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(ExecutableCommandTest, BrowseModeBooksUseTheReaderBuildWhenOneIsBeside) {
  const fs::path program = dir / "bin" / "mzws";
  const fs::path reader = dir / "bin" / "mwsexe.exs";
  fs::create_directories(program.parent_path());
  fs::copy_file(mwsProgram(), program);
  command.setProgramPath(program);
  struct Case {
    store::OpenMode mode;
    bool readerThere;
    fs::path expected;
  };
  for (const Case& c :
       {Case{store::OpenMode::Browse, false, program}, Case{store::OpenMode::Browse, true, reader},
        Case{store::OpenMode::Normal, true, program},
        Case{store::OpenMode::ReadOnly, true, program}}) {
    fs::remove(reader);
    if (c.readerThere) fs::copy_file(mwsProgram(), reader);
    session->book().openMode = c.mode;
    EXPECT_EQ(command.sourceProgram(), c.expected);
  }
  // A missing source falls back to the running program.
  open(threeChapters());
  const fs::path out = dir / "out.exe";
  EXPECT_EQ(command.saveexefile(dir / "无此程序", out), ExecutableCommand::Result::Built);
  store::InFile exe(out);
  EXPECT_EQ(store::readBookSlot(exe)->offset,
            static_cast<std::int64_t>(fs::file_size(mwsProgram())));
}

TEST_F(ExecutableCommandTest, AFailedFinalCopyLeavesNoTemporaryFiles) {
  open(threeChapters());
  const std::set<std::string> work = fileNames(session->work().root());
  const fs::path out = dir / "无此目录" / "out.exe";
  EXPECT_EQ(command.saveexefile(mwsProgram(), out), ExecutableCommand::Result::Failed);
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("/盘空间不足!!!或文件已打开")});
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(fileNames(session->work().root()), work);
}

TEST(ExecutableCopyPath, ReplacesTheExtensionOrAddsOne) {
  EXPECT_EQ(ExecutableCommand::copyPathFor("/a/书.EXE"), fs::path("/a/书.mws"));
  EXPECT_EQ(ExecutableCommand::copyPathFor("/a/mzws"), fs::path("/a/mzws.mws"));
}

}  // namespace
}  // namespace mzws::test
