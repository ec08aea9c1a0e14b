#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/entry_data.h"

namespace mzws::test {
namespace {

TEST(RoundTrip, PlainTextEntriesSurviveSaveAndReopen) {
  BookFixture f;
  const int a = f.addText("第一章", "你好，世界");
  f.addText("第一节", "内容", a);
  f.addText("第二章", "更多内容");
  const auto path = f.save("a.mws");
  auto b = f.reopen(path);
  ASSERT_EQ(b->catalog.size(), 3);
  EXPECT_EQ(text::cp936ToUtf8(b->catalog.title(1)), "第一节");
  EXPECT_EQ(b->catalog.level(1), 1);
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(*b, 0).document()), "你好，世界");
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(*b, 2).document()), "更多内容");
  EXPECT_TRUE(b->catalog.entry(0).plainTextMarker());
  EXPECT_EQ(b->state, 1);
}

TEST(RoundTrip, AReadingNotesNameIsKeptOnlyWhenItNamesAFileOfTheNotesFolder) {
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {"19123456.bj", true},
      {"abcdefgh.bj", true},
      {"1912345.bj", false},
      {"191234567.bj", false},
      {"", false},
      {"../x/abc.bj", false},
      {"ab\\cdefg.bj", false},
      {"1912\n456.bj", false},
      {"/tmp/abc.bj", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookFixture f;
    f.addText("一", "甲");
    f.book.settings.setStr(store::SettingsBlock::kNotesName, 20, c.name);
    auto b = f.reopen(f.save("a.mws"));
    const std::string name = b->settings.notesName();
    EXPECT_EQ(name == c.name, c.kept);
    ASSERT_TRUE(store::Book::keepsNotesName(name));
    // A new name is the book's from its next save on.
    ASSERT_TRUE(store::BookWriter(*b).savefile1(f.dir / "b.mws", store::SaveMode::SaveAs));
    EXPECT_EQ(f.reopen(f.dir / "b.mws")->settings.notesName(), name);
  }
}

}  // namespace
}  // namespace mzws::test
