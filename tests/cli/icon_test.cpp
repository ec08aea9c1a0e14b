#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_fixture.h"
#include "store/le.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A 766-byte 32 x 32 16-colour icon file, its colours and pixels made from seed.
std::string icon(unsigned char seed) {
  std::string f("\0\0\1\0\1\0\x20\x20\x10\0\1\0\4\0", 14);
  store::appendI32(f, 744);
  store::appendI32(f, 22);
  store::appendI32(f, 40);
  store::appendI32(f, 32);
  store::appendI32(f, 64);
  f.append("\1\0\4\0", 4);
  f.append(24, '\0');
  for (int i = 0; i < 64; ++i) f.push_back(static_cast<char>(seed + i));
  for (int i = 0; i < 512; ++i) f.push_back(static_cast<char>(seed * 5 + i * 11));
  f.append(128, '\0');
  return f;
}

// Where the loaded part of an ELF file ends: the bytes after it are never mapped.
std::size_t loadedEnd(const std::string& elf) {
  const auto phoff = static_cast<std::size_t>(store::getI32(elf, 0x20));
  const auto entry = static_cast<std::size_t>(static_cast<unsigned char>(elf[0x36]));
  const auto count = static_cast<std::size_t>(static_cast<unsigned char>(elf[0x38]));
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t h = phoff + i * entry;
    if (store::getI32(elf, h) != 1) continue;  // PT_LOAD
    end = std::max(end, static_cast<std::size_t>(store::getI32(elf, h + 8)) +
                            static_cast<std::size_t>(store::getI32(elf, h + 32)));
  }
  return end;
}

class IconTest : public CliTest {};

TEST_F(IconTest, ResultExeHasTheNewIconStillRunsAndOpensItsBook) {
  // The tool itself as the program, carrying an icon in bytes it never loads.
  std::string program = readFile(binary());
  const std::size_t at = (loadedEnd(program) + 15) / 16 * 16;
  // Sanitizer builds load far more than the icon search covers.
  if (at + 766 >= 2000000u) GTEST_SKIP() << "the program's loaded part passes 2,000,000 bytes";
  program.replace(at, 766, icon(1));
  const fs::path prog = file("prog", program);
  fs::permissions(prog, fs::perms::owner_exec, fs::perm_options::add);
  ASSERT_EQ(mws({"new", path("book.mws"), file("a.txt", "正文")}).code, 0);
  ASSERT_EQ(mws({"publish", path("book.mws"), "-o", path("book.exe"), "--program", prog}).code, 0);
  const std::string before = readFile(path("book.exe"));

  const RunResult r = mws({"icon", path("book.exe"), file("new.ico", icon(77))});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, path("Result.exe").string() + "\n");
  EXPECT_EQ(readFile(path("book.exe")), before);
  std::string expected = before;
  expected.replace(at + 126, 640, icon(77).substr(126));
  EXPECT_EQ(readFile(path("Result.exe")), expected);

  const RunResult runs = mwsBinary({"--version"});
  ASSERT_EQ(runs.code, 0);
  EXPECT_EQ(mws({"list", path("Result.exe")}).out, mws({"list", path("book.mws")}).out);
  const std::string self = path("Result.exe").string() + " --version > " + path("v.txt").string();
  ASSERT_EQ(std::system(self.c_str()), 0);
  EXPECT_EQ(readFile(path("v.txt")), runs.out);

  // The copy is replaced only with --force, and never when it is the icon being read.
  const RunResult again = mws({"icon", path("book.exe"), file("other.ico", icon(9))});
  EXPECT_EQ(again.code, 1);
  EXPECT_THAT(again.err, HasSubstr("Result.exe exists; give --force"));
  const RunResult itself = mws({"icon", path("book.exe"), path("Result.exe"), "--force"});
  EXPECT_EQ(itself.code, 2);
  EXPECT_THAT(itself.err, HasSubstr("same file as"));
  EXPECT_TRUE(readFile(path("Result.exe")) == expected);
  ASSERT_EQ(mws({"icon", path("book.exe"), path("other.ico"), "--force"}).code, 0);
  EXPECT_TRUE(readFile(path("Result.exe")) != expected);
}

TEST_F(IconTest, TargetsWithoutTheIconAreRefused) {
  ASSERT_EQ(mws({"new", path("book.mws"), file("a.txt", "正文")}).code, 0);
  ASSERT_EQ(mws({"publish", path("book.mws"), "-o", path("plain.exe"), "--program", binary()}).code,
            0);
  const fs::path ico = file("new.ico", icon(3));
  const RunResult noIcon = mws({"icon", path("plain.exe"), ico});
  EXPECT_EQ(noIcon.code, 1);
  EXPECT_THAT(noIcon.err, HasSubstr("目的程序没有图标!"));
  const RunResult notIcon = mws({"icon", path("plain.exe"), path("book.mws")});
  EXPECT_EQ(notIcon.code, 1);
  EXPECT_THAT(notIcon.err, HasSubstr("该文件没有图标!"));
  EXPECT_EQ(mws({"icon", path("plain.exe")}).code, 2);
  EXPECT_EQ(mws({"icon", path("missing.exe"), ico}).code, 1);
  EXPECT_FALSE(fs::exists(path("Result.exe")));
}

}  // namespace
}  // namespace mzws::test
