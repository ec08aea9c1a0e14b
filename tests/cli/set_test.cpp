#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/book_settings.h"
#include "text/cp936.h"
#include "text/rtf_plain_text.h"
#include "text/rtf_reader.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class SetTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(mws({"new", path("book.mws"), file("a.txt", "正文\n内容")}).code, 0);
  }

  std::vector<std::string> set(std::initializer_list<std::string> words) {
    std::vector<std::string> args = {"set", path("book.mws").string()};
    args.insert(args.end(), words);
    return args;
  }

  static std::string bmp() { return "BM" + std::string(80, '\x10'); }
};

TEST_F(SetTest, EveryKeyIsStoredKeptByPublishingAndShownByInfo) {
  const RunResult r =
      mws(set({"open-mode=browse",
               "caption=我的书",
               "notice=版权所有",
               "floating-window=1",
               "font-command=1",
               "hide-toolbar=1",
               "hide-settings-button=1",
               "packed-site=1",
               "copy=denied",
               "hide=文件,打印,添加墨舟文件,读书笔记(BJ按纽),上一页",
               "cover-picture=" + file("c.bmp", bmp()).string(),
               "cover-delays=2,7",
               "banner=" + file("b.bmp", bmp()).string(),
               "skin=3",
               "scroll=0",
               "scroll-speed=60",
               "links=http://a.example;;;http://b.example",
               "links-on-open=1",
               "music-on=1",
               "upgrade-password-file=" + passwordFile("u.pw", "升级").string(),
               "prompt-notice-file=" + file("n.rtf", "{\\rtf1 call\\par}").string()}));
  ASSERT_EQ(r.code, 0) << r.err;

  OpenedBook opened(path("book.mws"), path("check"));
  const store::BookSettings s(opened.book);
  EXPECT_EQ(s.openMode(), store::OpenMode::Browse);
  EXPECT_EQ(s.coverKind(), store::CoverKind::Picture);
  EXPECT_EQ(s.coverBytes(), bmp());
  EXPECT_EQ(s.coverClickDelay(), 2);
  EXPECT_EQ(s.coverCloseDelay(), 7);
  EXPECT_EQ(opened.book.banner.bytes, bmp());
  EXPECT_FALSE(s.doubleClickScrolling());
  EXPECT_TRUE(s.linksOnOpen());
  EXPECT_EQ(text::cp936ToUtf8(s.upgradePassword()), "升级");
  EXPECT_EQ(s.promptNotice(), "{\\rtf1 call\\par}");
  EXPECT_EQ(
      s.hiddenCommands(),
      (std::set<store::HiddenCommand>{
          store::HiddenCommand::File, store::HiddenCommand::Print, store::HiddenCommand::ExportText,
          store::HiddenCommand::ReadingNotes, store::HiddenCommand::PreviousPage}));

  ASSERT_EQ(mws({"publish", path("book.mws"), "-o", path("book.exe"), "--program", binary()}).code,
            0);
  const RunResult info = mws({"info", path("book.exe"), "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  for (const char* expected : {"\"openMode\": \"browse\"",
                               "\"copying\": \"denied\"",
                               "\"caption\": \"我的书\"",
                               "\"noticeLine\": \"版权所有\"",
                               "\"floatingWindow\": true",
                               "\"showFontSettings\": true",
                               "\"hideToolbar\": true",
                               "\"hideSettingsButton\": true",
                               "\"packedSite\": true",

                               "\"cover\": \"picture\"",
                               "\"coverStored\": true",
                               "\"coverClickDelay\": 2",
                               "\"coverCloseDelay\": 7",
                               "\"banner\": true",
                               "\"skin\": 3",
                               "\"doubleClickScrolling\": false",
                               "\"scrollSpeed\": 60",
                               "\"startupLinks\": \"http://a.example;;;http://b.example\"",
                               "\"openStartupLinks\": true",
                               "\"musicOn\": true",
                               "\"passwordNotice\": true"})
    EXPECT_THAT(info.out, HasSubstr(expected));
  const RunResult text = mws({"info", path("book.exe")});
  EXPECT_THAT(text.out,
              HasSubstr("hidden commands:       文件, 打印, 导成文本文件, 读书笔记, 上一页"));
  EXPECT_THAT(text.out, HasSubstr("passwords:       upgrade"));
}

TEST_F(SetTest, ABookInTheBrowseModeCanBeSetAgain) {
  ASSERT_EQ(mws(set({"open-mode=browse", "cover-text=欢迎"})).code, 0);
  const RunResult again = mws(set({"caption=第二次", "hide="}));
  ASSERT_EQ(again.code, 0) << again.err;
  const RunResult info = mws({"info", path("book.mws")});
  EXPECT_THAT(info.out, HasSubstr("open mode:       browse"));
  EXPECT_THAT(info.out, HasSubstr("caption:               第二次"));
  // The text cover, with the dialog's delays, survived the second write.
  EXPECT_THAT(info.out, HasSubstr("cover:                 text"));
  EXPECT_THAT(info.out, HasSubstr("cover close delay:     3"));
  EXPECT_THAT(info.out, HasSubstr("cover stored:          yes"));
  ASSERT_EQ(mws(set({"open-mode=normal", "cover=none"})).code, 0);
  EXPECT_THAT(mws({"info", path("book.mws")}).out, Not(HasSubstr("cover stored")));

  // Another output leaves BOOK as it was.
  const std::string before = readFile(path("book.mws"));
  ASSERT_EQ(mws(set({"skin=1", "-o", path("other.mws").string()})).code, 0);
  EXPECT_EQ(readFile(path("book.mws")), before);
  EXPECT_THAT(mws({"info", path("other.mws")}).out, HasSubstr("skin:                  1"));
}

TEST_F(SetTest, ACoverTextKeepsCharactersOutsideTheCodePage) {
  ASSERT_EQ(mws(set({"cover-text=환영 😀 𠀀"})).code, 0);
  OpenedBook opened(path("book.mws"), path("check"));
  text::rtf::PlainTextSink sink(true);
  text::rtf::read(opened.book.cover.bytes, sink);
  EXPECT_EQ(sink.utf8Text(), "환영 😀 𠀀");
}

TEST_F(SetTest, BadSettingsAreUsageErrorsAndLeaveTheBookAlone) {
  const std::string before = readFile(path("book.mws"));
  // Settings the tool cannot read.
  const std::vector<std::string> words = {
      "open-mode=locked", "scroll-speed=abc",  "floating-window=yes",
      "copy=maybe",       "cover=both",        "cover-delays=1",
      "hide=文件,不存在", "hide=导成文本文件", "upgrade-password=secret",
      "noequals"};
  for (const std::string& word : words) {
    const RunResult r = mws(set({word}));
    EXPECT_EQ(r.code, 2) << word << ": " << r.err;
  }
  EXPECT_EQ(mws(set({"skin=1", "skin=2"})).code, 2);
  EXPECT_EQ(mws(set({"cover-text=x", "cover-picture=" + file("p.bmp", bmp()).string()})).code, 2);
  EXPECT_EQ(mws({"set", path("book.mws")}).code, 2);

  // Settings past the book settings' limits, refused with the message the dialog shows, even
  // beside good ones.
  struct Case {
    std::string word;
    const char* message;
  };
  const Case limits[] = {
      {"skin=4", "皮肤只能是0到3!"},
      {"scroll-speed=201", "滚动速度的范围是1-200!"},
      {"cover-delays=1,10", "封面的等待时间是0到9秒!"},
      {"cover=picture", "必须先导入启动封面图片或设置显示文字!!"},
      {"cover=text", "必须先导入启动封面图片或设置显示文字!!"},
      {"caption=a\nb", "标题栏文字和提示信息不能含有换行或“!end!”!"},
      {"caption=x!end!y", "标题栏文字和提示信息不能含有换行或“!end!”!"},
      {"links=" + std::string(2001, 'a'), "链接网址不能超过2000个字节!"},
      {"cover-picture=" + file("p.gif", "GIF89a").string(), "封面图片要是BMP图片!"},
      {"banner=" + file("b.gif", "GIF89a").string(), "标头图片要是BMP图片!"},
      {"upgrade-password-file=" + passwordFile("long.pw", std::string(16, 'p')).string(),
       "升级密码最多15个字符!"},
  };
  for (const Case& c : limits) {
    const RunResult r = mws(set({"music-on=1", c.word}));
    EXPECT_EQ(r.code, 2) << c.word << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.word;
  }
  EXPECT_EQ(readFile(path("book.mws")), before);
  EXPECT_THAT(mws(set({"hide=x"})).err, HasSubstr("添加墨舟文件"));
}

TEST_F(SetTest, ExecutableBooksAndModifyPasswordsAreGuarded) {
  ASSERT_EQ(mws({"publish", path("book.mws"), "-o", path("book.exe"), "--program", binary()}).code,
            0);
  const RunResult exe = mws({"set", path("book.exe"), "skin=1"});
  EXPECT_EQ(exe.code, 1);
  EXPECT_THAT(exe.err, HasSubstr("-o OUT"));
  ASSERT_EQ(mws({"set", path("book.exe"), "skin=1", "-o", path("from-exe.mws")}).code, 0);
  EXPECT_THAT(mws({"info", path("from-exe.mws")}).out, HasSubstr("skin:                  1"));

  ASSERT_EQ(mws({"new", path("locked.mws"), file("b.txt", "b"), "--modify-password-file",
                 passwordFile("m.pw", "改")})
                .code,
            0);
  const RunResult without = mws({"set", path("locked.mws"), "skin=2"});
  EXPECT_EQ(without.code, 1);
  EXPECT_THAT(without.err, HasSubstr("--modify-password-file"));
  EXPECT_EQ(mws({"set", path("locked.mws"), "skin=2", "--modify-password-file",
                 passwordFile("w.pw", "错")})
                .code,
            1);
  ASSERT_EQ(mws({"set", path("locked.mws"), "skin=2", "--modify-password-file", path("m.pw")}).code,
            0);
  EXPECT_THAT(mws({"info", path("locked.mws")}).out, HasSubstr("passwords:       modify"));
}

}  // namespace
}  // namespace mzws::test
