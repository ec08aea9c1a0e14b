#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ExtractTest : public CliTest {};

TEST_F(ExtractTest, NewThenExtractGivesTheFilesBack) {
  UsualUmask umask;
  SampleTree::make(path("src"));
  ASSERT_EQ(mws({"new", path("book.mws"), path("src")}).code, 0);
  const RunResult r = mws({"extract", path("book.mws"), path("out")});
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path root = path("out/src");
  EXPECT_EQ(readFile(root / "第一章 开始.txt"), SampleTree::kText)
      << "plain text comes back as UTF-8";
  EXPECT_EQ(readFile(root / "你好 world.rtf"), SampleTree::kRtf);
  EXPECT_EQ(readFile(root / "page" / "page.htm"), SampleTree::kPage);
  EXPECT_EQ(readFile(root / "page" / "page.files" / "p.gif"), SampleTree::kGif);
  EXPECT_EQ(readFile(root / "sub" / "doc.pdf"), SampleTree::kPdf);
  EXPECT_EQ(readFile(root / "sub" / "pic.jpg"), SampleTree::kJpg);
  // The user's files, with the modes of any they make: the run's private modes stay behind.
  for (const char* made : {"你好 world.rtf", "page/page.htm", "page/page.files/p.gif"})
    EXPECT_EQ(modeOf(root / made), 0644) << made;
  EXPECT_EQ(modeOf(root / "page/page.files"), 0755);
  EXPECT_TRUE(workFolderLeftovers().empty());
}

TEST_F(ExtractTest, CatWritesOneDocumentByPositionOrTitle) {
  SampleTree::make(path("src"));
  ASSERT_EQ(mws({"new", path("book.mws"), path("src")}).code, 0);
  struct Case {
    std::string entry;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"1", SampleTree::kText},         {"第一章 开始", SampleTree::kText},
      {"你好 world", SampleTree::kRtf}, {"page", SampleTree::kPage},
      {"6", SampleTree::kJpg},          {"0", ""},
  };
  for (const Case& c : cases) {
    const RunResult r = mws({"cat", path("book.mws"), c.entry});
    EXPECT_EQ(r.code, 0) << c.entry << ": " << r.err;
    EXPECT_EQ(r.out, c.expected) << c.entry;
  }
  const RunResult missing = mws({"cat", path("book.mws"), "没有这个"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("没有这个"));
}

TEST_F(ExtractTest, EntriesWithChildrenBecomeFoldersAndNamesAreMadeSafe) {
  StoreBook b(path("work"));
  const int chapter = b.addText("第一章", "章的正文");
  b.addText("第一节", "节的正文", chapter);
  b.addText("同名", "一");
  b.addText("同名", "二");
  b.addText("a/b", "slash");
  b.addText("..", "dots");
  b.addText(".hidden", "dot");
  b.save(path("book.mws"));

  ASSERT_EQ(mws({"extract", path("book.mws"), path("out")}).code, 0);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"第一章/第一章.txt", "章的正文"},
      {"第一章/第一节.txt", "节的正文"},
      {"同名.txt", "一"},
      {"同名 (2).txt", "二"},
      {"a_b.txt", "slash"},
      {"未命名.txt", "dots"},
      {"hidden.txt", "dot"},
  };
  for (const auto& [name, body] : expected) EXPECT_EQ(readFile(path("out") / name), body) << name;
  std::size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(path("out"));
       it != fs::recursive_directory_iterator(); ++it)
    files += it->is_regular_file();
  EXPECT_EQ(files, expected.size()) << "nothing written outside the names above";
}

TEST_F(ExtractTest, ExistingFilesAreKeptWithoutForce) {
  StoreBook b(path("work"));
  b.addText("正文", "新的内容");
  b.save(path("book.mws"));
  writeFile(path("out/正文.txt"), "old");

  const RunResult refused = mwsBinary({"extract", path("book.mws"), path("out")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_THAT(refused.err, HasSubstr("正文.txt"));
  EXPECT_EQ(readFile(path("out/正文.txt")), "old");

  ASSERT_EQ(mws({"extract", path("book.mws"), path("out"), "--force"}).code, 0);
  EXPECT_EQ(readFile(path("out/正文.txt")), "新的内容");
}

TEST_F(ExtractTest, LinksPlantedInTheDestinationAreRefusedNotFollowed) {
  writeFile(path("src/a.txt"), "第一章\n正文");
  writeFile(path("src/page.htm"), SampleTree::kPage);
  writeFile(path("src/page.files/sub/p.gif"), SampleTree::kGif);
  ASSERT_EQ(mws({"new", path("book.mws"), path("src")}).code, 0);
  writeFile(path("outside/victim"), "keep");
  struct Case {
    const char* name;
    std::string link;  // below the destination, to be planted
    std::string to;    // its target, outside the destination
    bool force;
  };
  const std::vector<Case> cases = {
      {"the root's child folder", "src", "outside", false},
      {"the root's child folder", "src", "outside", true},
      {"a file to be written", "src/第一章.txt", "outside/victim", false},
      {"a file to be written", "src/第一章.txt", "outside/victim", true},
      {"a folder inside a companion folder", "src/page/page.files/sub", "outside", true},
      {"a dangling link", "src/第一章.txt", "outside/missing", false},
      {"a dangling link", "src/第一章.txt", "outside/missing", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path out = path("out" + std::to_string(++n));
    fs::create_directories((out / c.link).parent_path());
    fs::create_symlink(path(c.to), out / c.link);
    std::vector<std::string> args = {"extract", path("book.mws"), out};
    if (c.force) args.push_back("--force");
    const RunResult r = mws(args);
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_THAT(r.err, HasSubstr((out / c.link).string() + " is a symbolic link")) << c.name;
    std::vector<fs::path> outside;
    for (const auto& e : fs::recursive_directory_iterator(path("outside")))
      outside.push_back(e.path());
    EXPECT_EQ(outside, std::vector<fs::path>{path("outside/victim")}) << c.name;
    EXPECT_EQ(readFile(path("outside/victim")), "keep") << c.name;
    EXPECT_TRUE(fs::is_symlink(out / c.link)) << c.name;
  }
}

TEST_F(ExtractTest, CopyProtectedBookGivesItsContentOnlyWithTheModifyPassword) {
  StoreBook b(path("work"));
  b.addText("保密", "不许复制");
  b.book.noCopy = 2;
  b.book.modifyPassword = text::cp936("改");
  b.save(path("book.mws"));

  const RunResult refused = mws({"cat", path("book.mws"), "0"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_THAT(refused.err, HasSubstr("copied"));
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(mws({"extract", path("book.mws"), path("out")}).code, 1);
  EXPECT_FALSE(fs::exists(path("out/保密.txt")));

  const auto pw = passwordFile("mod.pw", "改");
  const RunResult unlocked = mws({"cat", path("book.mws"), "0", "--modify-password-file", pw});
  EXPECT_EQ(unlocked.code, 0) << unlocked.err;
  EXPECT_EQ(unlocked.out, "不许复制");
  const RunResult wrong =
      mws({"cat", path("book.mws"), "0", "--modify-password-file", passwordFile("bad.pw", "错")});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_THAT(wrong.err, HasSubstr("密码错误"));
}

}  // namespace
}  // namespace mzws::test

namespace mzws::test {
namespace {

class CatTextTest : public CliTest {};

TEST_F(CatTextTest, PrintsTheSearchableTextOfRtfAndPlainEntries) {
  file("src/a.rtf",
       "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
       "\\f0 \\'b5\\'da\\'d2\\'bb\\'d5\\'c2\\par Latin \\b bold\\b0\\par}");
  file("src/b.txt", "纯文本\r\n第二行");
  ASSERT_EQ(mws({"new", path("t.mws"), path("src/a.rtf"), path("src/b.txt")}).code, 0);
  const RunResult rtf = mws({"cat", "--text", path("t.mws"), "0"});
  EXPECT_EQ(rtf.code, 0) << rtf.err;
  EXPECT_EQ(rtf.out, "第一章\r\nLatin bold");
  const RunResult plain = mws({"cat", "--text", path("t.mws"), "1"});
  EXPECT_EQ(plain.out, "纯文本\r\n第二行");
}

}  // namespace
}  // namespace mzws::test
