#include "publish/icon_changer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "platform/desktop.h"
#include "platform/scripted_prompter.h"
#include "publish/icon_dialog.h"
#include "publish/icon_picture.h"
#include "session/picked_files.h"
#include "session/session.h"
#include "store/file_io.h"
#include "store/icon_replacement.h"
#include "store/le.h"
#include "support/temp_dir.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using publish::IconChanger;

class NoDesktop : public platform::Desktop {
 public:
  bool open(const QString&) override { return false; }
  bool launch(const QString&, const QString&) override { return false; }
};

// An icon file of one side x side image of bpp bits, its colours and pixels made from seed.
std::string icon(unsigned char seed, int side = 32, int bpp = 4) {
  const int colours = bpp <= 8 ? 1 << bpp : 0;
  const int xorRow = (side * bpp + 31) / 32 * 4, andRow = (side + 31) / 32 * 4;
  const int image = 40 + 4 * colours + (xorRow + andRow) * side;
  std::string f("\0\0\1\0\1\0", 6);
  f.push_back(static_cast<char>(side));
  f.push_back(static_cast<char>(side));
  f.push_back(static_cast<char>(bpp == 4 ? 16 : 0));
  f.append("\0\1\0", 3);
  f.push_back(static_cast<char>(bpp));
  f.push_back('\0');
  store::appendI32(f, image);
  store::appendI32(f, 22);
  store::appendI32(f, 40);
  store::appendI32(f, side);
  store::appendI32(f, 2 * side);
  f.append("\1\0", 2);
  f.push_back(static_cast<char>(bpp));
  f.push_back('\0');
  f.append(24, '\0');
  for (int i = 0; i < 4 * colours; ++i) f.push_back(static_cast<char>(seed + i));
  for (int i = 0; i < xorRow * side; ++i) f.push_back(static_cast<char>(seed * 5 + i * 11));
  f.append(static_cast<std::size_t>(andRow * side), '\0');
  return f;
}

const fs::path kProgram = MZWS_BINARY_DIR "/src/app/mzws";
const fs::path kProgramIcon = MZWS_TEST_DATA "/../../resources/mzws.ico";

struct IconChangerTest : ::testing::Test {
  TempDir dir;
  platform::ScriptedPrompter prompter;
  NoDesktop desktop;
  session::Session session{dir / "work", prompter, desktop};

  QString path(const std::string& name) const {
    return QString::fromStdString((dir / name).string());
  }
  QString put(const std::string& name, const std::string& bytes) const {
    writeFile(dir / name, bytes);
    return path(name);
  }
  QString copyOfProgram(const std::string& name) const {
    fs::copy_file(kProgram, dir / name);
    return path(name);
  }
};

TEST_F(IconChangerTest, TheBuiltProgramCarriesItsOwnIconWhereTheSearchFindsIt) {
  ASSERT_TRUE(fs::exists(kProgram));
  const std::string ico = readFile(kProgramIcon);
  ASSERT_EQ(ico.size(), store::kIconStreamSize);
  const store::TargetIcon current = store::IconReplacement::targetIcon(kProgram);
  EXPECT_TRUE(current.sizeOk);
  EXPECT_EQ(current.icon.imageData(), std::string_view(ico).substr(store::kIconImageOffset));
  const auto at = store::IconReplacement::findImageData(store::InFile(kProgram), current.icon);
  ASSERT_TRUE(at);
  EXPECT_LT(*at, store::kIconSearchLimit);
  EXPECT_EQ(readFile(kProgram).substr(static_cast<std::size_t>(*at), store::kIconImageSize),
            ico.substr(store::kIconImageOffset));
  // The slots of the program's first kilobyte stay free.
  EXPECT_EQ(readFile(kProgram).substr(824, 200), std::string(200, '\0'));
  // The picture as the dialog shows it.
  const QImage picture = publish::IconPicture::of(current.icon);
  ASSERT_EQ(picture.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(picture.pixel(16, 16) | 0xFF000000u, qRgb(128, 128, 128));  // the spine
}

TEST_F(IconChangerTest, TheDialogWritesResultExeWithTheNewIconAndLeavesTheTargetAlone) {
  UsualUmask umask;
  const QString target = copyOfProgram("book.exe");
  const std::string before = readFile(dir / "book.exe");
  publish::IconDialog dialog(session);
  IconChanger& changer = dialog.changer();
  changer.setTarget(target);
  EXPECT_EQ(dialog.targetField().text(), target);
  EXPECT_FALSE(changer.targetPicture().isNull());
  ASSERT_TRUE(changer.loadNewIcon(put("new.ico", icon(77))));
  dialog.okButton().click();
  EXPECT_EQ(prompter.messages(), QStringList());
  EXPECT_EQ(dialog.resultField().text(), path("Result.exe"));

  EXPECT_EQ(readFile(dir / "book.exe"), before);
  const std::size_t at = before.find(readFile(kProgramIcon).substr(store::kIconImageOffset));
  ASSERT_NE(at, std::string::npos);
  std::string expected = before;
  expected.replace(at, store::kIconImageSize, icon(77).substr(store::kIconImageOffset));
  EXPECT_EQ(readFile(dir / "Result.exe"), expected);
  EXPECT_TRUE((fs::status(dir / "Result.exe").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
  EXPECT_EQ(readFile(changer.savedIconPath().toStdString()), icon(77));
  EXPECT_EQ(modeOf(changer.savedIconPath().toStdString()), 0600) << "the work folder's files";

  // Result.exe as the next target: its current icon is found, the copy cannot replace it.
  changer.setTarget(path("Result.exe"));
  EXPECT_TRUE(dialog.resultField().text().isEmpty());
  ASSERT_TRUE(changer.loadNewIcon(put("third.ico", icon(9))));
  changer.apply();
  EXPECT_EQ(changer.result(), path("Resultfile.exe"));
  expected.replace(at, store::kIconImageSize, icon(9).substr(store::kIconImageOffset));
  EXPECT_EQ(readFile(dir / "Resultfile.exe"), expected);
}

TEST_F(IconChangerTest, AResultExeThatCannotBeWrittenGivesResultfileExe) {
  const QString target = copyOfProgram("book.exe");
  fs::create_directory(dir / "Result.exe");
  IconChanger changer(session);
  changer.setTarget(target);
  ASSERT_TRUE(changer.loadNewIcon(put("new.ico", icon(5))));
  changer.apply();
  EXPECT_EQ(prompter.messages(), QStringList());
  EXPECT_EQ(changer.result(), path("Resultfile.exe"));
  EXPECT_TRUE(fs::is_directory(dir / "Result.exe"));
}

TEST_F(IconChangerTest, NewIconsOfAnotherFormatOrWithoutAnIconAreRefused) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {icon(3, 16, 4), "图标格式出错!图标要是大小32*32 16色的图标!"},
      {icon(3, 32, 8), "图标格式出错!图标要是大小32*32 16色的图标!"},
      {"not an icon at all", "该文件没有图标!"},
  };
  const QString target = copyOfProgram("book.exe");
  for (const Case& c : cases) {
    IconChanger changer(session);
    changer.setTarget(target);
    prompter.clear();
    EXPECT_FALSE(changer.loadNewIcon(put("wrong.ico", c.bytes)));
    EXPECT_EQ(prompter.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(changer.newPicture().isNull());
    prompter.clear();
    changer.apply();
    EXPECT_TRUE(changer.result().isEmpty());
    EXPECT_EQ(prompter.messages().size(), 1);
  }
  EXPECT_FALSE(fs::exists(dir / "Result.exe"));
}

TEST_F(IconChangerTest, TargetsWithoutAFindableIconAreRefused) {
  std::string farIcon(2100000, '\0');
  farIcon += icon(4);
  struct Case {
    QString target;
    QString message;
  } cases[] = {
      {QString(), QStringLiteral("目标文件不能为空!")},
      {put("plain.exe", std::string(4096, 'x')), QStringLiteral("目的程序没有图标!")},
      {put("far.exe", farIcon),
       QStringLiteral("该文件不是墨舟格式的文件或是4.5版以下，图标不是32*32 16色图标!\n"
                      "请用4.5版以上的墨舟文书软件重新生成可执行文件，再更换图标!")},
  };
  for (const Case& c : cases) {
    IconChanger changer(session);
    ASSERT_TRUE(changer.loadNewIcon(put("new.ico", icon(8))));
    if (!c.target.isEmpty()) changer.setTarget(c.target);
    prompter.clear();
    changer.apply();
    EXPECT_EQ(prompter.messages(), QStringList{c.message}) << c.target.toStdString();
    EXPECT_TRUE(changer.result().isEmpty());
  }
  EXPECT_FALSE(fs::exists(dir / "Result.exe"));
  EXPECT_FALSE(fs::exists(dir / "Resultfile.exe"));
}

TEST_F(IconChangerTest, ImportingRemembersTheLastIconChosen) {
  const QString first = put("first.ico", icon(1));
  {
    IconChanger changer(session);
    prompter.answerFile(first);
    changer.importIcon();
    EXPECT_FALSE(changer.newPicture().isNull());
  }
  IconChanger again(session);
  prompter.clear();
  again.importIcon();  // cancelled
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_TRUE(again.newPicture().isNull());
  EXPECT_EQ(session::PickedFiles(session.work().file("mwsinipz")).line(6), first);
}

}  // namespace
}  // namespace mzws::test
