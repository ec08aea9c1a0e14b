#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class MergeTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(
        mws({"new", path("a.mws"), file("one.txt", "第一\n甲"), file("two.txt", "第二\n乙")}).code,
        0);
    ASSERT_EQ(mws({"new", path("b.mws"), SampleTree::make(path("tree"))}).code, 0);
  }
};

TEST_F(MergeTest, OtherBookIsAppendedAndTheFirstIsLeftAlone) {
  const std::string before = readFile(path("a.mws"));
  const RunResult r = mws({"merge", path("a.mws"), path("b.mws"), "-o", path("m.mws")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readFile(path("a.mws")), before);

  OpenedBook m(path("m.mws"), path("check"));
  ASSERT_EQ(m.book.catalog.size(), 2 + 7);
  EXPECT_EQ(text::cp936ToUtf8(m.book.catalog.title(2)), "tree");
  EXPECT_EQ(m.book.catalog.level(2), 0);
  EXPECT_EQ(mws({"cat", path("m.mws"), "0"}).out, "第一\n甲");
  EXPECT_EQ(mws({"cat", path("m.mws"), "4"}).out, SampleTree::kRtf);
  EXPECT_EQ(mws({"cat", path("m.mws"), "page"}).out, SampleTree::kPage);
  EXPECT_EQ(mwsBinary({"verify", path("m.mws").string()}).code, 0);
}

TEST_F(MergeTest, ExecutableBookCanBeMergedIn) {
  ASSERT_EQ(mws({"publish", path("b.mws"), "-o", path("b.exe"), "--program", binary()}).code, 0);
  const RunResult r = mws({"merge", path("a.mws"), path("b.exe"), "-o", path("m.mws")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(mws({"cat", path("m.mws"), "8"}).out, SampleTree::kJpg);
}

TEST_F(MergeTest, RefusedMergesGiveTheSystemsMessageAndWriteNothing) {
  ASSERT_EQ(mws({"new", path("locked.mws"), file("c.txt", "c"), "--open-password-file",
                 passwordFile("o.pw", "pw")})
                .code,
            0);
  ASSERT_EQ(mws({"new", path("guarded.mws"), file("d.txt", "d"), "--modify-password-file",
                 passwordFile("m.pw", "mp")})
                .code,
            0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"merge", path("a.mws"), path("locked.mws"), "-o", path("out.mws")},
       "被添加的文件打开密码和修改密码必须为空!"},
      {{"merge", path("a.mws"), path("guarded.mws"), "-o", path("out.mws")},
       "被添加的文件打开密码和修改密码必须为空!"},
      {{"merge", path("guarded.mws"), path("a.mws"), "-o", path("out.mws")},
       "当前文件要处于可修改模式下才可添加另一文件!"},
  };
  for (const Case& c : cases) {
    const RunResult r = mws(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(path("out.mws")));
  }
  // The modify password unlocks the book for the merge.
  const RunResult unlocked = mws({"merge", path("guarded.mws"), path("a.mws"), "-o",
                                  path("out.mws"), "--modify-password-file", path("m.pw")});
  EXPECT_EQ(unlocked.code, 0) << unlocked.err;
}

}  // namespace
}  // namespace mzws::test
