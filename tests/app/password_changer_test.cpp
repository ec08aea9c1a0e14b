#include "app/password_changer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/modify_unlock.h"
#include "app/password_dialog.h"
#include "app/password_panel.h"
#include "protected_book.h"
#include "session/session.h"
#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/file_io.h"
#include "store/passwords.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using Kind = app::PasswordChanger::Kind;
using Outcome = app::PasswordChanger::Outcome;

struct PasswordChangerTest : AppFixture, ::testing::Test {
  QWidget window;
  app::PasswordPanel panel;
  app::ModifyUnlock unlock{*session, panel};
  app::PasswordChanger changer{*session, unlock, &window};
  store::Random random{7};
  int unlocks = 0;

  void SetUp() override {
    changer.setRandom(random);
    QObject::connect(&unlock, &app::ModifyUnlock::unlocked, [this] { ++unlocks; });
  }

  app::PasswordDialog& dialog() { return changer.dialog(); }
  void open(Kind kind) {
    kind == Kind::Open ? changer.changeOpenPassword() : changer.changeModifyPassword();
  }
  void fill(const QString& old, const QString& fresh, const QString& confirmed) {
    dialog().oldEdit()->setText(old);
    dialog().newEdit()->setText(fresh);
    dialog().confirmEdit()->setText(confirmed);
  }
  static void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
  }

  // Reads the file again: the password of the kind, and the file passes every check.
  static std::string passwordInFile(const fs::path& path, Kind kind) {
    const store::CheckedBook checked = store::BookReader::openmwsfile(store::locateBook(path));
    store::WorkFolder work(path.parent_path() / "reread");
    store::Book book(work);
    store::BookReader::open1mwsfile(book, checked);
    return kind == Kind::Open ? checked.openPassword : book.modifyPassword;
  }
};

TEST_F(PasswordChangerTest, ChecksComeInOrderAndOnlyTheLastTwoCloseTheDialog) {
  const fs::path path = writeProtectedBook(*this, "book.mws", {"旧", "", store::OpenMode::Normal});
  openIntoSession(*this, path, "旧");
  const std::string before = readFile(path);
  struct Case {
    QString old, fresh, confirmed;
    Outcome outcome;
    bool stays;
    QString message;   // shown at once
    QString deferred;  // shown after the delay
  };
  const QString mismatch = QStringLiteral("两次输入的密码不一致!");
  const Case cases[] = {
      // The confirmation is checked before the old password.
      {QStringLiteral("错"),
       QStringLiteral("新"),
       QStringLiteral("新的"),
       Outcome::Mismatch,
       true,
       mismatch,
       {}},
      // Seven Chinese characters are 14 bytes: more than a slot holds.
      {QStringLiteral("错"),
       QStringLiteral("一二三四五六七"),
       QStringLiteral("一二三四五六七"),
       Outcome::TooLong,
       true,
       app::PasswordChanger::tooLongMessage(),
       {}},
      // A character outside the code page could not be stored as typed.
      {QStringLiteral("旧"),
       QStringLiteral("a😀"),
       QStringLiteral("a😀"),
       Outcome::TooLong,
       true,
       app::PasswordChanger::tooLongMessage(),
       {}},
      {QStringLiteral("错"),
       QStringLiteral("新"),
       QStringLiteral("新"),
       Outcome::WrongOld,
       false,
       {},
       QStringLiteral("输入打开文档密码错误!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fresh.toStdString());
    prompter.clear();
    open(Kind::Open);
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("修改打开文件密码"));
    fill(c.old, c.fresh, c.confirmed);
    dialog().okButton()->click();
    EXPECT_EQ(dialog().isVisible(), c.stays);
    EXPECT_EQ(prompter.messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    waitPastNotices();
    if (!c.deferred.isEmpty()) {
      EXPECT_EQ(prompter.messages().last(), c.deferred);
    }
    EXPECT_EQ(session->book().openPassword, text::cp936("旧"));
    EXPECT_EQ(readFile(path), before);
    dialog().reject();
  }
}

TEST_F(PasswordChangerTest, AChangeGoesIntoTheFileAtOnceWithAValidChecksum) {
  struct Case {
    Kind kind;
    const char* password;  // the new one: 12 bytes fill a slot
    const char* caption;
  };
  const Case cases[] = {
      {Kind::Open, "甲乙丙丁戊己", "修改打开文件密码"},
      {Kind::Open, "", "修改打开文件密码"},
      {Kind::Modify, "abcdefgh改改", "更改修改文档密码"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    const std::string name = "book" + std::to_string(++n) + ".mws";
    // The open password of a book locked by its modify password waits for that one.
    const fs::path path = writeProtectedBook(
        *this, name, {"开", c.kind == Kind::Modify ? "改" : "", store::OpenMode::Normal});
    openIntoSession(*this, path, "开");
    const int stateBefore = session->book().state;
    prompter.clear();
    unlocks = 0;

    open(c.kind);
    EXPECT_EQ(dialog().windowTitle(), QString::fromUtf8(c.caption));
    const QString typed = QString::fromUtf8(c.password);
    fill(QString::fromUtf8(c.kind == Kind::Open ? "开" : "改"), typed, typed);
    press(dialog().confirmEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog().isVisible());

    // Written without a save: the file reopens with the new password and passes its checks.
    EXPECT_EQ(passwordInFile(path, c.kind), text::cp936(c.password));
    store::InFile file(path);
    EXPECT_EQ(store::computeChecksum(file, 0),
              store::getI32(file.readAt(store::HeaderRecord::kChecksum, 4), 0));
    EXPECT_EQ(session->book().state, stateBefore);
    EXPECT_EQ(unlocks, c.kind == Kind::Modify ? 1 : 0);
    if (c.kind == Kind::Modify) {
      EXPECT_FALSE(session->book().locked());
    }
    waitPastNotices();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("密码修改成功!")});
  }
}

TEST_F(PasswordChangerTest, ATwelveCharacterPasswordFromElsewhereCanStillBeChanged) {
  const fs::path path = writeProtectedBook(*this, "long.mws", {"abcdefghijkl", "", {}});
  openIntoSession(*this, path, "abcdefghijkl");
  open(Kind::Open);
  EXPECT_EQ(dialog().newEdit()->maxLength(), 10);
  fill(QStringLiteral("abcdefghijkl"), QStringLiteral("short"), QStringLiteral("short"));
  EXPECT_EQ(dialog().oldEdit()->text(), QStringLiteral("abcdefghijkl"));
  EXPECT_EQ(
      changer.submit(dialog().oldEdit()->text(), QStringLiteral("short"), QStringLiteral("short")),
      Outcome::Changed);
  EXPECT_EQ(passwordInFile(path, Kind::Open), "short");
}

TEST_F(PasswordChangerTest, ABookFromAnExecutableIsChangedInMemoryAndMarkedForSaving) {
  BookSpec spec;
  spec.entries = {{"甲", "正文"}};
  const fs::path exe = executableBook("book-exe", spec, 940);
  const std::string before = readFile(exe);
  openIntoSession(*this, exe);
  ASSERT_EQ(session->book().state, 3);
  open(Kind::Open);
  EXPECT_EQ(changer.submit({}, QStringLiteral("新"), QStringLiteral("新")), Outcome::Changed);
  EXPECT_EQ(session->book().state, 0);
  EXPECT_EQ(session->book().openPassword, text::cp936("新"));
  EXPECT_EQ(store::mwsmeji(session->book().header, store::PasswordSlot::Open), text::cp936("新"));
  EXPECT_EQ(readFile(exe), before);
}

TEST_F(PasswordChangerTest, AReadOnlyFileKeepsTheChangeForTheNextSave) {
  const fs::path path = writeProtectedBook(*this, "ro.mws", {"", "", {}});
  openIntoSession(*this, path);
  ::chmod(path.c_str(), 0444);
  open(Kind::Open);
  EXPECT_EQ(changer.submit({}, QStringLiteral("新"), QStringLiteral("新")), Outcome::NotWritten);
  EXPECT_EQ(session->book().openPassword, text::cp936("新"));
  EXPECT_EQ(session->book().state, 2);
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("该文件的属性是只读或不可写")));
}

TEST_F(PasswordChangerTest, ALockedBookAsksForItsModifyPasswordBeforeTheOpenPasswordChanges) {
  const fs::path path = writeProtectedBook(*this, "locked.mws", {"", "改", {}});
  openIntoSession(*this, path);
  changer.changeOpenPassword();
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_TRUE(unlock.prompting());
  EXPECT_EQ(panel.title().right(5), QStringLiteral("-修改文书"));

  // The modify password's own dialog asks for the old one, which is the unlock.
  panel.cancelButton()->click();
  changer.changeModifyPassword();
  EXPECT_TRUE(dialog().isVisible());
}

TEST_F(PasswordChangerTest, TheDialogIsModelessGreenAndClosesWhenItLosesTheFocus) {
  openIntoSession(*this, threeChapters());
  open(Kind::Modify);
  EXPECT_FALSE(dialog().isModal());
  EXPECT_EQ(dialog().palette().color(QPalette::Window), QColor(180, 220, 160));
  for (QLineEdit* e : {dialog().oldEdit(), dialog().newEdit(), dialog().confirmEdit()})
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog().newEdit()->maxLength(), 10);
  EXPECT_EQ(dialog().confirmEdit()->maxLength(), 10);

  // Enter in the first two edits submits nothing.
  fill({}, QStringLiteral("a"), QStringLiteral("b"));
  press(dialog().oldEdit(), Qt::Key_Return);
  press(dialog().newEdit(), Qt::Key_Return);
  EXPECT_TRUE(prompter.messages().isEmpty());
  press(dialog().confirmEdit(), Qt::Key_Return);
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("两次输入的密码不一致!")});
  EXPECT_TRUE(dialog().isVisible());

  QEvent away(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&dialog(), &away);
  EXPECT_FALSE(dialog().isVisible());
}

}  // namespace
}  // namespace mzws::test
