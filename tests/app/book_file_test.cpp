// The file behind the open book: replaced on disk by another program while the book is open,
// or written anew by "另存为" after the book came from an executable.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTextCursor>

#include "app/book_opener.h"
#include "app/book_saver.h"
#include "app/modify_unlock.h"
#include "app/password_changer.h"
#include "app/password_dialog.h"
#include "app/password_panel.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "platform/rich_text_edit.h"
#include "store/book_reader.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using Outcome = app::PasswordChanger::Outcome;

QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

const QString kReplaced =
    QStringLiteral("文书文件已被其他程序替换或改动，为免损坏它，这次的修改没有写入！");

struct BookFileTest : AppFixture, ::testing::Test {
  content::ContentArea area;
  content::ContentEngine engine{*session, area};
  content::RichTextContent rich{*session, area, engine};
  app::BookOpener opener{*session};
  app::BookSaver saver{*session, rich, area, engine, opener};
  QWidget window;
  app::PasswordPanel panel;
  app::ModifyUnlock unlock{*session, panel};
  app::PasswordChanger changer{*session, unlock, &window};

  void SetUp() override {
    area.resize(640, 480);
    area.show();
  }

  platform::RichTextEdit& editor() { return area.textPane(); }
  bool showing(const QString& text) {
    return waitUntil([&] { return editor().toPlainText().contains(text); });
  }

  // `mws verify` on the file, with the open password when it has one; its complaint if any.
  std::string verifyFails(const fs::path& path, const std::string& password = {}) {
    QStringList args{QStringLiteral("verify"), qs(path)};
    if (!password.empty()) {
      writeFile(dir / "password.txt", password + "\n");
      args << QStringLiteral("--password-file") << qs(dir / "password.txt");
    }
    QProcess verify;
    verify.start(qs(mwsProgram()), args);
    if (!verify.waitForFinished(30000)) return "mws verify did not finish";
    if (verify.exitCode() == 0) return {};
    return "mws verify: " + verify.readAllStandardError().toStdString();
  }

  // The titles and first lines of a book file (opened with its open password, UTF-8).
  std::vector<std::string> titles(const fs::path& path, const std::string& password = {}) {
    store::WorkFolder work(dir / "titles");
    store::Book b(work);
    store::BookReader::open(b, store::locateBook(path), text::cp936(password));
    std::vector<std::string> out;
    for (int p = 0; p < b.catalog.size(); ++p) out.push_back(text::cp936ToUtf8(b.catalog.title(p)));
    return out;
  }
};

// How another program puts a different book at the open book's path.
enum class Replacement {
  RenamedOver,  // written elsewhere and renamed over it
  NewFile,      // removed, and a new file written at its name
  Overwritten,  // written over in place: what was read is gone
};
enum class Operation { ShowEntries, Save, SaveBookmarks, ChangePassword };

TEST_F(BookFileTest, ABookReplacedOnDiskIsNeverPatchedAndNeverSavedDamaged) {
  struct Case {
    Replacement replacement;
    Operation operation;
    store::OpenMode mode;
    bool refused;  // our message is shown and the replacing file stays as it is
  };
  const Case cases[] = {
      {Replacement::RenamedOver, Operation::ShowEntries, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::ShowEntries, store::OpenMode::ReadOnly, false},
      {Replacement::RenamedOver, Operation::Save, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::Save, store::OpenMode::Normal, false},
      {Replacement::RenamedOver, Operation::SaveBookmarks, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::SaveBookmarks, store::OpenMode::Normal, false},
      {Replacement::RenamedOver, Operation::SaveBookmarks, store::OpenMode::ReadOnly, true},
      {Replacement::NewFile, Operation::SaveBookmarks, store::OpenMode::Browse, true},
      {Replacement::RenamedOver, Operation::ChangePassword, store::OpenMode::Normal, false},
      {Replacement::NewFile, Operation::ChangePassword, store::OpenMode::Normal, false},
      {Replacement::Overwritten, Operation::Save, store::OpenMode::Normal, true},
      {Replacement::Overwritten, Operation::SaveBookmarks, store::OpenMode::Normal, true},
  };
  BookSpec otherSpec;
  otherSpec.entries = {{"别的", std::string(2000, 'x')}, {"书", "另一本书的正文"}};
  const std::string otherBytes = readFile(writeBook("other.mws", otherSpec));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "replacement " << static_cast<int>(c.replacement) << ", operation "
                 << static_cast<int>(c.operation) << ", mode " << static_cast<int>(c.mode));
    BookSpec spec;
    spec.entries = {{"第一章", "天地玄黄"}, {"第二章", "宇宙洪荒"}, {"第三章", "日月盈昃"}};
    spec.mode = c.mode;
    const fs::path path = writeBook("book" + std::to_string(++n) + ".mws", spec);
    ASSERT_EQ(opener.openFile(path, false), app::BookOpener::Result::Opened);
    ASSERT_TRUE(showing(QStringLiteral("天地玄黄")));
    prompter.clear();

    // Another program puts a different book at the path; a second name keeps track of it.
    const fs::path witness = dir / ("witness" + std::to_string(n));
    if (c.replacement == Replacement::RenamedOver) {
      writeFile(dir / "elsewhere.mws", otherBytes);
      fs::rename(dir / "elsewhere.mws", path);
    } else {
      if (c.replacement == Replacement::NewFile) fs::remove(path);
      writeFile(path, otherBytes);
    }
    fs::create_hard_link(path, witness);

    std::string password;
    std::vector<std::string> expected = {"第一章", "第二章", "第三章"};
    switch (c.operation) {
      case Operation::ShowEntries:
        emit session->showEntryRequested(2);
        EXPECT_TRUE(showing(QStringLiteral("日月盈昃")));
        emit session->showEntryRequested(1);
        EXPECT_TRUE(showing(QStringLiteral("宇宙洪荒")));
        break;
      case Operation::Save: {
        QTextCursor cursor = editor().textCursor();
        cursor.movePosition(QTextCursor::End);
        editor().setTextCursor(cursor);
        editor().insertPlainText(QStringLiteral("新写的"));
        session->book().catalog.setTitle(0, text::cp936("序章"));
        session->book().markChanged();
        expected[0] = "序章";
        EXPECT_EQ(saver.saveCommand(), !c.refused);
        break;
      }
      case Operation::SaveBookmarks:
        session->book().catalog.entry(1).setBookmarked(true);
        session->book().bookmarksChanged = true;
        EXPECT_TRUE(saver.settleBeforeClosing());
        break;
      case Operation::ChangePassword:
        password = "新";
        changer.changeOpenPassword();
        EXPECT_EQ(changer.submit({}, QStringLiteral("新"), QStringLiteral("新")), Outcome::Changed);
        waitPastNotices();
        break;
    }

    EXPECT_EQ(readFile(witness), otherBytes);
    if (c.refused) {
      EXPECT_EQ(prompter.messages(), QStringList{kReplaced});
    } else if (c.operation == Operation::ChangePassword) {
      EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("密码修改成功!")});
    } else {
      EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
    }
    if (c.refused || c.operation == Operation::ShowEntries) {
      EXPECT_EQ(readFile(path), otherBytes);
      continue;
    }
    EXPECT_EQ(verifyFails(path, password), "");
    EXPECT_EQ(titles(path, password), expected);
  }
}

TEST_F(BookFileTest, APasswordChangedAfterSaveAsOfAnExecutableBookReachesTheSavedFile) {
  BookSpec spec;
  spec.entries = {{"甲", "一"}, {"乙", "二"}};
  const fs::path exe = executableBook("carried", spec, store::kBookSlot);
  const std::string exeBytes = readFile(exe);
  ASSERT_EQ(opener.openFile(exe, false), app::BookOpener::Result::Opened);
  ASSERT_EQ(session->book().state, 3);

  const fs::path copy = dir / "copy.mws";
  prompter.answerFile(qs(copy));
  ASSERT_TRUE(saver.saveAsCommand());
  changer.changeOpenPassword();
  ASSERT_TRUE(changer.dialog().isVisible());
  EXPECT_EQ(changer.submit({}, QStringLiteral("新"), QStringLiteral("新")), Outcome::Changed);
  waitPastNotices();
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("密码修改成功!"));

  // The saved file asks for the new password; the executable is as it was.
  EXPECT_EQ(titles(copy, "新"), (std::vector<std::string>{"甲", "乙"}));
  store::WorkFolder work(dir / "reread");
  store::Book b(work);
  EXPECT_THROW(store::BookReader::open(b, store::locateBook(copy)), Error);
  EXPECT_EQ(verifyFails(copy, "新"), "");
  EXPECT_EQ(readFile(exe), exeBytes);
}

}  // namespace
}  // namespace mzws::test
