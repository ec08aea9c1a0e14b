#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PasswordsTest : public CliTest {
 protected:
  fs::path lockedBook(const std::string& openPassword, const std::string& modifyPassword = {}) {
    std::vector<std::string> args = {"new", path("p.mws"), file("a.txt", "正文\n内容"), "--force"};
    if (!openPassword.empty()) {
      args.push_back("--open-password-file");
      args.push_back(passwordFile("open.pw", openPassword));
    }
    if (!modifyPassword.empty()) {
      args.push_back("--modify-password-file");
      args.push_back(passwordFile("modify.pw", modifyPassword));
    }
    const RunResult r = mws(args);
    if (r.code != 0) ADD_FAILURE() << r.err;
    return path("p.mws");
  }
};

TEST_F(PasswordsTest, OpenPasswordFromFileOpensAndIsStoredAsCodePage936) {
  const std::string twelve = "密码ab123456";  // 12 bytes in code page 936
  const fs::path book = lockedBook(twelve, "改动");
  const RunResult info = mws({"info", book, "--password-file", passwordFile("given.pw", twelve)});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("passwords:       open, modify"));
  EXPECT_THAT(info.out, ::testing::Not(HasSubstr(twelve)));
  OpenedBook b(book, path("check"), twelve);
  EXPECT_EQ(b.book.openPassword, text::cp936(twelve));
  EXPECT_EQ(b.book.modifyPassword, text::cp936("改动"));
  EXPECT_TRUE(b.book.locked());
}

TEST_F(PasswordsTest, WrongPasswordIsRefused) {
  const fs::path book = lockedBook("right");
  const RunResult r =
      mwsBinary({"list", book.string(), "--password-file", passwordFile("w.pw", "wrong").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("输入密码错误!!!"));
  EXPECT_EQ(r.out, "");
}

TEST_F(PasswordsTest, WithoutTerminalOrFileTheToolSaysHowToGiveIt) {
  const fs::path book = lockedBook("right");
  const RunResult r = mwsBinary({"cat", book.string(), "0"}, /*detached=*/true);
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("--password-file"));
  EXPECT_EQ(r.out, "");
  // A book without an open password needs neither.
  const RunResult plain = mwsBinary({"list", lockedBook({}).string()}, /*detached=*/true);
  EXPECT_EQ(plain.code, 0) << plain.err;
}

TEST_F(PasswordsTest, PasswordsASlotCannotHoldAreUsageErrors) {
  for (const std::string& password :
       {std::string("abcdefghijklm"), std::string("七个汉字的密码")}) {
    const RunResult r = mws({"new", path("x.mws"), file("a.txt", "x"), "--open-password-file",
                             passwordFile("long.pw", password)});
    EXPECT_EQ(r.code, 2) << password;
    EXPECT_FALSE(fs::exists(path("x.mws")));
  }
  EXPECT_EQ(mws({"new", path("x.mws"), file("a.txt", "x"), "--open-password-file",
                 file("empty.pw", "\n")})
                .code,
            2);
}

}  // namespace
}  // namespace mzws::test
