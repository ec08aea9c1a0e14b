#include "app/book_opener.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/password_panel.h"
#include "app/password_prompt_window.h"
#include "app/start_up.h"
#include "app_fixture.h"
#include "platform/rich_text_edit.h"
#include "store/book_codes.h"
#include "store/constants.h"
#include "store/file_io.h"
#include "store/header_record.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::BookOpener;
using app::PasswordPanel;
using store::HeaderRecord;

// Rewrites the header through edit; with refresh the check byte and checksum match again.
void editHeader(const fs::path& book, const std::function<void(HeaderRecord&)>& edit,
                bool refresh = true) {
  HeaderRecord h;
  {
    store::InFile in(book);
    h = HeaderRecord(in.readAt(0, store::kHeaderSize).data());
  }
  edit(h);
  if (refresh) h.updateCheckByte();
  store::OutFile out(book, store::OutFile::Mode::Update);
  out.writeAt(0, h.view());
  out.close();
  if (refresh) store::writeChecksum(book);
}

struct OpenerTest : AppFixture, ::testing::Test {
  BookOpener opener{*session};
  PasswordPanel panel;
  QList<bool> panelShown;
  int endRequests = 0;

  void SetUp() override {
    opener.setPanel(&panel);
    QObject::connect(&opener, &BookOpener::passwordPanelShown,
                     [this](bool shown) { panelShown << shown; });
    QObject::connect(&opener, &BookOpener::endRequested, [this] { ++endRequests; });
  }

  // Opens a book as "打开(&O)" does, the user picking path in the dialog.
  void openThroughDialog(const fs::path& path) {
    prompter.answerFile(QString::fromStdString(path.string()));
    opener.openCommand();
  }

  // The first book, which a failed opening must leave in place.
  fs::path openPrevious() {
    const fs::path previous = threeChapters("previous.mws");
    openThroughDialog(previous);
    EXPECT_EQ(session->book().bookPath, previous);
    prompter.clear();
    shown.clear();
    return previous;
  }

  BookSpec locked() {
    BookSpec spec;
    spec.entries = {{"秘密", "内容"}};
    spec.openPassword = "芝麻开门";
    spec.noticeRtf = "{\\rtf1\\ansi\\ansicpg936 请向作者索取密码}";
    return spec;
  }

  void expectPreviousStays(const fs::path& previous) {
    EXPECT_EQ(session->book().bookPath, previous);
    ASSERT_EQ(session->book().catalog.size(), 3);
    EXPECT_EQ(text::cp936ToUtf8(session->book().catalog.title(2)), "第三章");
  }
};

TEST_F(OpenerTest, OpenCommandAsksWithTheSystemsDialog) {
  const fs::path previous = openPrevious();
  (void)previous;
  opener.openCommand();  // cancelled: nothing changes
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].caption, QStringLiteral("打开文件"));
  EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("墨舟格式文件(*.mws)|*.mws"));
  EXPECT_EQ(session->book().catalog.size(), 3);
  EXPECT_EQ(opener.folder(), QString::fromStdString(dir.path().string()));
}

TEST_F(OpenerTest, DamagedBookGivesItsNoticeLaterAndThePreviousBookStays) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    QString notice;
  };
  const Case cases[] = {
      {"changed byte",
       [](const fs::path& p) {
         store::OutFile out(p, store::OutFile::Mode::Update);
         out.writeAt(store::kHeaderSize + 10, "\x5a");
         out.close();
       },
       QStringLiteral("文件已被非法改法！")},
      {"foreign marker",
       [](const fs::path& p) {
         editHeader(
             p, [](HeaderRecord& h) { h.setStr(HeaderRecord::kMarker, 15, "!!!abcdchina!!!"); });
       },
       QStringLiteral("文件格式错误！")},
      {"check byte",
       [](const fs::path& p) {
         editHeader(
             p,
             [](HeaderRecord& h) {
               h.setU8(HeaderRecord::kCheckByte, h.u8(HeaderRecord::kCheckByte) + 1);
             },
             false);
         store::writeChecksum(p);
       },
       QStringLiteral("文件已被非法改法！")},
      {"too short", [](const fs::path& p) { writeFile(p, "{\\rtf1 not a book}"); },
       QStringLiteral("文件格式错误！")},
  };
  const fs::path previous = openPrevious();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path damaged = threeChapters(std::string(c.name) + ".mws");
    c.damage(damaged);
    prompter.clear();
    openThroughDialog(damaged);
    EXPECT_TRUE(prompter.messages().isEmpty()) << "the notice waits for the command to finish";
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages().isEmpty(); }));
    EXPECT_EQ(prompter.messages(), QStringList{c.notice});
    EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("提示"));
    expectPreviousStays(previous);
    EXPECT_TRUE(shown.isEmpty());
  }
}

TEST_F(OpenerTest, FailureWhileReadingGivesTheStageAndKeepsWhatWasRead) {
  openPrevious();
  const fs::path broken = threeChapters("broken.mws");
  editHeader(broken, [](HeaderRecord& h) { h.setI32(HeaderRecord::kCatalogSize, 1 << 30); });
  openThroughDialog(broken);
  ASSERT_EQ(prompter.messages().size(), 1);
  const QString message = prompter.messages()[0];
  EXPECT_TRUE(message.startsWith(QStringLiteral("异常5"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("，请与本软件的制作者联系！")));
  EXPECT_TRUE(session->book().dataError);
  EXPECT_EQ(session->book().bookPath, broken);
  EXPECT_FALSE(session->display().loading);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OpenerTest, UnreadableFileGivesStageOne) {
  const fs::path previous = openPrevious();
  const fs::path folder = dir / "folder.mws";
  fs::create_directories(folder);
  openThroughDialog(folder);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("异常1，")));
  expectPreviousStays(previous);
}

TEST_F(OpenerTest, PromptWindowAtStartUpOpensOnlyWithTheRightPassword) {
  const fs::path book = writeBook("locked.mws", locked());
  app::StartUp startUp(*session, opener, mwsProgram());
  int opened = 0;
  QObject::connect(&opener, &BookOpener::startUpBookOpened, [&] { ++opened; });
  const app::StartUp::Outcome outcome = startUp.run({QString::fromStdString(book.string())});
  EXPECT_FALSE(outcome.closeform);
  EXPECT_FALSE(outcome.showMainWindow) << "the main window waits for the password";
  ASSERT_TRUE(opener.promptUp());
  app::PasswordPromptWindow& window = *opener.promptWindow();
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  PasswordPanel& form = window.panel();
  EXPECT_EQ(form.title(), QStringLiteral("打开-墨舟文书"));
  EXPECT_EQ(form.passwordEdit()->maxLength(), 30);
  EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form.noticeBox()->isReadOnly());
  EXPECT_EQ(form.noticeBox()->toPlainText(), QStringLiteral("请向作者索取密码"));
  EXPECT_TRUE(session->book().catalog.empty());

  form.passwordEdit()->setText(QStringLiteral("芝麻开门"));
  emit form.passwordEdit()->returnPressed();  // Enter means "确定"
  EXPECT_FALSE(opener.promptUp());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(session->book().bookPath, book);
  EXPECT_EQ(shown, QList<int>{0});
  waitPastNotices();
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(endRequests, 0);
}

TEST_F(OpenerTest, WrongPasswordAtStartUpEndsTheProgram) {
  const fs::path book = writeBook("locked.mws", locked());
  app::StartUp startUp(*session, opener, mwsProgram());
  startUp.run({QString::fromStdString(book.string())});
  ASSERT_TRUE(opener.promptUp());
  PasswordPanel& form = opener.promptWindow()->panel();
  form.passwordEdit()->setText(QStringLiteral("芝麻"));
  form.okButton()->click();
  EXPECT_FALSE(opener.promptUp());
  EXPECT_EQ(endRequests, 0) << "the program ends after the notice";
  ASSERT_TRUE(waitUntil([&] { return endRequests > 0; }));
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("输入密码错误!!!")});
  EXPECT_TRUE(session->book().catalog.empty());
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OpenerTest, CancelAtStartUpEndsTheProgram) {
  const fs::path book = writeBook("locked.mws", locked());
  app::StartUp startUp(*session, opener, mwsProgram());
  startUp.run({QString::fromStdString(book.string())});
  opener.promptWindow()->panel().cancelButton()->click();
  EXPECT_EQ(endRequests, 1);
  EXPECT_FALSE(opener.promptUp());
  EXPECT_TRUE(session->book().catalog.empty());
}

TEST_F(OpenerTest, PanelWithAWrongPasswordKeepsThePreviousBook) {
  const fs::path previous = openPrevious();
  const fs::path book = writeBook("locked.mws", locked());
  openThroughDialog(book);
  EXPECT_FALSE(opener.promptUp()) << "after start-up the panel asks";
  ASSERT_EQ(panelShown, QList<bool>{true});
  EXPECT_EQ(panel.title(), QStringLiteral("打开墨舟文书"));
  EXPECT_EQ(panel.passwordEdit()->maxLength(), 40);
  EXPECT_TRUE(panel.passwordEdit()->text().isEmpty());
  expectPreviousStays(previous);

  panel.passwordEdit()->setText(QStringLiteral("芝麻开窗"));
  panel.okButton()->click();
  EXPECT_EQ(panelShown, (QList<bool>{true, false}));
  EXPECT_TRUE(panel.isHidden());
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !prompter.messages().isEmpty(); }));
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("密码错误")});
  expectPreviousStays(previous);
  EXPECT_EQ(endRequests, 0);
}

TEST_F(OpenerTest, PanelWithTheRightPasswordOpensTheBook) {
  openPrevious();
  const fs::path book = writeBook("locked.mws", locked());
  openThroughDialog(book);
  panel.passwordEdit()->setText(QStringLiteral("芝麻开门"));
  panel.okButton()->click();
  EXPECT_EQ(panelShown, (QList<bool>{true, false}));
  EXPECT_EQ(session->book().bookPath, book);
  EXPECT_EQ(opener.look().caption,
            QStringLiteral("墨舟文书-") + QString::fromStdString(book.string()));
  EXPECT_EQ(shown, QList<int>{0});

  // "取消" closes the panel and changes nothing.
  openThroughDialog(threeChapters("other.mws"));
  ASSERT_EQ(panelShown.size(), 2);
  openThroughDialog(book);
  panel.cancelButton()->click();
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(session->book().bookPath, dir / "other.mws");
}

TEST_F(OpenerTest, NoticeLinksOpenOnlyWebAndMailAddresses) {
  openPrevious();
  openThroughDialog(writeBook("locked.mws", locked()));
  for (const char* address :
       {"http://example.org/", "mailto:a@example.org", "file:///etc/passwd", "rm -rf ~"})
    emit panel.linkClicked(QString::fromUtf8(address));
  EXPECT_EQ(desktop.opened, (QStringList{QStringLiteral("http://example.org/"),
                                         QStringLiteral("mailto:a@example.org")}));
}

}  // namespace
}  // namespace mzws::test
