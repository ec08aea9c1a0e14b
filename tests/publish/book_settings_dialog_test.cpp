#include "publish/book_settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "publish/cover_screen.h"
#include "publish_fixture.h"
#include "session/picked_files.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/executable_builder.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using publish::BookSettingsDialog;
using store::HiddenCommand;
using store::OpenMode;

struct BookSettingsDialogTest : PublishFixture, ::testing::Test {
  std::unique_ptr<BookSettingsDialog> dialog;

  void make() {
    dialog = std::make_unique<BookSettingsDialog>(*session);
    dialog->load();
    dialog->show();
  }
  template <typename T>
  T* find(const QString& name) const {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QCheckBox* hideBox(HiddenCommand c) const {
    return find<QCheckBox>(QStringLiteral("hide-") + QString::number(static_cast<int>(c)));
  }
  void click(const QString& name) const { find<QPushButton>(name)->click(); }
  QString text(const QString& name) const { return find<QLineEdit>(name)->text(); }
  void type(const QString& name, const QString& value) const {
    find<QLineEdit>(name)->setText(value);
  }
};

TEST_F(BookSettingsDialogTest, OkStoresWhatAReopenedBookHasAndTheDialogShowsAgain) {
  open(threeChapters());
  make();
  QStringList captions;
  QObject::connect(dialog.get(), &BookSettingsDialog::captionApplied,
                   [&](const QString& c) { captions << c; });
  EXPECT_EQ(dialog->tabs().count(), 6);
  EXPECT_EQ(text("scrollSpeedEdit"), QStringLiteral("25"));
  type("captionEdit", QStringLiteral("我的书"));
  type("noticeEdit", QStringLiteral("版权所有"));
  type("scrollSpeedEdit", QStringLiteral("九"));
  type("linksEdit", QStringLiteral("http://a.example;;;http://b.example"));
  type("upgradePasswordEdit", QStringLiteral("升级1"));
  type("clickDelayEdit", QStringLiteral("2"));
  type("closeDelayEdit", QStringLiteral("x"));
  find<QCheckBox>("linksOnOpenBox")->setChecked(true);
  find<QCheckBox>("musicOnBox")->setChecked(true);
  find<QCheckBox>("scrollingBox")->setChecked(true);
  find<QRadioButton>("browseMode")->setChecked(true);
  find<QCheckBox>("floatingWindowBox")->setChecked(true);
  find<QCheckBox>("hideToolbarBox")->setChecked(true);
  find<QCheckBox>("hideSettingsButtonBox")->setChecked(true);
  find<QCheckBox>("packedSiteBox")->setChecked(true);
  find<QCheckBox>("noCopyBox")->setChecked(true);
  for (HiddenCommand c : {HiddenCommand::Print, HiddenCommand::Help, HiddenCommand::NextPage})
    hideBox(c)->setChecked(true);
  find<QRadioButton>("coverText")->setChecked(true);
  find<QPlainTextEdit>("coverTextEdit")->setPlainText(QStringLiteral("欢迎阅读"));
  find<QRadioButton>("skin2")->setChecked(true);
  click("okButton");

  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("保存文件或生成可执行文件后，设置生效!")});
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(captions, QStringList{QStringLiteral("我的书")});
  EXPECT_EQ(session->book().state, 2);

  // Publishing keeps the mode and the cover; the published book carries every choice.
  const fs::path exe = dir / "pub.exe";
  store::ExecutableBuilder(session->book()).saveexefile(mwsProgram(), exe);
  std::unique_ptr<store::Book> book = reopen(exe);
  store::BookSettings s(*book);
  EXPECT_EQ(s.openMode(), OpenMode::Browse);
  EXPECT_EQ(s.caption(), text::cp936("我的书"));
  EXPECT_EQ(s.noticeLine(), text::cp936("版权所有"));
  EXPECT_EQ(s.scrollSpeed(), 25);
  EXPECT_TRUE(s.doubleClickScrolling());
  EXPECT_EQ(s.startupLinks(), "http://a.example;;;http://b.example");
  EXPECT_TRUE(s.linksOnOpen());
  EXPECT_TRUE(s.musicOn());
  EXPECT_TRUE(s.floatingWindow());
  EXPECT_TRUE(s.hideToolbar());
  EXPECT_TRUE(s.hideSettingsButton());
  EXPECT_TRUE(s.packedSite());
  EXPECT_TRUE(s.copyDenied());
  EXPECT_EQ(s.hiddenCommands(), (std::set<HiddenCommand>{HiddenCommand::Print, HiddenCommand::Help,
                                                         HiddenCommand::NextPage}));
  EXPECT_EQ(s.coverKind(), store::CoverKind::Text);
  EXPECT_NE(s.coverText().find(text::cp936("欢迎阅读")), std::string::npos);
  EXPECT_EQ(s.coverClickDelay(), 2);
  EXPECT_EQ(s.coverCloseDelay(), 3);
  EXPECT_EQ(s.skin(), 2);
  EXPECT_EQ(s.upgradePassword(), text::cp936("升级1"));

  // Opened again, the dialog shows every option as stored.
  open(exe);
  make();
  EXPECT_EQ(text("captionEdit"), QStringLiteral("我的书"));
  EXPECT_EQ(text("noticeEdit"), QStringLiteral("版权所有"));
  EXPECT_EQ(text("clickDelayEdit"), QStringLiteral("2"));
  EXPECT_EQ(text("upgradePasswordEdit"), QStringLiteral("升级1"));
  EXPECT_TRUE(find<QRadioButton>("browseMode")->isChecked());
  EXPECT_TRUE(find<QRadioButton>("coverText")->isChecked());
  EXPECT_TRUE(find<QRadioButton>("skin2")->isChecked());
  for (const char* name : {"hideSettingsButtonBox", "hideToolbarBox", "packedSiteBox", "noCopyBox",
                           "musicOnBox", "floatingWindowBox", "linksOnOpenBox"})
    EXPECT_TRUE(find<QCheckBox>(QString::fromLatin1(name))->isChecked()) << name;
  EXPECT_TRUE(hideBox(HiddenCommand::Help)->isChecked());
  EXPECT_FALSE(hideBox(HiddenCommand::File)->isChecked());
}

TEST_F(BookSettingsDialogTest, CancelChangesNothingAndAnEmptyUpgradePasswordKeepsTheOld) {
  open(threeChapters("book.mws",
                     [](store::Book& b) { store::BookSettings(b).setUpgradePassword("old"); }));
  const store::SettingsBlock before = session->book().settings;
  make();
  type("captionEdit", QStringLiteral("改了"));
  find<QCheckBox>("noCopyBox")->setChecked(true);
  click("cancelButton");
  EXPECT_EQ(session->book().state, 1);
  EXPECT_EQ(std::string(session->book().settings.view()), std::string(before.view()));
  EXPECT_FALSE(session->book().noCopy == 2);

  make();
  EXPECT_EQ(text("upgradePasswordEdit"), QStringLiteral("old"));
  type("upgradePasswordEdit", QString());
  click("okButton");
  EXPECT_EQ(session->book().upgradePasswordText, "old");
}

TEST_F(BookSettingsDialogTest, ABadValueChangesNothingAndKeepsTheDialogOpen) {
  struct Case {
    const char* field;
    QString value;
    QString message;
  };
  const Case cases[] = {
      {"linksEdit", QString(2001, QLatin1Char('a')), QStringLiteral("链接网址不能超过2000个字节!")},
      // 15 characters the field takes, but 30 bytes where the book has room for 17.
      {"upgradePasswordEdit", QString(15, QChar(0x5BC6)), QStringLiteral("升级密码最多15个字符!")},
      {"captionEdit", QStringLiteral("书名!end!假提示"),
       QStringLiteral("标题栏文字和提示信息不能含有换行或“!end!”!")},
  };
  open(threeChapters());
  const std::string header(session->book().header.view());
  const std::string settings(session->book().settings.view());
  for (const Case& c : cases) {
    make();
    QStringList captions;
    QObject::connect(dialog.get(), &BookSettingsDialog::captionApplied,
                     [&](const QString& caption) { captions << caption; });
    prompter.clear();
    // Settings written before the bad one in the dialog's order, and after it.
    find<QCheckBox>("packedSiteBox")->setChecked(true);
    find<QCheckBox>("noCopyBox")->setChecked(true);
    find<QRadioButton>("browseMode")->setChecked(true);
    find<QRadioButton>("skin3")->setChecked(true);
    type("noticeEdit", QStringLiteral("新提示"));
    type(c.field, c.value);
    click("okButton");
    EXPECT_EQ(prompter.messages(), QStringList{c.message}) << c.field;
    EXPECT_TRUE(dialog->isVisible()) << c.field;
    EXPECT_TRUE(captions.isEmpty()) << c.field;
    EXPECT_EQ(std::string(session->book().header.view()), header) << c.field;
    EXPECT_EQ(std::string(session->book().settings.view()), settings) << c.field;
    EXPECT_NE(session->book().noCopy, 2) << c.field;
    EXPECT_EQ(session->book().openMode, OpenMode::Normal) << c.field;
    EXPECT_EQ(session->book().state, 1) << c.field;
    dialog->reject();
  }
}

TEST_F(BookSettingsDialogTest, BrowseButtonsStartOnTheLastChoiceAndTheBannerShowsAtOnce) {
  open(threeChapters());
  auto picture = [&](const std::string& name, const char* format) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = QString::fromStdString((dir / name).string());
    EXPECT_TRUE(image.save(path, format));
    return path;
  };
  const QString banner = picture("标头.bmp", "BMP");
  const QString web = picture("web.jpg", "JPG");
  const QString cover = picture("cover.bmp", "BMP");
  using Kind = platform::ScriptedPrompter::Asked::Kind;
  auto startedOn = [&] {
    QStringList folders;
    for (const auto& a : prompter.asked())
      if (a.kind == Kind::OpenFile) folders << a.folder;
    prompter.clear();
    return folders;
  };
  const QStringList buttons = {"bannerButton", "webBackgroundButton", "coverImportButton"};
  make();
  for (const QString& path : {banner, web, cover}) prompter.answerFile(path);
  for (const QString& button : buttons) click(button);
  EXPECT_EQ(startedOn(), QStringList({"", "", ""}));
  QByteArray shown;
  QObject::connect(dialog.get(), &BookSettingsDialog::bannerApplied,
                   [&](const QByteArray& bmp) { shown = bmp; });
  click("okButton");
  EXPECT_EQ(shown.size(), QFileInfo(banner).size());

  // Cancelled dialogs keep the last choice too, each on its own line.
  make();
  for (const QString& button : buttons) click(button);
  EXPECT_EQ(startedOn(), QStringList({banner, web, cover}));
  const session::PickedFiles picked(session->work().file("mwsinipz"));
  EXPECT_EQ(picked.line(1), web);
  EXPECT_EQ(picked.line(2), banner);
  EXPECT_EQ(picked.line(3), cover);

  // A file that is no bitmap is not taken, whatever its name says.
  const QString fake = QString::fromStdString((dir / "fake.bmp").string());
  QFile(fake).open(QIODevice::WriteOnly);
  make();
  shown.clear();
  QObject::connect(dialog.get(), &BookSettingsDialog::bannerApplied,
                   [&](const QByteArray& bmp) { shown = bmp; });
  prompter.answerFile(fake);
  click("bannerButton");
  click("okButton");
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(session->book().banner.bytes.size(), QFileInfo(banner).size());
}

TEST_F(BookSettingsDialogTest, AWebBackgroundThatCannotBeCopiedIsReportedAndNotTaken) {
  open(threeChapters());
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  const QString jpg = QString::fromStdString((dir / "web.jpg").string());
  ASSERT_TRUE(image.save(jpg, "JPG"));
  // A folder in the place of the run's copy.
  const QString copy = QString::fromStdString(session->work().runFolder().string()) +
                       QStringLiteral("/mzbkimage.jpg");
  ASSERT_TRUE(QDir().mkpath(copy));
  make();
  prompter.answerFile(jpg);
  click("webBackgroundButton");
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_FALSE(find<QCheckBox>("webBackgroundBox")->isChecked());
  click("okButton");
  EXPECT_FALSE(session->book().webBackground.present);
}

TEST_F(BookSettingsDialogTest, CoverPreviewNeedsContent) {
  open(threeChapters());
  make();
  find<QRadioButton>("coverText")->setChecked(true);
  find<QPlainTextEdit>("coverTextEdit")->setPlainText(QStringLiteral("   "));
  click("coverPreviewButton");
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("必须先导入启动封面图片或设置显示文字!!")});
  EXPECT_EQ(publish::CoverScreen::current(), nullptr);
  find<QPlainTextEdit>("coverTextEdit")->setPlainText(QStringLiteral("封面"));
  click("coverPreviewButton");
  publish::CoverScreen* preview = publish::CoverScreen::current();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isPreview());
  EXPECT_FALSE(preview->showsPicture());
  preview->close();
}

// Gives a window the focus as the desktop does; false when this platform activates none.
bool activate(QWidget& window) {
  window.activateWindow();
  return waitUntil([&] { return window.isActiveWindow(); }, 2000);
}

TEST_F(BookSettingsDialogTest, LosingTheFocusClosesTheDialogUnlessAWindowOfItsOwnTookIt) {
  open(threeChapters());
  auto preview = [&]() -> QWidget* {
    find<QRadioButton>("coverText")->setChecked(true);
    find<QPlainTextEdit>("coverTextEdit")->setPlainText(QStringLiteral("封面"));
    click("coverPreviewButton");
    return publish::CoverScreen::current();
  };
  std::unique_ptr<QWidget> owned;
  auto messageBox = [&]() -> QWidget* {
    owned = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("提示"),
                                          QStringLiteral("提示"), QMessageBox::Ok, dialog.get());
    owned->show();
    return owned.get();
  };
  auto otherWindow = [&]() -> QWidget* {
    owned = std::make_unique<QWidget>();
    owned->show();
    return owned.get();
  };
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
    bool staysOpen;
  };
  const Case cases[] = {
      {"its cover preview", preview, true},
      {"a message box of its own", messageBox, true},
      {"a window of another", otherWindow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    if (!activate(*dialog)) GTEST_SKIP() << "no window activation";
    QWidget* window = c.open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(activate(*window));
    passNotices();
    EXPECT_EQ(dialog->isVisible(), c.staysOpen);
    if (publish::CoverScreen* cover = publish::CoverScreen::current()) cover->close();
    owned.reset();
    dialog.reset();
  }

  // The preview clicked away gives the focus back; the dialog then goes with the next loss.
  make();
  ASSERT_TRUE(activate(*dialog));
  auto* cover = static_cast<publish::CoverScreen*>(preview());
  ASSERT_TRUE(activate(*cover));
  ASSERT_TRUE(waitUntil([&] { return cover->clickable(); }));
  cover->click();
  ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }, 2000));
  ASSERT_TRUE(dialog->isVisible());
  ASSERT_TRUE(activate(*otherWindow()));
  EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, 2000));
}

TEST_F(BookSettingsDialogTest, UpgradeTabTellsWhyAndWritesTheNextUpgradeFile) {
  auto publish = [&](const std::string& name, OpenMode mode, const std::string& password) {
    works.push_back(std::make_unique<store::WorkFolder>(dir / ("make-" + name)));
    store::Book b(*works.back());
    b.catalog.append(text::cp936("正文"), store::CatalogEntry::fresh());
    b.openMode = mode;
    if (!password.empty()) store::BookSettings(b).setUpgradePassword(password);
    const fs::path exe = dir / (name + ".exe");
    store::ExecutableBuilder(b).saveexefile(mwsProgram(), exe);
    return exe;
  };
  const fs::path normal = publish("normal", OpenMode::Normal, "pw");
  const fs::path bare = publish("bare", OpenMode::Browse, "");
  const fs::path good = publish("good", OpenMode::Browse, "pw");
  open(writeBook("extra.mws", {{"附录", "补充"}}));
  make();
  struct Case {
    fs::path mainFile;
    QString typed;
    QString notice;
  };
  for (const Case& c :
       {Case{normal, "pw", "主文件要是只读或浏览打开模式！"},
        Case{bare, "pw", "主文件的升级密码不能为空！"}, Case{{}, "", "先选择升级的主文件！"},
        Case{good, "other", "升级文件密码与主文件密码不一致！"}}) {
    prompter.clear();
    if (!c.mainFile.empty()) {
      prompter.answerFile(QString::fromStdString(c.mainFile.string()));
      click("mainFileButton");
    }
    type("typedUpgradePasswordEdit", c.typed);
    if (c.mainFile.empty() || c.mainFile == good) click("saveUpgradeButton");
    passNotices();
    EXPECT_EQ(prompter.messages(), QStringList{c.notice}) << c.notice.toStdString();
  }
  type("typedUpgradePasswordEdit", QStringLiteral("pw"));
  click("saveUpgradeButton");
  const QString result = find<QLabel>("upgradeResultLabel")->text();
  ASSERT_TRUE(result.startsWith(QStringLiteral("保存在："))) << result.toStdString();
  const fs::path written = result.mid(4).toStdString();
  EXPECT_EQ(written.extension(), ".wsj");
  EXPECT_EQ(written.parent_path(), good.parent_path());
  EXPECT_TRUE(fs::is_regular_file(written));
}

}  // namespace
}  // namespace mzws::test
