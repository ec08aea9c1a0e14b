#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/book_codes.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class InfoTest : public CliTest {
 protected:
  // A browse-mode book with some settings made, saved as another file so the mode is kept.
  fs::path browseBook() {
    StoreBook b(path("work"));
    b.addText("正文", "内容");
    b.book.settings.setStr(store::SettingsBlock::kCaption, 128, text::cp936("我的书!end!版权所有"));
    store::setHiddenFlag(b.book.settings, 1, true);   // 生成可执行文件
    store::setHiddenFlag(b.book.settings, 10, true);  // 保存
    b.book.header.setU8(store::HeaderRecord::kSkin, 2);
    b.book.settings.setU8(store::SettingsBlock::kMusicOn, 1);
    b.book.upgradePasswordText = "up";
    b.book.openMode = store::OpenMode::Browse;
    b.book.noCopy = 2;
    b.save(path("browse.mws"), store::SaveMode::SaveAs);
    return path("browse.mws");
  }
};

TEST_F(InfoTest, SettingsThatAreSetAreShownAndPasswordValuesNever) {
  const RunResult r = mws({"info", browseBook(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* expected :
       {"\"openMode\": \"browse\"", "\"copying\": \"denied\"", "\"caption\": \"我的书\"",
        "\"noticeLine\": \"版权所有\"", "\"skin\": 2", "\"musicOn\": true", "\"生成可执行文件\"",
        "\"保存\"", "\"upgrade\""})
    EXPECT_THAT(r.out, HasSubstr(expected));
  EXPECT_THAT(r.out, Not(HasSubstr("\"打印\"")));
  EXPECT_THAT(r.out, Not(HasSubstr("\"up\"")));

  const RunResult text = mws({"info", browseBook()});
  EXPECT_THAT(text.out, HasSubstr("  hidden commands:       生成可执行文件, 保存"));
  EXPECT_THAT(text.out, HasSubstr("passwords:       upgrade"));
}

TEST_F(InfoTest, PublishingKeepsTheBooksOpenMode) {
  const RunResult r =
      mws({"publish", browseBook(), "-o", path("browse.exe"), "--program", binary()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(mws({"info", path("browse.exe")}).out, HasSubstr("open mode:       browse"));
  // A plain save encodes the normal mode; `new` books are normal.
  ASSERT_EQ(mws({"new", path("plain.mws"), file("a.txt", "a")}).code, 0);
  ASSERT_EQ(
      mws({"publish", path("plain.mws"), "-o", path("plain.exe"), "--program", binary()}).code, 0);
  EXPECT_THAT(mws({"info", path("plain.exe")}).out, HasSubstr("open mode:       normal"));
}

}  // namespace
}  // namespace mzws::test
