#include "app/modify_unlock.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/password_panel.h"
#include "protected_book.h"
#include "session/session.h"

namespace mzws::test {
namespace {

struct ModifyUnlockTest : AppFixture, ::testing::Test {
  app::PasswordPanel panel;
  app::ModifyUnlock unlock{*session, panel};
  QList<bool> panelShown;
  int lockChanges = 0, unlocks = 0, settingsOpened = 0, books = 0;

  void SetUp() override {
    unlock.setTitleSource([] { return QStringLiteral("墨舟文书"); });
    unlock.setSettingsOpener([this] { ++settingsOpened; });
    QObject::connect(&unlock, &app::ModifyUnlock::panelShown, [this](bool s) { panelShown << s; });
    QObject::connect(&unlock, &app::ModifyUnlock::unlocked, [this] { ++unlocks; });
    QObject::connect(session.get(), &session::Session::lockChanged, [this] { ++lockChanges; });
  }

  void openBook(const Protection& protection) {
    const std::string name = "book" + std::to_string(++books) + ".mws";
    openIntoSession(*this, writeProtectedBook(*this, name, protection));
  }
  void type(const QString& password) {
    panel.passwordEdit()->setText(password);
    panel.okButton()->click();
  }
};

TEST_F(ModifyUnlockTest, TheRightPasswordUnlocksAndAnyOtherKeepsTheLock) {
  struct Case {
    const char* password;  // the book's
    QString typed;
    bool unlocks;
  };
  const Case cases[] = {
      {"改", QStringLiteral("改"), true},
      {"Pw12", QStringLiteral("Pw12"), true},
      {"Pw12", QStringLiteral("pw12"), false},  // compared byte for byte
      {"Pw12", QStringLiteral("Pw1"), false},
      {"Pw12", QString(), false},
      // A character the code page lacks would arrive as '?': it never matches.
      {"a?b", QStringLiteral("a😀b"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    openBook({"", c.password});
    ASSERT_TRUE(session->book().locked());
    prompter.clear();
    panelShown.clear();
    lockChanges = unlocks = 0;

    unlock.askToModify();
    ASSERT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.title(), QStringLiteral("墨舟文书-修改文书"));
    type(c.typed);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panelShown, (QList<bool>{true, false}));
    EXPECT_EQ(session->book().locked(), !c.unlocks);
    EXPECT_EQ(unlocks, c.unlocks ? 1 : 0);
    EXPECT_EQ(lockChanges, c.unlocks ? 1 : 0);
    waitPastNotices();
    EXPECT_EQ(prompter.messages(), QStringList{c.unlocks ? QStringLiteral("现在可以修改文书了!")
                                                         : QStringLiteral("密码错误")});
    EXPECT_EQ(settingsOpened, 0);
  }
}

TEST_F(ModifyUnlockTest, TheSettingsPromptUnlocksAndThenOpensTheSettings) {
  openBook({"", "pw"});
  unlock.openSettings();
  EXPECT_EQ(panel.title(), QStringLiteral("墨舟文书-设置"));
  EXPECT_EQ(settingsOpened, 0);
  type(QStringLiteral("pw"));
  EXPECT_FALSE(session->book().locked());
  EXPECT_EQ(settingsOpened, 1);
  waitPastNotices();
  EXPECT_TRUE(prompter.messages().isEmpty());

  // Unlocked, the settings open at once.
  unlock.openSettings();
  EXPECT_FALSE(unlock.prompting());
  EXPECT_EQ(settingsOpened, 2);
}

TEST_F(ModifyUnlockTest, AWrongSettingsPasswordOpensNothing) {
  openBook({"", "pw"});
  unlock.openSettings();
  type(QStringLiteral("nope"));
  waitPastNotices();
  EXPECT_TRUE(session->book().locked());
  EXPECT_EQ(settingsOpened, 0);
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("密码错误")});
}

TEST_F(ModifyUnlockTest, CancelClosesThePromptAndKeepsTheLock) {
  openBook({"", "pw"});
  emit session->modifyPasswordRequested();
  ASSERT_TRUE(unlock.prompting());
  panel.cancelButton()->click();
  EXPECT_FALSE(unlock.prompting());
  EXPECT_TRUE(panel.isHidden());
  EXPECT_TRUE(session->book().locked());
  waitPastNotices();
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ModifyUnlockTest, OnlyABookLockedByItsModifyPasswordAsks) {
  struct Case {
    Protection protection;
    bool asks;
  };
  const Case cases[] = {
      {{"", "pw", store::OpenMode::Normal}, true},
      {{"", "", store::OpenMode::Normal}, false},
      {{"", "pw", store::OpenMode::ReadOnly}, true},
      {{"", "", store::OpenMode::Browse}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protection.modifyPassword + " mode " +
                 std::to_string(static_cast<int>(c.protection.mode)));
    openBook(c.protection);
    emit session->modifyPasswordRequested();
    EXPECT_EQ(unlock.prompting(), c.asks);
    panel.cancelButton()->click();
    settingsOpened = 0;
    unlock.openSettings();
    EXPECT_EQ(unlock.prompting(), c.asks);
    EXPECT_EQ(settingsOpened, c.asks ? 0 : 1);
    panel.cancelButton()->click();
  }
}

TEST_F(ModifyUnlockTest, OpeningAnotherBookClosesAnOpenPrompt) {
  openBook({"", "pw"});
  unlock.askToModify();
  ASSERT_TRUE(unlock.prompting());
  openIntoSession(*this, threeChapters());
  EXPECT_FALSE(unlock.prompting());
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(panelShown.last(), false);
}

}  // namespace
}  // namespace mzws::test
