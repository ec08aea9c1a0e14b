#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "cli_fixture.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Writers started together on one book: each run ends with the book whole, and a writer that
// could not have the book says so instead of writing.
class ConcurrentWritersTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // Enough text that a write takes long enough for the runs to overlap.
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < 400000; ++i) text += static_cast<char>('a' + random() % 26);
    std::vector<std::string> args = {"new", path("book.mws").string()};
    for (int i = 0; i < 6; ++i) args.push_back(file("t" + std::to_string(i) + ".txt", text));
    ASSERT_EQ(mws(args).code, 0);
    ASSERT_EQ(mws({"new", path("other.mws"), file("o.txt", "另一本")}).code, 0);
  }

  // Runs the commands at once; returns each one's exit code and diagnostics.
  std::vector<RunResult> together(const std::vector<std::vector<std::string>>& commands) {
    std::vector<int> pids;
    for (std::size_t i = 0; i < commands.size(); ++i)
      pids.push_back(startBinary(commands[i], path("err" + std::to_string(i))));
    std::vector<RunResult> results;
    for (std::size_t i = 0; i < pids.size(); ++i) {
      RunResult r;
      r.code = waitBinary(pids[i]);
      r.err = readFile(path("err" + std::to_string(i)));
      results.push_back(r);
    }
    return results;
  }

  // A writer either wrote or was told the book was busy.
  static bool wrote(const RunResult& r) {
    if (r.code == 0) return true;
    EXPECT_THAT(r.err, HasSubstr("being written by another program")) << r.err;
    return false;
  }

  std::string info(const fs::path& book) {
    const RunResult r = mws({"info", book.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
};

TEST_F(ConcurrentWritersTest, TwoSetsKeepBothChangesOrRefuseOne) {
  const std::string book = path("book.mws").string();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string caption = "标题" + std::to_string(round);
    const auto r = together({{"set", book, "caption=" + caption},
                             {"set", book, "skin=" + std::to_string(round % 3 + 1)}});
    ASSERT_EQ(mws({"verify", book}).code, 0);
    const std::string shown = info(book);
    if (wrote(r[0])) {
      EXPECT_THAT(shown, HasSubstr(caption));
    }
    if (wrote(r[1])) {
      EXPECT_THAT(shown, HasSubstr("skin:                  " + std::to_string(round % 3 + 1)));
    }
  }
}

TEST_F(ConcurrentWritersTest, MergeReadsAWholeBookWhileSetRewritesIt) {
  // A merge never writes over its own input: it reads the book while set rewrites it in place.
  const std::string book = path("book.mws").string(), merged = path("merged.mws").string();
  const std::string before = mws({"list", book}).out;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::string caption = "合并" + std::to_string(round);
    const auto r = together({{"merge", book, path("other.mws").string(), "-o", merged, "--force"},
                             {"set", book, "caption=" + caption}});
    EXPECT_EQ(r[0].code, 0) << r[0].err;
    ASSERT_EQ(mws({"verify", book}).code, 0);
    ASSERT_EQ(mws({"verify", merged}).code, 0);
    EXPECT_GT(mws({"list", merged}).out.size(), before.size());
    EXPECT_EQ(mws({"list", book}).out, before);
    if (wrote(r[1])) {
      EXPECT_THAT(info(book), HasSubstr(caption));
    }
  }
}

TEST_F(ConcurrentWritersTest, PublishesSharingAWorkFolderEachGiveAWholeExecutable) {
  const std::string book = path("book.mws").string();
  const std::string program = binary().string();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<std::string>> commands;
    auto out = [&](int i) {
      return path("out" + std::to_string(round) + std::to_string(i) + ".exe").string();
    };
    for (int i = 0; i < 3; ++i)
      commands.push_back({"publish", book, "-o", out(i), "--program", program});
    for (const RunResult& r : together(commands)) EXPECT_EQ(r.code, 0) << r.err;
    for (int i = 0; i < 3; ++i) {
      const RunResult v = mws({"verify", out(i)});
      EXPECT_EQ(v.code, 0) << v.err;
    }
  }
  EXPECT_TRUE(workFolderLeftovers().empty());
}

}  // namespace
}  // namespace mzws::test
