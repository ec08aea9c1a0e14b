#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class OutputTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(mws({"new", path("a.mws"), file("one.txt", "第一\n甲")}).code, 0);
    ASSERT_EQ(mws({"new", path("b.mws"), file("two.txt", "第二\n乙")}).code, 0);
    ASSERT_EQ(mws({"publish", path("a.mws"), "-o", path("pub.exe"), "--program", binary()}).code,
              0);
    fs::copy_file(path("pub.exe"), path("pubbook"));  // an executable book by its bytes only
    fs::create_symlink(path("a.mws"), path("link-a"));
    fs::create_hard_link(path("b.mws"), path("hard-b"));
    file("old.txt", "old");
    fs::copy_file(binary(), path("mws-copy"));
    fs::permissions(path("mws-copy"), fs::perms::owner_exec, fs::perm_options::add);
    file("not-elf", std::string(2048, '\0'));  // zeros where a program's slots would be
  }
};

TEST_F(OutputTest, OutputsThatWouldDestroyAFileAreRefused) {
  const std::string a = path("a.mws"), b = path("b.mws");
  const std::string one = path("one.txt"), old = path("old.txt");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
    std::string kept;  // a file that must stay as it was, or one that must not appear
  };
  const std::vector<Case> cases = {
      {{"merge", a, b, "-o", a, "--force"}, 2, "same file as", a},
      {{"merge", a, b, "-o", path("link-a"), "--force"}, 2, "same file as", a},
      {{"merge", a, b, "-o", path("hard-b"), "--force"}, 2, "same file as", b},
      {{"merge", a, b, "-o", path("pub.exe"), "--force"}, 2, "not written as an .exe", "pub.exe"},
      {{"merge", a, b, "-o", path("new.EXE")}, 2, "not written as an .exe", "new.EXE"},
      {{"merge", a, b, "-o", path("pubbook"), "--force"}, 1, "executable book", "pubbook"},
      {{"merge", a, b, "-o", old}, 1, "old.txt exists; give --force", old},
      {{"merge", a, b, "-o", path("home")}, 1, "is a folder", "home"},
      {{"new", old, one}, 1, "old.txt exists; give --force", old},
      {{"new", one, one, "--force"}, 2, "same file as", one},
      {{"set", a, "caption=x", "-o", b}, 1, "b.mws exists; give --force", b},
      {{"set", a, "caption=x", "-o", a, "--force"}, 2, "same file as", a},
      {{"set", a, "caption=x", "-o", path("pubbook"), "--force"}, 1, "executable book", "pubbook"},
      {{"publish", a, "-o", a, "--program", binary(), "--force"}, 2, "same file as", a},
      {{"publish", a, "-o", path("pub.exe"), "--program", binary()}, 1, "exists", "pub.exe"},
      {{"publish", a, "-o", path("mws-copy"), "--program", path("mws-copy"), "--force"},
       2,
       "same file as",
       "mws-copy"},
      {{"publish", a, "-o", path("x.exe"), "--program", path("not-elf")},
       1,
       "not an ELF program",
       "x.exe"},
      {{"export-text", a, old}, 1, "old.txt exists; give --force", old},
      {{"export-text", a, path("link-a"), "--force"}, 2, "same file as", a},
      {{"export-catalog", a, old}, 1, "old.txt exists; give --force", old},
      {{"export-catalog", a, a, "--force"}, 2, "same file as", a},
      {{"dist", path("not-elf"), old, "--word", one, "--excel", one, "--help-book", a},
       1,
       "old.txt exists; give --force",
       old},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.args) shown += w + " ";
    const fs::path kept = fs::path(c.kept).is_absolute() ? fs::path(c.kept) : path(c.kept);
    const bool existed = fs::exists(kept);
    const std::string before = existed && fs::is_regular_file(kept) ? readFile(kept) : "";
    const RunResult r = mws(c.args);
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << shown;
    EXPECT_EQ(fs::exists(kept), existed) << shown;
    if (existed && fs::is_regular_file(kept)) {
      EXPECT_TRUE(readFile(kept) == before) << shown;  // no diff of megabytes
    }
  }
  EXPECT_TRUE(fs::is_symlink(path("link-a")));
}

TEST_F(OutputTest, TheRunningProgramIsNeverWritten) {
  const std::string before = readFile(path("mws-copy"));
  const RunResult r = runProgram(
      path("mws-copy"), {"publish", path("a.mws").string(), "-o", path("mws-copy").string(),
                         "--program", binary().string(), "--force"});
  EXPECT_EQ(r.code, 2);
  EXPECT_THAT(r.err, HasSubstr("is the running program"));
  EXPECT_TRUE(readFile(path("mws-copy")) == before);
}

TEST_F(OutputTest, ExistingOutputsAreReplacedWithForce) {
  const std::string old = path("old.txt");
  const std::vector<std::vector<std::string>> cases = {
      {"merge", path("a.mws"), path("b.mws"), "-o", old, "--force"},
      {"new", old, path("one.txt"), "--force"},
      {"set", path("a.mws"), "caption=x", "-o", old, "--force"},
      {"export-text", path("a.mws"), old, "--force"},
      {"publish", path("a.mws"), "-o", path("pub.exe"), "--program", binary(), "--force"},
  };
  for (const auto& args : cases) {
    file("old.txt", "old");
    const RunResult r = mws(args);
    EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
    EXPECT_NE(readFile(args[0] == "publish" ? path("pub.exe") : fs::path(old)), "old") << args[0];
  }
  EXPECT_EQ(mws({"cat", old, "0"}).code, 1) << "export-text wrote a text file last";
  EXPECT_EQ(mws({"cat", path("pub.exe"), "0"}).out, "第一\n甲");
}

}  // namespace
}  // namespace mzws::test
