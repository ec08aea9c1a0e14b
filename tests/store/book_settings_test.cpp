#include "store/book_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/error.h"
#include "store/passwords.h"

namespace mzws::test {
namespace {

using store::BookSettings;
using store::CoverKind;
using store::HeaderRecord;
using store::HiddenCommand;
using store::OpenMode;
using store::SettingsBlock;

std::string repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text::cp936(utf8);
  return s;
}

TEST(BookSettings, EverySettingSurvivesSaveAsAndReopening) {
  BookFixture f;
  f.addText("章", "正文");
  BookSettings set(f.book);
  set.setOpenMode(OpenMode::Browse);
  set.setCaptionAndNotice(text::cp936("标题"), text::cp936("作者某人"));
  set.setFloatingWindow(true);
  set.setFontCommand(true);
  set.setHideToolbar(true);
  set.setHideSettingsButton(true);
  set.setPackedSite(true);
  set.setCopyDenied(true);
  set.setHiddenCommands({HiddenCommand::File, HiddenCommand::Annotations, HiddenCommand::NextPage});
  set.setCoverText(text::cp936("欢迎\r\n第二行"));
  set.setCoverDelays(2, 5);
  set.setSkin(2);
  set.setDoubleClickScrolling(false);
  set.setScrollSpeed(40);
  set.setStartupLinks("http://a.example;;;http://b.example");
  set.setLinksOnOpen(true);
  set.setMusicOn(true);
  set.setUpgradePassword(text::cp936("升级"));
  set.setPromptNotice("{\\rtf1 call me\\par}");
  store::BookWriter writer(f.book);
  writer.keepCover(true);
  ASSERT_TRUE(writer.savefile1(f.dir / "set.mws", store::SaveMode::SaveAs));

  auto b = f.reopen(f.dir / "set.mws");
  const BookSettings got(*b);
  EXPECT_EQ(got.openMode(), OpenMode::Browse);
  EXPECT_EQ(b->settings.u8(SettingsBlock::kSavedMode), 3);
  EXPECT_EQ(text::cp936ToUtf8(got.caption()), "标题");
  EXPECT_EQ(text::cp936ToUtf8(got.noticeLine()), "作者某人");
  EXPECT_EQ(b->header.u8(HeaderRecord::kCaptionSet), 1);
  EXPECT_TRUE(got.floatingWindow());
  EXPECT_TRUE(got.fontCommand());
  EXPECT_TRUE(got.hideToolbar());
  EXPECT_TRUE(got.hideSettingsButton());
  EXPECT_TRUE(got.packedSite());
  EXPECT_TRUE(got.copyDenied());
  EXPECT_EQ(got.hiddenCommands(),
            (std::set<HiddenCommand>{HiddenCommand::File, HiddenCommand::Annotations,
                                     HiddenCommand::NextPage}));
  EXPECT_TRUE(store::hiddenFlag(b->settings, 0));
  EXPECT_TRUE(store::hiddenFlag(b->settings, 16));
  EXPECT_EQ(b->settings.u8(SettingsBlock::kHideNext), 1);
  EXPECT_EQ(got.coverKind(), CoverKind::Text);
  EXPECT_EQ(text::cp936ToUtf8(got.coverText()), "欢迎\r\n第二行");
  EXPECT_EQ(got.coverClickDelay(), 2);
  EXPECT_EQ(got.coverCloseDelay(), 5);
  EXPECT_EQ(got.skin(), 2);
  EXPECT_FALSE(got.doubleClickScrolling());
  EXPECT_EQ(b->settings.u8(SettingsBlock::kNoAutoScroll), 1);
  EXPECT_EQ(got.scrollSpeed(), 40);
  EXPECT_EQ(got.startupLinks(), "http://a.example;;;http://b.example");
  EXPECT_TRUE(got.linksOnOpen());
  EXPECT_TRUE(got.musicOn());
  EXPECT_EQ(text::cp936ToUtf8(got.upgradePassword()), "升级");
  EXPECT_EQ(got.promptNotice(), "{\\rtf1 call me\\par}");

  // A plain save stores the normal mode, and without keepCover no cover.
  b->isLocked = false;
  ASSERT_TRUE(store::BookWriter(*b).Savefile(f.dir / "plain.mws", store::SaveMode::Save));
  auto plain = f.reopen(f.dir / "plain.mws");
  EXPECT_EQ(plain->openMode, OpenMode::Normal);
  EXPECT_FALSE(plain->cover.present);
}

TEST(BookSettings, EverySetterMarksTheBookChanged) {
  const std::vector<std::function<void(BookSettings&)>> setters = {
      [](BookSettings& s) { s.setOpenMode(OpenMode::ReadOnly); },
      [](BookSettings& s) { s.setCaption("c"); },
      [](BookSettings& s) { s.setNoticeLine("n"); },
      [](BookSettings& s) { s.setFloatingWindow(true); },
      [](BookSettings& s) { s.setFontCommand(true); },
      [](BookSettings& s) { s.setHideToolbar(true); },
      [](BookSettings& s) { s.setHideSettingsButton(true); },
      [](BookSettings& s) { s.setPackedSite(true); },
      [](BookSettings& s) { s.setCopyDenied(true); },
      [](BookSettings& s) { s.setHiddenCommands({HiddenCommand::Print}); },
      [](BookSettings& s) { s.setNoCover(); },
      [](BookSettings& s) { s.setCoverPicture("BM" + std::string(60, '\0')); },
      [](BookSettings& s) { s.setCoverText("cover"); },
      [](BookSettings& s) { s.setCoverDelays(1, 3); },
      [](BookSettings& s) { s.setSkin(1); },
      [](BookSettings& s) { s.setDoubleClickScrolling(false); },
      [](BookSettings& s) { s.setScrollSpeed(9); },
      [](BookSettings& s) { s.setStartupLinks("x"); },
      [](BookSettings& s) { s.setLinksOnOpen(true); },
      [](BookSettings& s) { s.setMusicOn(true); },
      [](BookSettings& s) { s.setUpgradePassword("u"); },
      [](BookSettings& s) { s.clearUpgradePassword(); },
      [](BookSettings& s) { s.setPromptNotice("{\\rtf1 n}"); },
      [](BookSettings& s) { s.setBanner("BM"); },
      [](BookSettings& s) { s.setWebBackground("GIF89a", 3); },
  };
  BookFixture f;
  f.addText("章", "正文");
  const auto path = f.save("b.mws");
  for (std::size_t i = 0; i < setters.size(); ++i) {
    auto b = f.reopen(path);
    ASSERT_EQ(b->state, 1);
    BookSettings s(*b);
    setters[i](s);
    EXPECT_EQ(b->state, 2) << "setter " << i;
  }
}

TEST(BookSettings, CaptionAndNoticeAreCutTo128BytesOnACharacter) {
  BookFixture f;
  BookSettings s(f.book);
  struct Case {
    std::string caption, notice, stored;
  };
  const std::string caption60 = repeat("题", 30), notice66 = repeat("示", 33);
  for (const Case& c : {
           Case{"abc", "", "abc"},
           Case{"", "only", "!end!only"},
           Case{caption60, notice66, caption60 + "!end!" + repeat("示", 31)},
           Case{std::string(127, 'x'), "y", std::string(127, 'x') + "!"},
       }) {
    s.setCaptionAndNotice(c.caption, c.notice);
    EXPECT_EQ(f.book.settings.caption(), c.stored);
    EXPECT_LE(f.book.settings.caption().size(), 128u);
  }
  s.setCaptionAndNotice(caption60, notice66);
  EXPECT_EQ(s.caption(), caption60);
  EXPECT_EQ(s.noticeLine(), repeat("示", 31));
  s.setCaption("new");
  EXPECT_EQ(s.noticeLine(), repeat("示", 31));
}

TEST(BookSettings, HiddenCommandsTakeANewBaseAndTheDialogsFlags) {
  BookFixture f;
  BookSettings s(f.book);
  std::set<int> bases;
  for (int i = 0; i < 8; ++i) {
    s.setHiddenCommands({HiddenCommand::Print});
    bases.insert(f.book.settings.u8(SettingsBlock::kFlagBase));
    EXPECT_TRUE(store::hiddenFlag(f.book.settings, 4));
    EXPECT_FALSE(store::hiddenFlag(f.book.settings, 0));
  }
  EXPECT_GT(bases.size(), 1u);
  // The dialog's two odd boxes and the page buttons.
  auto box = [](const char* caption) {
    for (const auto& b : store::hiddenCommandBoxes())
      if (std::string(b.caption) == caption) return b;
    throw std::runtime_error(caption);
  };
  EXPECT_EQ(box("添加墨舟文件").command, HiddenCommand::ExportText);
  EXPECT_EQ(store::hiddenFlagOffset(static_cast<int>(HiddenCommand::ExportText)), 175u);
  EXPECT_EQ(box("导成文本文件").command, HiddenCommand::MergeImport);
  EXPECT_FALSE(box("导成文本文件").visible);
  EXPECT_EQ(store::hiddenFlagOffset(static_cast<int>(box("读书笔记(BJ按纽)").command)), 289u);
  s.setHiddenCommands({HiddenCommand::PreviousPage});
  EXPECT_EQ(f.book.settings.u8(SettingsBlock::kHidePrev), 1);
  EXPECT_EQ(f.book.settings.u8(SettingsBlock::kHideNext), 0);
  s.setHiddenCommands({});
  EXPECT_TRUE(s.hiddenCommands().empty());
}

TEST(BookSettings, CoversNeedContent) {
  BookFixture f;
  BookSettings s(f.book);
  s.setCoverText(" \r\n\t ");
  EXPECT_EQ(s.coverKind(), CoverKind::None);
  EXPECT_FALSE(f.book.cover.present);
  s.setCoverText(text::cp936("{封面} a\\b"));
  EXPECT_EQ(s.coverKind(), CoverKind::Text);
  EXPECT_EQ(f.book.cover.bytes.substr(0, 5), "{\\rtf");
  EXPECT_EQ(text::cp936ToUtf8(s.coverText()), "{封面} a\\b");
  EXPECT_THROW(s.setCoverPicture("GIF89a not a bitmap at all....."), Error);
  EXPECT_EQ(s.coverKind(), CoverKind::Text);
  s.setCoverPicture("BM" + std::string(100, '\x01'));
  EXPECT_EQ(s.coverKind(), CoverKind::Picture);
  EXPECT_EQ(s.coverText(), "");
  s.setNoCover();
  EXPECT_FALSE(f.book.cover.present);
  EXPECT_EQ(f.book.settings.u8(SettingsBlock::kCoverKind), 0);
}

TEST(BookSettings, ScrollSpeedAndDelaysAsTheDialogReadsThem) {
  struct Case {
    const char* text;
    int speed;
  };
  for (const Case& c : {Case{"30", 30}, Case{"abc", 25}, Case{"", 25}, Case{"250", 200},
                        Case{"-4", 25}, Case{" 7 ", 7}})
    EXPECT_EQ(BookSettings::scrollSpeedFromText(c.text), c.speed) << c.text;
  EXPECT_EQ(BookSettings::delayFromText("x", 3), 3);
  EXPECT_EQ(BookSettings::delayFromText("4", 3), 4);
  EXPECT_EQ(BookSettings::fasterSpeed(0), 18);
  EXPECT_EQ(BookSettings::fasterSpeed(5), 1);
  EXPECT_EQ(BookSettings::slowerSpeed(198), 200);
  BookFixture f;
  BookSettings s(f.book);
  EXPECT_EQ(s.scrollSpeedShown(), 25);
  s.setScrollSpeed(900);
  EXPECT_EQ(s.scrollSpeed(), 200);
}

TEST(BookSettings, AValueIsCheckedWholeBeforeAnythingIsWritten) {
  using Value = store::BookSettingsValue;
  struct Case {
    const char* what;
    std::function<void(Value&)> bad;
    const char* message;
  };
  const Case cases[] = {
      {"links", [](Value& v) { v.startupLinks = std::string(2001, 'a'); },
       "链接网址不能超过2000个字节!"},
      {"password", [](Value& v) { v.upgradePassword = repeat("密", 9); }, "升级密码最多15个字符!"},
      {"caption", [](Value& v) { v.notice = "a!end!b"; },
       "标题栏文字和提示信息不能含有换行或“!end!”!"},
      {"skin", [](Value& v) { v.skin = 4; }, "皮肤只能是0到3!"},
      {"speed", [](Value& v) { v.scrollSpeed = 201; }, "滚动速度的范围是1-200!"},
      {"delays", [](Value& v) { v.coverCloseDelay = 10; }, "封面的等待时间是0到9秒!"},
      {"cover",
       [](Value& v) {
         v.cover = CoverKind::Picture;
         v.coverBytes = "GIF89a";
       },
       "封面图片要是BMP图片!"},
      {"empty cover", [](Value& v) { v.cover = CoverKind::Text; },
       "必须先导入启动封面图片或设置显示文字!!"},
      {"banner", [](Value& v) { v.banner = "GIF89a"; }, "标头图片要是BMP图片!"},
  };
  BookFixture f;
  f.addText("章", "正文");
  const auto path = f.save("b.mws");
  for (const Case& c : cases) {
    auto b = f.reopen(path);
    BookSettings s(*b);
    const std::string header(b->header.view()), settings(b->settings.view());
    Value v = s.value();
    // Good changes beside the bad one, and before it in the order settings are written.
    v.openMode = OpenMode::Browse;
    v.caption = text::cp936("新标题");
    v.packedSite = true;
    v.copyDenied = true;
    v.hidden = {HiddenCommand::Print};
    c.bad(v);
    try {
      s.apply(v);
      ADD_FAILURE() << c.what << " was taken";
    } catch (const Error& e) {
      EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()), c.message) << c.what;
    }
    EXPECT_EQ(std::string(b->header.view()), header) << c.what;
    EXPECT_EQ(std::string(b->settings.view()), settings) << c.what;
    EXPECT_EQ(b->openMode, OpenMode::Normal) << c.what;
    EXPECT_FALSE(s.copyDenied()) << c.what;
    EXPECT_FALSE(b->banner.present) << c.what;
    EXPECT_EQ(b->state, 1) << c.what;
  }
}

TEST(BookSettings, AValueTakesWhatTheBookHoldsAndWritesOnlyWhatChanged) {
  BookFixture f;
  BookSettings s(f.book);
  // Out of the limits in the book itself (a damaged or foreign book): what is there passes.
  f.book.header.setU8(HeaderRecord::kSkin, 9);
  f.book.settings.setU8(SettingsBlock::kScrollSpeed, 250);
  s.setHiddenCommands({HiddenCommand::Help});
  const int base = f.book.settings.u8(SettingsBlock::kFlagBase);
  store::BookSettingsValue v = s.value();
  EXPECT_EQ(v.skin, 9);
  v.musicOn = true;
  s.apply(v);
  EXPECT_TRUE(s.musicOn());
  EXPECT_EQ(s.skin(), 9);
  EXPECT_EQ(s.scrollSpeed(), 250);
  EXPECT_EQ(f.book.settings.u8(SettingsBlock::kFlagBase), base);  // hidden commands untouched

  // Every setting of a value comes back from the book it was applied to.
  v.openMode = OpenMode::Browse;
  v.caption = text::cp936("题");
  v.notice = text::cp936("示");
  v.hidden = {HiddenCommand::File, HiddenCommand::NextPage};
  v.cover = CoverKind::Picture;
  v.coverBytes = "BM" + std::string(40, '\x02');
  v.coverClickDelay = 2;
  v.coverCloseDelay = 4;
  v.skin = 1;
  v.scrollSpeed = 0;
  v.startupLinks = "http://a.example";
  v.upgradePassword = "up";
  v.promptNotice = "{\\rtf1 n}";
  v.banner = "BM" + std::string(40, '\x03');
  v.webBackground = store::BookSettingsValue::Picture{"GIF89a", 3};
  s.apply(v);
  const store::BookSettingsValue back = s.value();
  EXPECT_EQ(back.openMode, v.openMode);
  EXPECT_EQ(back.caption, v.caption);
  EXPECT_EQ(back.notice, v.notice);
  EXPECT_EQ(back.hidden, v.hidden);
  EXPECT_EQ(back.cover, v.cover);
  EXPECT_EQ(back.coverBytes, v.coverBytes);
  EXPECT_EQ(back.coverCloseDelay, 4);
  EXPECT_EQ(back.skin, 1);
  EXPECT_EQ(back.scrollSpeed, 0);
  EXPECT_EQ(back.startupLinks, v.startupLinks);
  EXPECT_EQ(back.upgradePassword, "up");
  EXPECT_EQ(back.promptNotice, v.promptNotice);
  EXPECT_EQ(back.banner, v.banner);
  EXPECT_EQ(back.webBackground, v.webBackground);
  v.upgradePassword.clear();
  v.banner.reset();
  v.webBackground.reset();
  s.apply(v);
  EXPECT_EQ(s.upgradePassword(), "");
  EXPECT_FALSE(f.book.banner.present);
  EXPECT_FALSE(f.book.webBackground.present);
}

TEST(BookSettings, AnEmptyUpgradePasswordKeepsTheOldOne) {
  BookFixture f;
  BookSettings s(f.book);
  s.setUpgradePassword("first");
  s.setUpgradePassword("");
  EXPECT_EQ(s.upgradePassword(), "first");
  EXPECT_THROW(s.setUpgradePassword(std::string(16, 'a')), Error);
  EXPECT_THROW(s.setUpgradePassword(repeat("密", 9)), Error);  // 18 bytes: past the slot
  s.setUpgradePassword(repeat("密", 8));
  EXPECT_EQ(s.upgradePassword(), repeat("密", 8));
  s.clearUpgradePassword();
  EXPECT_EQ(s.upgradePassword(), "");
  EXPECT_THROW(s.setStartupLinks(std::string(2001, 'a')), Error);
}

}  // namespace
}  // namespace mzws::test
