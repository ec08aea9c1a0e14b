#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli_fixture.h"
#include "store/book_writer.h"
#include "store/upgrade_files.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class UpgradeTest : public CliTest {
 protected:
  // A browse-mode book with the upgrade password "升级", published as pub/book.exe.
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(mws({"new", path("book.mws"), file("序.txt", "序\n正文")}).code, 0);
    ASSERT_EQ(mws({"set", path("book.mws"), "open-mode=browse",
                   "upgrade-password-file=" + passwordFile("up.pw", "升级").string()})
                  .code,
              0);
    fs::create_directories(path("pub"));
    ASSERT_EQ(
        mws({"publish", path("book.mws"), "-o", path("pub/book.exe"), "--program", binary()}).code,
        0);
  }

  // A small book of one entry titled by its text.
  fs::path bookOf(const std::string& name, const std::string& title) {
    const fs::path book = path(name + ".mws");
    if (mws({"new", book, file(name + ".txt", title + "\n正文")}).code != 0) ADD_FAILURE() << name;
    return book;
  }

  RunResult upgrade(const fs::path& book, const std::string& password) {
    return mws({"upgrade", book, "--main", path("pub/book.exe"), "--password-file",
                passwordFile("typed.pw", password)});
  }

  std::vector<std::string> titles() {
    const RunResult r = mws({"list", path("pub/book.exe")});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> t;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      t.push_back(line.substr(line.rfind(' ') + 1));
    return t;
  }

  std::string base() {
    OpenedBook b(path("pub/book.exe"), path("peek"));
    return store::UpgradeFiles::baseName(b.book.settings);
  }
};

TEST_F(UpgradeTest, UpgradeFilesBesideTheExecutableAddTheirEntriesInOrder) {
  const RunResult first = upgrade(bookOf("one", "增补一"), "升级");
  ASSERT_EQ(first.code, 0) << first.err;
  const fs::path one = path("pub") / (base() + "-1.wsj");
  EXPECT_EQ(first.out, "保存在：" + one.string() + "\n");
  ASSERT_EQ(upgrade(bookOf("two", "增补二"), "升级").code, 0);

  // A third written for another password is skipped; numbering goes on past it.
  OpenedBook third(bookOf("three", "另一个"), path("w4"));
  third.book.upgradePasswordText = "other";
  ASSERT_TRUE(store::BookWriter(third.book)
                  .Savefile(path("pub") / (base() + "-3.wsj"), store::SaveMode::Upgrade));
  const RunResult fourth = upgrade(bookOf("four", "增补四"), "升级");
  ASSERT_EQ(fourth.code, 0) << fourth.err;
  EXPECT_THAT(fourth.out, HasSubstr("-4.wsj"));

  EXPECT_EQ(titles(), (std::vector<std::string>{"序", "增补一", "增补二", "增补四"}));
  EXPECT_EQ(mws({"cat", path("pub/book.exe"), "3"}).out, "增补四\n正文");
  EXPECT_EQ(mws({"verify", path("pub/book.exe")}).code, 0);
  EXPECT_THAT(mws({"info", path("pub/book.exe")}).out, HasSubstr("upgrade files:   3"));

  // A gap stops the numbering.
  fs::remove(path("pub") / (base() + "-2.wsj"));
  EXPECT_EQ(titles(), (std::vector<std::string>{"序", "增补一"}));
}

TEST_F(UpgradeTest, TheAuthorSidesRefusalsAreTheSystemsMessages) {
  const fs::path book = bookOf("one", "增补一");
  const RunResult wrong = upgrade(book, "不对");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_THAT(wrong.err, HasSubstr("升级文件密码与主文件密码不一致！"));

  ASSERT_EQ(mws({"publish", path("one.mws"), "-o", path("normal.exe"), "--program", binary()}).code,
            0);
  const RunResult normal = mws({"upgrade", book, "--main", path("normal.exe"), "--password-file",
                                passwordFile("p.pw", "升级")});
  EXPECT_EQ(normal.code, 1);
  EXPECT_THAT(normal.err, HasSubstr("主文件要是只读或浏览打开模式！"));

  const RunResult program =
      mws({"upgrade", book, "--main", binary(), "--password-file", path("p.pw")});
  EXPECT_EQ(program.code, 1);
  EXPECT_THAT(program.err, HasSubstr("carries no book"));
  EXPECT_EQ(mws({"upgrade", book}).code, 2);
  EXPECT_EQ(titles(), (std::vector<std::string>{"序"}));
}

TEST_F(UpgradeTest, TheBooksOwnUpgradePasswordIsTakenWhenNoneIsGiven) {
  const fs::path book = bookOf("one", "增补一");
  ASSERT_EQ(mws({"set", book, "upgrade-password-file=" + path("up.pw").string()}).code, 0);
  const RunResult r = mws({"upgrade", book, "--main", path("pub/book.exe")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(titles(), (std::vector<std::string>{"序", "增补一"}));
  // Without a password anywhere and no terminal to ask, the tool says how to give it.
  const RunResult none = mwsBinary(
      {"upgrade", bookOf("two", "二").string(), "--main", path("pub/book.exe").string()}, true);
  EXPECT_EQ(none.code, 1);
  EXPECT_THAT(none.err, HasSubstr("--password-file"));
}

}  // namespace
}  // namespace mzws::test
