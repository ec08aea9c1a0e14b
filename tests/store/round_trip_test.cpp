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

}  // namespace
}  // namespace mzws::test
